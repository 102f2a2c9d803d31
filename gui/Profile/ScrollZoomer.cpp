/*
 * Keeps a stack of zoom rectangles for a plot and brings axes, scroll bars and margins in line
 * with the current one. A dragged rectangle, a step in the stack or a pan changes the stack or its
 * index and then calls rescale, which sets both axis ranges, refreshes the bars and replots. A bar
 * moved by the user comes back through scrollBarMoved and move; the refresh that follows sets the
 * bars silently, so this does not loop. The event filter on the plot keeps the bars placed when it
 * is resized.
 */
#include "gui/Profile/ScrollZoomer.h"

#include "gui/Profile/ScrollBar.h"

#include <QChildEvent>
#include <QPen>
#include <QResizeEvent>

#include <qcustomplot.h>

#include <algorithm>

// The state of one direction. Policy and side live here and not in the bar, because the bar is
// made only when first needed and both can be set before that.
struct ScrollZoomerBar {
    ScrollBar* bar = nullptr;
    int side = 1;
    int policy = Qt::ScrollBarAsNeeded;
    // The side whose margin holds the room of the shown bar, -1 while hidden.
    int marginSide = -1;
};

ScrollZoomer::ScrollZoomer(QCustomPlot* plot, bool doReplot) : QObject(plot), m_plot(plot) {
    if (!plot) return;
    m_hBar = new ScrollZoomerBar;
    m_vBar = new ScrollZoomerBar;
    plot->installEventFilter(this);
    connect(plot->selectionRect(), &QCPSelectionRect::accepted, this, &ScrollZoomer::rectAccepted);
    // The plot only draws the rubber band; the zoom is ours (rectAccepted).
    plot->setSelectionRectMode(QCP::srmCustom);
    setZoomBase(doReplot);
}

ScrollZoomer::~ScrollZoomer() {
    // The filter goes first, so that deleting the corner and the bars does not come back here as
    // ChildRemoved events.
    if (m_plot) m_plot->removeEventFilter(this);
    delete m_corner;
    for (ScrollZoomerBar* record : {m_hBar, m_vBar})
        if (record) {
            delete record->bar;
            delete record;
        }
}

QRectF ScrollZoomer::currentRanges() const {
    if (!m_plot) return QRectF();
    const QCPRange x = m_plot->xAxis->range(), y = m_plot->yAxis->range();
    return QRectF(x.lower, y.lower, x.size(), y.size());
}

// Forgets the zoom history: the ranges shown now become the base and the single entry of the
// stack.
void ScrollZoomer::setZoomBase(bool doReplot) {
    if (!m_plot) return;
    if (doReplot) m_plot->replot();
    m_stack = {currentRanges()};
    m_index = 0;
    rescale();
}

// Zooming from the middle of the stack drops the steps above it: with base, A and B on the stack
// and A shown, a zoom to C leaves base, A and C. A rectangle wholly outside the base has an empty
// intersection and is ignored.
void ScrollZoomer::zoom(const QRectF& rect) {
    if (m_stack.isEmpty()) return;
    const QRectF zoomRect = zoomBase() & rect.normalized();
    if (zoomRect.isEmpty() || zoomRect == m_stack[m_index]) return;
    m_stack.resize(m_index + 1);
    m_stack.push_back(zoomRect);
    ++m_index;
    rescale();
    emit zoomed(zoomRect);
}

void ScrollZoomer::zoom(int offset) {
    if (m_stack.isEmpty()) return;
    // Offset 0 means the base, not "stay here"; other offsets stop at the ends of the stack, so -5
    // from index 2 gives 0.
    const int index = offset == 0 ? 0 : std::clamp(m_index + offset, 0, int(m_stack.size()) - 1);
    if (index == m_index) return;
    m_index = index;
    rescale();
    emit zoomed(zoomRect());
}

