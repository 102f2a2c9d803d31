// The place-search database "Features/FeatureData2.dbc": the feature tables
// (empty, so that the cell statements over the second schema find nothing
// extra) and the search tables built from the places and addresses of the
// OSM data.
//
//   Ortsnamen    one row per place and postcode: place=* nodes; a node with
//                addr:city names a district of that place; addr:region gives
//                the addition (Zusatz); addr:postcode may list several
//                postcodes separated by ";"
//   Strassen     every street name of the ways and the addresses
//   Hausnummern  the distinct numbers with their suffix ("12a": 12, "a")
//   LCAdressen   nodes with addr:street and addr:housenumber
//   Laender      the one country of the data
// Texts are stored as Latin-1.

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "UtilsLib/SQLiteConnection.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "geometry/core/NumberText.h"
#include "render/streets/StreetShape.h"
#include "tools/featuredb/FeatureDbBuilder.h"
#include "UtilsLib/Latin1Text.h"

namespace featuredb {
namespace {

std::string tagOf(const Tags& tags, const char* key) {
    const auto it = tags.find(key);
    return it == tags.end() ? std::string() : it->second;
}

int placeWeight(const std::string& place) {
    if (place == "city") return 10000;
    if (place == "town") return 1000;
    if (place == "village") return 100;
    if (place == "suburb" || place == "quarter" || place == "neighbourhood") return 50;
    if (place == "hamlet" || place == "isolated_dwelling" || place == "locality") return 10;
    return 0;
}

// The postcodes of a ";"-list; parts that are no number are left out.
std::vector<int> postcodesOf(const std::string& text) {
    std::vector<int> out;
    for (const QString& part : QString::fromStdString(text).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int v = part.trimmed().toInt(&ok);
        if (ok && v >= 0) out.push_back(v);
    }
    return out;
}

struct PlaceRow {
    int id = 0;
    std::string name, district, addition;  // Latin-1
    int postcode = 0;
    int lat = 0, lon = 0;
    int weight = 0;
    std::uint32_t tree = 0;
};

int micro(double degrees) { return static_cast<int>(std::lround(degrees * 1e6)); }

}  // namespace

std::string madeUpName(int i, int salt) {
    // Syllables of three Latin-1 letters: a name of four of them is one
    // digit each of a scrambled i in base 32, so distinct i give distinct
    // names, and the names spread over the alphabet.
    static const char* const syllables[32] = {
        "ber", "dor", "hei", "lin", "mar", "neu", "ost", "rot", "alt", "bur", "fel",
        "gra", "hof", "kir", "lau", "mit", "nie", "pfa", "rei", "sta", "tan", "wal",
        "zel", "ebe", "kal", "vik", "ska", "und", "\xFC" "be", "gr\xFC", "h\xF6l", "\xE4rn"};
    const std::uint32_t u = std::uint32_t(i);
    const std::uint32_t j = (u * 797161u + (salt ? 524309u : 12345u)) & 0xFFFFFu;
    std::string name;
    for (int d = 0; d < 4; ++d) name += syllables[(j >> (5 * d)) & 31u];
    const unsigned char first = static_cast<unsigned char>(name[0]);
    name[0] = static_cast<char>(first >= 0xE0 ? first - 0x20 : std::toupper(first));
    if (u >> 20) name += " " + std::to_string(u >> 20);
    if (salt) {
        static const char* const kinds[8] = {"stra\xDF" "e", "weg", "gade", "vej", "allee", "ring", "platz", "gasse"};
        name += kinds[(u * 5u) % 8u];
    }
    return name;
}

P2D extraPlaceAt(int i, const BBox2D& root) {
    const double fx = ((std::int64_t(i) * 7919) % 1000) / 1000.0,
                 fy = ((std::int64_t(i) * 104729) % 1000) / 1000.0;
    return P2D(root.min.x + fx * root.width(), root.min.y + fy * root.height());
}

int extraPostcode(int i) { return 20000 + i % 70000; }

std::vector<ExtraPlace> extraPlacesOf(const BBox2D& root, const BuildOptions& options,
                                      const std::function<std::uint32_t(const P2D&)>& treeIdOf) {
    std::vector<ExtraPlace> extra(size_t(std::max(options.extraPlaces, 0)));
    const CoordManager coords;
    for (int i = 0; i < int(extra.size()); ++i) {
        ExtraPlace& e = extra[size_t(i)];
        e.name = options.madeUpNames ? madeUpName(i, 0) : "Weiler " + std::to_string(i + 1);
        if (options.madeUpNames) e.street = madeUpName(i, 1);
        e.grid = extraPlaceAt(i, root);
        e.geo = coords.convertSystemToGeo(e.grid.x, e.grid.y, options.coordSystem, options.zone);
        e.tree = treeIdOf(e.grid);
        e.postcode = extraPostcode(i);
    }
    return extra;
}

bool writeExtraAreas(SQLiteConnection* db, const BuildOptions& options, const std::vector<ExtraPlace>& extra) {
    if (!options.madeUpNames || extra.empty()) return true;
    auto maxOf = [&](const char* sql) {
        std::unique_ptr<SQLDataSet> rows(db->query(sql));
        return rows && !rows->isEof() ? rows->getInt(0) : 0;
    };
    const int firstArea = std::max(maxOf("SELECT MAX(AreaID) FROM AdminBndy"),
                                   maxOf("SELECT MAX(AdminBndyID) FROM AdminBndy")) + 1;
    const int firstName = std::max(maxOf("SELECT MAX(NameID) FROM StreetNames"), 1) + 1;
    const int firstSegment = maxOf("SELECT MAX(ID) FROM FeatureStreet") + 1;
    std::unique_ptr<SQLPreparedCommand> area(db->prepare("INSERT INTO AdminBndy VALUES (?,?,?,?)"));
    std::unique_ptr<SQLPreparedCommand> code(db->prepare("INSERT INTO PLZ VALUES (?,?,?,?,?)"));
    std::unique_ptr<SQLPreparedCommand> name(db->prepare("INSERT INTO StreetNames VALUES (?,?)"));
    // Made-up streets are searched but never drawn: no cell, no shape.
    std::unique_ptr<SQLPreparedCommand> segment(db->prepare(
        "INSERT INTO FeatureStreet (ID, NameID, LeftStartNumber, LeftEndNumber, RightStartNumber, RightEndNumber, "
        "LeftArea, RightArea, X, Y, LeftPostalCode, RightPostalCode, Flags, Flags2, TreeID) "
        "VALUES (?,?,1,99,2,98,?,?,?,?,?,?,0,0,0)"));
    if (!area || !code || !name || !segment) return false;
    for (int i = 0; i < int(extra.size()); ++i) {
        const ExtraPlace& e = extra[size_t(i)];
        const P2D& geo = e.geo;
        const int areaId = firstArea + i;
        area->reset();
        area->bindInt(0, areaId);
        area->bindInt(1, areaId);
        area->bindText(2, e.name.c_str());
        area->bindInt(3, i % 3 ? 4 : 5);
        code->reset();
        code->bindInt(0, areaId);
        code->bindInt(1, e.postcode);
        code->bindDouble(2, geo.x);
        code->bindDouble(3, geo.y);
        code->bindInt64(4, e.tree);
        name->reset();
        name->bindInt(0, firstName + i);
        name->bindText(1, e.street.c_str());
        segment->reset();
        const int values[] = {firstSegment + i, firstName + i, areaId, areaId};
        for (int v = 0; v < 4; ++v) segment->bindInt(v, values[v]);
        segment->bindDouble(4, geo.x);
        segment->bindDouble(5, geo.y);
        segment->bindInt(6, e.postcode);
        segment->bindInt(7, e.postcode);
        if (!area->execute() || !code->execute() || !name->execute() || !segment->execute()) return false;
    }
    return true;
}

bool buildSearchTables(const OsmData& data, const std::map<std::int64_t, P2D>& grid, const BBox2D& root,
                       int defLevel, const QString& productFolder, const BuildOptions& options,
                       const std::vector<ExtraPlace>& extra, QString* error) {
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        return false;
    };
    const QString path = QDir(productFolder).filePath(QStringLiteral("Features/FeatureData2.dbc"));
    const QString temp = path + QStringLiteral(".tmp");
    FeatureManager builder(false);
    builder.setBBox(root);
    if (!builder.createDatabase(temp)) return fail(QStringLiteral("cannot create %1").arg(path));
    SQLiteConnection* db = builder.connection();
    prepareBulkWrite(db);
    const char* tables[] = {
        "CREATE TABLE Ortsnamen (ID INTEGER PRIMARY KEY, Ortsname TEXT, Ortsteil TEXT, Zusatz TEXT, PLZ "
        "INTEGER, "
        "Lat INTEGER, Lon INTEGER, HCount INTEGER, TreeID INTEGER, Land INTEGER)",
        "CREATE TABLE Strassen (ID INTEGER PRIMARY KEY, Name TEXT)",
        "CREATE TABLE LCAdressen (ID INTEGER PRIMARY KEY, Lat INTEGER, Lon INTEGER, StrassenID INTEGER, "
        "OrtsID INTEGER, HNrID INTEGER, TreeID INTEGER)",
        "CREATE TABLE Hausnummern (ID INTEGER PRIMARY KEY, Hausnummer INTEGER, Hausnummerzusatz TEXT)",
        "CREATE TABLE Laender (ID INTEGER PRIMARY KEY, Name TEXT)",
        "BEGIN"};
    // Made once the rows are in: sorting them at once is much faster than
    // growing each index row by row.
    const char* indexes[] = {
        "CREATE INDEX OrtsnamenName ON Ortsnamen (Ortsname)",
        "CREATE INDEX OrtsnamenTeil ON Ortsnamen (Ortsteil)",
        "CREATE INDEX OrtsnamenPLZ ON Ortsnamen (PLZ)",
        "CREATE INDEX OrtsnamenHCount ON Ortsnamen (HCount)",
        "CREATE INDEX OrtsnamenTree ON Ortsnamen (TreeID)",
        "CREATE INDEX StrassenName ON Strassen (Name)",
        "CREATE INDEX LCAdressenStrasse ON LCAdressen (StrassenID)",
        "CREATE INDEX LCAdressenOrt ON LCAdressen (OrtsID)",
        "CREATE INDEX LCAdressenTree ON LCAdressen (TreeID)",
        "CREATE INDEX HausnummernNummer ON Hausnummern (Hausnummer)"};
    for (const char* sql : tables)
        if (!db->execute(sql)) return fail(QStringLiteral("cannot create the search tables"));
    db->execute("INSERT INTO Laender VALUES (1, 'Deutschland')");

