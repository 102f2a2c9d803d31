/*
 * Lets the user drag a vertical line with a text at its top across a plot. The plot's mouse
 * signals drive it: a left press inside the axis rect sets m_active, moves count while it is set,
 * and the release clears it. follow() places both items, showBand() shows or hides them, and
 * appended and moved pass the pixel position on to listeners.
 */
#include "gui/Profile/ProfilePicker.h"

#include "gui/Profile/NQwtPlot.h"
#include "gui/Profile/NTimeScaleDraw.h"

namespace {

const QString kLayer = QStringLiteral("picker");

// Creates the layer on first use; further pickers on the same plot share it. Buffered mode gives
// it its own paint buffer, so it can be replotted without drawing the curves again.
QCPLayer* pickerLayer(QCustomPlot* plot) {
    QCPLayer* layer = plot->layer(kLayer);
    if (!layer) {
        plot->addLayer(kLayer, plot->layer(QStringLiteral("overlay")), QCustomPlot::limBelow);
        layer = plot->layer(kLayer);
        layer->setMode(QCPLayer::lmBuffered);
    }
    return layer;
}

}  // namespace

ProfilePicker::ProfilePicker(NQwtPlot* plot) : QObject(plot), m_plot(plot) {
    QCPLayer* layer = pickerLayer(plot);
    m_line = new QCPItemStraightLine(plot);
    m_line->setLayer(layer);
    m_line->setClipToAxisRect(true);
    m_line->setSelectable(false);
    m_tracker = new QCPItemText(plot);
    m_tracker->setLayer(layer);
    m_tracker->setSelectable(false);
    m_tracker->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Height is a ratio of the axis rect, so y = 0 keeps the text at the upper edge whatever the
    // value axis shows.
    m_tracker->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
    setRubberBandPen(QPen(Qt::darkBlue));
    showBand(false);
    connect(plot, &NQwtPlot::mousePressed, this, &ProfilePicker::press);
    connect(plot, &NQwtPlot::mouseMoved, this, &ProfilePicker::move);
    connect(plot, &NQwtPlot::mouseReleased, this, &ProfilePicker::release);
}

// The plot deletes its items when it goes first; the picker itself never
// touches a plot that is being destroyed.
ProfilePicker::~ProfilePicker() {
    // The plot owns the items, so a picker deleted earlier has to remove them or they would stay
    // on the plot.
    for (QCPAbstractItem* item :
         {static_cast<QCPAbstractItem*>(m_line.data()), static_cast<QCPAbstractItem*>(m_tracker.data())})
        if (item && item->parentPlot()) item->parentPlot()->removeItem(item);
}

void ProfilePicker::setEnabled(bool on) {
    m_enabled = on;
    // Switching off during a drag ends it at once; the moves and the release that follow are then
    // ignored.
    if (!on && m_active) {
        m_active = false;
        showBand(false);
    }
}

void ProfilePicker::setRubberBandPen(const QPen& pen) {
    if (m_line) m_line->setPen(pen);
    if (m_tracker) m_tracker->setColor(pen.color());
}

void ProfilePicker::press(QPoint position, Qt::MouseButton button, Qt::MouseButtons) {
    if (!m_enabled || button != Qt::LeftButton || !m_plot) return;
    if (!m_plot->axisRect()->rect().contains(position)) return;
    m_active = true;
    // Placed before it is shown, so the replot in showBand() does not draw the line at its
    // previous position.
    follow(position);
    showBand(true);
    emit appended(position);
}

void ProfilePicker::move(QPoint position, Qt::MouseButton, Qt::MouseButtons buttons) {
    // Tests the held buttons because a move event has no changed button. A drag that began inside
    // the axis rect goes on outside it.
    if (!m_active || !(buttons & Qt::LeftButton)) return;
    follow(position);
    emit moved(position);
}

void ProfilePicker::release(QPoint, Qt::MouseButton button, Qt::MouseButtons) {
    if (!m_active || button != Qt::LeftButton) return;
    m_active = false;
    showBand(false);
}

void ProfilePicker::follow(const QPoint& position) {
    if (!m_plot || !m_line || !m_tracker) return;
    const double x = m_plot->xAxis->pixelToCoord(position.x());
    // A straight line item runs on without end through its two points, so any two different
    // heights at the same x give a line over the full plot height.
    m_line->point1->setCoords(x, 0.0);
    m_line->point2->setCoords(x, 1.0);
    auto* ticker = dynamic_cast<NTimeScaleDraw*>(m_plot->xAxis->ticker().data());
    m_tracker->setText(ticker ? ticker->label(x) : QLocale().toString(x, 'f', 2));
    m_tracker->position->setCoords(x, 0.0);
}

void ProfilePicker::showBand(bool on) {
    if (!m_plot || !m_line || !m_tracker) return;
    m_line->setVisible(on);
    m_tracker->setVisible(on);
    if (QCPLayer* layer = m_plot->layer(kLayer)) layer->replot();
}
