// The vector features of the demo product: an invented town in the middle of
// the area, written as an OpenStreetMap file and built into the product's
// feature database. Everything is placed by fixed rules, so every run writes
// the same file.
//
// The town: a street grid with a one-way street, a ring road in four
// quarters, two diagonals from the grid to the ring, one street of every
// street type (paths, tracks, cycle ways, service roads, a pedestrian zone,
// residential, unclassified, tertiary, secondary and primary roads, a bypass,
// a brook, a railway), two parallel streets, an unconnected loop on an
// island, places with districts, POIs of three categories and two route
// relations: a cycle ring and a branched hiking route with a gap. Street
// names carry umlauts, an sharp s, an apostrophe, "%" and "_". Places and
// address nodes carry addr:* tags for the search tables.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "coords/CoordManager.h"
#include "geometry/core/NumberText.h"
#include "terrain/demo/DemoTerrain.h"
#include "tools/demodata/DemoData.h"
#include "tools/featuredb/FeatureDbBuilder.h"

namespace demo {
namespace {

using Tags = std::vector<std::pair<std::string, std::string>>;

std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string tagLines(const Tags& tags) {
    std::string out;
    for (const auto& [k, v] : tags) out += "    <tag k=\"" + escape(k) + "\" v=\"" + escape(v) + "\"/>\n";
    return out;
}

// Collects nodes (shared where two ways meet at the same grid point), ways
// and relations, the node and way ids counting up from 1, the relation ids
// from 101.
class Town {
public:
    explicit Town(double shiftEast)
        : cx_((kAreaWest + kAreaEast) / 2 + shiftEast), cy_((kAreaSouth + kAreaNorth) / 2) {}

    // A node at an offset in metres from the town centre.
    long long node(double dx, double dy, const Tags& tags = {}) {
        const std::pair<long long, long long> key(std::llround(dx * 100), std::llround(dy * 100));
        if (tags.empty()) {
            const auto it = shared_.find(key);
            if (it != shared_.end()) return it->second;
        }
        const long long id = static_cast<long long>(nodes_.size()) + 1;
        const P2D geo = coords_.convertSystemToGeo(cx_ + dx, cy_ + dy, csGK, kGKZone);
        nodes_.push_back("  <node id=\"" + std::to_string(id) + "\" version=\"1\" lat=\"" + kex::num::fixed(geo.y, 7) +
                         "\" lon=\"" + kex::num::fixed(geo.x, 7) + "\"" +
                         (tags.empty() ? "/>\n" : ">\n" + tagLines(tags) + "  </node>\n"));
        if (tags.empty()) shared_[key] = id;
        return id;
    }

    long long way(const std::vector<std::pair<double, double>>& points, const Tags& tags) {
        std::vector<long long> refs;
        for (const auto& [x, y] : points) refs.push_back(node(x, y));
        return wayOf(refs, tags);
    }

    long long wayOf(const std::vector<long long>& refs, const Tags& tags) {
        const long long id = static_cast<long long>(ways_.size()) + 1;
        std::string w = "  <way id=\"" + std::to_string(id) + "\" version=\"1\">\n";
        for (long long r : refs) w += "    <nd ref=\"" + std::to_string(r) + "\"/>\n";
        ways_.push_back(w + tagLines(tags) + "  </way>\n");
        return id;
    }

    void relation(const std::vector<long long>& wayIds, const Tags& tags) {
        // Relation ids of 1 or less are never routes.
        std::string r = "  <relation id=\"" + std::to_string(relations_.size() + 101) + "\" version=\"1\">\n";
        for (long long w : wayIds) r += "    <member type=\"way\" ref=\"" + std::to_string(w) + "\" role=\"\"/>\n";
        relations_.push_back(r + tagLines(tags) + "  </relation>\n");
    }

