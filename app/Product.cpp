#include "app/Product.h"

#include "UtilsLib/LocalSettings.h"
#include "app/ConfigManager.h"
#include "app/Paths.h"

#include <QDir>
#include <QStandardPaths>

namespace {

Product* gCurrent = nullptr;
QString gLastError;
QString gAppDataDir;
QString gCommonAppDataDir;
QString gDocumentsDir;
bool gFoldersKnown = false;

// The seed of the row permutation with which the products' tiles are stored.
constexpr int kPermutationSeed = 0x5A17;

QString withSlash(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) return folder;
    return folder + QLatin1Char('/');
}

}  // namespace

// --- OwnedCString -----------------------------------------------------------

void OwnedCString::replace(const char* text) {
    if (text)
        value_ = std::string(text);
    else
        value_.reset();
}

void OwnedCString::replace(const QString& text) { replace(text.toLocal8Bit().constData()); }

// --- DataSetTable -----------------------------------------------------------

const DataSet2D* DataSetTable::getDataSet2D(int index) const {
    return index >= 0 && index < static_cast<int>(sets2D.size()) ? &sets2D[size_t(index)] : nullptr;
}

const DataSet3D* DataSetTable::getDataSet3D(int index) const {
    return index >= 0 && index < static_cast<int>(sets3D.size()) ? &sets3D[size_t(index)] : nullptr;
}

// --- Product ----------------------------------------------------------------

Product::Product()
    : REGISTRYVERSIONVALUE(QStringLiteral("\\2.0")),
      WINDOWLAYOUTFILENAME(QStringLiteral("WindowLayout")),
      ROUTINGMARKERPATH(QStringLiteral("Lumicarta")),
      languages{ProductLanguage{QStringLiteral("Deutsch"), 1031, QStringLiteral("de")}},
      languageTexts(1),
      permutationSeed(kPermutationSeed) {
    DOWNLOADLINK = makerLink("/service/download.html");
    LCSHOPLINK = makerLink("/shop/produktliste/kategorie/lumicarta-karten.html");
}

QString Product::makerLink(const char* path) {
    // The maker's web server is a setting.
    const QString server =
        LocalSettings::value(QStringLiteral("Web/MakerServer"), QStringLiteral("https://www.lumicarta.de"))
            .toString();
    return server + QLatin1String(path);
}

Product::~Product() {
    if (gCurrent == this) gCurrent = nullptr;
}

Product* Product::current() { return gCurrent; }

void Product::setCurrent(Product* product) { gCurrent = product; }

QString Product::lastError() { return gLastError; }

void Product::setLastError(const QString& text) { gLastError = text; }

bool Product::init() {
    if (!loadProductDescription()) return false;
    if (!DATACONFIGFILENAME.isEmpty()) {
        const QString archive = resolvePath(BASEDIR + DATACONFIGFILENAME);
        readDataConfig(archive.toStdString(), withSlash(QDir::currentPath()).toStdString(), dataSetsAsRead);
    }
    dataSets = dataSetsAsRead;
    return findInstallation();
}

// --- System folders ---------------------------------------------------------

void Product::initSystemFolders() {
    gAppDataDir = withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    gDocumentsDir = withSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    gCommonAppDataDir = withSlash(
        toSlashes(LocalSettings::value(QStringLiteral("Folders/CommonAppData"), gAppDataDir).toString()));
    gFoldersKnown = true;
}

QString Product::getAppDataDir() {
    if (!gFoldersKnown) initSystemFolders();
    return gAppDataDir;
}

QString Product::getCommonAppDataDir() {
    if (!gFoldersKnown) initSystemFolders();
    return gCommonAppDataDir;
}

QString Product::getDocumentsDir() {
    if (!gFoldersKnown) initSystemFolders();
    return gDocumentsDir;
}

QString Product::getVendorDataDir() { return getAppDataDir() + QStringLiteral("Lumicarta/"); }

QString Product::getUserConfigDir() const {
    return withSlash(getAppDataDir() + toSlashes(USERCONFIGRELATIVEPATH));
}

QString Product::getRegistryKeyPath() const {
    return toSlashes(REGISTRY_PATH.mid(9) + QStringLiteral("\\Glidora") + REGISTRYVERSIONVALUE);
}

