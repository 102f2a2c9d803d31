/*
 * Keeps one integer value in step between a spin box and a slider with a fixed number of
 * positions. Input from either control, and range changes too, end in setValue(), which clamps,
 * stores and announces the value. value_ and position_ are stored before the controls are set, so
 * the signals the controls send back stop at the equality checks. positionOf() and valueAt()
 * convert between the two scales but truncate, so a round trip can end one step lower.
 */
#include "gui/Properties/WinSliderEx.h"

#include <algorithm>
#include <cmath>
#include <cstring>

WinSliderEx::WinSliderEx(QWidget* parent, Qt::WindowFlags f) : QWidget(parent, f) {
    setupUi(this);
    connect(slider, &QSlider::valueChanged, this, &WinSliderEx::slotValueChangedSlider);
    connect(slider, &QSlider::sliderPressed, this, &WinSliderEx::slotSliderPressed);
    connect(slider, &QSlider::sliderMoved, this, &WinSliderEx::slotSliderMoved);
    connect(slider, &QSlider::sliderReleased, this, &WinSliderEx::slotSliderReleased);
    connect(spinBox, qOverload<int>(&QSpinBox::valueChanged), this, &WinSliderEx::slotValueChangedSpinbox);
    spinBox->setRange(minimum_, maximum_);
    spinBox->setValue(0);
    slider->setValue(0);
}

bool WinSliderEx::setProperty(const char* name, const QVariant& value) {
    if (!name) return false;
    if (std::strcmp(name, "max") == 0)
        setRange(minimum_, value.toInt());
    else if (std::strcmp(name, "min") == 0)
        setRange(value.toInt(), maximum_);
    else if (std::strcmp(name, "ival") == 0)
        setValue(value.toInt());
    else if (std::strcmp(name, "logScale") == 0)
        setLogScale(value.toBool());
    else
        return false;
    return true;
}

double WinSliderEx::widthRatio() const {
    // With a width of 200 and a range of 1000 this is 0.2. An empty range would divide by zero, so
    // both callers return before asking for it.
    return static_cast<double>(width()) / (static_cast<double>(maximum_) - minimum_);
}

int WinSliderEx::positionOf(int value) const {
    if (value <= minimum_) return 0;
    if (value >= maximum_) return kLastPosition;
    const long long range = static_cast<long long>(maximum_) - minimum_;
    long long position;
    const double d = widthRatio();
    if (!logScale_ || d == 1.0) {
        // For 0 to 1000 the value 500 gives 500 * 99 / 1000 = 49. The 64-bit product cannot
        // overflow for int limits.
        position = (static_cast<long long>(value) - minimum_) * kLastPosition / range;
    } else {
        const double x = (static_cast<double>(value) - minimum_) / range;
        // Solves the quadratic used in valueAt() for t. With d = 0.2 and a range of 0 to 1000, the
        // value 250 gives x = 0.25, e = 0.917 and position 44, where the linear scale has 24. The
        // tiny summand keeps rounding from pushing the root's argument below zero.
        const double e = std::sqrt(4.0 * (1.0 - d) * x + d * d + 1e-7);
        const double p = (e - d) / (2.0 - 2.0 * d) * kLastPosition;
        if (!std::isfinite(p)) return 0;
        // Clamped while still a double, because converting a double outside the integer's range is
        // undefined.
        position = static_cast<long long>(std::clamp(p, -1.0, kLastPosition + 1.0));
    }
    return static_cast<int>(std::clamp<long long>(position, 0, kLastPosition));
}

int WinSliderEx::valueAt(int position) const {
    if (position <= 0) return minimum_;
    if (position >= kLastPosition) return maximum_;
    const long long range = static_cast<long long>(maximum_) - minimum_;
    // Every position of an empty range is the minimum (the log mapping would
    // multiply an infinite ratio by zero).
    if (range == 0) return minimum_;
    long long value;
    if (!logScale_) {
        value = position * range / kLastPosition + minimum_;
    } else {
        const double t = static_cast<double>(position) / kLastPosition;
        const double d = widthRatio();
        // With d = 0.2 and a range of 0 to 1000, position 44 gives t = 0.444 and the value 246.
        const double v = minimum_ + range * (t * t + d * (t - t * t));
        value = static_cast<long long>(
            std::clamp(v, static_cast<double>(minimum_), static_cast<double>(maximum_)));
    }
    return static_cast<int>(std::clamp<long long>(value, minimum_, maximum_));
}

void WinSliderEx::setValue(int v) {
    v = std::clamp(v, minimum_, maximum_);
    if (v == value_) return;
    value_ = v;
    // The spin box's and slider's own signals come back through the slots,
    // which then find nothing changed.
    if (spinBox->value() != v) spinBox->setValue(v);
    const int p = positionOf(v);
    if (p != position_) {
        position_ = p;
        slider->setValue(p);
    }
    emit sliderPressed();
    emit sliderMoved(v);
    emit valueChanged(v);
    emit sliderReleased();
}

void WinSliderEx::slotValueChangedSlider(int position) {
    if (position == position_) return;
    position_ = position;
    // The value may map back to a neighbouring position; the slider snaps there.
    setValue(valueAt(position));
}

void WinSliderEx::slotSliderMoved(int position) { slotValueChangedSlider(position); }

void WinSliderEx::slotValueChangedSpinbox(int value) { setValue(value); }

void WinSliderEx::setRange(int minimum, int maximum) {
    maximum = std::max(maximum, minimum);
    if (minimum == minimum_ && maximum == maximum_) return;
    // Stored before the spin box learns the range: going from 0..99 to 0..50 at value 80 makes it
    // jump to 50 and call setValue() at once, which must already clamp and map by the new limits.
    minimum_ = minimum;
    maximum_ = maximum;
    spinBox->setRange(minimum_, maximum_);
    const int c = std::clamp(value_, minimum_, maximum_);
    // Without updating the remembered position, so the slider's change
    // arrives like a move by the user.
    slider->setValue(positionOf(c));
    setValue(c);
}

void WinSliderEx::setLogScale(bool on) {
    if (on == logScale_) return;
    logScale_ = on;
    slider->setValue(positionOf(value_));
}
