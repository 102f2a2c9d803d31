// The icons of the search marks in the 2D view: "suchmarke.png" for places
// and "house.png" for addresses, 32 x 32 pixels with transparency.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "tools/demodata/DemoData.h"
#include "tools/featuredb/FeatureDbBuilder.h"

#include <string_view>

namespace demo {

// One icon folder for the search marks and the builder's icons.
static_assert(std::string_view(kSearchIconFolder) == std::string_view(featuredb::kIconFolder));

namespace {

QImage placeIcon() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A pin: a red disc with a white centre above a point.
    QPainterPath pin;
    pin.moveTo(16, 31);
    pin.lineTo(8, 17);
    pin.arcTo(QRectF(6, 2, 20, 20), 210, -240);
    pin.closeSubpath();
    p.setPen(QPen(QColor(90, 0, 0), 1.5));
    p.setBrush(QColor(220, 30, 30));
    p.drawPath(pin);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(16, 12), 4.5, 4.5);
    return image;
}

QImage houseIcon() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(QColor(250, 240, 200));
    p.drawRect(QRectF(7, 14, 18, 15));
    QPolygonF roof;
    roof << QPointF(3, 15) << QPointF(16, 3) << QPointF(29, 15);
    p.setBrush(QColor(170, 40, 30));
    p.drawPolygon(roof);
    p.setBrush(QColor(90, 60, 30));
    p.drawRect(QRectF(14, 20, 5, 9));
    return image;
}

}  // namespace

bool writeSearchIcons(const QString& folder, const Options&, QString* error) {
    const QString dir = folder + QLatin1Char('/') + QLatin1String(kSearchIconFolder);
    if (!QDir().mkpath(dir)) {
        if (error) *error = featuredb::messages::cannotCreateFolder(dir);
        return false;
    }
    const std::pair<const char*, QImage> icons[] = {{"suchmarke.png", placeIcon()},
                                                    {"house.png", houseIcon()}};
    for (const auto& [name, image] : icons) {
        const QString path = dir + QLatin1Char('/') + QLatin1String(name);
        if (!image.save(path, "PNG")) {
            if (error) *error = featuredb::messages::cannotWrite(path);
            return false;
        }
    }
    return true;
}

}  // namespace demo
