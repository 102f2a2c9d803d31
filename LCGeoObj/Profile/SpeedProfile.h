#pragma once
// The speeds from which the height profile derives times where a line has
// neither time stamps nor speeds: five speeds (m/s) on the flat, at +5 %,
// +10 %, -5 % and -10 % slope. SpeedProfileList is the profile window's
// model of them: the current speeds, the user's named speed profiles, their
// file "SpeedProfiles.xml" in the user's configuration folder, and the rules
// for a typed speed (km/h or minutes per kilometre) and for showing one.

#include <QLocale>
#include <QString>

#include <vector>

class XML_File;

// Order of the speeds of a profile.
enum SpeedProfileSlope { SpeedFlat = 0, SpeedUp5 = 1, SpeedUp10 = 2, SpeedDown5 = 3, SpeedDown10 = 4 };

class SpeedProfile {
public:
    QString name;
    double speeds[5] = {0.0, 0.0, 0.0, 0.0, 0.0};

    // One "Profile" entry: Name and the speeds Speed0, Speed5, Speed10,
    // SpeedM5, SpeedM10 (missing ones: empty name, speed 0).
    void read(XML_File& element);
    void write(XML_File& element) const;
};

class SpeedProfileList {
public:
    static constexpr const char* kFileName = "SpeedProfiles.xml";
    static constexpr const char* kFormatName = "Lumicarta_SpeedProfile_Data";

    // Current speeds as the profile data's defaults (10, 8, 4, 12, 16 km/h).
    SpeedProfileList();

    double current[5];
    std::vector<SpeedProfile> profiles;

    // The user's file: the current product's configuration folder +
    // "SpeedProfiles.xml" (empty without a current product).
    static QString userFilePath();
    // Reads the user's file, or "SpeedProfiles.xml" in the working folder
    // when that cannot be opened. The list is emptied first; the current
    // speeds stay where the file has none. False when neither opens.
    bool loadSpeedProfiles();
    bool loadFrom(const QString& path);
    // Writes the user's file (atomically).
    bool saveSpeedProfiles() const;
    bool saveTo(const QString& path) const;

    // -1 for none.
    int indexOf(const QString& name) const;
    // A new profile with the current speeds; false (nothing added) for an
    // empty name, "-" or a name already in the list.
    bool addProfile(const QString& name);
    // Profile i takes the current speeds.
    bool changeProfile(int i);
    bool removeProfile(int i);
    // The current speeds become profile i's.
    bool selectProfile(int i);

    // A speed the user typed in km/h or (pace) minutes per kilometre: read in
    // C notation, else in `locale`; false (speed untouched) when it cannot be
    // read or lies outside 0.1 .. 600 km/h or 0.1 .. 16.65 min/km.
    static bool parseTypedSpeed(const QString& text, bool pace, const QLocale& locale,
                                double& metresPerSecond);
    // A speed (m/s) as its edit shows it: km/h with 1 decimal, or minutes per
    // kilometre with 2.
    static QString speedText(double metresPerSecond, bool pace, const QLocale& locale);
    // "km/h" or "Min/km" (translated).
    static QString speedUnit(bool pace);

private:
    bool readFile(XML_File& file);
};
