/*
 * Builds a larger OSM file out of one extract by writing it several times over, each time with new
 * ids and moved positions, and linking neighbouring copies by new roads. The extract is held in
 * memory and walked repeatedly: first for its ids and bounding box, then for the street nodes near
 * each edge, then once per copy and kind while writing. Everything random is drawn before the
 * first object is written, because the roads' inner nodes belong in the node section and their
 * ways come later. Numbering and Shift together give an object its new id, so references stay
 * within their own copy.
 */
#include "bench/routing/ExtractMosaic.h"

#include <osmium/builder/osm_object_builder.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/io/any_output.hpp>
#include <osmium/memory/buffer.hpp>
#include <osmium/osm.hpp>

#include <algorithm>
#include <cstring>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace bench {
namespace {

// The streets a connecting road may start at: those every profile routes on.
bool joinable(const osmium::Way& w) {
    const char* h = w.tags()["highway"];
    if (!h) return false;
    // The whole value has to match, so "primary_link", "motorway" and "footway" all give false.
    for (const char* kind : {"primary", "secondary", "tertiary", "unclassified", "residential"})
        if (std::strcmp(h, kind) == 0) return true;
    return false;
}

// One copy's place in the mosaic: the copy number moves its ids, x and y move its positions.
struct Shift {
    int copy = 0;
    std::int32_t x = 0, y = 0;  // in 1e-7 degrees
};

// The ids of one kind the extract holds or refers to, numbered from 1 in
// their order; a copy's ids follow those of the copy before.
class Numbering {
public:
    // Ids may come in any order and more than once; finish() has to run before count() or of(),
    // which rely on a sorted list without duplicates.
    void add(osmium::object_id_type id) { ids_.push_back(id); }
    void finish() {
        std::sort(ids_.begin(), ids_.end());
        ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
    }
    std::int64_t count() const { return std::int64_t(ids_.size()); }
    // The id's rank in the sorted list, counted from 1, plus a full block of ids per earlier copy.
    // With the ids 10, 25 and 70, id 25 in copy 2 becomes 1 + 1 + 2 * 3 = 8. The id must have been
    // added: the search does not report a missing one.
    std::int64_t of(osmium::object_id_type id, const Shift& s) const {
        return std::int64_t(std::lower_bound(ids_.begin(), ids_.end(), id) - ids_.begin()) + 1 + s.copy * count();
    }

private:
    std::vector<osmium::object_id_type> ids_;
};

osmium::Location shifted(const osmium::Location& l, const Shift& s) {
    return osmium::Location(l.x() + s.x, l.y() + s.y);
}

}  // namespace

