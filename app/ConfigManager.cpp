#include "app/ConfigManager.h"

#include "UtilsLib/BlobObject.h"
#include "UtilsLib/XML_File.h"
#include "app/PasswordStore.h"
#include "app/Paths.h"
#include "app/Product.h"
#include "app/Prompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

namespace {

ConfigManager::WindowSettingsReader& windowReader() {
    static ConfigManager::WindowSettingsReader reader;
    return reader;
}

ConfigManager::WindowSettingsWriter& windowWriter() {
    static ConfigManager::WindowSettingsWriter writer;
    return writer;
}

// The user file holds logins: only its owner may read it.
void restrictToOwner(const QString& path) {
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

bool copyToUserFile(const QString& from, const QString& to) {
    if (!QFile::copy(from, to)) return false;
    restrictToOwner(to);
    return true;
}

// Moves an unreadable file aside as "<name>.broken" (or "<name>.broken.N"
// when that exists), so that nothing of it is lost.
void keepBrokenFile(const QString& path) {
    if (!QFileInfo::exists(path)) return;
    QString target = path + QStringLiteral(".broken");
    for (int i = 1; QFileInfo::exists(target) && i < 1000; ++i)
        target = path + QStringLiteral(".broken.") + QString::number(i);
    QFile::rename(path, target);
}

// --- Reading and writing one value by its type ---------------------------

void readValue(XML_File& s, const QString& key, int& field, int missing) { field = s.readInt(key, missing); }
void readValue(XML_File& s, const QString& key, bool& field, bool missing) {
    field = s.readBool(key, missing);
}
void readValue(XML_File& s, const QString& key, double& field, double missing) {
    field = s.readDouble(key, missing);
}
void readValue(XML_File& s, const QString& key, float& field, float missing) {
    field = float(s.readDouble(key, double(missing)));
}
void readValue(XML_File& s, const QString& key, QString& field, const QString& missing) {
    field = s.readString(key, missing);
}
void readValue(XML_File& s, const QString& key, P3D& field, const P3D& missing) {
    field = s.readP3D(key, missing);
}
void readValue(XML_File& s, const QString& key, RGBAColor& field, const RGBAColor& missing) {
    field = s.readColor(key, missing);
}

bool isHexText(const QString& text) {
    if (text.size() % 2) return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
               (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    });
}

// A login: lower-case hex of the value's UTF-8 bytes passed through the data
// cipher. A missing, empty or malformed element leaves the value as it is.
void readSecret(XML_File& s, const QString& key, QString& field) {
    const QString text = s.readString(key, QString());
    if (text.isEmpty() || !isHexText(text)) return;
    const QByteArray stored = QByteArray::fromHex(text.toLatin1());
    blobObject cipher;
    char* plain = cipher.decryptData(stored.constData(), int(stored.size()));
    if (!plain) return;
    field = QString::fromUtf8(plain, stored.size());
    std::free(plain);
}

void writeSecret(XML_File& s, const QString& key, const QString& value) {
    if (value.isEmpty()) return;
    const QByteArray plain = value.toUtf8();
    blobObject cipher;
    char* stored = cipher.encryptData(plain.constData(), int(plain.size()));
    if (!stored) return;
    s.writeString(key, QString::fromLatin1(QByteArray(stored, plain.size()).toHex()));
    std::free(stored);
}

// A password: from the keyring. One still in the file in the enciphered
// form of earlier versions is taken, moved into the keyring and reported
// through `legacy`, so that the next save writes the file without it.
void readPassword(XML_File& s, const QString& key, QString& field, bool& legacy) {
    if (!s.readString(key, QString()).isEmpty()) {
        QString old;
        readSecret(s, key, old);
        if (!old.isEmpty()) {
            field = old;
            PasswordStore::write(key, old);
            legacy = true;
            return;
        }
    }
    QString stored;
    if (PasswordStore::read(key, stored) && !stored.isEmpty()) field = stored;
}

// Never into the file: into the keyring when there is one, else nowhere.
void writePassword(const QString& key, const QString& value) { PasswordStore::write(key, value); }

// A list is read only into an empty list, so reading a file twice does not
// double it.
void readList(XML_File& s, const QString& key, std::vector<std::string>& field) {
    const int n = std::clamp(s.readInt(key, 0), 0, Product::kMaxListCount);
    if (n == 0 || !field.empty()) return;
    for (int i = 0; i < n; ++i) {
        XML_File e = s.getListElement(key, i);
        const QString name = e.readString(QStringLiteral("MAPLAYERNAME"), QString());
        if (!name.isEmpty()) field.push_back(name.toLocal8Bit().toStdString());
    }
}

void writeList(XML_File& s, const QString& key, const std::vector<std::string>& value) {
    if (value.empty()) return;
    s.writeInt(key, static_cast<int>(value.size()));
    for (size_t i = 0; i < value.size(); ++i) {
        XML_File e = s.addListElement(key, static_cast<int>(i));
        e.writeString(QStringLiteral("MAPLAYERNAME"), QString::fromLocal8Bit(value[i]));
    }
}

void writeValue(XML_File& s, const QString& key, int v) { s.writeInt(key, v); }
void writeValue(XML_File& s, const QString& key, bool v) { s.writeBool(key, v); }
void writeValue(XML_File& s, const QString& key, double v) { s.writeDouble(key, v); }
void writeValue(XML_File& s, const QString& key, float v) { s.writeDouble(key, double(v)); }
void writeValue(XML_File& s, const QString& key, const QString& v) { s.writeString(key, v); }
void writeValue(XML_File& s, const QString& key, const P3D& v) { s.writeP3D(key, v); }
void writeValue(XML_File& s, const QString& key, const RGBAColor& v) { s.writeColor(key, v); }

}  // namespace

