/*
 * Paints text and pictures onto a page and converts pictures to grey. The functions keep no state
 * between calls and work on the painter or image they are given. Large pictures are scaled piece
 * by piece, so that no full-size scaled copy has to be held in memory, and the event loop runs
 * between pieces to let a cancel through.
 */
#include "gui/Printing/PrintPainting.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QProgressDialog>

#include <algorithm>

#include "gui/Printing/PrintLayout.h"

namespace printpaint {

bool drawAttributionLine(QPainter& painter, int a, int b, int width, int page, const QString& text) {
    const QFont saved = painter.font();
    QFont font = saved;
    // QFont reports -1 when its size was set in pixels; the search then starts at 10 points.
    int size = font.pointSize() > 0 ? font.pointSize() : 10;
    // The number belongs to the line: it is measured with the text.
    const QString line = printlayout::attributionText(text, page);
    for (;;) {
        font.setPointSize(size);
        // Measuring against the painter's device uses that device's resolution, not the screen's.
        // For a width of 200 the line must stay below 185 pixels.
        if (QFontMetrics(font, painter.device()).horizontalAdvance(line) < width - 15) break;
        // Starting from 6, sizes 6 and 5 are tried before giving up, and the painter has not been
        // touched by then.
        if (--size < 5) return false;
    }
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    // Nine black copies, shifted by up to one pixel around (a + 10, b - 20), form the halo under
    // the white text.
    for (int dx = 9; dx <= 11; ++dx)
        for (int dy = 19; dy <= 21; ++dy) painter.drawText(a + dx, b - dy, line);
    painter.setPen(Qt::white);
    painter.setBrush(Qt::white);
    painter.drawText(a + 10, b - 20, line);
    painter.restore();
    painter.setFont(saved);
    return true;
}

void toGreyImage(QImage& image) {
    if (image.isNull()) return;
    // The loop below reads each pixel as a 32-bit QRgb, so other formats are converted first.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // qGray weighs the channels 11, 16 and 5 out of 32: pure red gives 255 * 11 / 32 = 87.
            const int g = qGray(line[x]);
            line[x] = qRgba(g, g, g, 255);
        }
    }
}

namespace {

// Advances the progress by one; false when the user cancelled.
bool step(QProgressDialog* progress) {
    if (!progress) return true;
    progress->setValue(progress->value() + 1);
    // Handling events here is what lets a click on the cancel button arrive before the next line
    // asks for it.
    QCoreApplication::processEvents();
    return !progress->wasCanceled();
}

}  // namespace

bool drawImageByTiles(QPainter& painter, const QImage& image, int x, int y, int w, int h,
                      QProgressDialog* progress) {
    const int iw = image.width(), ih = image.height();
    if (iw < 1 || ih < 1 || w < 1 || h < 1) return false;
    const double fx = double(w) / iw, fy = double(h) / ih;
    // The chunk size in source pixels: 1000 x 800 drawn at 4000 x 3200 has a factor of 4, so n is
    // 128, with 7 full columns and a rest of 104.
    const int n = std::max(1, int(512 / std::max(fx, fy)));
    if (w < n && h < n) {
        if (progress) {
            progress->setMaximum(2);
            progress->setValue(1);
        }
        painter.drawImage(QPoint(x, y), image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        return true;
    }
    const int columns = iw / n, rows = ih / n;
    const int restW = iw - columns * n, restH = ih - rows * n;
    if (progress) {
        progress->setLabelText(QCoreApplication::translate("WinPrintDialog", "Druckvorgang..."));
        progress->setMaximum((rows + 1) * (columns + 1) + 1);
        progress->setValue(0);
    }
    for (int i = 0; i <= rows; ++i) {
        for (int j = 0; j <= columns; ++j) {
            if (!step(progress)) return false;
            // One pixel of overlap, cut at the picture's edges.
            const int cw = std::min(j == columns ? restW : n + 1, iw - j * n);
            const int ch = std::min(i == rows ? restH : n + 1, ih - i * n);
            const int sw = int(cw * fx), sh = int(ch * fy);
            // When the width or height divides evenly by n, the last column or row is empty and is
            // skipped, though it still counts as a progress step.
            if (cw < 1 || ch < 1 || sw < 1 || sh < 1) continue;
            const QImage chunk =
                image.copy(j * n, i * n, cw, ch).scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            painter.drawImage(QPoint(int(n * fx * j + x), int(n * fy * i + y)), chunk);
        }
    }
    return true;
}

}  // namespace printpaint
