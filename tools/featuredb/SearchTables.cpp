// The place-search database "Features/FeatureData2.dbc": the feature tables
// (empty, so that the cell statements over the second schema find nothing
// extra) and the search tables built from the places and addresses of the
// OSM data.
//
//   Ortsnamen    one row per place and postcode: place=* nodes; a node with
//                addr:city names a district of that place; addr:region gives
//                the addition (Zusatz); addr:postcode may list several
//                postcodes separated by ";"
//                the addr:city names (with addr:suburb as district) that
//                name no place become places of their own, one row per
//                postcode of their addresses; named place areas (closed
//                ways, multipolygons, administrative boundaries below the
//                state) without a place node of their name become places
//   Strassen     every street name of the ways and the addresses
//   Hausnummern  the distinct numbers with their suffix ("12a": 12, "a");
//                number 0 stands for a street without a number
//   LCAdressen   nodes with addr:street and addr:housenumber, and one row
//                without number for each named street in each place where
//                it has no address
//   Laender      the countries of the places: a place's addr:country or
//                is_in:country, else the country boundary that holds it,
//                else the extract's country (the one that the ISO codes of
//                its boundaries name); row 0 (no name) for none known
// The place of an address is the one its addr:city / addr:suburb names;
// without them, and for a street, the place of the smallest area that
// holds it, else the most local place node near enough for its kind, else
// the nearest place of all (a street first takes the place of its nearest
// address). Texts are stored as Latin-1.

#include <QDir>
#include <QFile>

#include <malloc.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "UtilsLib/SQLiteConnection.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "geometry/core/NumberText.h"
#include "render/streets/StreetShape.h"
#include "tools/featuredb/FeatureDbBuilder.h"
#include "tools/featuredb/BuildMessages.h"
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
    int country = 0;  // Laender row, 0: none known
    std::uint32_t tree = 0;
    P2D at;  // grid
};

int micro(double degrees) { return static_cast<int>(std::lround(degrees * 1e6)); }

// A street name as it is searched: Latin-1, without blanks around it or
// doubled inside (" Istedgade" is "Istedgade").
std::string streetNameOf(const std::string& utf8) {
    return latin1Of(QString::fromStdString(utf8).simplified().toStdString());
}

// How far from a place node the addresses and streets around it still
// belong to it (metres), and how local the place is (0: most local).
double reachOf(const std::string& place) {
    if (place == "city") return 15000;
    if (place == "town") return 6000;
    if (place == "village") return 3000;
    if (place == "suburb" || place == "quarter") return 2000;
    if (place == "neighbourhood" || place == "hamlet" || place == "isolated_dwelling" || place == "locality")
        return 1000;
    return 0;
}
int localRank(const std::string& place) {
    if (place == "city") return 4;
    if (place == "town") return 3;
    if (place == "village") return 2;
    if (place == "suburb" || place == "quarter") return 1;
    return 0;
}

// A named area: the edges of its rings (in no particular order, so that a
// multipolygon need not be assembled: a point is inside when a ray from it
// crosses an odd number of them).
struct PlaceArea {
    std::string name;  // UTF-8
    std::string kind;  // place=* or "" for a boundary
    int adminLevel = 0;
    std::vector<std::pair<P2D, P2D>> edges;
    BBox2D box;
    double lat = 0, lon = 0;  // sums over the ring nodes
    size_t row = 0;           // index into the place rows

    bool contains(const P2D& p) const {
        if (!box.contains(p)) return false;
        bool inside = false;
        for (const auto& [a, b] : edges)
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x)) inside = !inside;
        return inside;
    }
    double size() const { return box.width() * box.height(); }
};

// Adds the edges of a node list; false when a node has no position or the
// ring does not close.
bool addRing(PlaceArea& area, const std::vector<std::int64_t>& refs, const OsmData& data,
             const GridPositions& grid) {
    if (refs.size() < 4 || refs.front() != refs.back()) return false;
    for (size_t i = 0; i + 1 < refs.size(); ++i) {
        const auto a = grid.find(refs[i]), b = grid.find(refs[i + 1]);
        const auto n = data.nodes.find(refs[i]);
        if (a == grid.end() || b == grid.end() || n == data.nodes.end()) return false;
        area.lat += n->second.lat;
        area.lon += n->second.lon;
        area.edges.emplace_back(a->second, b->second);
        if (area.edges.size() == 1) area.box = BBox2D(a->second, a->second);
        area.box.add(b->second);
    }
    return true;
}

// Whether the tags name an area that is a place: place=* with a name, or
// an administrative boundary below the state (admin_level 5 and more).
bool placeAreaTags(const Tags& tags, PlaceArea& area) {
    area.name = tagOf(tags, "name");
    if (area.name.empty()) return false;
    area.kind = tagOf(tags, "place");
    if (reachOf(area.kind) > 0) return true;
    area.kind.clear();
    if (tagOf(tags, "boundary") != "administrative") return false;
    return kex::num::parseInt(tagOf(tags, "admin_level"), area.adminLevel) && area.adminLevel >= 5;
}

