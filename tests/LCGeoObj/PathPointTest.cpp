// Line points: optional values in XML, interpolation, conversions to GPS
// records and the cached 2D position across projections.
#include "tests/LCGeoObj/GeoTestSupport.h"

#include "GPSModels/GPSRecords.h"
#include "coords/CoordManager.h"

using namespace geotest;

namespace {

// Checks a single PathPoint as an XML element, as a mix of two points, as source and target of GPS
// records, and as holder of a 2D position that belongs to one projection. Optional values have a
// presence flag beside the number, so the tests ask for the flag as well as the value: zero is a
// valid reading and does not mean absent. The two helpers are the halves of the XML route, one
// turning a point into text and the other text into a point. Links are resolved through the shared
// object manager, and 2D positions depend on the zone and origin set in the shared CoordManager.
class PathPointTest : public GeoTest {};

// Text that does not parse is reported as a test failure, but a point is still returned, so the
// caller's checks run on as well.
PathPoint readPoint(const QString& inner) {
    XML_File root;
    EXPECT_TRUE(root.openForLoadFromString(
        QStringLiteral("<Root FileFormat=\"T\">") + inner + QStringLiteral("</Root>"), QStringLiteral("T")));
    PathPoint p;
    p.load(root);
    return p;
}

// The text is taken when the document is closed, so save has to come first.
QString savePoint(const PathPoint& p) {
    XML_File root;
    root.openForSaveToString(QStringLiteral("T"));
    p.save(root);
    return closeToText(root);
}

}  // namespace

TEST_F(PathPointTest, AbsentValuesLoadAsAbsent) {
    struct Case {
        const char* xml;
        bool hasHeight;
        double height;
    };
    // The limit itself counts as absent: -990000 and below give no height, while -989999 is a
    // height like any other. Text that is not a number is treated like a missing element.
    const Case cases[] = {
        {"<Height>-990000.0</Height>", false, 0.0},      {"<Height>-1000000.0</Height>", false, 0.0},
        {"<Height>-989999.0</Height>", true, -989999.0}, {"<Height>0.0</Height>", true, 0.0},
        {"<Height>kein Wert</Height>", false, 0.0},      {"", false, 0.0},
    };
    for (const Case& c : cases) {
        const PathPoint p = readPoint(QString::fromLatin1(c.xml));
        EXPECT_EQ(p.hasHeight(), c.hasHeight) << c.xml;
        // The number is compared only where the flag is set; without it the value has no meaning
        // to check.
        if (c.hasHeight) {
            EXPECT_EQ(p.height(), c.height) << c.xml;
        }
    }
    // The id is unsigned, so -5 must end as "no link" and not wrap round to a huge id.
    for (const char* xml : {"<LinkID>0</LinkID>", "<LinkID>-5</LinkID>", ""}) {
        const PathPoint p = readPoint(QString::fromLatin1(xml));
        EXPECT_FALSE(p.hasLinkId()) << xml;
        EXPECT_EQ(p.linkId(), 0u) << xml;
    }
    const PathPoint p = readPoint(QStringLiteral("<GeoPosition X=\"9.5\" Y=\"48.25\"/>"));
    EXPECT_TRUE(p.getDateTime().isNull());
    EXPECT_EQ(p.bridgeMode(), 0);
    // 9.5 and 48.25 are exact in binary, which allows a comparison without tolerance.
    EXPECT_EQ(p.longitude(), 9.5);
    EXPECT_EQ(p.latitude(), 48.25);
}

