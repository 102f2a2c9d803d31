/*
 * Runs an external training library inside the program. loadLibrary() finds the installation,
 * checks and loads the library and hands it the callbacks; start() then hides the project's
 * objects, describes lines and points in plain records, adds riders and overlays and calls the
 * library. From there the library drives the program through the callbacks until close() puts the
 * project back. Records and returned texts are plain pointers into members of the bridge, so those
 * members must not move or be cleared while the library may still read them.
 */
#include "services/VelmarFacade2.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTranslator>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <iostream>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathPoint.h"
#include "UtilsLib/CappedXmlReader.h"
#include "UtilsLib/LocalSettings.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/VersionControl.h"
#include "coords/CoordManager.h"
#include "geometry/core/NumberText.h"
#include "render/Camera.h"
#include "render/DispManager.h"
#include "render/Simple2D.h"

namespace {

VelmarFacade2* bridge() { return VelmarFacade2::instance(); }

// Either kind of slash counts as an ending. An empty folder becomes "/", which is why
// findInstallation() and possibleProducts() test for an empty one first.
QString withSlash(QString folder) {
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\')) folder += u'/';
    return folder;
}

QString text(const char* utf8) { return utf8 ? QString::fromUtf8(utf8) : QString(); }

// Slots of the texts that callbacks return.
enum ReturnedText { kLanguageText, kProductNameText, kHeightMapText, kReturnedTexts };

// ---- the callbacks: each reaches the one bridge

void cbClose() { bridge()->close(); }
const PV_Course* cbGetPath(const char* id, int32_t* product) { return bridge()->getPath(id, product); }
int32_t cbReturnWin2D() {
    if (VelmarHost* h = bridge()->host()) h->return2DView();
    return 0;
}
void cbReturnWin3D() {
    if (VelmarHost* h = bridge()->host()) h->return3DView();
}
void cbSetPosition(double lon, double lat, int32_t rider) { bridge()->setPosition(lon, lat, rider); }
void cbSet3DPosition(double ex, double ey, double ez, double x, double y, double z) {
    bridge()->set3DPosition(ex, ey, ez, x, y, z);
}
bool cbCenter2DOnBBox(PV_BBox2D box);
void cbShowPath(const PV_Course* course) { bridge()->showPath(course); }
void cbUpdate2D();
void cbUpdate3D();
PV_Point3D cbGet3DFrom2D(double lon, double lat);
int32_t cbHideAllPositions() { return bridge()->hideAllPositions(); }
void cbSetPositionName(const char* name, int32_t rider) { bridge()->setPositionName(name, rider); }
int32_t cbSetPositionSize(double scale, double distance) {
    return bridge()->setPositionSize(scale, distance);
}
int32_t cbGetLangID() { return VelmarFacade2::languageId(); }
// With fewer than two languages in the product, or no product at all, the answer is "de" without
// asking the settings. The text lives in its own slot until the next call of this callback.
const char* cbGetActLanguageShortName() {
    const Product* p = Product::current();
    const QString name = !p || p->getNumLanguages() < 2 ? QStringLiteral("de")
                                                        : ConfigManager::instance()->getLanguageShortName();
    return bridge()->keep(kLanguageText, name);
}
void cbShowInlayPOI(int32_t id) { bridge()->overlays().showInlay(id); }
void cbShowBottomBackground() { bridge()->overlays().showBottomBackground(); }
void cbHideInlayPOIs() { bridge()->overlays().hideInlays(); }
void cbHideInlayPOI(int32_t id) { bridge()->overlays().hideInlay(id); }
void cbSetInlayPOIPositions() { bridge()->layoutOverlays(); }
bool cbSetInlayPOIText(int32_t id, const char* first, const char* second) {
    return bridge()->overlays().setInlayText(id, text(first), text(second));
}
int32_t cbGetNumProducts() { return VersionControl::instance()->getNumProducts(); }
const char* cbGetProductName(int32_t index) {
    VersionControl* vc = VersionControl::instance();
    const QString name = index >= 0 && index < vc->getNumProducts() ? vc->getProductName(index) : QString();
    return bridge()->keep(kProductNameText, name);
}
int32_t cbGetActiveProduct() { return VersionControl::instance()->currentIndex(); }
void cbSelectProduct(int32_t index) { bridge()->selectProduct(index); }
bool cbGetProductLocal2D(int32_t index, int32_t* system, int32_t* zone) {
    VersionControl* vc = VersionControl::instance();
    const Product* p = index >= 0 && index < vc->getNumProducts() ? vc->getProduct(index) : nullptr;
    if (!p) return false;
    if (system) *system = p->getCoordSystem();
    if (zone) *zone = p->getGKZone();
    return true;
}
// Joins install folder, height base and height map to one path; a missing base or map counts as
// empty, and an unknown product gives an empty text.
const char* cbGetProductHeightMap(int32_t index) {
    VersionControl* vc = VersionControl::instance();
    const Product* p = index >= 0 && index < vc->getNumProducts() ? vc->getProduct(index) : nullptr;
    QString path;
    if (p)
        path = withSlash(p->getInstallDir()) +
               QString::fromLocal8Bit(p->getHeightBase() ? p->getHeightBase() : "") +
               QString::fromLocal8Bit(p->getHeightMap() ? p->getHeightMap() : "");
    return bridge()->keep(kHeightMapText, path);
}
// Returns how many products fit, not how many were written: with 5 found and a capacity of 3,
// three are written and 5 comes back. A call with null products just asks for the count.
int32_t cbGetPossibleProducts(const PV_Course* course, int32_t* products, int32_t capacity) {
    const std::vector<int> found = bridge()->possibleProducts(course);
    for (int i = 0; products && i < capacity && i < int(found.size()); ++i)
        products[i] = found[std::size_t(i)];
    return int32_t(found.size());
}
int32_t cbGetPOIsFromVO(const PV_PointRecord** points) { return bridge()->pointRecords(points); }
void cbPositionImages(int32_t rider, const char* file2D, const char* file3D) {
    bridge()->positionImages(rider, file2D, file3D);
}
void cbSetOverlayImage(int32_t id, const PV_OverlayImage* image) {
    bridge()->overlays().setOverlayImage(id, image);
}
void cbDelOverlayImage(int32_t id) { bridge()->overlays().deleteOverlayImage(id); }
void cbSetOverlayImageVisible(int32_t id, bool visible) {
    bridge()->overlays().setOverlayImageVisible(id, visible);
}
void cbGetDisplayInformation(int32_t* width, int32_t* height);

}  // namespace

