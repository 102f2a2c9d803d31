#pragma once
// A curve of the profile plots. Over a height profile it can fill the area
// below each segment in a colour that shows the segment's slope, and it
// writes vertical labels (names of points on the line) onto the plot.
//
// A line denser than the pixels it spans is drawn per pixel column: where the
// line enters the column, its lowest and highest value in it (in the order
// they come) and where it leaves. Every pixel row the full line crosses in a
// column is crossed there too, so the picture is that of every segment, while
// the work per replot follows the plot's width once the points are found.

#include <QColor>
#include <QString>
#include <QVector>

#include <qcustomplot.h>

struct ProfileCurveLabel {
    double x = 0.0;  // in the units of the plot's x axis
    QString text;
};

class ProfileCurve : public QCPGraph {
    Q_OBJECT
public:
    ProfileCurve(QCPAxis* keyAxis, QCPAxis* valueAxis, const QString& title = QString());

    void setSlopeFill(bool on) { m_slopeFill = on; }
    bool slopeFill() const { return m_slopeFill; }
    void addLabel(double x, const QString& text) { m_labels.push_back({x, text}); }
    void clearLabels() { m_labels.clear(); }
    const QVector<ProfileCurveLabel>& labels() const { return m_labels; }

    // Colour of a segment's fill for its slope in percent: green when flat,
    // through yellow to red at 10 %; descents look like flat ground.
    static QColor fillColor(double slopePercent);

protected:
    void draw(QCPPainter* painter) override;

private:
    void drawSlopeFill(QCPPainter* painter) const;
    // A line with more points than pixel columns drawn column by column;
    // false when the base class must draw it (few points, scatter symbols,
    // a fill, a selection).
    bool drawDenseLine(QCPPainter* painter);
    void drawLabels(QCPPainter* painter) const;

    QVector<ProfileCurveLabel> m_labels;
    bool m_slopeFill = false;
};
