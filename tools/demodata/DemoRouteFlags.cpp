// Demo data part of the route markers: the start, destination and via-point
// flags "data/flag_start.tif", "data/flag_destination.tif" and
// "data/flag_yellow.tif" in the program folder. The via flag leaves a white
// field at (41, 7, 29, 16), where the routing controller writes the number.

#include "tools/demodata/DemoData.h"

#include <QDir>
#include <QImage>
#include <QPainter>

namespace demo {

namespace {

// A pole at the left with a flag of the colour, 72 x 32 pixels.
QImage flagPicture(const QColor& colour, bool numberField) {
    QImage image(72, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(2, 0, 3, 32), QColor(60, 60, 60));
    painter.fillRect(QRect(5, 2, 67, 24), colour);
    if (numberField) painter.fillRect(QRect(41, 7, 29, 16), Qt::white);
    return image;
}

}  // namespace

bool writeRouteFlags(const QString& folder, const Options&, QString* error) {
    struct Flag {
        const char* file;
        QColor colour;
        bool numberField;
    };
    const Flag flags[] = {{kFlagStartPicture, QColor(40, 170, 60), false},
                          {kFlagDestinationPicture, QColor(210, 40, 40), false},
                          {kFlagViaPicture, QColor(245, 210, 30), true}};
    QDir().mkpath(folder + QStringLiteral("/data"));
    for (const Flag& f : flags) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(f.file);
        if (!flagPicture(f.colour, f.numberField).save(path, "TIFF")) {
            if (error) *error = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
    }
    return true;
}

}  // namespace demo
