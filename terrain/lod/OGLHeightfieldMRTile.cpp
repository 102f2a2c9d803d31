/*
 * Draws a height tile from five OpenGL display lists, compiled when first needed and replayed
 * afterwards. interiorMesh() and borderMesh() choose the grid samples, compile() sends them
 * through addVertex() into buffer_, and flush() emits the buffer as one primitive. draw() sets the
 * origin, spacing and scale members that addVertex() reads, so compile() depends on being called
 * from there. Heights and scale are frozen into the lists, so a change to either needs
 * invalidate() before the next draw. A border list is also dropped when its neighbour's wanted
 * level changes.
 */
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "terrain/lod/MRModelManager.h"
#include "terrain/lod/MRTile.h"

// ------------------------------------------------------- display-list names

OGLDisplayListManager& OGLDisplayListManager::instance() {
    static OGLDisplayListManager manager;
    return manager;
}

// The reserved range does not track which names are in use. With first 100, count 10 and next_ at
// 108, a request for 3 would end past 110, so it wraps and returns 100. A request larger than the
// range goes to glGenLists, which answers 0 on failure.
unsigned int OGLDisplayListManager::genLists(int count) {
    if (count <= 0) return 0;
    if (count_ > 0 && unsigned(count) <= count_) {
        if (next_ + unsigned(count) > first_ + count_) next_ = first_;
        const unsigned int name = next_;
        next_ += unsigned(count);
        return name;
    }
    return glGenLists(count);
}

void OGLDisplayListManager::setReservedRange(unsigned int first, unsigned int count) {
    first_ = next_ = first;
    count_ = count;
}

// ---------------------------------------------------------------- meshes

bool OGLHeightfieldMRTile::hasNoHeight(int column, int row) const {
    return data_->heights->at(column, row) == noHeight_;
}

// Leaves the outermost ring of cells to the borders, so a neighbour's level never affects this
// list. A 33 by 33 grid without gaps gives 30 strips of 62 samples. The upper row comes first in
// each pair, which makes the triangles face upward.
OGLHeightfieldMRTile::Mesh OGLHeightfieldMRTile::interiorMesh() const {
    Mesh mesh;
    if (!data_ || !data_->heights) return mesh;
    const int columns = data_->heights->columns(), rows = data_->heights->rows();
    for (int i = 1; i <= rows - 3; ++i) {
        std::vector<Sample> strip;
        for (int c = 1; c <= columns - 2; ++c) {
            if (hasNoHeight(c, i + 1) || hasNoHeight(c, i)) {
                // A gap ends the strip and a new one starts behind it. A single pair spans no
                // triangle and is dropped.
                if (strip.size() > 2) mesh.strips.push_back(std::move(strip));
                strip.clear();
                continue;
            }
            strip.emplace_back(c, i + 1);
            strip.emplace_back(c, i);
        }
        if (strip.size() > 2) mesh.strips.push_back(std::move(strip));
    }
    return mesh;
}

