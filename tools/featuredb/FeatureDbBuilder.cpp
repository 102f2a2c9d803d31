#include "tools/featuredb/FeatureDbBuilder.h"
#include "tools/featuredb/BuildMessages.h"
#include "tools/featuredb/ProductStaging.h"
#include "UtilsLib/Latin1Text.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPainter>

#include <osmium/handler.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

#include <malloc.h>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numeric>
#include <set>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "app/Product.h"
#include "coords/CoordManager.h"
#include "features/Feature.h"
#include "features/FeatureManager.h"
#include "features/FeatureSet.h"
#include "features/OsmItem.h"
#include "geometry/core/NumberText.h"
#include "render/streets/StreetShape.h"
#include "UtilsLib/SQLiteConnection.h"

namespace featuredb {
namespace {

// ------------------------------------------------------------------ reading

// The keys of node and way tags the build reads; the others (building,
// surface, source, most of a region's tags) stay in the file. A key the
// build comes to read goes here too.
bool nodeKey(const char* key) {
    static const std::set<std::string, std::less<>> kKeys = {
        "addr:city", "addr:country", "addr:housenumber", "addr:postcode", "addr:region", "addr:street",
        "addr:suburb", "amenity", "is_in:country", "is_in:country_code", "leisure", "name", "phone", "place",
        "population", "shop", "tourism"};
    return kKeys.count(std::string_view(key)) != 0;
}
bool wayKey(const char* key) {
    static const std::set<std::string, std::less<>> kKeys = {
        "ISO3166-1", "ISO3166-1:alpha2", "ISO3166-2", "admin_level", "aerialway", "boundary", "highway",
        "int_ref", "junction", "name", "name:de", "oneway", "place", "railway", "route", "tracktype", "waterway"};
    return kKeys.count(std::string_view(key)) != 0;
}
// Whether the build reads a way's tags at all: streets, waterways,
// railways, aerial ways and ferries, place areas and boundaries.
bool readWay(const osmium::TagList& tags) {
    for (const char* key : {"highway", "waterway", "railway", "aerialway", "route", "place", "boundary"})
        if (tags.has_key(key)) return true;
    return false;
}

class Collector : public osmium::handler::Handler {
public:
    explicit Collector(OsmData& data) : data_(data) {}
    // The tags whose keys pass (all of a relation's, few).
    static Tags tagsOf(const osmium::TagList& list, bool (*pass)(const char*)) {
        Tags tags;
        for (const osmium::Tag& t : list)
            if (!pass || pass(t.key())) tags[t.key()] = t.value();
        return tags;
    }
    void node(const osmium::Node& n) {
        if (!n.location().valid()) return;
        // The position as osmium holds it (lon() and lat() give exactly
        // these units as degrees), and the tags the build reads.
        Tags tags;
        if (!n.tags().empty()) tags = tagsOf(n.tags(), nodeKey);
        data_.nodes.addFixed(n.id(), n.location().x(), n.location().y(), &tags);
    }
    void way(const osmium::Way& w) {
        OsmWay o;
        o.id = w.id();
        o.nodes.reserve(w.nodes().size());
        for (const osmium::NodeRef& r : w.nodes()) o.nodes.push_back(r.ref());
        if (readWay(w.tags())) o.tags = tagsOf(w.tags(), wayKey);
        data_.ways.push_back(std::move(o));
    }
    void relation(const osmium::Relation& r) {
        OsmRelation o;
        o.id = r.id();
        o.members.reserve(r.members().size());
        for (const osmium::RelationMember& m : r.members())
            o.members.push_back(OsmMember{osmium::item_type_to_char(m.type()), m.ref(), m.role()});
        o.tags = tagsOf(r.tags(), nullptr);
        data_.relations.push_back(std::move(o));
    }

private:
    OsmData& data_;
};

// An OpenStreetMap id where the tables keep 32 bits (the street names' way
// id, the route list's relation id); 0 (none) for one beyond them, never a
// wrapped one that names another way or route.
int int32Id(std::int64_t id) { return id > 0 && id <= INT32_MAX ? int(id) : 0; }

std::string tag(const Tags& tags, const char* key) {
    const auto it = tags.find(key);
    return it == tags.end() ? std::string() : it->second;
}


// ------------------------------------------------------------- categories

struct Category {
    int type;
    int subType;
    const char* name;  // UTF-8
    const char* image;
    const char* key;
    const char* value;
    QColor colour;
};

const Category kCategories[] = {
    {1, 0, "Essen und Trinken", "essen.png", "", "", QColor(200, 60, 40)},
    {1, 101, "Restaurant", "restaurant.png", "amenity", "restaurant", QColor(200, 60, 40)},
    {1, 102, "Caf\xC3\xA9", "cafe.png", "amenity", "cafe", QColor(160, 90, 40)},
    {1, 103, "Biergarten", "biergarten.png", "amenity", "biergarten", QColor(220, 170, 30)},
    {2, 0, "Einkaufen", "einkaufen.png", "", "", QColor(40, 90, 200)},
    {2, 201, "Supermarkt", "supermarkt.png", "shop", "supermarket", QColor(40, 90, 200)},
    {2, 202, "B\xC3\xA4" "ckerei", "baeckerei.png", "shop", "bakery", QColor(180, 120, 60)},
    {3, 0, "Freizeit", "freizeit.png", "", "", QColor(40, 150, 60)},
    {3, 301, "Museum", "museum.png", "tourism", "museum", QColor(120, 60, 160)},
    {3, 302, "Aussichtspunkt", "aussicht.png", "tourism", "viewpoint", QColor(40, 150, 60)},
    {3, 303, "Spielplatz", "spielplatz.png", "leisure", "playground", QColor(240, 120, 160)},
};

const Category* categoryOf(const Tags& tags) {
    for (const Category& c : kCategories)
        if (c.subType && tag(tags, c.key) == c.value) return &c;
    return nullptr;
}

int adminLevelOf(const std::string& place) {
    if (place == "city") return 1;
    if (place == "town") return 2;
    if (place == "village") return 3;
    if (place == "suburb" || place == "quarter") return 4;
    if (place == "hamlet" || place == "neighbourhood") return 5;
    return 0;
}

// The street type of a route relation (14-19), 0 for other relations.
// The category of a route relation: 14-16 local, regional and
// supra-regional hiking routes, 17-19 the same of cycle routes.
int routeTypeOf(const Tags& tags) {
    if (tag(tags, "type") != "route") return 0;
    const std::string route = tag(tags, "route"), network = tag(tags, "network");
    if (route == "bicycle" || route == "mtb")
        return network == "icn" || network == "ncn" ? 19 : network == "rcn" ? 18 : 17;
    if (route == "hiking" || route == "foot")
        return network == "iwn" || network == "nwn" ? 16 : network == "rwn" ? 15 : 14;
    return 0;
}

// Style of a map layer type: outer width at the finest level, fill colour,
// and how many levels above DEFLEVEL it is drawn at.
struct StreetStyle {
    double width;
    const char* fill;
    int minLevelBelowDefault;  // the coarsest level it is drawn at: DEFLEVEL minus this
};

const StreetStyle kStyles[20] = {
    {0, "", 0},
    {12, "0.3 0.7 0.4", 12},  // 1 European road
    {12, "0.4 0.55 0.95", 12},  // 2 motorway
    {10, "1 0.8 0.2", 6},     // 3 federal road: trunk, primary
    {9, "1 0.9 0.5", 5},      // 4 country road: secondary
    {8, "1 1 0.7", 4},        // 5 district and other roads: tertiary, unclassified
    {3, "0.3 0.3 0.8", 3},    // 6 aerial ways, ferries
    {4, "0.5 0.7 1", 5},      // 7 waterway (no layer of the chooser)
    {4, "0.4 0.4 0.4", 5},    // 8 railway (no layer of the chooser)
    {4, "0.3 0.4 0.9", 3},    // 9 cycle ways
    {6, "1 1 1", 3},          // 10 streets in town, field and forest tracks
    {4, "0.9 0.4 0.6", 3},    // 11 road-bike network
    {4, "0.6 0.4 0.2", 3},    // 12 mountain-bike network
    {3, "0.6 0.4 0.3", 3},    // 13 footways, steps
    {5, "0.75 0.55 1", 3},    // 14 hiking route, local
    {5, "0.7 0.6 1", 4},      // 15 hiking route, regional
    {5, "1 0.1 0.1", 5},      // 16 hiking route, supra-regional
    {5, "0.9 0.5 1", 4},      // 17 cycle route, local and other
    {5, "1 0.2 0", 4},        // 18 cycle route, regional
    {5, "1 0.5 0.1", 5},      // 19 cycle route, supra-regional
};

// Puts a finished temporary file in the place of the old one in one step:
// the old file stays until the new one is complete.
bool replaceFile(const QString& temporary, const QString& path) {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(temporary.toStdString()),
                            std::filesystem::path(path.toStdString()), ec);
    return !ec;
}

bool writeText(const QString& path, const std::string& text, QString* error) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path + QStringLiteral(".tmp"));
    bool written = f.open(QIODevice::WriteOnly) && f.write(text.data(), qint64(text.size())) == qint64(text.size());
    int reason = written ? 0 : errno;
    if (written) {
        f.close();
        written = f.error() == QFileDevice::NoError;
        if (!written) reason = errno;
    }
    if (written && !replaceFile(f.fileName(), path)) {
        written = false;
        reason = errno;
    }
    if (!written) {
        f.remove();
        if (error) *error = messages::cannotWrite(path, reason);
    }
    return written;
}

