/*
 * Maps a range of doubles onto the integer positions of a Qt scroll bar and back. moveSlider turns
 * a visible range into page step and value, and visibleRange does the reverse; both depend on the
 * base range and the reversed flag. A movement by the user leaves as a signal carrying doubles,
 * while moveSlider, setBase and setReversed stay silent, so an owner can set the bar from its own
 * state without hearing an echo.
 */
#include "gui/Profile/ScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

#include <cmath>

ScrollBar::ScrollBar(QWidget* parent) : QScrollBar(parent) { setup(); }

ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {
    setup();
}

ScrollBar::ScrollBar(double minBase, double maxBase, Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {
    setup();
    setBase(minBase, maxBase);
    moveSlider(minBase, maxBase);
}

void ScrollBar::setup() {
    m_reversed = orientation() == Qt::Vertical;
    m_baseMin = 0.0;
    m_baseMax = 1.0;
    moveSlider(m_baseMin, m_baseMax);
    connect(this, &QAbstractSlider::sliderMoved, this, &ScrollBar::catchSliderMoved);
    connect(this, &QAbstractSlider::valueChanged, this, &ScrollBar::catchValueChanged);
}

int ScrollBar::toTick(double value) const {
    const double width = m_baseMax - m_baseMin;
    if (!(width != 0.0)) return 0;
    // A value that is no number fails the comparison below and so also ends at -2 * kTicks.
    const double tick = (value - m_baseMin) / width * kTicks;
    // Values far outside the base stay within what an int holds.
    if (!(tick > -2.0 * kTicks)) return -2 * kTicks;
    if (tick > 2.0 * kTicks) return 2 * kTicks;
    return int(tick);
}

double ScrollBar::fromTick(int tick) const {
    return m_baseMin + (m_baseMax - m_baseMin) * double(tick) / kTicks;
}

void ScrollBar::visibleRange(int value, double& min, double& max) const {
    if (m_reversed) value = kTicks - value;
    const int half = pageStep() / 2;
    min = fromTick(value - half);
    max = fromTick(value + half);
}

double ScrollBar::visibleMin() const {
    double min = 0.0, max = 0.0;
    visibleRange(value(), min, max);
    return min;
}

double ScrollBar::visibleMax() const {
    double min = 0.0, max = 0.0;
    visibleRange(value(), min, max);
    return max;
}

// With base 0 to 10 and a visible part of 2 to 4, the page step becomes 200000, the limits 100000
// and 900000, and the value 300000, or 700000 when reversed. Limits half a page from either end
// keep the visible part inside the base.
void ScrollBar::moveSlider(double min, double max) {
    const double width = m_baseMax - m_baseMin;
    double w = width != 0.0 ? std::round((max - min) / width * kTicks) : 0.0;
    if (!(w >= 0.0)) w = 0.0;  // reversed or no number
    const int ticks = w > kTicks ? kTicks : int(w);
    int middle = toTick(min + (max - min) / 2.0);
    if (m_reversed) middle = kTicks - middle;

    const bool blocked = blockSignals(true);
    setRange(ticks / 2, kTicks - ticks / 2);
    setSingleStep(std::max(1, ticks / 200));
    setPageStep(ticks);
    setValue(middle);
    blockSignals(blocked);
    // Repaint at the new position without telling anyone.
    sliderChange(QAbstractSlider::SliderValueChange);
}

// The slider keeps its tick, so the visible part keeps its share of the base and not its values: 2
// to 4 of 0 to 10 becomes 20 to 40 of 0 to 100.
void ScrollBar::setBase(double min, double max) {
    if (min == m_baseMin && max == m_baseMax) return;
    double visMin = 0.0, visMax = 0.0;
    m_baseMin = min;
    m_baseMax = max;
    visibleRange(value(), visMin, visMax);
    moveSlider(visMin, visMax);
}

// The flag changes before the range is read, so the slider stays in place and the range it stands
// for is mirrored.
void ScrollBar::setReversed(bool reversed) {
    if (m_reversed == reversed) return;
    m_reversed = reversed;
    double visMin = 0.0, visMax = 0.0;
    visibleRange(value(), visMin, visMax);
    moveSlider(visMin, visMax);
}

int ScrollBar::thickness() const {
    QStyleOptionSlider option;
    option.initFrom(this);
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, &option, this);
}

void ScrollBar::catchValueChanged(int value) {
    double min = 0.0, max = 0.0;
    visibleRange(value, min, max);
    emit valueChanged(orientation(), min, max);
}

void ScrollBar::catchSliderMoved(int value) {
    double min = 0.0, max = 0.0;
    visibleRange(value, min, max);
    emit sliderMoved(orientation(), min, max);
}
