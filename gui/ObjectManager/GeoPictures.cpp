/*
 * Turns photo files into picture points. importPictures() asks for the files, has
 * picturePointFromFile() try each one, passes the points to the caller's add and closes with the
 * text that importText() picks from the two counts. A file that gives no point is skipped and
 * shows only as the difference between those counts.
 */
#include "gui/ObjectManager/GeoPictures.h"

#include "LCGeoObj/POI.h"
#include "app/Prompt.h"
#include "photos/PicturePosition.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("WinObject", text); }

}  // namespace

namespace geopictures {

POI* picturePointFromFile(const QString& file)
{
    const QFileInfo info(file);
    if (file.isEmpty() || !info.isFile() || !info.isReadable()) return nullptr;
    P2D lonLat;
    QDateTime taken;
    if (!readPicturePosition(QFile::encodeName(info.absoluteFilePath()).toStdString(), lonLat.x, lonLat.y, &taken))
        return nullptr;
    // Created only once a position is known. The unique_ptr frees the point if a setter throws;
    // release() then hands it to the caller.
    auto poi = std::make_unique<POI>(0, 0);
    poi->setGeoPosition(lonLat);
    if (taken.isValid()) poi->setDateTime(taken);
    poi->setName(info.fileName());
    poi->setPicFileName(0, info.absoluteFilePath());
    poi->setPicFileName(1, info.absoluteFilePath());
    poi->setLink(info.absoluteFilePath());
    return poi.release();
}

QString importText(int tried, int imported)
{
    // Full success is tested first, so 1 of 1 never reaches the "Nur ein Bild" text below, while 1
    // of 3 does.
    if (imported == tried) {
        if (tried == 1) return tr("Das Bild wurde erfolgreich importiert.");
        return tr("Die %1 Bilder wurden erfolgreich importiert.").arg(imported);
    }
    if (imported == 0)
        return tried == 1 ? tr("Datei konnte nicht importiert werden.")
                          : tr("Die Dateien konnten nicht importiert werden.");
    if (imported == 1) return tr("Nur ein Bild konnte erfolgreich importiert werden.");
    return tr("Nur %1 Bilder konnten erfolgreich importiert werden.").arg(imported);
}

int importPictures(QWidget* parent, const std::function<void(POI*)>& add)
{
    const QStringList files = Prompt::current().openFileNames(
        parent, tr("Georeferenzierte Bilder als Bildpunkte einladen ..."), QDir::currentPath(),
        QCoreApplication::translate("Filter", "Georeferenzierte Bilder") +
            QStringLiteral(" (*.jpg *.jpeg *.tif *.tiff)"));
    if (files.isEmpty()) return 0;
    int imported = 0;
    for (const QString& file : files) {
        POI* poi = picturePointFromFile(file);
        if (!poi) continue;
        // add must be set, and it has to take over the point, as nothing here deletes it.
        add(poi);
        ++imported;
    }
    Prompt::information(parent, tr("Import von georeferenzierten Bildern"),
                        importText(static_cast<int>(files.size()), imported));
    return imported;
}

}  // namespace geopictures
