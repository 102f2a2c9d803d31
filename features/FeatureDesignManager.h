#pragma once
// FeatureDesignManager: the styles of the vector layer. A StreetDesign per
// street type 1-19 and a FeaturePOIDesign per POI subtype, read from
// "Features/designs.cfg" and from the POICategory table of the feature
// database (whose designs win for a subtype present in both).
//
// designs.cfg: key lines with value lines. Blank lines (at most two
// characters) and lines starting with "#" stand alone. Blocks:
//   POI <subtype> / ICONFILE <name> / BACKCOLOR r g b / BORDERCOLOR r g b / END
//   STREET <type 1-19> / WIDTH <level> <width> / BACKCOLOR / BORDERCOLOR / END
// A key in the wrong place, a street type outside 1-19 or a missing value
// line fails the reading (what was read stays); so does a file without a
// design for every street type.
//
// Icon names may only name a file in "Features/icons/": any folder part is
// dropped.

#include <QString>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "geometry/core/RGBAColor.h"
#include "render/search/SearchMarkRecords.h"
#include "render/streets/StreetDesign.h"

class FeatureManager;

// The symbol of one POI subtype. The 2D icon is the base's icon; its 3D icon
// is the same name with "3d" appended.
class FeaturePOIDesign : public marks::FeaturePOIDesign {
public:
    FeaturePOIDesign() = default;
    FeaturePOIDesign(const FeaturePOIDesign& other);
    FeaturePOIDesign& operator=(const FeaturePOIDesign& other);
    virtual ~FeaturePOIDesign() = default;

    void setIconFile(const std::string& file);
    const std::string& iconFile() const { return icon; }
    const std::string& iconFile3D() const { return icon3D_; }
    // The GL texture of the 2D or 3D icon, created on first use (the program
    // folder's default.jpg when the icon cannot be read). GUI thread.
    unsigned int textureId(bool is3D) const;
    // The picture that texture is made from, decided on the first request.
    const std::string& textureFile(bool is3D) const;

    RGBAColor backColor{1.0f, 1.0f, 1.0f, 1.0f};
    RGBAColor borderColor{0.0f, 0.0f, 0.0f, 1.0f};

private:
    std::string icon3D_;
    mutable bool iconChecked_ = false;  // copies try their picture anew
    mutable std::unique_ptr<marks::FeaturePOIDesign> design3D_;
};

// The base name of an icon name from outside data ("a/b\\c.png" -> "c.png").
std::string iconBaseName(const std::string& name);

class FeatureDesignManager {
public:
    static constexpr int kSubTypeCount = 30000;

    // The program's designs, loaded from the program's feature manager.
    static FeatureDesignManager* instance();

    explicit FeatureDesignManager(FeatureManager* source);
    ~FeatureDesignManager();

    // Null for a subtype outside 0-29999 or without design.
    FeaturePOIDesign* poiDesign(int subType) const;
    // Types 1-19; null for others or without design.
    StreetDesign* streetDesign(int type) const;
    void setStreetWidthFactor(double factor);
    // Everything read again (designs.cfg, then the database).
    void reload();

    // The steps of reload, for other sources.
    void clear();
    // False when the file is missing, broken or incomplete.
    bool readDesignFile(const QString& path);
    void readDatabaseDesigns();
    int poiDesignCount() const { return int(poiDesigns_.size()); }

private:
    FeatureManager* source_;
    std::vector<std::int16_t> subTypes_;
    std::deque<FeaturePOIDesign> poiDesigns_;
    std::unique_ptr<StreetDesign> streets_[20];
};