TEST_F(PathPointTest, SaveWritesPresentValuesOnlyAndReadsThemBack) {
    PathPoint a;
    a.setGeoPosition(9.123456789, 48.987654321);
    // A zero that was set on purpose must be written, which shows that the flag decides and not
    // the value. Height and speed were not set and leave no element.
    a.setInclination(0.0);
    a.setWatt(250.5);
    // Larger than 32 bits can hold (4294967295), so a narrower type anywhere on the way would
    // change it.
    a.setLinkId(1234567890123ull);
    a.setBridgeMode(3);
    a.setLink(QStringLiteral("bild.jpg"));
    // The 10 milliseconds are part of the comparison further down, so the saved time must not be
    // cut to whole seconds.
    a.setDateTime(QDateTime(QDate(2026, 5, 1), QTime(7, 8, 9, 10), Qt::UTC));
    const QString text = savePoint(a);
    EXPECT_TRUE(text.contains(QStringLiteral("<Inclination>0.0000000000</Inclination>")));
    EXPECT_FALSE(text.contains(QStringLiteral("<Height>")));
    EXPECT_FALSE(text.contains(QStringLiteral("<Speed>")));

    XML_File root;
    ASSERT_TRUE(root.openForLoadFromString(text, QStringLiteral("T")));
    PathPoint b;
    b.load(root);
    EXPECT_TRUE(b.hasInclination());
    EXPECT_EQ(b.inclination(), 0.0);
    EXPECT_FALSE(b.hasHeight());
    EXPECT_EQ(b.watt(), 250.5);
    EXPECT_EQ(b.linkId(), 1234567890123ull);
    EXPECT_EQ(b.bridgeMode(), 3);
    EXPECT_EQ(b.link(), "bild.jpg");
    EXPECT_EQ(b.getDateTime(), a.getDateTime());
    EXPECT_NEAR(b.longitude(), 9.123456789, 1e-10);
}

TEST_F(PathPointTest, InterpolationClampsAndMixesOnlyCommonValues) {
    PathPoint a = pointAt(0.0, 0.0);
    PathPoint b = pointAt(100.0, 50.0);
    // Height and link are set on a alone, the mark on b alone, speed and time on both; the checks
    // at the midpoint depend on this split.
    a.setHeight(100.0);
    a.setSpeed(2.0);
    b.setSpeed(4.0);
    // Two minutes apart across midnight: the midpoint is 00:00 on the following day, which comes
    // out only if date and time are mixed together.
    a.setDateTime(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 0), Qt::UTC));
    b.setDateTime(QDateTime(QDate(2026, 3, 2), QTime(0, 1, 0), Qt::UTC));
    a.setLinkId(7);
    b.setMarked(true);

    struct Case {
        double t;
        double x;
    };
    // The parameter is limited to 0 to 1: 1.5 gives the x of b, -1 that of a, and 0.25 gives 0.25
    // x 100 = 25.
    for (const Case c : {Case{1.5, 100.0}, Case{-1.0, 0.0}, Case{0.25, 25.0}}) {
        PathPoint p;
        p.interpolate(a, b, c.t);
        EXPECT_NEAR(p.cached2DPosition().x, c.x, 1e-9) << c.t;
    }
    PathPoint mid;
    mid.interpolate(a, b, 0.5);
    EXPECT_EQ(mid.getDateTime(), QDateTime(QDate(2026, 3, 2), QTime(0, 0, 0), Qt::UTC));
    EXPECT_FALSE(mid.hasHeight()) << "only one end has a height";
    EXPECT_TRUE(mid.hasSpeed());
    EXPECT_DOUBLE_EQ(mid.speed(), 3.0);
    EXPECT_FALSE(mid.hasLinkId());
    // The mark gets through from one end alone, unlike the height and the link.
    EXPECT_TRUE(mid.isMarked());
    EXPECT_NEAR(mid.longitude(), (a.longitude() + b.longitude()) / 2.0, 1e-12);
}

TEST_F(PathPointTest, WaypointNameComesFromTheLinkedPoint) {
    // Both points must be added to the manager, because the path point stores only an id and the
    // name is looked up from it.
    auto* text = new POI(1, 1);
    text->setText(2, QStringLiteral("Hütte"));
    gom()->addObject(text);
    auto* picture = new POI(0, 0);
    picture->setName(QStringLiteral("Aussicht"));
    gom()->addObject(picture);

    PathPoint p = pointAt(10.0, 20.0);
    EXPECT_EQ(p.toGPSWaypoint().name(), "") << "unlinked";
    p.setLinkId(text->id());
    EXPECT_EQ(p.toGPSWaypoint().name(), "Hütte") << "a text point gives its sign text";
    p.setLinkId(picture->id());
    EXPECT_EQ(p.toGPSWaypoint().name(), "Aussicht") << "a picture point gives its name";
    // An id that no object has must give an empty name and not a failure.
    p.setLinkId(987654321);
    EXPECT_EQ(p.toGPSWaypoint().name(), "") << "a link to nothing";
    EXPECT_FALSE(p.toGPSWaypoint().hasAltitude);
}

