#pragma once
// Zooming of a profile plot: a stack of zoom rectangles over the plot's
// bottom and left axes, whose base is the ranges the plot shows when the
// zoomer is made (or setZoomBase is called). A rectangle dragged with the
// mouse zooms in while the zoomer is enabled. Whenever the zoomed part is
// smaller than the base in a direction, a scroll bar beside the plot area
// shows where it lies and pans it.

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QVector>

class QCustomPlot;
class QMouseEvent;
class QWidget;
class ScrollBar;

struct ScrollZoomerBar;

class ScrollZoomer : public QObject {
    Q_OBJECT
public:
    // Rectangles are (x lower, y lower, width, height) in axis units. With
    // doReplot the plot is replotted before its ranges become the base.
    explicit ScrollZoomer(QCustomPlot* plot, bool doReplot = true);
    ~ScrollZoomer() override;

    QCustomPlot* plot() const { return m_plot; }

    // Zoom stack.
    void setZoomBase(bool doReplot = true);
    QRectF zoomBase() const { return m_stack.isEmpty() ? QRectF() : m_stack.first(); }
    QRectF zoomRect() const { return m_stack.isEmpty() ? QRectF() : m_stack[m_index]; }
    int zoomRectIndex() const { return m_index; }
    const QVector<QRectF>& zoomStack() const { return m_stack; }
    // Zooms to the part of rect inside the base; a zoom to the rectangle shown
    // already does nothing.
    void zoom(const QRectF& rect);
    // Moves in the stack: 0 returns to the base, -1 one step back.
    void zoom(int offset);
    // Moves the zoomed part to a new lower left corner within the base.
    void move(double x, double y);

    // Mouse zooming (a dragged rectangle) on or off.
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }
    void setRubberBandPen(const QPen& pen);

    ScrollBar* horizontalBar() const;
    ScrollBar* verticalBar() const;
    void setHorizontalPolicy(Qt::ScrollBarPolicy policy);
    Qt::ScrollBarPolicy horizontalPolicy() const;
    void setVerticalPolicy(Qt::ScrollBarPolicy policy);
    Qt::ScrollBarPolicy verticalPolicy() const;
    // 0: at the axis the zoomer works on (bottom, left); 1: at the opposite one.
    void setHorizontalSide(int side);
    int horizontalSide() const;
    void setVerticalSide(int side);
    int verticalSide() const;

    virtual void setCorner(QWidget* corner);
    QWidget* corner() const { return m_corner; }

    // The space kept beside the plot for the bars.
    QMargins barMargins() const { return m_margins; }

signals:
    void zoomed(const QRectF& rect);

public slots:
    virtual void refreshScrollBars();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void rescale();
    virtual ScrollBar* barFor(Qt::Orientation orientation);
    virtual void placeScrollBars(const QRect& rect);

private slots:
    void scrollBarMoved(Qt::Orientation orientation, double min, double max);
    void rectAccepted(const QRect& rect, QMouseEvent* event);

private:
    bool needsBar(Qt::Orientation orientation) const;
    bool barShown(const ScrollZoomerBar* record) const;
    void growMargin(Qt::Orientation orientation, int side, int by);
    QRectF currentRanges() const;

    QPointer<QCustomPlot> m_plot;
    QWidget* m_corner = nullptr;
    ScrollZoomerBar* m_hBar = nullptr;
    ScrollZoomerBar* m_vBar = nullptr;
    QVector<QRectF> m_stack;
    int m_index = 0;
    bool m_enabled = true;
    QMargins m_margins;
};
