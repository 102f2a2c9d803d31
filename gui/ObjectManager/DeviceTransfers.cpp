/*
 * Moves GPX tracks and map exports between the object manager and navigation devices. A line
 * export works out a target folder, lets the export dialog write the selected lines there and ends
 * in one shared success or failure message. An import opens a browser whose chosen file comes back
 * through pdaGpxSelected(), hands over to the callbacks importFiles and importFilesDialog, which
 * the owner sets beforehand, or uses a format class of its own, as the NAVAD commands do. The
 * export dialog holds shared state: its device code is switched for one export and then put back.
 */
#include "gui/ObjectManager/DeviceTransfers.h"

#include "GPSModels/GarminDrive.h"
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ImportExport/FormatFacades.h"
#include "LCGeoObj/ImportExport/GPXFormatNavad.h"
#include "LCGeoObj/ImportExport/WinCicloHac.h"
#include "LCGeoObj/LCGeoObject.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "gui/MobileExport/PDAWidget.h"
#include "gui/MobileExport/SyncWidget.h"
#include "gui/MobileExport/WinMobileDeviceExportDialog.h"
#include "MobileDeviceExport/RapiHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Filter texts are looked up in the translation context "Filter", not in the one of this class, so
// a new filter text has to be translated there.
QString trFilter(const char* text) { return QCoreApplication::translate("Filter", text); }

}  // namespace

// Without a dialog passed in, the object works on WinMobileDeviceExportDialog::instance(), so a
// setting changed here is visible to any other user of that instance.
DeviceTransfers::DeviceTransfers(QWidget* window, WinMobileDeviceExportDialog* exportDialog)
    : window_(window), dialog_(exportDialog ? exportDialog : WinMobileDeviceExportDialog::instance())
{
}

DeviceTransfers::~DeviceTransfers() = default;

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. A row only pairs a slot name with its two codes; the export itself is started by
// passing them to startMapExport(), for example 5 and 2 for slotExportMapToFalkCrossoverDevice.
const std::vector<DeviceTransfers::MapExport>& DeviceTransfers::mapExports()
{
    static const std::vector<MapExport> table = {
        {"slotExportMapToPDA", 1, 2},
        {"slotLC2GoExportMapToPC", 1, 1},
        {"slotFalkExportMapToPC", 2, 1},
        {"slotExportMapToFalkDevice", 2, 2},
        {"slot_Becker_Map2PC", 2, 1},
        {"slot_Becker_Map2Mobile", 2, 3},
        {"slotNavigonExportMapToPC", 3, 1},
        {"slotMyGuideExportMapToPC", 4, 1},
        {"slotFalkCrossoverExportMapToPC", 5, 1},
        {"slotExportMapToFalkCrossoverDevice", 5, 2},
        {"slotLowranceExportMapToPC", 6, 1},
        {"slotExportMapToLowranceDevice", 6, 3},
        {"slotMandoExportMapToPC", 8, 1},
        {"slotExportMapToMandoDevice", 8, 3},
        {"slotExportMapToMyNavPC", 9, 1},
        {"slotExportMapToMyNavDevice", 9, 2},
        {"slotExportMapToMyNavDeviceUSB", 9, 3},
        {"slot_IBEX_Map2PC", 10, 1},
        {"slot_IBEX_Map2Mobile", 10, 3},
        {"slot_AndroidConnect_Map2PC", 12, 1},
        {"slotNavadMap2Mobile", 13, 3},
        {"slotTeasiMap2Mobile", 14, 3},
    };
    return table;
}

bool DeviceTransfers::startMapExport(int device, int mode, QIODevice* buffer)
{
    return dialog_->startExport(device, mode, 0, buffer);
}

