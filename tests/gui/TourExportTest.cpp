// The tour export for the training software: samples every 10 m, positions on
// the picture with their repairs, the resampled profile and the four files,
// over a stand-in 3D view whose camera maps picture pixels one to one.
#include "gui/ObjectManager/TourExport.h"

#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "UtilsLib/LocalSettings.h"
#include "app/Prompt.h"
#include "geometry/meshes/Mesh2D.h"
#include "render/Camera.h"
#include "render/ProjectiveCamera.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/TestData.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace te = tourexport;

namespace {

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A camera looking straight down whose render maps (x, y) to pixel (x, y).
te::View pixelView(int scaleZ = 100)
{
    te::View v;
    v.terrainPoint = [](const P2D& p, P3D& out) {
        out = P3D(p.x, p.y, 0.02 * p.x);
        return true;
    };
    v.camera = [](Camera& c) {
        c.setEyePOIUp(P3D(0, 0, 1000), P3D(0, 0, 0), V3D(0, 1, 0));
        return true;
    };
    v.render = [](int w, int h, COGLCamera& cam) {
        float proj[16] = {}, model[16] = {};
        cam.halfWidth = 262;
        cam.halfHeight = 175;
        proj[0] = 1.0f / 262;
        proj[5] = 1.0f / 175;
        proj[10] = proj[15] = 1.0f;
        proj[12] = proj[13] = -1.0f;
        model[0] = model[5] = model[10] = model[15] = 1.0f;
        cam.setMatrices(proj, model);
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        return img;
    };
    v.scaleZ = scaleZ;
    return v;
}

Path* lineThrough(std::initializer_list<P2D> points)
{
    auto* line = new Path(Path::kLine);
    for (const P2D& p : points) {
        PathPoint pp;
        pp.set2DPosition(p.x, p.y);
        line->addPoint(pp, true);
    }
    return line;
}

}  // namespace

TEST(TourExportParts, SamplesWalkAndRepairs)
{
    EXPECT_EQ(te::sampleCount(1234.5), 124);
    EXPECT_EQ(te::sampleCount(9.0), 1);
    EXPECT_EQ(te::sampleCount(10.0), 2);
    // Points 2 m apart: every sample still lies on the line.
    std::vector<P2D> zig;
    for (int i = 0; i <= 50; ++i) zig.emplace_back(2.0 * i, i % 2 ? 0.0 : 0.0);
    const P2D at = te::pointAtDistance(zig, 37.0);
    EXPECT_DOUBLE_EQ(at.x, 37.0);
    EXPECT_DOUBLE_EQ(te::pointAtDistance({P2D(0, 0), P2D(0, 0), P2D(3, 4)}, 2.5).y, 2.0);  // zero-length segment
    EXPECT_DOUBLE_EQ(te::pointAtDistance({P2D(0, 0), P2D(10, 0)}, 99.0).x, 10.0);          // never past the end

    struct Case {
        std::vector<P2D> in, out;
    };
    const P2D x(-1, -1);
    for (const Case& c : {Case{{x, x, P2D(5, 6), x, P2D(7, 8), x}, {P2D(5, 6), P2D(5, 6), P2D(5, 6), P2D(5, 6),
                                                                     P2D(7, 8), P2D(7, 8)}},
                          Case{{x, x}, {P2D(0, 0), P2D(0, 0)}}}) {
        std::vector<P2D> p = c.in;
        te::repairPositions(p);
        ASSERT_EQ(p.size(), c.out.size());
        for (size_t i = 0; i < p.size(); ++i) EXPECT_TRUE(p[i].x == c.out[i].x && p[i].y == c.out[i].y) << i;
    }

    // 30,000 m gives 250 points 120 m apart; 1,000 m gives 11, 100 m apart.
    Polygon2D longProfile(3, 1), shortProfile(2, 1);
    longProfile.setVertex(0, P2D(0, 100));
    longProfile.setVertex(1, P2D(15000, 200));
    longProfile.setVertex(2, P2D(30000, 100));
    shortProfile.setVertex(0, P2D(0, 0));
    shortProfile.setVertex(1, P2D(1000, 50));
    const auto l = te::resampleProfile(longProfile);
    ASSERT_EQ(l.size(), 250u);
    EXPECT_DOUBLE_EQ(l[1].x, 120.0);
    EXPECT_DOUBLE_EQ(l[125].y, 200.0);
    const auto s = te::resampleProfile(shortProfile);
    ASSERT_EQ(s.size(), 11u);
    EXPECT_DOUBLE_EQ(s[10].x, 1000.0);
    EXPECT_DOUBLE_EQ(s[3].y, 15.0);
}

class TourExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ensureApplication();
        geotest::useDemoArea();
        LocalSettings::setFolder(QString::fromStdString(settings_.path()));
        install_ = QString::fromStdString(dir_.path()) + "/Pulsor";
        QDir().mkpath(install_);
        LocalSettings::setMachineValue(te::registryKey(),
                                       RegistryValue{QString(), RegistryValue::String, QString(install_).replace('/', '\\')});
    }
    void TearDown() override { LocalSettings::setFolder(QString()); }
    test::TempDir dir_, settings_;
    QString install_;
};

TEST_F(TourExportTest, FourFilesWithRepairedPositions)
{
    // 1,234.5 m along y = 100, starting left of the picture and leaving it on the right.
    std::unique_ptr<Path> line(lineThrough({P2D(-100, 100), P2D(400, 100), P2D(1134.5, 100)}));
    ASSERT_DOUBLE_EQ(line->length(), 1234.5);
    RecordingPrompt prompt;
    ASSERT_TRUE(te::exportTour(nullptr, line.get(), "Harzrunde", pixelView(0)));
    const QString base = install_ + "/ActionMap/Harzrunde";
    const QList<QByteArray> ohp = read(base + ".OHP").split('\n');
    ASSERT_EQ(ohp.size(), 125);  // 124 lines and the empty rest
    EXPECT_EQ(ohp[0], "0 -2\r");          // x = -100: height 0.02 * -100 (SCALEZ 0 counts as 100)
    EXPECT_EQ(ohp[123], "1230 22\r");     // x = 1130, height 22.6 truncated
    const QList<QByteArray> pm = read(base + ".PM").split('\n');
    ASSERT_EQ(pm.size(), 125);
    EXPECT_EQ(pm[0], "0 250\r");       // before the picture: the first position inside
    EXPECT_EQ(pm[10], "0 250\r");      // x = 0 on the picture's edge
    EXPECT_EQ(pm[20], "100 250\r");
    EXPECT_EQ(pm[62], "520 250\r");
    EXPECT_EQ(pm[123], "520 250\r");   // after leaving: the last position inside
    EXPECT_EQ(QImage(base + ".jpg").size(), QSize(525, 350));
    const QByteArray fhp = read(base + ".FHP");
    EXPECT_TRUE(fhp.startsWith("0.00 "));
    EXPECT_EQ(fhp.count('\n'), 13);  // 1,230 m: 13 points 100 m apart
    EXPECT_EQ(fhp.count("\r\n"), 13);

    // Exported again: replacing needs a yes.
    prompt.answer(QMessageBox::No);
    EXPECT_FALSE(te::exportTour(nullptr, line.get(), "Harzrunde", pixelView()));
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(read(base + ".OHP").count('\n'), 124);
}

