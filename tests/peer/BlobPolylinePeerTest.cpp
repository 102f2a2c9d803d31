// The blob codec's (lat, lng) texts against the python3-polyline package,
// both ways, on seeded positions that are never halfway between two units.
// Skipped when the package is not installed.
#include "app/mapservices/LCBlob.h"

#include "tests/support/PythonPeer.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <random>

namespace {

using test::runPython;

// The field order matters: the peer encodes (lat, lng) tuples and the test compares whole texts,
// so swapping the two fields would fail it.
LCBlobType latLngType() {
    LCBlobType type("polyline");
    type.addField(LCBlobField("lat", LCBlobField::Real));
    type.addField(LCBlobField("lng", LCBlobField::Real));
    return type;
}

TEST(BlobPolylinePeer, SameTextsBothWays) {
    QByteArray probe;
    // The probe only imports the package, so a failure here means a skip, while a later failure of
    // runPython() counts as a real one.
    if (!runPython(QStringLiteral("import polyline"), {}, probe)) GTEST_SKIP() << "python3-polyline is not installed";

    // The fixed seed gives the same 200 positions on every run with the same standard library.
    std::mt19937 random(4711);
    std::uniform_real_distribution<double> lat(-89.9, 89.9), lng(-179.9, 179.9);
    std::vector<std::pair<double, double>> points;
    QByteArray listing;
    for (int i = 0; i < 200; ++i) {
        double a = lat(random), b = lng(random);
        // Keep away from halfway values, where rounding rules may differ.
        auto away = [](double v) {
            // f is the part of v beyond a whole unit of 1e-5 degrees; floor() keeps it in 0..1 for
            // negative values too (-1.5 units gives 0.5). Adding 0.000001 is a tenth of a unit, so
            // 0.495 becomes 0.595 and leaves the band around one half.
            const double f = v * 100000.0 - std::floor(v * 100000.0);
            return std::abs(f - 0.5) < 0.01 ? v + 0.000001 : v;
        };
        a = away(a);
        b = away(b);
        points.emplace_back(a, b);
        // Seventeen significant digits bring a double back unchanged, so Python encodes the very
        // values stored below.
        listing += QByteArray::number(a, 'g', 17) + ' ' + QByteArray::number(b, 'g', 17) + '\n';
    }

    LCBlob blob(latLngType(), LCBlobRecord(std::string()));
    for (auto [a, b] : points) {
        LCModelData d;
        d.set8ByteValue("lat", a);
        d.set8ByteValue("lng", b);
        // The polyline format writes each point as the difference from the one before, so the
        // storing order must be that of the listing.
        ASSERT_TRUE(blob.store(d));
    }
    QByteArray peerText;
    ASSERT_TRUE(runPython(QStringLiteral("import sys, polyline\n"
                                         "pts = [tuple(map(float, l.split())) for l in sys.stdin if l.strip()]\n"
                                         "print(polyline.encode(pts, 5))\n"),
                          listing, peerText));
    EXPECT_EQ(blob.text(), peerText.toStdString());

    // The peer decodes our text to the same whole units.
    QByteArray decoded;
    ASSERT_TRUE(runPython(QStringLiteral("import sys, polyline\n"
                                         "for a, b in polyline.decode(sys.stdin.read().strip(), 5):\n"
                                         "    print('%d %d' % (round(a * 100000), round(b * 100000)))\n"),
                          QByteArray::fromStdString(blob.text()), decoded));
    const QList<QByteArray> lines = decoded.split('\n');
    // A newline at the end of the output would give split() one more, empty entry; the equal
    // counts hold only without it.
    ASSERT_EQ(lines.size(), int(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        int64_t ua = 0, ub = 0;
        ASSERT_TRUE(LCBlob::toUnits(points[i].first, ua));
        ASSERT_TRUE(LCBlob::toUnits(points[i].second, ub));
        EXPECT_EQ(lines[int(i)], QByteArray::number(qlonglong(ua)) + ' ' + QByteArray::number(qlonglong(ub))) << i;
    }
}

}  // namespace
