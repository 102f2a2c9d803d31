// The demo product around a real OpenStreetMap extract: the grid and area
// from the extract, the generated terrain over that area, the extract's
// vector features, and the program files every product of the demo has.

#include "coords/CoordManager.h"
#include "terrain/demo/DemoTerrain.h"
#include "tools/demodata/DemoData.h"
#include "tools/featuredb/FeatureDbBuilder.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace demo {

namespace {

// The square area of whole kilometres around the nodes' grid positions.
bool areaAround(const featuredb::OsmData& data, Area& area, QString* error) {
    if (!featuredb::gridForData(data, area.coordSystem, area.zone, error)) return false;
    CoordManager coords;
    double west = 1e300, south = 1e300, east = -1e300, north = -1e300;
    for (const auto& [id, node] : data.nodes) {
        const P2D p = coords.convertGeoToSystem(node.lon, node.lat, area.coordSystem, area.zone);
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return fail(error, QString::fromUtf8("Der Knoten %1 bei %2° Länge und %3° Breite liegt außerhalb "
                                                 "des Gitters.")
                                   .arg(id)
                                   .arg(QLocale(QLocale::German).toString(node.lon, 'f', 6),
                                        QLocale(QLocale::German).toString(node.lat, 'f', 6)));
        west = std::min(west, p.x), south = std::min(south, p.y);
        east = std::max(east, p.x), north = std::max(north, p.y);
    }
    const double extent = std::max(east - west, north - south) + 2 * kExtractMargin;
    const double side = std::max(kAreaEast - kAreaWest, std::ceil(extent / 1000.0) * 1000.0);
    area.west = std::floor((west + east - side) / 2);
    area.south = std::floor((south + north - side) / 2);
    area.east = area.west + side;
    area.north = area.south + side;
    return true;
}

// The extract's streets, places and addresses as the product's vector
// features, with the road graph's height gains on the generated terrain.
bool writeExtractFeatures(const QString& folder, const featuredb::OsmData& data, const Area& area,
                          QString* error) {
    DemoTerrainPlace place;
    place.box = BBox2D(P2D(area.west, area.south), P2D(area.east, area.north));
    featuredb::BuildOptions build;
    build.coordSystem = area.coordSystem;
    build.zone = area.zone;
    build.height = [place](double x, double y) { return place.height(x, y); };
    return featuredb::buildFeatures(data, folder, build, error);
}

// How large a kind of place is (0: no place to name a product after).
int placeRank(const std::string& place) {
    static const char* const kinds[] = {"hamlet", "neighbourhood", "quarter", "suburb", "village", "town", "city"};
    for (int i = 0; i < int(std::size(kinds)); ++i)
        if (place == kinds[i]) return i + 1;
    return 0;
}

std::string tagOf(const featuredb::Tags& tags, const char* key) {
    const auto it = tags.find(key);
    return it == tags.end() ? std::string() : it->second;
}

// The name of the extract's largest named place: by its kind, then by its
// population, then the lowest node id; else the file name without its
// extensions (".osm.pbf", ".osm.bz2", ".osm").
QString extractNameOf(const featuredb::OsmData& data, const QString& path) {
    QString best;
    int bestRank = 0;
    long long bestPopulation = -1;
    // The tagged nodes come in id order, each rebuilt as it is read.
    for (const featuredb::OsmNode& node : data.nodes.tagged()) {
        const int rank = placeRank(tagOf(node.tags, "place"));
        const QString name = QString::fromStdString(tagOf(node.tags, "name")).simplified();
        if (rank == 0 || name.isEmpty()) continue;
        bool ok = false;
        long long population = QString::fromStdString(tagOf(node.tags, "population")).remove(QLatin1Char(' ')).toLongLong(&ok);
        if (!ok) population = 0;
        if (rank > bestRank || (rank == bestRank && population > bestPopulation)) {
            best = name;
            bestRank = rank;
            bestPopulation = population;
        }
    }
    if (!best.isEmpty()) return best;
    QString name = QFileInfo(path).fileName();
    const qsizetype osm = name.indexOf(QStringLiteral(".osm"), 0, Qt::CaseInsensitive);
    if (osm > 0) name.truncate(osm);
    return name;
}

}  // namespace

bool generateExtractProduct(const QString& folder, const Options& given, QString* error) {
    featuredb::OsmData data;
    Options options = given;
    if (!featuredb::readOsmFile(options.osmExtract, data, error) || !areaAround(data, options.area, error))
        return false;
    options.extractName = extractNameOf(data, options.osmExtract);
    if (!QDir().mkpath(folder)) return fail(error, featuredb::messages::cannotCreateFolder(folder));
    using Part = bool (*)(const QString&, const Options&, QString*);
    // The parts of generateDemoData that do not place the invented town's
    // objects, in the same order.
    const Part parts[] = {
        writeProductFiles,
        writeTerrainFiles,
        writeStartCameras,
        writeScene3DFiles,
        writeSpeedProfiles,
        writeDefaultSignPicture,
        writeViewAidFiles,
        writeSearchIcons,
        writeView2DFiles,
        writeRouteFlags,
        writeSplashPicture,
        writeWindowFiles,
    };
    for (Part part : parts)
        if (!part(folder, options, error)) return false;
    return writeExtractFeatures(folder, data, options.area, error);
}

}  // namespace demo