// The areas whose tags `accept` takes: closed ways, and multipolygons and
// boundaries whose rings the data holds whole.
std::vector<PlaceArea> areasOf(const OsmData& data, const GridPositions& grid,
                               const std::function<bool(const Tags&, PlaceArea&)>& accept) {
    std::vector<PlaceArea> out;
    for (const OsmWay& w : data.ways) {
        PlaceArea area;
        if (accept(w.tags, area) && addRing(area, w.nodes, data, grid)) out.push_back(std::move(area));
    }
    std::map<std::int64_t, const OsmWay*> ways;
    for (const OsmWay& w : data.ways) ways.emplace(w.id, &w);
    for (const OsmRelation& r : data.relations) {
        const std::string type = tagOf(r.tags, "type");
        PlaceArea area;
        if ((type != "multipolygon" && type != "boundary") || !accept(r.tags, area)) continue;
        // The rings of the outer and inner ways, joined end to end: an
        // extract that cuts the area leaves it out.
        std::vector<std::vector<std::int64_t>> open;
        bool complete = true;
        for (const OsmMember& m : r.members) {
            if (m.type != 'w' || (m.role != "outer" && m.role != "inner" && !m.role.empty())) continue;
            const auto w = ways.find(m.ref);
            if (w == ways.end() || w->second->nodes.size() < 2) {
                complete = false;
                break;
            }
            open.push_back(w->second->nodes);
        }
        while (complete && !open.empty()) {
            std::vector<std::int64_t> ring = std::move(open.back());
            open.pop_back();
            while (ring.front() != ring.back()) {
                auto next = std::find_if(open.begin(), open.end(), [&](const std::vector<std::int64_t>& o) {
                    return o.front() == ring.back() || o.back() == ring.back();
                });
                if (next == open.end()) break;
                if (next->front() != ring.back()) std::reverse(next->begin(), next->end());
                ring.insert(ring.end(), next->begin() + 1, next->end());
                open.erase(next);
            }
            complete = addRing(area, ring, data, grid);
        }
        if (complete && !area.edges.empty()) out.push_back(std::move(area));
    }
    return out;
}

std::vector<PlaceArea> placeAreasOf(const OsmData& data, const GridPositions& grid) {
    return areasOf(data, grid, placeAreaTags);
}

// --- Countries ---------------------------------------------------------------------

// The German name of an ISO 3166-1 code (either case) or of a country's
// common English or own name; the code itself, upper case, where the table
// has none. Another text is taken as the name it is.
std::string countryNameOf(const std::string& utf8) {
    static const std::map<std::string, const char*> names = {
        {"AD", "Andorra"}, {"AL", "Albanien"}, {"AT", "\xC3\x96sterreich"}, {"BA", "Bosnien und Herzegowina"},
        {"BE", "Belgien"}, {"BG", "Bulgarien"}, {"BY", "Belarus"}, {"CA", "Kanada"}, {"CH", "Schweiz"},
        {"CY", "Zypern"}, {"CZ", "Tschechien"}, {"DE", "Deutschland"}, {"DK", "D\xC3\xA4nemark"},
        {"EE", "Estland"}, {"ES", "Spanien"}, {"FI", "Finnland"}, {"FO", "F\xC3\xA4r\xC3\xB6""er"},
        {"FR", "Frankreich"}, {"GB", "Vereinigtes K\xC3\xB6nigreich"}, {"GR", "Griechenland"},
        {"HR", "Kroatien"}, {"HU", "Ungarn"}, {"IE", "Irland"}, {"IS", "Island"}, {"IT", "Italien"},
        {"LI", "Liechtenstein"}, {"LT", "Litauen"}, {"LU", "Luxemburg"}, {"LV", "Lettland"}, {"MC", "Monaco"},
        {"MD", "Moldau"}, {"ME", "Montenegro"}, {"MK", "Nordmazedonien"}, {"MT", "Malta"},
        {"NL", "Niederlande"}, {"NO", "Norwegen"}, {"PL", "Polen"}, {"PT", "Portugal"}, {"RO", "Rum\xC3\xA4nien"},
        {"RS", "Serbien"}, {"RU", "Russland"}, {"SE", "Schweden"}, {"SI", "Slowenien"}, {"SK", "Slowakei"},
        {"SM", "San Marino"}, {"TR", "T\xC3\xBCrkei"}, {"UA", "Ukraine"}, {"US", "Vereinigte Staaten"},
        {"VA", "Vatikanstadt"}, {"XK", "Kosovo"}};
    // Names that extracts give in English or in the country's language.
    static const std::map<QString, const char*> codesOfNames = {
        {QStringLiteral("austria"), "AT"},       {QStringLiteral("belgium"), "BE"},
        {QStringLiteral("czechia"), "CZ"},       {QStringLiteral("denmark"), "DK"},
        {QStringLiteral("danmark"), "DK"},       {QStringLiteral("france"), "FR"},
        {QStringLiteral("germany"), "DE"},       {QStringLiteral("italy"), "IT"},
        {QStringLiteral("italia"), "IT"},        {QStringLiteral("luxembourg"), "LU"},
        {QStringLiteral("netherlands"), "NL"},   {QStringLiteral("nederland"), "NL"},
        {QStringLiteral("norway"), "NO"},        {QStringLiteral("norge"), "NO"},
        {QStringLiteral("poland"), "PL"},        {QStringLiteral("polska"), "PL"},
        {QStringLiteral("spain"), "ES"},         {QStringLiteral("espa\u00F1a"), "ES"},
        {QStringLiteral("sweden"), "SE"},        {QStringLiteral("sverige"), "SE"},
        {QStringLiteral("switzerland"), "CH"},   {QStringLiteral("suisse"), "CH"},
        {QStringLiteral("united kingdom"), "GB"}, {QStringLiteral("united states"), "US"}};
    QString text = QString::fromStdString(utf8).trimmed();
    if (const auto named = codesOfNames.find(text.toLower()); named != codesOfNames.end())
        text = QString::fromLatin1(named->second);
    if (text.size() != 2 || !text[0].isLetter() || !text[1].isLetter()) return text.toStdString();
    const std::string code = text.toUpper().toStdString();
    const auto it = names.find(code);
    return it == names.end() ? code : it->second;
}

