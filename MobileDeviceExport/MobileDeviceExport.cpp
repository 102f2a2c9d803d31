#include "MobileDeviceExport/MobileDeviceExport.h"

#include "MobileDeviceExport/MapCutoutRenderer.h"
#include "MobileDeviceExport/MapTileDbExport.h"
#include "MobileDeviceExport/RapiHelper.h"
#include "UtilsLib/FileNameSanitiser.h"
#include "app/Prompt.h"
#include "geometry/core/NumberText.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryFile>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("MobileDeviceExport", text); }

void warn(const QString& text) { Prompt::warning(nullptr, tr("Fehler"), text); }

std::string jsonString(const QString& text) {
    std::string out = "\"";
    for (unsigned char c : text.toStdString()) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", c);
            out += code;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

}  // namespace

QString MobileDeviceExport::getDeviceFreeSpaceText() const {
    if (!RapiHelper::instance().isConnected())
        return tr("Es besteht keine Verbindung zum mobilen Gerät!");
    return tr("Kapazitäten konnten nicht vom mobilen Gerät ermittelt werden!");
}

QString MobileDeviceExport::getDeviceCapacity() const {
    return tr("Kapazitäten konnten nicht vom mobilen Gerät ermittelt werden!");
}

bool MobileDeviceExport::run(MobileExportJob* job, ExportCorridor* corridor, int engineFlag, const QString& mapName) {
    (void)engineFlag;
    if (!job) return false;
    if (job->exportMode == MobileExportJob::MobileDevice && !RapiHelper::instance().isConnected()) {
        warn(tr("Es konnte keine Verbindung zum mobilen Gerät hergestellt werden. Bitte überprüfen Sie ob Ihr "
                "mobiles Gerät angeschlossen ist und Microsoft ActiveSync bzw. das Windows Mobile-Gerätecenter "
                "aktiv sind."));
        return false;
    }
    if (job->formatCode == FormatGarmin) {
        const auto answer = Prompt::question(
            nullptr, tr("Wichtiger Hinweis"),
            tr("Der Kartenexport funktioniert nur auf Garmin GPS-Geräten, die eigene Karten (Custom Maps) "
               "unterstützen. Mit dem Export akzeptieren Sie die Nutzungsbedingungen der exportierten "
               "Kartendaten. Möchten Sie fortfahren?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
        if (answer != QMessageBox::Yes) return false;
    }
    if (job->formatCode != FormatPhoneApp) {
        warn(tr("Dieses Kartenformat kann auf diesem System nicht erzeugt werden."));
        return false;
    }
    return writePhoneApp(*job, corridor, mapName);
}

QImage MobileDeviceExport::renderSection(const MobileExportJob& job, const ExportCorridor* corridor,
                                         double mpp) {
    const BBox2D& region = job.region;
    const double w = std::ceil(region.width() / mpp), h = std::ceil(region.height() / mpp);
    const double tiles = std::ceil(w / MapTileDbExport::TileSize) * std::ceil(h / MapTileDbExport::TileSize);
    if (!(w >= 1.0 && h >= 1.0) || w * h > double(MaxPixels) || (maxTiles_ > 0 && tiles > maxTiles_)) {
        warn(tr("Der gewählte Kartenausschnitt ist zu groß oder leer und kann nicht exportiert werden."));
        return {};
    }
    const int width = int(w), height = int(h);
    std::unique_ptr<MapCutoutBuffer> buffer = renderer_ ? renderer_->renderImage(width, height, region) : nullptr;
    if (!buffer || buffer->width != width || buffer->height != height ||
        (buffer->channels != 3 && buffer->channels != 4) ||
        buffer->bytes.size() != size_t(width) * size_t(height) * size_t(buffer->channels)) {
        warn(tr("Die Karte konnte nicht gezeichnet werden."));
        return {};
    }
    QImage image = QImage(buffer->bytes.data(), width, height, width * buffer->channels,
                          buffer->channels == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888)
                       .convertToFormat(QImage::Format_ARGB32);
    if (corridor && corridor->points.size() >= 1 && corridor->distance > 0) {
        std::vector<P2D> left, right;
        buildCorridorEdges(corridor->points, corridor->distance, left, right);
        QBitmap mask(width, height);
        paintCorridorMask(mask, left, right, region.width() / width, region.height() / height,
                          corridor->distance, region, corridor->points);
        const QImage inside = mask.toImage().convertToFormat(QImage::Format_Mono);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                if (inside.pixelIndex(x, y) == 0) row[x] = 0;  // outside: transparent
        }
    }
    return image;
}

bool MobileDeviceExport::writePhoneApp(const MobileExportJob& job, const ExportCorridor* corridor,
                                       const QString& mapName) {
    if (!(metersPerPixel_ > 0.0)) {
        warn(tr("Die Auflösung des Exports ist nicht gesetzt."));
        return false;
    }
    const double mpp = metersPerPixel_ * std::max(1, job.scaleDivisor);

    // Where the container goes: a name from outside texts is made a bare,
    // safe file name inside the target folder.
    QString target;
    if (job.exportMode == MobileExportJob::PhoneApp) {
        if (!output_ || !output_->isWritable()) {
            warn(tr("Die Karte konnte nicht an die App übertragen werden."));
            return false;
        }
    } else {
        const QString name = job.exportMode == MobileExportJob::PcFolder ? QStringLiteral("customtile.db")
                                                                         : sanitiseFileName(job.fileName);
        target = QDir(job.getTargetDir()).exists() ? joinInside(job.getTargetDir(), name) : QString();
        if (target.isEmpty()) {
            warn(tr("Das Exportverzeichnis ist ungültig."));
            return false;
        }
    }

    const QImage image = renderSection(job, corridor, mpp);
    if (image.isNull()) return false;

    // Written to a temporary file beside the target (or in the temporary
    // folder for the app), renamed at the end; a failure leaves nothing.
    QTemporaryFile temp(target.isEmpty() ? QDir::tempPath() + QStringLiteral("/customtile-XXXXXX.db")
                                         : target + QStringLiteral(".XXXXXX"));
    if (!temp.open()) {
        warn(tr("Die Datei kann nicht erstellt werden!"));
        return false;
    }
    temp.close();

    MapTileDbExport db;
    bool ok = db.openTileDb(temp.fileName());
    if (ok) {
        const BBox2D& r = job.region;
        db.setMaptype(mapName.isEmpty() ? dataSetName_ : mapName);
        db.setMetaData(QStringLiteral("format"), QStringLiteral("png"));
        db.setMetaData(QStringLiteral("bounds"),
                       QString::fromStdString(kex::num::shortest(r.min.x) + "," + kex::num::shortest(r.min.y) +
                                              "," + kex::num::shortest(r.max.x) + "," +
                                              kex::num::shortest(r.max.y)));
        db.setMetaData(QStringLiteral("coordinate_system"), QString::number(job.coordSystem));
        db.setMetaData(QStringLiteral("zone"), QString::number(job.zone));
        db.setMetaData(QStringLiteral("meters_per_pixel"), QString::fromStdString(kex::num::shortest(mpp)));
        // The tiles are encoded on several threads and written in order.
        const int size = MapTileDbExport::TileSize;
        const int columns = (image.width() + size - 1) / size, rows = (image.height() + size - 1) / size;
        std::vector<QByteArray> pngs(size_t(columns) * size_t(rows));
        std::atomic<size_t> next{0};
        auto encode = [&] {
            for (size_t i; (i = next++) < pngs.size();) {
                const int column = int(i % size_t(columns)), row = int(i / size_t(columns));
                pngs[i] = MapTileDbExport::encodePng(image.copy(column * size, row * size, size, size));
            }
        };
        const unsigned helpers = std::min<unsigned>(std::max(1u, std::thread::hardware_concurrency()), 16u) - 1;
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < helpers; ++t) threads.emplace_back(encode);
        encode();
        for (std::thread& t : threads) t.join();
        for (size_t i = 0; ok && i < pngs.size(); ++i)
            ok = db.addPng(0, int(i % size_t(columns)), int(i / size_t(columns)), pngs[i]);
    }
    ok = db.disconnect() && ok;
    if (!ok) {
        warn(tr("Die Karte konnte nicht geschrieben werden. Bitte überprüfen Sie ob auf dem Zielmedium genügend "
                "Speicherplatz vorhanden ist."));
        return false;
    }

    if (target.isEmpty()) {
        QFile container(temp.fileName());
        if (!container.open(QIODevice::ReadOnly)) return false;
        const std::string header = "{\"cmd\":\"SaveMapMessage\",\"version\":1,\"name\":" +
                                   jsonString(mapName) + ",\"size\":" + std::to_string(container.size()) + "}\n";
        ok = output_->write(header.data(), qint64(header.size())) == qint64(header.size());
        while (ok && !container.atEnd()) {
            const QByteArray block = container.read(1 << 16);
            ok = !block.isEmpty() && output_->write(block) == block.size();
        }
        if (!ok) warn(tr("Die Karte konnte nicht an die App übertragen werden."));
        return ok;
    }
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temp.fileName().toStdString()),
                            std::filesystem::path(target.toStdString()), error);
    if (error) {
        warn(tr("Die Datei kann nicht erstellt werden!"));
        return false;
    }
    temp.setAutoRemove(false);
    return true;
}
