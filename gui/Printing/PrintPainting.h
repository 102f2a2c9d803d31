#pragma once
// What the print windows paint besides the map: the attribution line with
// its halo and page number, the grey copy of a picture, and a picture scaled
// onto the page in chunks.

#include <QImage>
#include <QString>

class QPainter;
class QProgressDialog;

namespace printpaint {

// The text (with " :          (n)" for a page n > 0) in white on a black
// halo, starting at (a + 10, b - 20) in the largest point size not above the
// painter's at which it stays narrower than width - 15 pixels; nothing when
// that needs less than 5 points. The painter's font is kept. False when
// nothing was drawn.
bool drawAttributionLine(QPainter& painter, int a, int b, int width, int page, const QString& text);

// Every pixel to its grey value (qGray), opaque.
void toGreyImage(QImage& image);

// Draws the picture into (x, y, w, h), scaled smoothly in chunks of at most
// 512 device pixels that overlap by one source pixel. The progress dialog
// (may be null) counts the chunks; a cancel there stops the drawing: false.
bool drawImageByTiles(QPainter& painter, const QImage& image, int x, int y, int w, int h,
                      QProgressDialog* progress);

}  // namespace printpaint