bool writeExtractMosaic(const std::string& extract, const std::string& out, const MosaicOptions& options,
                        MosaicFigures& figures, std::string* error) {
    figures = {};
    try {
        // Kept whole, since the passes below go over it again for every copy.
        const osmium::memory::Buffer source = osmium::io::read_file(extract);
        // The extract's box and the street nodes near its four edges.
        std::unordered_map<osmium::object_id_type, osmium::Location> where;
        // The limits start the wrong way round, so the first valid position sets all four.
        std::int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
        Numbering nodeIds, wayIds, relationIds;
        // In the order of item_type_to_nwr_index: node 0, way 1, relation 2.
        Numbering* idsOf[] = {&nodeIds, &wayIds, &relationIds};
        for (const osmium::OSMObject& o : source.select<osmium::OSMObject>()) {
            // Ids that are only referred to are numbered as well. An extract cut at its border
            // names nodes and members it does not hold, and each copy needs its own number for
            // them.
            if (o.type() == osmium::item_type::way)
                for (const osmium::NodeRef& r : static_cast<const osmium::Way&>(o).nodes()) nodeIds.add(r.ref());
            if (o.type() == osmium::item_type::relation)
                for (const osmium::RelationMember& m : static_cast<const osmium::Relation&>(o).members())
                    idsOf[osmium::item_type_to_nwr_index(m.type())]->add(m.ref());
            idsOf[osmium::item_type_to_nwr_index(o.type())]->add(o.id());
            // Only nodes go on from here. One without a valid position has its number already but
            // counts neither for the box nor as a road's end.
            if (o.type() != osmium::item_type::node) continue;
            const osmium::Location l = static_cast<const osmium::Node&>(o).location();
            if (!l.valid()) continue;
            where.emplace(o.id(), l);
            minX = std::min(minX, l.x()), maxX = std::max(maxX, l.x());
            minY = std::min(minY, l.y()), maxY = std::max(maxY, l.y());
        }
        // Without a position the box would still hold its starting limits and give no usable size.
        // This returns before the output file is opened.
        if (where.empty()) {
            if (error) *error = extract + ": no node with a position";
            return false;
        }
        for (Numbering* n : idsOf) n->finish();
        std::unordered_set<osmium::object_id_type> streetNodes;
        for (const osmium::Way& w : source.select<osmium::Way>())
            if (joinable(w))
                for (const osmium::NodeRef& r : w.nodes())
                    if (where.count(r.ref())) streetNodes.insert(r.ref());
        // Per edge (0 east, 1 west, 2 south, 3 north) the 40 street nodes
        // nearest to it, sorted by id so that the draw depends on the seed only.
        std::vector<osmium::object_id_type> edge[4];
        // Distances are in 1e-7 degrees from the box's edge and never negative. Sorting the pairs
        // settles equal distances by id, so the hash set's order has no influence on which nodes
        // are kept.
        for (int e = 0; e < 4; ++e) {
            std::vector<std::pair<std::int64_t, osmium::object_id_type>> byDistance;
            for (osmium::object_id_type id : streetNodes) {
                const osmium::Location l = where.at(id);
                const std::int64_t d = e == 0 ? maxX - l.x() : e == 1 ? l.x() - minX : e == 2 ? l.y() - minY : maxY - l.y();
                byDistance.emplace_back(d, id);
            }
            std::sort(byDistance.begin(), byDistance.end());
            for (std::size_t i = 0; i < byDistance.size() && i < 40; ++i) edge[e].push_back(byDistance[i].second);
            std::sort(edge[e].begin(), edge[e].end());
        }

        // Each copy one and a half extracts from the last, jittered by up to
        // a tenth of the extract.
        std::mt19937 random(options.seed);
        const std::int32_t width = maxX - minX, height = maxY - minY;
        // With a width of 1,000,000 the step is 1,500,000 and the jitter at most 100,000 either
        // way, so neighbours start 1,300,000 to 1,700,000 apart and a gap of at least 300,000
        // remains between them.
        std::uniform_int_distribution<std::int32_t> jitterX(-width / 10, width / 10), jitterY(-height / 10, height / 10);
        std::vector<Shift> shifts;
        // Row by row, so that a copy's number is row * columns + column; the joining loop below
        // finds neighbours by that formula.
        for (int row = 0; row < options.rows; ++row)
            for (int column = 0; column < options.columns; ++column) {
                Shift s;
                s.copy = int(shifts.size());
                s.x = std::int32_t(column * (width + width / 2)) + jitterX(random);
                // Negative, so rows run southwards while columns run eastwards. The edges passed
                // to join() depend on this.
                s.y = -std::int32_t(row * (height + height / 2)) + jitterY(random);
                shifts.push_back(s);
            }

        osmium::io::Header header;
        header.set("generator", "glidora bench mosaic");
        // True of the output because the copies keep the extract's order within each kind, so the
        // extract has to be in id order itself.
        header.set("sorting", "Type_then_ID");
        osmium::io::Writer writer{out, header, osmium::io::overwrite::allow};
        osmium::memory::Buffer buffer{1 << 22, osmium::memory::Buffer::auto_grow::yes};
        // Hands the buffer over once more than 2 MiB of its 4 MiB are committed, or at once when
        // forced. The moved-from buffer cannot be filled further, hence the new one.
        auto flush = [&](bool force) {
            if (force || buffer.committed() > (1 << 21)) {
                writer(std::move(buffer));
                buffer = osmium::memory::Buffer{1 << 22, osmium::memory::Buffer::auto_grow::yes};
            }
        };
        auto copyTags = [](auto& builder, const osmium::TagList& tags) {
            osmium::builder::TagListBuilder list{builder};
            for (const osmium::Tag& t : tags) list.add_tag(t);
        };

        // The connecting roads: from a street node near the facing edge of
        // one copy to one of its neighbour, a node every 200 m or so.
        struct Road {
            // Positions of the new nodes only; both ends are existing nodes of the copies, given
            // by their new ids.
            std::vector<osmium::Location> inner;
            std::int64_t from, to;
        };
        std::vector<Road> roads;
        auto join = [&](std::size_t a, std::size_t b, int edgeA, int edgeB) {
            for (int k = 0; k < options.roadsPerNeighbour; ++k) {
                const auto pick = [&](int e) {
                    return edge[e][std::uniform_int_distribution<std::size_t>(0, edge[e].size() - 1)(random)];
                };
                const osmium::object_id_type na = pick(edgeA), nb = pick(edgeB);
                const osmium::Location la = shifted(where.at(na), shifts[a]), lb = shifted(where.at(nb), shifts[b]);
                Road road{{}, nodeIds.of(na, shifts[a]), nodeIds.of(nb, shifts[b])};
                const double dx = double(lb.x() - la.x()), dy = double(lb.y() - la.y());
                // 1e-7 degrees of latitude are 1.1 cm; of longitude here 0.56 times that.
                const int steps = std::max(1, int(std::hypot(dx * 0.56, dy) / 18000.0));
                // Starts at 1 and stops before steps, as the ends exist already. For dx = 0 and dy
                // = 90000, about 1 km, steps is 5 and four nodes are made, 18000 apart; a road
                // with one step has none.
                for (int i = 1; i < steps; ++i)
                    road.inner.emplace_back(la.x() + std::int32_t(dx * i / steps), la.y() + std::int32_t(dy * i / steps));
                roads.push_back(std::move(road));
            }
        };
        for (int row = 0; row < options.rows; ++row)
            for (int column = 0; column < options.columns; ++column) {
                // Each pair is joined once, from its western or northern copy. The default 4 x 4
                // layout has 24 pairs, and so 72 roads at three a pair.
                const std::size_t here = std::size_t(row * options.columns + column);
                if (column + 1 < options.columns) join(here, here + 1, 0, 1);
                if (row + 1 < options.rows) join(here, here + std::size_t(options.columns), 2, 3);
            }
        const Shift beyond{int(shifts.size()), 0, 0};  // the connecting roads' ids follow the copies'

        // Nodes, ways, relations: each kind copy after copy, then the
        // connecting roads' own.
        for (const Shift& s : shifts)
            for (const osmium::Node& n : source.select<osmium::Node>()) {
                {
                    // The inner block ends the builder before commit(), which needs a finished
                    // object; the way and relation loops do the same.
                    osmium::builder::NodeBuilder b{buffer};
                    b.set_id(nodeIds.of(n.id(), s)).set_version(1);
                    // An invalid position is passed on as it is, since shifting it could turn it
                    // into one that looks real.
                    b.set_location(n.location().valid() ? shifted(n.location(), s) : n.location());
                    copyTags(b, n.tags());
                }
                buffer.commit();
                ++figures.nodes;
                flush(false);
            }
        // The highest id the copies can use: with 16 copies of 1000 ids it is 16000, and the first
        // road node gets 16001.
        std::int64_t next = beyond.copy * nodeIds.count();
        for (const Road& r : roads)
            for (const osmium::Location& l : r.inner) {
                {
                    osmium::builder::NodeBuilder b{buffer};
                    b.set_id(++next).set_version(1);
                    b.set_location(l);
                }
                buffer.commit();
                ++figures.nodes;
            }
        for (const Shift& s : shifts)
            for (const osmium::Way& w : source.select<osmium::Way>()) {
                {
                    osmium::builder::WayBuilder b{buffer};
                    b.set_id(wayIds.of(w.id(), s)).set_version(1);
                    {
                        osmium::builder::WayNodeListBuilder refs{b};
                        for (const osmium::NodeRef& r : w.nodes()) refs.add_node_ref(osmium::NodeRef(nodeIds.of(r.ref(), s)));
                    }
                    copyTags(b, w.tags());
                }
                buffer.commit();
                ++figures.ways;
                flush(false);
            }
        // Back to the same start. This loop takes roads and inner nodes in the order they were
        // written above, so the ids meet again: if the first road has four inner nodes, the second
        // begins at the fifth.
        next = beyond.copy * nodeIds.count();
        std::int64_t wayId = beyond.copy * wayIds.count();
        int number = 0;
        for (const Road& r : roads) {
            {
                osmium::builder::WayBuilder b{buffer};
                b.set_id(++wayId).set_version(1);
                {
                    osmium::builder::WayNodeListBuilder refs{b};
                    refs.add_node_ref(osmium::NodeRef(r.from));
                    for (std::size_t i = 0; i < r.inner.size(); ++i) refs.add_node_ref(osmium::NodeRef(++next));
                    refs.add_node_ref(osmium::NodeRef(r.to));
                }
                osmium::builder::TagListBuilder tags{b};
                tags.add_tag("highway", "primary");
                tags.add_tag("name", "Forbindelsesvej " + std::to_string(++number));
            }
            buffer.commit();
            ++figures.ways;
            ++figures.connectingRoads;
        }
        for (const Shift& s : shifts)
            for (const osmium::Relation& rel : source.select<osmium::Relation>()) {
                {
                    osmium::builder::RelationBuilder b{buffer};
                    b.set_id(relationIds.of(rel.id(), s)).set_version(1);
                    {
                        osmium::builder::RelationMemberListBuilder members{b};
                        // The member's own kind chooses the numbering, and the same shift keeps
                        // the relation inside its copy.
                        for (const osmium::RelationMember& m : rel.members())
                            members.add_member(m.type(), idsOf[osmium::item_type_to_nwr_index(m.type())]->of(m.ref(), s), m.role());
                    }
                    copyTags(b, rel.tags());
                }
                buffer.commit();
                ++figures.relations;
                flush(false);
            }
        flush(true);
        // Closing explicitly lets a late write error throw into the catch below instead of being
        // lost in the destructor.
        writer.close();
    } catch (const std::exception& e) {
        // Nothing here removes a partly written output, and figures keeps the counts reached so
        // far.
        if (error) *error = extract + ": " + e.what();
        return false;
    }
    return true;
}

}  // namespace bench
