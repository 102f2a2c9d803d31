// File time texts written field by field: the same text as QLocale gives for
// the local time, in a zone with summer time.
#include "gui/MobileExport/FileTimeText.h"

#include "tests/gui/GuiTestSupport.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

#include <ctime>

namespace {

// TZ set for a scope and the zone read again, as a listing reads it.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ")) {
        qputenv("TZ", zone);
        FileTimeText::readZone();
    }
    ~ZoneScope() {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        FileTimeText::readZone();
    }

private:
    bool had_;
    QByteArray old_;
};

qint64 utc(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC).toMSecsSinceEpoch();
}

}  // namespace

TEST(FileTimeText, MatchesQLocaleForPatternsAndTimes) {
    test::ensureApplication();
    ZoneScope zone("Europe/Berlin");
    const qint64 times[] = {
        utc(2021, 1, 15, 10, 30, 5),         // winter: +1 h
        utc(2021, 7, 1, 10, 30, 5),          // summer: +2 h
        utc(2021, 3, 28, 0, 59, 59, 999),    // the last second before summer time
        utc(2021, 3, 28, 1, 0, 0),           // the first one of it
        utc(2020, 2, 28, 23, 0, 0),          // midnight, 29 February
        utc(2019, 12, 31, 11, 0, 0, 20),     // noon
        utc(1969, 12, 31, 22, 59, 59, 500),  // before 1970, half a second
        utc(1601, 1, 1, 0, 0, 0),            // the device epoch
        utc(9999, 12, 31, 12, 0, 0),         // the last year with four digits
        utc(1, 1, 1, 12, 0, 0),              // the first year
    };
    struct Case {
        QLocale locale;
        QString pattern;
        bool direct;
    };
    const QLocale system = QLocale::system();
    const Case cases[] = {
        {system, system.dateTimeFormat(QLocale::ShortFormat), true},
        {QLocale::c(), QLocale::c().dateTimeFormat(QLocale::ShortFormat), true},
        {QLocale(QLocale::German, QLocale::Germany), "dd.MM.yy HH:mm", true},
        {QLocale(QLocale::German, QLocale::Germany), "dddd, d. MMMM yyyy 'um' H:mm 'Uhr'", true},
        {QLocale(QLocale::English, QLocale::UnitedStates), "M/d/yy h:mm AP", true},
        {QLocale(QLocale::English, QLocale::UnitedStates), "ddd MMM d hh:mm:ss a", true},
        {QLocale::c(), "H:m:s.z zzz zz", true},
        {QLocale::c(), "''y yyy yyyyy' ''quoted'''' hhh MMMMM ddddd", true},
        {QLocale::c(), "'unclosed", true},
        {QLocale::c(), "HH:mm t", false},                                 // zone names through QLocale
        {QLocale(QLocale::Arabic, QLocale::Egypt), "dd.MM.yyyy", false},  // other digits
    };
    for (const Case& c : cases) {
        const FileTimeText text(c.locale, c.pattern);
        EXPECT_EQ(text.direct(), c.direct) << c.pattern.toStdString();
        for (qint64 ms : times) {
            const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime();
            EXPECT_EQ(text.text(ms), c.locale.toString(local, c.pattern))
                << c.locale.name().toStdString() << " " << c.pattern.toStdString() << " " << ms;
        }
    }
    // Hand-worked: 10:30 UTC is 11:30 in winter and 12:30 in summer.
    const FileTimeText german(QLocale(QLocale::German, QLocale::Germany), "dd.MM.yyyy HH:mm");
    EXPECT_EQ(german.text(times[0]), "15.01.2021 11:30");
    EXPECT_EQ(german.text(times[1]), "01.07.2021 12:30");
    EXPECT_EQ(german.text(times[3]), "28.03.2021 03:00");
}