bool DeviceTransfers::startGarminMapExport()
{
    const Product* p = Product::current();
    // Code 7 has no row in mapExports(); this method with its edition test is the entry for it. No
    // current product, a lite edition or a missing Garmin feature gives false before the dialog is
    // touched.
    if (!p || p->isGlidoraLite() || !p->hasGarminGpsMapExport()) return false;
    return startMapExport(7, 3);
}

QString DeviceTransfers::driveFolder(DriveDevice device, bool forImport)
{
    const QString app = QStringLiteral("App\\RoamlyPND");
    switch (device) {
        case Pnd: return WinMobileDeviceExportDialog::findDeviceFolder("Tracks", "RoamlyPND", false);
        case Becker:
        case Lowrance: return WinMobileDeviceExportDialog::findDeviceFolder("Tracks", app, false);
        case Mando: return WinMobileDeviceExportDialog::findDeviceFolder("Tracks", app, true);
        case Teasi:
            // The two directions use different folders: trips are read from MyTrips but written to
            // ImportedTrips.
            return forImport ? WinMobileDeviceExportDialog::findDeviceFolder("MyTrips", "BikeNav", false)
                             : WinMobileDeviceExportDialog::findDeviceFolder("ImportedTrips", "BikeNav", true);
        case Ibex: {
            if (!forImport) {
                const QString drive = WinMobileDeviceExportDialog::findDeviceFolder(QString(), "GPXImport", false);
                // An empty result is passed on unchanged. With the folder name appended it would
                // become the relative path "GPXImport" and no longer show that nothing was found.
                return drive.isEmpty() ? drive : drive + QStringLiteral("GPXImport");
            }
            // The recordings may lie in either folder; the first one found wins, so the order of
            // this list decides when both exist.
            for (const char* folder : {"Navigator/RecordedTracks", "Navigator/Save/RecordedTracks"}) {
                const QString found = WinMobileDeviceExportDialog::findRemovableDriveFolder(folder);
                if (!found.isEmpty()) return found;
            }
            return QString();
        }
    }
    return QString();
}

void DeviceTransfers::reportExport(bool ok, bool garmin)
{
    if (ok)
        Prompt::information(window_, tr("Information"),
                            garmin ? tr("Die Tour(en) wurde(n) erfolgreich exportiert.")
                                   : tr("Die Tour(en) wurde erfolgreich exportiert."));
    else
        Prompt::warning(window_, tr("Fehler"),
                        garmin ? tr("Die Tour(en) konnte(n) nicht exportiert werden.")
                               : tr("Die Tour(en) konnte nicht exportiert werden."));
}

void DeviceTransfers::exportLinesToDrive(DriveDevice device)
{
    reportExport(dialog_->exportSelectedLines(driveFolder(device, false), 0, true));
}

// Drive browsers are built without paths and get them through setStartPaths() once the mode is
// set. Device browsers get them in the constructor, or null when there are none.
void DeviceTransfers::openBrowser(const QString& title, bool drive, const QStringList& startPaths)
{
    auto* browser =
        new PDAWidget(window_, Qt::Dialog, drive || startPaths.isEmpty() ? nullptr : &startPaths);
    // The window deletes itself when closed, so no owning pointer is kept. The entries in
    // browsers_ are QPointers: they turn null by themselves but stay in the list.
    browser->setAttribute(Qt::WA_DeleteOnClose);
    browser->setWindowTitle(title);
    browser->setModal(true);
    if (drive) {
        browser->setDeviceMode(PDAWidget::DriveTransfer);
        browser->setStartPaths(startPaths);
    }
    // Connected before openDevice(), so a file chosen while the device is being opened is handled
    // too. The lambda passes the mode on as an int, because the header only forward-declares
    // PDAWidget and cannot name its nested enum.
    connect(browser, &PDAWidget::sigFileSelected, this,
            [this](QString* file, PDAWidget::TransferMode mode) { pdaGpxSelected(file, mode); });
    browsers_.append(browser);
    // A browser that could not be opened may never receive the close that WA_DeleteOnClose waits
    // for, so it is deleted explicitly, once control is back in the event loop.
    if (!browser->openDevice()) browser->deleteLater();
}

