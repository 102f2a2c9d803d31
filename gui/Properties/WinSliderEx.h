#pragma once
// A slider coupled with a spin box for sizes and lengths on the property
// pages. The spin box shows the value; the slider runs over the positions 0
// to 99, linearly or (logScale) finer near the minimum, where the mapping
// depends on the widget's width: near the minimum one slider step changes the
// value by about width / 99. Every change of the value, by the user or by a
// program call, reaches listeners as one complete drag: sliderPressed,
// sliderMoved, valueChanged, sliderReleased.

#include "ui_GUI_SliderEx.h"

#include <QVariant>
#include <QWidget>

class WinSliderEx : public QWidget, public Ui::GUI_SliderEx {
    Q_OBJECT
    Q_PROPERTY(int min READ minimum)
    Q_PROPERTY(int max READ maximum)
    Q_PROPERTY(bool logScale READ logScale)
    Q_PROPERTY(int ival READ value)
public:
    static constexpr int kLastPosition = 99;

    explicit WinSliderEx(QWidget* parent = nullptr, Qt::WindowFlags f = {});

    // Configures the widget from its forms: "max", "min", "ival" and
    // "logScale" (names compared exactly). Any other name changes nothing and
    // gives false.
    virtual bool setProperty(const char* name, const QVariant& value);

    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    bool logScale() const { return logScale_; }
    int value() const { return value_; }
    // The slider position the widget last set or handled.
    int sliderPosition() const { return position_; }
    // A maximum below the minimum is raised to it; the value is clamped.
    void setRange(int minimum, int maximum);
    void setLogScale(bool on);

    // The slider position showing value, and the value at a slider position,
    // for the widget's current width.
    int positionOf(int value) const;
    int valueAt(int position) const;

public slots:
    // Clamped to the range; nothing happens when the value stays the same.
    virtual void setValue(int value);

signals:
    void valueChanged(int value);
    void sliderPressed();
    void sliderMoved(int value);
    void sliderReleased();

protected slots:
    void slotValueChangedSlider(int position);
    void slotSliderMoved(int position);
    void slotValueChangedSpinbox(int value);
    void slotSliderPressed() {}
    void slotSliderReleased() {}

private:
    // Width over range of the log mapping; 1 is the linear mapping.
    double widthRatio() const;

    int minimum_ = 0;
    int maximum_ = 99;
    int value_ = 0;
    int position_ = 0;
    bool logScale_ = false;
};
