/*
 * Exercises a parameter interval and a knot vector through their public calls, comparing bounds
 * and whole knot lists after each operation. Bad input is not thrown but reported, so a KexCapture
 * has to exist before the call whose report is expected. knotsOf() fills a vector from a list and
 * values() reads it back, which lets one comparison cover size, order and content.
 */
#include "geometry/curves/Domain1D.h"
#include "geometry/curves/Knots1D.h"
#include "tests/support/KexCapture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

std::vector<double> values(const Knots1D& k) {
    std::vector<double> v;
    for (int i = 0; i < k.getSize(); ++i) v.push_back(k.getKnot(i));
    return v;
}

Knots1D knotsOf(std::initializer_list<double> list) {
    Knots1D k(int(list.size()));
    int i = 0;
    for (double v : list) k.setKnot(i++, v);
    return k;
}

}  // namespace

TEST(Domain1D, IdenticalBoundsFallBackToUnitInterval) {
    test::KexCapture cap;
    // The bounds differ by only 5e-7, which already counts as identical; the constructor reports
    // this and takes 0 to 1 instead.
    Domain1D d(2.0, 2.0000005);
    EXPECT_TRUE(cap.has(4, "Start and end point are identical"));
    EXPECT_EQ(d.start, 0.0);
    EXPECT_EQ(d.end, 1.0);

    // Descending bounds are legal and kept as given, so contains() has to cope with start above
    // end.
    Domain1D reversed(3.0, 1.0);
    EXPECT_EQ(reversed.start, 3.0);
    EXPECT_EQ(reversed.end, 1.0);
    EXPECT_TRUE(reversed.contains(2.0));
}

TEST(Domain1D, ContainsUsesStrictToleranceOnBothSides) {
    Domain1D d;
    EXPECT_TRUE(d.contains(-9.9e-7));
    EXPECT_TRUE(d.contains(1.0000009));
    // The margin is 1e-6 outside each bound: -9.9e-7 still belongs to 0..1, -1.001e-6 does not.
    EXPECT_FALSE(d.contains(-1e-6 - 1e-9));
    EXPECT_FALSE(d.contains(1.000002));
}

TEST(Domain1D, TextFormRoundTripAndWrongKeyword) {
    std::ostringstream os;
    Domain1D().write(os);
    EXPECT_EQ(os.str(), "Domain1D 0 1\n");

    Domain1D d;
    std::istringstream in("Domain1D 0.5 2.5");
    d.read(in);
    EXPECT_EQ(d.start, 0.5);
    EXPECT_EQ(d.end, 2.5);

    // The keyword must match as a whole word, so both a shorter and a longer one fail. A failed
    // read overwrites the bounds with 0 and 0 rather than keeping 0.5 and 2.5.
    for (const char* text : {"Domain 0 1", "Domain1DX 0 1"}) {
        test::KexCapture cap;
        std::istringstream bad(text);
        d.read(bad);
        EXPECT_TRUE(cap.has(4, "no Domain1D-Info found in file")) << text;
        EXPECT_EQ(d.start, 0.0);
        EXPECT_EQ(d.end, 0.0);
    }
}

TEST(Domain1D, JoiningIsReportedAndChangesNothing) {
    test::KexCapture cap;
    Domain1D a(0.0, 2.0), b(5.0, 6.0);
    Domain1D c = a + b;
    EXPECT_TRUE(cap.has(4, "Not implemented"));
    // The result carries the bounds of the left operand; 5 to 6 is ignored.
    EXPECT_EQ(c.start, 0.0);
    EXPECT_EQ(c.end, 2.0);
}

TEST(Knots1D, AddKnotKeepsAscendingOrderBehindEqualKnots) {
    Knots1D k = knotsOf({0, 1, 2});
    k.addKnot(1.0);
    EXPECT_EQ(values(k), (std::vector<double>{0, 1, 1, 2}));
    k.addKnot(-1.0);
    EXPECT_EQ(values(k), (std::vector<double>{-1, 0, 1, 1, 2}));

    Knots1D empty;
    empty.addKnot(5.0);
    EXPECT_EQ(values(empty), (std::vector<double>{5}));
}

TEST(Knots1D, InsertKnotGoesBehindIndexOrChangesNothing) {
    Knots1D k = knotsOf({0, 1});
    k.insertKnot(0, 0.5);
    EXPECT_EQ(values(k), (std::vector<double>{0, 0.5, 1}));
    Knots1D j = knotsOf({0, 1});
    // Two knots have indices 0 and 1, so index 2 names no knot to insert behind.
    j.insertKnot(2, 7.0);
    EXPECT_EQ(values(j), (std::vector<double>{0, 1}));
}

TEST(Knots1D, OutOfRangeAccessIsReportedAndHarmless) {
    test::KexCapture cap;
    Knots1D k = knotsOf({1, 2, 3});
    k[5] = 42.0;
    EXPECT_TRUE(cap.has(7, "Range Check Error"));
    EXPECT_EQ(values(k), (std::vector<double>{1, 2, 3}));
    cap.clear();
    // The bad write and the bad read below give one report each, hence the count of 2; the read
    // yields 0.
    k.setKnot(-1, 9.0);
    EXPECT_EQ(k.getKnot(3), 0.0);
    EXPECT_EQ(cap.count(), 2u);

    Knots1D none(0);
    cap.clear();
    none.getStartPoint();
    none.getEndPoint();
    EXPECT_EQ(cap.count(), 2u);
}

TEST(Knots1D, CopiesAreDeepAndEmptyCopiesOwnNothing) {
    Knots1D a = knotsOf({3, 1, 2});
    Knots1D b(a);
    b.setKnot(0, 9.0);
    EXPECT_EQ(a.getKnot(0), 3.0);
    a.sort();
    EXPECT_EQ(values(a), (std::vector<double>{1, 2, 3}));
    // Self-assignment must not release the knots before copying them.
    a = a;
    EXPECT_EQ(a.getSize(), 3);

    Knots1D empty;
    Knots1D copy(empty);
    EXPECT_EQ(copy.data(), nullptr);
    b = empty;
    EXPECT_EQ(b.getSize(), 0);
}
