// Lines, areas and routed lines: configured looks, the XML element with its
// kinds and routing data, geometric queries, clones and snapshots.
#include "tests/LCGeoObj/GeoTestSupport.h"

#include "app/ConfigManager.h"
#include "coords/CoordManager.h"

using namespace geotest;

namespace {

// Builds paths in memory or loads them from a small XML string, then compares kind, points,
// routing data, colours and geometry with values worked out beforehand. The fixture adds nothing
// to GeoTest. Tests that need a stored project go through the object manager: the path is added,
// the project text is written to a temporary folder and read back from there. The configuration is
// one shared instance, so a test that changes it has to put it back before it ends.
class PathModelTest : public GeoTest {};

// The caller owns the returned path even when the load failed, and reads the outcome from ok. The
// Root wrapper lets inner hold several sibling elements.
Path* loadPath(const QString& inner, bool* ok) {
    XML_File root;
    // EXPECT and not ASSERT, because ASSERT macros return without a value and so do not compile in
    // a function that returns a pointer.
    EXPECT_TRUE(root.openForLoadFromString(QStringLiteral("<Root>") + inner + QStringLiteral("</Root>"),
                                           QStringLiteral("T")));
    auto* p = new Path();
    *ok = p->load(root);
    return p;
}

}  // namespace

TEST_F(PathModelTest, NewPathsTakeTheConfiguredLookOfTheirKind) {
    ConfigManager* cm = ConfigManager::instance();
    // Copies only the ConfigValues part of the manager, so one assignment at the end restores all
    // of it. That line is reached even when a check fails, because the checks are EXPECT; an
    // ASSERT would leave early and hand the changed look to later tests.
    const ConfigValues saved = *cm;
    cm->setPathColor1(QColor::fromRgbF(0.1f, 0.2f, 0.3f));
    cm->setPathColor2(QColor::fromRgbF(0.4f, 0.5f, 0.6f));
    cm->setPathColor3(QColor::fromRgbF(0.7f, 0.8f, 0.9f));
    cm->setPathAlpha(0.75);
    cm->setPathWidth(2.5);
    cm->setAreaAlpha(0.25);
    cm->setAreaPointSize(4.0);
    gom()->setModified(false);
    const Path line(Path::kLine);
    EXPECT_EQ(line.name(), "Linie");
    // The three configured colours differ in each channel, so a mixed-up colour or channel shows
    // here. QColor keeps components in steps of 1/65535, about 0.000015, hence the tolerance of
    // 0.0001.
    EXPECT_NEAR(line.pathColor(0).g, 0.2f, 1e-4);
    EXPECT_NEAR(line.pointColor(1).b, 0.6f, 1e-4);
    EXPECT_NEAR(line.markingColor(0).r, 0.7f, 1e-4);
    EXPECT_FLOAT_EQ(line.alpha(1), 0.75f);
    EXPECT_EQ(line.pathWidthFactor(), 2.5);
    EXPECT_TRUE(line.isModified()) << "the look is set through the style setters";
    const Path area(Path::kArea);
    EXPECT_EQ(area.name(), "Fläche");
    EXPECT_FLOAT_EQ(area.alpha(0), 0.25f);
    // For an area the same factor comes from the area point size, 4.0, and not from the path width
    // of 2.5.
    EXPECT_EQ(area.pathWidthFactor(), 4.0);
    // Without a kind argument the path is still named as a line, but the configured look is not
    // applied: its red would be 0.1 otherwise.
    const Path plain;
    EXPECT_EQ(plain.name(), "Linie");
    EXPECT_FLOAT_EQ(plain.pathColor(0).r, 1.0f) << "the drawable's own red";
    EXPECT_FALSE(plain.isModified());
    static_cast<ConfigValues&>(*cm) = saved;
}

