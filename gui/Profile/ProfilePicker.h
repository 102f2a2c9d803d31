#pragma once
// Picking a position in a profile plot: while enabled, a press of the left
// button over the plot and every move with the button held report the
// mouse position (appended, then moved); a vertical line and the x value
// follow the mouse until the button is released. The line and its label
// live on a buffered layer of their own, so that following the mouse
// repaints only them and not the curves.

#include <QObject>
#include <QPen>
#include <QPoint>
#include <QPointer>

class NQwtPlot;
class QCPItemStraightLine;
class QCPItemText;

class ProfilePicker : public QObject {
    Q_OBJECT
public:
    explicit ProfilePicker(NQwtPlot* plot);
    ~ProfilePicker() override;

    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }
    void setRubberBandPen(const QPen& pen);
    // The picking is under way (the button is held).
    bool isActive() const { return m_active; }
    QCPItemStraightLine* line() const { return m_line; }
    QCPItemText* tracker() const { return m_tracker; }

signals:
    void appended(const QPoint& position);
    void moved(const QPoint& position);

private:
    void press(QPoint position, Qt::MouseButton button, Qt::MouseButtons buttons);
    void move(QPoint position, Qt::MouseButton button, Qt::MouseButtons buttons);
    void release(QPoint position, Qt::MouseButton button, Qt::MouseButtons buttons);
    void follow(const QPoint& position);
    void showBand(bool on);

    NQwtPlot* m_plot;  // the picker's parent
    QPointer<QCPItemStraightLine> m_line;
    QPointer<QCPItemText> m_tracker;
    bool m_enabled = true;
    bool m_active = false;
};
