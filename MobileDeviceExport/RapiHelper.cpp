/*
 * Runs device operations inside counted connections and copies files block by block in both
 * directions. The short queries and both copies open a RapiSession of their own, which joins a
 * connection that is already up; findAllFiles() instead requires the caller to hold one. The
 * nesting count, the copy flag and the set of handed-out listings live in the single RapiHelper
 * instance. Copies pump the event loop between blocks, so the copy flag keeps a second copy from
 * starting inside the first.
 */
#include "MobileDeviceExport/RapiHelper.h"

#include "app/Prompt.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("RapiHelper", text); }

const QString kProfiles = QStringLiteral("System\\StorageManager\\Profiles");

// Marks a copy as running for its scope.
class CopyGuard {
public:
    // Only the guard that finds the flag clear owns it. A second guard made during a copy is not
    // the owner and leaves the flag set when it ends, so the running copy stays protected.
    explicit CopyGuard(bool& flag) : flag_(flag), owned_(!flag) { flag_ = true; }
    ~CopyGuard() {
        if (owned_) flag_ = false;
    }
    bool owned() const { return owned_; }

private:
    bool& flag_;
    bool owned_;
};

// "Storage Card" becomes "\Storage Card\", and backslashes already there are not doubled. An empty
// folder stays empty, since framing it would turn "no folder" into the root.
QString framed(QString folder) {
    if (folder.isEmpty()) return folder;
    if (!folder.startsWith(QLatin1Char('\\'))) folder.prepend(QLatin1Char('\\'));
    if (!folder.endsWith(QLatin1Char('\\'))) folder.append(QLatin1Char('\\'));
    return folder;
}

}  // namespace

// The count becomes 1 only after connect() succeeds. If it fails, counted_ stays false and the
// destructor leaves the count alone.
RapiSession::RapiSession() {
    RapiHelper& h = RapiHelper::instance();
    if (h.nesting_ > 0) {
        ++h.nesting_;
        counted_ = true;
    } else if (h.device_ && h.device_->connect()) {
        h.nesting_ = 1;
        counted_ = true;
    }
}

RapiSession::~RapiSession() {
    RapiHelper& h = RapiHelper::instance();
    if (!counted_ || h.nesting_ == 0) return;
    // Two nested sessions take the count from 0 to 1 to 2 and back; only the step from 1 to 0
    // disconnects.
    if (--h.nesting_ == 0 && h.device_) h.device_->disconnect();
}

RapiHelper& RapiHelper::instance() {
    static RapiHelper helper;
    return helper;
}

// With no connection up, the local session opens one for the test and closes it again on return. A
// caller that needs the connection to last must hold its own RapiSession.
bool RapiHelper::isDeviceConnected() {
    if (nesting_ > 0) return true;
    RapiSession session;
    return session.isConnected();
}

QStringList RapiHelper::listStorageCardFolders() {
    RapiSession session;
    QStringList out;
    if (!session.isConnected()) return out;
    for (const QString& key : device_->registrySubkeys(kProfiles)) {
        const QString folder =
            device_->registryString(kProfiles + QLatin1Char('\\') + key, QStringLiteral("Folder"));
        if (!folder.isEmpty()) out << framed(folder);
    }
    return out;
}

QString RapiHelper::getStorageCards(const QString& profile) {
    RapiSession session;
    if (!session.isConnected() || profile.isEmpty()) return QString();
    return framed(device_->registryString(kProfiles + QLatin1Char('\\') + profile, QStringLiteral("Folder")));
}

bool RapiHelper::fileExistsOnDevice(const QString& path) {
    RapiSession session;
    return session.isConnected() && device_->fileAttributes(path) != RapiDevice::Missing;
}

bool RapiHelper::isFileOnDevice(const QString& path) {
    RapiSession session;
    if (!session.isConnected()) return false;
    const quint32 a = device_->fileAttributes(path);
    return a != RapiDevice::Missing && !(a & RapiDevice::Directory);
}

bool RapiHelper::createDirectoryOnDevice(const QString& path) {
    RapiSession session;
    return session.isConnected() && device_->createDirectory(path);
}

bool RapiHelper::deleteFileOnDevice(const QString& path) {
    RapiSession session;
    return session.isConnected() && device_->deleteFile(path);
}

