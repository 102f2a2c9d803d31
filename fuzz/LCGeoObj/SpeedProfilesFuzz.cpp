// The user's speed profiles file ("SpeedProfiles.xml"): read as the profile
// window reads it, then written again.
#include "fuzz/support/Fuzz.h"

#include "LCGeoObj/Profile/SpeedProfile.h"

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
    if (list.loadFrom(QString::fromStdString(path)))
        list.saveTo(QString::fromStdString(fuzz::scratchDir() + "/output.xml"));
}
