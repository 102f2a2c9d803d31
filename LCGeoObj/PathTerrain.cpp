/*
 * Puts the 3D view's quadtree mediator behind the PathTerrain interface by plain forwarding, and
 * converts path points into the form in which the terrain drapes them.
 */
#include "LCGeoObj/PathTerrain.h"

#include "LCGeoObj/PathPoint.h"
#include "terrain/lod/QuadTreeMediator.h"

namespace {

class MediatorTerrain : public PathTerrain {
public:
    explicit MediatorTerrain(QuadTreeMediator* m) : m_(m) {}
    void addPathSegment(std::uint32_t tileHandle, const std::vector<DrapePoint>& piece,
                        std::vector<P3D>& vertices) override {
        m_->addPathSegment(tileHandle, piece, vertices);
    }
    bool getHeightAt(double x, double y, double& height) const override {
        return m_->getHeightAt(x, y, height);
    }
    double heightScale() const override { return m_->heightScale(); }
    BBox2D quadtreeBox() const override {
        const BBox3D b = m_->getQuadtreeBBox();
        return BBox2D(P2D(b.min.x, b.min.y), P2D(b.max.x, b.max.y));
    }
    int maxDepth() const override { return m_->maxDepth(); }

private:
    QuadTreeMediator* m_;
};

}  // namespace

std::unique_ptr<PathTerrain> mediatorTerrain(QuadTreeMediator* mediator) {
    // No mediator gives no adapter, so the caller has to test the result. The adapter keeps the
    // bare pointer, and the mediator must outlive it.
    if (!mediator) return nullptr;
    return std::make_unique<MediatorTerrain>(mediator);
}

DrapePoint toDrapePoint(PathPoint& point) {
    DrapePoint d;
    const P2D g = point.getModelPosition();
    d.x = g.x;
    d.y = g.y;
    d.bridgeMode = point.bridgeMode();
    // A bridge point without a bridge height falls through to its measured one. With bridge height
    // 12 and measured height 5, mode 0 gives 5, any other mode 12.
    if (point.bridgeMode() != 0 && point.bridgeHeight())
        d.height = *point.bridgeHeight();
    else if (point.hasHeight())
        d.height = point.height();
    return d;
}
