// The drawing passes over the demo town: the 2D frame at a fixed view
// against a reference picture, streets in their design colours at known
// places, names and POI hits; the redraw request while cells load; the
// printed-area road with the loader paused; the 3D pass.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "UtilsLib/SQLiteConnection.h"
#include "app/ConfigManager.h"
#include "coords/CoordManager.h"
#include "features/Feature.h"
#include "features/FeatureDesignManager.h"
#include "features/FeatureDrawable.h"
#include "features/FeatureManager.h"
#include "features/FeatureSet.h"
#include "features/FeatureText.h"
#include "features/StreetLabels.h"
#include "features/TourMarker.h"
#include "LCGeoObj/ViewHooks.h"
#include "render/Camera.h"
#include "render/streets/StreetDesign.h"
#include "render/streets/StreetShape.h"
#include "tests/features/FeatureFixture.h"
#include "tests/features/MapDrawing.h"
#include "tests/render/GLTestSupport.h"
#include "tests/support/TestData.h"
#include "tools/demodata/DemoData.h"
#include "tools/featuredb/FeatureDbBuilder.h"

namespace {

constexpr int kSide = test::kMapSide;

// Pixels whose largest channel difference exceeds 16, as a fraction.
double offPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 1.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int off = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c) {
            const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
            if (std::abs(qRed(p) - qRed(q)) > 16 || std::abs(qGreen(p) - qGreen(q)) > 16 ||
                std::abs(qBlue(p) - qBlue(q)) > 16)
                ++off;
        }
    return double(off) / (x.width() * x.height());
}

::testing::AssertionResult matchesPicture(const QImage& picture, const std::string& name) {
    const std::string path = test::dataPath("features/" + name);
    if (std::getenv("GLIDORA_WRITE_REFERENCES")) {
        picture.save(QString::fromStdString(path));
        return ::testing::AssertionSuccess();
    }
    const QImage reference(QString::fromStdString(path));
    if (reference.isNull()) return ::testing::AssertionFailure() << "no reference " << path;
    const double off = offPixels(picture, reference);
    if (off > 0.01) {
        picture.save(QString::fromStdString(test::keptPath(name)));
        return ::testing::AssertionFailure() << name << ": " << off * 100 << "% of the pixels differ";
    }
    return ::testing::AssertionSuccess();
}

// The program's feature manager on the demo town, every layer shown.
class DemoDrawing : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir;
        demo::Options options;
        options.size = 64;
        QString error;
        ok_ = demo::writeFeatureFiles(QString::fromStdString(dir_->path()), options, &error);
    }
    static void TearDownTestSuite() {
        FeatureManager* m = FeatureManager::instance();
        m->setLoaderPaused(false);
        m->evictAllCells();
        m->closeDatabase();
        m->setDataFolder(QString());
        clearStreetLabels();
        delete dir_;
    }
    void SetUp() override {
        ASSERT_TRUE(ok_);
        gl_ = std::make_unique<test::GLTarget>(kSide, kSide);
        ASSERT_TRUE(gl_->ok());
        ASSERT_TRUE(test::openForDrawing(QString::fromStdString(dir_->path())));
        clearStreetLabels();
    }
    void TearDown() override { CoordManager::instance()->origin2D = P2D(0, 0); }

    void camera2D(const BBox2D& box) { test::camera2D(box); }
    QImage pausedFrame(const BBox2D& view) { return test::pausedFrame(*gl_, view); }
    QPoint pixelOf(const BBox2D& box, const P2D& p) const { return test::pixelOf(box, p); }

    static test::TempDir* dir_;
    static bool ok_;
    std::unique_ptr<test::GLTarget> gl_;
};

test::TempDir* DemoDrawing::dir_ = nullptr;
bool DemoDrawing::ok_ = false;