    std::string xml() const {
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\" generator=\"glidora-demodata\">\n";
        for (const std::string& s : nodes_) out += s;
        for (const std::string& s : ways_) out += s;
        for (const std::string& s : relations_) out += s;
        return out + "</osm>\n";
    }

private:
    double cx_, cy_;
    CoordManager coords_;
    std::map<std::pair<long long, long long>, long long> shared_;
    std::vector<std::string> nodes_, ways_, relations_;
};

Tags street(const char* highway, const std::string& name) {
    Tags t{{"highway", highway}};
    if (!name.empty()) t.emplace_back("name", name);
    return t;
}

// The town with its centre shiftEast metres east of the area's middle.
bool writeTownOsm(const QString& path, double shiftEast, QString* error) {
    Town town(shiftEast);
    // The grid: 6 x 6 streets 200 m apart.
    const int n = 6;
    const double half = (n - 1) * 100.0;
    const char* eastWest[] = {"Hauptstra\xC3\x9F" "e", "M\xC3\xBCllerweg", "St. Peter's Weg", "100%-Gasse",
                              "Weg_am_Bach", "\xC3\x84hrenfeldstra\xC3\x9F" "e"};
    const char* northSouth[] = {"Kirchgasse", "\xC3\x96lbergweg", "Lindenallee", "Schulstra\xC3\x9F" "e",
                                "Gartenweg", "Am Anger"};
    for (int i = 0; i < n; ++i) {
        std::vector<std::pair<double, double>> row, column;
        for (int j = 0; j < n; ++j) {
            row.emplace_back(-half + j * 200.0, -half + i * 200.0);
            column.emplace_back(-half + i * 200.0, -half + j * 200.0);
        }
        Tags ew = street("residential", eastWest[i]);
        if (i == 1) ew.emplace_back("oneway", "yes");
        town.way(row, ew);
        town.way(column, street(i % 2 ? "tertiary" : "unclassified", northSouth[i]));
    }

    // The ring road, one way in four quarters (nodes every 7.5 degrees).
    const double ring = 1500.0;
    std::vector<long long> quarters;
    for (int q = 0; q < 4; ++q) {
        std::vector<std::pair<double, double>> arc;
        for (int k = q * 12; k <= q * 12 + 12; ++k) {
            const double a = k * 7.5 * M_PI / 180.0;
            arc.emplace_back(std::round(ring * std::cos(a) * 100) / 100, std::round(ring * std::sin(a) * 100) / 100);
        }
        Tags t = street("primary", "Ringstra\xC3\x9F" "e");
        t.emplace_back("oneway", "yes");
        quarters.push_back(town.way(arc, t));
    }
    // Diagonals from the grid's corners to the ring at 45 and 225 degrees.
    const double d45 = std::round(ring * std::cos(M_PI / 4) * 100) / 100;
    town.way({{half, half}, {d45, d45}}, street("secondary", "Nordostdiagonale"));
    town.way({{-half, -half}, {-d45, -d45}}, street("secondary", "S\xC3\xBC" "dwestdiagonale"));

    // One street of each remaining type, south of the grid and beyond.
    const long long parkway =
        town.way({{-half, -half}, {-half - 200, -half - 300}, {-half - 400, -half - 350}}, street("footway", "Parkweg"));
    const long long track = town.way({{ring + 100, -200}, {ring + 600, -300}, {ring + 900, -700}}, street("track", ""));
    const long long cycleway =
        town.way({{half, -half}, {half + 300, -half - 200}, {d45 + 100, -d45}}, street("cycleway", "Radweg Ost"));
    town.way({{0, -half}, {0, -half - 150}}, street("service", ""));
    town.way({{-100, -100}, {100, -100}, {100, 100}}, street("pedestrian", "Marktplatz"));
    town.way({{ring + 400, -3000}, {ring + 500, 0}, {ring + 400, 3000}}, street("trunk", "Umgehung B 42"));
    town.way({{-4000, 2200}, {-1000, 1900}, {0, 1700}, {2000, 1900}, {4000, 2300}},
             {{"waterway", "river"}, {"name", "Glidbach"}});
    town.way({{-4000, -2600}, {0, -2500}, {4000, -2400}}, {{"railway", "rail"}, {"name", "Talbahn"}});
    // Two parallel streets 8 m apart.
    town.way({{-half - 600, 0}, {-half - 600, 600}}, street("residential", "Parallelweg West"));
    town.way({{-half - 592, 0}, {-half - 592, 600}}, street("residential", "Parallelweg Ost"));
    // An island in the brook: a loop connected to nothing.
    town.way({{-2000, 1960}, {-1900, 1960}, {-1900, 2010}, {-2000, 2010}, {-2000, 1960}},
             street("service", "Inselweg"));

    // Places and districts.
    // Addresses: districts name their place with addr:city, addr:region is
    // the place's addition, a place may have several postcodes.
    town.node(0, 0, {{"place", "town"}, {"name", "Glidorf"}, {"population", "4200"},
                     {"addr:postcode", "12345;12346"}, {"addr:region", "am Glidbach"}});
    town.node(0, 900, {{"place", "suburb"}, {"name", "Nordviertel"}, {"addr:city", "Glidorf"},
                       {"addr:postcode", "12345"}});
    town.node(0, -900, {{"place", "suburb"}, {"name", "S\xC3\xBC" "dstadt"}, {"addr:city", "Glidorf"},
                        {"addr:postcode", "12346"}});
    town.node(2600, 1200, {{"place", "village"}, {"name", "\xC3\x84hrenfeld"}, {"addr:postcode", "12350"}});
    town.node(-2600, -1500, {{"place", "hamlet"}, {"name", "Klein\xC3\xB6" "d"}, {"addr:postcode", "01067"}});
    town.node(3200, -1800, {{"place", "village"}, {"name", "\xC3\x9C" "berau"}, {"addr:postcode", "12360"}});

    // House numbers along the Hauptstraße (odd north, even south, one with
    // a suffix) and a few in the other streets.
    for (int k = 1; k <= 12; ++k) {
        const double x = -half + 20.0 + 30.0 * ((k - 1) / 2);
        const double y = -half + (k % 2 ? 12.0 : -12.0);
        town.node(x, y, {{"addr:street", eastWest[0]}, {"addr:housenumber", std::to_string(k)},
                         {"addr:postcode", "12346"}, {"addr:city", "Glidorf"}});
    }
    town.node(-half + 200.0, -half - 12.0, {{"addr:street", eastWest[0]}, {"addr:housenumber", "12a"},
                                            {"addr:postcode", "12346"}, {"addr:city", "Glidorf"}});
    for (int i = 1; i < 4; ++i)
        town.node(-half + 100.0, -half + i * 200.0 + 12.0, {{"addr:street", eastWest[i]}, {"addr:housenumber", "7"},
                                                            {"addr:postcode", "12345"}, {"addr:city", "Glidorf"}});

    // POIs of three categories.
    struct Poi {
        double x, y;
        const char* key;
        const char* value;
        const char* name;
        const char* street;
        const char* number;
    } pois[] = {
        {-40, 20, "amenity", "restaurant", "Zum L\xC3\xB6wen", "Hauptstra\xC3\x9F" "e", "3"},
        {150, -110, "amenity", "restaurant", "Trattoria Sole", "Marktplatz", "1"},
        {60, 120, "amenity", "cafe", "Caf\xC3\xA9 am Markt", "Marktplatz", "5"},
        {-320, 280, "amenity", "biergarten", "Lindengarten", "Lindenallee", "12"},
        {250, -290, "shop", "supermarket", "Frischmarkt", "Schulstra\xC3\x9F" "e", "20"},
        {-210, -60, "shop", "bakery", "B\xC3\xA4" "ckerei Korn", "Kirchgasse", "7"},
        {310, 90, "shop", "bakery", "Backstube Ost", "Gartenweg", "2"},
        {20, -40, "tourism", "museum", "Heimatmuseum", "Marktplatz", "2"},
        {-1200, 1300, "tourism", "viewpoint", "Glidblick", "", ""},
        {-110, 190, "leisure", "playground", "Spielplatz am Anger", "Am Anger", ""},
    };
    for (const Poi& p : pois) {
        Tags t{{p.key, p.value}, {"name", p.name}};
        if (*p.street) t.emplace_back("addr:street", p.street);
        if (*p.number) t.emplace_back("addr:housenumber", p.number);
        t.emplace_back("addr:city", "Glidorf");
        town.node(p.x, p.y, t);
    }

    // A cycle ring over the ring road.
    town.relation(quarters, {{"type", "route"}, {"route", "bicycle"}, {"network", "rcn"}, {"ref", "GR"},
                             {"name", "Glidorfer Ring"}, {"from", "Glidorf"}, {"to", "Glidorf"},
                             {"operator", "Verkehrsverein"}, {"osmc:symbol", "red:white:red_bar"}});
    // A hiking route: a main line, a branch from its middle and a piece
    // beyond a gap.
    const long long a = town.way({{-3500, 0}, {-3000, 300}, {-2500, 500}}, street("path", ""));
    const long long b = town.way({{-2500, 500}, {-2000, 700}}, street("path", ""));
    const long long c = town.way({{-3000, 300}, {-3100, 900}}, street("path", ""));
    const long long d = town.way({{-1900, 760}, {-1500, 900}}, street("path", ""));
    town.relation({a, b, c, d}, {{"type", "route"}, {"route", "hiking"}, {"network", "lwn"}, {"ref", "BW"},
                                 {"name", "Bachweg"}, {"name:de", "B"}, {"description", "Am Glidbach entlang"},
                                 {"symbol", "blauer Punkt"}});
    // One relation of each other route type over ways of the town.
    town.relation({cycleway}, {{"type", "route"}, {"route", "bicycle"}, {"network", "ncn"}, {"ref", "D9"},
                               {"name", "Radfernweg D9"}});
    town.relation({parkway}, {{"type", "route"}, {"route", "hiking"}, {"network", "nwn"}, {"ref", "E1"},
                              {"name", "Fernwanderweg E1"}});
    town.relation({track}, {{"type", "route"}, {"route", "hiking"}, {"network", "rwn"}, {"ref", "TW"},
                            {"name", "Talweg"}});
    town.relation({c}, {{"type", "route"}, {"route", "mtb"}, {"ref", "MTB"}, {"name", "Trailrunde"}});
    // The country, as an extract of a town holds it: its boundary relation
    // without the far-away ways of its border.
    town.relation({}, {{"type", "boundary"}, {"boundary", "administrative"}, {"admin_level", "2"},
                       {"name", "Deutschland"}, {"ISO3166-1", "DE"}});
    return writeBytes(path, QByteArray::fromStdString(town.xml()), error);
}

}  // namespace

bool writeFeatureOsm(const QString& path, const Options& options, QString* error) {
    (void)options;
    return writeTownOsm(path, 0.0, error);
}

bool writeFeatureFiles(const QString& folder, const Options& options, QString* error) {
    return writeShiftedFeatureFiles(folder, options, 0.0, error);
}

bool writeShiftedFeatureFiles(const QString& folder, const Options& options, double shiftEast,
                              QString* error) {
    (void)options;
    const QString osm = QDir(folder).filePath(QLatin1String(kFeatureOsm));
    if (!writeTownOsm(osm, shiftEast, error)) return false;
    featuredb::OsmData data;
    featuredb::BuildOptions build;
    build.coordSystem = csGK;
    build.zone = kGKZone;
    build.height = demoHillHeight;
    return featuredb::readOsmFile(osm, data, error) && featuredb::buildFeatures(data, folder, build, error);
}

}  // namespace demo