bool RapiHelper::findAllFiles(const char16_t* pattern, quint32 flags, quint32* count, CE_FIND_DATA** data) {
    // Outputs are cleared before any check, so a caller that ignores the result still sees no
    // records.
    if (count) *count = 0;
    if (data) *data = nullptr;
    if (!pattern || !count || !data || nesting_ == 0 || !device_) return false;
    int length = 0;
    // A pattern of 259 units passes. A 260th unit exceeds the limit and ends the scan, so nothing
    // beyond index 259 is read in search of the terminator.
    while (pattern[length] != 0)
        if (++length > MaxPatternLength) return false;
    std::vector<CE_FIND_DATA> entries;
    if (!device_->findAllFiles(QString::fromUtf16(pattern, length), flags, entries)) return false;
    // An empty result is a success with count 0 and a null pointer; nothing is registered, and
    // freeBuffer() accepts that null.
    if (entries.empty()) return true;
    auto* records = new CE_FIND_DATA[entries.size()];
    std::copy(entries.begin(), entries.end(), records);
    // Forces a terminator into the last of the 260 units, so a name that fills the array still
    // ends.
    for (size_t i = 0; i < entries.size(); ++i) records[i].cFileName[259] = 0;
    listings_.insert(records);
    *count = quint32(entries.size());
    *data = records;
    return true;
}

long RapiHelper::freeBuffer(void* buffer) {
    if (!buffer) return S_Ok;
    // The address is looked up before it is deleted, so a foreign pointer or a listing already
    // given back yields E_Fail instead of an invalid delete.
    auto it = listings_.find(static_cast<CE_FIND_DATA*>(buffer));
    if (it == listings_.end()) return E_Fail;
    delete[] * it;
    listings_.erase(it);
    return S_Ok;
}

