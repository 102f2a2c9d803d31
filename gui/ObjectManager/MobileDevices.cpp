/*
 * Queues requests for a map export, looks for folders on the mounted volumes, and writes the
 * selected lines to a folder or to a connected Windows CE device. The folder searches ask the
 * current MountedVolumeProvider anew in each call and keep no result. startExport adds to
 * requests_, which callers read and clear through the accessors in the header. exportSelectedLines
 * takes its lines from GeoObjectManager and stops at the first failure, so lines written before it
 * stay where they are.
 */
#include "gui/ObjectManager/MobileDevices.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ImportExport/FormatFacades.h"
#include "LCGeoObj/ImportExport/GPXFormatNavad.h"
#include "LCGeoObj/LCGeoObject.h"
#include "UtilsLib/FileNameSanitiser.h"
#include "app/Prompt.h"
#include "MobileDeviceExport/RapiHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("WinMobileDeviceExportDialog", text); }

// Adds a slash after root unless it ends in one, and turns the backslashes of rest into slashes:
// "E:" and "Maps\DE" give "E:/Maps/DE".
QString join(const QString& root, const QString& rest)
{
    QString r = root;
    if (!r.endsWith(QLatin1Char('/'))) r += QLatin1Char('/');
    return r + QString(rest).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

}  // namespace

QString noDeviceConnectionText() { return tr("Es konnte keine Verbindung zum mobilen Gerät hergestellt werden."); }

WinMobileDeviceExportDialog::WinMobileDeviceExportDialog(QObject* parent) : QObject(parent) {}

WinMobileDeviceExportDialog* WinMobileDeviceExportDialog::instance()
{
    static WinMobileDeviceExportDialog dialog;
    return &dialog;
}

bool WinMobileDeviceExportDialog::startExport(int device, int mode, int parameter, QIODevice* buffer)
{
    if (mode == 2 && !RapiHelper::instance().isConnected()) {
        Prompt::warning(nullptr, tr("Fehler"), noDeviceConnectionText());
        return false;
    }
    requests_.append({device, mode, parameter, buffer});
    return true;
}

QString WinMobileDeviceExportDialog::findDeviceFolder(const QString& sub, const QString& appFolder, bool allowFixed,
                                                      const QString& marker)
{
    for (const MountedVolume& v : MountedVolumeProvider::current().volumes()) {
        if (!v.removable && !allowFixed) continue;
        const QString app = join(v.root, appFolder);
        if (!QFileInfo(app).isDir()) continue;
        if (!marker.isEmpty() && !QFileInfo::exists(join(v.root, marker))) continue;
        // Joined with an empty rest, the root comes back with its closing slash.
        if (sub.isEmpty()) return join(v.root, QString());
        const QString folder = join(app, sub);
        // A folder that can't be created ends the search with an empty result; the volumes after
        // this one are not tried.
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) return QString();
        return folder;
    }
    return QString();
}

QString WinMobileDeviceExportDialog::findRemovableDriveFolder(const QString& folder)
{
    for (const MountedVolume& v : MountedVolumeProvider::current().volumes())
        if (v.removable && QFileInfo(join(v.root, folder)).isDir()) return join(v.root, folder);
    return QString();
}

bool WinMobileDeviceExportDialog::exportSelectedLines(const QString& folder, int exportNumber, bool intoFolder)
{
    if (folder.isEmpty()) {
        Prompt::warning(nullptr, tr("Fehler"), tr("Das Exportverzeichnis ist ungültig."));
        return false;
    }
    QList<LCGeoObject*> lines;
    for (LCGeoObject* o : GeoObjectManager::instance()->selectedObjects())
        if (o && o->geoObjectType() == 1) lines << o;
    if (lines.isEmpty()) {
        Prompt::warning(nullptr, tr("Fehler"), tr("Sie müssen mindestens eine Linie auswählen, die exportiert werden soll."));
        return false;
    }
    const QString suffix = exportNumber == 3 ? QStringLiteral(".pth") : QStringLiteral(".gpx");
    QTemporaryDir temp;
    for (LCGeoObject* line : lines) {
        // Line names come from projects and files: a bare name in the folder.
        const QString name = sanitiseFileName(line->name()) + suffix;
        if (intoFolder) {
            const QString path = joinInside(folder, name);
            if (path.isEmpty()) return false;
            // Two selected lines whose cleaned names are equal also meet here, as the second finds
            // the file of the first. Any answer but Yes ends the whole run, not just this line,
            // and No is the default.
            if (QFileInfo::exists(path) &&
                Prompt::question(nullptr, tr("Datei überschreiben?"),
                                 tr("Eine Datei mit dem folgenden Dateinamen existiert bereits: %1\nWollen Sie diese "
                                    "überschreiben?")
                                     .arg(QDir::toNativeSeparators(path)),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
                return false;
            if (!ExportFacade::instance()->exportObject(exportNumber, path, line)) return false;
        } else {
            if (!temp.isValid()) return false;
            const QString path = temp.filePath(name);
            if (!ExportFacade::instance()->exportObject(exportNumber, path, line)) return false;
            QString target = folder;
            // Paths on the device are separated by backslashes, unlike the local ones.
            if (!target.endsWith(QLatin1Char('\\'))) target += QLatin1Char('\\');
            if (!RapiHelper::instance().copyToDevice(path, target + name, nullptr, false, true)) return false;
            // The local copy goes before the next line is written, so lines of the same name don't
            // meet in the temporary folder. The folder itself goes when temp leaves scope.
            QFile::remove(path);
        }
    }
    return true;
}
