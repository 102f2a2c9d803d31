#pragma once
// A slider coupled with a spin box for sizes on the property pages: the spin
// box shows the value, the slider runs over 100 positions, linearly or
// (logScale) finer near the minimum. Configured through the properties
// "min", "max" and "logScale"; every change of the value emits valueChanged.

#include <QWidget>

class QSlider;
class QSpinBox;

class WinSliderEx : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int min READ minimum WRITE setMinimum)
    Q_PROPERTY(int max READ maximum WRITE setMaximum)
    Q_PROPERTY(bool logScale READ logScale WRITE setLogScale)
    Q_PROPERTY(int ival READ value WRITE setValue)
public:
    explicit WinSliderEx(QWidget* parent = nullptr);

    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    bool logScale() const { return logScale_; }
    int value() const { return value_; }
    void setMinimum(int minimum) { setRange(minimum, maximum_); }
    void setMaximum(int maximum) { setRange(minimum_, maximum); }
    // A maximum below the minimum is raised to it; the value is clamped.
    void setRange(int minimum, int maximum);
    void setLogScale(bool on);

    QSlider* slider() const { return slider_; }
    QSpinBox* spinBox() const { return spinBox_; }

public slots:
    // Clamped to the range; emits valueChanged when the value changes.
    void setValue(int value);

signals:
    void valueChanged(int value);

private:
    static constexpr int kLastPosition = 99;
    int positionOf(int value) const;
    int valueAt(int position) const;
    void showPosition();

    QSlider* slider_;
    QSpinBox* spinBox_;
    int minimum_ = 0;
    int maximum_ = 99;
    int value_ = 0;
    bool logScale_ = false;
    bool showing_ = false;
};
