#pragma once
// A scroll bar over a range of doubles: the slider's million integer
// positions stand for the base range, its value for the middle of the
// visible part and its page step for the visible width. A vertical bar is
// reversed, so that its top stands for the high end of a value axis.

#include <QScrollBar>

class ScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit ScrollBar(QWidget* parent = nullptr);
    explicit ScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);
    ScrollBar(double minBase, double maxBase, Qt::Orientation orientation, QWidget* parent = nullptr);

    void setReversed(bool reversed);
    bool isReversed() const { return m_reversed; }
    double baseMin() const { return m_baseMin; }
    double baseMax() const { return m_baseMax; }
    double visibleMin() const;
    double visibleMax() const;
    // The style's scroll-bar extent in pixels.
    int thickness() const;

    static constexpr int kTicks = 1000000;

public slots:
    virtual void setBase(double min, double max);
    // Sets the visible range without emitting signals.
    virtual void moveSlider(double min, double max);

signals:
    void sliderMoved(Qt::Orientation orientation, double min, double max);
    void valueChanged(Qt::Orientation orientation, double min, double max);

private slots:
    void catchValueChanged(int value);
    void catchSliderMoved(int value);

private:
    void setup();
    int toTick(double value) const;
    double fromTick(int tick) const;
    void visibleRange(int value, double& min, double& max) const;

    bool m_reversed = false;
    double m_baseMin = 0.0;
    double m_baseMax = 1.0;
};
