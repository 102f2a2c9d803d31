#pragma once
// The preview labels of the print windows: each draws the pixmap its owner
// paints the preview into at (3, 3) and passes its mouse events on. WNPic
// (map print dialog) also passes on its resizes; WPic serves the page-strip
// and poster windows.

#include <QLabel>
#include <QPixmap>

class WNPic : public QLabel {
    Q_OBJECT
public:
    explicit WNPic(QWidget* parent = nullptr);
    QPixmap pixmap;

signals:
    void sigMouseMove(QMouseEvent* event);
    void sigResize(QResizeEvent* event);

protected:
    void mousePressEvent(QMouseEvent* event) override { emit sigMouseMove(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { emit sigMouseMove(event); }
    void mouseMoveEvent(QMouseEvent* event) override { emit sigMouseMove(event); }
    void resizeEvent(QResizeEvent* event) override { emit sigResize(event); }
    void paintEvent(QPaintEvent* event) override;
};

class WPic : public QLabel {
    Q_OBJECT
public:
    explicit WPic(QWidget* parent = nullptr);
    QPixmap pixmap;

signals:
    void sigMouseMove(QMouseEvent* event);

protected:
    void mousePressEvent(QMouseEvent* event) override { emit sigMouseMove(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { emit sigMouseMove(event); }
    void mouseMoveEvent(QMouseEvent* event) override { emit sigMouseMove(event); }
    void paintEvent(QPaintEvent* event) override;
};
