/*
 * Scales and formats tour figures in two layers: small helpers translate a text and place a number
 * in it, and the static methods above them choose unit, factor and decimals. Raw figures come in
 * metres, seconds, metres per second and slope ratios, and are converted just before they are
 * written. No state is kept between calls, so the methods can run in any order. Paired methods
 * that look alike differ in translation context, rounding or padding, and headers and values are
 * matched by position alone.
 */
#include "LCGeoObj/Profile/ProfileTexts.h"

#include "LCGeoObj/Profile/ProfileData.h"
#include "geometry/core/NumberText.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

// The translation context is part of the lookup key, so the same German or unit text can have
// different translations here and in trWindow; swapping the two helpers can lose a translation.
QString trEntry(const char* text) { return QCoreApplication::translate("WinProfileSelektor", text); }
QString trWindow(const char* text) { return QCoreApplication::translate("WinProfile", text); }

// m/s to km/h: the entry and the totals page use the double, the values at
// a position and the overview the single-precision constant.
constexpr double kKmhDouble = 3.6;
// Widened back to double, 3.6f is about 3.5999999, so a value close to a rounding edge can show a
// last digit one lower than with kKmhDouble. Merging the constants would change displayed digits.
constexpr double kKmhSingle = static_cast<double>(3.6f);

QString number(const QLocale& locale, double v, int decimals) { return locale.toString(v, 'f', decimals); }

// A "%L1" pattern filled with a number of the locale.
QString filled(const QString& pattern, const QLocale& locale, double v, int decimals) {
    // The marker is replaced as plain text, so a translation may move it but has to keep "%L1"
    // literally; without it the number disappears from the label.
    QString out = pattern;
    return out.replace(QStringLiteral("%L1"), number(locale, v, decimals));
}

QString c(const char* format, double v) { return QString::fromStdString(kex::num::formatC(format, v)); }

// Fills up to two characters and leaves longer text uncut: "5" becomes "05", "125" stays "125".
QString padded(const QString& s) { return s.rightJustified(2, QLatin1Char('0')); }

}  // namespace

// Decimals shrink as the length grows. The limits are strict, so exactly 1000 m is still written
// in metres, while 1500 m becomes 1.50 km, 12345 m 12.3 km and 100000 m 100.0 km (with a decimal
// point locale).
QString ProfileTexts::entryLength(double l, const QLocale& locale) {
    if (l > 100000.0) return number(locale, l / 1000.0, 0) + trEntry(" km");
    if (l > 10000.0) return number(locale, l / 1000.0, 1) + trEntry(" km");
    if (l > 1000.0) return number(locale, l / 1000.0, 2) + trEntry(" km");
    return number(locale, l, 0) + QStringLiteral(" m");
}

// Same limits and decimals as entryLength, but number and unit form one translatable pattern, so a
// translation can also change their order or spacing.
QString ProfileTexts::linePageLength(double l, const QLocale& locale) {
    if (l > 100000.0) return filled(trWindow("%L1 km"), locale, l / 1000.0, 0);
    if (l > 10000.0) return filled(trWindow("%L1 km"), locale, l / 1000.0, 1);
    if (l > 1000.0) return filled(trWindow("%L1 km"), locale, l / 1000.0, 2);
    return filled(trWindow("%L1 m"), locale, l, 0);
}

// Hours and minutes are floored, while the seconds keep their fraction until the format rounds
// them: 3725.7 s gives "1 : 2 : 6". Nothing is padded with zeros.
QString ProfileTexts::entryDuration(double t) {
    const double h = std::floor(t / 3600.0);
    const double m = std::floor(t / 60.0 - h * 60.0);
    const double s = t - m * 60.0 - h * 3600.0;
    return QString::fromStdString(kex::num::formatC("%.0f : %.0f : %.0f", h, m, s));
}

