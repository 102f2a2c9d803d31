// The speed profiles: typed speeds and their bounds, the display values and
// the file "SpeedProfiles.xml".
#include "LCGeoObj/Profile/SpeedProfile.h"

#include "tests/LCGeoObj/GeoTestSupport.h"

#include <QDir>
#include <QFile>

#include <cstdio>

using namespace geotest;

namespace {

// Fixed locales keep the decimal separator independent of the machine: "12.5" in one, "12,5" in
// the other.
const QLocale kC = QLocale::c();
const QLocale kGerman(QLocale::German, QLocale::Germany);

// The file tests use this fixture, the pure conversions use plain TEST. GoogleTest wants one
// fixture class per suite, so the two groups need different suite names.
class SpeedProfileTest : public GeoTest {
protected:
    // The current speeds run from 1.5 to 5.5 and the first profile from 0.25 to 1.25, all exact in
    // binary and in a few decimals, so they survive the file unchanged. The second profile has
    // thirds, to show the rounding, and a name with characters that XML must escape.
    static SpeedProfileList sample() {
        SpeedProfileList list;
        for (int i = 0; i < 5; ++i) list.current[i] = 1.5 + i;
        SpeedProfile a;
        a.name = QStringLiteral("Wandern");
        for (int i = 0; i < 5; ++i) a.speeds[i] = 0.25 * (i + 1);
        SpeedProfile b;
        b.name = QStringLiteral("Rad <schnell> & \"leicht\"");
        for (int i = 0; i < 5; ++i) b.speeds[i] = 5.0 + 1.0 / 3.0 * i;
        list.profiles = {a, b};
        return list;
    }
};

}  // namespace

TEST(SpeedProfile, TypedSpeedBounds) {
    struct Case {
        const char* text;
        bool pace;
        bool c, german;  // taken in the C and the German locale
        double speed;    // m/s when taken
    };
    // The float constant widened to double is slightly under 3.6. At 600 km/h the two divisors
    // give speeds about 4e-6 m/s apart, far more than the 1e-9 allowed below.
    const double kmh = static_cast<double>(3.6f);
    // A pace is minutes per kilometre, so m/s is 1000 / (60 * pace) = 100 / (6 * pace): 6 gives
    // 2.7778. The slowest pace taken lies between 16.65 and 16.66. The German locale takes both
    // separators here, the C locale just the point.
    const Case cases[] = {
        {"0.1", false, true, true, 0.1 / kmh},   {"0.09", false, false, false, 0},
        {"600", false, true, true, 600 / kmh},   {"600.1", false, false, false, 0},
        {"12.5", false, true, true, 12.5 / kmh}, {"12,5", false, false, true, 12.5 / kmh},
        {"6", true, true, true, 100.0 / 36.0},   {"17", true, false, false, 0},
        {"16.66", true, false, false, 0},        {"16.65", true, true, true, 100.0 / (16.65 * 6)},
        {"0.0999", true, false, false, 0},       {"", false, false, false, 0},
        {"zehn", false, false, false, 0},        {"nan", false, false, false, 0},
        {"-5", false, false, false, 0},
    };
    for (const Case& k : cases) {
        for (bool german : {false, true}) {
            // No accepted speed is negative, so a -1 that is still there proves that refused text
            // leaves the caller's value alone.
            double v = -1.0;
            const bool taken = SpeedProfileList::parseTypedSpeed(QString::fromUtf8(k.text), k.pace,
                                                                 german ? kGerman : kC, v);
            EXPECT_EQ(taken, german ? k.german : k.c) << k.text << " " << german;
            if (taken)
                EXPECT_NEAR(v, k.speed, 1e-9) << k.text;
            else
                EXPECT_EQ(v, -1.0) << k.text;
        }
    }
    // Plain numbers repeat two cases without the table's formulas; 5e-5 is half a unit of the
    // fourth decimal.
    double v = 0.0;
    ASSERT_TRUE(SpeedProfileList::parseTypedSpeed(QStringLiteral("6"), true, kC, v));
    EXPECT_NEAR(v, 2.7778, 5e-5);
    ASSERT_TRUE(SpeedProfileList::parseTypedSpeed(QStringLiteral("0.1"), false, kC, v));
    EXPECT_NEAR(v, 0.0278, 5e-5);
}

TEST(SpeedProfile, DisplayValues) {
    // Float arithmetic gives a value close to 2.7778 m/s, not exactly 10 / 3.6. The texts must
    // round that away: one decimal for km/h, two for the pace, 1000 / 60 / 2.7778 = 6.00.
    const double tenKmh = static_cast<double>(10.0f / 3.6f);
    EXPECT_EQ(SpeedProfileList::speedText(tenKmh, false, kC), "10.0");
    EXPECT_EQ(SpeedProfileList::speedText(tenKmh, true, kC), "6.00");
    EXPECT_EQ(SpeedProfileList::speedText(12.5 / 3.6, false, kGerman), "12,5");
    EXPECT_EQ(SpeedProfileList::speedText(tenKmh, true, kGerman), "6,00");
    EXPECT_EQ(SpeedProfileList::speedUnit(true), "Min/km");
    EXPECT_EQ(SpeedProfileList::speedUnit(false), "km/h");
    // Before any file: the profile data's defaults, 10, 8, 4, 12, 16 km/h.
    const SpeedProfileList fresh;
    EXPECT_EQ(SpeedProfileList::speedText(fresh.current[SpeedFlat], false, kC), "10.0");
    EXPECT_EQ(SpeedProfileList::speedText(fresh.current[SpeedDown10], false, kC), "16.0");
    EXPECT_NEAR(fresh.current[SpeedUp10], 4.0 / 3.6, 1e-6);
}

