// Demo data part of the route markers: the start, destination and via-point
// flags "data/flag_start.tif", "data/flag_destination.tif" and
// "data/flag_yellow.tif" in the program folder: green, chequered and yellow
// waving flags on a pole. The via flag leaves a white field at
// (41, 7, 29, 16), where the routing controller writes the number.

#include "tools/demodata/DemoData.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace demo {

namespace {

// A pole at the left with a waving cloth of the colour, 72 x 32 pixels; a
// chequered cloth for the destination.
QImage flagPicture(const QColor& colour, bool numberField, bool chequered) {
    QImage image(kFlagWidth, kFlagHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The cloth: its upper and lower edges swing once between pole and tip.
    QPainterPath cloth;
    cloth.moveTo(5, 2);
    cloth.cubicTo(25, -2, 45, 8, 71, 3);
    cloth.lineTo(71, 25);
    cloth.cubicTo(45, 30, 25, 20, 5, 25);
    cloth.closeSubpath();
    painter.setPen(QPen(colour.darker(160), 1.2));
    if (chequered) {
        painter.setClipPath(cloth);
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 9; ++col)
                painter.fillRect(QRect(5 + col * 8, row * 8, 8, 8), (row + col) % 2 ? Qt::white : colour);
        painter.setClipping(false);
        painter.setBrush(Qt::NoBrush);
    } else {
        painter.setBrush(colour);
    }
    painter.drawPath(cloth);
    if (numberField) painter.fillRect(QRect(41, 7, 29, 16), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(int(kFlagPoleX - 1.5), 0, 3, kFlagHeight), QColor(60, 60, 60));
    return image;
}

}  // namespace

bool writeRouteFlags(const QString& folder, const Options&, QString* error) {
    struct Flag {
        const char* file;
        QColor colour;
        bool numberField;
        bool chequered;
    };
    const Flag flags[] = {{kFlagStartPicture, QColor(40, 170, 60), false, false},
                          {kFlagDestinationPicture, QColor(30, 30, 30), false, true},
                          {kFlagViaPicture, QColor(245, 210, 30), true, false}};
    QDir().mkpath(folder + QStringLiteral("/data"));
    for (const Flag& f : flags) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(f.file);
        if (!flagPicture(f.colour, f.numberField, f.chequered).save(path, "TIFF")) {
            if (error) *error = featuredb::messages::cannotWrite(path);
            return false;
        }
    }
    return true;
}

}  // namespace demo
