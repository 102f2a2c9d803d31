/*
 * Gets, refines and samples the height grid of one terrain tile. open() stores the name and the
 * parent's grid and calls update(), and later update() calls poll for the result. Both sources, a
 * grid refined from the parent and one requested by name, end in takeData(), which fills data_ and
 * clears dirty. The grid keeps unscaled heights and a box in local coordinates; the manager's
 * height scale is applied when bounds are computed. unload() makes the tile dirty again and hands
 * an unfinished request to the manager.
 */
#include "terrain/lod/MRTile.h"

#include <algorithm>
#include <cmath>

#include "terrain/core/FutureHandOver.h"
#include "terrain/lod/MRModelManager.h"

// -------------------------------------------------------------------- MRTile

void MRTile::reset() {
    // available, wantedLevels and name are left alone, so a reset tile can load again under its
    // name, while one found unavailable stays so.
    geometricError = 0.0;
    for (int i = 0; i < 4; ++i) builtLevels[i] = -1;
    box = BBox3D();
    dirty = true;
    ready = false;
    empty = false;
}

// --------------------------------------------------------- HeightfieldMRTile

HeightfieldMRTile::HeightfieldMRTile() { HeightfieldMRTile::reset(); }

HeightfieldMRTile::~HeightfieldMRTile() = default;

void HeightfieldMRTile::reset() {
    MRTile::reset();
    data_.reset();
    pending_ = false;
    derivedPending_ = false;
    noHeight_ = -1.0;
    halfSpacing_ = 1.0;
}

// A new tile is dirty, so loading starts at once. True may only mean that a request has gone out;
// dirty tells whether the grid is there.
bool HeightfieldMRTile::open(int newKind, const std::string& newName, HeightfieldDataPtr parent) {
    if (newName.empty()) return false;
    kind = newKind;
    name = newName;
    parentData = std::move(parent);
    return update();
}

