/*
 * Exports a map section either as a tile container for the phone app or as a KMZ file. run checks
 * the job and picks writePhoneApp or writeGarmin by format code. The phone path draws the section
 * in squares, masks each to the corridor, encodes its tiles on several threads and writes them to
 * a container, which ends up in a folder or on the output stream. The KMZ path draws the section
 * whole, at a lower resolution if the tile limit demands it, and resamples it to the layout. Both
 * rely on sectionSize and sectionPicture, which show their own warnings.
 */
#include "MobileDeviceExport/MobileDeviceExport.h"

#include "MobileDeviceExport/GarminKmzExport.h"
#include "MobileDeviceExport/MapCutoutRenderer.h"
#include "MobileDeviceExport/MapTileDbExport.h"
#include "MobileDeviceExport/RapiHelper.h"
#include "UtilsLib/FileNameSanitiser.h"
#include "app/Prompt.h"
#include "coords/CoordManager.h"
#include "geometry/core/AtomicFile.h"
#include "geometry/core/NumberText.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLocale>
#include <QTemporaryFile>

#include <sys/stat.h>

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
    if (job->formatCode == FormatGarmin) return writeGarmin(*job, corridor, mapName);
    if (job->formatCode != FormatPhoneApp) {
        warn(tr("Dieses Kartenformat kann auf diesem System nicht erzeugt werden."));
        return false;
    }
    return writePhoneApp(*job, corridor, mapName);
}

bool MobileDeviceExport::sectionSize(const MobileExportJob& job, double mpp, int& width, int& height) const {
    const BBox2D& region = job.region;
    // Partial pixels and tiles count as whole ones: a region of 1000.5 x 300 at mpp 2 gives 501 x
    // 150 pixels and 2 x 1 tiles. The sums stay in double so that a huge region is refused before
    // the cast to int.
    const double w = std::ceil(region.width() / mpp), h = std::ceil(region.height() / mpp);
    const double tiles = std::ceil(w / MapTileDbExport::TileSize) * std::ceil(h / MapTileDbExport::TileSize);
    // Written as a negation so that NaN sizes are refused too. A maxTiles_ of 0 or less sets no
    // tile limit.
    if (!(w >= 1.0 && h >= 1.0) || w * h > double(MaxPixels) || (maxTiles_ > 0 && tiles > maxTiles_)) {
        warn(tr("Der gewählte Kartenausschnitt ist zu groß oder leer und kann nicht exportiert werden."));
        return false;
    }
    width = int(w);
    height = int(h);
    return true;
}

QImage MobileDeviceExport::sectionPicture(const MapCutoutBuffer* buffer, int width, int height,
                                          const ExportCorridor* corridor, const BBox2D& region) {
    // QImage reads the bytes without knowing their length, so the size must match exactly; too
    // short a buffer would be read past its end.
    if (!buffer || buffer->width != width || buffer->height != height ||
        (buffer->channels != 3 && buffer->channels != 4) ||
        buffer->bytes.size() != size_t(width) * size_t(height) * size_t(buffer->channels)) {
        warn(tr("Die Karte konnte nicht gezeichnet werden."));
        return {};
    }
    // The inner QImage only wraps the buffer, with its row length given because the rows have no
    // padding. Converting to ARGB32 makes a copy, so the result outlives the buffer, and it
    // provides the alpha channel the corridor needs.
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

// Draws the whole section as one picture, for writeGarmin. A null image means that sectionSize or
// sectionPicture has already warned; with no renderer the null buffer takes the same way.
QImage MobileDeviceExport::renderSection(const MobileExportJob& job, const ExportCorridor* corridor,
                                         double mpp) {
    int width = 0, height = 0;
    if (!sectionSize(job, mpp, width, height)) return {};
    std::unique_ptr<MapCutoutBuffer> buffer =
        renderer_ ? renderer_->renderImage(width, height, job.region) : nullptr;
    return sectionPicture(buffer.get(), width, height, corridor, job.region);
}

namespace {

// A name beside `file` that nothing has yet: "<name>-beschaedigt.<suffix>",
// then "-beschaedigt-2" and so on.
QString asideName(const QString& file) {
    const QFileInfo info(file);
    // completeBaseName drops only the last suffix, which is put back at the end: karte.v2.db
    // becomes karte.v2-beschaedigt.db.
    const QString stem = info.dir().filePath(info.completeBaseName() + QStringLiteral("-beschaedigt"));
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 1; n < 1000; ++n) {
        const QString name = stem + (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + suffix;
        if (!QFileInfo::exists(name)) return name;
    }
    return {};
}

}  // namespace

// Only the folder mode supplies a default and a suffix: blank text gives customtile.db, a
// sanitised Harz becomes Harz.db and Harz.DB stays. The other modes use the sanitised name as it
// is.
QString MobileDeviceExport::phoneAppFileName(const MobileExportJob& job) {
    if (job.exportMode != MobileExportJob::PcFolder) return sanitiseFileName(job.fileName);
    const QString typed = job.fileName.trimmed();
    if (typed.isEmpty()) return QStringLiteral("customtile.db");
    QString name = sanitiseFileName(typed);
    if (!name.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive)) name += QStringLiteral(".db");
    return name;
}