// The size stays and the corner is held back so that the far edge does not pass the base: in a
// base of 0 to 100, a part 20 wide asked to start at 95 starts at 80. The current stack entry is
// overwritten, so panning adds no zoom steps. No signal is sent from here; scrollBarMoved does
// that.
void ScrollZoomer::move(double x, double y) {
    if (m_stack.isEmpty()) return;
    const QRectF base = zoomBase();
    QRectF rect = m_stack[m_index];
    x = std::max(base.left(), std::min(x, base.right() - rect.width()));
    y = std::max(base.top(), std::min(y, base.bottom() - rect.height()));
    if (x == rect.left() && y == rect.top()) return;
    rect.moveTo(x, y);
    m_stack[m_index] = rect;
    rescale();
}

void ScrollZoomer::rescale() {
    if (!m_plot || m_stack.isEmpty()) return;
    const QRectF rect = zoomRect();
    // The rectangles are in axis units, so top() is the lower y value and bottom() the upper one.
    m_plot->xAxis->setRange(rect.left(), rect.right());
    m_plot->yAxis->setRange(rect.top(), rect.bottom());
    refreshScrollBars();
    m_plot->replot();
}

// Affects dragging with the mouse only; zoom and move called from code still work while this is
// off.
void ScrollZoomer::setEnabled(bool on) {
    m_enabled = on;
    if (m_plot) m_plot->setSelectionRectMode(on ? QCP::srmCustom : QCP::srmNone);
}

void ScrollZoomer::setRubberBandPen(const QPen& pen) {
    if (m_plot && m_plot->selectionRect()) m_plot->selectionRect()->setPen(pen);
}

void ScrollZoomer::rectAccepted(const QRect& rect, QMouseEvent*) {
    if (!m_enabled || !m_plot) return;
    // A rectangle without width or height (a click) changes nothing.
    const QRect pixels = rect.normalized();
    if (pixels.width() < 2 || pixels.height() < 2) return;
    const QCPAxis* x = m_plot->xAxis;
    const QCPAxis* y = m_plot->yAxis;
    const double x0 = x->pixelToCoord(pixels.left()), x1 = x->pixelToCoord(pixels.right());
    // Pixel rows count downwards, so the bottom row gives the lower y value. Taking minimum and
    // maximum afterwards keeps the rectangle normalized for an axis that runs the other way too.
    const double y0 = y->pixelToCoord(pixels.bottom()), y1 = y->pixelToCoord(pixels.top());
    zoom(QRectF(QPointF(std::min(x0, x1), std::min(y0, y1)), QPointF(std::max(x0, x1), std::max(y0, y1))));
}

ScrollBar* ScrollZoomer::horizontalBar() const { return m_hBar ? m_hBar->bar : nullptr; }
ScrollBar* ScrollZoomer::verticalBar() const { return m_vBar ? m_vBar->bar : nullptr; }

void ScrollZoomer::setHorizontalPolicy(Qt::ScrollBarPolicy policy) {
    if (m_hBar && m_hBar->policy != policy) {
        m_hBar->policy = policy;
        refreshScrollBars();
    }
}
Qt::ScrollBarPolicy ScrollZoomer::horizontalPolicy() const {
    return m_hBar ? Qt::ScrollBarPolicy(m_hBar->policy) : Qt::ScrollBarAsNeeded;
}
void ScrollZoomer::setVerticalPolicy(Qt::ScrollBarPolicy policy) {
    if (m_vBar && m_vBar->policy != policy) {
        m_vBar->policy = policy;
        refreshScrollBars();
    }
}
Qt::ScrollBarPolicy ScrollZoomer::verticalPolicy() const {
    return m_vBar ? Qt::ScrollBarPolicy(m_vBar->policy) : Qt::ScrollBarAsNeeded;
}
void ScrollZoomer::setHorizontalSide(int side) {
    if (m_hBar && m_hBar->side != side) {
        m_hBar->side = side;
        refreshScrollBars();
    }
}
int ScrollZoomer::horizontalSide() const { return m_hBar ? m_hBar->side : 1; }
void ScrollZoomer::setVerticalSide(int side) {
    if (m_vBar && m_vBar->side != side) {
        m_vBar->side = side;
        refreshScrollBars();
    }
}
int ScrollZoomer::verticalSide() const { return m_vBar ? m_vBar->side : 1; }