void DeviceTransfers::importLineFromDrive(DriveDevice device)
{
    const char* title = device == Becker ? "Becker Tourimport" : device == Teasi ? "Teasi Tourimport" : "PND Tourimport";
    openBrowser(tr(title), true, {driveFolder(device, true)});
}

// These are paths on the device itself, reached over the remote API, hence the backslashes. Only
// the first folder is tested; the second is the fallback and is returned without a check.
QString DeviceTransfers::falkDeviceFolder() const
{
    const QString card = QStringLiteral("\\Storage Card\\RoamlyPND\\Tracks");
    return RapiHelper::instance().fileExistsOnDevice(card) ? card
                                                           : QStringLiteral("\\Storage Card\\App\\RoamlyPND\\Tracks");
}

QString DeviceTransfers::crossoverFolder() const
{
    // The folder name is joined directly to the result of getStorageCards(); no separator is added
    // here.
    return RapiHelper::instance().getStorageCards(QStringLiteral("PocketMory")) + QStringLiteral("GPXTracks");
}

void DeviceTransfers::exportLinesToFalkDevice() { reportExport(dialog_->exportSelectedLines(falkDeviceFolder(), 0, false)); }

void DeviceTransfers::exportLinesToFalkCrossover()
{
    RapiHelper& rapi = RapiHelper::instance();
    const QString folder = crossoverFolder();
    // The folder is created on demand, before the export tries to write into it.
    if (!rapi.fileExistsOnDevice(folder)) rapi.createDirectoryOnDevice(folder);
    // exportSelectedLines() takes no device code, so the dialog's own is set to 5, the code of
    // both crossover rows in mapExports(), for this one call. It is restored before the message
    // appears, so nothing that runs while the box is open sees the borrowed value.
    const int before = dialog_->deviceCode();
    dialog_->setDeviceCode(5);
    const bool ok = dialog_->exportSelectedLines(folder, 0, false);
    dialog_->setDeviceCode(before);
    reportExport(ok);
}

void DeviceTransfers::importLineFromFalkDevice() { openBrowser(tr("PND Tourimport"), false, {}); }

void DeviceTransfers::importLineFromFalkCrossover() { openBrowser(tr("PND Tourimport"), false, {crossoverFolder()}); }

// The Garmin unit is found the way the GPS windows find it (a mounted drive
// holding "Garmin/GarminDevice.xml"); a link on the way is refused.
void DeviceTransfers::exportToGarmin()
{
    const GarminDriveTransport::Folder gpx = GarminDriveTransport::unitFolder(QStringLiteral("Garmin/GPX"), true);
    // There are three outcomes: a usable path is exported to and reported; a unit without a usable
    // folder shows the problem text of the transport; no unit at all shows the general hint about
    // the connection.
    if (!gpx.path.isEmpty()) {
        reportExport(dialog_->exportSelectedLines(gpx.path, 0, true), true);
        return;
    }
    Prompt::warning(window_, tr("Fehler"),
                    gpx.unitFound ? gpx.problem
                                  : tr("Es wurde kein Garmin-GPS gefunden.\nÜberprüfen Sie die Verbindung zwischen "
                                       "Gerät und PC\noder nutzen Sie den manuellen GPX-Export."));
}