// The read and write operations of each type of the key table.
#define GLIDORA_CM_READ_Int(s, k, f, m) readValue(s, k, f, m)
#define GLIDORA_CM_READ_Bool(s, k, f, m) readValue(s, k, f, m)
#define GLIDORA_CM_READ_Double(s, k, f, m) readValue(s, k, f, m)
#define GLIDORA_CM_READ_Float(s, k, f, m) readValue(s, k, f, m)
#define GLIDORA_CM_READ_String(s, k, f, m) readValue(s, k, f, m)
#define GLIDORA_CM_READ_Point(s, k, f, m) readValue(s, k, f, m)
#define GLIDORA_CM_READ_Color(s, k, f, m) readValue(s, k, f, m)
#define GLIDORA_CM_READ_Secret(s, k, f, m) readSecret(s, k, f)
#define GLIDORA_CM_READ_Password(s, k, f, m) readPassword(s, k, f, legacyPassword_)
#define GLIDORA_CM_READ_List(s, k, f, m) readList(s, k, f)
#define GLIDORA_CM_WRITE_Int(s, k, f) writeValue(s, k, f)
#define GLIDORA_CM_WRITE_Bool(s, k, f) writeValue(s, k, f)
#define GLIDORA_CM_WRITE_Double(s, k, f) writeValue(s, k, f)
#define GLIDORA_CM_WRITE_Float(s, k, f) writeValue(s, k, f)
#define GLIDORA_CM_WRITE_String(s, k, f) writeValue(s, k, f)
#define GLIDORA_CM_WRITE_Point(s, k, f) writeValue(s, k, f)
#define GLIDORA_CM_WRITE_Color(s, k, f) writeValue(s, k, f)
#define GLIDORA_CM_WRITE_Secret(s, k, f) writeSecret(s, k, f)
#define GLIDORA_CM_WRITE_Password(s, k, f) writePassword(k, f)
#define GLIDORA_CM_WRITE_List(s, k, f) writeList(s, k, f)

// --- ConfigValues -----------------------------------------------------------

ConfigValues::ConfigValues() { setDefaults(); }

void ConfigValues::setDefaults() {
#define GLIDORA_CM_INIT(T, KEY, Name, access, initial, missing, kept) KEY = initial;
    GLIDORA_SETTINGS(GLIDORA_CM_INIT)
#undef GLIDORA_CM_INIT
}