// At most the pieces the cutting into the cells of a level makes of a
// line: one for its start and one for each cell border it crosses, a point
// on a border counted once more (it lies in the cells of both sides). The
// line the pieces are made of, simplified, keeps some of these points in
// their order, so it crosses no more borders; beyond the root box the cells
// count as one on each side.
std::size_t piecesBound(const std::vector<P2D>& points, const BBox2D& root, int level) {
    const double cells = std::ldexp(1.0, level);
    const double w = root.width() / cells, h = root.height() / cells;
    if (points.size() < 2 || !(w > 0) || !(h > 0)) return 0;
    bool onBorder = false;
    auto index = [&](double v, double origin, double size) {
        const double c = (v - origin) / size, f = std::floor(c);
        if (c == f) onBorder = true;
        return std::clamp(f, -1.0, cells);
    };
    double column = 0, row = 0;
    std::size_t bound = 1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        onBorder = false;
        const double c = index(points[i].x, root.min.x, w), r = index(points[i].y, root.min.y, h);
        if (i > 0) bound += std::size_t(std::fabs(c - column) + std::fabs(r - row));
        if (onBorder) ++bound;
        column = c;
        row = r;
    }
    return bound;
}

bool writeIcon(const QString& path, const QColor& colour) {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(3, 3, 26, 26), 6, 6);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(16, 16), 5, 5);
    p.end();
    return image.save(path, "PNG");
}

}  // namespace

bool readOsmFile(const QString& path, OsmData& data, QString* error) {
    try {
        osmium::io::Reader reader{QFile::encodeName(path).toStdString()};
        Collector collector(data);
        osmium::apply(reader, collector);
        reader.close();
    } catch (...) {
        data.nodes.finish();
        if (error) *error = messages::cannotReadOsm(path, std::current_exception());
        return false;
    }
    data.nodes.finish();
    // The ways the build reads neither by their tags nor as members of a
    // relation (building outlines and the like, half a city's ways) go.
    std::vector<std::int64_t> members;
    for (const OsmRelation& r : data.relations)
        for (const OsmMember& m : r.members)
            if (m.type == 'w') members.push_back(m.ref);
    std::sort(members.begin(), members.end());
    data.ways.erase(std::remove_if(data.ways.begin(), data.ways.end(),
                                   [&](const OsmWay& w) {
                                       return w.tags.empty() &&
                                              !std::binary_search(members.begin(), members.end(), w.id);
                                   }),
                    data.ways.end());
    data.ways.shrink_to_fit();
    // The reader's threads leave the blocks of their buffers free in arenas
    // of their own: they go back before the build takes its memory.
    malloc_trim(0);
    return true;
}

// ------------------------------------------------------------------ nodes

bool NodeTable::append(std::int64_t id, double lon, double lat) {
    // A position in whole units of the file's precision keeps the small entry.
    if (exact_) {
        const double x = std::round(lon * kPrecision), y = std::round(lat * kPrecision);
        if (x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX) {
            const std::int32_t fx = std::int32_t(x), fy = std::int32_t(y);
            if (std::bit_cast<std::uint64_t>(double(fx) / kPrecision) == std::bit_cast<std::uint64_t>(lon) &&
                std::bit_cast<std::uint64_t>(double(fy) / kPrecision) == std::bit_cast<std::uint64_t>(lat))
                return appendFixed(id, fx, fy);
        }
        widen();
    }
    const Entry e{id, lon, lat};
    if (!wide_.empty() && wide_.back().id == id) {
        wide_.back() = e;
        return true;
    }
    if (!wide_.empty() && wide_.back().id > id) sorted_ = false;
    wide_.push_back(e);
    return false;
}

bool NodeTable::appendFixed(std::int64_t id, std::int32_t x, std::int32_t y) {
    if (!exact_) return append(id, double(x) / kPrecision, double(y) / kPrecision);
    const Fixed f{id, x, y};
    if (!fixed_.empty() && fixed_.back().id == id) {
        fixed_.back() = f;
        return true;
    }
    if (!fixed_.empty() && fixed_.back().id > id) sorted_ = false;
    fixed_.push_back(f);
    return false;
}

void NodeTable::widen() {
    if (!exact_) return;
    for (std::size_t i = 0; i < fixed_.size(); ++i) {
        const Fixed& f = fixed_[i];
        wide_.push_back({f.id, double(f.x) / kPrecision, double(f.y) / kPrecision});
    }
    fixed_.clear();
    exact_ = false;
}

