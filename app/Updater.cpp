/*
 * Reads the offered and the installed updates from XML, compares their versions, and finds,
 * queries and starts the outside support tool. The XML readers consume leaf and unknown elements
 * whole through elementText and skipElement, so the reader is back at the parent's level before
 * the next step. isUpdateAvailable and startSystemInfoTool get the folder from getSupportToolDir
 * and test their own file with isTrusted before using it; configFile and trustedOwner steer these
 * tests.
 */
#include "app/Updater.h"

#include "app/Paths.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QXmlStreamReader>

#include <sys/stat.h>

namespace {

constexpr int kMaxDepth = 32;
constexpr qint64 kMaxInstalledBytes = 1 << 20;
constexpr qint64 kMaxConfigBytes = 64 << 10;

QString configFile = QStringLiteral("/etc/glidora/support-tool.conf");
uid_t trustedOwner = 0;

// The text of the current element, its children skipped; false when the
// document nests too deep or breaks off.
bool elementText(QXmlStreamReader& xml, int depth, QString& text) {
    // Expects the reader on the element's start tag and, on success, leaves it on the matching end
    // tag. `level` counts the open elements from here, 1 being the element itself; an XML error
    // ends the loop with it still above 0.
    text.clear();
    int level = 1;
    while (level > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
            case QXmlStreamReader::StartElement:
                // `depth` is the number of enclosing elements, so depth + level is the nesting
                // with the root as 1: at depth 2, level 30 is the 32nd and last one allowed.
                if (depth + ++level > kMaxDepth) return false;
                break;
            case QXmlStreamReader::EndElement:
                --level;
                break;
            case QXmlStreamReader::Characters:
                // Text can arrive in several pieces, and that of child elements is left out:
                // "ab<b>x</b>c" gives "abc".
                if (level == 1) text += xml.text();
                break;
            default:
                break;
        }
    }
    return level == 0;
}

// Skips the current element; false when the document nests too deep.
bool skipElement(QXmlStreamReader& xml, int depth) {
    QString ignored;
    return elementText(xml, depth, ignored);
}

bool readUpdate(QXmlStreamReader& xml, int depth, UpdateInfo& u) {
    while (xml.readNextStartElement()) {
        if (depth + 1 > kMaxDepth) return false;
        const QStringView name = xml.name();
        QString text;
        if (!elementText(xml, depth + 1, text)) return false;
        if (name == u"Name")
            u.Name = text;
        else if (name == u"Description")
            u.Description = text;
        else if (name == u"Version")
            u.Version = parseUpdateVersion(text);
        else if (name == u"File")
            u.File = text;
        else if (name == u"Size")
            u.Size = text;
        else if (name == u"Link")
            u.Link = text;
        else if (name == u"SHA256")
            u.Sha256 = text.trimmed().toLower();
    }
    // The loop ends at the end tag of the update as well as on an error; this tells the two apart.
    return !xml.hasError();
}

