// A product's map services and its activation: the product's 2D map in the
// map-tile service, the virtual map and its window, the online height tiles,
// and handing the current product to the running program.

#include "UtilsLib/LocalSettings.h"
#include "app/ConfigManager.h"
#include "app/Paths.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "app/SystemPorts.h"
#include "app/UserDatabase.h"
#include "app/mapservices/HeightMap.h"
#include "app/mapservices/MapTileService.h"
#include "app/mapservices/RemoteTiles.h"
#include "coords/CoordManager.h"
#include "coords/GeoConverter.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Products whose map borders are those of their installed regions.
const char* const kRegionBorderProducts[] = {"VAZAVIDADIDARA 4", "VAZAVIDADIDARA 5", "VAZAVIDADIDARA 6",
                                             "VAZAVIDADIDARA 7", "VAZAVIDADIDARA 8"};

// The first centre of the virtual map.
const P2D kVirtualMapCentre(10.0, 49.0);
// Half the edge of the first window, so setupVirtualMapType gives the map a square of 5,000,000 m
// a side around its centre.
constexpr double kVirtualMapHalfSize = 2500000.0;

// Paths leave Qt here in the file system's 8-bit encoding; registerLocalMap reverses this with
// QFile::decodeName for the border folder it is handed.
std::string fileName(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The 6-degree UTM zone of a longitude and the UTM position on WGS84 in it.
P2D utmOf(const P2D& lonLat, int& zone) {
    // The cast drops the fraction: longitude 10 gives 190 / 6 + 1 = 32.67, hence zone 32.
    // Longitude 11.9 is still in zone 32, 12.1 already in 33.
    zone = int((lonLat.x + 180.0) / 6.0 + 1.0);
    GeoConverter gc;
    gc.setWGS84Identity();
    double x = 0, y = 0;
    // The first argument is the zone's central meridian, 6 * 32 - 183 = 9 degrees for zone 32.
    // Latitude is passed before longitude, the reverse of the order in lonLat.
    gc.geoToUTM(6 * zone - 183, lonLat.y, lonLat.x, x, y);
    return P2D(x, y);
}

// Has to hold before utmOf is called with outside input, because casting a non-finite or huge
// value to the integer zone is undefined behaviour.
bool isGeoPosition(const P2D& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) <= 180.0 && std::abs(p.y) <= 90.0;
}

}  // namespace

QString Product::getTileServer() {
    return LocalSettings::value(QStringLiteral("Web/TileServer"),
                                QStringLiteral("https://tiles.lumicarta.de"))
        .toString();
}

// Builds a map type from the current 2D data set and adds it to the named service. A virtual map
// gets here without any installed region, since countRegions() then reports 1. With no data set or
// no region, only the blob sources are registered.
void Product::registerLocalMap(bool makeCurrent, const std::string& serviceName,
                               const std::string& borderFolder) {
    const DataSet2D* d = dataSets.getDataSet2D(currentDataSet2D);
    if (d && countRegions() > 0) {
        const QString prodName = QString::fromLocal8Bit(PRODNAME.get() ? PRODNAME.get() : "");
        Maptype t;
        t.setKey((prodName + d->name).toStdString());
        t.setCoordSystem(COORDSYSTEM);
        t.setZone(GK_ZONE);
        t.setTitle(prodName.toStdString());
        // For a virtual map made current this value does not last: setupVirtualMapType later sets
        // the plain metres per pixel. With mpp 2 that means 3 here and 2 there.
        t.setResolution(d->mpp * 1.5, d->mpp * 1.5);
        const BBox2D box(P2D(d->coordLUX, d->coordLUY), P2D(d->coordROX, d->coordROY));
        t.setBounds(box);
        t.setGeoBounds(box);
        t.setLocalPath(fileName(d->dataFolder + d->mapFile));
        t.setBackground(d->backgroundR, d->backgroundG, d->backgroundB);
        t.setOption3(!(GARMINGPSMAPEXPORT && isMapExportAllowed2D()));

        // The border: that of every installed region for the products that
        // have several, else the product's own file.
        const QString borders = QFile::decodeName(QByteArray::fromStdString(borderFolder));
        // Counts entries by key alone, whether or not their data is present, unlike
        // countRegions().
        const int ownRegions = int(std::count_if(regions.begin(), regions.end(), [](const RegionEntry& e) {
            return e.key != QLatin1String("Glidora");
        }));
        // Both conditions are needed: a listed product with a single region entry still takes its
        // one border file, named after PRODUCT.
        const bool byRegion =
            ownRegions > 1 && std::any_of(std::begin(kRegionBorderProducts), std::end(kRegionBorderProducts),
                                          [this](const char* key) { return PRODUCT == QLatin1String(key); });
        if (byRegion) {
            std::vector<std::string> files;
            for (const RegionEntry& e : std::as_const(regions))
                if (e.key != QLatin1String("Glidora"))
                    files.push_back(fileName(borders + QLatin1Char('/') + borderFileOf(e.key)));
            t.loadBorderData(files);
        } else {
            t.loadBorder(fileName(borders + QStringLiteral("/border_") + PRODUCT + QStringLiteral(".dat")));
        }

        MapTileServiceManager& services = MapTileServiceManager::instance();
        std::shared_ptr<MapTileService> service = services.getService(serviceName);
        // The service is created on the first call for a name; later calls add their maps to the
        // same one.
        if (!service) {
            service = MapTileService::create();
            services.registerService(serviceName, service);
        }
        t.setListed(VIRTUALMAP);
        if (makeCurrent) {
            if (VIRTUALMAP) {
                // A reference, because the new corners must end up in the stored data set:
                // activateDataSources() takes the 2D origin from its coordLUX and coordLUY.
                DataSet2D& current = dataSets.sets2D[size_t(currentDataSet2D)];
                // Replaces the zone, bounds and resolution set above and changes GK_ZONE, so the
                // corners can be read back from t only after this call.
                setupVirtualMapType(t, kVirtualMapCentre, current.mpp);
                const BBox2D& b = t.getBounds();
                COORD_LU_X = current.coordLUX = b.min.x;
                COORD_LU_Y = current.coordLUY = b.min.y;
                COORD_RO_X = current.coordROX = b.max.x;
                COORD_RO_Y = current.coordROY = b.max.y;
                MAX_DIST = current.maxDist;
            }
            service->addMapAndSelect(t);
            MAP_FILE.replace(kMapService2D);
        } else {
            service->addMap(t);
        }
    }
    // Outside the condition on purpose of order: the sources are registered even when no map was
    // added, and after the map when one was.
    registerBlobSources();
}

