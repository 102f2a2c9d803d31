/*
 * Loads the installed products, keeps one of them active and switches between them. Loading fills
 * two parallel lists, products and entries, where one index means the same product in both.
 * Activation enters a product's folder, copies the product into this object's own Product part
 * and, for compound and virtual maps, rebuilds the 2D map service; whatever must show in the
 * active product has to be in the list's product before that copy. The border-file update started
 * there reports back through the callback class at the end, which refreshes the tile cache and the
 * 2D view.
 */
#include "app/VersionControl.h"

#include "UtilsLib/LocalSettings.h"
#include "UtilsLib/XML_File.h"
#include "app/ConfigManager.h"
#include "app/Paths.h"
#include "app/Prompt.h"
#include "app/SystemPorts.h"
#include "app/mapservices/MapTileService.h"
#include "app/mapservices/RemoteTiles.h"
#include "coords/CoordManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

QString mainText(const char* text) { return QCoreApplication::translate("main", text); }

// Encodes a path the way the file system expects it, for the interfaces that take std::string.
std::string fileName(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The registry look-up reads value names into 255 characters and data into
// 255 bytes; a value that does not fit ends it.
constexpr int kRegistryBuffer = 255;

// The bytes a value takes in the local 8-bit encoding, terminators included. "abc" counts 3 + 1 =
// 4; a multi-string of "ab" and "c" counts 1 + 3 + 2 = 6. Other types count 0 and so never exceed
// the limit.
int registryDataSize(const RegistryValue& v) {
    switch (v.type) {
        case RegistryValue::String:
        case RegistryValue::ExpandString:
            return int(v.data.toString().toLocal8Bit().size()) + 1;
        case RegistryValue::MultiString: {
            int n = 1;
            for (const QString& s : v.data.toStringList()) n += int(s.toLocal8Bit().size()) + 1;
            return n;
        }
        case RegistryValue::DWord:
            return 4;
        case RegistryValue::QWord:
            return 8;
        case RegistryValue::Binary:
            return int(v.data.toByteArray().size());
    }
    return 0;
}

// A part of a version: a decimal number, or any other text.
bool isDecimal(const QString& s) {
    // QChar::isDigit also accepts digits of other scripts, hence the limit to ASCII. An empty part
    // is text, not a number.
    return !s.isEmpty() &&
           std::all_of(s.begin(), s.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
}

QString withoutLeadingZeros(const QString& s) {
    // Stops before the last character, so "000" becomes "0" and not an empty text.
    int i = 0;
    while (i + 1 < s.size() && s[i] == QLatin1Char('0')) ++i;
    return s.mid(i);
}

// Compares two parts of versions: as numbers when both are decimal, as text
// otherwise.
int comparePart(const QString& a, const QString& b) {
    // One part that is not decimal is enough for a text comparison: "10" sorts before "7b", since
    // '1' is less than '7'.
    if (!isDecimal(a) || !isDecimal(b)) return a.compare(b);
    const QString x = withoutLeadingZeros(a), y = withoutLeadingZeros(b);
    // Without leading zeros the longer number is the larger one, and equal lengths compare digit
    // by digit. No conversion to int is needed, so long parts cannot overflow. "010" against "9"
    // becomes "10" against "9", and the greater length gives 1.
    if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    return x.compare(y);
}

// One of the live maps of the online map service.
struct LiveMap {
    // Matched against kLiveMapOrder; it may differ from the id, as "branvik" and "brv50" do.
    const char* key;
    const char* id;
    const char* title;
    // Resolution and last level belong together: in the table, going from level 15 to 16 halves
    // 4.77 to 2.385. The value is used for both axes.
    double resolution;
    int lastLevel;
    const char* serverPath;
    const char* borderFile;  // below the border folder; null for none
    int protectedTiles;
};

const LiveMap kLiveMaps[] = {
    {"tk50", "tk50", "Topografische Karte 1:50000 LC Live", 4.77, 15, "/tk50/", "/border_tk50.dat", 1},
    {"branvik", "brv50", "BRANVIK Karte 1:50000 LC Live", 4.77, 15, "/brv50/", "/border_brv50.dat", 1},
    {"tk25dovrin", "tk25dovrin", "DovrinMap LC Live", 2.385, 16, "/tk25dovrin/", "/border_dovrin.dat", 1},
    {"tk25altrevo", "tk25altrevo", "AltrevoMap LC Live", 2.385, 16, "/tk25altrevo/", "/border_altrevo.dat",
     1},
    {"osmbasemap", "osmbasemap", "OSM Basiskarte", 611.5, 8, "/osmbase/", nullptr, 0},
};

// The order in which the live maps join the service.
const char* const kLiveMapOrder[] = {"tk25dovrin", "tk25altrevo", "tk50", "branvik", "osmbasemap"};

Maptype liveMapType(const LiveMap& m, const std::string& server, const QString& borderFolder) {
    Maptype t;
    t.setKind(8);
    t.setCoordSystem(csMERCATOR);
    t.setZone(0);
    const BBox2D world(P2D(-180, -180), P2D(180, 180));
    t.setBounds(world);
    t.setGeoBounds(world);
    t.setBackground(255, 255, 255);
    t.setTileWidth(256);
    t.setTileHeight(256);
    t.setLevels(0, m.lastLevel);
    t.setServer(server);
    t.setOption1(1);
    t.setResolution(m.resolution, m.resolution);
    t.setKey(m.key);
    t.setId(m.id);
    t.setId2(m.id);
    t.setTitle(m.title);
    t.setServerPath(m.serverPath);
    // The table's border names begin with "/", so the folder must come without a trailing one. The
    // file is read now, which means it has to be in the folder before this call.
    if (m.borderFile) t.loadBorder(fileName(borderFolder + QLatin1String(m.borderFile)));
    t.setOption2(m.protectedTiles);
    return t;
}

}  // namespace

VersionControl* VersionControl::instance() {
    // Held by a plain static pointer, so no destructor runs for it at program exit.
    static VersionControl* vc = new VersionControl();
    return vc;
}

VersionControl::VersionControl() = default;

VersionControl::~VersionControl() {
    // The list owns its products; pointers from getProduct(int) are only borrowed.
    for (Product* p : products) delete p;
}

void VersionControl::clearError() {
    lastError.clear();
    errorPending = false;
}

void VersionControl::setError(const QString& text) {
    // A later text replaces one that is still pending.
    lastError = text;
    errorPending = true;
}

QString VersionControl::takeError() {
    if (!errorPending) return QString();
    // Only the flag is cleared; it alone decides whether there is an error to hand out.
    errorPending = false;
    return lastError;
}

QString VersionControl::readInstallDir(const char* registryPath) {
    for (const RegistryValue& v : LocalSettings::machineValues(QString::fromLocal8Bit(registryPath))) {
        // The order of the values matters: one that is too large ends the search, so an INSTDIR
        // after it is not found. A name may have at most 254 bytes, data up to 255 with the
        // terminator.
        if (v.name.toLocal8Bit().size() >= kRegistryBuffer || registryDataSize(v) > kRegistryBuffer) break;
        // An INSTDIR of another type, such as an expandable string, is passed over.
        if (v.name == QLatin1String("INSTDIR") && v.type == RegistryValue::String)
            return toSlashes(v.data.toString());
    }
    return QString();
}

bool VersionControl::loadProductList(const char* fileName) {
    Product::initSystemFolders();
    XML_File list;
    const bool open =
        list.openForLoad(QFile::decodeName(QByteArray(fileName)), QStringLiteral("Product-List-File"));
    // A missing count reads as 0, and the upper bound keeps a huge number in the file from driving
    // the loop.
    const int n = std::clamp(list.readInt(QStringLiteral("PRODUCTS"), 0), 0, kMaxListCount);
    // Must be taken before the loop, which changes the working folder for each product. It later
    // decides which product becomes current.
    const QString startFolder = QDir::currentPath();
    if (n < 1) {
        if (open) list.close();
        setError(mainText("Kein Produkt gefunden."));
        return false;
    }

    bool initFailed = false;
    bool versionConflict = false;
    for (int i = 0; i < n; ++i) {
        XML_File e = list.getListElement(QStringLiteral("PRODUCT"), i);
        const QString name = e.readString(QStringLiteral("NAME"), QString());
        const QString registryPath = e.readString(QStringLiteral("REGISTRYPATH"), QString());
        // Trailing separators are cut because the folder is compared as text with startFolder, and
        // QDir::currentPath() has none: "C:/Maps/" must become "C:/Maps". A lone "/" is kept.
        QString folder = readInstallDir(registryPath.toLocal8Bit().constData());
        while (folder.endsWith(QLatin1Char('\\'))) folder.chop(1);
        while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
        // A listed product with no folder in the registry, or whose folder cannot be entered, is
        // skipped. The folder is entered before init(), which is given no path.
        if (folder.isEmpty() || !QDir::setCurrent(folder)) continue;
        auto* p = new Product();
        if (!p->init()) {
            delete p;
            initFailed = true;
        } else if (isDataVersionCompatible(p->getVersionText(), softwareVersion)) {
            // Both lists grow together; the index-based code below relies on that. Rejected
            // products are deleted and enter neither.
            products.push_back(p);
            entries.push_back(ProductListEntry{name, registryPath, folder});
        } else {
            delete p;
            versionConflict = true;
        }
    }
    if (open) list.close();

    // The product of the start folder takes over the regions of the products
    // it declares compatible.
    for (size_t i = 0; i < products.size(); ++i) {
        // This must happen before activateIndex below: activation copies the product, and regions
        // added afterwards would not reach the copy.
        Product* p = products[i];
        if (entries[i].installDir != startFolder) continue;
        if (p->getCompatibleProduct().isEmpty() && p->getCompatibleProducts().isEmpty()) continue;
        QList<RegionEntry> collected;
        for (const Product* q : products) {
            if (q == p || !p->isCompatibleProduct(q->getProduct())) continue;
            for (const RegionEntry& r : q->getRegions()) {
                // The product's own region wins over another product's region with the same key.
                const bool known = std::any_of(p->getRegions().begin(), p->getRegions().end(),
                                               [&r](const RegionEntry& own) { return own.key == r.key; });
                if (!known) collected.append(r);
            }
        }
        if (collected.isEmpty()) continue;
        p->regionList().append(collected);
        // The folders are scanned again now that the region list has grown.
        p->scanDataFolders();
    }

    bool selected = false;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].installDir != startFolder) continue;
        // The loop runs on after a match, so with several entries for the start folder the last
        // one becomes current.
        activateIndex(int(i));
        selected = true;
    }
    if (selected) return true;
    if (!entries.empty()) {
        setError(mainText("Kein Produkt im aktuellen Verzeichnis gefunden."));
    } else {
        // With both flags set the version conflict is the text that remains, since the second
        // setError replaces the first.
        if (initFailed) setError(mainText("Produktinitialisierung fehlgeschlagen."));
        if (versionConflict)
            setError(
                mainText("Versionskonflikt: Die installierte Softwareversion\npasst nicht zu den "
                         "installierten Daten."));
    }
    return false;
}