namespace {

bool cbCenter2DOnBBox(PV_BBox2D box) {
    if (VelmarHost* h = bridge()->host()) {
        h->zoom2DTo(BBox2D(P2D(box.minX, box.minY), P2D(box.maxX, box.maxY)));
        h->update2D();
    }
    return true;
}
void cbUpdate2D() {
    if (VelmarHost* h = bridge()->host()) h->update2D();
}
void cbUpdate3D() {
    if (VelmarHost* h = bridge()->host()) h->update3D();
}
PV_Point3D cbGet3DFrom2D(double lon, double lat) {
    const P2D p = CoordManager::instance()->convertGeoTo2D(lon, lat, true);
    P3D q(p.x, p.y, 0.0);
    if (VelmarHost* h = bridge()->host()) q = h->map2DTo3D(p);
    return PV_Point3D{q.x, q.y, q.z};
}
void cbGetDisplayInformation(int32_t* width, int32_t* height) {
    DispManager* d = bridge()->host() ? bridge()->host()->display3D() : nullptr;
    if (width) *width = d ? d->windowWidth : 0;
    if (height) *height = d ? d->windowHeight : 0;
}

}  // namespace

// ----------------------------------------------------------------- riders

RiderMarker::~RiderMarker() {
    // The marker owns its three points, but the object manager lists them too; deleteRiders()
    // takes them off that list before the markers go.
    delete marker2D;
    delete marker3D;
    delete label3D;
}

// ------------------------------------------------------------------ facade

VelmarFacade2* VelmarFacade2::instance() {
    // Created at the first use and not deleted at exit, so callbacks can rely on it for the whole
    // run.
    static VelmarFacade2* facade = new VelmarFacade2;
    return facade;
}

VelmarFacade2::VelmarFacade2() : returned_(kReturnedTexts) {}

QString VelmarFacade2::registryKey(int mode) {
    return mode == 3 ? QStringLiteral("SOFTWARE\\Lumicarta\\VELMAR\\SILVANE DEMO\\Glidora\\4.0")
                     : QStringLiteral("SOFTWARE\\Lumicarta\\VELMAR\\SILVANE\\Glidora\\4.0");
}

// Accepts the library only when the file and the folder it lies in both belong to root or the
// current user and neither can be written by group or others. The folder counts because write
// access to it is enough to replace the file; a folder of mode 0775 is refused for its group bit.
bool VelmarFacade2::isSafeLibraryPath(const QString& path) {
    if (!QDir::isAbsolutePath(path)) return false;
    const QFileInfo info(path);
    // Links are resolved first, so the checks apply to the real file; the result is empty when the
    // file does not exist.
    const QString file = info.canonicalFilePath();
    if (file.isEmpty()) return false;
    const QString folder = QFileInfo(file).absolutePath();
    const uid_t me = getuid();
    for (const QString& p : {file, folder}) {
        struct stat st {};
        if (stat(QFile::encodeName(p).constData(), &st) != 0) return false;
        if (st.st_uid != 0 && st.st_uid != me) return false;
        if (st.st_mode & (S_IWGRP | S_IWOTH)) return false;
    }
    return true;
}

// Given a common data folder, the program's own folder below it is created even when no
// installation is found. installed_ needs both an INSTDIR text value and the library file in the
// folder it names.
bool VelmarFacade2::findInstallation() {
    installed_ = false;
    const QString common = LocalSettings::value(QStringLiteral("Folders/CommonAppData")).toString();
    if (!common.isEmpty()) {
        QString folder = withSlash(common) + QStringLiteral("VELMAR/");
        QDir().mkpath(folder);
        folder += mode_ == 3 ? QStringLiteral("Pavorin DEMO") : QStringLiteral("Pavorin");
        QDir().mkpath(folder);
        dataFolder_ = folder + u'/';
    }
    for (const RegistryValue& v : LocalSettings::machineValues(registryKey(mode_))) {
        if (v.name != QLatin1String("INSTDIR") || v.type != RegistryValue::String) continue;
        const QString folder = v.data.toString();
        if (folder.isEmpty()) continue;
        installFolder_ = withSlash(folder);
        if (QFileInfo::exists(installFolder_ + QStringLiteral("Pavorin2.so"))) installed_ = true;
    }
    return installed_;
}