// Turns the type into a square UTM window around a longitude/latitude centre. Besides the type it
// also sets the product's GK_ZONE, which has to agree with the zone of the bounds.
void Product::setupVirtualMapType(Maptype& type, const P2D& centre, double metersPerPixel) {
    type.setTileWidth(512);
    type.setTileHeight(512);
    type.setLevels(0, 13);
    int zone = 0;
    const P2D c = utmOf(centre, zone);
    type.setZone(zone);
    GK_ZONE = zone;
    const BBox2D box(P2D(c.x - kVirtualMapHalfSize, c.y - kVirtualMapHalfSize),
                     P2D(c.x + kVirtualMapHalfSize, c.y + kVirtualMapHalfSize));
    type.setBounds(box);
    type.setGeoBounds(box);
    type.setResolution(metersPerPixel, metersPerPixel);
    // No pixel size, no raster.
    const double pixels = metersPerPixel > 0 ? 2 * kVirtualMapHalfSize / metersPerPixel : 0.0;
    // Clamped before the cast, since a double beyond the int range must not be converted. At 2 m
    // per pixel the raster is 2,500,000; at 0.001 it would be 5,000,000,000 and is held at
    // INT_MAX.
    const int raster = int(std::clamp(pixels, 0.0, double(INT_MAX)));
    type.setRasterWidth(raster);
    type.setRasterHeight(raster);
}

// Moves the virtual map's window to a new position and returns true only if it moved. All checks
// come before the first change, so a false result leaves map and product as they were.
bool Product::recenterVirtualMap(const P2D& lonLat) {
    if (!VIRTUALMAP || !isGeoPosition(lonLat)) return false;
    const auto service = MapTileServiceManager::instance().getService(kMapService2D);
    const auto map = service ? service->getCurrentMap() : nullptr;
    if (!map || !dataSets.getDataSet2D(currentDataSet2D)) return false;
    DataSet2D& d = dataSets.sets2D[size_t(currentDataSet2D)];

    int zone = 0;
    const P2D c = utmOf(lonLat, zone);
    // The zone is compared as well as the box, because UTM coordinates repeat from zone to zone: a
    // point in zone 33 can have numbers that lie inside a box of zone 32.
    if (zone == map->getZone() && map->getBounds().contains(c)) return false;
    map->setZone(zone);
    GK_ZONE = zone;
    // Width and height are applied to both sides of the centre, so the window spans twice each
    // value.
    const BBox2D box(P2D(c.x - VIRTUALMAPWIDTH, c.y - VIRTUALMAPHEIGHT),
                     P2D(c.x + VIRTUALMAPWIDTH, c.y + VIRTUALMAPHEIGHT));
    map->setBounds(box);
    map->setGeoBounds(box);

    Viewer2DPort* view = SystemPorts::viewer2D();
    QuadTreeMediatorPort* quadtree = view ? view->getQuadTreeMediator() : nullptr;
    if (quadtree) {
        quadtree->extendModelBBox(box);
        quadtree->extendBBox(box);
    }
    if (view)
        view->updateOverviewMap(
            BBox3D(P3D(box.min.x, box.min.y, d.minDist), P3D(box.max.x, box.max.y, d.maxDist)));

    COORD_LU_X = d.coordLUX = box.min.x;
    COORD_LU_Y = d.coordLUY = box.min.y;
    COORD_RO_X = d.coordROX = box.max.x;
    COORD_RO_Y = d.coordROY = box.max.y;
    MAX_DIST = d.maxDist;
    // Dropped only after the map, data set and COORD_ values describe the new window, so that
    // subtrees built later do not start from the old one.
    if (quadtree) {
        quadtree->releaseTextures();
        quadtree->deleteSubtrees();
    }

    // GK_ZONE already holds the new zone here. The height model and CoordManager must both receive
    // it before the objects are reprojected and the features reloaded below.
    SystemPorts::heightModel().setSourceOrigin(COORDSYSTEM, GK_ZONE);
    CoordManager* coords = CoordManager::instance();
    coords->system2D = COORDSYSTEM;
    coords->zone2D = GK_ZONE;
    coords->system3D = getCoordSystem3D();
    coords->zone3D = getGKZone3D();

    SystemPorts::geoObjects().updateProjection();
    SystemPorts::features().reload();
    SystemPorts::mainWindow().showVirtualMapPage();
    return true;
}

