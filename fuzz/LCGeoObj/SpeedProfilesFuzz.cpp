// The user's speed profiles file ("SpeedProfiles.xml"): read as the profile
// window reads it, written again, its speeds shown in both units, and the
// current and every stored profile's speeds handed to the profile data of a
// short line with heights only, whose times then come from those speeds.
#include "fuzz/support/Fuzz.h"

#include "LCGeoObj/Path.h"
#include "LCGeoObj/Profile/ProfileData.h"
#include "LCGeoObj/Profile/SpeedProfile.h"

#include <QLocale>

#include <memory>

namespace {

// Four nodes 30 m apart with heights up and down; both positions given, so
// that no projection or height model is asked.
std::unique_ptr<Path> heightsOnlyLine() {
    auto path = std::make_unique<Path>(Path::kLine);
    const double heights[4] = {400.0, 403.0, 399.5, 401.0};
    for (int i = 0; i < 4; ++i) {
        PathPoint p;
        p.setPositions(9.0 + 0.0004 * i, 48.0, 30.0 * i, 0.0);
        p.setHeight(heights[i]);
        path->addPoint(p, true);
    }
    return path;
}

void profileWith(Path* path, const double speeds[5]) {
    ProfileData data(path);
    data.setSpeedProfile(speeds[0], speeds[1], speeds[2], speeds[3], speeds[4]);
    data.update();
    // Derived times: every point has one, and they never run backwards.
    if (!data.hasTimes()) __builtin_trap();
    QDateTime last;
    for (int i = 0; i < data.getPointCount(); ++i) {
        const QDateTime t = data.getPoint(i)->getDateTime();
        if (!t.isValid() || (last.isValid() && t < last)) __builtin_trap();
        last = t;
    }
    delete[] data.getSeriesValues(ProfileSpeed, true, false);
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    SpeedProfileList list;
    for (int p = 0; p < 3; ++p) {
        SpeedProfile profile;
        profile.name = p == 2 ? QStringLiteral("-") : QStringLiteral("Profil %1").arg(p);
        for (int i = 0; i < 5; ++i) profile.speeds[i] = 1.0 + p + 0.5 * i;
        list.profiles.push_back(profile);
    }
    const std::string path = seeds.scratch("SpeedProfiles.xml");
    list.saveTo(QString::fromStdString(path));
    seeds.addFile("SpeedProfiles.xml", path);
}

GLIDORA_FUZZ_TARGET(data, size) {
    const std::string path = fuzz::writeInput("SpeedProfiles.xml", data, size);
    SpeedProfileList list;
    if (!list.loadFrom(QString::fromStdString(path))) return;
    list.saveTo(QString::fromStdString(fuzz::scratchDir() + "/output.xml"));
    const QLocale locale;
    for (double v : list.current) {
        SpeedProfileList::speedText(v, false, locale);
        SpeedProfileList::speedText(v, true, locale);
    }
    const std::unique_ptr<Path> line = heightsOnlyLine();
    profileWith(line.get(), list.current);
    for (const SpeedProfile& p : list.profiles) profileWith(line.get(), p.speeds);
}