// The middle of the town: the ring road, the streets inside it.
BBox2D townCentre() {
    const BBox2D b = FeatureManager::instance()->bbox();
    const P2D c((b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2);
    const double h = 0.1 * b.width();
    return BBox2D(P2D(c.x - h, c.y - h), P2D(c.x + h, c.y + h));
}

TEST_F(DemoDrawing, PrintedAreaWithThePausedLoader) {
    FeatureManager* m = FeatureManager::instance();
    const BBox2D view = townCentre();
    m->setViewBox(view);
    m->setLoaderPaused(true);
    m->updateDrawList(view, 96);
    const std::set<TreeID> printed = m->drawList();
    ASSERT_FALSE(printed.empty());
    camera2D(view);
    m->draw();
    glFinish();
    EXPECT_EQ(m->drawList(), printed);  // unchanged while paused
    EXPECT_FALSE(m->needsRedraw());     // every cell loaded at once
    const QImage picture = gl_->image();
    if (test::keepPictures()) picture.save(QString::fromStdString(test::keptPath("demo2d.png")));
    EXPECT_TRUE(matchesPicture(picture, "demo_town_2d.png"));
}

TEST_F(DemoDrawing, AMarkedRouteIsDrawnInYellowOnTop) {
    FeatureManager* m = FeatureManager::instance();
    // The pieces of the cycle ring, from the database.
    std::vector<StreetShape> pieces;
    std::unique_ptr<SQLDataSet> row(
        m->connection()->query("SELECT s.VecData FROM FeatureStreet s JOIN RelationMember r ON s.OSM_Way_ID "
                               "= r.ref JOIN RouteRelations t "
                               "ON t.relation_Id = r.relation_Id WHERE t.reference = 'GR'"));
    for (; row && !row->isEof(); row->next(0)) {
        pieces.emplace_back();
        pieces.back().fromBlob(row->getBlob(0), size_t(row->getBytes(0)));
    }
    row.reset(m->connection()->query("SELECT relation_Id FROM RouteRelations WHERE reference = 'GR'"));
    ASSERT_TRUE(row && !row->isEof());
    const int ring = row->getInt(0);
    row.reset();
    ASSERT_FALSE(pieces.empty());
    BBox2D ringBox;
    for (const StreetShape& p : pieces) ringBox.add(p.bbox());
    const P2D c((ringBox.min.x + ringBox.max.x) / 2, (ringBox.min.y + ringBox.max.y) / 2);
    const double h = 0.6 * std::max(ringBox.width(), ringBox.height());
    const BBox2D view(P2D(c.x - h, c.y - h), P2D(c.x + h, c.y + h));
    m->setViewBox(view);
    m->setLoaderPaused(true);
    m->updateDrawList(view, 96);
    // Pixels along the middle of every piece.
    std::vector<QPoint> along;
    for (const StreetShape& p : pieces)
        for (double f : {0.3, 0.45, 0.6}) along.push_back(pixelOf(view, p.pointAtDistance(f * p.length())));
    auto yellow = [](QRgb c) { return qRed(c) > 220 && qGreen(c) > 220 && qBlue(c) < 60; };
    auto drawn = [&] {
        camera2D(view);
        m->draw();
        glFinish();
        return gl_->image();
    };
    const QImage plain = drawn();
    TourMarker* marker = m->tourMarker();
    marker->showRelation(ring);
    marker->waitForLoad();
    const QImage marked = drawn();
    marker->setSuppressed(true);
    const QImage suppressed = drawn();
    marker->setSuppressed(false);
    marker->showRelation(0);
    for (const QPoint& px : along) {
        EXPECT_FALSE(yellow(plain.pixel(px))) << px.x() << "," << px.y();
        EXPECT_TRUE(yellow(marked.pixel(px))) << px.x() << "," << px.y();
        EXPECT_FALSE(yellow(suppressed.pixel(px))) << px.x() << "," << px.y();
    }
}

}  // namespace

