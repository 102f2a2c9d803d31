#pragma once
// Texts of file times for the rows of a large folder: a time in milliseconds
// since 1970 (UTC) in the local zone and a locale's date-and-time pattern,
// the same text as QLocale::toString of the local QDateTime. The pattern is
// taken apart once and the zone is read once per listing rather than per
// time; numeric fields are written directly and names come from tables
// made once. Patterns with zone names, locales with other digits and times
// outside the years 1 to 9999 go through QLocale.

#include <QLocale>
#include <QString>

#include <vector>

class FileTimeText {
public:
    FileTimeText(const QLocale& locale, const QString& pattern);

    // Reads the zone settings again (TZ, /etc/localtime); the conversions
    // until the next call use them.
    static void readZone();

    QString text(qint64 msecsSinceEpoch) const;
    // True when text() writes the fields itself.
    bool direct() const { return direct_; }

private:
    enum Field : char {
        Literal,
        Year4,
        Year2,
        Month,
        MonthName,
        Day,
        DayName,
        Hour12,
        Hour24,
        Minute,
        Second,
        Millis,
        AmPmLower,
        AmPmUpper
    };
    struct Piece {
        Field field = Literal;
        int width = 1;  // digits: 2 zero-padded to two; names: 3 short, 4 long
        QString literal;
    };
    bool parse(const QString& pattern);

    QLocale locale_;
    QString pattern_;
    std::vector<Piece> pieces_;
    QString amPm_[2][2];                  // lower and upper case, before and after noon
    QString months_[2][12], days_[2][7];  // short and long, from January and Monday
    bool direct_ = false;
};
