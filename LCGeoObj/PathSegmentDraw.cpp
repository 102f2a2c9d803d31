// The 3D drawing of one segment of a line: a ribbon just above the draped
// vertices and small arrows at the path's points, compiled into a display
// list that is replayed until the segment is draped anew or the line's look
// changes. GUI thread, with the 3D view's context current.

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/PathDrawable3D.h"
#include "LCGeoObj/PathQuadtree.h"
#include "LCGeoObj/PathTerrain.h"
#include "coords/CoordManager.h"

#include <GL/gl.h>

namespace {

// A zero vector stays zero instead of dividing by 0, so repeated or vertically stacked points
// yield no NaN further down.
V3D unit(const V3D& v) {
    const double len = v.length();
    return len > 0.0 ? V3D(v.x / len, v.y / len, v.z / len) : V3D(0.0, 0.0, 0.0);
}

void vertex(const P3D& p) {
    glVertex3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

void normal(const V3D& n) {
    glNormal3f(static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z));
}

const V3D kUp(0.0, 0.0, 1.0);

}  // namespace

float PathSegment::halfWidth(double widthFactor) {
    // Factor 1 gives w = 200 and 5 x 40000 x 0.85 / 10000 = 17; factor 2 gives 68.
    const double w = widthFactor * 200.0;
    return static_cast<float>(5.0 * w * w * 0.85 / 10000.0);
}

P3D PathSegment::to3D(const PathPoint& drawPoint) {
    const P2D p = CoordManager::instance()->convertGeoTo3D(drawPoint.longitude(), drawPoint.latitude());
    double z = 0.0;
    if (const PathTerrain* terrain = GeoObjectManager::instance()->pathTerrain()) {
        double h = 0.0;
        if (terrain->getHeightAt(p.x, p.y, h)) z = h;
    }
    return P3D(p.x, p.y, z);
}

// Needs the GL context current. Clearing the id as well as the flag is what lets draw() fall
// through to a new compile.
void PathSegment::deleteList() {
    if (displayList != 0) glDeleteLists(displayList, 1);
    displayList = 0;
    listStale_ = false;
}

void PathSegment::draw(const PathDrawStyle& style) {
    // A dirty segment's vertices no longer match its draw points; it draws nothing until the
    // terrain has draped it again and cleared the flag.
    if (dirty_ || vertices.size() < 2) return;
    if (listStale_) {
        deleteList();
    } else if (displayList != 0) {
        glCallList(displayList);
        return;
    }
    displayList = glGenLists(1);
    // No list could be made: the id stays 0, so the next draw tries again.
    if (displayList == 0) return;
    ++listCompiles;
    // Executes while compiling, so the segment also shows in this pass. Width, alpha and colours
    // are baked in: a changed style shows only once the list has been deleted.
    glNewList(displayList, GL_COMPILE_AND_EXECUTE);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glShadeModel(GL_SMOOTH);

    const float h = halfWidth(style.widthFactor());
    const float alpha = static_cast<float>(style.alpha());
    const RGBAColor pc = style.pathColor();
    glColor4f(pc.r, pc.g, pc.b, alpha);

    const size_t n = vertices.size();
    if (n >= 3) {
        std::vector<P3D> p(n);
        for (size_t k = 0; k < n; ++k) p[k] = P3D(vertices[k].x, vertices[k].y, vertices[k].z + h);
        // d[k]: direction from p[k-1] to p[k]; side[k] the half width across it.
        std::vector<V3D> d(n), side(n);
        // Slot 0 of both arrays has no direction, so pair() must get an index of at least 1.
        for (size_t k = 1; k < n; ++k) {
            d[k] = unit(p[k] - p[k - 1]);
            side[k] = unit(kUp.cross(d[k])) * static_cast<double>(h);
        }
        auto pair = [&](const P3D& c, size_t k) {
            normal(unit(d[k].cross(side[k])));
            vertex(c - side[k]);
            vertex(c + side[k]);
        };
        glBegin(GL_TRIANGLE_STRIP);
        pair(p[0], 1);
        for (size_t k = 1; k + 1 < n; ++k) {
            const V3D& in = d[k];
            const V3D& out = d[k + 1];
            // For a right-angled turn the cosine is 0 and both pairs sit on p[k], one across each
            // direction; going straight on it is 1 and a single pair lies one unit before p[k].
            const double cosine = static_cast<float>(dot(in, out));
            pair(p[k] - in * cosine, k);
            // For level pieces this is the sine of the turn, so bends under about 0.6 degrees need
            // no second pair.
            if (std::abs(dot(in.cross(kUp), out)) > 0.01) pair(p[k] + out * cosine, k + 1);
        }
        pair(p[n - 1], n - 1);
        glEnd();
    }

    // Arrows at the path's points: every draw point but the lead, entry and
    // exit points.
    const RGBAColor ac = style.pointColor();
    glColor4f(ac.r, ac.g, ac.b, alpha);
    const PathTerrain* terrain = GeoObjectManager::instance()->pathTerrain();
    const double scale = terrain ? terrain->heightScale() : 1.0;
    const int count = static_cast<int>(drawPoints.size());
    // A neighbouring segment adds a border crossing next to the lead point. With 7 draw points and
    // neighbours on both sides, arrows go to 2 to 4; without neighbours, to 1 to 5. Either way i -
    // 1 and i + 1 stay in range, and an empty list gives no pass.
    const int first = lastPointBefore() ? 2 : 1;
    const int end = firstPointAfter() ? count - 2 : count - 1;
    auto placed = [&](const PathPoint& dp) {
        P3D q = to3D(dp);
        // On a bridge the scaled bridge height replaces the terrain height; a missing one counts
        // as 0.
        if (dp.bridgeMode() != 0) q.z = scale * dp.bridgeHeight().value_or(0.0);
        // The ribbon is lifted by h, so the extra tenth keeps arrows above it.
        q.z += 1.1 * h;
        return q;
    };
    for (int i = first; i < end; ++i) {
        const P3D at = placed(drawPoints[static_cast<size_t>(i)]);
        const P3D a = placed(drawPoints[static_cast<size_t>(i - 1)]);
        const P3D b = placed(drawPoints[static_cast<size_t>(i + 1)]);
        const V3D ab = b - a;
        // Neighbours at the same place give no direction to point in.
        if (ab.length() == 0.0) continue;
        const V3D t = unit(ab);
        const V3D q = kUp.cross(t);
        glBegin(GL_TRIANGLES);
        glNormal3f(0.0f, 0.0f, 1.0f);
        vertex(at + t * static_cast<double>(h));
        vertex(at + q * static_cast<double>(h));
        vertex(at - q * static_cast<double>(h));
        glEnd();
    }

    glDisable(GL_STENCIL_TEST);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glEndList();
    listStale_ = false;
}