QColor ConfigValues::toQColor(const RGBAColor& c) {
    return QColor::fromRgbF(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f),
                            std::clamp(c.b, 0.0f, 1.0f), std::clamp(c.a, 0.0f, 1.0f));
}

RGBAColor ConfigValues::fromQColor(const QColor& c) {
    return RGBAColor(float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF()));
}

// --- ConfigManager ----------------------------------------------------------

ConfigManager* ConfigManager::instance() {
    static ConfigManager* manager = new ConfigManager();
    return manager;
}

ConfigManager::ConfigManager(QObject* parent) : QObject(parent) {}

void ConfigManager::setWindowSettingsHooks(WindowSettingsReader reader, WindowSettingsWriter writer) {
    windowReader() = std::move(reader);
    windowWriter() = std::move(writer);
}

void ConfigManager::readSettings(XML_File section) {
#define GLIDORA_CM_READ(T, KEY, Name, access, initial, missing, kept) \
    if (!((kept) && productSwitchRunning)) GLIDORA_CM_READ_##T(section, QStringLiteral(#KEY), KEY, missing);
    GLIDORA_SETTINGS(GLIDORA_CM_READ)
#undef GLIDORA_CM_READ
}

void ConfigManager::writeSettings(XML_File section) {
#define GLIDORA_CM_WRITE(T, KEY, Name, access, initial, missing, kept) \
    GLIDORA_CM_WRITE_##T(section, QStringLiteral(#KEY), KEY);
    GLIDORA_SETTINGS(GLIDORA_CM_WRITE)
#undef GLIDORA_CM_WRITE
}

QString ConfigManager::userFilePath() const {
    const Product* p = Product::current();
    if (!p) return QString();
    const QString stem = QString::fromLocal8Bit(p->getCfgUserFile() ? p->getCfgUserFile() : "");
    return resolvePath(stem + QStringLiteral(".xml"), p->getUserConfigDir());
}

QString ConfigManager::defaultFilePath() const {
    const Product* p = Product::current();
    if (!p) return QString();
    const QString stem = QString::fromLocal8Bit(p->getCfgFile() ? p->getCfgFile() : "");
    return resolvePath(stem + QStringLiteral(".xml"));
}

bool ConfigManager::load(bool windowPart) {
    const QString userFile = userFilePath();
    const QString defaultFile = defaultFilePath();
    if (!userFile.isEmpty()) {
        if (!QFileInfo::exists(userFile)) {
            QDir().mkpath(QFileInfo(userFile).absolutePath());
            copyToUserFile(defaultFile, userFile);
        }
        if (readFile(userFile, windowPart)) return true;
        keepBrokenFile(userFile);
        copyToUserFile(defaultFile, userFile);
        if (readFile(userFile, windowPart)) return true;
    }
    Prompt::warning(nullptr, tr("Fehler"), tr("Glidora.xml konnte nicht geöffnet werden."));
    return false;
}

bool ConfigManager::loadDefaults(bool withWindows) {
    const QString defaultFile = defaultFilePath();
    if (!withWindows) return readFile(defaultFile, false);
    readFile(defaultFile, false);
    return readFile(defaultFile, true);
}

bool ConfigManager::save(bool withWindows) { return writeFile(userFilePath(), withWindows); }

bool ConfigManager::readFile(const QString& path, bool windowPart) {
    XML_File f;
    if (path.isEmpty() || !f.openForLoad(path, QStringLiteral("Glidora-Config-File"))) return false;
    XML_File global = f.getElement(QStringLiteral("GLOBAL_SETTINGS"));
    if (!windowPart) {
        readSettings(global);
    } else {
        VECTORSETTINGS = global.readString(QStringLiteral("VECTORSETTINGS"), QString());
        XML_File windows = f.getElement(QStringLiteral("WINDOW_SETTINGS"));
        if (windowReader()) windowReader()(windows);
    }
    f.close();
    // A password found in the file is removed from it by the next save.
    changed = legacyPassword_;
    legacyPassword_ = false;
    return true;
}