TEST_F(PathPointTest, FromGPSRecordsTakesThePresentValues) {
    GPSTrackPoint t(9.5, 48.5, 512.0);
    // Each optional reading of the record has its own flag, which has to be set with the number
    // for the point to take it over.
    t.heartRate = 120.0;
    t.hasHeartRate = true;
    t.cadence = 80.0;
    t.hasCadence = true;
    const PathPoint p(t);
    EXPECT_TRUE(p.hasHeight());
    EXPECT_EQ(p.height(), 512.0);
    EXPECT_EQ(p.pulse(), 120.0);
    EXPECT_EQ(p.rpm(), 80.0);
    EXPECT_FALSE(p.hasSpeed());
    EXPECT_TRUE(p.getDateTime().isNull()) << "a track point without time";

    const PathPoint w(GPSWaypoint(QStringLiteral("W"), 9.5, 48.5));
    EXPECT_FALSE(w.hasHeight());
    // The height goes to the device with the position; a point without one
    // sends none.
    const GPSTrackPoint back = p.toGPSTrackPoint();
    EXPECT_TRUE(back.hasAltitude);
    EXPECT_EQ(back.altitude, 512.0);
    EXPECT_FALSE(back.hasTime);
    EXPECT_EQ(back.longitude, 9.5);
    EXPECT_FALSE(w.toGPSTrackPoint().hasAltitude);
}

TEST_F(PathPointTest, CopyRecomputesThe2DPositionOfAnotherProjection) {
    CoordManager* cm = CoordManager::instance();
    PathPoint a;
    a.setGeoPosition(9.0, 48.0);
    // Fills the cache before zone and origin change, so that a holds a position of the old
    // projection when it is copied.
    a.get2DPosition();  // cached for zone 3
    cm->zone2D = 4;
    cm->origin2D = P2D(4400000.0, 5300000.0);
    const PathPoint b(a);
    // The expected value comes from the manager with the new settings, relative to the new origin
    // as the cached position is.
    const P2D expected = cm->convertGeoTo2D(9.0, 48.0, true);
    EXPECT_NEAR(b.cached2DPosition().x, expected.x, 1e-6);
    EXPECT_NEAR(b.cached2DPosition().y, expected.y, 1e-6);
    // By hand: 3 degrees west of zone 4's meridian at 48 degrees north are
    // about 111.3 km x cos 48 x 3 = 223.5 km west of its false easting.
    EXPECT_NEAR(b.cached2DPosition().x + 4400000.0, 4500000.0 - 223500.0, 1500.0);
}

TEST_F(PathPointTest, ChecksumChangesWithPresentValuesOnly) {
    PathPoint p = pointAt(10.0, 20.0);
    // The checksum is built up in the caller's words, so each array starts at zero to make the
    // results comparable.
    std::uint64_t a[8] = {}, b[8] = {};
    p.addToChecksum(a, 0);
    // The height of 5.3 stays stored when its flag is cleared; it must not reach the sum until the
    // flag is set again.
    p.setHeight(5.3);
    p.setHasHeight(false);
    p.addToChecksum(b, 0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(a[i], b[i]);
    p.setHasHeight(true);
    std::uint64_t c[8] = {};
    p.addToChecksum(c, 0);
    EXPECT_NE(c[2], 0u);
    std::uint64_t d[8] = {};
    p.addToChecksum(d, 2);
    EXPECT_NE(d[0], c[0]) << "the index weighs in";
}