// The countries of the data: the areas of its country boundaries and the
// country of the extract as a whole (the one country that its boundaries'
// ISO codes name); the place rows refer to them by number (1 on, 0: none).
class Countries {
public:
    Countries(const OsmData& data, const GridPositions& grid) {
        // Country boundaries: their name in German where they give one.
        auto countryTags = [](const Tags& tags, PlaceArea& area) {
            if (tagOf(tags, "boundary") != "administrative" || tagOf(tags, "admin_level") != "2") return false;
            area.name = tagOf(tags, "name:de");
            if (area.name.empty()) area.name = tagOf(tags, "name");
            return !area.name.empty();
        };
        areas_ = areasOf(data, grid, countryTags);
        std::sort(areas_.begin(), areas_.end(),
                  [](const PlaceArea& a, const PlaceArea& b) { return a.size() < b.size(); });
        for (PlaceArea& a : areas_) a.row = size_t(idOf(a.name));
        // The extract's country: every ISO code of its boundaries (a
        // country's own, a subdivision's "DK-84") names the same one.
        std::map<std::string, std::string> named;  // code: the name of its boundary
        std::set<std::string> codes;
        auto note = [&](const Tags& tags) {
            for (const char* key : {"ISO3166-1", "ISO3166-1:alpha2"}) {
                const std::string code = QString::fromStdString(tagOf(tags, key)).trimmed().toUpper().toStdString();
                if (code.size() != 2) continue;
                codes.insert(code);
                PlaceArea area;
                if (countryTags(tags, area)) named.emplace(code, area.name);
            }
            const std::string sub = tagOf(tags, "ISO3166-2");
            if (sub.size() > 3 && sub[2] == '-')
                codes.insert(QString::fromStdString(sub.substr(0, 2)).toUpper().toStdString());
        };
        for (const OsmRelation& r : data.relations) note(r.tags);
        for (const OsmWay& w : data.ways) note(w.tags);
        if (codes.size() == 1) {
            const auto it = named.find(*codes.begin());
            extract_ = idOf(it != named.end() ? it->second : countryNameOf(*codes.begin()));
        }
    }

    // The country of a place: its own tags, the smallest country boundary
    // that holds it, the extract's country; 0 when none is known.
    int of(const Tags* tags, const P2D& at) {
        if (tags)
            for (const char* key : {"addr:country", "is_in:country_code", "is_in:country"})
                if (const std::string value = tagOf(*tags, key); !value.empty()) return idOf(countryNameOf(value));
        for (const PlaceArea& a : areas_)
            if (a.contains(at)) return int(a.row);
        return extract_;
    }
    int extract() const { return extract_; }
    // The names (Latin-1) in the order of their numbers.
    const std::vector<std::string>& names() const { return names_; }

private:
    int idOf(const std::string& utf8) {
        const std::string latin1 = latin1Of(utf8);
        if (latin1.empty()) return 0;
        const auto it = std::find(names_.begin(), names_.end(), latin1);
        if (it != names_.end()) return int(it - names_.begin()) + 1;
        names_.push_back(latin1);
        return int(names_.size());
    }

    std::vector<PlaceArea> areas_;
    std::vector<std::string> names_;
    int extract_ = 0;
};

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

int postcodeLengthOf(const OsmData& data, int extraPlaces) {
    int longest = extraPlaces > 0 ? int(std::to_string(extraPostcode(extraPlaces - 1)).size()) : 0;
    for (const OsmNode& n : data.nodes.tagged()) {
        const std::string text = tagOf(n.tags, "addr:postcode");
        if (text.empty()) continue;
        // As postcodesOf reads the list: the parts that are numbers, with
        // their leading zeros ("01067" is five digits, "1050" four).
        for (const QString& part : QString::fromStdString(text).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString code = part.trimmed();
            bool ok = false;
            if (code.toInt(&ok) >= 0 && ok) longest = std::max(longest, int(code.size()));
        }
    }
    return std::min(longest, 9);
}