Product* VersionControl::getProduct(int index) const {
    return index >= 0 && index < getNumProducts() ? products[size_t(index)] : nullptr;
}

QString VersionControl::getProductName(int index) const {
    // A negative index passes this test but is caught by getProduct, which returns null for it.
    const Product* p = index < int(entries.size()) ? getProduct(index) : nullptr;
    return p && p->getProdName() ? QString::fromLocal8Bit(p->getProdName()) : QString();
}

int VersionControl::indexOfProduct(const QString& productKey) const {
    if (productKey.isEmpty()) return -1;
    for (size_t i = 0; i < products.size(); ++i)
        if (products[i]->getProduct() == productKey) return int(i);
    return -1;
}

void VersionControl::selectProduct(int index) {
    Product* p = getProduct(index);
    // The comparison is by product key, not by index, so another entry with the current key counts
    // as the current product.
    if (!p || p->getProduct() == getProduct()) return;
    // Asks again after each OK until the data are there. Nothing has been changed up to here,
    // which is why Cancel can simply return.
    while (!isDataAvailable(p)) {
        if (Prompt::information(nullptr, mainText("Information"),
                                mainText("Bitte legen Sie eine Daten-DVD in Ihr DVD-Laufwerk ein."),
                                QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
            return;
    }
    // Slots of sigPreSwitchProduct already see the new index, while this object's Product part
    // still describes the old product.
    currentIndex_ = index;
    ConfigManager* settings = ConfigManager::instance();
    // Read before the activation and written back after it, so that the user's values replace
    // whatever the new product brings. applyLanguage has to follow setLanguage.
    savedLanguage = settings->getLanguage();
    savedVectorSettings = settings->getVectorSettings();

    emit sigPreSwitchProduct();
    activateProduct(p);
    enterProductFolder();
    settings->setLanguage(savedLanguage);
    settings->setVectorSettings(savedVectorSettings);
    applyLanguage();
    emit sigSwitchProduct();
    // Virtual maps are left out, so this index keeps naming the last ordinary product chosen here.
    if (!p->isVirtualMap()) lastRegularIndex = index;
}

void VersionControl::activateIndex(int index) {
    if (Product* p = getProduct(index)) activateProduct(p);
    // An index outside the list is stored as well, though no product is activated for it.
    currentIndex_ = index;
}

void VersionControl::activateProduct(Product* product) {
    if (!product) return;
    // The folder is entered before the data sources are activated and before the copy.
    QDir::setCurrent(product->getInstallDir());
    product->activateDataSources();
    // Copies only the Product part; the list, the index and the error state of this object stay.
    // From here on this object and the list's product are separate, so a later change to one does
    // not show in the other.
    static_cast<Product&>(*this) = *product;
    Product::setCurrent(this);
    ConfigManager::instance();
    setupOnlineMaps();
    if (hasRemoteHeightProfile())
        setupRemoteHeightModel();
    else
        SystemPorts::heightModel().setHeightSource(nullptr);
}

void VersionControl::enterProductFolder() {
    if (QDir::setCurrent(getInstallDir())) applyToSystem();
}

void VersionControl::setupOnlineMaps() {
    // For other products this leaves a service registered earlier as it is.
    if (!isCompoundMap() && !isVirtualMap()) return;
    RemoteTileCacheManager& caches = RemoteTileCacheManager::instance();
    caches.setEnabled(true);
    auto service = MapTileService::create();
    MapTileServiceManager& services = MapTileServiceManager::instance();
    // Each activation starts with a fresh service, so the maps of the previous product do not
    // remain under this key.
    services.removeService(kMapService2D);
    services.registerService(kMapService2D, service);
    caches.setCacheDir(
        fileName(QDir::cleanPath(getCommonAppDataDir() + QStringLiteral("/Lumicarta/Vistaro Live/maps"))));
    const QString borderFolder = getBorderFolder();

    // The updater lives until its run ends; until then it belongs to this
    // object.
    auto* updater = new FileUpdateManager();
    // The parent deletes an updater whose run has not ended when this object goes.
    updater->setParent(this);
    updater->setSourceFolder(getInstallDir() + QStringLiteral("/borders"));
    updater->setLocalFolder(borderFolder);
    updater->setIndexUrl(makerLink("/downloads/lc_products/borders/borders.txt"));
    updater->setBaseUrl(makerLink("/downloads/lc_products/borders/"));
    updater->ensureLocalFolder();
    // The installed border files must be in the local folder before liveMapType loads them below;
    // the update run may bring newer ones later.
    updater->copyInstalledFiles();

    const std::string server = getTileServer().toStdString();
    std::vector<Maptype> live;
    for (const LiveMap& m : kLiveMaps) live.push_back(liveMapType(m, server, borderFolder));

    // The service has to be registered by now, since registerLocalMap is given only its key. The
    // current product registers through this object's copy, the other products through their list
    // objects, and virtual maps only when current.
    for (Product* q : products) {
        if (q->getProduct() == getProduct())
            registerLocalMap(true, kMapService2D, fileName(borderFolder));
        else if (!q->isVirtualMap())
            q->registerLocalMap(false, kMapService2D, fileName(borderFolder));
    }
    // Adds the maps in the order of kLiveMapOrder, which differs from that of the table.
    for (const char* key : kLiveMapOrder)
        for (const Maptype& t : live)
            if (t.getKey() == key) service->addMap(t);

    // Signal and callback are connected before start(), so that the end of even a very short run
    // is not missed.
    connect(updater, &FileUpdateManager::updateComplete, updater, &QObject::deleteLater);
    auto callback = std::make_shared<FileUpdateManagerUpdateCompleteVC>();
    // The callback shares ownership of the service, which therefore stays alive for the update
    // even if another activation replaces it meanwhile.
    callback->setMapService(service);
    callback->setMapView(SystemPorts::viewer2D());
    updater->setCallback(callback);
    updater->start();
}

bool VersionControl::isDataVersionCompatible(const QString& dataVersion, const QString& softwareVersion) {
    const QStringList d = dataVersion.split(QLatin1Char('.'));
    const QStringList s = softwareVersion.split(QLatin1Char('.'));
    if (d.size() < 2 || s.size() < 2) return false;
    const int major = comparePart(d[0], s[0]);
    // With software 8.0.7, data 8.0 fit (same major, 0 >= 0) and 7.9 fit (older major), but 8.1
    // and 9.0 do not. A version without a dot, such as "8", never fits.
    return (major == 0 && comparePart(s[1], d[1]) >= 0) || major < 0;
}

QString VersionControl::getAboutText() const {
    return getFontText() + QStringLiteral("<p><b>Glidora</b><br/>") +
           tr("Softwareversion %1").arg(softwareVersion) + QStringLiteral("</p><p>© Lumicarta<br/>") +
           tr("Alle Rechte vorbehalten.") + QStringLiteral("</p>");
}

QString VersionControl::getGlobalProduct() const {
    if (products.size() < 2) return QString();
    const QString g = products[0]->getGlobalProduct();
    if (g.isEmpty()) return QString();
    // The search starts at the second product, so a first product that names its own key does not
    // count.
    const bool listed = std::any_of(products.begin() + 1, products.end(),
                                    [&g](const Product* p) { return p->getProduct() == g; });
    return listed ? g : QString();
}

int VersionControl::getGlobalProductIndex() const { return indexOfProduct(getGlobalProduct()); }

QString VersionControl::findProductByGlobalName() const {
    const int i = getGlobalProductIndex();
    // An index of -1, for no global product, ends in the working folder.
    return i >= 0 && i < int(entries.size()) ? entries[size_t(i)].installDir : QDir::currentPath();
}

QString VersionControl::getSelectedToursFolder() const {
    // An empty or unknown key gives index -1, for which getProduct returns null.
    const Product* p = getProduct(indexOfProduct(getSelectedToursProduct()));
    return p ? p->getInstallDir() : QDir::currentPath();
}

// --- FileUpdateManagerUpdateCompleteVC ----------------------------------------

bool FileUpdateManagerUpdateCompleteVC::updateComplete(const std::vector<std::string>& files) {
    // Nothing was replaced, so the cache and the view are left alone.
    if (files.empty()) return true;
    RemoteTileCacheManager& caches = RemoteTileCacheManager::instance();
    caches.openDatabase();
    // Tiles recorded as not found get another chance, since the new border files may change what
    // is available.
    caches.resetNotFound();
    for (const std::string& f : files)
        if (service_ && f.find("updatemap") != std::string::npos) service_->applyUpdateFile(f);
    if (QuadTreeMediatorPort* quadtree = view_ ? view_->getQuadTreeMediator() : nullptr) {
        // The textures are released while the subtrees still exist. Without a view or a mediator
        // this step is skipped.
        quadtree->releaseTextures();
        quadtree->deleteSubtrees();
    }
    return true;
}