ScrollBar* ScrollZoomer::barFor(Qt::Orientation orientation) {
    ScrollZoomerBar* record = orientation == Qt::Horizontal ? m_hBar : m_vBar;
    if (!record) return nullptr;
    if (!record->bar) {
        record->bar = new ScrollBar(orientation, m_plot);
        // Hidden explicitly, so that showing the plot does not bring the bar up with it;
        // refreshScrollBars decides when it appears.
        record->bar->hide();
        connect(record->bar, qOverload<Qt::Orientation, double, double>(&ScrollBar::valueChanged), this,
                &ScrollZoomer::scrollBarMoved);
    }
    return record->bar;
}

// The policy decides first; with the as-needed policy a bar is due as soon as the zoomed part
// leaves out something of the base at either end.
bool ScrollZoomer::needsBar(Qt::Orientation orientation) const {
    const ScrollZoomerBar* record = orientation == Qt::Horizontal ? m_hBar : m_vBar;
    if (!record || record->policy == Qt::ScrollBarAlwaysOff) return false;
    if (record->policy == Qt::ScrollBarAlwaysOn) return true;
    const QRectF base = zoomBase(), rect = zoomRect();
    if (orientation == Qt::Horizontal) return rect.left() > base.left() || rect.right() < base.right();
    return rect.top() > base.top() || rect.bottom() < base.bottom();
}

// The bars are judged by their own shown state, not by whether the window is
// on screen: the charts are built before their window is shown.
bool ScrollZoomer::barShown(const ScrollZoomerBar* record) const {
    return record && record->bar && !record->bar->isHidden();
}

// A negative amount gives room back. Side 1 is the top for a horizontal bar and the right for a
// vertical one. Automatic margins are switched off, as the layout would otherwise work out its own
// and ignore these.
void ScrollZoomer::growMargin(Qt::Orientation orientation, int side, int by) {
    if (orientation == Qt::Horizontal) {
        if (side == 1)
            m_margins.setTop(m_margins.top() + by);
        else
            m_margins.setBottom(m_margins.bottom() + by);
    } else {
        if (side == 1)
            m_margins.setRight(m_margins.right() + by);
        else
            m_margins.setLeft(m_margins.left() + by);
    }
    m_plot->plotLayout()->setAutoMargins(QCP::msNone);
    m_plot->plotLayout()->setMargins(m_margins);
}

void ScrollZoomer::refreshScrollBars() {
    if (!m_plot || m_stack.isEmpty()) return;
    for (const Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
        ScrollZoomerBar* record = o == Qt::Horizontal ? m_hBar : m_vBar;
        const QRectF base = zoomBase(), rect = zoomRect();
        if (needsBar(o)) {
            ScrollBar* bar = barFor(o);
            bar->setPalette(m_plot->palette());
            if (o == Qt::Horizontal) {
                // The base must be set before the slider, since moveSlider scales the visible
                // range by the base width.
                bar->setBase(base.left(), base.right());
                bar->moveSlider(rect.left(), rect.right());
            } else {
                bar->setBase(base.top(), base.bottom());
                bar->moveSlider(rect.top(), rect.bottom());
            }
            // Margins change only when the bar appears or switches sides, so repeated refreshes do
            // not add up. For a bar 16 pixels thick that goes from side 0 to side 1, the bottom
            // margin loses 16 and the top margin gains 16.
            if (record->marginSide != record->side) {
                if (record->marginSide >= 0) growMargin(o, record->marginSide, -bar->thickness());
                growMargin(o, record->side, bar->thickness());
                record->marginSide = record->side;
            }
            bar->show();
        } else if (barShown(record)) {
            record->bar->hide();
            if (record->marginSide >= 0) growMargin(o, record->marginSide, -record->bar->thickness());
            record->marginSide = -1;
        }
    }
    // With both bars up, a square is left where they meet; a plain filled widget covers it unless
    // setCorner supplied another.
    if (barShown(m_hBar) && barShown(m_vBar)) {
        if (!m_corner) {
            m_corner = new QWidget(m_plot);
            m_corner->setPalette(m_plot->palette());
            m_corner->setAutoFillBackground(true);
        }
        m_corner->show();
    } else if (m_corner) {
        m_corner->hide();
    }
    placeScrollBars(m_plot->rect());
}

