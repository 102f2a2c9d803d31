// The demo project on the demo terrain in 3D from the demo camera: the
// terrain reports the tiles it draws, the lines drape their segments onto
// them and draw ribbons and arrows, the signs settle on the ground and draw
// their boards. Compared with a reference picture.

#include "LCGeoObj/POI.h"
#include "LCGeoObj/POIDrawable3D.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/ProjectManager.h"
#include "LCGeoObj/ViewHooks.h"
#include "coords/CoordManager.h"
#include "render/DispOpenGL.h"
#include "terrain/demo/DemoTerrain.h"
#include "tests/LCGeoObj3D/Draw3DSupport.h"
#include "tests/support/TestData.h"
#include "tests/terrain/LodGLSupport.h"
#include "tools/demodata/DemoData.h"

#include <GL/gl.h>

using namespace draw3d;

namespace {

constexpr int kWidth = 360, kHeight = 288;

bool isRibbon(QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; }

class DemoScene3DTest : public Draw3DTest {};

}  // namespace

TEST_F(DemoScene3DTest, DemoProjectOnTheDemoTerrain) {
    test::GLTarget target(kWidth, kHeight);
    ASSERT_TRUE(target.ok());
    test::TempDir dir;
    // The demo terrain at the small size of the terrain's own tests.
    std::string error;
    bool written = lodgl::writeSmallDemoTerrain(dir.path(), &error);
    QString qerror;
    const QString folder = QString::fromStdString(dir.path());
    written = written && demo::writeStartCameras(folder, demo::Options(), &qerror) &&
              demo::writeGeoObjects(folder, demo::Options(), &qerror);
    ASSERT_TRUE(written) << error << qerror.toStdString();

    lodgl::Terrain3D terrain;
    ASSERT_TRUE(terrain.open(dir.file(demo::kHeightField3D), dir.file(demo::kTileSet3D)));
    // The 3D model's coordinates are the terrain's local ones.
    CoordManager* cm = CoordManager::instance();
    cm->origin2D = P2D(demo::kAreaWest, demo::kAreaSouth);
    cm->origin3D = P2D(terrain.ox, terrain.oy);
    cm->extent3D = BBox2D(P2D(demo::kAreaWest, demo::kAreaSouth), P2D(demo::kAreaEast, demo::kAreaNorth));
    QuadTreeMediator& m = *terrain.mediator;
    ViewHooks::current().map2DTo3DPoint = [&](const P2D& p) {
        const P2D local = cm->addOrigin(p) - V2D(terrain.ox, terrain.oy);
        double h = 0.0;
        m.getHeightAt(local.x, local.y, h);
        return P3D(local.x, local.y, h);
    };

    GeoObjectManager* gom = GeoObjectManager::instance();
    ASSERT_TRUE(
        ProjectManager::instance()->openProject(QString::fromStdString(dir.file(demo::kDemoProject))));
    gom->setTerrain3D(&m);
    EXPECT_TRUE(gom->updatePathSegments());

    PointerArray cameras = readCameraList(dir.file(demo::kStartCameras3D).c_str());
    Camera camera = cameras.count > 0 ? *static_cast<Camera*>(cameras.get(0)) : Camera();
    deleteCameraList(cameras);
    ASSERT_TRUE(lodgl::settle(m, camera, kWidth, kHeight));
    DispOpenGL display(camera, 0);

    // One more frame: the terrain, then the lines and the signs.
    lodgl::frame(m, camera, kWidth, kHeight);
    QList<LCGeoObject*> objects = gom->allObjects();
    int paths = 0, signs = 0;
    for (LCGeoObject* o : objects) {
        if (auto* p = dynamic_cast<Path*>(o)) {
            paths += p->changedTileCount() > 0;
            p->drawable3D()->draw();
        } else if (auto* poi = dynamic_cast<POI*>(o); poi && poi->drawable3D()) {
            poi->drawable3D()->dispManager = &display;
            poi->drawable3D()->draw();
            ++signs;
        }
    }
    glFinish();
    const QImage picture = target.image();
    EXPECT_GE(paths, 2) << "lines whose tiles the terrain drew";
    EXPECT_GE(signs, 2);
    int ribbon = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) ribbon += isRibbon(picture.pixel(x, y));
    EXPECT_GT(ribbon, 100) << "red ribbons on the terrain";
    EXPECT_TRUE(test::matchesReference(picture, "draw3d_demo.png", 24));

    for (LCGeoObject* o : objects)
        if (auto* poi = dynamic_cast<POI*>(o); poi && poi->drawable3D()) {
            poi->drawable3D()->deleteLists();
            poi->drawable3D()->dispManager = nullptr;
        }
    gom->setTerrain3D(nullptr);
    gom->clear();
    ViewHooks::current().map2DTo3DPoint = nullptr;
}
