/*
 * Reads street pieces and place positions through the feature manager's connection, and sorts
 * street pieces into groups by nearness. The readers hold the connection's mutex for the whole
 * read and answer a missing connection, a failed statement or no usable row with an empty list or
 * false. Those for places also need the second schema to be present. The grouping part touches no
 * database: shapes go into groupStreetPieces, and nearestGroup then picks among the groups by
 * distanceToGroup.
 */
#include "search/SearchExtents.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <memory>
#include <mutex>

#include "UtilsLib/SQLiteConnection.h"
#include "features/FeatureManager.h"

namespace search {

namespace {

// A latitude and longitude in millionths of degrees, when both are plain.
bool geoOf(SQLDataSet* rows, int latColumn, int lonColumn, P2D& geo) {
    // A column without text is refused, so that a missing coordinate is not read as a number. A
    // null data set is refused too, which lets callers hand over the result of executeQuery
    // unchecked.
    if (!rows || rows->isEof() || rows->getText(latColumn) == nullptr || rows->getText(lonColumn) == nullptr)
        return false;
    const double lat = rows->getInt(latColumn) / 1e6, lon = rows->getInt(lonColumn) / 1e6;
    if (!(std::fabs(lat) <= 90 && std::fabs(lon) <= 180)) return false;
    // Longitude goes into x: 52520000 and 13405000 become P2D(13.405, 52.52). geo is written on
    // success alone.
    geo = P2D(lon, lat);
    return true;
}

// The gap between two boxes (0 when they meet).
double boxGap(const BBox2D& a, const BBox2D& b) {
    // On each axis at most one difference is positive. With a from 0 to 10 and b from 13 to 20, dx
    // is 3; with a dy of 4 the gap is hypot(3, 4) = 5.
    const double dx = std::max({0.0, a.min.x - b.max.x, b.min.x - a.max.x});
    const double dy = std::max({0.0, a.min.y - b.max.y, b.min.y - a.max.y});
    return std::hypot(dx, dy);
}

// Drops the point onto the line through a and b, then holds the foot between the two ends.
double segmentDistance(const P2D& p, const P2D& a, const P2D& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
    // length is the squared length, which is what the division needs. A segment whose ends
    // coincide has length 0 and takes t = 0, so the result is the distance to a.
    double t = length > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

std::vector<StreetShape> streetShapesNamed(FeatureManager& features, const std::string& latin1Name) {
    std::vector<StreetShape> out;
    SQLiteConnection* db = features.connection();
    if (!db || latin1Name.empty()) return out;
    // Declared before the statement and the data set, so that both are released while the mutex is
    // still held.
    std::lock_guard<std::recursive_mutex> lock(db->mutex());
    std::unique_ptr<SQLPreparedCommand> cmd(
        db->prepare("SELECT f.VecData FROM FeatureStreet f WHERE f.NameID IN "
                    "(SELECT NameID FROM StreetNames WHERE Name = ?) AND f.VecData IS NOT NULL"));
    if (!cmd || !cmd->bindText(0, latin1Name.c_str())) return out;
    std::unique_ptr<SQLDataSet> rows(cmd->executeQuery());
    for (; rows && !rows->isEof(); rows->next(0)) {
        const void* blob = rows->getBlob(0);
        const int bytes = rows->getBytes(0);
        if (!blob || bytes <= 0) continue;
        StreetShape shape;
        shape.fromBlob(blob, size_t(bytes));
        // Shapes without points are left out, so each piece returned has something to measure and
        // a box to group by.
        if (shape.pointCount() > 0) out.push_back(std::move(shape));
    }
    return out;
}

bool placeExtent(FeatureManager& features, int placeId, BBox2D& geo) {
    SQLiteConnection* db = features.connection();
    if (!db || !features.hasSecondSchema()) return false;
    const std::string schema = features.secondSchemaName();
    std::lock_guard<std::recursive_mutex> lock(db->mutex());
    // Runs one statement that binds the place id and yields south, north, west and east in this
    // order; geo stays as it was on false.
    auto box = [&](const std::string& sql) {
        std::unique_ptr<SQLPreparedCommand> cmd(db->prepare(sql.c_str()));
        if (!cmd || !cmd->bindInt(0, placeId)) return false;
        std::unique_ptr<SQLDataSet> rows(cmd->executeQuery());
        // MIN and MAX without GROUP BY give one row even when nothing matches, filled with NULL.
        // The text check tells that row from a real extent and lets the second statement have its
        // turn.
        if (!rows || rows->isEof() || rows->getText(0) == nullptr) return false;
        const double south = rows->getInt(0) / 1e6, north = rows->getInt(1) / 1e6, west = rows->getInt(2) / 1e6,
                     east = rows->getInt(3) / 1e6;
        if (!std::isfinite(south + north + west + east) || std::fabs(south) > 90 || std::fabs(north) > 90 ||
            std::fabs(west) > 180 || std::fabs(east) > 180)
            return false;
        geo = BBox2D(P2D(west, south), P2D(east, north));
        return true;
    };
    // The schema name is joined into the text because SQL cannot bind identifiers. The second
    // statement runs when the first gives no box; it names Lat and Lon twice, so its box is a
    // single point.
    return box("SELECT MIN(Lat), MAX(Lat), MIN(Lon), MAX(Lon) FROM " + schema + ".LCAdressen WHERE OrtsID = ?") ||
           box("SELECT Lat, Lat, Lon, Lon FROM " + schema + ".Ortsnamen WHERE ID = ?");
}

std::vector<P2D> placeRowPositions(FeatureManager& features, int placeId) {
    std::vector<P2D> out;
    SQLiteConnection* db = features.connection();
    if (!db || !features.hasSecondSchema()) return out;
    std::lock_guard<std::recursive_mutex> lock(db->mutex());
    std::unique_ptr<SQLPreparedCommand> cmd(
        db->prepare(("SELECT Lat, Lon FROM " + features.secondSchemaName() + ".LCAdressen WHERE OrtsID = ?").c_str()));
    if (!cmd || !cmd->bindInt(0, placeId)) return out;
    std::unique_ptr<SQLDataSet> rows(cmd->executeQuery());
    // geo is reused from row to row, which is sound because it is stored only after geoOf has
    // filled it; refused rows are skipped.
    for (P2D geo; rows && !rows->isEof(); rows->next(0))
        if (geoOf(rows.get(), 0, 1, geo)) out.push_back(geo);
    return out;
}

bool placePosition(FeatureManager& features, int placeId, P2D& geo) {
    SQLiteConnection* db = features.connection();
    if (!db || !features.hasSecondSchema()) return false;
    std::lock_guard<std::recursive_mutex> lock(db->mutex());
    std::unique_ptr<SQLPreparedCommand> cmd(
        db->prepare(("SELECT Lat, Lon FROM " + features.secondSchemaName() + ".Ortsnamen WHERE ID = ?").c_str()));
    if (!cmd || !cmd->bindInt(0, placeId)) return false;
    std::unique_ptr<SQLDataSet> rows(cmd->executeQuery());
    return geoOf(rows.get(), 0, 1, geo);
}

bool streetPositionInPlace(FeatureManager& features, int streetId, int placeId, P2D& geo) {
    SQLiteConnection* db = features.connection();
    if (!db || !features.hasSecondSchema()) return false;
    std::lock_guard<std::recursive_mutex> lock(db->mutex());
    // ORDER BY ID makes the chosen row the same on every call. Only that row is judged: when geoOf
    // refuses it, no later row is tried.
    std::unique_ptr<SQLPreparedCommand> cmd(db->prepare(
        ("SELECT Lat, Lon FROM " + features.secondSchemaName() +
         ".LCAdressen WHERE StrassenID = ? AND OrtsID = ? ORDER BY ID LIMIT 1")
            .c_str()));
    if (!cmd || !cmd->bindInt(0, streetId) || !cmd->bindInt(1, placeId)) return false;
    std::unique_ptr<SQLDataSet> rows(cmd->executeQuery());
    return geoOf(rows.get(), 0, 1, geo);
}

std::vector<StreetPieceGroup> groupStreetPieces(std::vector<StreetShape> shapes, double gap) {
    // Joined by their boxes' gaps, each piece with every group it comes
    // near (a union of sets, so that the order of the pieces does not
    // matter).
    const size_t n = shapes.size();
    std::vector<size_t> parent(n);
    std::iota(parent.begin(), parent.end(), size_t(0));
    // Finds the set a piece belongs to and shortens the path on the way, so that long chains stay
    // cheap to follow.
    auto root = [&](size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    // A sweep from west to east: a piece is compared only with those whose
    // boxes reach to within the gap of its west side (a name that thousands
    // of places share stays quick).
    std::vector<size_t> byWest(n);
    std::iota(byWest.begin(), byWest.end(), size_t(0));
    std::sort(byWest.begin(), byWest.end(),
              [&](size_t a, size_t b) { return shapes[a].bbox().min.x < shapes[b].bbox().min.x; });
    std::vector<size_t> open;  // pieces whose east side may still come near
    for (size_t i : byWest) {
        const BBox2D& box = shapes[i].bbox();
        // Dropping is final, which holds because later boxes start no further west. With a gap of
        // 5, a piece ending at 100 is kept for a box starting at 105 and dropped for one starting
        // at 106.
        open.erase(std::remove_if(open.begin(), open.end(),
                                  [&](size_t j) { return shapes[j].bbox().max.x + gap < box.min.x; }),
                   open.end());
        // A piece near two groups joins both into one, since the roots are linked and not the
        // pieces themselves.
        for (size_t j : open)
            if (boxGap(box, shapes[j].bbox()) <= gap) parent[root(i)] = root(j);
        open.push_back(i);
    }
    std::vector<StreetPieceGroup> groups;
    std::vector<size_t> groupOf(n, std::numeric_limits<size_t>::max());
    // Runs in the order given, not in sweep order, so that groups are numbered by their first
    // piece. g refers into groupOf, which does not grow, so adding a group leaves it valid.
    for (size_t i = 0; i < n; ++i) {
        size_t& g = groupOf[root(i)];
        if (g == std::numeric_limits<size_t>::max()) {
            g = groups.size();
            groups.emplace_back();
        }
        // The box must be read before the shape is moved away below.
        groups[g].box.add(shapes[i].bbox().min);
        groups[g].box.add(shapes[i].bbox().max);
        groups[g].shapes.push_back(std::move(shapes[i]));
    }
    return groups;
}

double distanceToGroup(const StreetPieceGroup& group, const P2D& point) {
    double best = std::numeric_limits<double>::infinity();
    for (const StreetShape& shape : group.shapes) {
        const std::vector<P2D>& points = shape.pointList();
        // A single point forms no segment and is measured by itself. A group without points keeps
        // the infinite distance.
        if (points.size() == 1) best = std::min(best, std::hypot(point.x - points[0].x, point.y - points[0].y));
        for (size_t i = 1; i < points.size(); ++i)
            best = std::min(best, segmentDistance(point, points[i - 1], points[i]));
    }
    return best;
}

int nearestGroup(const std::vector<StreetPieceGroup>& groups, const P2D& point) {
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < groups.size(); ++i) {
        const double d = distanceToGroup(groups[i], point);
        // The first group is taken whatever its distance, even an infinite one, so -1 means an
        // empty list. On equal distances the earlier group stays.
        if (best < 0 || d < bestDistance) {
            best = int(i);
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace search
