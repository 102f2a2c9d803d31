#include "gui/PrintPreviewLabels.h"

#include <QPainter>

namespace {
void drawAt3(QLabel* label, const QPixmap& pixmap) {
    QPainter painter(label);
    painter.drawPixmap(3, 3, pixmap);
}
}  // namespace

WNPic::WNPic(QWidget* parent) : QLabel(parent) {}

void WNPic::paintEvent(QPaintEvent*) { drawAt3(this, pixmap); }

WPic::WPic(QWidget* parent) : QLabel(parent) {}

void WPic::paintEvent(QPaintEvent*) { drawAt3(this, pixmap); }