// In a plot of 400 by 300 with both bars 16 thick and on side 1, the horizontal bar lies at 0, 0
// and is 383 wide, the vertical one at 383, 16 and is 284 high, and the corner fills the 16 by 16
// square at 383, 0. On side 0 the horizontal bar starts at row 299 - 16 + 1 = 284.
void ScrollZoomer::placeScrollBars(const QRect& rect) {
    const bool hShown = barShown(m_hBar), vShown = barShown(m_vBar);
    const int h = horizontalBar() ? horizontalBar()->thickness() : 0;
    const int v = verticalBar() ? verticalBar()->thickness() : 0;
    const bool hOnTop = m_hBar && m_hBar->side == 1;
    const bool vOnLeft = m_vBar && m_vBar->side == 0;
    if (hShown) {
        const int left = rect.left() + (vShown && vOnLeft ? v : 0);
        const int top = hOnTop ? rect.top() : rect.bottom() - h + 1;
        const int width = rect.width() - (vShown ? v + 1 : 0);
        m_hBar->bar->setGeometry(left, top, width, h);
    }
    if (vShown) {
        const int left = vOnLeft ? rect.left() : rect.right() - v;
        const int top = rect.top() + (hShown && hOnTop ? h : 0);
        const int height = rect.height() - (hShown ? h : 0);
        m_vBar->bar->setGeometry(left, top, v, height);
    }
    if (hShown && vShown && m_corner)
        m_corner->setGeometry(m_vBar->bar->geometry().x(), m_hBar->bar->geometry().y(), v, h);
}

// The lower end alone is enough, because move keeps the size of the zoomed part. The other
// direction is passed on unchanged.
void ScrollZoomer::scrollBarMoved(Qt::Orientation orientation, double min, double) {
    const QRectF rect = zoomRect();
    if (orientation == Qt::Horizontal)
        move(min, rect.top());
    else
        move(rect.left(), min);
    emit zoomed(zoomRect());
}

// The zoomer takes the widget over: it is deleted when replaced or when the zoomer goes. A null
// corner removes the present one, and the refresh makes a plain one again if both bars are shown.
void ScrollZoomer::setCorner(QWidget* corner) {
    if (corner == m_corner || !m_plot) return;
    delete m_corner;
    m_corner = corner;
    if (corner && corner->parent() != m_plot) {
        corner->setParent(m_plot);
        corner->setGeometry(0, 0, corner->width(), corner->height());
        corner->hide();
    }
    refreshScrollBars();
}

bool ScrollZoomer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_plot) {
        if (event->type() == QEvent::Resize) {
            const QSize size = static_cast<QResizeEvent*>(event)->size();
            placeScrollBars(QRect(QPoint(0, 0), size));
        } else if (event->type() == QEvent::ChildRemoved) {
            // A bar or corner that was deleted or taken out of the plot elsewhere is forgotten
            // here, so that it is not used or deleted again. The pointer is only compared, since
            // the child may already be half destroyed.
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child == m_corner) m_corner = nullptr;
            for (ScrollZoomerBar* record : {m_hBar, m_vBar})
                if (record && child == record->bar) {
                    record->bar = nullptr;
                    record->marginSide = -1;
                }
        }
    }
    return QObject::eventFilter(watched, event);
}
