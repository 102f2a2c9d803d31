// The position columns of a tour, read by the python3-polyline package:
// coarse positions and fine residuals decoded by the peer add up to the
// line's positions to 0.0000000001 degree. Skipped when the package is not
// installed.
#include "services/CloudTour.h"

#include "tests/services/ServicesTestSupport.h"
#include "tests/support/PythonPeer.h"

#include <random>

namespace {

using test::runPython;

class CloudTourPeer : public servicestest::LineTest {};

TEST_F(CloudTourPeer, PositionColumnsReadByThePeer) {
    QByteArray probe;
    if (!runPython(QStringLiteral("import polyline"), {}, probe))
        GTEST_SKIP() << "python3-polyline is not installed";

    std::mt19937 random(1234);
    std::uniform_real_distribution<double> lat(-80.0, 80.0), lng(-179.0, 179.0);
    Path line(Path::kLine);
    for (int i = 0; i < 300; ++i) line.addPoint(geoPoint(lng(random), lat(random)), true);
    const CloudTour tour = cloudtour::pathToCloudTour(line);

    // Residuals are values in 0.00001 units times 0.00001, so precision 5
    // gives them in the peer's hands as whole-unit fractions too.
    QByteArray out;
    ASSERT_TRUE(runPython(
        QStringLiteral("import sys, polyline\n"
                       "a, b = sys.stdin.read().split('\\n')\n"
                       "for (la, ln), (oa, on) in zip(polyline.decode(a, 5), polyline.decode(b, 5)):\n"
                       "    print('%.12f %.12f' % (la + oa * 1e-5, ln + on * 1e-5))\n"),
        tour.encodedLatLngs.toLatin1() + '\n' + tour.encodedLatLngsOffset.toLatin1(), out));
    const QList<QByteArray> lines = out.split('\n');
    ASSERT_EQ(lines.size(), line.pointCount());
    for (int i = 0; i < line.pointCount(); ++i) {
        const QList<QByteArray> f = lines[i].split(' ');
        ASSERT_EQ(f.size(), 2);
        EXPECT_NEAR(f[0].toDouble(), line.point(i)->latitude(), 1.5e-10) << i;
        EXPECT_NEAR(f[1].toDouble(), line.point(i)->longitude(), 1.5e-10) << i;
    }
}

}  // namespace