bool MobileDeviceExport::writePhoneApp(const MobileExportJob& job, const ExportCorridor* corridor,
                                       const QString& mapName) {
    // Zero, negative and NaN values are all refused here, since the region is divided by mpp
    // later.
    if (!(metersPerPixel_ > 0.0)) {
        warn(tr("Die Auflösung des Exports ist nicht gesetzt."));
        return false;
    }
    // A divisor below 1 counts as 1; 0.5 m with divisor 4 gives 2 m per pixel.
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
        const QString name = phoneAppFileName(job);
        target = QDir(job.getTargetDir()).exists() ? joinInside(job.getTargetDir(), name) : QString();
        // From here on an empty target means the output stream, so a folder export without a valid
        // target must end now.
        if (target.isEmpty()) {
            warn(tr("Das Exportverzeichnis ist ungültig."));
            return false;
        }
    }

    int width = 0, height = 0;
    // Size and renderer are checked before a file is touched, so a hopeless export neither changes
    // nor renames an existing container.
    if (!sectionSize(job, mpp, width, height)) return false;
    if (!renderer_) {
        warn(tr("Die Karte konnte nicht gezeichnet werden."));
        return false;
    }

    // The map's entries and tiles, in the open transaction of the container.
    // The section is drawn in squares of a few tiles, each cut into its
    // tiles, encoded (on several threads) and written before the next is
    // drawn: what is held at once is one square, whatever the area. A square
    // that cannot be drawn ends the export, and the transaction is rolled
    // back.
    enum class Filled { Done, WriteFailed, DrawFailed };
    const auto fill = [&](MapTileDbExport& db) {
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
        const int size = MapTileDbExport::TileSize;
        // written and told record why renderParts stopped, since it returns false alike for a
        // failed write, a failed drawing and a picture sectionPicture has already warned about.
        bool written = true, told = false;
        const bool drawn = renderer_->renderParts(
            width, height, r, PartTiles * size, [&](int x0, int y0, MapCutoutBuffer& pixels) {
                const BBox2D piece =
                    MapCutoutRenderer::partRegion(r, width, height, x0, y0, pixels.width, pixels.height);
                // The part's size as asked: a renderer's other size fails here.
                const int w = std::min(PartTiles * size, width - x0),
                          h = std::min(PartTiles * size, height - y0);
                const QImage image = sectionPicture(&pixels, w, h, corridor, piece);
                if (image.isNull()) return !(told = true);
                // image holds its own copy, so the raw pixels are freed before the encoded tiles
                // take up memory.
                pixels = MapCutoutBuffer();
                // Rounded up: a part 600 pixels wide has (600 + 255) / 256 = 3 columns, the last
                // covering 88 pixels.
                const int columns = (w + size - 1) / size, rows = (h + size - 1) / size;
                std::vector<QByteArray> pngs(size_t(columns) * size_t(rows));
                std::atomic<size_t> next{0};
                auto encode = [&] {
                    // The atomic counter gives each index to one thread, and each thread writes
                    // only its own elements of a vector that no longer grows, so no lock is
                    // needed.
                    for (size_t i; (i = next++) < pngs.size();) {
                        const int column = int(i % size_t(columns)), row = int(i / size_t(columns));
                        // Beyond the edge of the picture copy fills with transparent pixels, so
                        // edge tiles are also 256 x 256.
                        pngs[i] =
                            MapTileDbExport::encodePng(image.copy(column * size, row * size, size, size));
                    }
                };
                // One thread fewer than cores or tiles, because the calling thread encodes as
                // well: 8 cores and 16 tiles give 7 helpers, 3 tiles give 2. hardware_concurrency
                // may answer 0, hence the max. A non-null image has at least one tile, so the
                // unsigned subtraction cannot wrap.
                const unsigned helpers = std::min<unsigned>(std::max(1u, std::thread::hardware_concurrency()),
                                                            unsigned(pngs.size())) -
                                         1;
                std::vector<std::thread> threads;
                for (unsigned t = 0; t < helpers; ++t) threads.emplace_back(encode);
                encode();
                for (std::thread& t : threads) t.join();
                // Part starts are multiples of the tile size, so the division is exact: with x0 =
                // 1024 and 4 columns, i = 5 is tile column 4 + 1 = 5, one row down in the part.
                // The first failed write ends the loop and, through the return value, the drawing.
                for (size_t i = 0; written && i < pngs.size(); ++i)
                    written = db.addPng(0, x0 / size + int(i % size_t(columns)),
                                        y0 / size + int(i / size_t(columns)), pngs[i]);
                return written;
            });
        // Checked before drawn, because a failed write makes renderParts return false too and
        // would pass for a drawing error.
        if (!written) return Filled::WriteFailed;
        if (!drawn) {
            if (!told) warn(tr("Die Karte konnte nicht gezeichnet werden."));
            return Filled::DrawFailed;
        }
        return db.disconnect() ? Filled::Done : Filled::WriteFailed;
    };
    const QString writeFailed = tr("Die Karte konnte nicht geschrieben werden. Bitte überprüfen Sie ob auf dem "
                                   "Zielmedium genügend Speicherplatz vorhanden ist.");

    // A container already there gets the map added: the maps in it stay.
    // One that is no sound container is kept under another name, never
    // written over, and the map goes into a new one.
    if (!target.isEmpty() && QFileInfo::exists(target)) {
        MapTileDbExport db;
        switch (db.appendToTileDb(target)) {
            case MapTileDbExport::Append::Opened:
                // A map left half written is rolled back when db goes.
                switch (fill(db)) {
                    case Filled::Done:
                        return true;
                    case Filled::WriteFailed:
                        warn(writeFailed);
                        return false;
                    case Filled::DrawFailed:
                        return false;
                }
                return false;
            case MapTileDbExport::Append::Failed:
                warn(tr("Die Karte konnte der vorhandenen Datei \"%1\" nicht hinzugefügt werden.")
                         .arg(QDir::toNativeSeparators(target)));
                return false;
            case MapTileDbExport::Append::Damaged: {
                const QString aside = asideName(target);
                // QFile::rename does not replace an existing file. After it the target name is
                // free, and control leaves the switch for the new container below.
                if (aside.isEmpty() || !QFile::rename(target, aside)) {
                    warn(tr("Die vorhandene Datei \"%1\" ist beschädigt und konnte nicht umbenannt werden. Es "
                            "wurde nichts exportiert.")
                             .arg(QDir::toNativeSeparators(target)));
                    return false;
                }
                Prompt::warning(nullptr, tr("Achtung"),
                                tr("Die vorhandene Datei \"%1\" ist beschädigt. Sie wurde unverändert in \"%2\" "
                                   "umbenannt; die Karte wird in eine neue Datei \"%1\" geschrieben.")
                                    .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(aside)));
                break;
            }
        }
    }

    // Written to a temporary file beside the target (or in the temporary
    // folder for the app), renamed at the end; a failure leaves nothing.
    QTemporaryFile temp(target.isEmpty() ? QDir::tempPath() + QStringLiteral("/customtile-XXXXXX.db")
                                         : target + QStringLiteral(".XXXXXX"));
    if (!temp.open()) {
        warn(tr("Die Datei kann nicht erstellt werden!"));
        return false;
    }
    // Like every other export, the file gets the permissions the user's
    // umask gives, not the temporary file's owner-only ones.
    if (!target.isEmpty()) ::fchmod(temp.handle(), mode_t(umaskedFileMode()));
    // Closing keeps the file, empty and with its name reserved, until temp is destroyed;
    // openTileDb accepts it because its size is 0. The permissions had to be set while the handle
    // was open.
    temp.close();

    // Declared after temp, so it is destroyed first: the database handle is closed before the file
    // is removed.
    MapTileDbExport db;
    if (!db.openTileDb(temp.fileName())) {
        warn(writeFailed);
        return false;
    }
    // On failure the temporary file goes with what was written of it.
    switch (fill(db)) {
        case Filled::Done:
            break;
        case Filled::WriteFailed:
            warn(writeFailed);
            return false;
        case Filled::DrawFailed:
            return false;
    }

    if (target.isEmpty()) {
        QFile container(temp.fileName());
        if (!container.open(QIODevice::ReadOnly)) return false;
        // The header states the size because the container's bytes follow at once with no end
        // mark. A map Harz of 20480 bytes ends its header with "name":"Harz","size":20480} and a
        // newline.
        const std::string header = "{\"cmd\":\"SaveMapMessage\",\"version\":1,\"name\":" +
                                   jsonString(mapName) + ",\"size\":" + std::to_string(container.size()) + "}\n";
        bool ok = output_->write(header.data(), qint64(header.size())) == qint64(header.size());
        while (ok && !container.atEnd()) {
            // Blocks of 65536 bytes keep memory use small. An empty block before the end means a
            // read error, and a short write also counts as failure, so either ends the loop.
            const QByteArray block = container.read(1 << 16);
            ok = !block.isEmpty() && output_->write(block) == block.size();
        }
        if (!ok) warn(tr("Die Karte konnte nicht an die App übertragen werden."));
        return ok;
    }
    // Never over a file: one that appeared meanwhile stays.
    if (!QFile::rename(temp.fileName(), target)) {
        warn(tr("Die Datei kann nicht erstellt werden!"));
        return false;
    }
    // Cleared only after the rename, so that after a failed rename temp still deletes its file.
    temp.setAutoRemove(false);
    return true;
}

