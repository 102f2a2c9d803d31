#pragma once
// Lines for the height profile window's tests: straight east along a row far
// south of the demo area (away from any height model, so only the heights
// given count), points `step` metres apart, optionally with time stamps.

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"

#include <QDateTime>

#include <functional>

namespace profile_test {

constexpr double kRowY = -100000.0;

struct LineSpec {
    QString name;
    int points = 11;
    double step = 100.0;          // metres between points
    double secondsPerStep = 0.0;  // 0: no time stamps
    std::function<double(int)> height = [](int i) { return 500.0 + 2.0 * i; };
    int kind = Path::kLine;
};

inline Path* addLine(const LineSpec& wanted) {
    auto* line = new Path(wanted.kind);
    line->setName(wanted.name);
    const QDateTime start(QDate(2026, 5, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < wanted.points; ++i) {
        PathPoint p;
        p.set2DPosition(wanted.step * i, kRowY);
        p.setHeight(wanted.height(i));
        if (wanted.secondsPerStep > 0.0)
            p.setDateTime(start.addMSecs(qint64(wanted.secondsPerStep * 1000.0 * i)));
        line->addPoint(p, true);
    }
    GeoObjectManager::instance()->addObject(line);
    return line;
}

}  // namespace profile_test
