// Street shapes: the polyline blob, lengths and points along the line,
// joining, reversing and simplifying, the widths of a street design by zoom
// level, and the line drawn with its border.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>
#include <iostream>
#include <sstream>

#include "GLTestSupport.h"
#include "coords/CoordManager.h"
#include "render/streets/StreetDesign.h"
#include "render/streets/StreetShape.h"

namespace {

// Builds a blob byte by byte: the tag, for tag 0 a count of four bytes, then the floats. The count
// is independent of the values, so a case can announce more or fewer points than it carries:
// blob(0, {1, 2, 3, 4}, 3) has 1 + 4 + 16 = 21 bytes and announces three points but holds two.
std::vector<std::uint8_t> blob(std::uint8_t tag, std::initializer_list<float> values, int count = -1) {
    std::vector<std::uint8_t> out{tag};
    // Copies exactly four bytes, so it is only fit for values of that size, here int and float.
    auto put = [&out](const void* p) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        out.insert(out.end(), b, b + 4);  // the machine is little-endian, as the format
    };
    // With another tag the count argument is ignored and the floats follow the tag directly.
    if (tag == 0) put(&count);
    for (float v : values) put(&v);
    return out;
}

// Captures what a call writes to standard error.
template <class F>
std::string errorText(F f) {
    // Must outlive the swap below: std::cerr writes into this stream's buffer until the old one is
    // back.
    std::ostringstream captured;
    // rdbuf with an argument installs the new buffer and returns the previous one, which is kept
    // for the restore after f has returned.
    std::streambuf* old = std::cerr.rdbuf(captured.rdbuf());
    f();
    std::cerr.rdbuf(old);
    return captured.str();
}

// For tag 0 the point count is the smaller of the announced count and the whole points present,
// and a negative count gives none. For tag 1 the length alone decides: 9 bytes are the tag and one
// pair of floats, and 8 bytes no longer hold a pair. An unknown tag or an empty blob leaves the
// shape empty.
TEST(StreetShape, BlobsOfEveryShape) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
        size_t cut;  // bytes to drop from the end
        int points;
    } cases[] = {
        {"tag 0, three announced, 21 bytes", blob(0, {1, 2, 3, 4}, 3), 0, 2},
        {"tag 0, three announced, 23 bytes", blob(0, {1, 2, 3, 4, 5}, 3), 1, 2},
        {"tag 0, count honoured", blob(0, {1, 2, 3, 4, 5, 6}, 2), 0, 2},
        {"tag 0, count 0", blob(0, {1, 2}, 0), 0, 0},
        {"tag 0, negative count", blob(0, {1, 2}, -7), 0, 0},
        {"tag 0, count only", blob(0, {}, 1), 0, 0},
        {"tag 0, four bytes", blob(0, {}, 1), 1, 0},
        {"tag 1, 9 bytes", blob(1, {1, 2}), 0, 1},
        {"tag 1, 12 bytes", blob(1, {1, 2, 3}), 0, 1},
        {"tag 1, 8 bytes", blob(1, {1, 2}), 1, 0},
        {"tag 2", blob(2, {1, 2, 3, 4}), 0, 0},
        {"empty", {}, 0, 0},
    };
    for (const Case& c : cases) {
        StreetShape shape;
        // The cut only shortens the length passed on; the bytes stay in the vector. A reader that
        // stopped by the count instead of the length would therefore show up as a wrong point
        // count.
        shape.fromBlob(c.data.data(), c.data.size() - c.cut);
        EXPECT_EQ(shape.pointCount(), c.points) << c.what;
    }
    StreetShape three;
    const auto data = blob(0, {1, 2, 3, 4}, 3);
    three.fromBlob(data.data(), data.size());
    // Three points are announced, but the last one is the second pair, (3, 4), the last that fits
    // in the data.
    EXPECT_EQ(three.lastPoint().x, 3.0);
    EXPECT_EQ(three.lastPoint().y, 4.0);

    // Written as tag 1 (8 n + 1 bytes) and read back at single precision.
    const StreetShape line{{3512345.678, 5412345.678}, {0.1, -2.5}};
    const std::vector<std::uint8_t> written = line.toBlob();
    ASSERT_EQ(written.size(), 17u);
    EXPECT_EQ(written[0], 1);
    StreetShape back;
    back.fromBlob(written.data(), written.size());
    ASSERT_EQ(back.pointCount(), 2);
    // Single precision is coarse at this size: floats between 2^21 and 2^22 are 0.25 apart, so
    // 3512345.678 comes back as 3512345.75. The expected values are rounded the same way to allow
    // an exact comparison.
    EXPECT_EQ(back.point(0).x, static_cast<double>(3512345.678f));
    EXPECT_EQ(back.point(0).y, static_cast<double>(5412345.678f));
    EXPECT_EQ(back.point(1).x, static_cast<double>(0.1f));
    EXPECT_NE(back.point(0).x, 3512345.678);
    EXPECT_EQ(back.bbox().min.y, static_cast<double>(-2.5f));
}