    // Places.
    std::vector<PlaceRow> places;
    for (const auto& [id, n] : data.nodes) {
        const int weight = placeWeight(tagOf(n.tags, "place"));
        const std::string name = tagOf(n.tags, "name");
        const auto g = grid.find(id);
        if (weight == 0 || name.empty() || g == grid.end()) continue;
        PlaceRow row;
        const std::string city = tagOf(n.tags, "addr:city");
        if (!city.empty() && city != name) {
            row.name = latin1Of(city);
            row.district = latin1Of(name);
        } else {
            row.name = latin1Of(name);
        }
        row.addition = latin1Of(tagOf(n.tags, "addr:region"));
        int population = 0;
        row.weight = kex::num::parseInt(tagOf(n.tags, "population"), population) && population > 0
                         ? population
                         : weight;
        row.lat = micro(n.lat);
        row.lon = micro(n.lon);
        row.tree = builder.treeIdAt(g->second.x, g->second.y, defLevel).code();
        std::vector<int> codes = postcodesOf(tagOf(n.tags, "addr:postcode"));
        if (codes.empty()) codes.push_back(0);
        for (int code : codes) {
            row.postcode = code;
            places.push_back(row);
        }
    }
    // The scale-up: numbered hamlets spread over the root box.
    places.reserve(places.size() + extra.size());
    for (int i = 0; i < int(extra.size()); ++i) {
        const ExtraPlace& e = extra[size_t(i)];
        PlaceRow row;
        row.name = e.name;
        row.postcode = e.postcode;
        row.lat = micro(e.geo.y);
        row.lon = micro(e.geo.x);
        row.weight = 1 + i % 97;
        row.tree = e.tree;
        places.push_back(std::move(row));
    }
    std::unique_ptr<SQLPreparedCommand> insertPlace(
        db->prepare("INSERT INTO Ortsnamen VALUES (?,?,?,?,?,?,?,?,?,1)"));
    int nextId = 1;
    for (PlaceRow& p : places) {
        p.id = nextId++;
        insertPlace->reset();
        insertPlace->bindInt(0, p.id);
        insertPlace->bindText(1, p.name.c_str());
        insertPlace->bindText(2, p.district.c_str());
        insertPlace->bindText(3, p.addition.c_str());
        insertPlace->bindInt(4, p.postcode);
        insertPlace->bindInt(5, p.lat);
        insertPlace->bindInt(6, p.lon);
        insertPlace->bindInt(7, p.weight);
        insertPlace->bindInt64(8, p.tree);
        if (!insertPlace->execute()) return fail(QStringLiteral("cannot write the places"));
    }

