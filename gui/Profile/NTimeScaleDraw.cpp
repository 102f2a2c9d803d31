/*
 * Both the axis ticks and direct callers get their text from label(), so a value reads the same
 * wherever it is shown. Precision and suffix play no part in time mode.
 */
#include "gui/Profile/NTimeScaleDraw.h"

#include <QLocale>

#include <cmath>

NTimeScaleDraw::NTimeScaleDraw(bool timeMode, int precision, const QString& suffix)
    : m_timeMode(timeMode), m_precision(precision), m_suffix(suffix) {}

// A range of exactly 7.0 already gets one decimal; zero, negative or NaN ranges end at four.
void NTimeScaleDraw::setPrecisionForRange(double range) {
    // The thresholds are kept in single precision.
    if (range > 7.0)
        m_precision = 0;
    else if (range > double(0.7f))
        m_precision = 1;
    else if (range > double(0.07f))
        m_precision = 2;
    else if (range > double(0.007f))
        m_precision = 3;
    else
        m_precision = 4;
}

QString NTimeScaleDraw::label(double value) const {
    if (!m_timeMode) return QLocale().toString(value, 'f', m_precision) + m_suffix;
    const double seconds = std::trunc(value * 60.0);
    if (!std::isfinite(seconds)) return QString();
    // Hours of the whole tour: the label does not wrap at a day.
    const double total = std::fabs(seconds);
    // Capped before the cast, as converting a double beyond qint64's range is undefined. A value
    // of 75.5 minutes gives 4530 seconds, "01:15:30".
    const qint64 s = total < 9.0e15 ? qint64(total) : qint64(9.0e15);
    return QString::asprintf("%s%02lld:%02lld:%02lld", seconds < 0 ? "-" : "", s / 3600, (s / 60) % 60,
                             s % 60);
}

QString NTimeScaleDraw::getTickLabel(double tick, const QLocale&, QChar, int) { return label(tick); }