QString Product::getRoutingMarkerPath() const { return toSlashes(ROUTINGMARKERPATH) + QLatin1Char('/'); }

std::string Product::getToolDirectory() const {
    if (TOOLDIRECTORY.isEmpty()) return std::string();
    return (installDir + QLatin1Char('/') + toSlashes(TOOLDIRECTORY)).toLocal8Bit().toStdString();
}

QString Product::getGlobalProduct() const { return GLOBALPRODUCT; }

int Product::getCoordSystem3D() const { return COORDSYSTEM_3D == -1 ? COORDSYSTEM : COORDSYSTEM_3D; }

int Product::getGKZone3D() const { return COORDSYSTEM_3D == -1 ? GK_ZONE : GK_ZONE_3D; }

bool Product::getPhotoLayerRequestCacheSize(int& x, int& y) const {
    if (PHOTOLAYERREQUESTCACHESIZEX < 0 || PHOTOLAYERREQUESTCACHESIZEY < 0) return false;
    x = PHOTOLAYERREQUESTCACHESIZEX;
    y = PHOTOLAYERREQUESTCACHESIZEY;
    return true;
}

// --- Languages --------------------------------------------------------------

const ProductLanguage* Product::getLanguage(int index) const {
    return index >= 0 && index < getNumLanguages() ? &languages[size_t(index)] : nullptr;
}

const LanguageTexts* Product::getLanguageTexts(int index) const {
    return index >= 0 && index < static_cast<int>(languageTexts.size()) ? &languageTexts[size_t(index)]
                                                                        : nullptr;
}

quint16 Product::getLanguageId(int index) const {
    const ProductLanguage* l = getLanguage(index);
    return l ? l->id : 0;
}

const ProductLanguage* Product::findLanguage(quint16 id) const {
    const int i = indexOfLanguage(id);
    return i < 0 ? nullptr : &languages[size_t(i)];
}

int Product::indexOfLanguage(quint16 id) const {
    for (size_t i = 0; i < languages.size(); ++i)
        if (languages[i].id == id) return static_cast<int>(i);
    return -1;
}

QString Product::getLanguageShortName(quint16 id) const {
    const ProductLanguage* l = findLanguage(id);
    return l ? l->shortName : QString();
}

namespace {

// The text of the last translation with that id; the text unchanged without.
void translate(QString& text, const QList<TranslatedText>& translations, quint16 id) {
    for (const TranslatedText& t : translations)
        if (t.langId == id) text = t.text;
}

}  // namespace

void Product::applyLanguage() {
    const quint16 id = quint16(ConfigManager::instance()->getLanguage() & 0xFFFF);
    const int i = indexOfLanguage(id);
    if (i >= 0 && i < static_cast<int>(languageTexts.size())) {
        const LanguageTexts& t = languageTexts[size_t(i)];
        DATEN_TEXT = t.datenText;
        PRODNAME.replace(t.prodName);
        NAME_LANG.replace(t.nameLang);
        CLVA.replace(t.clva);
        routingNetName = t.routingNetName;
    }
    for (DataSet2D& d : dataSets.sets2D) {
        translate(d.name, d.nameTranslations, id);
        translate(d.copyright, d.copyrightTranslations, id);
    }
    for (DataSet3D& d : dataSets.sets3D) {
        translate(d.name, d.nameTranslations, id);
        translate(d.copyright, d.copyrightTranslations, id);
    }
}

QString Product::getInstalledRegionsText() const {
    if (regions.isEmpty()) return QString();
    const quint16 id = quint16(ConfigManager::instance()->getLanguage() & 0xFFFF);
    QString text = FONT_TEXT + QStringLiteral("<b>%1</b>").arg(tr("Installierte Regionen: "));
    for (const RegionEntry& r : regions) {
        if (r.key == QLatin1String("Glidora") || !r.present) continue;
        if (r.translations.isEmpty()) {
            text += QStringLiteral("<br/> ") + r.name;
            continue;
        }
        for (const TranslatedText& t : r.translations)
            if (t.langId == id) text += QStringLiteral("<br/> ") + t.text;
    }
    return text;
}