TEST(StreetShape, LengthAndPointsAlongTheLine) {
    // A 3-4-5 step and a straight run: the short walk and the table search
    // must give the same points.
    const StreetShape shortLine{{0, 0}, {3, 4}, {3, 14}};
    // The doubled point (3, 14) makes a segment of length zero; the distances at the points are 0,
    // 5, 15, 15, 25 and 35. An interpolation within that segment would divide by zero.
    const StreetShape longLine{{0, 0}, {3, 4}, {3, 14}, {3, 14}, {13, 14}, {13, 24}};
    EXPECT_DOUBLE_EQ(shortLine.length(), 15.0);
    EXPECT_DOUBLE_EQ(longLine.length(), 35.0);
    struct Case {
        double d, x, y;
    } cases[] = {
        {-1, 0, 0}, {0, 0, 0}, {2.5, 1.5, 2}, {5, 3, 4}, {10, 3, 9}, {15, 3, 14},
    };
    // Both lines run alike for their first 15 units, so one table serves both. Distance 2.5 is
    // half of the 3-4-5 step, hence (1.5, 2); a negative distance gives the first point.
    for (const Case& c : cases) {
        for (const StreetShape* s : {&shortLine, &longLine}) {
            const P2D p = s->pointAtDistance(c.d);
            EXPECT_NEAR(p.x, c.x, 1e-9) << c.d << " on " << s->pointCount() << " points";
            EXPECT_NEAR(p.y, c.y, 1e-9) << c.d << " on " << s->pointCount() << " points";
        }
    }
    // 20 is 5 units into the segment that starts at distance 15, so x = 3 + 5 = 8.
    EXPECT_NEAR(longLine.pointAtDistance(20).x, 8.0, 1e-9);  // past the doubled point
    EXPECT_NEAR(longLine.pointAtDistance(30).y, 19.0, 1e-9);
    EXPECT_EQ(longLine.pointAtDistance(35 + 5).y, 24.0);  // beyond the end: the last point
    EXPECT_EQ(shortLine.pointAtDistance(15 + 5).y, 14.0);

    // Without a segment there is no direction to walk in: one point answers for these distances,
    // and an empty shape or an index past the end gives zero coordinates.
    const StreetShape one{P2D(7, 8)};
    EXPECT_EQ(one.length(), 0.0);
    for (double d : {0.0, 1.0, 100.0}) EXPECT_EQ(one.pointAtDistance(d).x, 7.0);
    EXPECT_EQ(StreetShape().pointAtDistance(1).x, 0.0);
    EXPECT_EQ(StreetShape().lastPoint().x, 0.0);
    EXPECT_EQ(one.point(1).x, 0.0);

    // A changed line is measured anew.
    StreetShape growing{{0, 0}, {1, 0}};
    // This first measurement matters: a length remembered from here would still read 1 after the
    // point is added, where 1 + 2 = 3 is due.
    EXPECT_EQ(growing.length(), 1.0);
    growing.addPoint(P2D(1, 2));
    EXPECT_EQ(growing.length(), 3.0);
}