void DeviceTransfers::importFromGarmin()
{
    // A unit that has not written a track yet has no "GPX" folder: the
    // choice opens in its "Garmin" folder.
    GarminDriveTransport::Folder folder = GarminDriveTransport::unitFolder(QStringLiteral("Garmin/GPX"), false);
    // The second lookup runs only when the unit is there and named no problem. After a refusal it
    // would overwrite folder and with it the message that explains the refusal.
    if (folder.unitFound && folder.path.isEmpty() && folder.problem.isEmpty())
        folder = GarminDriveTransport::unitFolder(QStringLiteral("Garmin"), false);
    if (!folder.path.isEmpty()) {
        // Without a callback the command ends silently, even though a folder was found.
        if (importFilesDialog) importFilesDialog(folder.path);
        return;
    }
    Prompt::warning(window_, tr("Fehler"),
                    folder.unitFound ? folder.problem
                                     : tr("Es wurde kein Garmin-GPS gefunden.\nÜberprüfen Sie die Verbindung "
                                          "zwischen Gerät und PC\noder nutzen Sie den manuellen GPX-Import."));
}

void DeviceTransfers::importIbex()
{
    const QString folder = driveFolder(Ibex, true);
    // An empty folder means that neither recording folder was found, which is treated as no device
    // being connected.
    if (folder.isEmpty()) {
        Prompt::warning(window_, tr("Kein angeschlossenes Gerät gefunden"),
                        tr("Kein angeschlossenes IBEX / LUX gefunden.\nVerbinden Sie das Gerät mit dem PC\nund starten "
                           "Sie den Export dann erneut."));
        return;
    }
    const QStringList files = Prompt::current().openFileNames(
        window_, tr("Dateiimport: Bitte wählen Sie eine oder mehrere Dateien aus."), folder,
        trFilter("Unterstütztes Format") + QStringLiteral(" (*.gpx);;") + trFilter("GPX-Datei") +
            QStringLiteral(" (*.gpx);;"));
    // Cancelling the file dialog gives an empty list and ends without a message. Messages about
    // the import itself are left to the callback.
    if (!files.isEmpty() && importFiles) importFiles(files);
}

// The warning is shown here, so a caller just returns on an empty folder; a message of its own
// would be the second one for the same cause.
QString DeviceTransfers::navadFolder()
{
    const QString folder = GPXFormatNavad::deviceMapsFolder();
    if (folder.isEmpty())
        Prompt::warning(window_, tr("Warnung"),
                        tr("Es wurden kein angeschlossenes Navad-Device gefunden.\nBitte verbinden Sie das Gerät mit dem "
                           "PC und schalten Sie es ein."));
    return folder;
}

void DeviceTransfers::importNavad()
{
    const QString folder = navadFolder();
    if (folder.isEmpty()) return;
    const QStringList files = Prompt::current().openFileNames(
        window_, tr("Wählen Sie die GPX-Datei im 'Trails'-Verzeichnis der gewünschten Karte"), folder,
        trFilter("GPX-Datei") + QStringLiteral(" (*.gpx)"));
    // Cancelling ends quietly. Otherwise only the first chosen file is imported.
    if (files.isEmpty() || files.front().isEmpty()) return;
    GPXFormatNavad navad;
    if (navad.import(files.front()))
        Prompt::information(window_, tr("Information"), tr("Die Tour wurde erfolgreich importiert."));
    else
        Prompt::warning(window_, tr("Fehler"), tr("Die Tour konnte nicht importiert werden."));
}

