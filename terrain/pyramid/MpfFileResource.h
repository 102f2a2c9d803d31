#pragma once
// The file manager's resource of a texture pyramid description: the parsed
// header of a ".mpf" file for the texture resources.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "terrain/files/FileResource.h"
#include "terrain/pyramid/MpfDescription.h"

// The area record of a description resource.
class CActTexArea : public CBaseObject {
public:
    TexMapArea area;
};

// Every value of a description at once.
struct MpfDescriptionRecord {
    std::string baseName, lowResPicture, mode, password;
    std::string splitNames[4];
    int resolution[2] = {0, 0}, size[2] = {0, 0}, parts[2] = {0, 0}, offset[2] = {0, 0};
    int createLowRes = 0, fileFormat = 0, maxLevel = 0;
    int flags = 0;
};

class CImageFileResource;
class CImageFileResourcePyramid;

class CMpfFileResource : public CFileResource {
public:
    enum Flag { kEnciphered = 1, kRowsScrambled = 2, kCreateLowRes = 4, kFileEncrypted = 8 };
    enum Value { kResolutionX, kResolutionY, kSizeX, kSizeY, kPartsX, kPartsY, kOffsetX, kOffsetY };

    CMpfFileResource();
    ~CMpfFileResource() override;

    void reset() override;
    void release() override;
    bool load() override { return openByName(fileName()); }
    void unload() override;
    int64_t memorySize() const override;
    bool needsLoad() const override { return baseName_.empty(); }
    std::string toString() const override;
    int typeId() const override { return kMpfFileResource; }

    bool open(const FileOpenRequest& request) override;
    bool openByName(const std::string& name) override;
    bool readMpf();
    bool checkMpf();

    // Sets the base directory (empty clears it) and re-applies it to the base
    // name.
    void setBaseDirectory(const std::string& directory);

    const std::string& baseName() const { return baseName_; }
    const std::string& baseDirectory() const { return baseDirectory_; }
    const std::string& password() const { return password_; }
    const std::string& lowResPicture() const { return lowResPicture_; }
    const std::string& modeWord() const { return mode_; }
    std::string splitName(int i) const { return i >= 0 && i < 4 ? splitNames_[i] : std::string(); }
    int value(int which) const;
    int fileFormat() const { return fileFormat_; }
    int maxLevel() const { return maxLevel_; }
    int createLowRes() const { return createLowRes_; }
    bool flag(int bit) const { return bit >= 0 && bit <= 5 && (flags_ >> bit & 1); }
    int flags() const { return flags_; }
    const TexMapArea& activeArea() const { return area_.area; }
    const std::vector<BBox3D>& boxes() const { return boxes_; }
    MpfDescriptionRecord description() const;

    // Region reads of the described picture, through a reader with worker
    // threads of its own, made on first use; null when the description names
    // no picture.
    CImageFileResource* regionReader(int threads = 4);

private:
    std::string apply(const std::string& word) const { return baseDirectory_ + word; }

    std::string baseDirectory_, baseWord_, baseName_, password_, lowResPicture_, lowResWord_, mode_;
    std::string splitNames_[4], splitWords_[4];
    int resolution_[2] = {0, 0}, size_[2] = {0, 0}, parts_[2] = {0, 0}, offset_[2] = {0, 0};
    int16_t createLowRes_ = 0, fileFormat_ = 0, maxLevel_ = 0;
    int flags_ = 0;
    CActTexArea area_;
    std::vector<BBox3D> boxes_;
    std::mutex regionReaderLock_;
    std::unique_ptr<CImageFileResourcePyramid> regionReader_;
    void dropRegionReader();
};

// Directory part of a path (through the last '/', else the last '\\', else
// the last ':') followed by a name; the name alone when the path has none.
std::string prefixDirectory(const std::string& path, const std::string& name);
// False when the path starts with '/' or '\\' or has ':' as its second character.
bool isRelativePath(const std::string& path);