TEST(StreetShape, JoinReverseSimplify) {
    StreetShape a{{0, 0}, {10, 0}};
    // The joint (10, 0) is shared and kept once: 2 + 3 - 1 = 4 points. The prepended pair shares
    // (0, 0) in the same way and brings the total to 5.
    a.appendShape(StreetShape{{10, 0}, {10, 10}, {20, 10}});
    a.prependShape(StreetShape{{-10, -5}, {0, 0}});
    a.prependShape(StreetShape{P2D(-99, -99)});  // one point: nothing
    ASSERT_EQ(a.pointCount(), 5);
    EXPECT_EQ(a.firstPoint().x, -10.0);
    EXPECT_EQ(a.lastPoint().x, 20.0);
    EXPECT_EQ(a.bbox().min.y, -5.0);
    EXPECT_EQ(a.bbox().max.y, 10.0);

    StreetShape r{{0, 0}, {3, 4}, {3, 14}};
    r.reverse();
    // Measured from the new start (3, 14) towards (3, 4), so y = 14 - 0.5. Distances left over
    // from the old direction would give a point near (0, 0).
    const P2D half = r.pointAtDistance(0.5);
    EXPECT_NEAR(half.x, 3.0, 1e-12);
    EXPECT_NEAR(half.y, 13.5, 1e-12);

    // Worked by hand: A(0,0) B(10,1) C(20,0) D(30,10) E(40,0). D is 10 off
    // A-E; then C is 6.32 off A-D and B 1 off A-C.
    const StreetShape peak{{0, 0}, {10, 1}, {20, 0}, {30, 10}, {40, 0}};
    // Tolerance 7 keeps D (10 off) but drops C (6.32 off), leaving x = 0, 30, 40. Tolerance 3
    // keeps C too and drops B, which is 1 off.
    struct Case {
        double tolerance;
        std::vector<double> xs;  // the kept points' x
    } cases[] = {
        {7.0, {0, 30, 40}},           {3.0, {0, 20, 30, 40}},
        {0.5, {0, 10, 20, 30, 40}},   {1e6, {0, 40}},  // longer than the line: its ends
        {0.005, {0, 10, 20, 30, 40}},                  // below 0.01: unchanged
    };
    for (const Case& c : cases) {
        StreetShape s = peak;
        s.simplify(c.tolerance);
        std::vector<double> xs;
        for (const P2D& p : s.points()) xs.push_back(p.x);
        EXPECT_EQ(xs, c.xs) << c.tolerance;
        // Simplifying does not shrink the box: with 1e6 only points at y = 0 remain, yet the
        // maximum stays 10.
        EXPECT_EQ(s.bbox().max.y, 10.0) << "the box stays";
    }
}