void NodeTable::add(std::int64_t id, double lon, double lat) {
    // A bare node in the place of a tagged one just added drops its tags.
    if (append(id, lon, lat) && !tagged_.empty() && tagged_.back().entry == size() - 1) tagged_.pop_back();
}

void NodeTable::add(OsmNode node) {
    add(node.id, node.lon, node.lat);
    if (!node.tags.empty()) addTags(node.tags);
}

void NodeTable::addFixed(std::int64_t id, std::int32_t x, std::int32_t y, const Tags* tags) {
    if (appendFixed(id, x, y) && !tagged_.empty() && tagged_.back().entry == size() - 1) tagged_.pop_back();
    if (tags && !tags->empty()) addTags(*tags);
}

namespace {

void putNumber(std::string& out, std::uint32_t n) {
    while (n >= 0x80) {
        out.push_back(char((n & 0x7F) | 0x80));
        n >>= 7;
    }
    out.push_back(char(n));
}

std::uint32_t takeNumber(const char*& p) {
    std::uint32_t n = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = std::uint8_t(*p++);
        n |= std::uint32_t(byte & 0x7F) << shift;
        if (!(byte & 0x80)) return n;
    }
}

}  // namespace

std::uint64_t NodeTable::Bytes::add(const char* data, std::size_t size) {
    // A new block where the last one has no room (one of the size of the
    // bytes where they need more).
    if (blocks_.empty() || used_ + size > size_) {
        size_ = std::max(kBlock, size);
        blocks_.emplace_back(new char[size_]);
        used_ = 0;
    }
    std::memcpy(blocks_.back().get() + used_, data, size);
    const std::uint64_t place = std::uint64_t(blocks_.size() - 1) << 32 | used_;
    used_ += size;
    return place;
}

void NodeTable::addTags(const Tags& tags) {
    scratch_.clear();
    for (const auto& [key, value] : tags) {
        auto it = keyNumbers_.find(key);
        if (it == keyNumbers_.end()) {
            if (keys_.size() >= 0xFFFF) continue;  // far beyond the keys of any file
            it = keyNumbers_.emplace(key, std::uint16_t(keys_.size())).first;
            keys_.push_back(key);
        }
        // The value up to a zero byte, as a C string of the file ends.
        const std::string_view text(value.c_str());
        auto number = valueNumbers_.find(text);
        if (number == valueNumbers_.end()) {
            const char* stored = valueBytes_.at(valueBytes_.add(text.data(), text.size()));
            number =
                valueNumbers_.emplace(std::string_view(stored, text.size()), std::uint32_t(values_.size()))
                    .first;
            values_.push_back(number->first);
        }
        putNumber(scratch_, std::uint32_t(it->second) + 1);
        putNumber(scratch_, number->second);
    }
    scratch_.push_back('\0');
    tagged_.push_back({std::uint64_t(size() - 1), pool_.add(scratch_.data(), scratch_.size())});
}

void NodeTable::finish() {
    if (!sorted_) {
        // By id, of equal ids the one added last.
        const std::size_t n = size();
        std::vector<std::size_t> order(n);
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return idAt(a) < idAt(b); });
        // The new place of each kept entry, SIZE_MAX for a replaced one.
        std::vector<std::size_t> placeOf(n, SIZE_MAX);
        BlockArray<Fixed> fixed;
        BlockArray<Entry> wide;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (i + 1 < n && idAt(order[i + 1]) == idAt(order[i])) continue;
            placeOf[order[i]] = kept++;
            if (exact_)
                fixed.push_back(fixed_[order[i]]);
            else
                wide.push_back(wide_[order[i]]);
        }
        std::vector<std::size_t>().swap(order);
        fixed_ = std::move(fixed);
        wide_ = std::move(wide);
        std::vector<TaggedEntry> tagged;
        for (std::size_t i = 0; i < tagged_.size(); ++i)
            if (const std::size_t at = placeOf[std::size_t(tagged_[i].entry)]; at != SIZE_MAX)
                tagged.push_back({std::uint64_t(at), tagged_[i].tags});
        std::sort(tagged.begin(), tagged.end(),
                  [](const TaggedEntry& a, const TaggedEntry& b) { return a.entry < b.entry; });
        tagged_.clear();
        for (const TaggedEntry& t : tagged) tagged_.push_back(t);
        sorted_ = true;
    }
    fixed_.trim();
    wide_.trim();
    tagged_.trim();
    std::string().swap(scratch_);
    // The values are found by number from now on.
    std::unordered_map<std::string_view, std::uint32_t>().swap(valueNumbers_);
    values_.shrink_to_fit();
}

void NodeTable::keepOnly(const std::vector<bool>& keep) {
    BlockArray<Fixed> fixed;
    BlockArray<Entry> wide;
    std::vector<std::uint64_t> placeOf;  // of the kept entries
    placeOf.reserve(tagged_.size());
    std::size_t kept = 0, t = 0;
    for (std::size_t i = 0; i < size(); ++i) {
        const bool tagged = t < tagged_.size() && tagged_[t].entry == i;
        if (tagged) ++t;
        if (!keep[i] && !tagged) continue;
        if (tagged) placeOf.push_back(kept);
        ++kept;
        if (exact_)
            fixed.push_back(fixed_[i]);
        else
            wide.push_back(wide_[i]);
    }
    fixed_ = std::move(fixed);
    wide_ = std::move(wide);
    for (std::size_t k = 0; k < tagged_.size(); ++k) tagged_[k].entry = placeOf[k];
}

NodeTable::const_iterator NodeTable::find(std::int64_t id) const {
    std::size_t lo = 0, hi = size();
    if (exact_) {
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (fixed_[mid].id < id)
                lo = mid + 1;
            else
                hi = mid;
        }
    } else {
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (wide_[mid].id < id)
                lo = mid + 1;
            else
                hi = mid;
        }
    }
    return lo < size() && idAt(lo) == id ? const_iterator(this, lo) : end();
}

OsmNode NodeTable::taggedAt(std::size_t i) const {
    const TaggedEntry& e = tagged_[i];
    const LonLat position = lonLatAt(std::size_t(e.entry));
    OsmNode node{idAt(std::size_t(e.entry)), position.lon, position.lat, {}};
    for (const char* p = pool_.at(e.tags);;) {
        const std::uint32_t key = takeNumber(p);
        if (key == 0) break;
        const std::string_view value = values_[takeNumber(p)];
        node.tags.emplace_hint(node.tags.end(), keys_[key - 1], std::string(value));
    }
    return node;
}

