#pragma once
// The preview labels of the print windows: each draws the pixmap its owner
// paints the preview into at (3, 3) and passes its mouse presses, releases
// and moves on. WNPic (map print dialog) also passes on its resizes; WPic
// serves the page-strip and poster windows.

#include <QLabel>
#include <QPixmap>

class PreviewLabel : public QLabel {
    Q_OBJECT
public:
    explicit PreviewLabel(QWidget* parent = nullptr) : QLabel(parent) {}
    QPixmap pixmap;

signals:
    void sigMouseMove(QMouseEvent* event);

protected:
    void mousePressEvent(QMouseEvent* event) override { emit sigMouseMove(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { emit sigMouseMove(event); }
    void mouseMoveEvent(QMouseEvent* event) override { emit sigMouseMove(event); }
    void paintEvent(QPaintEvent* event) override;
};

class WNPic : public PreviewLabel {
    Q_OBJECT
public:
    explicit WNPic(QWidget* parent = nullptr) : PreviewLabel(parent) {}

signals:
    void sigResize(QResizeEvent* event);

protected:
    void resizeEvent(QResizeEvent* event) override { emit sigResize(event); }
};

class WPic : public PreviewLabel {
    Q_OBJECT
public:
    explicit WPic(QWidget* parent = nullptr) : PreviewLabel(parent) {}
};
