/*
 * Bundles a project's text and the local files its objects refer to into one container file, and
 * unpacks such a container into a folder. Packing works on the live objects: their references are
 * rewritten to names inside the container, the project is saved to text in that state, the
 * container is written, and the old references are put back. Both directions meet in a name list
 * entry, which holds the project file first and then the data files, all in one data folder.
 * Unpacking checks names, sizes, free space and existing targets before it writes the first file.
 */
#include "gui/ObjectManager/ProjectContainer.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/LCGeoObject.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/ProjectManager.h"
#include "LCGeoObj/ViewHooks.h"
#include "UtilsLib/BlobFile.h"
#include "app/ConfigManager.h"
#include "app/DataDiscs.h"
#include "app/Prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStorageInfo>

#include <algorithm>
#include <cstdio>
#include <set>

namespace projectcontainer {

namespace {

// The functions here are free functions without a QObject context, so the translation context is
// named explicitly.
QString tr(const char* text) { return QCoreApplication::translate("WinObject", text); }
QString trFilter(const char* text) { return QCoreApplication::translate("Filter", text); }

// isSafeEntryName refuses a leading slash, so no listed file can pass under the name of the list
// itself.
const char* const kNamesEntry = "///names.txt";
constexpr int kIndexSlots = 100;
// Copy step of 1 MiB, which bounds the buffer when entries can be read piecewise.
constexpr qint64 kChunk = 1 << 20;

// The references of objects, as the project stores them.
QString referenceOf(LCGeoObject* object, bool* picture)
{
    // The picture wins over the link only for a POI with draw type 0 and a non-empty picture name;
    // otherwise the link is the reference. The flag has to be kept with the string, because
    // setReference uses it to write back to the same field.
    auto* poi = dynamic_cast<POI*>(object);
    if (poi && poi->drawType2D() == 0) {
        const QString pic = poi->picFileName(0, nullptr);
        if (!pic.isEmpty()) {
            *picture = true;
            return pic;
        }
    }
    *picture = false;
    return object->link();
}

void setReference(LCGeoObject* object, bool picture, const QString& reference)
{
    // The static cast relies on `picture` coming from referenceOf, which sets it only after its
    // dynamic cast to POI succeeded.
    if (picture)
        static_cast<POI*>(object)->storePicFileName(reference);
    else
        object->setLink(reference);
}

// A file that may travel: a regular file of 1 byte up to the limit, not a
// hidden file and not inside a dot-folder. Its canonical path, else empty.
QString packableFile(const QString& reference)
{
    if (reference.isEmpty() || reference.contains(QLatin1String("://"))) return QString();
    const QFileInfo info(reference);
    if (!info.isFile() || info.size() < 1 || info.size() > MaxFileSize) return QString();
    // Resolving links first makes the dot test apply to where the file really lies: a link
    // pics/a.jpg that leads to /home/u/.cache/a.jpg is refused. It also gives two spellings of one
    // file the same path, which packedNameFor compares.
    const QString canonical = info.canonicalFilePath();
    for (const QString& part : canonical.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (part.startsWith(QLatin1Char('.'))) return QString();
    return canonical;
}

bool readWhole(BlobFile& blob, int size, QByteArray& out)
{
    // A short read counts as failure; `out` then already has the full size, so its content must
    // not be used.
    out.resize(size);
    return blob.read(out.data(), size) == size;
}

// The names of the name list as stored (for finding the entries) and as text.
struct StoredName {
    // Entries are looked up by these bytes, since a Latin-1 name turned into text and back into
    // UTF-8 would no longer match the stored one.
    QByteArray raw;
    QString text;
};

bool findEntry(BlobFile& blob, const QByteArray& raw) { return blob.findEntry(raw.constData()); }

// Writes the selected entry of `size` bytes into `target` (beside it first).
bool writeSelected(BlobFile& blob, int size, const QString& target, const QByteArray* replacement = nullptr)
{
    // QSaveFile replaces the target only in commit(), so each early return below leaves an
    // existing file as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) return false;
    // With a replacement the container is not read and `size` plays no part.
    if (replacement) {
        if (out.write(*replacement) != replacement->size()) return false;
        return out.commit();
    }
    QByteArray chunk(static_cast<int>(std::min<qint64>(size, kChunk)), '\0');
    int done = 0;
    // An entry of 2.5 MiB takes three rounds: 1 MiB, 1 MiB and the remaining half.
    while (done < size) {
        const int want = static_cast<int>(std::min<qint64>(size - done, kChunk));
        const int got = blob.read(chunk.data(), want);
        // Only a failure of the very first read leads to the whole read, while nothing has been
        // written to `out` yet. The seek goes back to the start of the entry before the second
        // attempt.
        if (got < 0 && done == 0) {
            // Compressed entries are read whole.
            QByteArray whole;
            if (!blob.seek(0) || !readWhole(blob, size, whole)) return false;
            if (out.write(whole) != whole.size()) return false;
            done = size;
            break;
        }
        // A zero read before the full size ends the loop as a failure; without this test it would
        // run forever.
        if (got <= 0) return false;
        if (out.write(chunk.constData(), got) != got) return false;
        done += got;
    }
    return out.commit();
}

// Kept free on the target drive beyond the unpacked files.
constexpr qint64 kSpareSpace = qint64(16) << 20;

// Returns -1 when the drive can't be determined, which unpack takes as unknown and not as full.
qint64 driveFreeSpace(const QString& folder)
{
    const QStorageInfo drive(folder);
    return drive.isValid() ? drive.bytesAvailable() : -1;
}

// Held in a variable so that setFreeSpaceProbe can swap the source of the number that unpack
// checks.
FreeSpaceProbe freeSpaceProbe = driveFreeSpace;

// True means that the path must not be written to; a path that doesn't exist yet gives false.
bool isSymLinkOrOther(const QString& path, bool wantDir)
{
    const QFileInfo info(path);
    // Tested before exists(), which follows links and would report a dangling link as missing.
    if (info.isSymLink()) return true;
    return info.exists() && (wantDir ? !info.isDir() : !info.isFile());
}

}  // namespace

// A null probe brings back the real drive query.
void setFreeSpaceProbe(FreeSpaceProbe probe) { freeSpaceProbe = probe ? probe : driveFreeSpace; }

QString ensureSuffix(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".vxz"), Qt::CaseInsensitive) ? fileName
                                                                          : fileName + QStringLiteral(".vxz");
}

