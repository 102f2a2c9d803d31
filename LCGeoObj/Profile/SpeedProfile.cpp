/*
 * Moves speed profiles between memory and their XML file, and turns typed text into m/s and back.
 * The current speeds are the hub: addProfile and changeProfile copy them into a named profile,
 * selectProfile copies a profile back. These are copies of the values, so editing the current
 * speeds leaves the named profiles alone until changeProfile is called. Adding and loading both
 * refuse an empty name, "-" and a name already listed, so indexOf can identify a profile by its
 * name.
 */
#include "LCGeoObj/Profile/SpeedProfile.h"

#include "LCGeoObj/Profile/ProfileData.h"
#include "UtilsLib/XML_File.h"
#include "app/Product.h"
#include "geometry/core/NumberText.h"

#include <QCoreApplication>
#include <QDomElement>

#include <algorithm>

namespace {

// Indexed by SpeedProfileSlope, so the order must match that enum; the texts are also the keys in
// saved files.
const char* const kSpeedKeys[5] = {"Speed0", "Speed5", "Speed10", "SpeedM5", "SpeedM10"};

// The single-precision constants of the typed-speed rule, widened.
constexpr double kLowestTyped = static_cast<double>(0.099999f);
constexpr double kHighestPace = static_cast<double>(16.66f);
constexpr double kHighestKmh = 600.0;
constexpr double kKmh = static_cast<double>(3.6f);

// A key missing from the element leaves the value passed in. SpeedProfile::read therefore zeroes
// its array first, while readFile passes the current speeds, which survive an incomplete file.
void readSpeeds(XML_File& e, double speeds[5]) {
    for (int i = 0; i < 5; ++i) speeds[i] = e.readDouble(QString::fromLatin1(kSpeedKeys[i]), speeds[i]);
}

void writeSpeeds(XML_File& e, const double speeds[5]) {
    for (int i = 0; i < 5; ++i) e.writeDouble(QString::fromLatin1(kSpeedKeys[i]), speeds[i]);
}

}  // namespace

void SpeedProfile::read(XML_File& e) {
    name = e.readString(QStringLiteral("Name"), QString());
    std::fill(std::begin(speeds), std::end(speeds), 0.0);
    readSpeeds(e, speeds);
}

void SpeedProfile::write(XML_File& e) const {
    e.writeString(QStringLiteral("Name"), name);
    writeSpeeds(e, speeds);
}

SpeedProfileList::SpeedProfileList() { ProfileData::defaultSpeedProfile(current); }

QString SpeedProfileList::userFilePath() {
    const Product* product = Product::current();
    if (!product) return QString();
    return product->getUserConfigDir() + QLatin1String(kFileName);
}

bool SpeedProfileList::loadSpeedProfiles() {
    profiles.clear();
    const QString user = userFilePath();
    if (!user.isEmpty() && loadFrom(user)) return true;
    return loadFrom(QLatin1String(kFileName));
}

bool SpeedProfileList::loadFrom(const QString& path) {
    profiles.clear();
    XML_File file;
    if (!file.openForLoad(path, QLatin1String(kFormatName))) return false;
    readFile(file);
    file.close();
    return true;
}

bool SpeedProfileList::readFile(XML_File& file) {
    XML_File cur = file.getElement(QStringLiteral("Current"));
    if (cur.isValid()) readSpeeds(cur, current);
    int count = file.readInt(QStringLiteral("count"), 0);
    // The count comes from the file: no entry lies beyond the highest index
    // the file holds.
    int highest = -1;
    const QString prefix = QStringLiteral("Profile_");
    for (QDomElement child = file.domElement().firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (!child.tagName().startsWith(prefix)) continue;
        bool ok = false;
        const int index = QStringView(child.tagName()).mid(prefix.size()).toInt(&ok, 10);
        if (ok) highest = std::max(highest, index);
    }
    // With count 1000 but only Profile_0 and Profile_2 present, highest is 2 and the loop runs
    // three times; the gap at 1 is skipped below. Without entries the loop does not run.
    count = std::min(count, highest + 1);
    for (int i = 0; i < count; ++i) {
        XML_File e = file.getListElement(QStringLiteral("Profile"), i);
        if (!e.isValid()) continue;
        SpeedProfile p;
        p.read(e);
        // Of two entries with the same name the first one wins.
        if (p.name.isEmpty() || p.name == QLatin1String("-") || indexOf(p.name) >= 0) continue;
        profiles.push_back(p);
    }
    file.takeErrorText();
    return true;
}