void DeviceTransfers::exportNavad()
{
    const QList<LCGeoObject*> selected = GeoObjectManager::instance()->selectedObjects();
    if (selected.isEmpty()) {
        Prompt::warning(window_, tr("Warnung"), tr("Es wurden keine Objekte für den Export ausgewählt / selektiert."));
        return;
    }
    // Type 1 is counted as a line and type 0 as a point; other types enter neither count. Two
    // lines and one point give 2 and 1 and are refused, while a selection of other types alone
    // goes on to the file dialog without a hint.
    int lines = 0, points = 0;
    for (LCGeoObject* o : selected) {
        lines += o->geoObjectType() == 1;
        points += o->geoObjectType() == 0;
    }
    if (lines && points) {
        Prompt::warning(window_, tr("Warnung"),
                        tr("Auf NAVAD-Geräte müssen Linien / Routen unabhängig von POIs\nin ein separates Verzeichnis "
                           "exportiert werden. Bitte wählen\nSie daher entweder nur POIs oder nur Linien / Routen "
                           "aus."));
        return;
    }
    // The hint has to come before the file dialog, since it names the subfolder to pick there; the
    // dialog opens in the same map folder for lines and points.
    if (lines)
        Prompt::information(window_, tr("Hinweis"),
                            tr("Wählen Sie als Verzeichnis zunächst die gewünschte\nKartengrundlage und dort dann den "
                               "'Trails'-Ordner."));
    else if (points)
        Prompt::information(window_, tr("Hinweis"),
                            tr("Wählen Sie als Verzeichnis zunächst die gewünschte\nKartengrundlage und dort dann den "
                               "'Places'-Ordner."));
    const QString folder = navadFolder();
    if (folder.isEmpty()) return;
    const QString file = Prompt::current().saveFileName(window_, tr("Wählen Sie einen Dateinamen"), folder,
                                                         trFilter("GPX-Datei") + QStringLiteral(" (*.gpx)"));
    if (file.isEmpty()) return;
    GPXFormatNavad navad;
    if (navad.exportAll(file))
        Prompt::information(window_, tr("Information"), tr("Die Tour wurde erfolgreich exportiert."));
    else
        Prompt::warning(window_, tr("Fehler"), tr("Die Tour(en) konnte nicht exportiert werden."));
}

// A null or empty file is ignored silently. An unusable temporary folder, an empty name, a failed
// copy and a failed import share one failure message. The copy disappears on return, so the import
// must be done with the file by then.
void DeviceTransfers::pdaGpxSelected(QString* file, int mode)
{
    if (!file || file->isEmpty()) return;
    // One temporary folder per transfer, removed with it.
    QTemporaryDir temp;
    // Paths may come from a Windows CE device or from a drive, so both separators are searched and
    // the later one counts. "\Storage Card\Tracks\a.gpx" splits into "\Storage Card\Tracks" and
    // "a.gpx"; a path ending in a separator leaves no name and fails below.
    const int cut = std::max(file->lastIndexOf(QLatin1Char('\\')), file->lastIndexOf(QLatin1Char('/')));
    const QString folder = cut < 0 ? QString() : file->left(cut);
    const QString name = cut < 0 ? *file : file->mid(cut + 1);
    const QString copy = temp.isValid() && !name.isEmpty() ? temp.filePath(name) : QString();
    bool ok = false;
    if (!copy.isEmpty()) {
        // In RapiTransfer mode the source is a path on the device, rebuilt with a backslash and
        // fetched over the remote API. Other modes name a file that Qt can copy directly.
        const bool copied =
            mode == PDAWidget::RapiTransfer
                ? RapiHelper::instance().copyFromDevice(folder + QLatin1Char('\\') + name, copy, nullptr, false, true)
                : QFile::copy(folder.isEmpty() ? name : folder + QLatin1Char('/') + name, copy);
        // The import is not attempted when the copy failed.
        ok = copied && ImportFacade::instance()->import(0, copy);
    }
    if (ok)
        Prompt::information(window_, tr("Information"), tr("Die Tour wurde erfolgreich importiert."));
    else
        Prompt::warning(window_, tr("Fehler"), tr("Die Tour konnte nicht importiert werden."));
}

void DeviceTransfers::pathToPDA()
{
    // The widget is made on the first call and kept, so title, modality and icon are set once;
    // later calls only open the device again.
    if (!sync_) {
        sync_ = new SyncWidget(window_);
        sync_->setWindowTitle(tr("Dateiabgleich mit mobilem Gerät"));
        sync_->setModal(true);
        if (window_) sync_->setWindowIcon(window_->windowIcon());
    }
    sync_->openDevice();
}

void DeviceTransfers::cicloHacImport()
{
    WinCicloHac dialog;
    dialog.run();
}