TEST_F(SpeedProfileTest, FileRoundTrip) {
    test::TempDir dir;
    const QString path = QString::fromStdString(dir.path()) + QStringLiteral("/SpeedProfiles.xml");
    const SpeedProfileList written = sample();
    ASSERT_TRUE(written.saveTo(path));
    // Written in one piece: nothing else is left in the folder.
    EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files),
              QStringList{"SpeedProfiles.xml"});
    // The raw text is checked too, because renamed elements would still survive a round trip if
    // saving and loading changed together.
    const std::string text = test::readFile(path.toStdString());
    EXPECT_NE(text.find("Lumicarta_SpeedProfile_Data"), std::string::npos);
    for (const char* key : {"<Current>", "<Speed0>", "<SpeedM10>", "<count>", "<Profile_1>", "<Name>"})
        EXPECT_NE(text.find(key), std::string::npos) << key;

    SpeedProfileList read;
    ASSERT_TRUE(read.loadFrom(path));
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(read.current[i], written.current[i]);
    ASSERT_EQ(read.profiles.size(), 2u);
    for (size_t p = 0; p < 2; ++p) {
        EXPECT_EQ(read.profiles[p].name, written.profiles[p].name);
        // The file keeps ten decimals.
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(read.profiles[p].speeds[i], written.profiles[p].speeds[i], 1e-10);
    }
}

TEST_F(SpeedProfileTest, RepeatedAndReservedNamesAreDropped) {
    test::TempDir dir;
    const QString path = QString::fromStdString(dir.path()) + QStringLiteral("/SpeedProfiles.xml");
    SpeedProfileList list = sample();
    SpeedProfile copy = list.profiles[0];
    // The changed speed tells the two "Wandern" records apart after loading: 0.25 is the first, 99
    // the repeat.
    copy.speeds[0] = 99.0;
    SpeedProfile dash, empty;
    dash.name = QStringLiteral("-");
    list.profiles.push_back(copy);
    list.profiles.push_back(dash);
    list.profiles.push_back(empty);
    ASSERT_TRUE(list.saveTo(path));
    SpeedProfileList read;
    ASSERT_TRUE(read.loadFrom(path));
    ASSERT_EQ(read.profiles.size(), 2u);
    EXPECT_DOUBLE_EQ(read.profiles[0].speeds[0], 0.25);  // the first one wins

    // The list's own edits keep to the same rule.
    EXPECT_FALSE(read.addProfile(QStringLiteral("Wandern")));
    EXPECT_FALSE(read.addProfile(QStringLiteral("-")));
    EXPECT_FALSE(read.addProfile(QString()));
    // A new profile takes over the current speeds, here 5.5 at index 4.
    ASSERT_TRUE(read.addProfile(QStringLiteral("Neu")));
    EXPECT_DOUBLE_EQ(read.profiles[2].speeds[4], read.current[4]);
    // Selecting copies the other way: current[0] goes from 1.5 to 0.25.
    ASSERT_TRUE(read.selectProfile(0));
    EXPECT_DOUBLE_EQ(read.current[0], 0.25);
    // Later profiles move up, so the old index 1 is now the front. Two are left, which puts 5 past
    // the end.
    ASSERT_TRUE(read.removeProfile(0));
    EXPECT_EQ(read.profiles.front().name, list.profiles[1].name);
    EXPECT_FALSE(read.removeProfile(5));
    EXPECT_FALSE(read.selectProfile(-1));
}

TEST_F(SpeedProfileTest, MissingFileKeepsTheSpeedsAndTheWorkingFolderServesAsFallBack) {
    test::TempDir dir;
    SpeedProfileList list = sample();
    const double before = list.current[2];
    // A failed load still empties the profile list, two before and none after, but current[2]
    // stays 3.5.
    EXPECT_FALSE(list.loadFrom(QString::fromStdString(dir.path()) + QStringLiteral("/none.xml")));
    EXPECT_DOUBLE_EQ(list.current[2], before);
    EXPECT_TRUE(list.profiles.empty());

    // The user's file first, then the working folder's.
    ASSERT_FALSE(SpeedProfileList::userFilePath().isEmpty());
    // A user file left in place would be loaded first and hide the fallback.
    QFile::remove(SpeedProfileList::userFilePath());
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.path())));
    ASSERT_TRUE(sample().saveTo(QStringLiteral("SpeedProfiles.xml")));
    SpeedProfileList fallBack;
    const bool loaded = fallBack.loadSpeedProfiles();
    // The working folder belongs to the whole process, so it is put back before the result is
    // checked.
    QDir::setCurrent(old);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(fallBack.profiles.size(), 2u);

    SpeedProfileList user;
    user.profiles.resize(1);
    user.profiles[0].name = QStringLiteral("Nutzer");
    QDir().mkpath(QFileInfo(SpeedProfileList::userFilePath()).path());
    ASSERT_TRUE(user.saveSpeedProfiles());
    SpeedProfileList again;
    ASSERT_TRUE(again.loadSpeedProfiles());
    ASSERT_EQ(again.profiles.size(), 1u);
    EXPECT_EQ(again.profiles[0].name, "Nutzer");
    // Later loads would otherwise find this file in the user's place.
    QFile::remove(SpeedProfileList::userFilePath());
}