// Stretches worked by hand against the box (0, 0)-(10, 10).
TEST(StreetShape, ClipToBox) {
    const BBox2D box(P2D(0, 0), P2D(10, 10));
    using Line = std::vector<P2D>;
    struct Case {
        const char* what;
        Line line;
        std::vector<Line> stretches;
        bool meets;
    };
    // The border counts as inside, and each return into the box starts a new stretch with its
    // crossing point: the line leaving at (5, 10) and coming back at (8, 10) gives two. In the
    // second case the bounding boxes overlap, but the line is already at y = 13 where x reaches 0,
    // so a test of boxes alone would wrongly report a hit.
    const Case cases[] = {
        {"outside", {{20, 20}, {30, 30}}, {}, false},
        {"box overlaps, line misses", {{-5, 8}, {2, 15}}, {}, false},
        {"inside", {{1, 1}, {5, 5}, {9, 1}}, {{{1, 1}, {5, 5}, {9, 1}}}, true},
        {"enters", {{-5, 5}, {5, 5}}, {{{0, 5}, {5, 5}}}, true},
        {"through, no point inside", {{-5, 5}, {15, 5}}, {{{0, 5}, {10, 5}}}, true},
        {"leaves and comes back",
         {{-5, 2}, {5, 2}, {5, 15}, {8, 15}, {8, 2}, {15, 2}},
         {{{0, 2}, {5, 2}, {5, 10}}, {{8, 10}, {8, 2}, {10, 2}}},
         true},
        {"along the border", {{0, -5}, {0, 15}}, {{{0, 0}, {0, 10}}}, true},
        {"one point inside", {{3, 4}}, {{{3, 4}}}, true},
    };
    for (const Case& c : cases) {
        StreetShape shape;
        for (const P2D& p : c.line) shape.addPoint(p);
        EXPECT_EQ(shape.intersectsBox(box), c.meets) << c.what;
        const auto stretches = shape.clipToBox(box);
        // The sizes are asserted, not just expected, because the loops below index the expected
        // lists by the actual counts.
        ASSERT_EQ(stretches.size(), c.stretches.size()) << c.what;
        for (size_t i = 0; i < stretches.size(); ++i) {
            ASSERT_EQ(stretches[i]->pointCount(), int(c.stretches[i].size())) << c.what << " stretch " << i;
            for (int k = 0; k < stretches[i]->pointCount(); ++k) {
                EXPECT_NEAR(stretches[i]->point(k).x, c.stretches[i][size_t(k)].x, 1e-5)
                    << c.what << " " << i << "/" << k;
                EXPECT_NEAR(stretches[i]->point(k).y, c.stretches[i][size_t(k)].y, 1e-5)
                    << c.what << " " << i << "/" << k;
            }
            // The point comparison tolerates 1e-5, so the stretch's own box is checked separately
            // against the clip box.
            EXPECT_TRUE(box.contains(stretches[i]->bbox())) << c.what;
        }
    }
    EXPECT_TRUE(StreetShape().clipToBox(box).empty());
    EXPECT_FALSE(StreetShape().intersectsBox(box));
}

TEST(StreetDesign, WidthsByLevelAndBorder) {
    StreetDesign d;
    // Setting level 5 in an empty table creates the entries 0 to 6; those not set read as 0.
    d.setWidth(5, 7.0);
    ASSERT_EQ(d.tableSize(), 7);
    for (int level = 0; level < 7; ++level) EXPECT_EQ(d.width(level), level == 5 ? 7.0 : 0.0) << level;
    d.setWidth(31, 9.0);  // outside 0 to 30
    d.setWidth(-1, 9.0);
    EXPECT_EQ(d.tableSize(), 7);

    d.selectLevel(5);
    // Level -1 asks for the current width, the one made current by selectLevel. A level past the
    // table reads as 0.
    EXPECT_EQ(d.width(-1), 7.0);
    EXPECT_EQ(d.width(40), 0.0);
    d.selectLevel(40);  // beyond the table: the width made current before stays
    EXPECT_EQ(d.width(-1), 7.0);
    d.setWidth(5, 8.0);  // the cached level follows its entry
    EXPECT_EQ(d.width(-1), 8.0);
    // The factor applies to the current width and to a lookup by level alike: 8 * 2.5 = 20.
    d.setWidthFactor(2.5);
    EXPECT_EQ(d.width(-1), 20.0);
    EXPECT_EQ(d.width(5), 20.0);

    d.setFillColor(RGBAColor(1, 0, 0, 1));
    d.setBorderColor(RGBAColor(0, 0, 0, 1));
    // A border exists only while its colour differs from the fill; equal colours switch it off.
    EXPECT_TRUE(d.hasBorder());
    d.setFillColor(RGBAColor(0, 0, 0, 1));
    EXPECT_FALSE(d.hasBorder());
}

