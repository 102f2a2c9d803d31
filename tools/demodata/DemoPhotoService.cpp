// The demo photo service's data (kPhotoServiceFolder): fifteen photos, ten
// beside the demo tour, three stacked at its hut and two on the summits inside
// its loop, each in the service's four
// sizes and the square thumbnail, and the index the demo server
// (tools/photo-service) answers queries from. The last photo along the tour
// has no square thumbnail yet, as a service shows a photo it is still working
// on: the photo layer draws it as a frame.
#include "coords/CoordManager.h"
#include "tools/demodata/DemoData.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace demo {

namespace {

// A landscape of its own per photo: sky, sun, two hills, a path.
QImage demoLandscape(int w, int h, const DemoPhoto& p) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0.0, p.sky.lighter(130));
    sky.setColorAt(1.0, p.sky);
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 230, 90));
    painter.drawEllipse(QPointF(w * 0.78, h * 0.22), w * 0.08, w * 0.08);
    QPainterPath far;
    far.moveTo(0, h * 0.6);
    far.cubicTo(w * 0.3, h * 0.35, w * 0.5, h * 0.45, w, h * 0.5);
    far.lineTo(w, h);
    far.lineTo(0, h);
    painter.setBrush(p.hill.lighter(125));
    painter.drawPath(far);
    QPainterPath near;
    near.moveTo(0, h * 0.8);
    near.cubicTo(w * 0.4, h * 0.6, w * 0.7, h * 0.75, w, h * 0.7);
    near.lineTo(w, h);
    near.lineTo(0, h);
    painter.setBrush(p.hill);
    painter.drawPath(near);
    painter.setPen(QPen(QColor(200, 180, 130), w * 0.02));
    painter.drawLine(QPointF(w * 0.45, h), QPointF(w * 0.55, h * 0.75));
    return image;
}

bool saveJpeg(const QImage& image, const QString& path, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "JPEG", 85) || !file.commit())
        return fail(error, featuredb::messages::cannotWrite(path));
    return true;
}

}  // namespace

bool writePhotoServiceFolder(const QString& dir, const std::vector<DemoPhoto>& photos, QString* error,
                             int originalWidth) {
    if (!QDir().mkpath(dir)) return fail(error, featuredb::messages::cannotCreateFolder(dir));
    struct Size {
        const char* suffix;
        int width;
    };
    // The service's sizes: small, medium, large and the original (4:3).
    const int w = std::max(originalWidth, 64);
    const Size sizes[] = {{"_S", w * 240 / 1024}, {"_M", w * 500 / 1024}, {"_L", w * 800 / 1024}, {"", w}};
    QJsonArray index;
    for (const DemoPhoto& p : photos) {
        const QImage original = demoLandscape(w, w * 3 / 4, p);
        for (const Size& s : sizes) {
            const QImage image =
                original.scaled(s.width, s.width * 3 / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (!saveJpeg(image, dir + QLatin1Char('/') + p.id + QLatin1String(s.suffix) + ".jpg", error))
                return false;
        }
        if (p.squareThumbnail) {
            const QImage square = original.copy(w / 8, 0, w * 3 / 4, w * 3 / 4)
                                      .scaled(100, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (!saveJpeg(square, dir + QLatin1Char('/') + p.id + "_SQ.jpg", error)) return false;
        }
        QJsonObject o;
        o[QStringLiteral("id")] = p.id;
        o[QStringLiteral("name")] = p.id;
        o[QStringLiteral("ext")] = QStringLiteral("jpg");
        o[QStringLiteral("longitude")] = p.lon;
        o[QStringLiteral("latitude")] = p.lat;
        o[QStringLiteral("caption")] = p.caption;
        o[QStringLiteral("location")] = p.location;
        o[QStringLiteral("description")] = p.description;
        o[QStringLiteral("user")] = QStringLiteral("demo");
        o[QStringLiteral("submitted")] = p.submitted;
        o[QStringLiteral("created")] = p.created;
        o[QStringLiteral("width")] = w;
        o[QStringLiteral("height")] = w * 3 / 4;
        index.append(o);
    }
    QSaveFile file(dir + QLatin1Char('/') + QLatin1String(kPhotoServiceIndex));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(index).toJson()) < 0 || !file.commit())
        return fail(error, QString::fromUtf8("Das Fotoverzeichnis in „%1“ kann nicht geschrieben werden.").arg(dir));
    return true;
}