void Product::setupRemoteHeightModel() {
    if (!REMOTEHEIGHTPROFILE) return;
    const std::string server = getTileServer().toStdString();
    Maptype t;
    t.setKey("dem");
    t.setId("dem");
    t.setId2("dem");
    t.setTitle("dem");
    t.setKind(8);
    t.setCoordSystem(csMERCATOR);
    t.setZone(0);
    t.setResolution(2.385, 2.385);
    // The y range also runs to 180, not 90, which makes the world box square.
    const BBox2D world(P2D(-180, -180), P2D(180, 180));
    t.setBounds(world);
    t.setGeoBounds(world);
    t.setServer(server);
    t.setServerPath("/dem/");
    t.setBackground(255, 255, 255);
    t.setTileWidth(128);
    t.setTileHeight(128);
    t.setRasterWidth(1000000);
    t.setRasterHeight(1000000);
    t.setLevels(0, 12);
    t.setOption2(0);
    t.setOption1(1);

    auto heightMap = std::make_shared<HeightMap>();
    RemoteTileCacheManager& caches = RemoteTileCacheManager::instance();
    caches.getCache("dem")->setFolder(caches.getCacheDir() + "/dem");
    // The service is obtained under the same server string that the map type carries.
    RemoteTileServiceManager::instance().obtainService(server);
    heightMap->setup(t);
    // Comes last, so the height model is handed a source whose setup has already run.
    SystemPorts::heightModel().setHeightSource(heightMap);
}

void Product::applyToSystem() {
    CoordManager* coords = CoordManager::instance();
    coords->system2D = COORDSYSTEM;
    coords->zone2D = GK_ZONE;
    coords->system3D = getCoordSystem3D();
    coords->zone3D = getGKZone3D();
    // With MODE3D set, the existing 3D origin is kept.
    if (!MODE3D) coords->origin3D = P2D(0, 0);
    P2D min, max;
    // If the view reports no terrain bounds, the previous extent stays in place.
    if (SystemPorts::view3D().getTerrainBounds(min, max)) coords->extent3D = BBox2D(min, max);

    // Loaded first, so that the main window applies the options of this load.
    ConfigManager::instance()->load(false);
    SystemPorts::mainWindow().slotApplyOptions();

    HeightModelPort& heights = SystemPorts::heightModel();
    // The old parts go before the new base path and descriptor are set, so heights of the previous
    // product do not mix with the new ones. A null HEIGHTBASE counts as empty text and leaves the
    // installation folder itself as the base.
    heights.clearParts();
    heights.setBasePath(
        fileName(installDir + QLatin1Char('/') +
                 toSlashes(QString::fromLocal8Bit(HEIGHTBASE.get() ? HEIGHTBASE.get() : ""))));
    // A failure only brings up a warning; routing, features and the user database are still
    // switched to the product.
    if (!heights.readDescriptor(HEIGHTMAP.get() ? HEIGHTMAP.get() : ""))
        Prompt::warning(nullptr, tr("Fehler"), tr("Kann Profildaten nicht laden."));

    RoutingPort& routing = SystemPorts::routing();
    // The two texts are joined without a separator, so one of them has to supply the slash.
    routing.setMarkerPath(getCommonAppDataDir() + getRoutingMarkerPath());
    routing.setMarkerOffset(ROUTINGMARKEROFFSET2D.x, ROUTINGMARKEROFFSET2D.y);
    routing.setMarkerSize(ROUTINGMARKERSIZE2D);
    routing.setLabelFontSize(ROUTINGMARKERFONTSIZE);
    routing.setLabelRect(ROUTINGMARKERFONTRECTX, ROUTINGMARKERFONTRECTY, ROUTINGMARKERFONTRECTWIDTH,
                         ROUTINGMARKERFONTRECTHEIGHT);
    routing.setUseStreetType(ROUTINGUSESTREETTYPE);

    SystemPorts::features().reload();
    SystemPorts::geoObjects().updateProjection();
    UserDatabase::instance()->setProduct(PRODUCT);
}