    // Street names of the ways and the addresses, numbered in name order.
    std::map<std::string, int> streets;
    for (const OsmWay& w : data.ways)
        if (streetTypeOf(w.tags) && !tagOf(w.tags, "name").empty())
            streets.emplace(latin1Of(tagOf(w.tags, "name")), 0);
    for (const auto& [id, n] : data.nodes) {
        (void)id;
        if (!tagOf(n.tags, "addr:street").empty() && !tagOf(n.tags, "addr:housenumber").empty())
            streets.emplace(latin1Of(tagOf(n.tags, "addr:street")), 0);
    }
    // The scale-up's streets are numbered among them in name order as well;
    // only the data's streets are looked up below, so only those keep their
    // ids in the map.
    std::vector<std::string> names;
    names.reserve(streets.size() + extra.size());
    for (const auto& entry : streets) names.push_back(entry.first);
    for (const ExtraPlace& e : extra)
        if (!e.street.empty()) names.push_back(e.street);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::unique_ptr<SQLPreparedCommand> insertStreet(db->prepare("INSERT INTO Strassen VALUES (?,?)"));
    int streetId = 1;
    for (const std::string& name : names) {
        const int id = streetId++;
        const auto known = streets.find(name);
        if (known != streets.end()) known->second = id;
        insertStreet->reset();
        insertStreet->bindInt(0, id);
        insertStreet->bindText(1, name.c_str());
        insertStreet->execute();
    }
    names.clear();
    names.shrink_to_fit();