// Ends in one of three states: not installed (nothing found, refused, not loadable or without a
// version function), incompatible (loaded, but with another version or without PV_Initialize) or
// ready. start() tests both flags. The entry points are cleared at the beginning, so none from an
// earlier load can be called after a failed one.
void VelmarFacade2::loadLibrary(int mode) {
    mode_ = mode;
    installed_ = incompatible_ = false;
    initCoordManager_ = nullptr;
    setCourseHeaders_ = nullptr;
    execute_ = nullptr;
    if (!findInstallation()) return;
    // Only a library nobody else could have put there is loaded, by its full
    // path; it finds the libraries of its installation by its own run path.
    const QString file = installFolder_ + QStringLiteral("Pavorin2.so");
    if (!isSafeLibraryPath(file)) {
        std::cout << "Pavorin2: library refused (not a safe path)" << std::endl;
        installed_ = false;
        return;
    }
    // The canonical path names the very file that was checked. If an earlier call loaded a
    // different one, that is unloaded before the name changes.
    const QString canonical = QFileInfo(file).canonicalFilePath();
    if (library_.isLoaded() && library_.fileName() != canonical) library_.unload();
    library_.setFileName(canonical);
    if (!library_.load()) {
        installed_ = false;
        return;
    }
    auto version = reinterpret_cast<PV_GetDLLVersionFn>(library_.resolve("PV_GetDLLVersion"));
    if (!version) {
        installed_ = false;
        return;
    }
    if (version() != kVersion) {
        incompatible_ = true;
        return;
    }
    incompatible_ = false;
    auto initialize = reinterpret_cast<PV_InitializeFn>(library_.resolve("PV_Initialize"));
    if (!initialize) {
        incompatible_ = true;
        return;
    }
    // The library is initialized before any callback is registered. Without a host it receives
    // null handles.
    initialize(host_ ? host_->applicationHandle() : nullptr, host_ ? host_->window2DHandle() : nullptr,
               host_ ? host_->window3DHandle() : nullptr, mode);
    // The first two entry points are optional, and start() tests them before use; without
    // PV_Execute start() refuses to run.
    initCoordManager_ = reinterpret_cast<PV_InitCoordManagerFn>(library_.resolve("PV_InitCoordManager"));
    setCourseHeaders_ = reinterpret_cast<PV_SetCourseHeadersFn>(library_.resolve("PV_SetCourseHeaders"));
    execute_ = reinterpret_cast<PV_ExecuteFn>(library_.resolve("PV_Execute"));
    registerCallbacks();
}

namespace {
// The program's side of each setter, in the setters' order.
struct Callbacks {
    // Each member bears the name of the library function that takes it, because
    // registerCallbacks() uses that one name both as the symbol to look up and as the member to
    // pass.
    PV_CloseCallback PV_SetCloseCallback = cbClose;
    PV_GetPathCallback PV_SetGetPathCallback = cbGetPath;
    PV_ReturnWin2DCallback PV_SetReturnWin2DCallback = cbReturnWin2D;
    PV_ReturnWin3DCallback PV_SetReturnWin3DCallback = cbReturnWin3D;
    PV_SetPositionCallback PV_SetSetPositionCallback = cbSetPosition;
    PV_Set3DPositionCallback PV_SetSet3DPositionCallback = cbSet3DPosition;
    PV_Center2DOnBBoxCallback PV_SetCenter2DOnBBoxCallback = cbCenter2DOnBBox;
    PV_ShowPathCallback PV_SetShowPathCallback = cbShowPath;
    PV_Update2DCallback PV_SetUpdate2DCallback = cbUpdate2D;
    PV_Update3DCallback PV_SetUpdate3DCallback = cbUpdate3D;
    PV_Get3DFrom2DCallback PV_SetGet3DFrom2DCallback = cbGet3DFrom2D;
    PV_HideAllPositionsCallback PV_SetHideAllPositionsCallback = cbHideAllPositions;
    PV_SetPositionNameCallback PV_SetSetPositionNameCallback = cbSetPositionName;
    PV_SetPositionSizeCallback PV_SetSetPositionSizeCallback = cbSetPositionSize;
    PV_GetLangIDCallback PV_SetGetLangIDCallback = cbGetLangID;
    PV_GetActLanguageShortNameCallback PV_SetGetActLanguageShortNameCallback = cbGetActLanguageShortName;
    PV_ShowInlayPOICallback PV_SetShowInlayPOICallback = cbShowInlayPOI;
    PV_ShowBottomBackgroundCallback PV_SetShowBottomBackgroundCallback = cbShowBottomBackground;
    PV_HideInlayPOIsCallback PV_SetHideInlayPOIsCallback = cbHideInlayPOIs;
    PV_HideInlayPOICallback PV_SetHideInlayPOICallback = cbHideInlayPOI;
    PV_SetInlayPOIPositionsCallback PV_SetSetInlayPOIPositionsCallback = cbSetInlayPOIPositions;
    PV_SetInlayPOITextCallback PV_SetSetInlayPOITextCallback = cbSetInlayPOIText;
    PV_GetNumProductsCallback PV_SetGetNumProductsCallback = cbGetNumProducts;
    PV_GetProductNameCallback PV_SetGetProductNameCallback = cbGetProductName;
    PV_GetActiveProductCallback PV_SetGetActiveProductCallback = cbGetActiveProduct;
    PV_SelectProductCallback PV_SetSelectProductCallback = cbSelectProduct;
    PV_GetProductLocal2DCallback PV_SetGetProductLocal2DCallback = cbGetProductLocal2D;
    PV_GetProductHeightMapCallback PV_SetGetProductHeightMapCallback = cbGetProductHeightMap;
    PV_GetPossibleProductsCallback PV_SetGetPossibleProductsCallback = cbGetPossibleProducts;
    PV_GetPOIsFromVOCallback PV_SetGetPOIsFromVOCallback = cbGetPOIsFromVO;
    PV_PositionImagesCallback PV_SetPositionImagesCallback = cbPositionImages;
    PV_SetOverlayImageCallback PV_SetSetOverlayImageCallback = cbSetOverlayImage;
    PV_DelOverlayImageCallback PV_SetDelOverlayImageCallback = cbDelOverlayImage;
    PV_SetOverlayImageVisibleCallback PV_SetSetOverlayImageVisibleCallback = cbSetOverlayImageVisible;
    PV_GetDisplayInformationCallback PV_SetGetDisplayInformationCallback = cbGetDisplayInformation;
};
}  // namespace