bool MobileDeviceExport::writeGarmin(const MobileExportJob& job, const ExportCorridor* corridor,
                                     const QString& mapName) {
    if (!(metersPerPixel_ > 0.0)) {
        warn(tr("Die Auflösung des Exports ist nicht gesetzt."));
        return false;
    }
    QString name = sanitiseFileName(job.fileName.trimmed());
    // A blank typed name falls back to the map name, or to the data set name if there is none, and
    // finally to Karte.
    if (name.isEmpty()) name = sanitiseFileName(mapName.isEmpty() ? dataSetName_ : mapName);
    if (name.isEmpty()) name = QStringLiteral("Karte");
    if (!name.endsWith(QStringLiteral(".kmz"), Qt::CaseInsensitive)) name += QStringLiteral(".kmz");
    const QString target = QDir(job.getTargetDir()).exists() ? joinInside(job.getTargetDir(), name) : QString();
    if (target.isEmpty()) {
        warn(tr("Das Exportverzeichnis ist ungültig."));
        return false;
    }

    // The units take at most 100 tiles of 1024 x 1024 pixels: a larger
    // region is exported at a lower resolution, and the user is told.
    const CoordManager* coords = CoordManager::instance();
    const garminkmz::ToGeo toGeo = [coords](const P2D& g) { return coords->convert2DToGeo(g.x, g.y, true); };
    const garminkmz::ToGrid toGrid = [coords](double lon, double lat) { return coords->convertGeoTo2D(lon, lat, true); };
    double mpp = metersPerPixel_ * std::max(1, job.scaleDivisor);
    garminkmz::Layout layout = garminkmz::layoutFor(job.region, mpp, toGeo);
    if (layout.width < 1) {
        warn(tr("Der gewählte Kartenausschnitt ist zu groß oder leer und kann nicht exportiert werden."));
        return false;
    }
    if (layout.tiles() > garminkmz::MaxTiles) {
        const double asked = mpp;
        // Each step coarsens the resolution by 1 %: ten steps turn 1 m per pixel into about 1.10
        // m. The step limit ends the search for a region that does not fit, which the test after
        // the loop then refuses.
        for (int step = 0; step < 2000 && layout.tiles() > garminkmz::MaxTiles; ++step) {
            mpp *= 1.01;
            layout = garminkmz::layoutFor(job.region, mpp, toGeo);
        }
        if (layout.width < 1 || layout.tiles() > garminkmz::MaxTiles) {
            warn(tr("Der gewählte Kartenausschnitt ist zu groß oder leer und kann nicht exportiert werden."));
            return false;
        }
        const QLocale locale;
        Prompt::information(nullptr, tr("Information"),
                            tr("Garmin-Geräte laden höchstens %1 Kartenkacheln von %2 × %2 Pixeln. Der "
                               "Kartenausschnitt wird deshalb mit %3 m pro Pixel statt %4 m pro Pixel "
                               "exportiert.")
                                .arg(garminkmz::MaxTiles)
                                .arg(garminkmz::MaxTileSize)
                                .arg(locale.toString(mpp, 'f', 2), locale.toString(asked, 'f', 2)));
    }
    if (QFileInfo::exists(target) &&
        Prompt::question(nullptr, tr("Datei überschreiben?"),
                         tr("Eine Datei mit dem folgenden Dateinamen existiert bereits: %1\nWollen Sie diese "
                            "überschreiben?")
                             .arg(name),
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return false;

    // Drawn at the possibly lowered mpp and as one picture, so the limits in sectionSize apply
    // here too. When it is null the warning has been shown already.
    const QImage grid = renderSection(job, corridor, mpp);
    if (grid.isNull()) return false;
    const QImage raster = garminkmz::resample(grid, job.region, layout, toGrid, qRgb(255, 255, 255));
    if (raster.isNull() ||
        !garminkmz::writeKmz(target, raster, layout, mapName.isEmpty() ? dataSetName_ : mapName,
                             QString::fromStdString(creditText_), garminkmz::DefaultDrawOrder)) {
        warn(tr("Die Karte konnte nicht geschrieben werden. Bitte überprüfen Sie ob auf dem Zielmedium genügend "
                "Speicherplatz vorhanden ist."));
        return false;
    }
    return true;
}