TEST_F(PathModelTest, KindsInXml) {
    struct Case {
        const char* keys;
        bool ok;
        int kind;
    };
    // Type 5 is a line and becomes a routed line only with the flag; type 6 stays an area with or
    // without it. In the failing rows kind is a filler that is not compared.
    const Case cases[] = {
        {"<PathDrawType>5</PathDrawType><IsRoutingPath>True</IsRoutingPath>", true, Path::kRouting},
        {"<PathDrawType>5</PathDrawType>", true, Path::kLine},
        {"<PathDrawType>6</PathDrawType>", true, Path::kArea},
        {"<PathDrawType>6</PathDrawType><IsRoutingPath>True</IsRoutingPath>", true, Path::kArea},
        {"<PathDrawType>4</PathDrawType>", false, 0},
        {"<PathDrawType>8</PathDrawType>", false, 0},
        {"<PathDrawType>x</PathDrawType>", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        bool ok = false;
        // The empty point list is there in each row, so a failing load can only come from the
        // type.
        std::unique_ptr<Path> p(loadPath(
            QString::fromLatin1(c.keys) + QStringLiteral("<PathPoints><count>0</count></PathPoints>"), &ok));
        EXPECT_EQ(ok, c.ok) << c.keys;
        if (c.ok) {
            EXPECT_EQ(p->pathDrawType(), c.kind) << c.keys;
        }
    }
    // Starts as true so that the expected false has to come from the load itself.
    bool ok = true;
    std::unique_ptr<Path> noPoints(loadPath(QStringLiteral("<PathDrawType>5</PathDrawType>"), &ok));
    EXPECT_FALSE(ok) << "no \"PathPoints\"";
}

TEST_F(PathModelTest, RoutedLineRoundTripsAndSavesAsLineWithFlag) {
    test::TempDir dir;
    auto* route = new Path(Path::kRouting);
    route->addPoint(pointAt(0.0, 0.0), true);
    route->addPoint(pointAt(500.0, 300.0), true);
    RoutingPathPoint r;
    r.setName("Start äö");
    r.nameByUser = true;
    r.pathIndex = 1;
    r.setPosition(P2D(10.0, 20.0));
    r.setUserPosition(P2D(11.0, 22.0));
    route->addRoutingPoint(r);
    route->setRoutingParameter("Profil", 3);
    // The same key again replaces the value and adds no entry: three calls leave two parameters,
    // and the first one reads 4 after loading.
    route->setRoutingParameter("Profil", 4);
    route->setRoutingParameter("Maut", 0);
    route->setExportAsGPXRoute(true);
    gom()->addObject(route);
    const std::string text = projectText(dir);
    EXPECT_NE(text.find("<IsRoutingPath>True</IsRoutingPath>"), std::string::npos);
    EXPECT_NE(text.find("<PathDrawType>5</PathDrawType>"), std::string::npos);
    // The routing point's grid position: model + origin (about 3500010).
    EXPECT_NE(text.find("<position X=\"350001"), std::string::npos);
    ASSERT_TRUE(roundTrip(dir));
    // The cast is unchecked; it relies on the routed line being the only object added, and so the
    // one at index 0.
    auto* back = static_cast<Path*>(gom()->object(0));
    EXPECT_EQ(back->pathDrawType(), Path::kRouting);
    ASSERT_EQ(back->routingPointCount(), 1);
    EXPECT_EQ(back->routingPoint(0).name(), "Start äö");
    EXPECT_TRUE(back->routingPoint(0).nameByUser);
    EXPECT_EQ(back->routingPoint(0).pathIndex, 1);
    EXPECT_NEAR(back->routingPoint(0).position().x, 10.0, 0.05);
    EXPECT_NEAR(back->routingPoint(0).userPosition().y, 22.0, 0.05);
    ASSERT_EQ(back->routingParameterCount(), 2);
    std::string key;
    int value = 0;
    ASSERT_TRUE(back->routingParameter(0, key, value));
    EXPECT_EQ(key, "Profil");
    EXPECT_EQ(value, 4);
    // Valid indices are 0 and 1; an index equal to the count is refused by the return value.
    EXPECT_FALSE(back->routingParameter(2, key, value));
    // Filling the path from the file must not count as an edit.
    EXPECT_FALSE(back->isModified());
}

TEST_F(PathModelTest, RoutingPointFallsBackToGridPositions) {
    bool ok = false;
    // Point 0 has no geoPosition and point 1 has one whose X is out of range, so both must take
    // their place from the position element.
    std::unique_ptr<Path> p(
        loadPath(QStringLiteral("<PathDrawType>5</PathDrawType><PathPoints><count>0</count>"
                                "</PathPoints><RoutingPointCount>2</RoutingPointCount>"
                                "<RoutingPoint_0><position X=\"3500100\" Y=\"5400200\"/>"
                                "<userPosition X=\"7\" Y=\"8\"/></RoutingPoint_0>"
                                "<RoutingPoint_1><geoPosition X=\"-400\" Y=\"0\"/>"
                                "<position X=\"3500300\" Y=\"5400400\"/></RoutingPoint_1>"),
                 &ok));
    ASSERT_TRUE(ok);
    ASSERT_EQ(p->routingPointCount(), 2);
    // The grid position less the 2D origin: 3500100 - 3500000 = 100, and 5400200 - 5400000 = 200
    // in the next check.
    EXPECT_NEAR(p->routingPoint(0).position().x, 100.0, 0.05);
    EXPECT_NEAR(p->routingPoint(0).position().y, 200.0, 0.05);
    EXPECT_NEAR(p->routingPoint(0).userPosition().x, 7.0, 0.05) << "taken unchanged";
    EXPECT_NEAR(p->routingPoint(1).position().x, 300.0, 0.05) << "x below -360 is no position";
}

TEST_F(PathModelTest, PointCountsBeyondTheEntriesFailTheLoad) {
    // Unlike the routing counts in the next test, a point count must be matched by entries. The
    // second value also shows that a huge count ends in a plain failure and is not worked through.
    for (const char* keys : {"<PathPoints><count>3</count><Point_0/></PathPoints>",
                             "<PathPoints><count>2000000000</count><Point_0/></PathPoints>"}) {
        bool ok = true;
        std::unique_ptr<Path> p(
            loadPath(QStringLiteral("<PathDrawType>5</PathDrawType>") + QLatin1String(keys), &ok));
        EXPECT_FALSE(ok) << keys;
    }
}

// A routed line keeps its points whatever its routing counts say: missing
// entries become default routing points and options, absurd counts read
// the entries that are there.
TEST_F(PathModelTest, RoutingCountsBeyondTheEntriesKeepTheLine) {
    const QString entries = QStringLiteral(
        "<RoutingPoint_0><name>Start</name><pathIndex>1</pathIndex>"
        "<position X=\"3500100\" Y=\"5400200\"/></RoutingPoint_0>"
        "<RoutingParameter_0><key>Profil</key><value>4</value></RoutingParameter_0>");
    // A count of 3 is filled up with two default points, while 2000000000 and negative counts
    // yield just the one entry present. Zero is taken at its word: the last row has a parameter
    // element, yet none is loaded.
    struct Case {
        const char* counts;
        int routingPoints, parameters;
    } const cases[] = {
        {"<RoutingPointCount>3</RoutingPointCount><RoutingParameterCount>2</RoutingParameterCount>", 3, 2},
        {"<RoutingPointCount>2000000000</RoutingPointCount>"
         "<RoutingParameterCount>2000000000</RoutingParameterCount>",
         1, 1},
        {"<RoutingPointCount>-5</RoutingPointCount><RoutingParameterCount>-1</RoutingParameterCount>", 1, 1},
        {"<RoutingPointCount>1</RoutingPointCount><RoutingParameterCount>0</RoutingParameterCount>", 1, 0},
    };
    for (const Case& c : cases) {
        bool ok = false;
        std::unique_ptr<Path> p(loadPath(QStringLiteral("<PathDrawType>5</PathDrawType><IsRoutingPath>True"
                                                        "</IsRoutingPath><PathPoints><count>2</count>"
                                                        "<Point_0/><Point_1/></PathPoints>") +
                                             QLatin1String(c.counts) + entries,
                                         &ok));
        ASSERT_TRUE(ok) << c.counts;
        EXPECT_EQ(p->pathDrawType(), Path::kRouting) << c.counts;
        EXPECT_EQ(p->pointCount(), 2) << c.counts;
        // ASSERT, because the lines below index into the list and must not run when it is shorter
        // than expected.
        ASSERT_EQ(p->routingPointCount(), c.routingPoints) << c.counts;
        EXPECT_EQ(p->routingPoint(0).name(), "Start");
        EXPECT_EQ(p->routingPoint(0).pathIndex, 1);
        EXPECT_NEAR(p->routingPoint(0).position().x, 100.0, 0.05);
        ASSERT_EQ(p->routingParameterCount(), c.parameters) << c.counts;
        std::string key;
        int value = -1;
        if (c.parameters > 0) {
            ASSERT_TRUE(p->routingParameter(0, key, value));
            EXPECT_EQ(key, "Profil");
            EXPECT_EQ(value, 4);
        }
        // Only the first row asks for more entries than there are within reason, so only there do
        // routing point 2 and parameter 1 exist.
        if (c.routingPoints < 3) continue;
        // The made-up entries carry the defaults: no name, user position
        // (0, 0), the line's first point.
        const RoutingPathPoint& made = p->routingPoint(2);
        EXPECT_EQ(made.name(), "");
        EXPECT_FALSE(made.nameByUser);
        EXPECT_EQ(made.pathIndex, 0);
        EXPECT_NEAR(made.userPosition().x, 0.0, 0.05);
        EXPECT_NEAR(made.userPosition().y, 0.0, 0.05);
        // key and value still hold "Profil" and 4 from entry 0, so the two checks below prove that
        // the call wrote the defaults over them.
        ASSERT_TRUE(p->routingParameter(1, key, value));
        EXPECT_EQ(key, "");
        EXPECT_EQ(value, 0);
    }
}

TEST_F(PathModelTest, AreaPerimeterAndLength) {
    // Squares of 1000 m: 1 km2 whichever way round.
    auto square = [](bool clockwise) {
        auto* p = new Path(Path::kArea);
        const double c[4][2] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
        for (int i = 0; i < 4; ++i) {
            // The corners are listed counter-clockwise; reading them as 3, 2, 1, 0 gives the
            // clockwise square. The sign of the area sum must therefore not reach the result.
            const int k = clockwise ? 3 - i : i;
            p->addPoint(pointAt(c[k][0], c[k][1]), true);
        }
        return std::unique_ptr<Path>(p);
    };
    EXPECT_NEAR(square(false)->area(), 1.0, 1e-9);
    EXPECT_NEAR(square(true)->area(), 1.0, 1e-9);
    // The perimeter counts the closing edge, 4 x 1000 m. The length below stops at the last point
    // and has three edges, even for an area.
    EXPECT_NEAR(square(true)->perimeter(), 4000.0, 1e-6);
    EXPECT_NEAR(square(true)->length(), 3000.0, 1e-6);
    std::unique_ptr<Path> two(makeLine(2, false));
    EXPECT_EQ(two->area(), 0.0) << "the closing term cancels";
    std::unique_ptr<Path> one(makeLine(1, false));
    EXPECT_EQ(one->length(), 0.0);
    EXPECT_EQ(one->perimeter(), 0.0);
    // The same -1 answers for a path without points and for one whose points are too far away.
    EXPECT_EQ(Path().nearestPointIndex(P2D(0, 0), 5.0), -1);
    EXPECT_EQ(one->nearestPointIndex(P2D(0, 0), 5.0), -1) << "beyond the threshold";
}

TEST_F(PathModelTest, IntersectsIncludesTheClosingEdgeOfAreas) {
    std::unique_ptr<Path> line(new Path(Path::kLine));
    for (auto c : {P2D(0, 0), P2D(100, 0), P2D(100, 100)}) line->addPoint(pointAt(c.x, c.y), true);
    // The open line runs along y = 0 and then x = 100, clear of the box. The edge from (100, 100)
    // back to (0, 0) passes through (50, 50), inside it.
    const BBox2D box(P2D(40, 40), P2D(60, 60));  // on the closing edge only
    EXPECT_FALSE(line->intersects(box));
    // Changes the kind in place and keeps the points, so the closing edge is the only difference
    // between the two checks.
    line->setPathDrawTypeValue(Path::kArea);
    EXPECT_TRUE(line->intersects(box));
}

TEST_F(PathModelTest, CloneHasNewIdAndNoCloudTour) {
    Path* p = makeLine(5, true, QStringLiteral("Quelle"));
    p->setCloudId(QStringLiteral("cloud-1"));
    // Index 2 is not one drawable of its own: it also sets the colour that is read back below at
    // index 1.
    p->setPathColor(2, RGBAColor(0.1f, 0.2f, 0.3f));
    RoutingPathPoint r;
    r.setName("R");
    p->addRoutingPoint(r);
    p->setRoutingParameter("k", 1);
    std::unique_ptr<Path> c(p->clone());
    EXPECT_NE(c->id(), p->id());
    EXPECT_TRUE(c->cloudId().isEmpty());
    EXPECT_EQ(c->pointCount(), 5);
    EXPECT_FLOAT_EQ(c->pathColor(1).g, 0.2f);
    EXPECT_EQ(c->routingPointCount(), 1);
    EXPECT_EQ(c->routingParameterCount(), 1);
    // The drawable has to refer to the clone. A pointer copied along with the other members would
    // still lead to the source path.
    EXPECT_EQ(c->drawable2D()->path(), c.get());
    // Both ends of the range belong to the copy: points 1, 2 and 3.
    std::unique_ptr<Path> part(p->copyRange(1, 3));
    EXPECT_EQ(part->pointCount(), 3);
    EXPECT_NE(part->id(), p->id());
}

TEST_F(PathModelTest, RestoringASnapshotOfAnotherKind) {
    Path* p = makeLine(3, true);
    // Two different colours, so that a restore which swaps them or gives both drawables the same
    // one is noticed.
    p->setPathColor(0, RGBAColor(0.0f, 0.0f, 1.0f));
    p->setPathColor(1, RGBAColor(0.0f, 1.0f, 0.0f));
    const PathMemento m = p->createMemento();
    p->setPathDrawTypeValue(Path::kArea);
    // Overwrites the colours after the snapshot; without this the colour checks would pass even if
    // the restore left colours alone.
    p->setPathColor(2, RGBAColor(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(p->restoreMemento(m));
    EXPECT_EQ(p->pathDrawType(), Path::kLine);
    // Each drawable gets back its own colour of the snapshot.
    EXPECT_FLOAT_EQ(p->pathColor(0).b, 1.0f);
    EXPECT_FLOAT_EQ(p->pathColor(0).r, 0.0f);
    EXPECT_FLOAT_EQ(p->pathColor(1).g, 1.0f);
    EXPECT_FLOAT_EQ(p->pathColor(1).r, 0.0f);
    // The return value tells whether anything changed. The path already matches the snapshot, so a
    // second restore reports false.
    EXPECT_FALSE(p->restoreMemento(m));
}

TEST_F(PathModelTest, SegmentsRebuildOncePerChange) {
    Path* p = makeLine(3, true);
    // True means that the segments were rebuilt, false that they were still current.
    EXPECT_TRUE(p->buildSegments());
    EXPECT_FALSE(p->buildSegments());
    p->movePoint(0, 1.0, 2.0);
    // The move makes the segments stale. This time the manager does the rebuilding for its paths,
    // and its second call finds nothing left to do.
    EXPECT_TRUE(gom()->updatePathSegments());
    EXPECT_FALSE(gom()->updatePathSegments());
}