// The child has as many samples as the parent over a quarter of the area, so the spacing halves.
// With 5 columns an eastern child starts at oc = 2, and its columns 0 to 4 read parent columns 2,
// 2 and 3, 3, 3 and 4, and 4.
HeightfieldDataPtr HeightfieldMRTile::deriveChild(const HeightfieldData& parent, int quadrant,
                                                  double noHeight) {
    const C2DList<double>* ph = parent.heights.get();
    if (!ph || quadrant < 0 || quadrant > 3) return nullptr;
    const int columns = ph->columns(), rows = ph->rows();
    // The children's samples must fall on the parent's samples and their
    // midpoints; other grids are not refined.
    if (columns < 3 || rows < 3 || (columns - 1) % 2 != 0 || (rows - 1) % 2 != 0) return nullptr;
    const C2DList<V3D>* pn = parent.normals.get();
    if (pn && (pn->columns() != columns || pn->rows() != rows)) pn = nullptr;

    auto child = std::make_shared<HeightfieldData>();
    child->valid = parent.valid;
    child->geometricError = parent.geometricError;
    child->empty = parent.empty;
    child->available = parent.available;
    child->columns = columns;
    child->rows = rows;
    child->heights = std::make_unique<C2DList<double>>(columns, rows);
    if (pn) child->normals = std::make_unique<C2DList<V3D>>(columns, rows);

    // Rows grow northward, so quadrants 0 and 1 start at the middle row. The count is odd here: of
    // 33 columns, index 16 is the middle one and belongs to both halves.
    const int oc = (quadrant == 1 || quadrant == 3) ? columns / 2 : 0;
    const int orow = (quadrant == 0 || quadrant == 1) ? rows / 2 : 0;
    // Child sample (c, r) lies on parent sample (oc + c / 2, orow + r / 2)
    // when both are even; odd positions lie halfway to the next parent
    // sample and take the mean of the samples around them. Row by row with
    // the parent's rows at hand, heights first, then the normals.
    auto mean = [](const V3D& p, const V3D& q) {
        return V3D((p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2);
    };
    auto unit = [](const V3D& n) {
        const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        return len > 0 ? V3D(n.x / len, n.y / len, n.z / len) : n;
    };
    // The range starts from the parent's first sample, which may lie outside this quadrant, and
    // from 0. The box therefore encloses the child's heights but need not be tight.
    double lowest = ph->size() ? ph->data()[0] : 0.0;
    if (lowest == noHeight) lowest = HUGE_VAL;
    double highest = 0.0;
    for (int r = 0; r < rows; ++r) {
        const bool oddRow = r % 2;
        // Only odd rows read pr + 1. The last child row is even, so the read stays within the
        // parent's last row; the same holds for columns.
        const int pr = orow + r / 2, r1 = oddRow ? pr + 1 : pr;
        const size_t row0 = size_t(pr) * columns, row1 = size_t(r1) * columns, row = size_t(r) * columns;
        const double* h0 = ph->data() + row0;
        const double* h1 = ph->data() + row1;
        double* out = child->heights->data() + row;
        for (int c = 0; c < columns; ++c) {
            const bool oddColumn = c % 2;
            const int pc = oc + c / 2, c1 = oddColumn ? pc + 1 : pc;
            const double a = h0[pc], b = h0[c1], d = h1[pc], e = h1[c1];
            double value;
            // At even positions the four samples coincide or pair up, so a gap voids only those
            // child samples whose mean it would enter.
            if (a == noHeight || b == noHeight || d == noHeight || e == noHeight) {
                value = noHeight;
            } else if (!oddColumn && !oddRow) {
                value = a;
            } else if (!oddRow) {
                value = (a + b) / 2;
            } else if (!oddColumn) {
                value = (a + d) / 2;
            } else {
                value = ((d + e) / 2 + (a + b) / 2) / 2;
            }
            out[c] = value;
            if (value != noHeight) {
                lowest = std::min(lowest, value);
                highest = std::max(highest, value);
            }
        }
        if (!pn) continue;
        const V3D* n0 = pn->data() + row0;
        const V3D* n1 = pn->data() + row1;
        V3D* normalsOut = child->normals->data() + row;
        for (int c = 0; c < columns; ++c) {
            const int pc = oc + c / 2;
            if (c % 2 == 0) {
                normalsOut[c] = unit(oddRow ? mean(n0[pc], n1[pc]) : n0[pc]);
            } else if (!oddRow) {
                normalsOut[c] = unit(mean(n0[pc], n0[pc + 1]));
            } else {
                const V3D &na = n0[pc], &nb = n0[pc + 1], &nd = n1[pc], &ne = n1[pc + 1];
                normalsOut[c] = unit(V3D(((nd.x + ne.x) / 2 + (na.x + nb.x) / 2) / 2,
                                         ((nd.y + ne.y) / 2 + (na.y + nb.y) / 2) / 2,
                                         ((nd.z + ne.z) / 2 + (na.z + nb.z) / 2) / 2));
            }
        }
    }
    if (lowest == HUGE_VAL) lowest = highest;
    const BBox3D& pb = parent.box;
    const double cx = (pb.min.x + pb.max.x) / 2, cy = (pb.min.y + pb.max.y) / 2;
    const double x0 = oc ? cx : pb.min.x, x1 = oc ? pb.max.x : cx;
    const double y0 = orow ? cy : pb.min.y, y1 = orow ? pb.max.y : cy;
    child->box = BBox3D(P3D(x0, y0, lowest), P3D(x1, y1, highest));
    return child;
}

// A dirty tile tries refining, then polling, then a request by name. False covers a grid still on
// its way as well as one that cannot be had; pending_ and available tell them apart.
bool HeightfieldMRTile::update() {
    if (!dirty) return true;
    if (!available) return false;
    HeightfieldMRModel* model = manager ? manager->model() : nullptr;
    if (model) noHeight_ = model->noHeightValue();

    // The first character of the name is the quadrant digit. Another character gives a number
    // outside 0 to 3, which deriveChild() refuses.
    if (parentData && !pending_) {
        // Below the stored levels the grid is refined from the parent's,
        // asked for like a stored tile: the parent stays on screen until it
        // comes (at once when the model refines it here).
        const int quadrant = name.empty() ? -1 : name[0] - '0';
        // The tile gives up its hold on the parent's grid here, so refinement is started only
        // once.
        HeightfieldDataPtr parent = std::move(parentData);
        parentData.reset();
        CTileFileResource::Future future;
        if (model && model->requestDerivedTile(parent, quadrant, future)) {
            future_.emplace(future);
            pending_ = true;
            derivedPending_ = true;
            // A future that is already complete falls through to the poll below and is taken in
            // this same call.
            if (!terrain::futureReady(*future_)) return true;
        } else {
            HeightfieldDataPtr derived = deriveChild(*parent, quadrant, noHeight_);
            if (!derived) {
                // A grid that cannot be refined: the parent stays on screen.
                available = false;
                return false;
            }
            takeData(std::move(derived), true);
            return true;
        }
    }

    if (pending_) {
        CTileFileResource::Data answer;
        if (terrain::takeIfReady(*future_, answer)) {
            future_.reset();
            pending_ = false;
            const bool derived = derivedPending_;
            derivedPending_ = false;
            auto record = std::dynamic_pointer_cast<HeightfieldData>(answer);
            if (record && record->valid) {
                // Stored tiles come in model coordinates; refined grids
                // already have their parent's local ones.
                takeData(std::move(record), derived);
                return true;
            }
            // A record that is not a height tile (a failed or dropped
            // request, a grid that cannot be refined) says nothing more
            // will come: the parent stays on screen.
            available = record ? record->available : false;
            // parentData is gone by now, so a failed refinement is final. A stored tile whose
            // invalid record still says available stays dirty, and the next update() may request
            // it again.
            if (derived) available = false;
            if (answer) answer->freePayload();
        }
        return false;
    }

    if (model && !name.empty()) {
        CTileFileResource::Future future;
        if (model->requestTile(name, future)) {
            future_.emplace(future);
            pending_ = true;
            return true;
        }
    }
    return false;
}

// The shift is made in the record itself, so a stored record may pass here only once, or the
// origin would be subtracted twice. Grids refined from it inherit the shifted box. computeBounds()
// reads that box and has to come after the shift.
void HeightfieldMRTile::takeData(HeightfieldDataPtr record, bool refined) {
    data_ = std::move(record);
    if (!refined) {
        const double ox = manager ? manager->originX() : 0.0, oy = manager ? manager->originY() : 0.0;
        data_->box = BBox3D(P3D(data_->box.min.x - ox, data_->box.min.y - oy, data_->box.min.z),
                            P3D(data_->box.max.x - ox, data_->box.max.y - oy, data_->box.max.z));
    }
    computeBounds();
    // A refined grid keeps the empty mark its node set while it was on its
    // way (outside the model's area), as when it was refined at once.
    empty = refined ? empty || data_->empty : data_->empty;
    dirty = false;
}

// Works from the unscaled box in data_, so it can be repeated after a change of height scale
// without scaling twice. The spacing divides by samples, not intervals: 320 units with 33 columns
// give 4.85, just under the true half of 5.
void HeightfieldMRTile::computeBounds() {
    if (!data_) return;
    const double s = manager ? manager->heightScale() : 1.0;
    const BBox3D& b = data_->box;
    box = BBox3D(P3D(b.min.x, b.min.y, b.min.z * s), P3D(b.max.x, b.max.y, b.max.z * s));
    geometricError = s * data_->geometricError;
    const int columns = std::max(1, data_->columns), rows = std::max(1, data_->rows);
    halfSpacing_ = 0.5 * std::min((b.max.y - b.min.y) / rows, (b.max.x - b.min.x) / columns);
}

// A request still on its way is not cancelled: its future goes to the manager, which frees the
// data once it arrives. An answer that is already in is freed here. Either way the next update()
// starts over.
void HeightfieldMRTile::unload() {
    if (data_) {
        data_.reset();
        reset();
    } else if (pending_) {
        CTileFileResource::Data answer;
        if (terrain::takeIfReady(*future_, answer)) {
            if (answer) answer->freePayload();
        } else if (manager) {
            manager->addPendingFuture(*future_);
        }
        future_.reset();
        pending_ = false;
        derivedPending_ = false;
    }
    dirty = true;
}

double HeightfieldMRTile::heightAt(double x, double y, bool clamp) const {
    if (!data_ || !data_->heights) return 0.0;
    const C2DList<double>& h = *data_->heights;
    const int columns = h.columns(), rows = h.rows();
    if (columns < 1 || rows < 1) return 0.0;
    const BBox3D& b = data_->box;
    const double w = b.max.x - b.min.x, d = b.max.y - b.min.y;
    double gx = w > 0 ? (columns - 1) * (x - b.min.x) / w : 0.0;
    double gy = d > 0 ? (rows - 1) * (y - b.min.y) / d : 0.0;
    if (clamp) {
        // The negated test also catches NaN, which must not reach the conversion to int below.
        if (!(gx >= 0)) gx = 0;
        if (gx >= columns) gx = columns - 1;
        if (!(gy >= 0)) gy = 0;
        if (gy >= rows) gy = rows - 1;
    } else if (!(gx >= 0 && gx < columns && gy >= 0 && gy < rows)) {
        return 0.0;
    }
    const int col = int(gx), row = int(gy);
    // The last column and row have no next sample, so the edge sample is used twice and its height
    // continues outward.
    auto at = [&](int c, int r) { return h.at(std::min(c, columns - 1), std::min(r, rows - 1)); };
    const double h00 = at(col, row), h01 = at(col, row + 1), h10 = at(col + 1, row),
                 h11 = at(col + 1, row + 1);
    const double nh = noHeight_;
    if (h00 == nh || h01 == nh || h10 == nh || h11 == nh) {
        if (h00 != nh) return h00;
        if (h01 != nh) return h01;
        if (h10 != nh) return h10;
        if (h11 != nh) return h11;
        // The mark goes back unscaled, because drapeSegment() finds gaps by comparing with it
        // exactly.
        return nh;
    }
    const double s = manager ? manager->heightScale() : 1.0;
    const double fx = gx - col, fy = gy - row;
    // With s = 1, fx = 0.25, fy = 0.5, h00 = 10, h10 = 14, h01 = 20 and h11 = 24, the rows give 11
    // and 21, and the result is 16.
    return s * ((1 - fy) * ((1 - fx) * h00 + fx * h10) + fy * ((1 - fx) * h01 + fx * h11));
}

// For well-separated points with modes 0, 3, 4, 0, the first segment is draped and ends at the
// second point's own height. The second segment is not draped: it runs straight from that point to
// the third, also at its own height. From there the last segment is draped down to the terrain.
void HeightfieldMRTile::addPathSegment(const std::vector<DrapePoint>& piece,
                                       std::vector<P3D>& vertices) const {
    if (piece.empty()) return;
    const double s = manager ? manager->heightScale() : 1.0;
    const double ox = manager ? manager->originX() : 0.0, oy = manager ? manager->originY() : 0.0;
    auto own = [&](const DrapePoint& p) { return P3D(p.x - ox, p.y - oy, p.height * s); };
    // A point after a bridge point starts its segment with itself: the
    // segment before it was not draped.
    bool startsRun = true;
    for (size_t i = 0; i + 1 < piece.size(); ++i) {
        const int mode = piece[i].bridgeMode;
        if (mode == 1 || mode == 2 || mode == 3) {
            vertices.push_back(own(piece[i]));
            startsRun = true;
        } else {
            drapeSegment(piece[i], piece[i + 1], startsRun, vertices);
            startsRun = false;
        }
    }
    const DrapePoint& last = piece.back();
    if (last.bridgeMode == 1 || last.bridgeMode == 2 || last.bridgeMode == 4) vertices.push_back(own(last));
}

// Without first the start is left out, because the segment before has ended on it. A start of mode
// 4 and an end of mode 3 use the point's own height instead of the terrain's.
void HeightfieldMRTile::drapeSegment(const DrapePoint& a, const DrapePoint& b, bool first,
                                     std::vector<P3D>& out) const {
    const double s = manager ? manager->heightScale() : 1.0;
    const double ox = manager ? manager->originX() : 0.0, oy = manager ? manager->originY() : 0.0;
    const P2D p0(a.x - ox, a.y - oy), p1(b.x - ox, b.y - oy);
    const double dx = p1.x - p0.x, dy = p1.y - p0.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    // Terrain heights marked with the no-height value are left out.
    auto put = [&](double x, double y, double z, bool terrain) {
        if (terrain && z == noHeight_) return;
        out.emplace_back(x, y, z);
    };
    const bool ownStart = a.bridgeMode == 4, ownEnd = b.bridgeMode == 3;
    auto startHeight = [&]() { return ownStart ? a.height * s : heightAt(p0.x, p0.y, true); };
    auto endHeight = [&]() { return ownEnd ? b.height * s : heightAt(p1.x, p1.y, true); };
    // Too short for points in between. An end within 0.05 of the start is dropped, which avoids
    // nearly coincident vertices.
    if (d < halfSpacing_) {
        if (first) put(p0.x, p0.y, startHeight(), !ownStart);
        if (d > 0.05) put(p1.x, p1.y, endHeight(), !ownEnd);
        return;
    }
    // Keeps each step below halfSpacing_: d = 10 with a half spacing of 4 gives 3.5, so n = 3
    // steps of 3.33.
    const int n = int(d / halfSpacing_ + 1);
    for (int k = first ? 0 : 1; k <= n; ++k) {
        if (k == 0) {
            put(p0.x, p0.y, startHeight(), !ownStart);
        } else if (k == n) {
            put(p1.x, p1.y, endHeight(), !ownEnd);
        } else {
            const double t = double(k) / n;
            const double x = p0.x + dx * t, y = p0.y + dy * t;
            put(x, y, heightAt(x, y, true), true);
        }
    }
}

// The kind only selects the class here; open() is what stores it in the tile.
std::unique_ptr<MRTile> createMRTile(int kind) {
    if (kind == 3 || kind == 4) return std::make_unique<OGLHeightfieldMRTile>();
    return nullptr;
}
