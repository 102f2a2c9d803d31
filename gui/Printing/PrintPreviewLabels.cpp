/*
 * Paints only the owner's pixmap, bypassing QLabel's own drawing.
 */
#include "gui/Printing/PrintPreviewLabels.h"

#include <QPainter>

void PreviewLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(3, 3, pixmap);
}
