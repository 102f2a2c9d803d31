#pragma once
// The texts of the tour statistics of the height profile window: the labels
// of a line's entry, the totals page of a single line, the values at a
// picked position with the time or distance travelled and remaining, and the
// 21 values per line of the data overview. Only formatting: every number
// comes from the line's ProfileData. Numbers are written in the locale
// handed in; the window passes the default QLocale.

#include <QColor>
#include <QLocale>
#include <QString>
#include <QStringList>

class ProfileData;

// The totals of one line as its entry (WinProfileSelektor) or the totals
// page of the window shows them.
struct ProfileTotalsTexts {
    QString name, pointCount, length;
    QString maxHeight, minHeight, maxClimb, maxDescent, ascent, descent;
    QString maxSpeed, minSpeed, meanSpeed;
    QString duration;
    // The height, climb and ascent labels go with the heights, the speed
    // labels with the speeds.
    bool heightsEnabled = false, speedsEnabled = false;
};

// Captions of the rows of the values at a position that depend on the axis
// and the speed unit (rows 7 and 8 and the unit of row 3).
struct ProfilePositionCaptions {
    QString travelled, travelledUnit, remaining, remainingUnit, speedUnit;
};

// One line's column of the values at a position: height, slope, speed,
// pulse, power, cadence, travelled, remaining ("-" where there is none).
struct ProfilePositionColumn {
    QString values[8];
    // The position lies on the line; `distance` is its metres along it.
    bool onLine = false;
    double distance = 0.0;
};

class ProfileTexts {
public:
    // The labels of a line's entry (the entry's texts).
    static ProfileTotalsTexts entryTexts(const ProfileData& data, const QLocale& locale);
    // The totals page of a single shown line (the window's texts).
    static ProfileTotalsTexts linePageTexts(const ProfileData& data, const QLocale& locale);

    static ProfilePositionCaptions positionCaptions(bool timeAxis, bool pace);
    // x in units of the bottom axis: kilometres, or minutes on the time axis.
    static ProfilePositionColumn positionColumn(ProfileData& data, double x, bool timeAxis, bool pace,
                                                const QLocale& locale);
    // The text colour on a column in the line's colour.
    static QColor columnTextColor(const QColor& lineColor);

    // The 21 headers of the data overview and one line's 21 values.
    static QStringList overviewHeaders(bool pace);
    static QStringList overviewValues(const ProfileData& data, bool pace, const QLocale& locale);

    // A length in metres as the entry (km with 0 to 2 decimals, else m).
    static QString entryLength(double metres, const QLocale& locale);
    static QString linePageLength(double metres, const QLocale& locale);
    // Seconds as "h : m : s", "h:mm:ss" and the overview's "[h:]mm:ss".
    static QString entryDuration(double seconds);
    static QString linePageDuration(double seconds);
    static QString overviewDuration(double seconds);
    // Minutes as "h:mm" (travelled and remaining time).
    static QString hoursMinutes(double minutes);
};