// A path the current user cannot be tricked with: owned by the trusted
// owner and not writable by group or others.
bool isTrusted(const QString& path, bool directory) {
    // lstat does not follow a symbolic link, so a link fails the type test below whatever it
    // points to.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    if (directory ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) return false;
    return st.st_uid == trustedOwner && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

long parseUpdateVersion(const QString& text) {
    int i = 0;
    const int n = static_cast<int>(text.size());
    while (i < n && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    long value = 0;
    // Stops at the first other character: "8070" gives 8070, but "8.0.70" gives 8.
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i].unicode() - u'0';
        // Tested before multiplying, as signed overflow is undefined. A digit that no longer fits
        // ends the number, and the digits before it are kept.
        if (value > (__LONG_MAX__ - digit) / 10) break;  // stays in range
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

QString formatUpdateVersion(long version) {
    // 12345 splits into 12, 345 / 100 = 3 and 45, giving "12.3.45". The last part is not padded:
    // 8005 gives "8.0.5".
    return QStringLiteral("%1.%2.%3").arg(version / 1000).arg((version % 1000) / 100).arg(version % 100);
}

bool parseUpdateList(const QByteArray& bytes, const QString& product, QList<UpdateInfo>& out) {
    out.clear();
    if (bytes.size() > kMaxUpdateListBytes) return false;
    QXmlStreamReader xml(bytes);
    if (!xml.readNextStartElement()) return false;
    // Collected apart and handed over only at the end, so a document that breaks off halfway
    // leaves `out` empty.
    QList<UpdateInfo> found;
    while (xml.readNextStartElement()) {
        if (xml.name() != u"Product") {
            if (!skipElement(xml, 1)) return false;
            continue;
        }
        bool ours = false;
        while (xml.readNextStartElement()) {
            if (xml.name() == u"Name") {
                QString name;
                if (!elementText(xml, 2, name)) return false;
                if (name == product) ours = true;
            } else if (ours && xml.name() == u"Update") {
                UpdateInfo u;
                if (!readUpdate(xml, 2, u)) return false;
                found.append(u);
            } else if (!skipElement(xml, 2)) {
                return false;
            }
        }
    }
    // The rest of the document must be well-formed too.
    while (!xml.atEnd()) xml.readNext();
    if (xml.hasError()) return false;
    out = found;
    return true;
}

QList<InstalledUpdate> readInstalledUpdates(const QString& path) {
    QList<InstalledUpdate> list;
    QFile file(path);
    if (file.size() > kMaxInstalledBytes || !file.open(QIODevice::ReadOnly)) return list;
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement()) return list;
    while (xml.readNextStartElement()) {
        if (xml.name() != u"Update") {
            if (!skipElement(xml, 1)) return {};
            continue;
        }
        InstalledUpdate u;
        while (xml.readNextStartElement()) {
            const QStringView name = xml.name();
            QString text;
            if (!elementText(xml, 2, text)) return {};
            if (name == u"Name")
                u.Name = text;
            else if (name == u"Version")
                u.Version = parseUpdateVersion(text);
        }
        list.append(u);
    }
    // Records read before the error are dropped too; with an empty list isUpdateNew accepts each
    // offer.
    if (xml.hasError()) return {};
    return list;
}

bool isUpdateNew(const UpdateInfo& offered, const QList<InstalledUpdate>& installed) {
    // An installed 8070 hides offers up to 8070 and lets 8071 through. Names must match exactly,
    // case included.
    for (const InstalledUpdate& i : installed)
        if (i.Name == offered.Name && i.Version >= offered.Version) return false;
    return true;
}

QString updateFileName(const QString& filePath) {
    // Without a "/" lastIndexOf gives -1 and the whole text is kept; "a/b/" leaves an empty name.
    const QString name = filePath.mid(filePath.lastIndexOf(u'/') + 1);
    return isPlainFileName(name) ? name : QString();
}

// --- The support-and-update tool -------------------------------------------

void setSupportToolConfigFile(const QString& path) {
    configFile = path.isEmpty() ? QStringLiteral("/etc/glidora/support-tool.conf") : path;
}

void setTrustedOwner(uid_t owner) { trustedOwner = owner; }

QString getSupportToolDir() {
    if (!isTrusted(configFile, false)) return QString();
    QFile file(configFile);
    if (file.size() > kMaxConfigBytes || !file.open(QIODevice::ReadOnly)) return QString();
    QString folder;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // The last INSTDIR line wins, even an empty one, which then counts as no folder.
        if (line.startsWith(QLatin1String("INSTDIR="))) folder = line.mid(8).trimmed();
    }
    if (folder.isEmpty() || QFileInfo(folder).isRelative() || !isTrusted(folder, true)) return QString();
    return folder;
}

bool isUpdateAvailable(const QString& registryKeyPath) {
    const QString folder = getSupportToolDir();
    if (folder.isEmpty()) return false;
    const QString plugin = folder + QStringLiteral("/libLCUpdater.so");
    // Loading runs the library's code inside this process, so the file itself is tested and not
    // just its folder.
    if (!isTrusted(plugin, false)) return false;
    QLibrary library(plugin);
    using Check = int (*)(const char*);
    // resolve loads the library if needed and gives null when that fails or the name is not
    // exported.
    auto check = reinterpret_cast<Check>(library.resolve("lcUpdateAvailable"));
    if (!check) return false;
    const QByteArray key = registryKeyPath.toLocal8Bit();
    const bool available = check(key.constData()) == 1;
    // Must follow the call: `check` points into the library and is invalid from here on.
    library.unload();
    return available;
}

void startSystemInfoTool() {
    const QString folder = getSupportToolDir();
    if (folder.isEmpty()) return;
    const QString tool = folder + QStringLiteral("/LumicartaSystemInfo");
    if (!isTrusted(tool, false)) return;
    // Runs independently of this program, without arguments and with the tool folder as its
    // working folder.
    QProcess::startDetached(tool, {}, folder);
}