bool NodeTable::taggedHas(std::size_t i, std::initializer_list<const char*> keys) const {
    for (const char* key : keys) {
        const auto number = keyNumbers_.find(std::string_view(key));
        if (number == keyNumbers_.end()) return false;
        bool found = false;
        for (const char* p = pool_.at(tagged_[i].tags);;) {
            const std::uint32_t k = takeNumber(p);
            if (k == 0) break;
            takeNumber(p);
            if (k == std::uint32_t(number->second) + 1) {
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    return true;
}

std::optional<OsmNode> NodeTable::taggedNode(std::int64_t id) const {
    std::size_t lo = 0, hi = tagged_.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (taggedId(mid) < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == tagged_.size() || taggedId(lo) != id) return std::nullopt;
    return taggedAt(lo);
}

OsmNode NodeTable::at(std::int64_t id) const {
    if (const std::optional<OsmNode> n = taggedNode(id)) return *n;
    const auto it = find(id);
    if (it == end()) throw std::out_of_range("no node of that id");
    const value_type v = *it;
    return OsmNode{id, v.second.lon, v.second.lat, {}};
}

int streetTypeOf(const Tags& tags) {
    const std::string h = tag(tags, "highway");
    if (h == "path" || h == "footway" || h == "steps" || h == "bridleway") return 1;
    if (h == "track") return 2;
    if (h == "cycleway") return 3;
    if (h == "service") return 4;
    if (h == "pedestrian" || h == "living_street") return 5;
    if (h == "residential") return 6;
    if (h == "unclassified" || h == "road") return 7;
    if (h == "tertiary" || h == "tertiary_link") return 8;
    if (h == "secondary" || h == "secondary_link") return 9;
    if (h == "primary" || h == "primary_link") return 11;
    if (h == "trunk" || h == "trunk_link" || h == "motorway" || h == "motorway_link") return 12;
    const std::string w = tag(tags, "waterway");
    if (w == "river" || w == "stream" || w == "canal") return 10;
    const std::string r = tag(tags, "railway");
    if (r == "rail" || r == "light_rail" || r == "tram") return 13;
    return 0;
}

bool geoBounds(const OsmData& data, double& west, double& south, double& east, double& north) {
    west = 180, east = -180, south = 90, north = -90;
    for (const auto& [id, n] : data.nodes) {
        (void)id;
        west = std::min(west, n.lon);
        east = std::max(east, n.lon);
        south = std::min(south, n.lat);
        north = std::max(north, n.lat);
    }
    return west <= east;
}

bool gridForData(const OsmData& data, int& coordSystem, int& zone, QString* error) {
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        return false;
    };
    double west = 0, south = 0, east = 0, north = 0;
    if (!geoBounds(data, west, south, east, north))
        return fail(QStringLiteral("Die Daten enthalten keinen Knoten mit einer Position."));
    const double lon = (west + east) / 2, lat = (south + north) / 2;
    const int gkZone = int(std::lround(lon / 3.0));
    double meridian = 0;
    if (gkZone >= 2 && gkZone <= 5 && lat >= 45 && lat <= 56) {
        coordSystem = csGK;
        zone = gkZone;
        meridian = 3.0 * gkZone;
    } else {
        coordSystem = csUTM;
        zone = std::clamp(int(std::floor((lon + 180.0) / 6.0)) + 1, 1, 60);
        meridian = 6.0 * zone - 183;
    }
    if (west < meridian - 3 || east > meridian + 3 || south < -80 || north > 84)
    {
        // Degrees as German readers write them, whatever the locale.
        const QLocale german(QLocale::German, QLocale::Germany);
        const auto degrees = [&](double v, int decimals) { return german.toString(v, 'f', decimals); };
        return fail(QString::fromUtf8("Die Daten reichen von %1° bis %2° Länge und von %3° bis %4° Breite; eine "
                                      "Zone des Gitters fasst die Längen von %5° bis %6° und die Breiten von "
                                      "-80° bis 84°.")
                        .arg(degrees(west, 3), degrees(east, 3), degrees(south, 3), degrees(north, 3),
                             degrees(meridian - 3, 0), degrees(meridian + 3, 0)));
    }
    return true;
}

int mapLayerTypeOf(const Tags& tags) {
    const std::string h = tag(tags, "highway");
    if (h == "motorway" || h == "motorway_link") return 2;
    const std::string international = tag(tags, "int_ref");
    const bool european = !international.empty() && international[0] == 'E';
    if (h == "trunk" || h == "trunk_link" || h == "primary" || h == "primary_link") return european ? 1 : 3;
    if (h == "secondary" || h == "secondary_link") return 4;
    if (h == "tertiary" || h == "tertiary_link" || h == "unclassified" || h == "road") return 5;
    if (h == "residential" || h == "living_street" || h == "service" || h == "pedestrian" || h == "track") return 10;
    if (h == "cycleway") return 9;
    if (h == "path" || h == "footway" || h == "steps" || h == "bridleway") return 13;
    if (!tag(tags, "aerialway").empty() || tag(tags, "route") == "ferry") return 6;
    const std::string w = tag(tags, "waterway");
    if (w == "river" || w == "stream" || w == "canal") return 7;
    const std::string r = tag(tags, "railway");
    if (r == "rail" || r == "light_rail" || r == "tram") return 8;
    return 0;
}

bool productGrid(const QString& productFolder, int& coordSystem, int& zone) {
    Product product;
    if (!product.readProductXml(QDir(productFolder).filePath(QStringLiteral("Product.xml.blob")), true)) return false;
    coordSystem = product.getCoordSystem();
    zone = product.getGKZone();
    return true;
}

StreetShape simplifiedLine(const StreetShape& line, double tolerance) {
    constexpr int kStretch = 2000;  // segments
    const std::vector<P2D>& points = line.pointList();
    if (line.pointCount() <= kStretch + 1) {
        StreetShape simplified(line);
        simplified.simplify(tolerance);
        return simplified;
    }
    StreetShape out;
    for (size_t from = 0; from + 1 < points.size(); from += kStretch) {
        StreetShape stretch;
        for (size_t i = from; i < std::min(points.size(), from + kStretch + 1); ++i) stretch.addPoint(points[i]);
        stretch.simplify(tolerance);
        if (out.pointCount() == 0)
            out = stretch;
        else
            out.appendShape(stretch);
    }
    return out;
}

void prepareBulkWrite(SQLiteConnection* db) {
    db->execute("PRAGMA journal_mode=MEMORY");
    db->execute("PRAGMA synchronous=OFF");
    // 16 MB at most, taken only as the pages come: the rows come in key
    // order or are sorted by SQLite, which spills to temporary files.
    db->execute("PRAGMA cache_size=-4096");
}

// Writes the feature files into the folder (a staging folder of
// buildFeatures).
static bool writeFeatureFiles(const OsmData& data, const QString& productFolder, const BuildOptions& options,
                              QString* error, NodeTable* consumable) {
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        return false;
    };
    const QDir folder(productFolder);
    if (!data.nodes.finished()) return fail(QString::fromUtf8("Die Knoten der Daten sind nicht nach ihren Nummern geordnet."));
    CoordManager coords;
    GridPositions grid;
    BBox2D extent;
    // Every node widens the data's extent; a grid position is kept for the
    // nodes the build places: those of the ways and those with tags (not
    // the other nodes of a file, the corners of its buildings).
    std::vector<bool> placed(data.nodes.size(), false);
    for (const OsmWay& w : data.ways)
        for (std::int64_t ref : w.nodes)
            if (const auto it = data.nodes.find(ref); it != data.nodes.end()) placed[std::size_t(it - data.nodes.begin())] = true;
    for (const OsmNode& n : data.nodes.tagged())
        if (const auto it = data.nodes.find(n.id); it != data.nodes.end()) placed[std::size_t(it - data.nodes.begin())] = true;
    grid.reserve(std::size_t(std::count(placed.begin(), placed.end(), true)));
    std::size_t index = 0;
    bool positioned = false;
    for (const auto& [id, n] : data.nodes) {
        const P2D p = coords.convertGeoToSystem(n.lon, n.lat, options.coordSystem, options.zone);
        if (!placed[index++] || !std::isfinite(p.x) || !std::isfinite(p.y)) {
            if (std::isfinite(p.x) && std::isfinite(p.y)) extent.add(p), positioned = true;
            continue;
        }
        grid.append(id, p);  // the node table runs in id order
        extent.add(p);
        positioned = true;
    }
    // Data the build may use up keeps the nodes it places: the others have
    // given the extent.
    if (consumable) consumable->keepOnly(placed);
    std::vector<bool>().swap(placed);
    if (!positioned) return fail(QStringLiteral("Die Daten enthalten keinen Knoten mit einer Position im Gitter des Produkts."));

    // A square root box around the data, widened a little.
    const double side = std::max(extent.width(), extent.height()) * 1.05 + 200.0;
    const P2D centre((extent.min.x + extent.max.x) / 2, (extent.min.y + extent.max.y) / 2);
    const BBox2D root = options.area.width() > 0 && options.area.height() > 0
                            ? options.area
                            : BBox2D(P2D(centre.x - side / 2, centre.y - side / 2),
                                     P2D(centre.x + side / 2, centre.y + side / 2));
    // The finest cells about 400 m wide, at most the asked level.
    const int defLevel =
        std::clamp(int(std::lround(std::log2(root.width() / 400.0))), 1, options.defaultLevel);

    // The ways with a line in the grid (two nodes or more with a position),
    // by id; of ways of one id the first. Their lines are made when drawn,
    // one at a time.
    std::vector<std::pair<std::int64_t, std::size_t>> lines;  // way id, index in data.ways
    for (std::size_t i = 0; i < data.ways.size(); ++i) {
        const OsmWay& w = data.ways[i];
        if (w.nodes.size() > options.maxWayNodes)
            return fail(QString::fromUtf8("Weg %1 hat %2 Punkte; ein Weg darf höchstens %3 Punkte haben.")
                            .arg(w.id)
                            .arg(qulonglong(w.nodes.size()))
                            .arg(qulonglong(options.maxWayNodes)));
        int placed = 0;
        for (auto ref = w.nodes.begin(); ref != w.nodes.end() && placed < 2; ++ref)
            placed += int(grid.count(*ref));
        if (placed == 2) lines.emplace_back(w.id, i);
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    lines.erase(std::unique(lines.begin(), lines.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                lines.end());
    // The line of the way of an id; false for none.
    GridLookup positions(grid);
    auto lineOf = [&](std::int64_t wayId, StreetShape& line) {
        const auto it = std::lower_bound(lines.begin(), lines.end(), wayId,
                                         [](const auto& entry, std::int64_t id) { return entry.first < id; });
        if (it == lines.end() || it->first != wayId) return false;
        line = StreetShape();
        for (std::int64_t ref : data.ways[it->second].nodes)
            if (const P2D* p = positions.find(ref)) line.addPoint(*p);
        return true;
    };

    // The cap of the pieces, counted before any is made: the lines of the
    // map and of the route relations, each at every level it is drawn at,
    // by the bound of their cell border crossings.
    auto capMessage = [&](std::int64_t wayId) {
        return QString::fromUtf8("Weg %1: bis zu ihm ergeben die Linien der Daten mehr als %2 Stücke in den "
                                 "Zellen der Karte; mehr nimmt die Merkmal-Datenbank nicht auf.")
            .arg(wayId)
            .arg(qulonglong(options.maxShapePieces));
    };
    {
        std::size_t bound = 0;
        StreetShape counted;
        auto fits = [&](std::int64_t wayId, int type) {
            if (!lineOf(wayId, counted)) return true;
            for (int level = std::max(0, defLevel - kStyles[type].minLevelBelowDefault); level <= defLevel; ++level)
                bound += piecesBound(counted.pointList(), root, level);
            return bound <= options.maxShapePieces;
        };
        for (const OsmWay& w : data.ways)
            if (const int type = mapLayerTypeOf(w.tags); type && !fits(w.id, type)) return fail(capMessage(w.id));
        for (const OsmRelation& r : data.relations)
            if (const int type = routeTypeOf(r.tags))
                for (const OsmMember& m : r.members)
                    if (m.type == 'w' && !fits(m.ref, type)) return fail(capMessage(m.ref));
    }

    FeatureManager builder(false);
    builder.setBBox(root);
    const QString dbPath = folder.filePath(QStringLiteral("Features/FeatureData.dbc"));
    if (!builder.createDatabase(dbPath + QStringLiteral(".tmp"))) return fail(messages::cannotCreateDatabase(dbPath));
    SQLiteConnection* db = builder.connection();
    prepareBulkWrite(db);
    db->execute("BEGIN");

    // The cells' street pieces and name labels go into temporary tables as
    // they are made, and from there into the product's tables cell by cell
    // at the end: the build holds no more than one way's features however
    // large the data, and the rows of a cell lie together in the file, in
    // the order the cell keeps them (its street types in the order they
    // first came to it, within a type and among the labels as they came).
    // The places and POIs, few, are kept in their cells until then.
    if (!db->execute("CREATE TEMP TABLE StagedShapes (TreeID INTEGER, TypeRank INTEGER, Type INTEGER, "
                     "Data BLOB)") ||
        !db->execute("CREATE TEMP TABLE StagedNames (TreeID INTEGER, NameID INTEGER, Data BLOB, "
                     "SubType INTEGER, OSMID INTEGER)"))
        return fail(messages::cannotWriteDatabase(dbPath, db->lastResult()));
    std::unique_ptr<SQLPreparedCommand> stageShape(
        db->prepare("INSERT INTO temp.StagedShapes VALUES (?,?,?,?)"));
    std::unique_ptr<SQLPreparedCommand> stageName(
        db->prepare("INSERT INTO temp.StagedNames VALUES (?,?,?,?,?)"));
    if (!stageShape || !stageName) return fail(messages::cannotWriteDatabase(dbPath, db->lastResult()));
    // Per cell the rank of each street type among the types in it, in the
    // order they came (-1: none yet).
    struct TypeRanks {
        std::int8_t rank[20];
        std::int8_t count = 0;
        TypeRanks() { std::fill(std::begin(rank), std::end(rank), std::int8_t(-1)); }
    };
    std::unordered_map<std::uint32_t, TypeRanks> typeRanks;
    bool staged = true;
    std::map<TreeID, std::unique_ptr<FeatureSet>> cells;
    auto cell = [&](TreeID id) -> FeatureSet& {
        auto& slot = cells[id];
        if (!slot) slot = std::make_unique<FeatureSet>(id, &builder);
        return *slot;
    };
    const double rootWidth = root.width();
    // Every cell holds the pieces of the streets that cross it, each level
    // the line simplified for its cell size: the database and this build
    // grow with the length of the ways, not with their boxes. The pieces of
    // one line meet on the cell borders, where both draw their round ends.
    std::size_t pieceCount = 0;
    bool overCap = false;
    std::int64_t overCapWay = 0;
    // Cuts a line that lies in the cell id (box) into the cells of the
    // level below it, down to the level asked for.
    std::function<void(TreeID, const BBox2D&, const StreetShape&, int, int, std::int64_t)> cutInto =
        [&](TreeID id, const BBox2D& box, const StreetShape& part, int level, int type, std::int64_t wayId) {
            if (overCap) return;
            if (id.level() >= level) {
                // Never reached after the count above; kept as its guard.
                if (++pieceCount > options.maxShapePieces) {
                    overCap = true;
                    overCapWay = wayId;
                    return;
                }
                TypeRanks& ranks = typeRanks[id.code()];
                std::int8_t& rank = ranks.rank[type];
                if (rank < 0) rank = ranks.count++;
                const std::vector<std::uint8_t> blob = part.toBlob();
                stageShape->reset();
                stageShape->bindInt(0, int(id.code()));
                stageShape->bindInt(1, rank);
                stageShape->bindInt(2, type);
                stageShape->bindBlob(3, blob.data(), int(blob.size()));
                staged = stageShape->execute() && staged;
                return;
            }
            const double mx = (box.min.x + box.max.x) / 2, my = (box.min.y + box.max.y) / 2;
            const BBox2D quadrants[4] = {BBox2D(P2D(box.min.x, my), P2D(mx, box.max.y)),
                                         BBox2D(P2D(mx, my), P2D(box.max.x, box.max.y)),
                                         BBox2D(P2D(box.min.x, box.min.y), P2D(mx, my)),
                                         BBox2D(P2D(mx, box.min.y), P2D(box.max.x, my))};
            for (int digit = 0; digit < 4; ++digit)
                for (const std::unique_ptr<StreetShape>& stretch : part.clipToBox(quadrants[digit]))
                    if (stretch->pointCount() >= 2)
                        cutInto(id.child(digit), quadrants[digit], *stretch, level, type, wayId);
        };
    auto addShape = [&](const StreetShape& shape, int type, std::int64_t wayId) {
        for (int level = std::max(0, defLevel - kStyles[type].minLevelBelowDefault); level <= defLevel; ++level) {
            const StreetShape simplified = simplifiedLine(shape, rootWidth / std::pow(2.0, level) / 512.0);
            for (const std::unique_ptr<StreetShape>& inside : simplified.clipToBox(root))
                if (inside->pointCount() >= 2) cutInto(TreeID::root(), root, *inside, level, type, wayId);
        }
        return !overCap;
    };

    // Street names and their label positions, one feature per way and cell.
    // Name ids start at 2: the street search takes 0 and 1 for "no name".
    std::map<std::string, int> nameIds;
    auto nameId = [&](const std::string& name) {
        auto [it, added] = nameIds.emplace(latin1Of(name), int(nameIds.size()) + 2);
        (void)added;
        return it->second;
    };
    auto addNames = [&](const StreetShape& shape, const std::string& name, int subType, std::int64_t wayId) {
        if (name.empty()) return;
        const int id = nameId(name);
        const double length = shape.length();
        std::map<TreeID, std::unique_ptr<FeatureStreetName>> pieces;
        for (double d = std::min(75.0, length / 2); d < length; d += 150.0) {
            const P2D at = shape.pointAtDistance(d);
            const P2D a = shape.pointAtDistance(d - 5), b = shape.pointAtDistance(d + 5);
            const TreeID tid = builder.treeIdAt(at.x, at.y, defLevel);
            if (!tid.isValid()) continue;
            std::unique_ptr<FeatureStreetName>& f = pieces[tid];
            if (!f) f = std::make_unique<FeatureStreetName>();
            auto* p = new SimpleNamePosition;
            p->setAnchor(at.x, at.y);
            p->setDirection(b.x - a.x, b.y - a.y);
            p->setAlignment(5);
            f->addPosition(p);
        }
        for (const auto& [tid, f] : pieces) {
            const std::vector<std::uint8_t> blob = f->positionsToBlob();
            stageName->reset();
            stageName->bindInt(0, int(tid.code()));
            stageName->bindInt(1, id);
            stageName->bindBlob(2, blob.data(), int(blob.size()));
            stageName->bindInt(3, subType);
            stageName->bindInt(4, int32Id(wayId));
            staged = stageName->execute() && staged;
        }
    };

    StreetShape line;
    for (const OsmWay& w : data.ways) {
        const int type = mapLayerTypeOf(w.tags);
        if (!type || !lineOf(w.id, line)) continue;
        if (!addShape(line, type, w.id)) return fail(capMessage(overCapWay));
        addNames(line, tag(w.tags, "name"), type, w.id);
    }

    // Route relations: their ways once more in the route's type, labelled
    // with the route's reference.
    std::vector<std::unique_ptr<OsmItem>> tourItems;
    std::unique_ptr<SQLPreparedCommand> insertRoute(db->prepare(
        "INSERT INTO RouteRelations (relation_Id, type, route, network, area, name, name_de, symbol, wikisymbol, "
        "route_from, route_to, reference, description, description_de, operator, operator_de, osmcsymbol) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    std::unique_ptr<SQLPreparedCommand> insertMember(db->prepare("INSERT INTO RelationMember VALUES (?,?)"));
    std::unique_ptr<SQLPreparedCommand> insertBox(db->prepare("INSERT INTO RelationBBox VALUES (?,?,?,?,?)"));
    for (const OsmRelation& r : data.relations) {
        const int type = routeTypeOf(r.tags);
        if (!type || !insertRoute || !insertMember || !insertBox) continue;
        const char* keys[] = {"type", "route", "network", "area", "name", "name:de", "symbol", "wiki:symbol", "from",
                              "to", "ref", "description", "description:de", "operator", "operator:de",
                              "osmc:symbol"};
        insertRoute->reset();
        insertRoute->bindInt64(0, r.id);
        for (int i = 0; i < 16; ++i) insertRoute->bindText(i + 1, latin1Of(tag(r.tags, keys[i])).c_str());
        insertRoute->execute();
        const std::string ref = tag(r.tags, "ref").empty() ? tag(r.tags, "name") : tag(r.tags, "ref");
        // The route list holds 32-bit relation ids: a route of a larger id
        // stays in the tables but gets no entry there.
        OsmItem scratch;
        OsmItem& item = int32Id(r.id) ? *tourItems.emplace_back(std::make_unique<OsmItem>()) : scratch;
        item.relationId = int32Id(r.id);
        item.type = type;
        const std::string localName = tag(r.tags, "name:de");
        item.name = QString::fromStdString(localName.size() > 1 ? localName : tag(r.tags, "name"));
        item.reference = QString::fromStdString(tag(r.tags, "ref"));
        item.searchKey = item.name.toLower();
        item.description = QString::fromStdString(tag(r.tags, "description"));
        item.operatorName = QString::fromStdString(tag(r.tags, "operator"));
        item.from = QString::fromStdString(tag(r.tags, "from"));
        item.to = QString::fromStdString(tag(r.tags, "to"));
        item.symbol = QString::fromStdString(tag(r.tags, "symbol"));
        for (const OsmMember& m : r.members) {
            if (m.type != 'w') continue;
            insertMember->reset();
            insertMember->bindInt64(0, r.id);
            insertMember->bindInt64(1, m.ref);
            insertMember->execute();
            if (!lineOf(m.ref, line)) continue;
            // One rectangle per member way.
            const BBox2D box = line.bbox();
            item.box.add(box);
            item.boxes.push_back(box);
            insertBox->reset();
            insertBox->bindInt64(0, r.id);
            insertBox->bindDouble(1, box.min.x);
            insertBox->bindDouble(2, box.min.y);
            insertBox->bindDouble(3, box.max.x);
            insertBox->bindDouble(4, box.max.y);
            insertBox->execute();
            if (!addShape(line, type, m.ref)) return fail(capMessage(overCapWay));
            addNames(line, ref, type, m.ref);
        }
    }

    // POIs and places, in the finest cell of their position.
    std::unique_ptr<SQLPreparedCommand> poiDetails(db->prepare(
        "UPDATE FeaturePOI SET Name=?, StreetName=?, StreetNum=?, StreetSide=?, VanityCity=?, Phone=?, "
        "Population=?, X=?, Y=?, AREA_ID=0 WHERE rowid=?"));
    std::vector<std::pair<int, std::size_t>> details;  // POI id, place among the tagged nodes
    int nextId = 1;
    const NodeTable::Tagged tagged = data.nodes.tagged();
    for (std::size_t k = 0; k < tagged.size(); ++k) {
        const OsmNode n = tagged[k];
        const std::int64_t id = n.id;
        const auto g = grid.find(id);
        if (g == grid.end()) continue;
        const TreeID tid = builder.treeIdAt(g->second.x, g->second.y, defLevel);
        if (!tid.isValid()) continue;
        if (const Category* c = categoryOf(n.tags)) {
            auto* p = new FeaturePOI;
            p->setId(nextId);
            p->setPoiType(c->type);
            p->setPoiSubType(c->subType);
            p->setPosition(g->second.x, g->second.y, 0);
            p->setStoreFlag(Feature::New);
            cell(tid).addFeature(p);
            details.emplace_back(nextId++, k);
        } else if (const int admin = adminLevelOf(tag(n.tags, "place"))) {
            auto* c = new FeatureCity;
            c->setId(nextId++);
            c->setAdminLevel(admin);
            c->setName(latin1Of(tag(n.tags, "name")).c_str());
            c->setPosition(g->second.x, g->second.y, 0);
            c->setStoreFlag(Feature::New);
            cell(tid).addFeature(c);
        }
    }
    stageShape.reset();
    stageName.reset();
    if (!staged ||
        !db->execute("INSERT INTO FeatureShapes (TreeID, Type, Data) SELECT TreeID, Type, Data FROM "
                     "temp.StagedShapes ORDER BY TreeID, TypeRank, rowid") ||
        !db->execute("INSERT INTO StreetNamePositions (TreeID, NameID, Data, SubType, OSMID) SELECT TreeID, NameID, "
                     "Data, SubType, OSMID FROM temp.StagedNames ORDER BY TreeID, rowid") ||
        !db->execute("DROP TABLE temp.StagedShapes") || !db->execute("DROP TABLE temp.StagedNames"))
        return fail(messages::cannotWriteDatabase(dbPath, db->lastResult()));
    typeRanks = {};
    for (auto& [id, set] : cells) {
        (void)id;
        set->storeAll();
    }
    // The row of each POI by its id (each id is one POI's): the table has
    // no index of its ids, and a search of each would read the whole table
    // for each POI.
    std::vector<std::int64_t> rowOfPoi(std::size_t(nextId), -1);
    {
        std::unique_ptr<SQLDataSet> rows(db->query("SELECT FeatureID, rowid FROM FeaturePOI"));
        for (; rows && !rows->isEof(); rows->next(0))
            if (const int f = rows->getInt(0); f > 0 && f < nextId)
                rowOfPoi[std::size_t(f)] = rows->getInt64(1);
    }
    for (const auto& [id, place] : details) {
        if (!poiDetails) break;
        if (rowOfPoi[std::size_t(id)] < 0) continue;
        const OsmNode node = tagged[place];
        const OsmNode* n = &node;
        poiDetails->reset();
        const std::string texts[] = {tag(n->tags, "name"), tag(n->tags, "addr:street"),
                                     tag(n->tags, "addr:housenumber"), "", tag(n->tags, "addr:city"),
                                     tag(n->tags, "phone")};
        for (int i = 0; i < 6; ++i) poiDetails->bindText(i, latin1Of(texts[i]).c_str());
        int population = 0;
        kex::num::parseInt(tag(n->tags, "population"), population);
        poiDetails->bindInt(6, population);
        poiDetails->bindDouble(7, n->lon);
        poiDetails->bindDouble(8, n->lat);
        poiDetails->bindInt64(9, rowOfPoi[std::size_t(id)]);
        poiDetails->execute();
    }

    // Street names, categories.
    std::unique_ptr<SQLPreparedCommand> insertName(db->prepare("INSERT INTO StreetNames VALUES (?,?)"));
    for (const auto& [name, id] : nameIds) {
        insertName->reset();
        insertName->bindInt(0, id);
        insertName->bindText(1, name.c_str());
        insertName->execute();
    }
    std::unique_ptr<SQLPreparedCommand> insertCategory(db->prepare("INSERT INTO POICategory VALUES (?,?,?,?,?)"));
    const QString iconFolder = folder.filePath(QLatin1String(kIconFolder)) + QLatin1Char('/');
    QDir().mkpath(iconFolder);
    // The root of the category trees.
    if (!writeIcon(iconFolder + QStringLiteral("poi.png"), QColor(90, 90, 90)))
        return fail(messages::cannotWrite(iconFolder + QStringLiteral("poi.png")));
    int categoryId = 1;
    for (const Category& c : kCategories) {
        insertCategory->reset();
        insertCategory->bindInt(0, categoryId++);
        insertCategory->bindInt(1, c.type);
        insertCategory->bindInt(2, c.subType);
        insertCategory->bindText(3, latin1Of(c.name).c_str());
        insertCategory->bindText(4, c.image);
        insertCategory->execute();
        if (!writeIcon(iconFolder + QLatin1String(c.image), c.colour))
            return fail(messages::cannotWrite(iconFolder + QLatin1String(c.image)));
    }
    // The route lists' cache file and the icons of their categories.
    std::vector<const OsmItem*> tours;
    for (const auto& item : tourItems) tours.push_back(item.get());
    if (!writeTourData(folder.filePath(QStringLiteral("Features/TourData.dat")), tours))
        return fail(messages::cannotWrite(folder.filePath(QStringLiteral("Features/TourData.dat"))));
    for (const auto& [icon, colour] : {std::pair{"radweg_allgemein.png", QColor(40, 90, 200)},
                                       {"radweg_lokal.png", QColor(200, 120, 230)},
                                       {"radweg_regional.png", QColor(250, 60, 0)},
                                       {"radweg_ueberregional.png", QColor(250, 130, 30)},
                                       {"wanderweg_allgemein.png", QColor(40, 150, 60)},
                                       {"wanderweg_lokal.png", QColor(190, 140, 250)},
                                       {"wanderweg_regional.png", QColor(180, 150, 250)},
                                       {"wanderweg_ueberregional.png", QColor(250, 30, 30)}})
        if (!writeIcon(iconFolder + QLatin1String(icon), colour))
            return fail(messages::cannotWrite(iconFolder + QLatin1String(icon)));
    insertRoute.reset();
    insertMember.reset();
    insertBox.reset();
    poiDetails.reset();
    insertName.reset();
    insertCategory.reset();
    cells.clear();
    const auto treeIdOf = [&](const P2D& p) { return builder.treeIdAt(p.x, p.y, defLevel).code(); };
    const std::vector<ExtraPlace> extra = extraPlacesOf(root, options, treeIdOf);
    if (!writeAreaTables(db, data, grid, treeIdOf) || !writeExtraAreas(db, options, extra) ||
        !writeAreaIndexes(db))
        return fail(messages::cannotWriteDatabase(dbPath, db->lastResult()));
    if (!writeRoutingTables(db, data, grid, root, defLevel, options))
        return fail(messages::cannotWriteDatabase(dbPath, db->lastResult()));
    if (!db->execute("COMMIT")) return fail(messages::cannotWriteDatabase(dbPath, db->lastResult()));
    builder.closeDatabase();
    if (!replaceFile(dbPath + QStringLiteral(".tmp"), dbPath))
        return fail(messages::cannotWriteDatabase(dbPath, db->lastResult()));

    // The road graph's and the cells' blocks, free now, go back before the
    // search tables take theirs.
    malloc_trim(0);
    if (!buildSearchTables(data, grid, root, defLevel, productFolder, extra, error)) return false;

    // features.cfg: the square root box and levels fitting its size.
    using kex::num::shortest;
    std::string cfg = "BBOX\n" + shortest(root.min.x) + " " + shortest(root.min.y) + " " + shortest(root.max.x) +
                      " " + shortest(root.max.y) + "\n";
    cfg += "MAXCACHED\n500\nDEFLEVEL\n" + std::to_string(defLevel) + "\n";
    cfg += "STREETNAMELEVEL\n" + std::to_string(std::max(0, defLevel - 1)) + "\n";
    cfg += "POIMINLEVEL\n" + std::to_string(std::max(0, defLevel - 2)) + "\n";
    // The postcodes as the data writes them: without any, the reader's
    // default of five digits stands.
    if (const int digits = postcodeLengthOf(data, options.extraPlaces); digits > 0)
        cfg += "PLZLEN\n" + std::to_string(digits) + "\n";
    cfg += "CITYMAXLEVEL\n" + std::to_string(defLevel) + "\nCITYLEVELS\nBEGIN\n";
    for (int level = 0; level <= defLevel; ++level)
        cfg += std::to_string(std::clamp(level - defLevel + 6, 2, 5)) + "\n";
    // The 3D place signs show up to 8 km from the eye: the coarsest cells of
    // the 3D layer, which hold the towns and their districts, are collected
    // at least that far, or a town beyond three cell widths would have no
    // sign while a nearer district of it has one.
    constexpr double kCitySignDistance = 8000.0;
    cfg += "END\nPOI3D\n3000 30 40\nCITY3D\n" + shortest(kCitySignDistance) + " 60 60\n";
    const int coarsest3D = std::max(0, defLevel - 2);
    for (int level = coarsest3D; level <= defLevel; ++level) {
        double distance = rootWidth / std::pow(2.0, level) * 3;
        if (level == coarsest3D) distance = std::max(distance, kCitySignDistance);
        cfg += "VIEWDIST3D\n" + std::to_string(level) + " " + shortest(distance) + "\n";
    }
    if (!writeText(folder.filePath(QStringLiteral("features/features.cfg")), cfg, error)) return false;

    // designs.cfg: the street types 1-19, widths growing towards the finest
    // level; a street keeps the 4 pixels below which it would lose its casing.
    std::string designs = "# street styles by type; widths by cell level\n";
    for (int type = 1; type <= 19; ++type) {
        designs += "STREET\n" + std::to_string(type) + "\n";
        for (int level = 0; level <= 14; ++level) {
            const double base = kStyles[type].width;
            const double w = std::max(std::min(4.0, base), base * std::pow(0.9, std::max(0, defLevel - level)));
            designs += "WIDTH\n" + std::to_string(level) + " " + kex::num::fixed(std::max(1.0, w), 2) + "\n";
        }
        designs += std::string("BACKCOLOR\n") + kStyles[type].fill + "\nBORDERCOLOR\n0.3 0.3 0.3\nEND\n-\n";
    }
    return writeText(folder.filePath(QStringLiteral("Features/designs.cfg")), designs, error);
}

static bool buildFeatureFiles(const OsmData& data, NodeTable* consumable, const QString& productFolder,
                              const BuildOptions& options, QString* error) {
    // The files are made beside their places and go there when all are
    // whole: a build that fails leaves the product's files as they were and
    // no file of its own.
    const QString target = QDir(productFolder).absolutePath();
    const StagingFolder staging(target, QStringLiteral("Features"));
    if (!staging.isValid(error)) return false;
    if (!writeFeatureFiles(data, staging.path(), options, error, consumable)) {
        // Messages name the files where they were to lie.
        if (error) error->replace(staging.path(), target);
        return false;
    }
    const SignalsHeldBack held;
    return moveFilesInto(staging.path(), target, QStringLiteral("features/features.cfg"), error);
}

bool buildFeatures(const OsmData& data, const QString& productFolder, const BuildOptions& options,
                   QString* error) {
    return buildFeatureFiles(data, nullptr, productFolder, options, error);
}

bool buildFeatures(OsmData&& data, const QString& productFolder, const BuildOptions& options,
                   QString* error) {
    return buildFeatureFiles(data, &data.nodes, productFolder, options, error);
}

}  // namespace featuredb