TEST_F(TourExportTest, ShortLinesNamesAndMissingInstallation)
{
    std::unique_ptr<Path> nine(lineThrough({P2D(10, 10), P2D(19, 10)}));
    RecordingPrompt prompt;
    ASSERT_TRUE(te::exportTour(nullptr, nine.get(), "../../etc/kurz", pixelView()));
    // The typed name stays a file in the tour folder.
    const QStringList files = QDir(install_ + "/ActionMap").entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(files.size(), 3);  // no .FHP for a profile of one sample
    EXPECT_FALSE(files.join(' ').contains('/'));
    EXPECT_EQ(read(install_ + "/ActionMap/" + files.filter(".OHP").front()).count('\n'), 1);

    // A point or two lines: the selection message. No installation: its message.
    auto* poi = new POI(1, 1);
    te::exportCommand(nullptr, {poi}, pixelView());
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].text, "Es muß ein Linienobjekt ausgewählt sein.");
    delete poi;
    LocalSettings::removeMachineKey(te::registryKey());
    prompt.clear();
    EXPECT_FALSE(te::exportTour(nullptr, nine.get(), "x", pixelView()));
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].text, "Es konnte keine VANTA PULSOR II Installation gefunden werden.");
}

// A terrain that arrives from west to east, 200 m per loading step: the
// export waits for the ground under the whole line and writes no made-up
// height; a terrain that stops arriving leaves its samples reported, at 0 m.
TEST_F(TourExportTest, WaitsForTheTerrainUnderTheLine)
{
    struct Arriving {
        double loadedTo = 100.0, stopsAt = 1e9;
        int steps = 0;
    };
    auto arrivingView = [](const std::shared_ptr<Arriving>& terrain) {
        te::View v = pixelView();
        v.terrainPoint = [terrain](const P2D& p, P3D& out) {
            const bool there = p.x < terrain->loadedTo;
            out = P3D(p.x, p.y, there ? 0.02 * p.x + 10.0 : 0.0);
            return there;
        };
        v.loadTerrain = [terrain] {
            if (terrain->loadedTo >= terrain->stopsAt) return false;
            ++terrain->steps;
            terrain->loadedTo += 200.0;
            return true;
        };
        return v;
    };
    std::unique_ptr<Path> line(lineThrough({P2D(0, 100), P2D(1234.5, 100)}));

    // Straight from the helper: every sample known after six steps
    // (100 + 6 x 200 > 1230).
    auto terrain = std::make_shared<Arriving>();
    int steps = -1;
    const std::vector<P3D> ground =
        te::groundUnderLine({P2D(0, 100), P2D(1234.5, 100)}, 1234.5, 124, arrivingView(terrain), &steps);
    ASSERT_EQ(ground.size(), 124u);
    EXPECT_EQ(steps, 6);
    for (size_t k = 0; k < ground.size(); ++k) EXPECT_NEAR(ground[k].z, 0.2 * double(k) + 10.0, 1e-9) << k;

    // Through the export: no message, every height on the terrain.
    RecordingPrompt prompt;
    ASSERT_TRUE(te::exportTour(nullptr, line.get(), "Wartetour", arrivingView(std::make_shared<Arriving>())));
    EXPECT_TRUE(prompt.boxes().isEmpty());
    const QList<QByteArray> ohp = read(install_ + "/ActionMap/Wartetour.OHP").split('\n');
    ASSERT_EQ(ohp.size(), 125);
    EXPECT_EQ(ohp[123], "1230 34\r");  // 0.02 x 1230 + 10 = 34.6
    EXPECT_TRUE(QFile::exists(install_ + "/ActionMap/Wartetour.FHP"));

    // The terrain stops at 700 m: samples from 700 m on are reported.
    auto stuck = std::make_shared<Arriving>();
    stuck->stopsAt = 700.0;
    ASSERT_TRUE(te::exportTour(nullptr, line.get(), "Halbtour", arrivingView(stuck)));
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].kind, Prompt::Warning);
    EXPECT_EQ(prompt.boxes()[0].text,
              "Für 54 von 124 Punkten der Tour war kein Gelände geladen; sie haben die Höhe 0 m.");
    const QList<QByteArray> half = read(install_ + "/ActionMap/Halbtour.OHP").split('\n');
    ASSERT_EQ(half.size(), 125);
    EXPECT_EQ(half[69], "690 23\r");
    EXPECT_EQ(half[70], "700 0\r");
}