// The full file name is kept, so tour.vxz gives tour.vxz.data.
QString dataFolderName(const QString& containerPath)
{
    return QFileInfo(containerPath).fileName() + QStringLiteral(".data");
}

// Replaces the last letter, so tour.vxz gives tour.vxt. unpack goes the other way from this name
// to find the data folder, so the two rules have to change together.
QString projectEntryName(const QString& containerPath)
{
    QString name = QFileInfo(containerPath).fileName();
    if (!name.isEmpty()) name[name.size() - 1] = QLatin1Char('t');
    return name;
}

bool isSafeEntryName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QChar(0)))
        return false;
    if (name.size() >= 2 && name[1] == QLatin1Char(':')) return false;  // a drive letter
    for (const QString& part : name.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return false;
    return true;
}

// ------------------------------------------------------------------ packing

Packer::Packer(const QString& containerPath)
    : containerPath_(containerPath), dataFolder_(dataFolderName(containerPath))
{
}

// Covers the early returns in packContainer: when the user declines after collect, the objects
// still get their own references back.
Packer::~Packer() { restoreReferences(); }

QString Packer::packedNameFor(const QString& path)
{
    // A file that several objects use keeps the name it got first, so it is stored once.
    for (const Entry& e : entries_)
        if (e.sourcePath == path) return e.packedName;
    // Case is ignored so that A.jpg and a.jpg from different folders don't overwrite each other
    // when unpacked on a file system that ignores case.
    const auto taken = [&](const QString& name) {
        for (const Entry& e : entries_)
            if (e.packedName.compare(name, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    const QFileInfo info(path);
    QString name = dataFolder_ + QLatin1Char('/') + info.fileName();
    // The number goes before the first dot: a second map.tar.gz from another folder becomes
    // map1.tar.gz, a third map2.tar.gz. Base and complete suffix split at that same dot, so
    // nothing of the name is lost.
    const QString base = info.fileName().section(QLatin1Char('.'), 0, 0);
    const QString suffix = info.completeSuffix();
    for (int n = 1; taken(name); ++n)
        name = dataFolder_ + QLatin1Char('/') + base + QString::number(n) +
               (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    return name;
}

// Changes the objects themselves, not copies, so they must stay alive until restoreReferences has
// run. Null objects and references that packableFile turns down are passed over and keep their
// value.
void Packer::collect(const QList<LCGeoObject*>& objects)
{
    for (LCGeoObject* object : objects) {
        if (!object) continue;
        bool picture = false;
        const QString reference = referenceOf(object, &picture);
        const QString path = packableFile(reference);
        if (path.isEmpty()) continue;
        const QString packed = packedNameFor(path);
        // The old reference is recorded before it is overwritten; restoreReferences has no other
        // source for it.
        rewritten_.push_back({object, picture, reference});
        setReference(object, picture, QStringLiteral("*relative*") + packed);
        bool known = false;
        // A second object with the same file has its reference rewritten too but adds no further
        // entry.
        for (const Entry& e : entries_) known = known || (e.packedName == packed && e.sourcePath == path);
        if (!known) entries_.push_back({path, packed, picture, true, object});
    }
}

QStringList Packer::sourceFiles() const
{
    QStringList files;
    for (const Entry& e : entries_) files << e.sourcePath;
    return files;
}

void Packer::restoreReferences()
{
    // Goes backwards so that an object recorded twice ends with its earliest reference. Clearing
    // the list afterwards makes another call do nothing, so the explicit call and the one in the
    // destructor can both run.
    for (auto it = rewritten_.rbegin(); it != rewritten_.rend(); ++it) setReference(it->object, it->picture, it->before);
    rewritten_.clear();
}

Packer::Result Packer::write(const QByteArray& projectText)
{
    // A text this short is turned down before any file is created.
    if (projectText.size() < 10) return CannotCreate;
    // A fresh file beside the target, put in its place when complete.
    QString temp;
    do {
        // Eight hex digits are put after the full target path, for example tour.vxz.0012abcd.part.
        // Being in the same folder, the file can be renamed into place without copying.
        temp = containerPath_ + QStringLiteral(".%1.part").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                               QLatin1Char('0'));
    } while (QFileInfo::exists(temp));
    const QByteArray tempName = QFile::encodeName(temp);
    Result result = Written;
    {
        BlobFile blob;
        if (!blob.open(tempName.constData(), 1, 2) || !blob.setNameTableSize(kIndexSlots)) {
            result = CannotCreate;
        } else {
            // The list grows to the form tour.vxt|tour.vxz.data/a.jpg followed by a zero byte. The
            // project has to come first, because unpack takes the first name as the project file.
            QByteArray names = projectEntryName(containerPath_).toUtf8();
            bool ok = blob.writeEntry(names.constData(), projectText.constData(), projectText.size(), false, true);
            for (const Entry& e : entries_) {
                names += '|' + e.packedName.toUtf8();
                // The name of a file left out stays in the list; unpack finds no entry for it,
                // counts it as size 0 and skips it.
                packFile(&blob, e.sourcePath, e.packedName);  // an unreadable file is left out
            }
            // The terminator is counted in the stored size, and unpack cuts the list there.
            names += '\0';
            // The write stands before `&& ok`, so the list is written even if the project entry
            // failed, and the earlier failure is still kept.
            ok = blob.writeEntry(kNamesEntry, names.constData(), names.size(), false, true) && ok;
            // close() is evaluated first, so the container is closed in either case, and a failure
            // on closing counts as a write failure.
            if (!blob.close() || !ok) result = CannotWrite;
        }
    }
    // Comes after the block above, when the container is closed and its object destroyed. If
    // writing failed, the rename is not tried and a container already at the target path stays
    // untouched.
    if (result == Written && std::rename(tempName.constData(), QFile::encodeName(containerPath_).constData()) != 0)
        result = CannotWrite;
    if (result != Written) QFile::remove(temp);
    return result;
}

bool packFile(BlobFile* container, const QString& sourcePath, const QString& entryName)
{
    if (!container) return false;
    QFile file(sourcePath);
    const qint64 size = QFileInfo(sourcePath).size();
    // Size and type are checked again here, since the file may have changed since it was collected
    // and this function can also be called without a Packer.
    if (!QFileInfo(sourcePath).isFile() || size < 1 || size > MaxFileSize + 1) return false;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
    const QByteArray data = file.readAll();
    // A file that grew, shrank or failed during reading is refused, so no partial content becomes
    // an entry.
    if (data.size() != size) return false;
    return container->writeEntry(entryName.toUtf8().constData(), data.constData(), static_cast<int>(data.size()),
                                 false, true);
}

// ---------------------------------------------------------------- unpacking

bool extractEntry(BlobFile* container, const QString& entryName, const QString& targetPath)
{
    // findEntry also selects the entry; entrySize and the reads in writeSelected then refer to
    // that selection.
    if (!container || !container->findEntry(entryName.toUtf8().constData())) return false;
    const int size = container->entrySize();
    // Empty entries are refused as well, so no empty target file appears.
    if (size <= 0 || size > MaxFileSize + 1) return false;
    return writeSelected(*container, size, targetPath);
}

UnpackResult unpack(const QString& containerPath, const QString& targetFolder, QWidget* parent)
{
    UnpackResult out;
    BlobFile blob;
    const QByteArray path = QFile::encodeName(containerPath);
    // Without a readable container or a name list the result keeps its initial value, for which
    // unpackContainer shows no message.
    if (!blob.open(path.constData(), 0, 0) || !blob.findEntry(kNamesEntry)) return out;
    const int listSize = blob.entrySize();
    // The size comes from the container, so it is limited before the buffer is allocated.
    if (listSize <= 0 || listSize > MaxNameListSize) {
        out.result = Unpacked::Damaged;
        return out;
    }
    QByteArray list;
    if (!readWhole(blob, listSize, list)) {
        out.result = Unpacked::Damaged;
        return out;
    }
    // Text after the first zero byte is ignored; a list without one is used whole.
    list.truncate(list.indexOf('\0') < 0 ? list.size() : list.indexOf('\0'));
    std::vector<StoredName> names;
    // Empty parts are dropped, so a doubled or trailing separator does no harm. The raw bytes are
    // kept beside the text for the later lookups.
    for (const QByteArray& part : list.split('|'))
        if (!part.isEmpty()) names.push_back({part, decode8Bit(part)});
    if (names.empty()) return out;

    // Every name is checked before anything is written: the project file lies
    // in the target folder, every other file in its data folder.
    const QString project = names.front().text;
    // From tour.vxt this makes tour.vxz.data, the folder that dataFolderName gave when packing.
    QString dataFolder = project;
    dataFolder.chop(1);
    dataFolder += QStringLiteral("z.data");
    if (!isSafeEntryName(project) || project.contains(QLatin1Char('/'))) {
        out.result = Unpacked::UnsafeNames;
        return out;
    }
    QString storedFolder;  // as the entries spell it
    for (size_t i = 1; i < names.size(); ++i) {
        const QStringList parts = names[i].text.split(QLatin1Char('/'));
        // Exactly two parts are allowed, folder and file. The folder may differ from the expected
        // one in case, because a container tour.VXZ stores tour.VXZ.data while the rule above
        // gives tour.VXz.data. All entries must still agree on one spelling, or a case-sensitive
        // drive would need several folders.
        if (!isSafeEntryName(names[i].text) || parts.size() != 2 ||
            parts[0].compare(dataFolder, Qt::CaseInsensitive) != 0 ||
            (!storedFolder.isEmpty() && parts[0] != storedFolder)) {
            out.result = Unpacked::UnsafeNames;
            return out;
        }
        storedFolder = parts[0];
    }
    // The stored spelling replaces the derived one, so the folder created later is the one the
    // target paths name.
    if (!storedFolder.isEmpty()) dataFolder = storedFolder;

    // Entry sizes, one by one and together, against what the container can
    // hold (compression included).
    const qint64 fileSize = QFileInfo(containerPath).size();
    std::vector<int> sizes;
    qint64 total = 0;
    for (const StoredName& n : names) {
        // A listed name without an entry gets size 0 and is skipped when writing. `sizes` stays
        // parallel to `names`, so an index fits both.
        const int size = findEntry(blob, n.raw) ? blob.entrySize() : 0;
        // For a container of 1,000 bytes, an entry that claims more than 1,100,000 bytes is
        // refused.
        if (size > MaxFileSize + 1 || size > 1100 * fileSize) {
            out.result = Unpacked::Damaged;
            return out;
        }
        sizes.push_back(size);
        total += std::max(size, 0);
    }
    // Only the project file must have content. The second test limits the sum, which many entries
    // could drive up although each one passes the test above.
    if (sizes.front() <= 0 || total > MaxUnpackedAllowance + MaxUnpackedRatio * fileSize) {
        out.result = Unpacked::Damaged;
        return out;
    }

    // Nothing is written through a symbolic link; existing files are replaced
    // only when the user agrees.
    const QString root = QDir(targetFolder).absolutePath();
    // Room for every file (each is written beside its target first, so a
    // file it replaces does not count as free) before anything is written.
    const qint64 available = freeSpaceProbe(root);
    // A negative value means unknown and skips the test. With 100 MiB to unpack, at least 116 MiB
    // must be free.
    if (available >= 0 && available < total + kSpareSpace) {
        out.result = Unpacked::NoSpace;
        return out;
    }
    const QString dataPath = root + QLatin1Char('/') + dataFolder;
    QStringList targets;
    for (const StoredName& n : names) targets << root + QLatin1Char('/') + n.text;
    // Checked only when there are data files, since otherwise the folder is not used. A path that
    // doesn't exist yet passes and is created later.
    if (names.size() > 1 && isSymLinkOrOther(dataPath, true)) {
        out.result = Unpacked::UnsafeNames;
        return out;
    }
    QStringList existing;
    // All targets are looked at before the question, so the user is not asked about a container
    // that is refused anyway.
    for (const QString& t : targets) {
        if (isSymLinkOrOther(t, false)) {
            out.result = Unpacked::UnsafeNames;
            return out;
        }
        if (QFileInfo::exists(t)) existing << QDir::toNativeSeparators(t);
    }
    if (!existing.isEmpty()) {
        // The message names at most ten files; with eleven or more, an ellipsis follows the tenth.
        QStringList shown = existing.mid(0, 10);
        if (existing.size() > 10) shown << QStringLiteral("…");
        const auto answer = Prompt::question(
            parent, tr("Rückfrage"),
            tr("Folgende Dateien existieren bereits und werden ersetzt:\n%1\n\nWollen Sie fortfahren?")
                .arg(shown.join(QLatin1Char('\n'))),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        // Closing the dialog or any answer other than Yes stops here, with nothing written so far.
        if (answer != QMessageBox::Yes) {
            out.result = Unpacked::Cancelled;
            return out;
        }
    }

    // The project text as UTF-8 (older containers hold Latin-1).
    QByteArray text;
    // The loop over the sizes left the last name selected, so the project entry has to be selected
    // again before reading.
    if (!findEntry(blob, names.front().raw) || !readWhole(blob, sizes.front(), text)) {
        out.result = Unpacked::Damaged;
        return out;
    }
    text = decode8Bit(text).toUtf8();
    // Uses the length of the converted text, which can exceed the stored size: a Latin-1 ä takes
    // one byte in the entry and two as UTF-8.
    if (!writeSelected(blob, static_cast<int>(text.size()), targets.front(), &text)) {
        out.result = Unpacked::CannotWrite;
        return out;
    }
    // The folder has to exist first, because QSaveFile doesn't create missing folders.
    if (names.size() > 1) QDir().mkpath(dataPath);
    // Each entry is selected right before it is written, because writeSelected reads from the
    // current selection.
    for (size_t i = 1; i < names.size(); ++i)
        if (sizes[i] > 0 && findEntry(blob, names[i].raw)) writeSelected(blob, sizes[i], targets[int(i)]);
    out.result = Unpacked::Done;
    out.projectFile = targets.front();
    return out;
}

// ------------------------------------------------------------------ commands

void packContainer(QWidget* parent, const QList<LCGeoObject*>& selected)
{
    if (selected.isEmpty()) {
        Prompt::warning(parent, tr("Fehler"), tr("Keine Objekte für den Export ausgewählt."));
        return;
    }
    ConfigManager* config = ConfigManager::instance();
    QString start = config->getExportDir();
    if (start.isEmpty()) start = QDir::currentPath();
    start += QLatin1Char('/') + ProjectManager::instance()->projectName();
    QString file = Prompt::current().saveFileName(
        parent, tr("Aktuelles Projekt mit allen externen Daten als VXZ-Datei exportieren unter ..."), start,
        QStringLiteral("%1 (*.vxz);;%2 (*.*)").arg(trFilter("VXZ-Datei"), trFilter("Alle Dateien")));
    if (file.isEmpty()) return;
    // Has to come before the Packer is made, since the data folder and project entry names are
    // derived from this file name.
    file = ensureSuffix(file);

    Packer packer(file);
    // From here until restoreReferences the objects carry container names instead of their own
    // references.
    packer.collect(selected);
    // Both branches ask, but about different things: whether a container without files is wanted,
    // or whether the listed files may go into it. Refusing either returns, and the packer's
    // destructor restores the objects.
    if (packer.entries().empty()) {
        if (Prompt::question(parent, tr("Rückfrage"),
                             tr("Das Projekt enthält keine integrierbaren Dateien.\nWollen Sie dennoch eine "
                                "VXZ-Datei erzeugen?"),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
            return;
    } else {
        // Links of a received project decide which files leave the machine:
        // the user sees them first.
        QStringList shown;
        for (const QString& f : packer.sourceFiles()) shown << QDir::toNativeSeparators(f);
        // At most 20 paths are shown, then an ellipsis; the container still takes all of them.
        if (shown.size() > 20) shown = shown.mid(0, 20) << QStringLiteral("…");
        if (Prompt::question(parent, tr("Rückfrage"),
                             tr("Diese Dateien werden in die VXZ-Datei aufgenommen:\n%1\n\nWollen Sie fortfahren?")
                                 .arg(shown.join(QLatin1Char('\n'))),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
            return;
    }

    // saveToString hands out the UTF-8 bytes of the project one per character.
    const QByteArray text = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n") +
                            ProjectManager::instance()->saveToString().toLatin1();
    setWaitCursor();
    const Packer::Result result = packer.write(text);
    unsetWaitCursor();
    if (result == Packer::CannotCreate)
        Prompt::warning(parent, tr("Warnung"), tr("Die VXZ-Datei kann nicht angelegt werden!"));
    else if (result == Packer::CannotWrite)
        Prompt::warning(parent, tr("Warnung"), tr("Die VXZ-Datei kann nicht geschrieben werden!"));
    // Runs after success and failure alike.
    packer.restoreReferences();
    config->setExportDir(QFileInfo(file).absolutePath());
}

// Returns true once the project is unpacked, whether or not the user then opens it.
bool unpackContainer(QWidget* parent, const std::function<void(const QString&)>& openProject)
{
    ConfigManager* config = ConfigManager::instance();
    QString start = config->getImportDir();
    if (start.isEmpty()) start = QDir::currentPath();
    const QStringList chosen = Prompt::current().openFileNames(
        parent, tr("VXZ-Datei (.VXZ) entpacken..."), start, QStringLiteral("%1 (*.vxz)").arg(trFilter("VXZ-Datei")));
    if (chosen.isEmpty() || chosen.front().isEmpty()) return false;
    const QFileInfo info(chosen.front());
    if (!info.isFile() || !info.isReadable()) return false;

    setWaitCursor();
    // The container's own folder is the target, so the project file and its data folder end up
    // beside it.
    const UnpackResult r = unpack(info.absoluteFilePath(), info.absolutePath(), parent);
    unsetWaitCursor();
    switch (r.result) {
        case Unpacked::Done: break;
        case Unpacked::Damaged:
            Prompt::warning(parent, tr("Warnung"), tr("Die VXZ-Datei ist beschädigt und wurde nicht entpackt."));
            return false;
        case Unpacked::UnsafeNames:
            Prompt::warning(parent, tr("Warnung"),
                            tr("Die VXZ-Datei enthält ungültige Dateinamen und wurde nicht entpackt."));
            return false;
        case Unpacked::CannotWrite:
            Prompt::warning(parent, tr("Warnung"), tr("Die Dateien der VXZ-Datei können nicht geschrieben werden."));
            return false;
        case Unpacked::NoSpace:
            Prompt::warning(parent, tr("Warnung"),
                            tr("Auf dem Laufwerk ist nicht genügend Speicherplatz frei, um die VXZ-Datei zu "
                               "entpacken."));
            return false;
        default: return false;  // not a project container, or the user stopped
    }
    // The callback is tested after the answer and before the call, because calling an empty
    // std::function throws.
    if (Prompt::question(parent, tr("Rückfrage"), tr("Wollen Sie das Projekt nun auch gleich öffnen?"),
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes &&
        openProject)
        openProject(r.projectFile);
    // Reached only after a successful unpacking; the failures above leave the stored import folder
    // unchanged.
    config->setImportDir(info.absolutePath());
    return true;
}

}  // namespace projectcontainer