// With a border the inner line is 2 narrower than the outer one, one unit on either side: 10 gives
// 8. Widths up to 3 get no border here although the colours differ, while 4 does. Width 0 still
// has an inner width of 1.
TEST(StreetShape, StyleOfADesign) {
    struct Case {
        double width, outer, inner;
        bool border;
    } cases[] = {
        {3, 3, 3, false}, {4, 4, 2, true}, {0, 0, 1, false}, {10, 10, 8, true}, {1.5, 1.5, 1.5, false}};
    for (const Case& c : cases) {
        StreetDesign d;
        d.setWidth(0, c.width);
        // styleOf receives no level, so the width must be made current first.
        d.selectLevel(0);
        d.setFillColor(RGBAColor(1.0f, 0.5f, 0.0f, 1.0f));
        d.setBorderColor(RGBAColor(0.0f, 0.0f, 0.0f, 1.0f));
        const StreetShape::Style s = StreetShape::styleOf(d);
        EXPECT_EQ(s.outerWidth, c.outer) << c.width;
        EXPECT_EQ(s.innerWidth, c.inner) << c.width;
        EXPECT_EQ(s.border, c.border) << c.width;
        EXPECT_EQ(s.fill[1], 128) << "0.5 * 255 + 0.5 truncated";
        EXPECT_EQ(s.fill[0], 255);
    }
}

TEST(StreetShape, DrawnWithBorderAtTheOrigin) {
    test::GLTarget target(64, 64);
    ASSERT_TRUE(target.ok());
    CoordManager* cm = CoordManager::instance();
    // The manager is shared by the whole process, so the changed origin has to be undone before
    // other tests draw.
    const CoordManager saved = *cm;
    cm->origin2D = P2D(1000, 2000);
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel, which lets the widths below be read directly as rows.
    glOrtho(0, 64, 0, 64, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    StreetDesign d;
    d.setWidth(0, 10);
    d.selectLevel(0);
    d.setFillColor(RGBAColor(1, 0, 0, 1));
    d.setBorderColor(RGBAColor(0, 0, 0, 1));
    // A horizontal street at local y = 32 from x = 10 to 54.
    const StreetShape street{{1010.0, 2032.0}, {1054.0, 2032.0}};
    StreetShape::applyDesign(&d);
    street.draw(&d);
    glFinish();
    const QImage image = target.image();
    *cm = saved;
    // Pixel centres lie half a unit off the line's axis. Row - 3 is 2.5 above it, within the
    // fill's half width of 4; row - 5 is 4.5 above, between 4 and the border's 5; row - 8 is 7.5
    // above, on the background.
    const int row = 64 - 32;                           // top row first
    EXPECT_EQ(image.pixel(32, row), qRgb(255, 0, 0));  // the fill, 8 wide
    EXPECT_EQ(image.pixel(32, row - 3), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(32, row - 5), qRgb(0, 0, 0));    // the border, 10 wide
    EXPECT_EQ(image.pixel(32, row - 8), qRgb(0, 0, 255));  // beyond it
    EXPECT_EQ(image.pixel(5, 5), qRgb(0, 0, 255));

    // This shape has both a missing design and too few points. Only the design is reported, so
    // that check comes first and ends the call.
    const std::string few = errorText([] { StreetShape{P2D(1, 1)}.draw(nullptr); });
    EXPECT_EQ(few, "Fehlendes Design für Shape!\n");
    // With a design present, the same single point now gets as far as the point count check.
    const std::string one = errorText([&d] { StreetShape{P2D(1, 1)}.draw(&d); });
    EXPECT_EQ(one, "Fehler im Blob: Da lag ein Shape mit 1 Punkten vor !\n");
    EXPECT_EQ(errorText([] { StreetShape::applyDesign(nullptr); }), "Fehlendes Design für Shape!\n");
}

}  // namespace
