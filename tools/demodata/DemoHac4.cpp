// Part of the demo data: a raw data file of the cycle computer (HAC4, binary
// layout) in the demo product's import base folder, kHac4Trainings, with two
// trainings of June 2026: a ride of one hour with distance, height, pulse and
// cadence, sampled every 5 s, and an indoor session of half an hour without
// distance, sampled every 10 s and closed by a partial record. Written with
// the fixture writer of tools/hac4.

#include "tools/demodata/DemoData.h"

#include "tools/hac4/Hac4Writer.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace demo {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The step from sample k to k + 1 of a curve counted in units.
template <typename Curve>
int stepOf(Curve curve, int k, double unit) {
    return static_cast<int>(std::lround(curve(k + 1) / unit) - std::lround(curve(k) / unit));
}

// Heights over two hills; a pulse that warms up and follows the climbs.
double rideHeight(int k) { return 60.0 * std::sin(2 * kPi * k / 360.0); }
double ridePulse(int k) {
    return 40.0 * (1.0 - std::exp(-k / 60.0)) + 15.0 * std::sin(2 * kPi * (k + 20) / 360.0);
}
double indoorPulse(int k) { return 50.0 * (1.0 - std::exp(-k / 30.0)) + 10.0 * std::sin(2 * kPi * k / 90.0); }

hac4::Training ride() {
    hac4::Training t;
    t.start = {6, 7, 9, 15, 1, 412, 96};  // 5 s samples
    for (int r = 0; r < 120; ++r) {
        hac4::Block b{};
        for (int s = 0; s < 6; ++s) {
            const int k = 6 * r + s;
            // About 20 km/h: 20 or 30 m per 5 s; heights along two hills;
            // the pulse follows the climbs.
            b[static_cast<std::size_t>(s)] =
                hac4::sample(k % 4 == 0 ? 2 : 3, stepOf(rideHeight, k, 1.0), stepOf(ridePulse, k, 2.0));
        }
        t.full.push_back(b);
        t.fullBytes.push_back({0, 82 + (r % 7), r == 60 ? 12 : 0});
    }
    return t;
}

hac4::Training indoor() {
    hac4::Training t;
    t.start = {6, 9, 18, 0, 2, 0, 88};  // 10 s samples
    for (int r = 0; r < 30; ++r) {
        hac4::Block b{};
        for (int s = 0; s < 6; ++s)
            b[static_cast<std::size_t>(s)] = hac4::sample(0, 0, stepOf(indoorPulse, 6 * r + s, 2.0));
        t.full.push_back(b);
    }
    t.byte2 = 90;
    t.partial = hac4::block(hac4::sample(0, 0, -1));
    t.partialByte3 = 25;  // the binary layout reads the length from byte 3
    t.hasPartial = true;
    return t;
}

}  // namespace

bool writeHac4File(const QString& folder, const Options&, QString* error) {
    const QString base = importBaseFolder(folder);
    if (base.isEmpty() || !QDir().mkpath(base)) {
        if (error) *error = QString::fromUtf8("Der Importordner des Produkts in „%1“ kann nicht angelegt werden.").arg(folder);
        return false;
    }
    hac4::Image image(2);
    image.setYear(2026);
    hac4::appendTraining(image, ride());
    hac4::appendTraining(image, indoor());
    const QString file = QDir(base).filePath(QLatin1String(kHac4Trainings));
    if (!image.write(QFile::encodeName(file).toStdString())) {
        if (error) *error = featuredb::messages::cannotWrite(file);
        return false;
    }
    return true;
}

}  // namespace demo