bool RapiHelper::copyToDevice(const QString& pcFile, const QString& deviceFile, RapiProgress* progress,
                              bool quiet, bool askOverwrite) {
    CopyGuard guard(copying_);
    if (!guard.owned()) return false;
    // Returns false in either case so that failure paths can return it directly; quiet suppresses
    // only the message.
    auto say = [&](const QString& title, const QString& text) {
        if (!quiet) Prompt::warning(nullptr, title, text);
        return false;
    };
    const QString attention = tr("Achtung");
    if (!QFileInfo(pcFile).isFile())
        return say(attention, tr("Der Quelldateiparameter ist keine Datei! Bitte übergeben Sie eine Datei."));
    QFile source(pcFile);
    if (!source.open(QIODevice::ReadOnly))
        return say(attention, tr("Die Datei ") + pcFile + tr(" kann nicht gelesen werden!"));
    // Declared before the target file, so on every return the device file is destroyed before this
    // session can disconnect.
    RapiSession session;
    if (!session.isConnected()) return false;

    // "\Storage Card\maps\a.db" gives the folder "\Storage Card\maps". For "\a.db" the cut is 0
    // and the folder stays empty, so the root is neither checked nor created.
    const qsizetype cut = deviceFile.lastIndexOf(QLatin1Char('\\'));
    const QString folder = cut > 0 ? deviceFile.left(cut) : QString();
    if (!folder.isEmpty() && device_->fileAttributes(folder) == RapiDevice::Missing &&
        !device_->createDirectory(folder))
        return say(tr("Fehler"), tr("Das folgende Verzeichnis konnte nicht auf dem mobilen Gerät gefunden "
                                    "bzw. erstellt werden: ") +
                                     folder + QLatin1Char(' ') +
                                     tr("Die Datei konnte nicht übertragen werden."));
    const quint32 existing = device_->fileAttributes(deviceFile);
    // Missing has all bits set, so it must be ruled out before the ReadOnly bit is tested;
    // otherwise a new file would look write-protected.
    if (existing != RapiDevice::Missing) {
        if (existing & RapiDevice::ReadOnly)
            return say(attention,
                       tr("Die Datei ist schon vorhanden und schreibgeschützt. Daher kann diese nicht "
                          "überschrieben werden. Der Vorgang wird abgebrochen."));
        if (askOverwrite && Prompt::question(nullptr, attention, tr("Vorhandene Datei überschreiben?"),
                                             QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return false;
    }
    std::unique_ptr<QIODevice> target =
        device_->openFile(deviceFile, QIODevice::WriteOnly | QIODevice::Truncate);
    if (!target) return say(attention, tr("Die Datei kann nicht erstellt werden!"));

    const qint64 size = source.size();
    qint64 copied = 0;
    QString error;
    char block[BlockSize];
    for (;;) {
        const qint64 n = source.read(block, BlockSize);
        if (n < 0) {
            error =
                tr("Die Datei konnte nicht kopiert werden! Es gab einen Fehler beim Lesen der Daten aus der "
                   "Quelldatei.");
            break;
        }
        if (n == 0) break;
        if (target->write(block, n) != n) {
            error = tr(
                "Die Datei konnte nicht kopiert werden! Bitte überprüfen Sie ob auf dem Zielmedium genügend "
                "Speicherplatz vorhanden ist.");
            break;
        }
        copied += n;
        // For 20000 bytes the blocks report 40, 81 and 100 percent. The product is formed in 64
        // bits, so large files do not overflow it.
        if (progress) progress->setProgress(size > 0 ? int(copied * 100 / size) : 100);
        QCoreApplication::processEvents();
        if (progress && progress->wasCanceled()) break;
    }
    // The device file is closed and released before a possible delete of the same path below.
    target->close();
    target.reset();
    // A cancel before the last block leaves copied below size, so the partial file is deleted
    // without a message. A cancel seen after the last block finds them equal, and the copy counts
    // as done.
    if (!error.isEmpty() || copied != size) {
        device_->deleteFile(deviceFile);
        if (!error.isEmpty()) say(attention, error);
        return false;
    }
    return true;
}

bool RapiHelper::copyFromDevice(const QString& deviceFile, const QString& pcFile, RapiProgress* progress,
                                bool quiet, bool askOverwrite) {
    CopyGuard guard(copying_);
    if (!guard.owned()) return false;
    const QString attention = tr("Achtung");
    auto say = [&](const QString& text) {
        if (!quiet) Prompt::warning(nullptr, attention, text);
        return false;
    };
    RapiSession session;
    if (!session.isConnected()) return false;
    const quint32 attributes = device_->fileAttributes(deviceFile);
    // Tested before the Directory bit, because Missing contains that bit too and would give the
    // wrong message.
    if (attributes == RapiDevice::Missing)
        return say(tr("Die Quelldatei konnte nicht auf dem mobilen Gerät gelesen werden!"));
    if (attributes & RapiDevice::Directory) return say(tr("Der angegebene Quellpfad zeigt auf keine Datei!"));
    std::unique_ptr<QIODevice> source = device_->openFile(deviceFile, QIODevice::ReadOnly);
    if (!source) return say(tr("Die Datei konnte nicht auf dem mobile Gerät gelesen werden!"));
    const QFileInfo info(pcFile);
    if (info.exists()) {
        if (!info.isWritable() || info.isDir())
            return say(
                tr("Die Datei ist schon vorhanden und schreibgeschützt. Daher kann diese nicht überschrieben "
                   "werden. Der Vorgang wird abgebrochen."));
        if (askOverwrite && Prompt::question(nullptr, attention, tr("Vorhandene Datei überschreiben?"),
                                             QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return false;
    }
    // Written beside the target and renamed at the end: a failed or
    // cancelled copy leaves the earlier file as it was.
    QSaveFile target(pcFile);
    if (!target.open(QIODevice::WriteOnly))
        return say(tr("Die Datei ") + pcFile + tr(" kann nicht geschrieben werden!"));
    const qint64 size = source->size();
    qint64 copied = 0;
    char block[BlockSize];
    for (;;) {
        const qint64 n = source->read(block, BlockSize);
        if (n < 0 || (n > 0 && target.write(block, n) != n)) {
            target.cancelWriting();
            return say(tr("Die Datei konnte nicht kopiert werden!"));
        }
        if (n == 0) break;
        copied += n;
        if (progress) progress->setProgress(size > 0 ? int(copied * 100 / size) : 100);
        // Lets a click on cancel arrive before wasCanceled() is asked.
        QCoreApplication::processEvents();
        if (progress && progress->wasCanceled()) {
            // Cancelled: nothing is written, and the caller is not told of a
            // file that is not there.
            target.cancelWriting();
            return false;
        }
    }
    return target.commit();
}
