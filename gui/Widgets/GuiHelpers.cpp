/*
 * Stamps text onto pictures, formats coordinates, converts raw pixels and finds program files,
 * keeping no state between calls. The product-dependent functions ask Product::current() on each
 * call and accept that there is none. The overloads build on each other: the attribution stamp
 * fetches its text and passes it to the text version, and the pixmap conversion wraps the image
 * one. Unusable input gives an empty string or a null picture, which callers have to test for.
 */
#include "gui/Widgets/GuiHelpers.h"

#include "app/Product.h"
#include "app/ProgramFiles.h"
#include "coords/GeoConverter.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QCursor>
#include <QPainter>

#include <cmath>

QString dataAttributionText(int which) {
    const Product* product = Product::current();
    if (!product) return QString();
    const char* text = nullptr;
    switch (which) {
        case 1:
            text = product->getCopyright2D();
            break;
        case 2:
            text = product->getCopyright3D();
            break;
        default:
            text = product->getClva();
            break;
    }
    // The getters hand out 8-bit text, read here in the system's local encoding; a null text
    // becomes an empty string.
    return text ? QString::fromLocal8Bit(text) : QString();
}

void ensureFileExtension(QString& path, const QString& ext) {
    // With ".vxt", "map" becomes "map.vxt" and "map.VXT" stays; an empty path becomes ".vxt".
    if (!path.toUpper().endsWith(ext.toUpper())) path += ext;
}

QPixmap renderTextPixmap(const QPixmap& picture, int which) {
    return renderTextPixmap(picture, dataAttributionText(which));
}

QPixmap renderTextPixmap(const QPixmap& picture, const QString& text) {
    // The copy shares its pixels until the painter detaches it, so the caller's picture is not
    // changed.
    QPixmap result = picture;
    if (result.isNull()) return result;
    QPainter painter(&result);
    QFont font = painter.font();
    font.setPointSize(int(font.pointSizeF() * 1.4));
    painter.setFont(font);
    // This is the text's baseline, so descenders reach into the 10 pixels below it.
    const int y = result.height() - 10;
    painter.setPen(QColor(0, 0, 0, 255));
    // The outline is the text drawn in black at nine offsets of up to one pixel; the white text
    // has to come last to cover the middle.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) painter.drawText(10 + dx, y + dy, text);
    painter.setPen(QColor(255, 255, 255, 255));
    painter.drawText(10, y, text);
    painter.end();
    return result;
}

QString formatDegreesMinutesSeconds(double a) {
    const double degrees = std::floor(a);
    const double minutes = std::floor((a - degrees) * 60.0);
    // Seconds come from the fraction of the total minutes: 7.5078125 is 450.46875 minutes, and
    // 0.46875 * 60 = 28.125 gives 7°30'28''.
    const double seconds = std::floor((a * 60.0 - std::floor(a * 60.0)) * 60.0);
    return QStringLiteral("%1°%2'%3''")
        .arg(degrees, 0, 'f', 0)
        .arg(minutes, 0, 'f', 0)
        .arg(seconds, 0, 'f', 0);
}

void formatCoordinateTexts(QString& first, QString& second, double x, double y, int mode, int gkZone) {
    if (mode == 1) {
        first = QString::number(static_cast<long long>(x));
        second = QString::number(static_cast<long long>(y));
        return;
    }
    GeoConverter converter;
    converter.setGKToWGS84();
    if (mode == 2) {
        double lat = 0, lon = 0;
        // A zone's central meridian is three times its number, so zone 4 passes 12. Latitude comes
        // back first, but the longitude goes into the first text.
        converter.gkToGeo(gkZone * 3, x, y, lat, lon);
        first = formatDegreesMinutesSeconds(lon);
        second = formatDegreesMinutesSeconds(lat);
        return;
    }
    double easting = 0, northing = 0;
    converter.gkToUTM(gkZone * 3, 9, x, y, easting, northing);
    // 9 above is the central meridian of UTM zone 32. The easting carries the zone in front, so
    // 32691000.5 is shown as "32 E: 691000.5".
    first = QStringLiteral("32 E: %1").arg(easting - 32000000.0, 0, 'f', 1);
    second = QStringLiteral("%1").arg(northing, 0, 'f', 1);
}

QImage rgbBufferToImage(const unsigned char* data, qsizetype size, int width, int height, int bytesPerPixel) {
    if (!data || width <= 0 || height <= 0 || bytesPerPixel < 3) return QImage();
    // Dividing avoids an overflow of width * height * bytesPerPixel. For 4 x 2 pixels of 3 bytes,
    // 23 bytes give 23 / 3 / 4 = 1 row and fail, 24 give 2 and pass.
    if (size / bytesPerPixel / width < height) return QImage();
    QImage image(width, height, QImage::Format_ARGB32);
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j) {
            // Rows follow each other without padding. The casts keep the offset out of int range
            // limits, and bytes after the third of a pixel are skipped.
            const unsigned char* p = data + (qsizetype(j) + qsizetype(i) * width) * bytesPerPixel;
            image.setPixel(j, i, qRgba(p[0], p[1], p[2], 255));
        }
    return image;
}

QPixmap rgbBufferToPixmap(const unsigned char* data, qsizetype size, int width, int height,
                          int bytesPerPixel) {
    return QPixmap::fromImage(rgbBufferToImage(data, size, width, height, bytesPerPixel));
}

QString programDataFile(const QString& nameIn) {
    const QString name = QDir::fromNativeSeparators(nameIn);
    QStringList folders{programFilesFolder()};
    if (const Product* p = Product::current()) {
        if (!p->getInstallDir().isEmpty()) folders << p->getInstallDir();
        if (!p->getDataFolder2D().isEmpty()) folders << p->getDataFolder2D();
    }
    for (const QString& folder : folders) {
        const QString path = QDir::fromNativeSeparators(folder) + QLatin1Char('/') + name;
        // isFile() turns down folders, so an empty name, which leaves just the folder path, finds
        // nothing.
        if (QFileInfo(path).isFile()) return path;
    }
    return QString();
}
