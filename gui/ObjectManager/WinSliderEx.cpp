/*
 * Couples a slider and a spin box to one integer, value_, which is the only state that counts.
 * Input from either control goes through setValue, which clamps it, updates both controls and
 * emits valueChanged once per real change. The slider runs over fixed positions that are converted
 * to and from the value range.
 */
#include "gui/ObjectManager/WinSliderEx.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

WinSliderEx::WinSliderEx(QWidget* parent)
    : QWidget(parent), slider_(new QSlider(Qt::Horizontal, this)), spinBox_(new QSpinBox(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(slider_, 1);
    layout->addWidget(spinBox_);
    slider_->setRange(0, kLastPosition);
    spinBox_->setRange(minimum_, maximum_);
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        if (!showing_) setValue(valueAt(position));
    });
    connect(spinBox_, qOverload<int>(&QSpinBox::valueChanged), this, &WinSliderEx::setValue);
}

void WinSliderEx::setRange(int minimum, int maximum) {
    maximum = std::max(maximum, minimum);
    if (minimum == minimum_ && maximum == maximum_) return;
    minimum_ = minimum;
    maximum_ = maximum;
    {
        // The spin box clamps its own value to the new range; blocked, it leaves the change to the
        // setValue call below, which also tells the listeners.
        const QSignalBlocker block(spinBox_);
        spinBox_->setRange(minimum_, maximum_);
    }
    const int clamped = std::clamp(value_, minimum_, maximum_);
    if (clamped != value_)
        setValue(clamped);
    else
        showPosition();
}

void WinSliderEx::setLogScale(bool on) {
    if (on == logScale_) return;
    logScale_ = on;
    // Only the handle moves; the value stays and nothing is emitted.
    showPosition();
}

void WinSliderEx::setValue(int value) {
    value = std::clamp(value, minimum_, maximum_);
    if (value == value_) return;
    value_ = value;
    {
        const QSignalBlocker block(spinBox_);
        spinBox_->setValue(value_);
    }
    showPosition();
    emit valueChanged(value_);
}

int WinSliderEx::positionOf(int value) const {
    const double range = maximum_ - minimum_;
    if (range <= 0 || value <= minimum_) return 0;
    if (value >= maximum_) return kLastPosition;
    double x = (value - minimum_) / range;
    // The square root here and the square in valueAt undo each other. In a range of 0 to 100, the
    // value 25 sits near the middle of the slider, which gives small values more room.
    if (logScale_) x = std::sqrt(x);
    return std::clamp(static_cast<int>(x * kLastPosition), 0, kLastPosition);
}

int WinSliderEx::valueAt(int position) const {
    if (position <= 0) return minimum_;
    if (position >= kLastPosition) return maximum_;
    double t = static_cast<double>(position) / kLastPosition;
    if (logScale_) t *= t;
    return std::clamp(minimum_ + static_cast<int>(t * (maximum_ - minimum_)), minimum_, maximum_);
}

void WinSliderEx::showPosition() {
    // Both conversions cut off fractions, so reading the position back could change value_; the
    // flag makes the slider's handler ignore this move.
    showing_ = true;
    slider_->setValue(positionOf(value_));
    showing_ = false;
}