    // The place rows of the addresses' cities (in row order), found in one
    // pass over the places.
    std::map<std::string, std::vector<const PlaceRow*>> rowsOfCity;
    for (const auto& [id, n] : data.nodes) {
        (void)id;
        if (!tagOf(n.tags, "addr:street").empty() && !tagOf(n.tags, "addr:housenumber").empty())
            rowsOfCity.emplace(latin1Of(tagOf(n.tags, "addr:city")), std::vector<const PlaceRow*>());
    }
    for (const PlaceRow& p : places) {
        const auto it = rowsOfCity.find(p.name);
        if (it != rowsOfCity.end()) it->second.push_back(&p);
    }

    // Addresses with their numbers.
    std::map<std::pair<int, std::string>, int> numbers;
    std::unique_ptr<SQLPreparedCommand> insertNumber(db->prepare("INSERT INTO Hausnummern VALUES (?,?,?)"));
    std::unique_ptr<SQLPreparedCommand> insertAddress(
        db->prepare("INSERT INTO LCAdressen VALUES (?,?,?,?,?,?,?)"));
    int addressId = 1;
    for (const auto& [id, n] : data.nodes) {
        const std::string street = tagOf(n.tags, "addr:street"), house = tagOf(n.tags, "addr:housenumber");
        const auto g = grid.find(id);
        if (street.empty() || house.empty() || g == grid.end()) continue;
        size_t digits = 0;
        while (digits < house.size() && house[digits] >= '0' && house[digits] <= '9' && digits < 9) ++digits;
        if (digits == 0) continue;
        const int number = std::stoi(house.substr(0, digits));
        const std::string suffix =
            latin1Of(QString::fromStdString(house.substr(digits)).trimmed().toStdString());
        auto [it, added] = numbers.emplace(std::make_pair(number, suffix), int(numbers.size()) + 1);
        if (added) {
            insertNumber->reset();
            insertNumber->bindInt(0, it->second);
            insertNumber->bindInt(1, number);
            insertNumber->bindText(2, suffix.c_str());
            insertNumber->execute();
        }
        // The place: same name and postcode without district first, then
        // any row of that name.
        const std::string city = latin1Of(tagOf(n.tags, "addr:city"));
        const std::vector<int> codes = postcodesOf(tagOf(n.tags, "addr:postcode"));
        int placeId = 0;
        for (const PlaceRow* row : rowsOfCity[city]) {
            const PlaceRow& p = *row;
            const bool codeFits = !codes.empty() && p.postcode == codes.front();
            if (codeFits && p.district.empty()) {
                placeId = p.id;
                break;
            }
            if (placeId == 0 || (codeFits && p.district.empty())) placeId = p.id;
        }
        insertAddress->reset();
        insertAddress->bindInt(0, addressId++);
        insertAddress->bindInt(1, micro(n.lat));
        insertAddress->bindInt(2, micro(n.lon));
        insertAddress->bindInt(3, streets[latin1Of(street)]);
        insertAddress->bindInt(4, placeId);
        insertAddress->bindInt(5, it->second);
        insertAddress->bindInt64(6, builder.treeIdAt(g->second.x, g->second.y, defLevel).code());
        insertAddress->execute();
    }
    insertPlace.reset();
    insertStreet.reset();
    insertNumber.reset();
    insertAddress.reset();
    for (const char* sql : indexes)
        if (!db->execute(sql)) return fail(QStringLiteral("cannot index the search tables"));
    if (!writeRoutingTables(db, data, grid, root, defLevel, options))
        return fail(QStringLiteral("cannot write the road graph"));
    if (!db->execute("COMMIT")) return fail(QStringLiteral("cannot write %1").arg(path));
    builder.closeDatabase();
    QFile::remove(path);
    if (!QFile::rename(temp, path)) return fail(QStringLiteral("cannot write %1").arg(path));
    return true;
}