namespace {

// Every feature of the cells of the draw list.
template <class F>
void forEachFeature(FeatureManager* m, F f) {
    for (TreeID id : m->drawList()) {
        FeatureSet* set = m->getCell(id);
        if (!set) continue;
        for (int i = 0; i < set->listCount(); ++i)
            for (int j = 0; j < set->list(i)->size(); ++j) f(set->list(i)->at(j));
    }
}

TEST_F(DemoDrawing, StreetsInTheirDesignColoursAndPOIHits) {
    FeatureManager* m = FeatureManager::instance();
    const BBox2D view = townCentre();
    const QImage picture = pausedFrame(view);

    // The middle of a street's longest piece inside the view shows the fill
    // colour of its type's design (designs.cfg) unless a name, a symbol, a
    // crossing or a route drawn later covers it.
    std::map<int, std::pair<int, int>> byType;  // type -> (matching, tried)
    forEachFeature(m, [&](const Feature* f) {
        if (f->featureType() != Feature::KindHighway) return;
        const auto* h = static_cast<const FeatureHighway*>(f);
        const std::vector<P2D>& pts = h->shape()->pointList();
        double longest = 0;
        P2D mid;
        for (size_t i = 1; i < pts.size(); ++i) {
            const double len = std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
            const P2D c((pts[i].x + pts[i - 1].x) / 2, (pts[i].y + pts[i - 1].y) / 2);
            if (len > longest && view.contains(c)) longest = len, mid = c;
        }
        if (longest < 20) return;
        const RGBAColor fill = h->design()->fillColor();
        const QColor want(int(fill.r * 255 + 0.5), int(fill.g * 255 + 0.5), int(fill.b * 255 + 0.5));
        const QColor got = picture.pixelColor(pixelOf(view, mid));
        auto& [matching, tried] = byType[h->type()];
        ++tried;
        if (std::abs(got.red() - want.red()) <= 2 && std::abs(got.green() - want.green()) <= 2 &&
            std::abs(got.blue() - want.blue()) <= 2)
            ++matching;
    });
    int typesSeen = 0;
    for (const auto& [type, counts] : byType)
        if (counts.first > 0) ++typesSeen;
    EXPECT_GE(typesSeen, 3);  // the town's road classes; route lines lie over footways and cycle ways

    // Each drawn POI is found at its position; the hit is the symbol drawn
    // last there.
    int pois = 0;
    const P2D o = CoordManager::instance()->origin2D;
    forEachFeature(m, [&](const Feature* f) {
        if (f->featureType() != Feature::KindPOI) return;
        const P3D p = static_cast<const FeaturePOI*>(f)->position();
        if (!view.contains(P2D(p.x, p.y))) return;
        ++pois;
        EXPECT_NE(m->poiAt(p.x - o.x, p.y - o.y), 0);
    });
    EXPECT_GT(pois, 3);
    EXPECT_EQ(m->poiAt(view.min.x - o.x + 1, view.min.y - o.y + 1), 0);
}

TEST_F(DemoDrawing, FramesAskForRedrawUntilTheLoaderHasTheCells) {
    FeatureManager* m = FeatureManager::instance();
    const BBox2D view = townCentre();
    m->setViewBox(view);
    camera2D(view);
    m->draw();
    EXPECT_TRUE(m->needsRedraw());  // nothing loaded yet
    // The loader hands the cells over; frames follow as the idle tick would
    // draw them, until one needs no other.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (m->needsRedraw() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
        std::this_thread::yield();
        camera2D(view);
        m->draw();
    }
    ASSERT_FALSE(m->needsRedraw());
    glFinish();
    EXPECT_TRUE(matchesPicture(gl_->image(), "demo_town_2d.png"));  // as printed
}

// The place signs stand on the terrain (a plain at 400 units here, as the 3D
// view would give it) and face the camera, which looks north level over the
// town from 300 units above the ground: the signs lie below the horizon,
// the middle row of the picture, the far ones still readable.
TEST_F(DemoDrawing, PlaceSignsAndIconsIn3D) {
    FeatureManager* m = FeatureManager::instance();
    const BBox2D b = m->bbox();
    CoordManager* cm = CoordManager::instance();
    cm->origin3D = b.min;
    const auto terrain = ViewHooks::current().map2DTo3DPoint;
    ViewHooks::current().map2DTo3DPoint = [](const P2D& p) { return P3D(p.x, p.y, 400.0); };
    // Looking north over the town from 1200 units south of its middle.
    const P2D centre((b.min.x + b.max.x) / 2 - b.min.x, (b.min.y + b.max.y) / 2 - b.min.y);
    Camera camera(P3D(centre.x, centre.y - 1200, 700), P3D(centre.x, centre.y, 700), V3D(0, 0, 1), 50, 50,
                  kSide, kSide);
    camera.setClip(10, 100000);
    auto frame = [&] {
        glViewport(0, 0, kSide, kSide);
        glClearColor(0.6f, 0.8f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        camera.applyGL();
        m->draw3D(&camera);
    };
    frame();
    EXPECT_TRUE(m->needsRedraw3D());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (m->needsRedraw3D() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
        std::this_thread::yield();
        frame();
    }
    ViewHooks::current().map2DTo3DPoint = terrain;
    ASSERT_FALSE(m->needsRedraw3D());
    glFinish();
    const QImage picture = gl_->image();
    cm->origin3D = P2D(0, 0);
    if (test::keepPictures()) picture.save(QString::fromStdString(test::keptPath("demo3d.png")));
    EXPECT_TRUE(matchesPicture(picture, "demo_town_3d.png"));
    int yellow = 0, aboveHorizon = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (picture.pixel(x, y) == qRgb(255, 255, 51)) {
                ++yellow;
                if (y < kSide / 2) ++aboveHorizon;
            }
    EXPECT_GT(yellow, 100);  // the plates of the place signs
    // Far signs keep a readable size and may reach up to the horizon.
    EXPECT_LT(aboveHorizon, yellow / 10);
}

}  // namespace