// A non-finite time becomes 0 and the rest is clamped before the cast, because converting a double
// that does not fit the integer type is undefined in C++. The cast drops fractions, so 3725.9 s
// gives "1:02:05".
QString ProfileTexts::linePageDuration(double t) {
    // Time stamps decades apart last longer than an int holds seconds.
    const auto s = static_cast<long long>(std::isfinite(t) ? std::clamp(t, -1e15, 1e15) : 0.0);
    return QString::fromStdString(kex::num::formatC("%lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60));
}

QString ProfileTexts::overviewDuration(double t) {
    const double h = std::floor(t / 3600.0);
    const double m = std::floor(t / 60.0) - 60.0 * h;
    // Whole seconds minus the seconds in all whole minutes, so fractions are cut: 3725.9 gives
    // 3725 - 3720 = 5.
    const double s = std::floor(t) - 60.0 * std::floor(t / 60.0);
    QString out;
    // h is already a whole number, so 0.5 just separates zero from one hour and up: 125 s gives
    // "02:05", 3725 s gives "1:02:05".
    if (h > 0.5) out = c("%.0f", h) + QLatin1Char(':');
    return out + padded(c("%.0f", m)) + QLatin1Char(':') + padded(c("%.0f", s));
}

// Hours are not wrapped at a day, and only the minutes are padded: 125 gives "2:05", 1500 gives
// "25:00".
QString ProfileTexts::hoursMinutes(double minutes) {
    const double h = std::floor(minutes / 60.0);
    return c("%.0f:", h) + padded(c("%.0f", minutes - 60.0 * h));
}

ProfileTotalsTexts ProfileTexts::entryTexts(const ProfileData& d, const QLocale& locale) {
    ProfileTotalsTexts t;
    t.name = d.getPathName();
    t.pointCount = locale.toString(d.getPathPointCount());
    t.length = entryLength(d.getLength(), locale);
    t.maxHeight = number(locale, d.getMaxHeight(), 1) + trEntry(" m");
    t.minHeight = number(locale, d.getMinHeight(), 1) + trEntry(" m");
    // Climb and descent are stored as ratios, hence the factor 100: 0.085 is written as 8.5 %.
    t.maxClimb = number(locale, d.getMaxClimb() * 100.0, 1) + QStringLiteral(" %");
    t.maxDescent = number(locale, d.getMaxDescent() * 100.0, 1) + QStringLiteral(" %");
    t.ascent = number(locale, d.getAscent(), 0) + trEntry(" m");
    t.descent = number(locale, d.getDescent(), 0) + trEntry(" m");
    t.maxSpeed = number(locale, d.getMaxSpeed() * kKmhDouble, 1) + trEntry(" km/h");
    t.minSpeed = number(locale, d.getMinSpeed() * kKmhDouble, 1) + trEntry(" km/h");
    t.meanSpeed = number(locale, d.getAvgSpeed() * kKmhDouble, 1) + trEntry(" km/h");
    t.duration = entryDuration(d.getTotalTime());
    // The texts are filled in either way; these flags alone tell the caller whether height and
    // speed figures mean something for this line.
    t.heightsEnabled = d.hasHeights();
    t.speedsEnabled = d.hasSpeeds();
    return t;
}

// Fills the same fields as entryTexts with the same factors and decimals, but through the window's
// translated patterns, percent included, and with linePageDuration. A new field in
// ProfileTotalsTexts has to be set in both methods.
ProfileTotalsTexts ProfileTexts::linePageTexts(const ProfileData& d, const QLocale& locale) {
    ProfileTotalsTexts t;
    t.name = d.getPathName();
    t.pointCount = locale.toString(d.getPathPointCount());
    t.length = linePageLength(d.getLength(), locale);
    t.maxHeight = filled(trWindow("%L1 m"), locale, d.getMaxHeight(), 1);
    t.minHeight = filled(trWindow("%L1 m"), locale, d.getMinHeight(), 1);
    t.maxClimb = filled(trWindow("%L1 %"), locale, d.getMaxClimb() * 100.0, 1);
    t.maxDescent = filled(trWindow("%L1 %"), locale, d.getMaxDescent() * 100.0, 1);
    t.ascent = filled(trWindow("%L1 m"), locale, d.getAscent(), 0);
    t.descent = filled(trWindow("%L1 m"), locale, d.getDescent(), 0);
    t.maxSpeed = filled(trWindow("%L1 km/h"), locale, d.getMaxSpeed() * kKmhDouble, 1);
    t.minSpeed = filled(trWindow("%L1 km/h"), locale, d.getMinSpeed() * kKmhDouble, 1);
    t.meanSpeed = filled(trWindow("%L1 km/h"), locale, d.getAvgSpeed() * kKmhDouble, 1);
    t.duration = linePageDuration(d.getTotalTime());
    t.heightsEnabled = d.hasHeights();
    t.speedsEnabled = d.hasSpeeds();
    return t;
}

ProfilePositionCaptions ProfileTexts::positionCaptions(bool timeAxis, bool pace) {
    ProfilePositionCaptions c;
    // The rows show the quantity that is not on the axis: distances on a time axis, durations on a
    // distance axis. This choice has to agree with what positionColumn writes to values[6] and
    // values[7].
    if (timeAxis) {
        c.travelled = trWindow("Bisherige Strecke");
        c.travelledUnit = trWindow("[km]");
        c.remaining = trWindow("Verbleibende Strecke");
        c.remainingUnit = trWindow("[km]");
    } else {
        c.travelled = trWindow("Bisherige Tourdauer");
        c.travelledUnit = trWindow("[h:min]");
        c.remaining = trWindow("Verbleibende Tourdauer");
        c.remainingUnit = trWindow("[h:min]");
    }
    c.speedUnit = pace ? trWindow("[min/km]") : trWindow("[km/h]");
    return c;
}

ProfilePositionColumn ProfileTexts::positionColumn(ProfileData& data, double x, bool timeAxis, bool pace,
                                                   const QLocale& locale) {
    ProfilePositionColumn col;
    // Dashes go in first, so the early returns and each missing series leave a complete column
    // with onLine still false or the cell unfilled.
    for (QString& v : col.values) v = QStringLiteral("-");
    if (x < 0.0) return col;
    double d = 0.0;
    if (!timeAxis) {
        // x is in kilometres but d in metres: 2.5 becomes 2500 for the length check and the
        // lookups below. getTimeAtDistance gets the kilometres unchanged, and its result is
        // treated as minutes, which is why the total seconds are divided by 60.
        d = x * 1000.0;
        if (d > data.getLength()) return col;
        const double t = data.getTimeAtDistance(x);
        col.values[6] = hoursMinutes(t);
        col.values[7] = hoursMinutes(data.getTotalTime() / 60.0 - t);
    } else {
        // Here x is in minutes and the total in seconds. The check comes before the lookup, so a
        // position past the end is never looked up.
        if (x * 60.0 > data.getTotalTime()) return col;
        d = data.getDistanceAtTime(x);
        col.values[6] = number(locale, d / 1000.0, 2);
        col.values[7] = number(locale, (data.getLength() - d) / 1000.0, 2);
    }
    // From here d is in metres on both axes, so the series below are read the same way whichever
    // axis is shown.
    col.onLine = true;
    col.distance = d;
    if (data.hasHeights()) col.values[0] = number(locale, data.getHeightAt(d), 1);
    if (data.hasSlopes()) col.values[1] = number(locale, data.getSlopeAt(d) * 100.0, 1);
    // Pace is minutes per kilometre: 2.5 m/s gives 1000 / 2.5 / 60 = 6.7. Below 0.01 m/s it would
    // exceed 1666 and at standstill divide by zero, so "<<" is written instead.
    if (data.hasSpeeds()) {
        const double v = data.getSpeedAt(d);
        if (!pace)
            col.values[2] = number(locale, v * kKmhSingle, 1);
        else if (v < 0.01)
            col.values[2] = QStringLiteral("<<");
        else
            col.values[2] = number(locale, 1000.0 / v / 60.0, 1);
    }
    if (data.hasPulses()) col.values[3] = number(locale, data.getPulseAt(d), 0);
    if (data.hasWatts()) col.values[4] = number(locale, data.getWattAt(d), 1);
    if (data.hasRPMs()) col.values[5] = number(locale, data.getRPMAt(d), 1);
    return col;
}

// Compares the plain sum of the channels, 0 to 765, with 401: pure red (255) gets white text,
// yellow (510) black. Alpha plays no part.
QColor ProfileTexts::columnTextColor(const QColor& line) {
    return line.red() + line.green() + line.blue() < 401 ? QColor(Qt::white) : QColor(Qt::black);
}

// The order has to match overviewValues entry by entry, as nothing else links a header to its
// value. The speed unit is appended after translation, so those three texts end in a space.
QStringList ProfileTexts::overviewHeaders(bool pace) {
    const QString unit = pace ? trWindow("Min/km") : trWindow("km/h");
    return {
        trWindow("Länge der Strecke in km"),
        trWindow("Dauer der Tour in Stunden : Minuten : Sekunden"),
        trWindow("Höchster Punkt der Strecke in Meter über NN"),
        trWindow("Tiefster Punkt der Strecke in Meter über NN"),
        trWindow("Mittlere Höhe der Strecke in Meter über NN"),
        trWindow("Summe Steigungen in Meter"),
        trWindow("Summe Gefälle in Meter"),
        trWindow("Maximale Steigung in Prozent"),
        trWindow("Maximales Gefälle in Prozent"),
        trWindow("Durchschnittsgeschwindigkeit in ") + unit,
        trWindow("Maximale Geschwindigkeit in ") + unit,
        trWindow("Minimale Geschwindigkeit in ") + unit,
        trWindow("Minimaler Puls in Schläge pro Minute"),
        trWindow("Maximaler Puls in Schläge pro Minute"),
        trWindow("Mittlerer Puls in Schläge pro Minute"),
        trWindow("Minimale Leistung in Watt"),
        trWindow("Maximale Leistung in Watt"),
        trWindow("Mittlere Leistung in Watt"),
        trWindow("Minimale Trittfrequenz in 1/Minute"),
        trWindow("Maximale Trittfrequenz in 1/Minute"),
        trWindow("Mittlere Trittfrequenz in 1/Minute"),
    };
}

QStringList ProfileTexts::overviewValues(const ProfileData& d, bool pace, const QLocale& locale) {
    const QString none = QStringLiteral("-");
    // The value is computed before the call even if the series is missing; `has` merely decides
    // whether it is shown.
    auto when = [&](bool has, double v, int decimals) { return has ? number(locale, v, decimals) : none; };
    // With pace the figures run the other way: 5 m/s gives 3.3 and 2.5 m/s gives 6.7, so the row
    // for the maximum speed holds the smallest number.
    auto speed = [&](double v) { return when(d.hasSpeeds(), pace ? 1000.0 / v / 60.0 : v * kKmhSingle, 1); };
    const bool h = d.hasHeights();
    return {
        number(locale, d.getLength() / 1000.0, 3),
        d.hasTimes() ? overviewDuration(d.getTotalTime()) : none,
        when(h, d.getMaxHeight(), 1),
        when(h, d.getMinHeight(), 1),
        when(h, d.getAvgHeight(), 1),
        when(h, d.getAscent(), 0),
        when(h, d.getDescent(), 0),
        when(h, d.getMaxClimb() * 100.0, 1),
        when(h, d.getMaxDescent() * 100.0, 1),
        speed(d.getAvgSpeed()),
        speed(d.getMaxSpeed()),
        speed(d.getMinSpeed()),
        when(d.hasPulses(), d.getMinPulse(), 0),
        when(d.hasPulses(), d.getMaxPulse(), 0),
        when(d.hasPulses(), d.getAvgPulse(), 0),
        when(d.hasWatts(), d.getMinWatt(), 0),
        when(d.hasWatts(), d.getMaxWatt(), 0),
        when(d.hasWatts(), d.getAvgWatt(), 0),
        when(d.hasRPMs(), d.getMinRPM(), 0),
        when(d.hasRPMs(), d.getMaxRPM(), 0),
        when(d.hasRPMs(), d.getAvgRPM(), 0),
    };
}
