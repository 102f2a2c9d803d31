#pragma once
// A terrain stand-in for the lines and signs: a square quadtree box in grid
// coordinates, a height given by a function of the 3D-model position, and a
// draping that puts every piece point on that height (bridge points at their
// own height times the scale). It counts the pieces it was handed.

#include "LCGeoObj/PathTerrain.h"
#include "coords/CoordManager.h"

#include <functional>

namespace geotest {

class FakeTerrain : public PathTerrain {
public:
    FakeTerrain(const BBox2D& box, int depth) : box_(box), depth_(depth) {}

    void addPathSegment(std::uint32_t, const std::vector<DrapePoint>& piece,
                        std::vector<P3D>& vertices) override {
        ++pieces;
        const CoordManager* cm = CoordManager::instance();
        for (const DrapePoint& p : piece) {
            const double x = p.x - cm->origin3D.x, y = p.y - cm->origin3D.y;
            const double z = p.bridgeMode != 0 ? p.height * scale : height(x, y);
            vertices.emplace_back(x, y, z);
        }
    }
    bool getHeightAt(double x, double y, double& h) const override {
        h = height(x, y);
        return true;
    }
    double heightScale() const override { return scale; }
    BBox2D quadtreeBox() const override { return box_; }
    int maxDepth() const override { return depth_; }

    std::function<double(double, double)> height = [](double, double) { return 0.0; };
    double scale = 1.0;
    int pieces = 0;

private:
    BBox2D box_;
    int depth_;
};

}  // namespace geotest