bool writeAreaIndexes(SQLiteConnection* db) {
    const char* indexes[] = {"CREATE INDEX FeatureStreetWay ON FeatureStreet (OSM_Way_ID)",
                             "CREATE INDEX AdminBndyArea ON AdminBndy (AreaID)",
                             "CREATE INDEX AdminBndyName ON AdminBndy (Name)",
                             "CREATE INDEX PLZArea ON PLZ (AREA_ID)",
                             "CREATE INDEX PLZCode ON PLZ (PLZ)",
                             "CREATE INDEX FeatureStreetName ON FeatureStreet (NameID)",
                             "CREATE INDEX FeatureStreetTree ON FeatureStreet (TreeID)"};
    for (const char* sql : indexes)
        if (!db->execute(sql)) return false;
    return true;
}

bool writeAreaTables(SQLiteConnection* db, const OsmData& data, const std::map<std::int64_t, P2D>& grid,
                     const std::function<std::uint32_t(const P2D&)>& treeIdOf) {
    const char* tables[] = {
        "CREATE TABLE AdminBndy (AdminBndyID INTEGER PRIMARY KEY, AreaID INTEGER, Name TEXT, Typ INTEGER)",
        "CREATE TABLE PLZ (AREA_ID INTEGER, PLZ INTEGER, X REAL, Y REAL, TreeID INTEGER)",
        "CREATE TABLE FeatureStreet (ID INTEGER PRIMARY KEY, NameID INTEGER, LeftStartNumber INTEGER, "
        "LeftEndNumber INTEGER, RightStartNumber INTEGER, RightEndNumber INTEGER, LeftArea INTEGER, "
        "RightArea INTEGER, X REAL, Y REAL, LeftPostalCode INTEGER, RightPostalCode INTEGER, Flags INTEGER, "
        "Flags2 INTEGER, TreeID INTEGER, VecData BLOB, OSM_Way_ID INTEGER, startpoint_id INTEGER, "
        "endpoint_id INTEGER, "
        "s_lat REAL, s_lon REAL)"};
    for (const char* sql : tables)
        if (!db->execute(sql)) return false;
    // The country first, then one area per place (municipalities level 4,
    // districts level 5), each with its postcodes.
    db->execute("INSERT INTO AdminBndy VALUES (1, 1, 'Deutschland', 1)");
    std::unique_ptr<SQLPreparedCommand> area(db->prepare("INSERT INTO AdminBndy VALUES (?,?,?,?)"));
    std::unique_ptr<SQLPreparedCommand> code(db->prepare("INSERT INTO PLZ VALUES (?,?,?,?,?)"));
    std::unique_ptr<SQLPreparedCommand> poiArea(
        db->prepare("UPDATE FeaturePOI SET AREA_ID=? WHERE VanityCity=?"));
    if (!area || !code || !poiArea) return false;
    int next = 2;
    for (const auto& [id, n] : data.nodes) {
        const std::string place = tagOf(n.tags, "place");
        const std::string name = tagOf(n.tags, "name");
        const auto g = grid.find(id);
        if (placeWeight(place) == 0 || name.empty() || g == grid.end()) continue;
        const bool district = place == "suburb" || place == "quarter" || place == "neighbourhood";
        const int areaId = next++;
        const std::string latin = latin1Of(name);
        area->reset();
        area->bindInt(0, areaId);
        area->bindInt(1, areaId);
        area->bindText(2, latin.c_str());
        area->bindInt(3, district ? 5 : 4);
        area->execute();
        for (int postcode : postcodesOf(tagOf(n.tags, "addr:postcode"))) {
            code->reset();
            code->bindInt(0, areaId);
            code->bindInt(1, postcode);
            code->bindDouble(2, n.lon);
            code->bindDouble(3, n.lat);
            code->bindInt64(4, treeIdOf(g->second));
            code->execute();
        }
        if (!district) {
            poiArea->reset();
            poiArea->bindInt(0, areaId);
            poiArea->bindText(1, latin.c_str());
            poiArea->execute();
        }
    }

    // Street segments: one per named street, numbered from its addresses
    // (odd numbers on the left, even on the right) in the area of their
    // addr:city with their postcode.
    std::map<std::string, int> areaOfPlace;
    {
        std::unique_ptr<SQLDataSet> rows(db->query("SELECT Name, AreaID FROM AdminBndy WHERE Typ = 4"));
        for (; rows && !rows->isEof(); rows->next(0))
            areaOfPlace.emplace(rows->getText(0) ? rows->getText(0) : "", rows->getInt(1));
    }
    struct Side {
        int low = 0, high = 0, postcode = 0, area = 0;
        void add(int n, int code, int a) {
            low = low ? std::min(low, n) : n;
            high = std::max(high, n);
            postcode = code;
            area = a;
        }
    };
    std::map<std::string, std::pair<Side, Side>> numbering;  // Latin-1 street name: left, right
    for (const auto& [id, n] : data.nodes) {
        (void)id;
        const std::string street = tagOf(n.tags, "addr:street"), house = tagOf(n.tags, "addr:housenumber");
        int number = 0;
        for (char c : house) {
            if (c < '0' || c > '9' || number > 100000) break;
            number = number * 10 + (c - '0');
        }
        if (street.empty() || number <= 0) continue;
        const std::vector<int> codes = postcodesOf(tagOf(n.tags, "addr:postcode"));
        const auto a = areaOfPlace.find(latin1Of(tagOf(n.tags, "addr:city")));
        auto& sides = numbering[latin1Of(street)];
        (number % 2 ? sides.first : sides.second)
            .add(number, codes.empty() ? 0 : codes.front(), a == areaOfPlace.end() ? 0 : a->second);
    }
    std::unique_ptr<SQLPreparedCommand> nameId(db->prepare("SELECT NameID FROM StreetNames WHERE Name = ?"));
    std::unique_ptr<SQLPreparedCommand> segment(
        db->prepare("INSERT INTO FeatureStreet VALUES (?,?,?,?,?,?,?,?,?,?,?,?,0,0,?,?,?,?,?,?,?)"));
    if (!nameId || !segment) return false;
    // Ways of route relations become one segment per piece between
    // junctions (nodes of more than one street), so that the segments of a
    // route meet at their end nodes; unnamed ones get NameID 0 and are never
    // searched.
    std::set<std::int64_t> routeWays;
    for (const OsmRelation& r : data.relations)
        if (tagOf(r.tags, "type") == "route")
            for (const OsmMember& m : r.members)
                if (m.type == 'w') routeWays.insert(m.ref);
    std::map<std::int64_t, int> useCount;
    for (const OsmWay& w : data.ways)
        if (streetTypeOf(w.tags))
            for (std::int64_t ref : std::set<std::int64_t>(w.nodes.begin(), w.nodes.end())) ++useCount[ref];
    int segmentId = 1;
    for (const OsmWay& w : data.ways) {
        const std::string name = latin1Of(tagOf(w.tags, "name"));
        const bool route = routeWays.count(w.id) != 0;
        // An extract cut out of a larger area may lack some nodes of a way.
        std::vector<std::int64_t> refs;
        for (std::int64_t ref : w.nodes)
            if (grid.count(ref)) refs.push_back(ref);
        if (!streetTypeOf(w.tags) || (name.empty() && !route) || refs.size() < 2) continue;
        int nid = 0;
        if (!name.empty()) {
            nameId->reset();
            nameId->bindText(0, name.c_str());
            std::unique_ptr<SQLDataSet> row(nameId->executeQuery());
            if (!row || row->isEof()) continue;
            nid = row->getInt(0);
        }
        // Piece ends: the way's ends and, on route ways, its junctions.
        std::vector<size_t> cuts{0};
        for (size_t i = 1; i + 1 < refs.size(); ++i)
            if (route && useCount[refs[i]] > 1) cuts.push_back(i);
        cuts.push_back(refs.size() - 1);
        const auto it = numbering.find(name);
        const Side left = it == numbering.end() ? Side() : it->second.first;
        const Side right = it == numbering.end() ? Side() : it->second.second;
        for (size_t c = 0; c + 1 < cuts.size(); ++c) {
            StreetShape shape;
            for (size_t i = cuts[c]; i <= cuts[c + 1]; ++i) {
                shape.addPoint(grid.at(refs[i]));
            }
            if (shape.pointCount() < 2) continue;
            const OsmNode& middle = data.nodes.at(refs[(cuts[c] + cuts[c + 1]) / 2]);
            const OsmNode& first = data.nodes.at(refs[cuts[c]]);
            const std::vector<std::uint8_t> blob = shape.toBlob();
            const P2D centre = shape.point(shape.pointCount() / 2);
            segment->reset();
            const int values[] = {segmentId++,
                                  nid,
                                  left.low,
                                  left.high,
                                  right.low,
                                  right.high,
                                  left.area ? left.area : right.area,
                                  right.area ? right.area : left.area};
            for (int i = 0; i < 8; ++i) segment->bindInt(i, values[i]);
            segment->bindDouble(8, middle.lon);
            segment->bindDouble(9, middle.lat);
            segment->bindInt(10, left.postcode ? left.postcode : right.postcode);
            segment->bindInt(11, right.postcode ? right.postcode : left.postcode);
            segment->bindInt64(12, treeIdOf(centre));
            segment->bindBlob(13, blob.data(), int(blob.size()));
            segment->bindInt64(14, w.id);
            segment->bindInt64(15, refs[cuts[c]]);
            segment->bindInt64(16, refs[cuts[c + 1]]);
            segment->bindDouble(17, first.lat);
            segment->bindDouble(18, first.lon);
            if (!segment->execute()) return false;
        }
    }
    return true;
}

}  // namespace featuredb