std::vector<ExtraPlace> extraPlacesOf(const BBox2D& root, const BuildOptions& options,
                                      const std::function<std::uint32_t(const P2D&)>& treeIdOf) {
    std::vector<ExtraPlace> extra(size_t(std::max(options.extraPlaces, 0)));
    const CoordManager coords;
    for (int i = 0; i < int(extra.size()); ++i) {
        ExtraPlace& e = extra[size_t(i)];
        const auto name = [&](int salt) { return options.extraName ? options.extraName(i, salt) : madeUpName(i, salt); };
        e.name = options.madeUpNames ? name(0) : "Weiler " + std::to_string(i + 1);
        if (options.madeUpNames) e.street = name(1);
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

bool buildSearchTables(const OsmData& data, const GridPositions& grid, const BBox2D& root,
                       int defLevel, const QString& productFolder,
                       const std::vector<ExtraPlace>& extra, QString* error) {
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        return false;
    };
    const QString path = QDir(productFolder).filePath(QStringLiteral("Features/FeatureData2.dbc"));
    const QString temp = path + QStringLiteral(".tmp");
    FeatureManager builder(false);
    builder.setBBox(root);
    if (!builder.createDatabase(temp)) return fail(messages::cannotCreateDatabase(path));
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
        if (!db->execute(sql)) return fail(messages::cannotWriteDatabase(path, db->lastResult()));
    Countries countries(data, grid);

    // Places of the place nodes.
    std::vector<PlaceRow> places;
    struct NodePlace {
        size_t row;
        P2D at;
        double reach;
        int rank;
        std::string name;  // UTF-8
    };
    std::vector<NodePlace> nodePlaces;
    for (const OsmNode& n : data.nodes.tagged()) {
        const std::int64_t id = n.id;
        const std::string kind = tagOf(n.tags, "place");
        const int weight = placeWeight(kind);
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
        row.at = g->second;
        row.tree = builder.treeIdAt(g->second.x, g->second.y, defLevel).code();
        row.country = countries.of(&n.tags, g->second);
        nodePlaces.push_back({places.size(), g->second, reachOf(kind), localRank(kind), name});
        std::vector<int> codes = postcodesOf(tagOf(n.tags, "addr:postcode"));
        if (codes.empty()) codes.push_back(0);
        for (int code : codes) {
            row.postcode = code;
            places.push_back(row);
        }
    }
    std::sort(nodePlaces.begin(), nodePlaces.end(),
              [](const NodePlace& a, const NodePlace& b) { return a.at.x < b.at.x; });
    // Named areas: the place node of the name inside, else a place of
    // their own.
    std::vector<PlaceArea> areas = placeAreasOf(data, grid);
    for (PlaceArea& a : areas) {
        const auto node = std::find_if(nodePlaces.begin(), nodePlaces.end(), [&](const NodePlace& n) {
            return n.name == a.name && a.contains(n.at);
        });
        if (node != nodePlaces.end()) {
            a.row = node->row;
            continue;
        }
        PlaceRow row;
        row.name = latin1Of(a.name);
        row.weight = !a.kind.empty() ? placeWeight(a.kind)
                     : a.adminLevel <= 6 ? 10000
                     : a.adminLevel <= 8 ? 1000
                                         : 50;
        const double count = double(a.edges.size());
        row.lat = micro(a.lat / count);
        row.lon = micro(a.lon / count);
        row.at = P2D((a.box.min.x + a.box.max.x) / 2, (a.box.min.y + a.box.max.y) / 2);
        row.tree = builder.treeIdAt(row.at.x, row.at.y, defLevel).code();
        row.country = countries.of(nullptr, row.at);
        a.row = places.size();
        places.push_back(std::move(row));
    }
    std::sort(areas.begin(), areas.end(), [](const PlaceArea& a, const PlaceArea& b) { return a.size() < b.size(); });
    const size_t dataPlaces = places.size();

    // The place row of a point: the smallest area that holds it, else the
    // most local place node within its reach (the nearest of a kind), else
    // the nearest of the data's places; SIZE_MAX when there is none.
    size_t placeRows = dataPlaces;  // grows with the places of addr:city names
    auto placeAt = [&](const P2D& p) -> size_t {
        for (const PlaceArea& a : areas)
            if (a.contains(p)) return a.row;
        const NodePlace* best = nullptr;
        double bestDistance = 0;
        auto from = std::lower_bound(nodePlaces.begin(), nodePlaces.end(), p.x - 15000.0,
                                     [](const NodePlace& n, double x) { return n.at.x < x; });
        for (; from != nodePlaces.end() && from->at.x <= p.x + 15000.0; ++from) {
            const double d = distance(from->at, p);
            if (d > from->reach) continue;
            if (!best || from->rank < best->rank || (from->rank == best->rank && d < bestDistance)) {
                best = &*from;
                bestDistance = d;
            }
        }
        if (best) return best->row;
        // The data's places and those of the addr:city names, not the
        // scale-up's between them.
        size_t nearest = placeRows;
        auto closer = [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i)
                if (nearest == placeRows || distance(places[i].at, p) < bestDistance) {
                    nearest = i;
                    bestDistance = distance(places[i].at, p);
                }
        };
        closer(0, dataPlaces);
        closer(std::min(dataPlaces + extra.size(), placeRows), placeRows);
        return nearest == placeRows ? std::numeric_limits<size_t>::max() : nearest;
    };

    // The scale-up: numbered hamlets spread over the root box.
    places.reserve(places.size() + extra.size());
    for (int i = 0; i < int(extra.size()); ++i) {
        const ExtraPlace& e = extra[size_t(i)];
        PlaceRow row;
        row.name = e.name;
        row.postcode = e.postcode;
        row.lat = micro(e.geo.y);
        row.lon = micro(e.geo.x);
        row.at = e.grid;
        row.weight = 1 + i % 97;
        row.tree = e.tree;
        row.country = countries.extract();
        places.push_back(std::move(row));
    }

    // The addresses: their house numbers and the names of their place.
    // 48 bytes each: a region has hundreds of thousands.
    struct Address {
        P2D at;
        // Among the tagged nodes: its longitude, latitude and the country
        // its own tags name.
        std::uint32_t node = 0;
        // Latin-1, each text once among all addresses (a region's addresses
        // share a few thousand street and place names), by number.
        std::uint32_t street = 0, city = 0, suburb = 0, suffix = 0;
        int postcode = 0, number = 0;
        // Its place row (kNoPlace: none).
        std::uint32_t place = 0;
    };
    constexpr std::uint32_t kNoPlace = 0xFFFFFFFFu;
    auto placeRowOf = [&](const Address& a) {
        return a.place == kNoPlace ? std::numeric_limits<size_t>::max() : size_t(a.place);
    };
    std::unordered_map<std::string, std::uint32_t> texts;
    std::vector<const std::string*> textList;
    auto text = [&](std::string&& t) {
        const auto [it, added] = texts.emplace(std::move(t), std::uint32_t(textList.size()));
        if (added) textList.push_back(&it->first);
        return it->second;
    };
    auto textOf = [&](std::uint32_t i) -> const std::string& { return *textList[i]; };
    auto lonLatOf = [&](const Address& a) { return data.nodes.taggedLonLat(a.node); };
    std::vector<Address> addresses;
    // As many as there are nodes with a street and a house number: no
    // second array while it grows, no room beyond them.
    {
        std::size_t count = 0;
        for (std::size_t i = 0; i < data.nodes.tagged().size(); ++i)
            count += data.nodes.taggedHas(i, {"addr:street", "addr:housenumber"}) ? 1 : 0;
        addresses.reserve(count);
    }
    for (std::size_t k = 0; k < data.nodes.tagged().size(); ++k) {
        if (!data.nodes.taggedHas(k, {"addr:street", "addr:housenumber"})) continue;
        const OsmNode n = data.nodes.tagged()[k];
        const std::int64_t id = n.id;
        const std::string street = tagOf(n.tags, "addr:street"), house = tagOf(n.tags, "addr:housenumber");
        const auto g = grid.find(id);
        if (street.empty() || house.empty() || g == grid.end()) continue;
        size_t digits = 0;
        while (digits < house.size() && house[digits] >= '0' && house[digits] <= '9' && digits < 9) ++digits;
        if (digits == 0) continue;
        Address a;
        a.node = std::uint32_t(k);
        a.at = g->second;
        a.street = text(streetNameOf(street));
        a.city = text(latin1Of(tagOf(n.tags, "addr:city")));
        a.suburb = text(latin1Of(tagOf(n.tags, "addr:suburb")));
        const std::vector<int> codes = postcodesOf(tagOf(n.tags, "addr:postcode"));
        a.postcode = codes.empty() ? 0 : codes.front();
        a.number = std::stoi(house.substr(0, digits));
        a.suffix = text(latin1Of(QString::fromStdString(house.substr(digits)).trimmed().toStdString()));
        addresses.push_back(std::move(a));
    }
    // The rows of each place name, and of each district name.
    std::map<std::string, std::vector<size_t>> rowsOfName, rowsOfDistrict;
    auto indexRow = [&](size_t i) {
        rowsOfName[places[i].name].push_back(i);
        if (!places[i].district.empty()) rowsOfDistrict[places[i].district].push_back(i);
    };
    for (size_t i = 0; i < dataPlaces; ++i) indexRow(i);
    // The row that addr:city and addr:suburb name: of the city with that
    // district (none given: without one), the postcode's first; a suburb
    // alone names a place or a district. None: places.size().
    auto namedRow = [&](const Address& a) -> size_t {
        const std::string& name = textOf(a.city).empty() ? textOf(a.suburb) : textOf(a.city);
        const std::string district = textOf(a.city).empty() ? std::string() : textOf(a.suburb);
        size_t best = places.size();
        int bestScore = -1;
        auto consider = [&](const std::vector<size_t>& rows, bool asDistrict) {
            for (size_t i : rows) {
                const PlaceRow& p = places[i];
                if (!asDistrict && !district.empty() && p.district != district) continue;
                const int score = (p.district == district ? 2 : 0) + (a.postcode && p.postcode == a.postcode ? 1 : 0);
                if (score > bestScore) {
                    best = i;
                    bestScore = score;
                }
            }
        };
        if (const auto it = rowsOfName.find(name); it != rowsOfName.end()) consider(it->second, false);
        if (textOf(a.city).empty() && best == places.size())
            if (const auto it = rowsOfDistrict.find(name); it != rowsOfDistrict.end())
                consider(it->second, true);
        return best;
    };
    // Names that name no place become places, one row per postcode, where
    // their addresses are on average.
    {
        struct Sum {
            double x = 0, y = 0, lat = 0, lon = 0;
            int count = 0;
            const Address* first = nullptr;
        };
        std::map<std::tuple<std::string, std::string, int>, Sum> unnamed;
        for (const Address& a : addresses) {
            if ((textOf(a.city).empty() && textOf(a.suburb).empty()) || namedRow(a) != places.size())
                continue;
            Sum& sum = textOf(a.city).empty() ? unnamed[{textOf(a.suburb), std::string(), a.postcode}]
                                              : unnamed[{textOf(a.city), textOf(a.suburb), a.postcode}];
            sum.x += a.at.x;
            sum.y += a.at.y;
            sum.lat += lonLatOf(a).lat;
            sum.lon += lonLatOf(a).lon;
            if (!sum.first) sum.first = &a;
            ++sum.count;
        }
        for (const auto& [key, sum] : unnamed) {
            PlaceRow row;
            row.name = std::get<0>(key);
            row.district = std::get<1>(key);
            row.postcode = std::get<2>(key);
            row.weight = sum.count;
            row.at = P2D(sum.x / sum.count, sum.y / sum.count);
            row.lat = micro(sum.lat / sum.count);
            row.lon = micro(sum.lon / sum.count);
            row.tree = builder.treeIdAt(row.at.x, row.at.y, defLevel).code();
            Tags own;  // the country the first address names
            if (sum.first) {
                const OsmNode first = data.nodes.tagged()[sum.first->node];
                std::string country;
                for (const char* key : {"addr:country", "is_in:country_code", "is_in:country"})
                    if (country.empty()) country = tagOf(first.tags, key);
                if (!country.empty()) own["addr:country"] = country;
            }
            row.country = countries.of(own.empty() ? nullptr : &own, row.at);
            places.push_back(std::move(row));
            indexRow(places.size() - 1);
        }
        placeRows = places.size();
    }

    std::unique_ptr<SQLPreparedCommand> insertPlace(
        db->prepare("INSERT INTO Ortsnamen VALUES (?,?,?,?,?,?,?,?,?,?)"));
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
        insertPlace->bindInt(9, p.country);
        if (!insertPlace->execute()) return fail(messages::cannotWriteDatabase(path, db->lastResult()));
    }
    auto placeIdOf = [&](size_t row) { return row < places.size() ? places[row].id : 0; };
    // The countries, and row 0 without a name for the places of none, so
    // that the places joined with their country keep those.
    {
        std::unique_ptr<SQLPreparedCommand> insertCountry(db->prepare("INSERT INTO Laender VALUES (?,?)"));
        if (!insertCountry) return fail(QStringLiteral("cannot write the countries"));
        for (int id = 0; id <= int(countries.names().size()); ++id) {
            insertCountry->reset();
            insertCountry->bindInt(0, id);
            insertCountry->bindText(1, id == 0 ? "" : countries.names()[size_t(id - 1)].c_str());
            if (!insertCountry->execute()) return fail(QStringLiteral("cannot write the countries"));
        }
    }

    // Street names of the ways and the addresses, numbered in name order.
    std::map<std::string, int> streets;
    for (const OsmWay& w : data.ways)
        if (streetTypeOf(w.tags) && !streetNameOf(tagOf(w.tags, "name")).empty())
            streets.emplace(streetNameOf(tagOf(w.tags, "name")), 0);
    for (const Address& a : addresses)
        if (!textOf(a.street).empty()) streets.emplace(textOf(a.street), 0);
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

    // Addresses with their numbers.
    std::map<std::pair<int, std::string>, int> numbers;
    std::unique_ptr<SQLPreparedCommand> insertNumber(db->prepare("INSERT INTO Hausnummern VALUES (?,?,?)"));
    std::unique_ptr<SQLPreparedCommand> insertAddress(
        db->prepare("INSERT INTO LCAdressen VALUES (?,?,?,?,?,?,?)"));
    auto numberId = [&](int number, const std::string& suffix) {
        auto [it, added] = numbers.emplace(std::make_pair(number, suffix), int(numbers.size()) + 1);
        if (added) {
            insertNumber->reset();
            insertNumber->bindInt(0, it->second);
            insertNumber->bindInt(1, number);
            insertNumber->bindText(2, suffix.c_str());
            insertNumber->execute();
        }
        return it->second;
    };
    int addressId = 1;
    auto insertRow = [&](double lat, double lon, int street, int place, int number, const P2D& at) {
        insertAddress->reset();
        insertAddress->bindInt(0, addressId++);
        insertAddress->bindInt(1, micro(lat));
        insertAddress->bindInt(2, micro(lon));
        insertAddress->bindInt(3, street);
        insertAddress->bindInt(4, place);
        insertAddress->bindInt(5, number);
        insertAddress->bindInt64(6, builder.treeIdAt(at.x, at.y, defLevel).code());
        insertAddress->execute();
    };
    // The addresses with a street by the street's text, each street's in
    // their order.
    std::vector<std::uint32_t> byStreet;
    std::set<std::pair<int, int>> addressed;  // street and place ids
    for (Address& a : addresses) {
        if (textOf(a.street).empty()) continue;
        const size_t row = (textOf(a.city).empty() && textOf(a.suburb).empty()) ? placeAt(a.at) : namedRow(a);
        a.place = row == std::numeric_limits<size_t>::max() ? kNoPlace : std::uint32_t(row);
        const int street = streets[textOf(a.street)], place = placeIdOf(placeRowOf(a));
        insertRow(lonLatOf(a).lat, lonLatOf(a).lon, street, place, numberId(a.number, textOf(a.suffix)),
                  a.at);
        byStreet.push_back(std::uint32_t(&a - addresses.data()));
        addressed.emplace(street, place);
    }
    std::stable_sort(byStreet.begin(), byStreet.end(), [&](std::uint32_t x, std::uint32_t y) {
        return addresses[x].street < addresses[y].street;
    });

    // Streets without an address in their place: one row without number
    // each, at the middle of the street's first way there. A way is in the
    // place of the nearest address of its street within 500 m, else in the
    // place of its middle.
    GridLookup positions(grid);
    for (const OsmWay& w : data.ways) {
        const std::string utf8 = tagOf(w.tags, "name");
        if (!streetTypeOf(w.tags) || utf8.empty()) continue;
        const std::string name = streetNameOf(utf8);
        if (name.empty()) continue;
        // The way's nodes with a position (the grid holds only nodes of
        // the data).
        std::vector<std::int64_t> refs;
        std::vector<P2D> points;
        for (std::int64_t ref : w.nodes)
            if (const P2D* p = positions.find(ref)) {
                refs.push_back(ref);
                points.push_back(*p);
            }
        if (refs.empty()) continue;
        const auto node = data.nodes.find(refs[refs.size() / 2]);
        if (node == data.nodes.end()) continue;
        const P2D middle = points[refs.size() / 2];
        size_t place = places.size();
        double nearest = 500.0;
        if (const auto it = texts.find(name); it != texts.end()) {
            const std::uint32_t street = it->second;
            auto from =
                std::lower_bound(byStreet.begin(), byStreet.end(), street,
                                 [&](std::uint32_t i, std::uint32_t s) { return addresses[i].street < s; });
            for (; from != byStreet.end() && addresses[*from].street == street; ++from) {
                const Address& a = addresses[*from];
                for (const P2D& p : points)
                    if (const double d = distance(p, a.at); d <= nearest) {
                        nearest = d;
                        place = placeRowOf(a);
                    }
            }
        }
        if (place == places.size()) place = placeAt(middle);
        const int street = streets[name], placeId = placeIdOf(place);
        if (!addressed.emplace(street, placeId).second) continue;
        insertRow(node->second.lat, node->second.lon, street, placeId, numberId(0, std::string()), middle);
    }
    insertPlace.reset();
    insertStreet.reset();
    insertNumber.reset();
    insertAddress.reset();
    // The rows are in: what found them goes before SQLite sorts the
    // indexes, and its blocks go back.
    std::vector<std::uint32_t>().swap(byStreet);
    addressed = {};
    numbers = {};
    streets = {};
    rowsOfName = {};
    rowsOfDistrict = {};
    std::vector<Address>().swap(addresses);
    texts = {};
    std::vector<const std::string*>().swap(textList);
    std::vector<PlaceRow>().swap(places);
    std::vector<NodePlace>().swap(nodePlaces);
    std::vector<PlaceArea>().swap(areas);
    malloc_trim(0);
    for (const char* sql : indexes)
        if (!db->execute(sql)) return fail(messages::cannotWriteDatabase(path, db->lastResult()));
    if (!db->execute("COMMIT")) return fail(messages::cannotWriteDatabase(path, db->lastResult()));
    builder.closeDatabase();
    QFile::remove(path);
    if (!QFile::rename(temp, path)) return fail(messages::cannotWrite(path, errno));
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