// With a neighbour of the same level every outer sample is used. With a coarser one, the outer
// samples it lacks are skipped, so both tiles share the same edge and no crack opens.
OGLHeightfieldMRTile::Mesh OGLHeightfieldMRTile::borderMesh(int side, int levels) const {
    Mesh mesh;
    if (!data_ || !data_->heights) return mesh;
    const int columns = data_->heights->columns(), rows = data_->heights->rows();
    if (columns < 3 || rows < 3) return mesh;
    const int W = columns - 1, H = rows - 1;
    const int n = (side == kWest || side == kEast) ? rows : columns;
    // Outer and inner samples at position k along the border.
    auto outer = [&](int k) -> Sample {
        switch (side) {
            case kWest:
                return {0, k};
            case kEast:
                return {W, k};
            case kNorth:
                return {k, H};
            default:
                return {k, 0};
        }
    };
    auto inner = [&](int k) -> Sample {
        switch (side) {
            case kWest:
                return {1, k};
            case kEast:
                return {W - 1, k};
            case kNorth:
                return {k, H - 1};
            default:
                return {k, 1};
        }
    };
    auto bad = [&](const Sample& p) { return hasNoHeight(p.first, p.second); };
    auto triangle = [&](Sample a, Sample b, Sample c) {
        if (!bad(a) && !bad(b) && !bad(c)) mesh.triangles.push_back({a, b, c});
    };

    if (levels <= 0) {
        // Strip pair per position, in the order that faces upward.
        auto pair = [&](int k) -> std::pair<Sample, Sample> {
            switch (side) {
                case kWest:
                    return {outer(k), inner(k)};
                case kEast:
                    return {inner(k), outer(k)};
                default:
                    return {outer(k), inner(k)};  // north: (k, H), (k, H - 1); south: (k, 1), (k, 0)
            }
        };
        std::vector<Sample> strip;
        for (int k = 1; k <= n - 2; ++k) {
            auto [a, b] = pair(k);
            if (side == kSouth) std::swap(a, b);
            if (bad(a) || bad(b)) {
                if (strip.size() > 2) mesh.strips.push_back(std::move(strip));
                strip.clear();
                continue;
            }
            strip.push_back(a);
            strip.push_back(b);
        }
        if (strip.size() > 2) mesh.strips.push_back(std::move(strip));
        // The corner cells are halved along the diagonal from the corner;
        // each border takes the half beside it.
        switch (side) {
            case kWest:
                triangle({0, 0}, {1, 1}, {0, 1});
                triangle({0, H - 1}, {1, H - 1}, {0, H});
                break;
            case kEast:
                triangle({W, 0}, {W, 1}, {W - 1, 1});
                triangle({W - 1, H - 1}, {W, H - 1}, {W, H});
                break;
            case kNorth:
                triangle({0, H}, {1, H - 1}, {1, H});
                triangle({W - 1, H - 1}, {W, H}, {W - 1, H});
                break;
            default:
                triangle({0, 0}, {1, 0}, {1, 1});
                triangle({W - 1, 0}, {W, 0}, {W - 1, 1});
                break;
        }
        return mesh;
    }

    // A coarser neighbour: only every s-th outer sample, joined by fans.
    // A neighbour coarser than the whole border keeps only the corners.
    const int s = levels >= 30 ? n - 1 : std::min(1 << levels, n - 1);
    int e = 0;
    for (int k = 0; k <= n - 2; ++k) {
        // Each coarse edge is joined to the inner sample opposite its middle, and e then moves to
        // the edge's far end. With n = 9 and levels = 2, s is 4: at k = 2 the edge 0 to 4 is
        // added, at k = 6 the edge 4 to 8. The inner steps between them fan out from outer(e).
        if ((k - s / 2) % s == 0 && e + s <= n - 1) {
            switch (side) {
                case kWest:
                    triangle(inner(k), outer(e + s), outer(e));
                    break;
                case kEast:
                    triangle(inner(k), outer(e), outer(e + s));
                    break;
                case kNorth:
                    triangle(inner(k), outer(e + s), outer(e));
                    break;
                default:
                    triangle(inner(k), outer(e), outer(e + s));
                    break;
            }
            e += s;
        }
        switch (side) {
            case kWest:
                triangle(inner(k), inner(k + 1), outer(e));
                break;
            case kEast:
                triangle(inner(k + 1), inner(k), outer(e));
                break;
            case kNorth:
                triangle(inner(k), inner(k + 1), outer(e));
                break;
            default:
                triangle(inner(k + 1), inner(k), outer(e));
                break;
        }
    }
    return mesh;
}

// --------------------------------------------------------------- drawing

OGLHeightfieldMRTile::~OGLHeightfieldMRTile() { deleteLists(); }

// Needs the GL context to be current, and so does the destructor that calls it.
void OGLHeightfieldMRTile::deleteLists() {
    for (unsigned int& list : lists_) {
        if (list) glDeleteLists(list, 1);
        list = 0;
    }
}

// The base goes first: data_ is null afterwards, so invalidate() only drops the lists and the
// buffer.
void OGLHeightfieldMRTile::unload() {
    HeightfieldMRTile::unload();
    invalidate();
}

// The bounds are recomputed as well because the height scale may have changed; draw() then
// rebuilds the lists from them.
void OGLHeightfieldMRTile::invalidate() {
    if (data_) computeBounds();
    deleteLists();
    buffer_.clear();
    buffer_.shrink_to_fit();
}

