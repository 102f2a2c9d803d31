#pragma once
// The 2D frame of the program's feature layer as the drawing tests take it:
// the feature manager opened on a product folder with every layer shown, an
// orthographic camera over a grid box into a square offscreen target, one
// frame with the loader paused (as printing draws), and the pixel tests and
// label records the tests count streets and names with.

#include <GL/gl.h>

#include <QImage>
#include <QPoint>
#include <QString>

#include <cmath>
#include <set>
#include <vector>

#include "coords/CoordManager.h"
#include "features/FeatureDesignManager.h"
#include "features/FeatureManager.h"
#include "features/FeatureText.h"
#include "geometry/core/BBox2D.h"
#include "tests/render/GLTestSupport.h"

namespace test {

constexpr int kMapSide = 400;

// Opens the program's feature manager on a product folder, every street
// type, POI type and name shown, the 2D origin at the data box's corner.
inline bool openForDrawing(const QString& folder) {
    FeatureManager* m = FeatureManager::instance();
    m->setLoaderPaused(false);
    m->evictAllCells();
    m->closeDatabase();
    m->setDataFolder(folder);
    if (!m->readConfig() || !m->openDatabase()) return false;
    FeatureDesignManager::instance()->reload();
    for (int t = 1; t <= 19; ++t) m->setStreetTypeVisible(t, true);
    for (const POICategory& c : m->poiCategories().categories)
        for (const POICategory& s : c.children) m->setPOITypeVisible(s.subType, true);
    m->setStreetNamesVisible(true);
    m->setCityNamesVisible(true);
    CoordManager::instance()->origin2D = m->bbox().min;
    return true;
}

// An orthographic 2D camera over the box (grid coordinates).
inline void camera2D(const BBox2D& box) {
    const P2D o = CoordManager::instance()->origin2D;
    glViewport(0, 0, kMapSide, kMapSide);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(box.min.x - o.x, box.max.x - o.x, box.min.y - o.y, box.max.y - o.y, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0.95f, 0.95f, 0.9f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // 24-pixel icons, names about 10 pixels high
    const double mpp = box.width() / kMapSide;
    FeatureManager::setViewScale(60.0 * mpp);
    FeatureManager::setZoomLevel(100.0);
}

// One frame of the layer over a view as printing draws it: the loader
// paused, the cells of the view loaded at once.
inline QImage pausedFrame(GLTarget& gl, const BBox2D& view) {
    FeatureManager* m = FeatureManager::instance();
    m->setViewBox(view);
    m->setLoaderPaused(true);
    m->updateDrawList(view, 96);
    camera2D(view);
    m->draw();
    glFinish();
    return gl.image();
}

// The map pixel of a grid position.
inline QPoint pixelOf(const BBox2D& box, const P2D& p) {
    return QPoint(int((p.x - box.min.x) / box.width() * kMapSide),
                  kMapSide - 1 - int((p.y - box.min.y) / box.height() * kMapSide));
}

// Whether something was painted at a grid position: the pixel is not the
// background (camera2D clears to a light grey).
inline bool painted(const QImage& picture, const BBox2D& view, const P2D& p) {
    const QColor c = picture.pixelColor(pixelOf(view, p));
    return std::abs(c.red() - 242) > 6 || std::abs(c.green() - 242) > 6 || std::abs(c.blue() - 230) > 6;
}

// Points at a quarter, a half and three quarters of a line's longest piece
// inside a box (shrunk by a margin); false when no piece of at least 30
// units lies there.
inline bool piecesInside(const std::vector<P2D>& points, const BBox2D& box, std::vector<P2D>& at) {
    const BBox2D inner(P2D(box.min.x + 0.05 * box.width(), box.min.y + 0.05 * box.height()),
                       P2D(box.max.x - 0.05 * box.width(), box.max.y - 0.05 * box.height()));
    double longest = 30.0;
    at.clear();
    for (size_t i = 1; i < points.size(); ++i) {
        const P2D& a = points[i - 1];
        const P2D& b = points[i];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        std::vector<P2D> in;
        for (double f : {0.25, 0.5, 0.75}) {
            const P2D m(a.x + f * (b.x - a.x), a.y + f * (b.y - a.y));
            if (inner.contains(m)) in.push_back(m);
        }
        if (in.size() == 3 && len > longest) longest = len, at = in;
    }
    return !at.empty();
}

// Records the labels the layer writes and draws and measures them as the
// program does.
class SeenLabels : public FeatureLabelSink {
public:
    SeenLabels() { FeatureText::setLabelSink(this); }
    ~SeenLabels() override { FeatureText::setLabelSink(nullptr); }
    SeenLabels(const SeenLabels&) = delete;
    SeenLabels& operator=(const SeenLabels&) = delete;
    void drawLabel(const TextLabelParams& label) override {
        texts.insert(label.text);
        TextLabelRenderer::instance()->drawLabel(label);
    }
    void measureText(const QString& text, double size, double& width, double& height, int style) override {
        TextLabelRenderer::instance()->measureText(text, size, width, height, style);
    }
    std::set<QString> texts;
};

}  // namespace test