bool SpeedProfileList::saveSpeedProfiles() const {
    const QString user = userFilePath();
    return !user.isEmpty() && saveTo(user);
}

bool SpeedProfileList::saveTo(const QString& path) const {
    XML_File file;
    if (!file.openForSave(path, QLatin1String(kFormatName))) return false;
    XML_File cur = file.addElement(QStringLiteral("Current"));
    writeSpeeds(cur, current);
    file.writeInt(QStringLiteral("count"), static_cast<int>(profiles.size()));
    for (size_t i = 0; i < profiles.size(); ++i) {
        XML_File e = file.addListElement(QStringLiteral("Profile"), static_cast<int>(i));
        profiles[i].write(e);
    }
    return file.close();
}

int SpeedProfileList::indexOf(const QString& name) const {
    for (size_t i = 0; i < profiles.size(); ++i)
        if (profiles[i].name == name) return static_cast<int>(i);
    return -1;
}

bool SpeedProfileList::addProfile(const QString& name) {
    // indexOf compares case-sensitively, so "Bike" and "bike" can stand side by side.
    if (name.isEmpty() || name == QLatin1String("-") || indexOf(name) >= 0) return false;
    SpeedProfile p;
    p.name = name;
    std::copy(std::begin(current), std::end(current), std::begin(p.speeds));
    profiles.push_back(p);
    return true;
}

bool SpeedProfileList::changeProfile(int i) {
    if (i < 0 || i >= static_cast<int>(profiles.size())) return false;
    std::copy(std::begin(current), std::end(current), std::begin(profiles[static_cast<size_t>(i)].speeds));
    return true;
}

bool SpeedProfileList::removeProfile(int i) {
    if (i < 0 || i >= static_cast<int>(profiles.size())) return false;
    // Profiles behind i move down by one, so indices held elsewhere go stale.
    profiles.erase(profiles.begin() + i);
    return true;
}

bool SpeedProfileList::selectProfile(int i) {
    if (i < 0 || i >= static_cast<int>(profiles.size())) return false;
    const SpeedProfile& p = profiles[static_cast<size_t>(i)];
    std::copy(std::begin(p.speeds), std::end(p.speeds), std::begin(current));
    return true;
}

bool SpeedProfileList::parseTypedSpeed(const QString& text, bool pace, const QLocale& locale, double& v) {
    double x = 0.0;
    // C notation comes first: "4.5" reads as 4.5 in a German locale too, while "4,5" gets its
    // value from the locale on the second try.
    bool ok = kex::num::parseDouble(text.trimmed().toStdString(), x);
    if (!ok) x = locale.toDouble(text, &ok);
    if (!ok) return false;
    if (pace) {
        // The negated test also refuses NaN, for which both comparisons are false.
        if (!(x > kLowestTyped && x <= kHighestPace)) return false;
        // This is 1000 / (60 x) shortened: a pace of 5 gives 100 / 30 = 3.33 m/s, which is 12
        // km/h.
        v = 100.0 / (x * 6.0);
    } else {
        if (!(x > kLowestTyped && x <= kHighestKmh)) return false;
        v = x / kKmh;
    }
    return true;
}

QString SpeedProfileList::speedText(double v, bool pace, const QLocale& locale) {
    // 2.5 m/s gives 100 / 15 = 6.67 min/km here, or 9.0 km/h below.
    if (pace) return locale.toString(100.0 / (v * 6.0), 'f', 2);
    return locale.toString(v * kKmh, 'f', 1);
}

QString SpeedProfileList::speedUnit(bool pace) {
    return pace ? QCoreApplication::translate("WinProfile", "Min/km")
                : QCoreApplication::translate("WinProfile", "km/h");
}
