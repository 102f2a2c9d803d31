#pragma once
// Fake tile data and a fake camera for the terrain quadtree tests: a model
// that serves height tiles computed from the tile's name (at once or when
// the test releases them) and camera matrices computed the way the GL
// utility library builds them, so the camera pass runs without a context.

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/Camera.h"
#include "terrain/lod/MRModelManager.h"
#include "terrain/lod/QuadTreeMediator.h"

namespace lodtest {

// The area a node name covers inside the root box.
inline BBox2D boxOfName(const std::string& name, const BBox2D& root) {
    BBox2D b = root;
    for (int i = int(name.size()) - 2; i >= 0; --i) {
        const P2D c((b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2);
        switch (name[i]) {
            case '0':
                b = BBox2D(P2D(b.min.x, c.y), P2D(c.x, b.max.y));
                break;
            case '1':
                b = BBox2D(c, b.max);
                break;
            case '2':
                b = BBox2D(b.min, c);
                break;
            default:
                b = BBox2D(P2D(c.x, b.min.y), P2D(b.max.x, c.y));
                break;
        }
    }
    return b;
}

class FakeModel : public HeightfieldMRModel {
public:
    using HeightFn = std::function<double(double x, double y, int depth)>;

    FakeModel(const BBox2D& root, int grid, int realDepth, int maxDepth, double errorAtRoot, HeightFn height)
        : root_(root), grid_(grid), error_(errorAtRoot), height_(std::move(height)) {
        setHeader(BBox3D(P3D(root.min.x, root.min.y, 0), P3D(root.max.x, root.max.y, 1000)),
                  BBox3D(P3D(root.min.x, root.min.y, 0), P3D(root.max.x, root.max.y, 1000)), -9999.0,
                  maxDepth, realDepth);
        fakeRealDepth_ = realDepth;
    }

    std::shared_ptr<HeightfieldData> makeTile(const std::string& name) const {
        auto d = std::make_shared<HeightfieldData>();
        const int depth = int(name.size()) - 1;
        if (depth > fakeRealDepth_) {
            d->valid = false;
            d->available = false;
            return d;
        }
        const BBox2D b = boxOfName(name, root_);
        d->valid = true;
        d->columns = d->rows = grid_;
        d->heights = std::make_unique<C2DList<double>>(grid_, grid_);
        double lo = 1e30, hi = -1e30;
        for (int r = 0; r < grid_; ++r)
            for (int c = 0; c < grid_; ++c) {
                const double x = b.min.x + b.width() * c / (grid_ - 1),
                             y = b.min.y + b.height() * r / (grid_ - 1);
                const double h = height_(x, y, depth);
                d->heights->at(c, r) = h;
                if (h != -9999.0) lo = std::min(lo, h), hi = std::max(hi, h);
            }
        d->box = BBox3D(P3D(b.min.x, b.min.y, lo), P3D(b.max.x, b.max.y, hi));
        d->geometricError = error_ / double(1 << depth);
        return d;
    }

    bool requestTile(const std::string& name, CTileFileResource::Future& future) override {
        ++requests;
        if (hold) {
            held[name] = future;
        } else {
            future.set(makeTile(name));
        }
        return true;
    }
    // Completes the held request of a tile.
    void release(const std::string& name) {
        auto it = held.find(name);
        if (it == held.end()) return;
        it->second.set(makeTile(name));
        held.erase(it);
    }

    // Refined grids: at once, or (holdDerived) kept like a file's workers
    // would until the test completes them.
    bool requestDerivedTile(std::shared_ptr<const HeightfieldData> parent, int quadrant,
                            CTileFileResource::Future& future) override {
        if (!holdDerived) return HeightfieldMRModel::requestDerivedTile(std::move(parent), quadrant, future);
        heldDerived.push_back({std::move(parent), quadrant, future});
        return true;
    }
    // Completes every held refinement, as the workers would between frames.
    void releaseDerived() {
        for (auto& item : heldDerived) {
            CTileFileResource::Data grid =
                HeightfieldMRTile::deriveChild(*item.parent, item.quadrant, noHeightValue());
            item.future.set(grid ? grid : std::make_shared<TileFileData>());
        }
        heldDerived.clear();
    }

    bool hold = false;
    int requests = 0;
    std::map<std::string, CTileFileResource::Future> held;
    bool holdDerived = false;
    std::vector<DerivedItem> heldDerived;

private:
    BBox2D root_;
    int grid_;
    int fakeRealDepth_ = 0;
    double error_;
    HeightFn height_;
};

// gluPerspective and gluLookAt, column-major, as Camera::applyGL loads them.
inline void cameraMatrices(const Camera& c, double nearClip, double farClip, float proj[16], float view[16]) {
    const double fovy = 2.0 * c.fovY * M_PI / 180.0, aspect = c.xRes / c.yRes;
    const double f = 1.0 / std::tan(fovy / 2);
    for (int i = 0; i < 16; ++i) proj[i] = view[i] = 0;
    proj[0] = float(f / aspect);
    proj[5] = float(f);
    proj[10] = float((farClip + nearClip) / (nearClip - farClip));
    proj[11] = -1;
    proj[14] = float(2 * farClip * nearClip / (nearClip - farClip));
    double F[3] = {c.Poi.x - c.EyePos.x, c.Poi.y - c.EyePos.y, c.Poi.z - c.EyePos.z};
    auto norm = [](double* v) {
        const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int i = 0; i < 3; ++i) v[i] /= l;
    };
    norm(F);
    double U[3] = {c.up.x, c.up.y, c.up.z};
    double S[3] = {F[1] * U[2] - F[2] * U[1], F[2] * U[0] - F[0] * U[2], F[0] * U[1] - F[1] * U[0]};
    norm(S);
    double u[3] = {S[1] * F[2] - S[2] * F[1], S[2] * F[0] - S[0] * F[2], S[0] * F[1] - S[1] * F[0]};
    const double e[3] = {c.EyePos.x, c.EyePos.y, c.EyePos.z};
    for (int i = 0; i < 3; ++i) {
        view[i * 4 + 0] = float(S[i]);
        view[i * 4 + 1] = float(u[i]);
        view[i * 4 + 2] = float(-F[i]);
    }
    view[12] = float(-(S[0] * e[0] + S[1] * e[1] + S[2] * e[2]));
    view[13] = float(-(u[0] * e[0] + u[1] * e[1] + u[2] * e[2]));
    view[14] = float(F[0] * e[0] + F[1] * e[1] + F[2] * e[2]);
    view[15] = 1;
}

// One camera pass with the camera's matrices set by hand.
inline void pass(QuadTreeMediator& m, const Camera& c, double nearClip = 1.0, double farClip = 1e6) {
    float proj[16], view[16];
    cameraMatrices(c, nearClip, farClip, proj, view);
    m.readGLMatrices = false;
    m.cullingCamera().glCamera.setMatrices(proj, view);
    m.cameraChanged(c);
}

// The tree's shape as the names of its leaves.
inline std::string leaves(const QuadNode* n) {
    if (!n->hasChildren()) return n->quad().name() + " ";
    std::string s;
    for (int i = 0; i < 4; ++i) s += leaves(n->child(i));
    return s;
}
inline int deepest(const QuadNode* n) {
    if (!n->hasChildren()) return n->depth();
    int d = 0;
    for (int i = 0; i < 4; ++i) d = std::max(d, deepest(n->child(i)));
    return d;
}

}  // namespace lodtest
