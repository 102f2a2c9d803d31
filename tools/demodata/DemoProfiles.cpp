// Demo data: the user's speed profiles of the height profile window, so that
// the window has profiles to pick.

#include "tools/demodata/DemoData.h"

#include "LCGeoObj/Profile/SpeedProfile.h"

#include <QDir>
#include <QFileInfo>

namespace demo {

bool writeSpeedProfiles(const QString& folder, const Options&, QString* error) {
    const DemoAreaScope scope(folder);
    if (!scope.hasProduct(error)) return false;
    // km/h on the flat, at +5 %, +10 %, -5 % and -10 %.
    const double walking[5] = {4.5, 3.5, 2.5, 5.0, 4.0};
    const double cycling[5] = {22.0, 14.0, 8.0, 32.0, 42.0};
    SpeedProfileList list;
    for (int p = 0; p < 2; ++p) {
        SpeedProfile profile;
        profile.name = QString::fromUtf8(kSpeedProfileNames[p]);
        for (int i = 0; i < 5; ++i) profile.speeds[i] = (p == 0 ? walking : cycling)[i] / 3.6;
        list.profiles.push_back(profile);
    }
    const QString path = SpeedProfileList::userFilePath();
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()) || !list.saveTo(path))
        return fail(error, featuredb::messages::cannotWrite(path));
    return true;
}

}  // namespace demo