std::vector<DemoPhoto> demoServicePhotos() {
    static const char* const kPlaces[] = {"Nordhang", "Waldrand", "Bachtal", "Brücke", "Kamm", "Sattel"};
    std::vector<DemoPhoto> photos;
    const int n = 36;  // the tour's points
    for (int k = 0; k < 12; ++k) {
        const int i = k * 3;
        // Room round the hut (tour point 20) for its stack to be picked.
        if (i == 18 || i == 21) continue;
        const double a = 2.0 * M_PI * i / n;
        // Beside the tour, a little outward.
        const P2D at = geoAt(5000.0 + 3150.0 * std::cos(a), 5000.0 + 2350.0 * std::sin(a));
        DemoPhoto p;
        p.id = QStringLiteral("demo%1").arg(k + 1, 2, 10, QLatin1Char('0'));
        p.lon = at.x;
        p.lat = at.y;
        p.caption = QStringLiteral("Rundtour Hochwald %1").arg(k + 1);
        p.location = QString::fromUtf8(kPlaces[k % 6]);
        p.description = QStringLiteral("Unterwegs auf der Rundtour Hochwald.");
        p.created = QStringLiteral("2026-06-21 %1:%2:00")
                        .arg(9 + i * 150 / 3600, 2, 10, QLatin1Char('0'))
                        .arg(i * 150 / 60 % 60, 2, 10, QLatin1Char('0'));
        p.submitted = QStringLiteral("2026-06-22 18:00:00");
        p.sky = QColor::fromHsv((200 + k * 7) % 360, 90, 235);
        p.hill = QColor::fromHsv((90 + k * 11) % 360, 160, 120 + (k % 4) * 20);
        p.squareThumbnail = k != 11;  // the last along the tour has none yet
        photos.push_back(p);
    }
    // Two from the summits inside the loop.
    const double summits[2][2] = {{4200.0, 5900.0}, {6100.0, 4300.0}};
    for (int k = 0; k < 2; ++k) {
        const P2D at = geoAt(summits[k][0], summits[k][1]);
        DemoPhoto p;
        p.id = QStringLiteral("demo%1").arg(16 + k);
        p.lon = at.x;
        p.lat = at.y;
        p.caption = QStringLiteral("Gipfelblick %1").arg(k + 1);
        p.location = k == 0 ? QStringLiteral("Westgipfel") : QStringLiteral("Ostgipfel");
        p.created = QStringLiteral("2026-06-21 10:%1:00").arg(15 + 20 * k);
        p.submitted = QStringLiteral("2026-06-22 18:00:00");
        p.sky = QColor::fromHsv(210, 60 + 40 * k, 240);
        p.hill = QColor::fromHsv(100 + 20 * k, 120, 100);
        photos.push_back(p);
    }
    // Three photos taken at the hut (tour point 20), at one place.
    const double hut = 2.0 * M_PI * 20 / n;
    const P2D at = geoAt(5000.0 + 3000.0 * std::cos(hut), 5000.0 + 2200.0 * std::sin(hut));
    for (int k = 0; k < 3; ++k) {
        DemoPhoto p;
        p.id = QStringLiteral("demo%1").arg(13 + k);
        p.lon = at.x;
        p.lat = at.y;
        p.caption = QStringLiteral("Hütte am Sattel %1").arg(k + 1);
        p.location = QStringLiteral("Hütte am Sattel");
        p.created = QStringLiteral("2026-06-21 09:50:0%1").arg(k);
        p.submitted = QStringLiteral("2026-06-22 18:00:00");
        p.sky = QColor::fromHsv(30 + k * 100, 110, 230);
        p.hill = QColor::fromHsv(140 - k * 30, 170, 110);
        photos.push_back(p);
    }
    return photos;
}

bool writePhotoService(const QString& folder, const Options&, QString* error) {
    const DemoAreaScope scope(folder);
    if (!scope.hasProduct(error)) return false;
    return writePhotoServiceFolder(folder + QLatin1Char('/') + QLatin1String(kPhotoServiceFolder),
                                   demoServicePhotos(), error);
}

}  // namespace demo
