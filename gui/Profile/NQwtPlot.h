#pragma once
// A profile plot: a QCustomPlot that tells of every mouse press, move and
// release over it with the position and the buttons, before its own
// handling (the zoomer's rubber band) runs.

#include <qcustomplot.h>

class NQwtPlot : public QCustomPlot {
    Q_OBJECT
public:
    explicit NQwtPlot(QWidget* parent = nullptr) : QCustomPlot(parent) {}

signals:
    // position in pixels of the plot; the button that changed and the
    // buttons held after the event.
    void mousePressed(QPoint position, Qt::MouseButton button, Qt::MouseButtons buttons);
    void mouseReleased(QPoint position, Qt::MouseButton button, Qt::MouseButtons buttons);
    void mouseMoved(QPoint position, Qt::MouseButton button, Qt::MouseButtons buttons);

protected:
    void mousePressEvent(QMouseEvent* event) override {
        emit mousePressed(event->position().toPoint(), event->button(), event->buttons());
        QCustomPlot::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        emit mouseReleased(event->position().toPoint(), event->button(), event->buttons());
        QCustomPlot::mouseReleaseEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        emit mouseMoved(event->position().toPoint(), event->button(), event->buttons());
        QCustomPlot::mouseMoveEvent(event);
    }
};
