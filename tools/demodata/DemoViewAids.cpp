// The pictures and files of the views' on-screen aids: the overview
// configuration files of the 2D and the 3D view with their 512 x 256
// overview picture, and the nine images of the 3D view's camera control.
#include "tools/demodata/DemoData.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

#include "UtilsLib/XML_File.h"
#include "coords/CoordManager.h"
#include "terrain/demo/DemoTerrain.h"
#include "terrain/demo/DemoTopoMap.h"

namespace demo {

namespace {

// The overview picture: a pale plain with the demo area's topographic map
// in it, outlined.
bool writeOverviewPicture(const QString& path, const Area& at) {
    // The configuration files give this same box as the layer's extent, so picture and extent must
    // keep coming from this one function.
    const BBox2D box = overviewPictureBox(at);
    QImage picture(kOverviewPictureWidth, kOverviewPictureHeight, QImage::Format_RGB32);
    picture.fill(qRgb(222, 226, 214));
    // Pixels per map unit. An area of 10,000 x 10,000 gives a box of 20,000 x 10,000, so 512 /
    // 20,000 and 256 / 10,000 are both 0.0256, and the area starts at x = 5,000 * 0.0256 = 128.
    // Rows count down from the north edge, hence box.max.y - at.north.
    const double sx = picture.width() / box.width(), sy = picture.height() / box.height();
    const QRectF area((at.west - box.min.x) * sx, (box.max.y - at.north) * sy, (at.east - at.west) * sx,
                      (at.north - at.south) * sy);
    // Widened to whole pixels, as the map is rendered to a pixel image. The box for hills() is
    // worked back from these pixel edges, so the map is not shifted when the area's edge falls
    // inside a pixel. QRect's right() and bottom() name the last pixel inside, so + 1 gives the
    // outer edge.
    const QRect pixels = area.toAlignedRect();
    DemoTerrainPlace place;
    place.box = BBox2D(P2D(at.west, at.south), P2D(at.east, at.north));
    const PicImage map = renderDemoTopoMap(
        place.hills(BBox2D(P2D(box.min.x + pixels.left() / sx, box.max.y - (pixels.bottom() + 1) / sy),
                           P2D(box.min.x + (pixels.right() + 1) / sx, box.max.y - pixels.top() / sy))),
        pixels.width(), pixels.height());
    // The image wraps map.pixels without copying, so map must live until the drawing is done. The
    // row length is passed because QImage otherwise expects rows padded to 4 bytes.
    const QImage mapImage(map.pixels.data(), map.width, map.height, int(map.rowBytes()), QImage::Format_RGB888);
    QPainter painter(&picture);
    // The clip cuts off what the rounding to whole pixels added around the exact area.
    painter.setClipRect(area);
    painter.drawImage(pixels.topLeft(), mapImage);
    painter.setClipping(false);
    painter.setPen(QPen(QColor(60, 60, 60), 1.0));
    // The outline reaches one pixel past its width and height; without the - 1 the bottom line
    // would fall on row 256, below the last row 255.
    painter.drawRect(QRectF(area.x(), area.y(), area.width() - 1, area.height() - 1));
    painter.end();
    return picture.save(path, "PNG");
}

void writeConfig(XML_File& f, const Area& at, const P2D& position, const P2D& size, const char* alignment) {
    f.writeString(QStringLiteral("COORDSYSTEM"), coordSystemToString(at.coordSystem));
    f.writeInt(QStringLiteral("ZONE"), at.zone);
    // Nearly the picture's plain colour: 222 / 255 = 0.87, 226 / 255 = 0.89, 214 / 255 = 0.84.
    // Change both together to keep them alike.
    f.writeColor(QStringLiteral("BACKGROUNDCOLOR"), RGBAColor(0.87f, 0.89f, 0.84f, 1.0f));
    f.writeDouble(QStringLiteral("TEXSCALEMINLIMIT"), 0.05);
    f.writeDouble(QStringLiteral("TEXSCALEMAXLIMIT"), 1.0);
    f.writeDouble(QStringLiteral("BORDERFACTOR"), 0.5);
    f.writeP2D(QStringLiteral("MINIMIZEBUTTONPOSITION"), P2D(-3.0, -3.0));
    f.writeP2D(QStringLiteral("MINIMIZEDBUTTONPOSITION"), P2D(-3.0, -3.0));
    f.writeP2D(QStringLiteral("MINIMIZEBUTTONSIZE"), P2D(12.0, 12.0));
    f.writeP2D(QStringLiteral("WINDOWPOSITION"), position);
    f.writeP2D(QStringLiteral("WINDOWSIZE"), size);
    f.writeInt(QStringLiteral("LAYERS"), 1);
    XML_File layer = f.addListElement(QStringLiteral("LAYER"), 0);
    layer.writeString(QStringLiteral("TEXTURENAME"), QLatin1String(kOverviewPicture));
    layer.writeBBox2D(QStringLiteral("GEOMETRYBBOX2D"), overviewPictureBox(at));
    layer.writeDouble(QStringLiteral("MAXLEVEL"), 1.0);
    layer.writeDouble(QStringLiteral("MINLEVEL"), 0.0);
    layer.writeString(QStringLiteral("ALIGNMENT"), QLatin1String(alignment));
}

bool writeConfigFile(const QString& path, const Area& at, const P2D& position, const P2D& size,
                     const char* alignment) {
    XML_File f;
    if (!f.openForSave(path, QStringLiteral("Overview-Config-File"))) return false;
    writeConfig(f, at, position, size, alignment);
    // Closing can fail too, so its result decides whether the file counts as written.
    return f.close();
}

// One camera-control image of 128 x 128 pixels with transparency.
QImage controlImage() {
    QImage image(128, 128, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; without the fill the unpainted parts would show random
    // content.
    image.fill(Qt::transparent);
    return image;
}

// Fills the area between two circles round the centre (64, 64). The path's default odd-even rule
// leaves the inner circle empty; with inner = 0 the whole disc is filled. The painter's own pen
// and brush are neither used nor changed.
void ring(QPainter& p, double inner, double outer, const QColor& colour) {
    QPainterPath path;
    path.addEllipse(QPointF(64, 64), outer, outer);
    path.addEllipse(QPointF(64, 64), inner, inner);
    p.fillPath(path, colour);
}

// The parts as the control measures them: the disc below 0.207 of the side,
// the turning ring 0.246..0.348, the outer ring 0.383..0.473.
bool writeControlImages(const QString& dataFolder) {
    struct Item {
        const char* name;
        void (*paint)(QPainter&);
    };
    const Item items[] = {
        {"camview_background.tif",
         [](QPainter& p) {
             // On the side of 128 pixels the outer ring 0.383..0.473 is about 49.0..60.5, and the
             // disc's limit 0.207 about 26.5. The radii used here, 49.5..60 and 26, lie just
             // inside.
             p.setBrush(QColor(255, 255, 255, 90));
             p.setPen(QPen(QColor(40, 40, 40, 160), 1.5));
             p.drawEllipse(QPointF(64, 64), 61, 61);
             ring(p, 49.5, 60.0, QColor(70, 90, 120, 150));  // tilt and height
             p.setBrush(QColor(70, 90, 120, 180));
             p.drawEllipse(QPointF(64, 64), 26, 26);  // centre disc
         }},
        {"camview_rotate.tif",
         [](QPainter& p) {
             ring(p, 32.0, 44.0, QColor(50, 60, 80, 190));
             // The north mark and the three other compass marks.
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(220, 50, 50, 230));
             // The marks stay inside the ring 32..44: the tip is 64 - 21 = 43 from the centre, the
             // base 33, and the dots lie on the middle radius, 102 - 64 = 38.
             const QPointF north[] = {{64, 21}, {70, 31}, {58, 31}};
             p.drawPolygon(north, 3);
             p.setBrush(QColor(255, 255, 255, 220));
             p.drawEllipse(QPointF(102, 64), 3, 3);
             p.drawEllipse(QPointF(64, 102), 3, 3);
             p.drawEllipse(QPointF(26, 64), 3, 3);
         }},
        {"camview_compass.tif",
         [](QPainter& p) {
             p.setBrush(QColor(50, 60, 80, 200));
             p.setPen(Qt::NoPen);
             const QPointF needle[] = {{64, 14}, {74, 64}, {64, 114}, {54, 64}};
             p.drawPolygon(needle, 4);
             p.setBrush(QColor(200, 40, 40, 230));
             // The needle's upper half once more, in red over the first colour, so it has to be
             // drawn second.
             const QPointF north[] = {{64, 14}, {74, 64}, {54, 64}};
             p.drawPolygon(north, 3);
         }},
        {"camview_inc_marker.tif",
         [](QPainter& p) {
             p.setBrush(QColor(255, 210, 60, 230));
             p.setPen(Qt::NoPen);
             p.drawEllipse(QPointF(10, 64), 5, 5);  // on the left half of the outer ring
         }},
        {"camview_translate_glow.tif", [](QPainter& p) { ring(p, 0.0, 28.0, QColor(255, 240, 120, 120)); }},
        {"camview_move_glow.tif", [](QPainter& p) { ring(p, 0.0, 28.0, QColor(120, 240, 255, 120)); }},
        {"camview_rotate_glow.tif", [](QPainter& p) { ring(p, 30.0, 46.0, QColor(255, 240, 120, 120)); }},
        {"camview_inc_glow.tif",
         [](QPainter& p) {
             // The left half only; the height glow takes the right half of the same ring. At
             // 47..62 the glow reaches a little beyond the painted ring 49.5..60, as the other
             // glows do beyond their parts.
             p.setClipRect(0, 0, 64, 128);
             ring(p, 47.0, 62.0, QColor(255, 240, 120, 120));
         }},
        {"camview_height_glow.tif",
         [](QPainter& p) {
             p.setClipRect(64, 0, 64, 128);
             ring(p, 47.0, 62.0, QColor(255, 240, 120, 120));
         }},
    };
    for (const Item& item : items) {
        QImage image = controlImage();
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        item.paint(painter);
        painter.end();
        // Stops at the first failure; images saved before it stay on the disk.
        if (!image.save(dataFolder + QLatin1Char('/') + QLatin1String(item.name), "TIF")) return false;
    }
    return true;
}

}  // namespace

// An area from 0 to 10,000 in both directions gives -5,000..15,000 by 0..10,000. Only a square
// area yields the picture's 2:1 shape; with another one the map would be scaled differently in x
// and y.
BBox2D overviewPictureBox(const Area& area) {
    // Twice as wide as high: the square area with half its side of plain
    // either side.
    const double side = area.east - area.west;
    return BBox2D(P2D(area.west - side / 2, area.south), P2D(area.east + side / 2, area.north));
}

// Ends at the first failure with a message for the caller; files already written are left in
// place.
bool writeViewAidFiles(const QString& folder, const Options& options, QString* error) {
    const QString overviewFolder = folder + QLatin1Char('/') + QLatin1String(kOverviewFolder);
    const QString dataFolder = folder + QStringLiteral("/data");
    if (!QDir().mkpath(overviewFolder) || !QDir().mkpath(dataFolder))
        return fail(error, featuredb::messages::cannotCreateFolder(overviewFolder));
    const QString picture = overviewFolder + QLatin1Char('/') + QLatin1String(kOverviewPicture);
    if (!writeOverviewPicture(picture, options.area)) return fail(error, featuredb::messages::cannotWrite(picture));
    // 2D: bottom right, the whole picture centred; 3D: bottom left, following
    // the camera.
    const QString config2D = overviewFolder + QLatin1Char('/') + QLatin1String(kOverviewConfig2D);
    // A negative x counts from the window's right edge, a positive one from the left. 240 x 120
    // has the picture's own 2:1 shape.
    if (!writeConfigFile(config2D, options.area, P2D(-10.0, 10.0), P2D(240.0, 120.0), "Center"))
        return fail(error, featuredb::messages::cannotWrite(config2D));
    const QString config3D = overviewFolder + QLatin1Char('/') + QLatin1String(kOverviewConfig3D);
    if (!writeConfigFile(config3D, options.area, P2D(10.0, 10.0), P2D(160.0, 160.0), "Float"))
        return fail(error, featuredb::messages::cannotWrite(config3D));
    if (!writeControlImages(dataFolder))
        return fail(error, QString::fromUtf8("Die Bilder der Kamerasteuerung können nicht geschrieben werden."));
    return true;
}

}  // namespace demo