bool writeAreaTables(SQLiteConnection* db, const OsmData& data, const GridPositions& grid,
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
    // The country first (where known), then one area per place (municipalities level 4,
    // districts level 5), each with its postcodes.
    std::unique_ptr<SQLPreparedCommand> area(db->prepare("INSERT INTO AdminBndy VALUES (?,?,?,?)"));
    if (area) {
        // The extract's country where it is known.
        Countries countries(data, grid);
        if (countries.extract() > 0) {
            area->bindInt(0, 1);
            area->bindInt(1, 1);
            area->bindText(2, countries.names()[size_t(countries.extract() - 1)].c_str());
            area->bindInt(3, 1);
            area->execute();
        }
    }
    std::unique_ptr<SQLPreparedCommand> code(db->prepare("INSERT INTO PLZ VALUES (?,?,?,?,?)"));
    std::unique_ptr<SQLPreparedCommand> poiArea(
        db->prepare("UPDATE FeaturePOI SET AREA_ID=? WHERE VanityCity=?"));
    if (!area || !code || !poiArea) return false;
    int next = 2;
    for (const OsmNode& n : data.nodes.tagged()) {
        const std::int64_t id = n.id;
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
    for (const OsmNode& n : data.nodes.tagged()) {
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
    // The street names' ids, read once (the name table has no index of the
    // names): of a name given twice the first.
    std::unordered_map<std::string, int> nameIds;
    {
        std::unique_ptr<SQLDataSet> rows(db->query("SELECT NameID, Name FROM StreetNames ORDER BY NameID"));
        if (!rows) return false;
        for (; !rows->isEof(); rows->next(0)) {
            const char* text = rows->getText(1);
            nameIds.emplace(text ? text : "", rows->getInt(0));
        }
    }
    std::unique_ptr<SQLPreparedCommand> segment(
        db->prepare("INSERT INTO FeatureStreet VALUES (?,?,?,?,?,?,?,?,?,?,?,?,0,0,?,?,?,?,?,?,?)"));
    if (!segment) return false;
    // Ways of route relations become one segment per piece between
    // junctions (nodes of more than one street), so that the segments of a
    // route meet at their end nodes; unnamed ones get NameID 0 and are never
    // searched.
    std::set<std::int64_t> routeWays;
    for (const OsmRelation& r : data.relations)
        if (tagOf(r.tags, "type") == "route")
            for (const OsmMember& m : r.members)
                if (m.type == 'w') routeWays.insert(m.ref);
    // How many streets each node of a street on a route belongs to (only
    // those nodes can be junctions that cut a route's way).
    struct Use {
        int count = 0;
        std::size_t lastWay = std::numeric_limits<std::size_t>::max();
    };
    std::unordered_map<std::int64_t, Use> useCount;
    if (!routeWays.empty()) {
        for (const OsmWay& w : data.ways)
            if (routeWays.count(w.id) && streetTypeOf(w.tags))
                for (std::int64_t ref : w.nodes) useCount.emplace(ref, Use());
        for (std::size_t i = 0; i < data.ways.size() && !useCount.empty(); ++i) {
            const OsmWay& w = data.ways[i];
            if (!streetTypeOf(w.tags)) continue;
            for (std::int64_t ref : w.nodes) {
                const auto it = useCount.find(ref);
                if (it == useCount.end() || it->second.lastWay == i) continue;
                ++it->second.count;
                it->second.lastWay = i;
            }
        }
    }
    int segmentId = 1;
    GridLookup positions(grid);
    for (const OsmWay& w : data.ways) {
        if (!streetTypeOf(w.tags)) continue;
        const std::string name = latin1Of(tagOf(w.tags, "name"));
        const bool route = routeWays.count(w.id) != 0;
        if (name.empty() && !route) continue;
        // An extract cut out of a larger area may lack some nodes of a way.
        std::vector<std::int64_t> refs;
        std::vector<P2D> points;
        for (std::int64_t ref : w.nodes)
            if (const P2D* p = positions.find(ref)) {
                refs.push_back(ref);
                points.push_back(*p);
            }
        if (refs.size() < 2) continue;
        int nid = 0;
        if (!name.empty()) {
            const auto known = nameIds.find(name.c_str());
            if (known == nameIds.end()) continue;
            nid = known->second;
        }
        // Piece ends: the way's ends and, on route ways, its junctions.
        std::vector<size_t> cuts{0};
        for (size_t i = 1; i + 1 < refs.size(); ++i)
            if (route && useCount[refs[i]].count > 1) cuts.push_back(i);
        cuts.push_back(refs.size() - 1);
        const auto it = numbering.find(name);
        const Side left = it == numbering.end() ? Side() : it->second.first;
        const Side right = it == numbering.end() ? Side() : it->second.second;
        for (size_t c = 0; c + 1 < cuts.size(); ++c) {
            StreetShape shape;
            for (size_t i = cuts[c]; i <= cuts[c + 1]; ++i) shape.addPoint(points[i]);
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