// ------------------------------------------------- the town as it is read

namespace {

// The streets of the demo town's OpenStreetMap file in grid coordinates.
struct TownWay {
    std::string highway, name;
    std::vector<P2D> points;
};

std::vector<TownWay> townWays(const std::string& folder) {
    featuredb::OsmData data;
    EXPECT_TRUE(featuredb::readOsmFile(QString::fromStdString(folder + "/" + demo::kFeatureOsm), data, nullptr));
    const CoordManager coords;
    std::vector<TownWay> out;
    for (const featuredb::OsmWay& w : data.ways) {
        const auto h = w.tags.find("highway");
        if (h == w.tags.end()) continue;
        TownWay t;
        t.highway = h->second;
        if (const auto n = w.tags.find("name"); n != w.tags.end()) t.name = n->second;
        for (std::int64_t ref : w.nodes) {
            const featuredb::OsmNode& node = data.nodes.at(ref);
            t.points.push_back(coords.convertGeoToSystem(node.lon, node.lat, csGK, demo::kGKZone));
        }
        out.push_back(std::move(t));
    }
    return out;
}

// The layer of the vector layer chooser that shows a street class, by the
// chooser's own words: federal roads ("B 42"), country and district roads,
// streets in town with field and forest tracks, footways, cycle ways.
int chooserLayerOf(const std::string& highway) {
    static const std::map<std::string, int> layers = {
        {"trunk", 3},     {"primary", 3},     {"secondary", 4},  {"tertiary", 5},   {"unclassified", 5},
        {"residential", 10}, {"service", 10}, {"pedestrian", 10}, {"track", 10},    {"footway", 13},
        {"path", 13},     {"cycleway", 9}};
    const auto it = layers.find(highway);
    return it == layers.end() ? 0 : it->second;
}

// The chooser's state as the demo installation stores it.
struct ChooserState {
    std::set<int> streets;
    bool cities = false, names = false;
};

ChooserState demoChooser() {
    ConfigManager settings;
    demo::setChooserSettings(settings);
    const QStringList parts = settings.getVectorSettings().split(QLatin1Char(';'));
    ChooserState s;
    if (parts.size() < 4) return s;
    for (const QString& id : parts[1].split(QLatin1Char(','), Qt::SkipEmptyParts)) s.streets.insert(id.toInt());
    s.cities = parts[2] == QLatin1String("1");
    s.names = parts[3] == QLatin1String("1");
    return s;
}

using test::SeenLabels;

bool piecesInside(const TownWay& w, const BBox2D& box, std::vector<P2D>& at) {
    return test::piecesInside(w.points, box, at);
}

class TownAsRead : public DemoDrawing {
protected:
    // The town's middle at a view width in metres.
    BBox2D viewOf(double width) const {
        const BBox2D b = FeatureManager::instance()->bbox();
        const P2D c((b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2);
        return BBox2D(P2D(c.x - width / 2, c.y - width / 2), P2D(c.x + width / 2, c.y + width / 2));
    }
    bool painted(const QImage& picture, const BBox2D& view, const P2D& p) const {
        return test::painted(picture, view, p);
    }
};

// Every street class of the town is drawn with the chooser's stored layers
// at a street zoom, a quarter zoom, the zoom of the whole ring road and that
// of a search result (the square of 4 km shown in a wider view), and each
// named street in the view has its name along it at the first two.
TEST_F(TownAsRead, EveryStreetClassAndItsNameAtFourZooms) {
    FeatureManager* m = FeatureManager::instance();
    const ChooserState chooser = demoChooser();
    for (int t = 1; t <= 19; ++t) m->setStreetTypeVisible(t, chooser.streets.count(t) > 0);
    m->setStreetNamesVisible(chooser.names);
    m->setCityNamesVisible(chooser.cities);
    const std::vector<TownWay> ways = townWays(dir_->path());
    ASSERT_GT(ways.size(), 20u);

    const struct {
        double width;
        bool names;
    } zooms[] = {{600, true}, {1100, true}, {3400, false}, {5200, false}};
    for (const auto& zoom : zooms) {
        SCOPED_TRACE("view " + std::to_string(int(zoom.width)) + " m wide");
        const BBox2D view = viewOf(zoom.width);
        SeenLabels labels;
        const QImage picture = pausedFrame(view);
        if (test::keepPictures())
            picture.save(QString::fromStdString(test::keptPath("town-" + std::to_string(int(zoom.width)) + ".png")));
        std::map<std::string, int> drawnOfClass, triedOfClass;
        for (const TownWay& w : ways) {
            std::vector<P2D> at;
            if (!piecesInside(w, view, at)) continue;
            ++triedOfClass[w.highway];
            // A label or a crossing street may lie over one of the points.
            if (std::any_of(at.begin(), at.end(), [&](const P2D& p) { return painted(picture, view, p); }))
                ++drawnOfClass[w.highway];
        }
        for (const auto& [cls, tried] : triedOfClass)
            EXPECT_EQ(drawnOfClass[cls], tried) << "highway=" << cls;
        EXPECT_GE(triedOfClass.size(), zoom.width < 3000 ? 4u : 9u);
        if (!zoom.names) continue;
        for (const TownWay& w : ways) {
            std::vector<P2D> at;
            if (w.name.empty() || !piecesInside(w, view, at)) continue;
            EXPECT_TRUE(labels.texts.count(QString::fromStdString(w.name))) << w.name << " (highway=" << w.highway << ")";
        }
    }
    m->setLoaderPaused(false);
}

// A new routed line of the demo settings differs in colour from the fill and
// the casing of every street it can follow.
TEST_F(TownAsRead, ARoutedLineStandsOutFromTheStreets) {
    ConfigManager settings;
    demo::setRoutedLineLook(settings);
    const QColor route = settings.getRoutingPathColor1();
    auto apart = [&](const RGBAColor& c) {
        return std::max({std::fabs(c.r - route.redF()), std::fabs(c.g - route.greenF()),
                         std::fabs(c.b - route.blueF())}) > 0.3;
    };
    for (int type : demoChooser().streets) {
        const StreetDesign* d = FeatureDesignManager::instance()->streetDesign(type);
        ASSERT_NE(d, nullptr) << type;
        EXPECT_TRUE(apart(d->fillColor())) << "street type " << type;
        EXPECT_TRUE(apart(d->borderColor())) << "street type " << type;
    }
}

// Each layer of the chooser alone shows its street classes.
TEST_F(TownAsRead, EachChooserLayerShowsItsStreetClasses) {
    FeatureManager* m = FeatureManager::instance();
    const std::vector<TownWay> ways = townWays(dir_->path());
    const BBox2D view = viewOf(3400);
    m->setStreetNamesVisible(false);
    m->setCityNamesVisible(false);
    for (const POICategory& c : m->poiCategories().categories)
        for (const POICategory& s : c.children) m->setPOITypeVisible(s.subType, false);
    for (int layer : {3, 4, 5, 9, 10, 13}) {
        SCOPED_TRACE("layer " + std::to_string(layer));
        for (int t = 1; t <= 19; ++t) m->setStreetTypeVisible(t, t == layer);
        const QImage picture = pausedFrame(view);
        int shown = 0;
        for (const TownWay& w : ways) {
            std::vector<P2D> at;
            if (chooserLayerOf(w.highway) != layer || !piecesInside(w, view, at)) continue;
            EXPECT_TRUE(std::any_of(at.begin(), at.end(), [&](const P2D& p) { return painted(picture, view, p); }))
                << "highway=" << w.highway;
            ++shown;
        }
        EXPECT_GT(shown, 0);
    }
    m->setLoaderPaused(false);
}

}  // namespace
