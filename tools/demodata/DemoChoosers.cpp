// The layer choosers' settings and the overview window's map sheets: the
// vector layers and map-layer order of the default settings, and in the
// overview folder three sheet files - the relief (the overview picture, with
// the region "West" tinted from a mask archive), a sheet grid and a road
// overview - with their pictures.
#include "tools/demodata/DemoData.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include "UtilsLib/BlobFile.h"
#include "app/ConfigManager.h"
#include "geometry/core/NumberText.h"

namespace demo {

namespace {

// The sheets cover the overview picture's box in local 2D map coordinates
// (the area's south-west corner is the 2D origin).
struct SheetBox {
    int xMin, yMax, xMax, yMin;
};

SheetBox localBox() {
    const BBox2D b = overviewPictureBox();
    return {int(b.min.x - kAreaWest), int(b.max.y - kAreaSouth), int(b.max.x - kAreaWest),
            int(b.min.y - kAreaSouth)};
}

bool writeSheet(const QString& path, const char* picture, int level, int kind, const char* archive,
                const char* tint) {
    const SheetBox b = localBox();
    std::string text = std::string(picture) + "\n" + kex::num::integer(level) + "\n";
    for (int v : {b.xMin, b.yMax, b.xMax, b.yMin, kOverviewPictureWidth, kOverviewPictureHeight, kind})
        text += kex::num::integer(v) + "\n";
    text += std::string(archive) + "\n" + tint + "\n";
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.c_str(), qint64(text.size())) == qint64(text.size());
}

// Picture pixel of a Gauss-Krueger position on the overview picture.
QPointF pixelOf(double x, double y) {
    const BBox2D b = overviewPictureBox();
    return QPointF((x - b.min.x) / b.width() * kOverviewPictureWidth,
                   (b.max.y - y) / b.height() * kOverviewPictureHeight);
}

// Sheet lines every 2.5 km over the demo area. No numbers: the generator
// runs without a GUI application, so without fonts.
QImage gridPicture() {
    QImage image(kOverviewPictureWidth, kOverviewPictureHeight, QImage::Format_RGB32);
    image.fill(qRgb(245, 242, 230));
    QPainter p(&image);
    p.setPen(QPen(QColor(120, 40, 40), 1.0));
    for (double y = kAreaNorth; y > kAreaSouth; y -= 2500.0)
        for (double x = kAreaWest; x < kAreaEast; x += 2500.0)
            p.drawRect(QRectF(pixelOf(x, y), pixelOf(x + 2500.0, y - 2500.0)));
    p.end();
    return image;
}

// A few roads across the area.
QImage roadPicture() {
    QImage image(kOverviewPictureWidth, kOverviewPictureHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(230, 120, 0), 3.0));
    p.drawLine(pixelOf(kAreaWest - 5000.0, kAreaSouth + 2000.0),
               pixelOf(kAreaEast + 5000.0, kAreaNorth - 3000.0));
    p.setPen(QPen(QColor(240, 200, 0), 2.0));
    p.drawLine(pixelOf(kAreaWest + 4000.0, kAreaSouth), pixelOf(kAreaWest + 6000.0, kAreaNorth));
    p.end();
    return image;
}

// The mask of the region "West": the western half of the demo area.
QByteArray westMask() {
    QImage mask(kOverviewPictureWidth, kOverviewPictureHeight, QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    QPainter p(&mask);
    p.fillRect(QRectF(pixelOf(kAreaWest, kAreaNorth), pixelOf((kAreaWest + kAreaEast) / 2, kAreaSouth)),
               Qt::white);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    mask.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

void setChooserSettings(ConfigManager& settings) {
    // Every street layer and the cycle ways, with city and street names.
    settings.setVectorSettings(QStringLiteral(";9,2,1,3,4,5,10,13,6;1;1;"));
    settings.setMapLayers({"Glidora Demo"});
}

void setRoutedLineLook(ConfigManager& settings) {
    settings.setRoutingPathColor1(QColor(204, 0, 204));
    settings.setRoutingPathWidth(2.0);
}

bool writeMapSheetFiles(const QString& folder, const Options&, QString* error) {
    const QString sheets = folder + QLatin1Char('/') + QLatin1String(kOverviewFolder);
    if (!QDir().mkpath(sheets)) return fail(error, featuredb::messages::cannotCreateFolder(sheets));
    const QString archivePath = sheets + QStringLiteral("/regionen.blob");
    QFile::remove(archivePath);
    BlobFile archive;
    const QByteArray mask = westMask();
    if (!archive.open(QFile::encodeName(archivePath).constData(), 1, 0) ||
        !archive.writeEntry("West.png", mask.constData(), int(mask.size()), false, false) || !archive.close())
        return fail(error, featuredb::messages::cannotWrite(archivePath));
    if (!gridPicture().save(sheets + QStringLiteral("/blattschnitt.png")) ||
        !roadPicture().save(sheets + QStringLiteral("/strassen.png")))
        return fail(error, QString::fromUtf8("Die Bilder des Blattschnitts in „%1“ können nicht geschrieben werden.").arg(sheets));
    if (!writeSheet(sheets + QStringLiteral("/relief.txt"), kOverviewPicture, 1, 0, "regionen.blob",
                    "0.9 0.2 0.1 0.35") ||
        !writeSheet(sheets + QStringLiteral("/blattschnitt.txt"), "blattschnitt.png", 2, 1, "", "0 0 0 0") ||
        !writeSheet(sheets + QStringLiteral("/strassen.txt"), "strassen.png", 2, 2, "", "0 0 0 0"))
        return fail(error, QString::fromUtf8("Die Dateien des Blattschnitts in „%1“ können nicht geschrieben werden.").arg(sheets));
    return true;
}

}  // namespace demo
