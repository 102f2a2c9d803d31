#pragma once
// The axis labels of the profile plots: numbers with a number of decimals
// and a suffix in the user's locale, or on the time axis the minutes as
// hours:minutes:seconds of the whole tour (a tour of more than a day counts
// on, "25:00:00").

#include <QString>

#include <qcustomplot.h>

class NTimeScaleDraw : public QCPAxisTicker {
public:
    NTimeScaleDraw(bool timeMode, int precision, const QString& suffix);

    void setTimeMode(bool on) { m_timeMode = on; }
    bool timeMode() const { return m_timeMode; }
    void setPrecision(int precision) { m_precision = precision; }
    int precision() const { return m_precision; }
    void setSuffix(const QString& suffix) { m_suffix = suffix; }
    QString suffix() const { return m_suffix; }
    // Decimals for a visible range (width or height in axis units).
    void setPrecisionForRange(double range);

    // The label of a value (minutes in time mode).
    QString label(double value) const;

protected:
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;

private:
    bool m_timeMode;
    int m_precision;
    QString m_suffix;
};