bool ConfigManager::writeFile(const QString& path, bool withWindows) {
    const QString failure = tr("%1 konnte nicht geöffnet werden.").arg(path);
    XML_File f;
    if (path.isEmpty() || !f.openForSave(path, QStringLiteral("Glidora-Config-File"))) {
        Prompt::warning(nullptr, tr("Fehler"), failure);
        return false;
    }
    writeSettings(f.addElement(QStringLiteral("GLOBAL_SETTINGS")));
    if (withWindows) {
        XML_File windows = f.addElement(QStringLiteral("WINDOW_SETTINGS"));
        if (windowWriter()) windowWriter()(windows);
    }
    // The file is replaced only once it is complete; a failed write keeps
    // the old one.
    if (!f.close()) {
        Prompt::warning(nullptr, tr("Fehler"), failure);
        return false;
    }
    restrictToOwner(path);
    changed = false;
    return true;
}

// --- Accessors with behaviour of their own ----------------------------------

QString ConfigManager::getProjectDir() const {
    if (!PROJECTDIR.isEmpty()) return PROJECTDIR;
    const Product* p = Product::current();
    return p ? p->getProjectBase() : QString();
}

QString ConfigManager::getImportDir() const {
    if (!IMPORTDIR.isEmpty()) return IMPORTDIR;
    const Product* p = Product::current();
    return p ? p->getImportBase() : QString();
}

QString ConfigManager::getExportDir() const {
    if (!EXPORTDIR.isEmpty()) return EXPORTDIR;
    const Product* p = Product::current();
    return p ? p->getExportBase() : QString();
}

void ConfigManager::setMap2DMipmapping(int value) {
    changed = true;
    if (value != MAP2D_MIPMAPPING) texture2DChanged = true;
    MAP2D_MIPMAPPING = value;
}

void ConfigManager::setMap2DTrilinear(int value) {
    changed = true;
    if (value != MAP2D_TRILINEAR) texture2DChanged = true;
    MAP2D_TRILINEAR = value;
}

void ConfigManager::setAutoSaveConfig(bool value) {
    if (value != AUTOSAVECONFIG) changed = true;
    AUTOSAVECONFIG = value;
}

void ConfigManager::setAutoSaveView(bool value) {
    if (value != AUTOSAVEVIEW) changed = true;
    AUTOSAVEVIEW = value;
}

int ConfigManager::getNumLanguages() {
    const Product* p = Product::current();
    return p ? p->getNumLanguages() : 0;
}

const ProductLanguage* ConfigManager::getLanguageEntry(int index) {
    const Product* p = Product::current();
    return p ? p->getLanguage(index) : nullptr;
}

QString ConfigManager::getLanguageShortName() const {
    const Product* p = Product::current();
    return p ? p->getLanguageShortName(quint16(LANGUAGE & 0xFFFF)) : QString();
}

int ConfigManager::getLanguageIndex() const {
    const Product* p = Product::current();
    return p ? p->indexOfLanguage(quint16(LANGUAGE & 0xFFFF)) : 0;
}

void ConfigManager::setLanguageIndex(int index) {
    const Product* p = Product::current();
    const ProductLanguage* l = p ? p->getLanguage(index) : nullptr;
    if (l) LANGUAGE = l->id;
}

void ConfigManager::addUncheckedMapLayer(const std::string& name) {
    if (!isMapLayerUnchecked(name)) MAPLAYERUNCHECKED.push_back(name);
}

void ConfigManager::removeUncheckedMapLayer(const std::string& name) {
    auto it = std::find(MAPLAYERUNCHECKED.begin(), MAPLAYERUNCHECKED.end(), name);
    if (it != MAPLAYERUNCHECKED.end()) MAPLAYERUNCHECKED.erase(it);
}

bool ConfigManager::isMapLayerUnchecked(const std::string& name) const {
    return std::find(MAPLAYERUNCHECKED.begin(), MAPLAYERUNCHECKED.end(), name) != MAPLAYERUNCHECKED.end();
}