void VelmarFacade2::registerCallbacks() {
    const Callbacks callbacks;
// For PV_SetCloseCallback this looks up the symbol of that name and passes it cbClose. A setter
// the library lacks is skipped, and a list entry whose type does not match its member fails to
// compile. A new callback therefore needs an entry in PV_SETTER_LIST and a member of the same
// name.
#define GLIDORA_PV_REGISTER(setter, type) \
    if (auto set = reinterpret_cast<void (*)(type)>(library_.resolve(#setter))) set(callbacks.setter);
    PV_SETTER_LIST(GLIDORA_PV_REGISTER)
#undef GLIDORA_PV_REGISTER
}

// The pointer stays good until the same slot is written again, so two texts the library needs at
// once must use different slots. A slot out of range gives an empty text.
const char* VelmarFacade2::keep(int slot, const QString& value) {
    if (slot < 0 || slot >= int(returned_.size())) return "";
    returned_[std::size_t(slot)] = value.toStdString();
    return returned_[std::size_t(slot)].c_str();
}

int VelmarFacade2::languageId() {
    const int id = ConfigManager::instance()->getLanguage();
    return id == 0 ? 1031 : id;
}

// --------------------------------------------------------------- settings

QString VelmarFacade2::readLanguageKey(const QByteArray& document) {
    // A malformed document, a root other than VelmarConfig or a missing key gives "de". A key that
    // is present but empty is returned empty, which installLibraryTranslation() takes as the file
    // without a language suffix; haveKey tells the two apart.
    QString key = QStringLiteral("de");
    XmlCaps caps;
    caps.maxBytes = kMaxSettingsBytes;
    caps.maxDepth = 16;
    caps.maxElements = 4096;
    CappedXmlReader reader(document, caps);
    QString found;
    bool haveKey = false;
    QString current;
    bool inKey = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType t = reader.readNext();
        if (reader.hasError()) return key;
        if (t == QXmlStreamReader::StartElement) {
            const QString name = reader.stream().name().toString();
            if (reader.depth() == 1 && name != QLatin1String("VelmarConfig")) return key;
            // Only a direct child of the root counts; an element nested inside it ends the
            // reading, and that key is then ignored. With several keys the last one wins.
            inKey = reader.depth() == 2 && name == QLatin1String("LanguageKey");
            if (inKey) current.clear();
        } else if (t == QXmlStreamReader::Characters && inKey) {
            current += reader.stream().text();
        } else if (t == QXmlStreamReader::EndElement) {
            if (inKey) {
                found = current.trimmed();
                haveKey = true;
            }
            inKey = false;
        }
    }
    if (reader.hasError()) return key;
    return haveKey ? found : key;
}

QString VelmarFacade2::readLanguageKey(const QString& file) {
    QByteArray data;
    if (!readCappedBytes(file, kMaxSettingsBytes, data).ok()) return QStringLiteral("de");
    return readLanguageKey(data);
}

std::vector<P2D> VelmarFacade2::readBorder(const QByteArray& content) {
    std::vector<P2D> border;
    // One vertex per line, longitude first: "8.4,49.0" becomes (8.4, 49.0). Blank lines are
    // skipped, and a number that cannot be parsed or is not finite becomes 0. Too many bytes or
    // vertices give no border at all, since a cut-off one would enclose the wrong area.
    if (content.size() > kMaxBorderBytes) return {};
    for (QByteArray line : content.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty()) continue;
        if (int(border.size()) >= kMaxBorderVertices) return {};
        const int comma = line.indexOf(',');
        const std::string lon = (comma < 0 ? line : line.left(comma)).trimmed().toStdString();
        const std::string lat = comma < 0 ? std::string() : line.mid(comma + 1).trimmed().toStdString();
        double x = 0.0, y = 0.0;
        if (!kex::num::parseDouble(lon, x) || !std::isfinite(x)) x = 0.0;
        if (!kex::num::parseDouble(lat, y) || !std::isfinite(y)) y = 0.0;
        border.emplace_back(x, y);
    }
    return border;
}

std::vector<P2D> VelmarFacade2::readBorder(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    if (f.size() > kMaxBorderBytes) return {};
    // One byte more than allowed is read, so a file that has grown since the size check is still
    // turned down by the overload above.
    const QByteArray content = f.read(kMaxBorderBytes + 1);
    return readBorder(content);
}

// Counts how often a ray going east from the point crosses the border; an odd number means inside.
// In the square (0,0), (10,0), (10,10), (0,10), (0,0) the point (5,5) crosses only the edge at x =
// 10 and is inside, while (15,5) crosses none. Only neighbouring vertices are joined, so the
// border has to end with its first vertex to be closed.
bool VelmarFacade2::insideBorder(const std::vector<P2D>& border, double lon, double lat) {
    bool inside = false;
    for (std::size_t i = 1; i < border.size(); ++i) {
        const P2D& a = border[i - 1];
        const P2D& b = border[i];
        // An end exactly at the latitude counts as below it, so a border that passes through the
        // ray at a vertex is crossed once, not twice. Level edges, which would divide by zero,
        // drop out.
        if ((a.y <= lat && b.y > lat) || (b.y <= lat && a.y > lat)) {
            const double x = a.x + (lat - a.y) / (b.y - a.y) * (b.x - a.x);
            if (x > lon) inside = !inside;
        }
    }
    return inside;
}

// The result holds indices into installFolders; empty entries and products without a usable border
// are passed over without shifting the others. A product fits only when every point of the course
// is inside its border; the first one outside ends the test.
std::vector<int> VelmarFacade2::possibleProducts(const PV_Course* course, const QStringList& installFolders) {
    std::vector<int> result;
    if (!course || course->pointCount <= 0 || !course->points) return result;
    for (int i = 0; i < installFolders.size(); ++i) {
        if (installFolders[i].isEmpty()) continue;
        const std::vector<P2D> border =
            readBorder(withSlash(installFolders[i]) + QStringLiteral("border_poly"));
        if (border.size() < 2) continue;
        bool all = true;
        for (int k = 0; k < course->pointCount && all; ++k)
            all = insideBorder(border, course->points[k].longitude, course->points[k].latitude);
        if (all) result.push_back(i);
    }
    return result;
}

std::vector<int> VelmarFacade2::possibleProducts(const PV_Course* course) const {
    QStringList folders;
    VersionControl* vc = VersionControl::instance();
    for (int i = 0; i < vc->getNumProducts(); ++i) {
        const Product* p = vc->getProduct(i);
        // A missing product adds an empty folder, so the positions in the list stay equal to the
        // product indices.
        folders.append(p ? p->getInstallDir() : QString());
    }
    return possibleProducts(course, folders);
}

// ------------------------------------------------------------- translation

void VelmarFacade2::installLibraryTranslation() {
    if (translator_) return;
    if (host_ && host_->programTranslator()) QCoreApplication::removeTranslator(host_->programTranslator());
    translator_ = std::make_unique<QTranslator>();
    QString key = QStringLiteral("de");
    const QString settings = dataFolder_ + QStringLiteral("velmar_2.xml");
    if (!dataFolder_.isEmpty() && QFileInfo::exists(settings)) key = readLanguageKey(settings);
    // The key names a file of the installation: nothing but letters and
    // digits (and - or _) may reach the path.
    for (QChar c : key)
        if (!(c.isLetterOrNumber() || c == u'-' || c == u'_')) {
            key = QStringLiteral("de");
            break;
        }
    // "en" gives Pavorin_en.qm, an empty key Pavorin.qm. If the file is missing, no library
    // translator is installed, but the object stays as the mark that the program's own one was
    // taken out.
    const QString file =
        installFolder_ + (key.isEmpty() ? QStringLiteral("Pavorin.qm")
                                        : QStringLiteral("Pavorin_") + key + QStringLiteral(".qm"));
    if (QFileInfo::exists(file) && translator_->load(file))
        QCoreApplication::installTranslator(translator_.get());
}

void VelmarFacade2::removeLibraryTranslation() {
    if (translator_) QCoreApplication::removeTranslator(translator_.get());
    translator_.reset();
    if (host_ && host_->programTranslator()) QCoreApplication::installTranslator(host_->programTranslator());
}

// ------------------------------------------------------------------- start

void VelmarFacade2::createRiders() {
    GeoObjectManager* gom = GeoObjectManager::instance();
    // Pictures are numbered from 1, the riders in riders_ from 0: rider 0 of the callbacks shows
    // position1_2d.tif and position1_3d.tif. The three points start hidden at one fixed place
    // until setPosition() moves and shows them.
    for (int n = 1; n <= kRiders; ++n) {
        auto rider = std::make_unique<RiderMarker>();
        const P2D where(8.0, 49.0);  // longitude first
        auto* m2 = new POI(0, 2);
        m2->setPicFileName(0, installFolder_ + QStringLiteral("Media/position%1_2d.tif").arg(n));
        m2->setGeoPosition(where);
        m2->setScaleFactor(0, 0.5);
        m2->setVisible(false);
        m2->setBorderType(0, 0);
        gom->addObject(m2);
        auto* m3 = new POI(4, 0);
        m3->setPicFileName(1, installFolder_ + QStringLiteral("Media/position%1_3d.tif").arg(n));
        m3->setGeoPosition(where);
        m3->setVisible(false);
        m3->setArrowType(0);
        m3->setDistance(1, 20.0);
        m3->setScaleFactor(1, 0.2);
        m3->setBorderType(1, 0);
        gom->addObject(m3);
        auto* label = new POI(4, 1);
        label->setGeoPosition(where);
        label->setArrowType(0);
        label->setVisible(false);
        label->setDistance(1, 220.0);
        label->setScaleFactor(1, 0.2);
        label->setBorderType(1, 0);
        label->setBackAlpha(1, 0.5);
        gom->addObject(label);
        rider->marker2D = m2;
        rider->marker3D = m3;
        rider->label3D = label;
        riders_.push_back(std::move(rider));
    }
}

bool VelmarFacade2::start() {
    // Refuses when loadLibrary() did not end ready, when the training already runs or when
    // PV_Execute is missing.
    if (!installed_ || incompatible_ || active_ || !execute_) return false;
    // Set before the library runs, so that a close request arriving during execute_() takes effect
    // and a second start is refused.
    active_ = true;
    if (host_) host_->setMainWindowVisible(false);
    installLibraryTranslation();

    headers_.clear();
    headerTexts_.clear();
    points_.clear();
    pointTexts_.clear();
    visibilityBefore_.clear();
    GeoObjectManager* gom = GeoObjectManager::instance();
    const QList<LCGeoObject*> objects = gom->allObjects();
    // The records point into the text list: it is sized first.
    headerTexts_.reserve(std::size_t(objects.size()) * 2);
    // Each object adds at most two texts, so twice the object count is enough. If the vector grew
    // instead, its strings would move, and pointers from c_str() to short texts kept inside them
    // would dangle.
    pointTexts_.reserve(std::size_t(objects.size()) * 2);
    for (LCGeoObject* o : objects) {
        // Saved under the id, not as a pointer, since an object may be gone by the time close()
        // looks for it.
        visibilityBefore_.emplace_back(o->id(), o->isVisible());
        // Both tests are needed: a Path whose type is not 1 gets no header, though it is hidden
        // like the rest.
        if (auto* line = dynamic_cast<Path*>(o); line && o->geoObjectType() == 1) {
            PV_CourseHeader h{};
            headerTexts_.push_back(line->name().toStdString());
            h.name = headerTexts_.back().c_str();
            h.kind = 2;
            h.reserved1 = -1;
            headerTexts_.push_back(QString::number(line->id()).toStdString());
            h.idText = headerTexts_.back().c_str();
            h.flag = true;
            h.text1 = h.text2 = h.text3 = h.text4 = "";
            if (line->pointCount() > 0) {
                const P2D g = line->point(0)->geoPosition();
                h.longitude = g.x;
                h.latitude = g.y;
            }
            h.visibleBefore = line->isVisible();
            headers_.push_back(h);
        } else if (auto* poi = dynamic_cast<POI*>(o)) {
            PV_PointRecord r{};
            pointTexts_.push_back(poi->name().toStdString());
            r.name = pointTexts_.back().c_str();
            pointTexts_.push_back(poi->remark().toStdString());
            r.remark = pointTexts_.back().c_str();
            r.longitude = poi->geoPosition().x;
            r.latitude = poi->geoPosition().y;
            r.height = poi->isHeightSet() ? poi->height() : -100000.0;
            points_.push_back(r);
        }
        o->setVisible(false);
    }

    // The riders come after the loop, so they are neither in the records nor among the saved
    // visibilities.
    if (riders_.empty()) createRiders();
    overlays_.create(installFolder_ + QStringLiteral("Media/background.tif"));
    if (host_ && host_->display3D()) host_->display3D()->addDrawable(overlays_.spriteList(), kSpriteQueue);
    emit gom->sigObjectListChanged();

    // The library gets the headers and the coordinate system before it runs; the points it can
    // fetch itself through cbGetPOIsFromVO().
    if (setCourseHeaders_) setCourseHeaders_(headers_.data(), int32_t(headers_.size()));
    if (host_) host_->hideViewDecorations();
    if (initCoordManager_) {
        const CoordManager* cm = CoordManager::instance();
        const BBox2D& e = cm->extent3D;
        initCoordManager_(cm->system2D, cm->zone2D, PV_BBox2D{e.min.x, e.min.y, e.max.x, e.max.y});
    }
    return execute_();
}

// ------------------------------------------------------------------- close

void VelmarFacade2::deleteRiders() {
    GeoObjectManager* gom = GeoObjectManager::instance();
    // The manager has to drop the points before clear() deletes them with their markers.
    for (auto& r : riders_)
        for (POI* p : {r->marker2D, r->marker3D, r->label3D})
            if (p) gom->removeObject(p);
    emit gom->sigObjectListChanged();
    riders_.clear();
}

// Undoes start() in an order that matters: the display gives up the sprite list before destroy()
// deletes it, and showPath(nullptr) hides a shown project line before the saved visibilities are
// restored, or that line would stay hidden. A second call does nothing.
void VelmarFacade2::close() {
    if (!active_) return;
    removeLibraryTranslation();
    active_ = false;
    if (host_) host_->setMainWindowVisible(true);
    deleteRiders();
    if (host_ && host_->display3D() && overlays_.spriteList())
        host_->display3D()->removeDrawable(overlays_.spriteList());
    overlays_.destroy();
    showPath(nullptr);
    // Every object gets back the visibility it had at the start, points and
    // folders as well as lines.
    GeoObjectManager* gom = GeoObjectManager::instance();
    for (const auto& [id, visible] : visibilityBefore_)
        if (LCGeoObject* o = gom->findObjectById(id)) o->setVisible(visible);
    visibilityBefore_.clear();
    // From here on the pointers returned by getPath() and those in the headers are no longer
    // valid.
    headers_.clear();
    headerTexts_.clear();
    coursePoints_.clear();
    courseTexts_.clear();
    course_ = PV_Course{};
    emit gom->sigObjectListChanged();
}

// ------------------------------------------------------------------ riders

void VelmarFacade2::setPosition(double lon, double lat, int rider) {
    // Riders count from 0. Before a start and after the close the list is empty, so a late call
    // does nothing.
    if (rider < 0 || rider >= int(riders_.size())) return;
    for (POI* p : {riders_[std::size_t(rider)]->marker2D, riders_[std::size_t(rider)]->marker3D,
                   riders_[std::size_t(rider)]->label3D}) {
        p->setVisible(true);
        p->setGeoPosition(P2D(lon, lat));
    }
}

int VelmarFacade2::hideAllPositions() {
    for (auto& r : riders_)
        for (POI* p : {r->marker2D, r->marker3D, r->label3D}) p->setVisible(false);
    return int(riders_.size());
}

void VelmarFacade2::setPositionName(const char* name, int rider) {
    if (rider < 0 || rider >= int(riders_.size())) return;
    riders_[std::size_t(rider)]->label3D->setText(1, text(name));
}

// Acts on every rider and returns their number. The label's distance follows from the scale alone,
// 0.2 giving 240; the distance passed in is for the 3D marker.
int VelmarFacade2::setPositionSize(double scale, double distance) {
    for (auto& r : riders_) {
        r->marker3D->setScaleFactor(1, scale);
        r->marker3D->setDistance(1, distance);
        r->label3D->setScaleFactor(1, scale);
        r->label3D->setDistance(1, scale * 1200.0);
    }
    return int(riders_.size());
}

void VelmarFacade2::positionImages(int rider, const char* file2D, const char* file3D) {
    if (rider < 0 || rider >= int(riders_.size())) return;
    riders_[std::size_t(rider)]->marker2D->setPicFileName(0, text(file2D));
    riders_[std::size_t(rider)]->marker3D->setPicFileName(1, text(file3D));
}

int VelmarFacade2::pointRecords(const PV_PointRecord** points) {
    // The array belongs to the bridge and lasts until the next start() clears it.
    if (points) *points = points_.empty() ? nullptr : points_.data();
    return int(points_.size());
}

void VelmarFacade2::set3DPosition(double ex, double ey, double ez, double x, double y, double z) {
    if (!host_ || !host_->display3D()) return;
    const P3D eye(ex, ey, ez);
    V3D dir(x - ex, y - ey, z - ez);
    const double len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    // Only the direction to the target counts: the view point is set 0.2 units from the eye. From
    // (0,0,0) towards (3,4,0), length 5, it is (0.12, 0.16, 0). When eye and target coincide there
    // is no length to divide by, and the eye itself is used.
    P3D poi = len > 0.0 ? P3D(ex + dir.x / len * 0.2, ey + dir.y / len * 0.2, ez + dir.z / len * 0.2) : eye;
    Camera camera(host_->display3D()->camera);
    camera.setEye(eye);
    camera.setPOI(poi);
    host_->display3D()->setCamera(camera);
    host_->set3DCamera(camera);
}

void VelmarFacade2::layoutOverlays() {
    DispManager* d = host_ ? host_->display3D() : nullptr;
    overlays_.layout(d ? d->windowWidth : 0, d ? d->windowHeight : 0);
}

void VelmarFacade2::selectProduct(int index) {
    // No 3D painting while the product changes; afterwards the view decorations are hidden again,
    // as start() did.
    if (host_) host_->set3DPainting(false);
    VersionControl::instance()->selectProduct(index);
    if (host_) {
        host_->set3DPainting(true);
        host_->hideViewDecorations();
    }
}

// ------------------------------------------------------------------- lines

const PV_Course* VelmarFacade2::getPath(const char* idText, int32_t* product) {
    // Ids are compared as the text that start() put into the headers. An unknown id returns null
    // and leaves the course of the last call intact; a known one replaces it, so the library can
    // hold only one course at a time.
    const QString wanted = text(idText);
    Path* line = nullptr;
    for (LCGeoObject* o : GeoObjectManager::instance()->allObjects())
        if (o->geoObjectType() == 1 && QString::number(o->id()) == wanted) line = dynamic_cast<Path*>(o);
    if (!line) return nullptr;
    coursePoints_.clear();
    courseTexts_.clear();
    const int n = line->pointCount();
    // Name, remark and one link text per point make n + 2 entries; with room for them reserved,
    // the c_str() pointers taken below stay valid.
    courseTexts_.reserve(std::size_t(n) + 3);
    course_ = PV_Course{};
    course_.text1 = course_.text2 = course_.text3 = course_.text4 = "";
    course_.kind = 2;
    course_.reserved4 = 1;
    courseTexts_.push_back(line->name().toStdString());
    course_.name = courseTexts_.back().c_str();
    courseTexts_.push_back(line->remark().toStdString());
    course_.remark = courseTexts_.back().c_str();
    course_.id = qint64(line->id());
    for (int i = 0; i < n; ++i) {
        PathPoint* p = line->point(i);
        PV_CoursePoint c{};
        courseTexts_.push_back(p->link().toStdString());
        c.linkText = courseTexts_.back().c_str();
        c.longitude = p->geoPosition().x;
        c.latitude = p->geoPosition().y;
        const P2D xy = p->get2DPosition();
        c.x = xy.x;
        c.y = xy.y;
        c.flags = p->flags();
        c.hasTime = p->getDateTime().isValid();
        c.timeMs = c.hasTime ? p->getDateTime().toMSecsSinceEpoch() : 0;
        // The slots are height, inclination, speed, pulse, watt and RPM; temporaryLine() reads
        // them back in the same order.
        c.values[0] = {p->hasHeight(), p->height()};
        c.values[1] = {p->hasInclination(), p->inclination()};
        c.values[2] = {p->hasSpeed(), p->speed()};
        c.values[3] = {p->hasPulse(), p->pulse()};
        c.values[4] = {p->hasWatt(), p->watt()};
        c.values[5] = {p->hasRPM(), p->rpm()};
        c.hasLinkedId = p->hasLinkId();
        c.linkedId = qint64(p->linkId());
        c.bridgeMode = p->bridgeMode();
        coursePoints_.push_back(c);
    }
    // Taken only after the last push_back(), which may still move the points.
    course_.points = coursePoints_.data();
    course_.pointCount = int32_t(coursePoints_.size());
    const std::vector<int> products = possibleProducts(&course_);
    // The first fitting product is reported; when none fits, the caller's value is left as it was.
    if (product && !products.empty()) *product = products.front();
    return &course_;
}

Path* VelmarFacade2::temporaryLine(const PV_Course& course) {
    // Builds a line the caller owns. The link texts and linked ids of the course are not taken
    // over.
    auto* line = new Path(Path::kLine);
    line->setName(text(course.name));
    line->setRemark(text(course.remark));
    // A project object with the course's id keeps it: the line then gets a
    // fresh one.
    const LCGUID id = LCGUID(course.id);
    if (GeoObjectManager::instance()->findObjectById(id) == nullptr) line->setId(id);
    for (int i = 0; course.points && i < course.pointCount; ++i) {
        const PV_CoursePoint& c = course.points[i];
        PathPoint p;
        if (c.hasTime) p.setDateTime(QDateTime::fromMSecsSinceEpoch(c.timeMs, Qt::UTC));
        p.setFlags(c.flags);
        p.setGeoPosition(c.longitude, c.latitude);
        // Only values marked present are set, so a missing height is not turned into a height of
        // 0.
        if (c.values[0].present) p.setHeight(c.values[0].value);
        if (c.values[1].present) p.setInclination(c.values[1].value);
        if (c.values[2].present) p.setSpeed(c.values[2].value);
        if (c.values[3].present) p.setPulse(c.values[3].value);
        if (c.values[4].present) p.setWatt(c.values[4].value);
        if (c.values[5].present) p.setRPM(c.values[5].value);
        p.setBridgeMode(c.bridgeMode);
        line->addPoint(p, true);
    }
    return line;
}

void VelmarFacade2::showPath(const PV_Course* course) {
    GeoObjectManager* gom = GeoObjectManager::instance();
    // At most one line is shown. The former one goes first: a project line is only hidden and
    // deselected, a temporary line belongs to the bridge and is deleted. With a null course that
    // is all, which is what close() uses.
    if (shownLine_) {
        if (shownIsProject_) {
            shownLine_->setVisible(false);
            shownLine_->setSelected(false);
            emit gom->sigSelectionChanged();
        } else {
            gom->removeObject(shownLine_);
            emit gom->sigObjectListChanged();
            delete shownLine_;
        }
        shownLine_ = nullptr;
    }
    if (!course) return;
    // A project line is found by its id and shown in place. If it is gone, nothing is shown,
    // though the former line has already been cleared.
    if (course->isProjectLine) {
        Path* found = nullptr;
        for (LCGeoObject* o : gom->allObjects())
            if (o->geoObjectType() == 1 && qint64(o->id()) == course->id) found = dynamic_cast<Path*>(o);
        if (!found) return;
        shownLine_ = found;
        shownIsProject_ = true;
        found->setVisible(true);
        found->setSelected(true);
        emit gom->sigSelectionChanged();
    } else {
        Path* line = temporaryLine(*course);
        gom->insertObject(line, 0);
        emit gom->sigObjectListChanged();
        shownLine_ = line;
        shownIsProject_ = false;
        line->setVisible(true);
        line->setSelected(true);
        emit gom->sigSelectionChanged();
    }
    if (host_) {
        host_->zoom2DTo(shownLine_->boundingBox());
        host_->update2D();
    }
}