void OGLHeightfieldMRTile::addVertex(int column, int row) {
    const double h = data_->heights->at(column, row);
    if (h == noHeight_) {
        flush();
        return;
    }
    Vertex v{};
    if (hasNormals_) {
        const V3D& n = data_->normals->at(column, row);
        // Stretching z by the scale means dividing the normal's z by it. At scale 2, (0.6, 0, 0.8)
        // becomes (0.6, 0, 0.4), or (0.83, 0, 0.55) at unit length.
        double nx = n.x, ny = n.y, nz = n.z * invScale_;
        const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (len > 0) nx /= len, ny /= len, nz /= len;
        v.normal[0] = nx, v.normal[1] = ny, v.normal[2] = nz;
    }
    v.tex[0] = column * invColumns_;
    // Rows grow northward but the texture coordinate runs the other way: row 0 gets 1 and the last
    // row 0.
    v.tex[1] = 1.0 - row * invRows_;
    v.pos[0] = origin_[0] + column * dx_;
    v.pos[1] = origin_[1] + row * dy_;
    v.pos[2] = h * scale_;
    buffer_.push_back(v);
}

void OGLHeightfieldMRTile::flush() {
    if (buffer_.size() > 2) {
        glBegin(primitive_);
        for (const Vertex& v : buffer_) {
            if (hasNormals_) glNormal3d(v.normal[0], v.normal[1], v.normal[2]);
            glTexCoord2d(v.tex[0], v.tex[1]);
            glVertex3d(v.pos[0], v.pos[1], v.pos[2]);
        }
        glEnd();
    }
    buffer_.clear();
}

// Each strip needs a primitive of its own, while the single triangles can share one and are
// flushed together.
void OGLHeightfieldMRTile::compile(const Mesh& mesh) {
    primitive_ = GL_TRIANGLE_STRIP;
    for (const auto& strip : mesh.strips) {
        for (const Sample& p : strip) addVertex(p.first, p.second);
        flush();
    }
    primitive_ = GL_TRIANGLES;
    for (const auto& t : mesh.triangles)
        for (const Sample& p : t) addVertex(p.first, p.second);
    flush();
}

void OGLHeightfieldMRTile::draw() {
    for (int side = 0; side < 4; ++side) {
        // Runs before the early returns, so a tile that is still loading takes on the wanted
        // levels too and later builds its borders to match.
        if (wantedLevels[side] != builtLevels[side] && lists_[side]) {
            glDeleteLists(lists_[side], 1);
            lists_[side] = 0;
        }
        builtLevels[side] = wantedLevels[side];
    }
    if (dirty || !data_ || !data_->heights) return;
    const C2DList<double>& h = *data_->heights;
    if (h.columns() < 3 || h.rows() < 3) return;
    bool missing = false;
    for (unsigned int list : lists_) missing = missing || list == 0;
    // Room for the largest part of a square grid: with 33 columns, a border beside a neighbour one
    // level coarser has 48 triangles, or 144 vertices, against 198 reserved.
    if (missing) buffer_.reserve(size_t(6) * h.columns());

    origin_[0] = box.min.x;
    origin_[1] = box.min.y;
    // The first and last samples lie on the box's edges, hence one interval fewer than samples.
    dx_ = (box.max.x - box.min.x) / (h.columns() - 1);
    dy_ = (box.max.y - box.min.y) / (h.rows() - 1);
    invColumns_ = 1.0 / (h.columns() - 1);
    invRows_ = 1.0 / (h.rows() - 1);
    scale_ = manager ? manager->heightScale() : 1.0;
    invScale_ = scale_ != 0 ? 1.0 / scale_ : 1.0;
    hasNormals_ =
        data_->normals && data_->normals->columns() == h.columns() && data_->normals->rows() == h.rows();

    // Interior first, then west, east, north and south.
    for (int index : {4, 0, 1, 2, 3}) {
        if (lists_[index]) {
            glCallList(lists_[index]);
            continue;
        }
        const unsigned int list = OGLDisplayListManager::instance().genLists(1);
        // Without a name this part is not drawn now; its entry stays 0, so the next draw() tries
        // again.
        if (!list) continue;
        glNewList(list, GL_COMPILE_AND_EXECUTE);
        // The interior has index 4, which lies outside builtLevels, so it must not reach
        // borderMesh().
        compile(index == 4 ? interiorMesh() : borderMesh(index, builtLevels[index]));
        glEndList();
        lists_[index] = list;
    }
    // The lists hold the vertices now, so the tile gives the memory back.
    buffer_.clear();
    buffer_.shrink_to_fit();
}
