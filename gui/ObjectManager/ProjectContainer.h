#pragma once
// The project container (".vxz"): the project together with the files its
// objects refer to (pictures of picture points, files named by links), in one
// blob archive, and the way back into a folder from which the project opens
// with all its files.
//
// Entries, in this order: the project text (named after the container, its
// last letter replaced by "t"), one entry per packed file named
// "<container>.data/<file name>", and "///names.txt" listing the names
// joined by "|". While the project text is made, the references of the packed
// objects read "*relative*<packed name>", which the project loader resolves
// against the project file's folder.
//
//   projectcontainer::packContainer(objectManagerWindow);          // the pack command
//   projectcontainer::unpackContainer(objectManagerWindow, open);  // the unpack command
//
// GUI thread only (questions go through the prompt interface).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class BlobFile;
class LCGeoObject;
class QWidget;

namespace projectcontainer {

// The largest file that is packed.
constexpr qint64 MaxFileSize = 536870911;
// The largest name list read back.
constexpr qint64 MaxNameListSize = 1 << 20;
// All entries together unpack to at most this many bytes plus
// MaxUnpackedRatio times the container's size: far beyond what packed
// pictures and project texts reach, far below what a container of highly
// compressed filler would write.
constexpr qint64 MaxUnpackedAllowance = qint64(64) << 20;
constexpr qint64 MaxUnpackedRatio = 100;

// ".vxz" appended unless the name ends with it (any case).
QString ensureSuffix(const QString& fileName);
// "<container file name>.data" and the project entry's name (the container's
// file name with its last character replaced by "t"), without folders.
QString dataFolderName(const QString& containerPath);
QString projectEntryName(const QString& containerPath);

// One stored file.
struct Entry {
    QString sourcePath;
    QString packedName;
    bool picture = false;        // the reference is a picture file name
    bool taken = false;
    LCGeoObject* object = nullptr;
};

// Collects the files of a set of objects and rewrites their references for
// the time it lives (or until restoreReferences): every object gets back the
// reference it had, whatever happens in between.
class Packer {
public:
    explicit Packer(const QString& containerPath);
    ~Packer();
    Packer(const Packer&) = delete;
    Packer& operator=(const Packer&) = delete;

    // Finds each object's file, gives it a packed name unique without regard
    // to case (a second file of a taken name becomes "<base><n>.<suffix>") and
    // rewrites the reference. Hidden files and files below dot-folders, web
    // addresses, folders, missing, empty and too large files are not taken.
    void collect(const QList<LCGeoObject*>& objects);
    // The stored files, each once, in the order of the objects.
    const std::vector<Entry>& entries() const { return entries_; }
    QStringList sourceFiles() const;
    // Writes the container into a temporary file beside the target and puts
    // it in the target's place (replacing an older file) when complete.
    enum Result { Written, CannotCreate, CannotWrite };
    Result write(const QByteArray& projectText);
    void restoreReferences();

private:
    struct Reference {
        LCGeoObject* object;
        bool picture;
        QString before;
    };
    QString packedNameFor(const QString& path);

    QString containerPath_, dataFolder_;
    std::vector<Entry> entries_;
    std::vector<Reference> rewritten_;
};

// Stores one file as an entry: it exists and holds 1 to MaxFileSize + 1
// bytes, was read whole and handed to the container.
bool packFile(BlobFile* container, const QString& sourcePath, const QString& entryName);
// Writes one entry to a file (written beside it and renamed into place);
// false for a missing or empty entry, an entry larger than the container
// could hold, a read or write failure.
bool extractEntry(BlobFile* container, const QString& entryName, const QString& targetPath);
// A name that stays inside the folder it is unpacked into: relative, "/"
// separated, no empty, "." or ".." parts, no backslash, no drive letter.
bool isSafeEntryName(const QString& name);

// The result of unpacking into a folder.
enum class Unpacked { Done, NotAContainer, Damaged, UnsafeNames, Cancelled, CannotWrite, NoSpace };
struct UnpackResult {
    Unpacked result = Unpacked::NotAContainer;
    QString projectFile;  // when Done
};
// Unpacks a container into `targetFolder`: every name and size is checked
// first (Damaged when the entries together would unpack to more than the
// container can plausibly hold; NoSpace when the target's drive has not room
// for all of them), existing files are replaced only after a question,
// nothing is written through a symbolic link.
UnpackResult unpack(const QString& containerPath, const QString& targetFolder, QWidget* parent);

// The bytes free for this process on the drive holding a folder (negative
// when unknown). Tests put another in place; null restores the drive's.
using FreeSpaceProbe = qint64 (*)(const QString& folder);
void setFreeSpaceProbe(FreeSpaceProbe probe);

// The object manager's two commands (dialogs and messages included).
// `selected`: the objects to pack; `openProject`: opens a project file.
void packContainer(QWidget* parent, const QList<LCGeoObject*>& selected);
// unpackContainer: true when the container was unpacked (the caller refreshes
// its views).
bool unpackContainer(QWidget* parent, const std::function<void(const QString&)>& openProject);

}  // namespace projectcontainer
