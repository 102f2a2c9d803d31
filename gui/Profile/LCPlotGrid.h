#pragma once
// The grid of the slope plot: before the grid lines, the plot area is tinted
// in rows of four pixels whose colour shows the slope at that height of the
// value axis.

#include <QColor>

#include <qcustomplot.h>

class LCPlotGrid : public QCPLayerable {
    Q_OBJECT
public:
    // On the background layer of the value axis' plot, below its grid lines.
    explicit LCPlotGrid(QCPAxis* valueAxis);

    // Colour of a slope in percent; climbs and descents look alike.
    static QColor bandColor(double slopePercent);

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
    QRect clipRect() const override;
    void draw(QCPPainter* painter) override;

private:
    QPointer<QCPAxis> m_axis;
};
