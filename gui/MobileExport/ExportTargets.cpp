// What differs between the targets of the map export dialog: the format
// list, the file name and the shown widgets, the folder set-up with the
// device detection, the search for device folders on drives and on Windows
// CE devices, the file-name validator and the export of lines as tour files.
#include "GPSModels/GarminDrive.h"
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ImportExport/FormatFacades.h"
#include "LCGeoObj/ImportExport/GPXFormatNavad.h"
#include "LCGeoObj/LCGeoObject.h"
#include "MobileDeviceExport/RapiHelper.h"
#include "UtilsLib/FileNameSanitiser.h"
#include "app/Prompt.h"
#include "gui/MobileExport/WinMobileDeviceExportDialog.h"
#include "gui/MobileExport/WinMobileExportDirectoryTrees.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

using Trees = WinMobileExportDirectoryTrees;

// A folder below a volume root; device-style separators become "/".
QString below(const QString& root, const QString& rest) {
    // Only a missing slash is added, so "E:/" and "App\RoamlyPND" give "E:/App/RoamlyPND", and
    // "/media/unit" and "User" give "/media/unit/User". An empty rest returns the root with its
    // slash, which findDeviceFolder uses to hand back a bare volume root.
    QString r = root;
    if (!r.endsWith(QLatin1Char('/'))) r += QLatin1Char('/');
    return r + QString(rest).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// The volume root without its trailing separator (the drive letter and
// colon of a Windows drive root).
QString volumeOf(const QString& folder) {
    QString r = folder;
    while (r.size() > 1 && r.endsWith(QLatin1Char('/'))) r.chop(1);
    // Callers append a path that starts with "/", so the result must not end in one: "E:/" becomes
    // "E:". The loop stops at one character, and a lone "/" becomes empty here, so that
    // "/MapRegions" is not turned into "//MapRegions".
    return r == QLatin1String("/") ? QString() : r;
}

}  // namespace

// ------------------------------------------------------------- validator

QValidator::State FileNameValidator::validate(QString& input, int&) const {
    // Mode 1 refuses a list of characters, mode 2 accepts only a list of characters, and with
    // another mode the field is unrestricted.
    if (mode_ != 1 && mode_ != 2) return Acceptable;
    // Intermediate lets the user clear the field and type a new name, while the line edit still
    // does not count the empty text as acceptable input.
    if (input.isEmpty()) return Intermediate;
    if (mode_ == 1) {
        // Characters not listed here pass, so spaces, dots and umlauts are allowed in this mode;
        // mode 2 refuses them. The literal holds non-ASCII signs and therefore has to be read as
        // UTF-8.
        static const QString forbidden = QString::fromUtf8("/\\\"+?',!§$%&<>^°´`²³:*|");
        for (const QChar c : input)
            if (forbidden.contains(c)) return Invalid;
        return Acceptable;
    }
    // "Tour_01-a" passes; "Tour 01" is refused because of the space, as is "Höhe" because of the
    // umlaut. Invalid makes the line edit reject the keystroke itself.
    static const QString allowed =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_-0123456789");
    for (const QChar c : input)
        if (!allowed.contains(c)) return Invalid;
    return Acceptable;
}

// ------------------------------------------------------------- set-up

void WinMobileDeviceExportDialog::fillFormatList(int formatBits, int target) {
    // The box is enabled again here because an earlier run for a single-format target may have
    // left it locked.
    exportFormatComboBox->clear();
    exportFormatComboBox->setEnabled(true);
    if (formatBits & NoFormat) return;
    bool appVersion = false;
    // The order of this list is the order of the entries in the box; the preselection further down
    // goes by text and does not depend on it.
    for (int bit : {Lc2Go1, Lc2Go2, Lc2Go3})
        if (formatBits & bit) {
            exportFormatComboBox->addItem(formatText(bit));
            appVersion = true;
        }
    for (int bit : {FalkPnd, NavigonPnd, MyGuidePnd, LowrancePnd, Xplova, FalkIbex, Garmin, Mando, MyNav,
                    Navad, Teasi, PhoneApp}) {
        if (!(formatBits & bit)) continue;
        if (bit == FalkIbex) {
            // The detection function is used when one is set, otherwise the engine is asked.
            // Result 3 selects text 12; other results, including a failed detection, fall back to
            // text 11.
            const int navigator = detectNavigator_ ? detectNavigator_() : engine_.detectNavigatorSoftware();
            exportFormatComboBox->addItem(navigator == 3 ? formatTexts_.value(12) : formatTexts_.value(11));
        } else if (bit == PhoneApp) {
            // The two phone targets share one format bit and differ only in the text shown. With
            // another target this bit adds no entry, yet the box is still locked below.
            if (target == 11) exportFormatComboBox->addItem(formatTexts_.value(13));
            if (target == 12) exportFormatComboBox->addItem(formatTexts_.value(14));
        } else {
            exportFormatComboBox->addItem(formatText(bit));
        }
        // A format outside the three Lc2Go versions leaves the user nothing to choose, so the box
        // only displays it. setupForTarget passes either the three versions together or one single
        // format.
        exportFormatComboBox->setEnabled(false);
    }
    if (appVersion) {
        // The highest version present is preselected: with Lc2Go1 and Lc2Go2 set but not Lc2Go3,
        // this gives Lc2Go2. The entry is found again by its text, so the texts of the three
        // versions must differ.
        const int newest = formatBits & Lc2Go3 ? Lc2Go3 : formatBits & Lc2Go2 ? Lc2Go2 : Lc2Go1;
        exportFormatComboBox->setCurrentIndex(exportFormatComboBox->findText(formatText(newest)));
    }
    // Clearing and adding keep the format code in step through the signal;
    // an emptied list that stays empty gives no signal of its own.
    slotFormatComboBoxChanged(exportFormatComboBox->currentText());
}

// First puts the widgets back to common defaults, then lets the switch change only what differs
// for the target, and finally prepares the folder. A widget that a case hides or disables needs
// its reset in the first part, or it stays that way for the next target. False means that no
// usable folder was found or prepared, or that the user kept an old map.
bool WinMobileDeviceExportDialog::setupForTarget(int target, int mode) {
    target_ = target;
    mode_ = mode;
    // Every run starts from a usable dialog: an unknown target or the phone
    // link's disabled tree must not stay behind for the next one.
    setEnabled(true);
    directoryTreeWidget->setEnabled(true);
    extentionLabel->setText(QStringLiteral(".l2g"));
    filenameLineEdit->setEnabled(true);
    // The line edit does not delete a validator it is given a replacement for, and as its child
    // the old one would live as long as the dialog. It is replaced first and deleted afterwards,
    // so the field never refers to a deleted object. On a first run the old pointer may be null,
    // which delete accepts.
    const QValidator* old = filenameLineEdit->validator();
    filenameLineEdit->setValidator(new FileNameValidator(1, filenameLineEdit));
    delete old;
    const auto sizeRow = [this](bool shown) {
        filesizeLabel->setVisible(shown);
        filesizeValueLabel->setVisible(shown);
        mbLabel->setVisible(shown);
    };
    sizeRow(true);
    groupBoxStorageOnDevice->show();
    exportObjectsCheckBox->show();
    exportAlongALineGroupBox->setEnabled(true);
    exportAlongALineGroupBox->show();
    // Sets the suggested name and says whether the user may change it. Targets that do not call
    // this keep the text already in the field.
    const auto fixedName = [this](const QString& name, bool editable) {
        filenameLineEdit->setText(name);
        filenameLineEdit->setEnabled(editable);
    };
    // The parameter is the validator's own mode (1 or 2) and hides the function's parameter of the
    // same name, which is the transfer mode.
    const auto validator = [this](int mode) {
        const QValidator* previous = filenameLineEdit->validator();
        filenameLineEdit->setValidator(new FileNameValidator(mode, filenameLineEdit));
        delete previous;
    };

    switch (target) {
        case 1:
            fillFormatList(Lc2Go1 | Lc2Go2 | Lc2Go3, target);
            break;
        case 2:
            fillFormatList(FalkPnd, target);
            break;
        case 3:
            fillFormatList(NavigonPnd, target);
            break;
        case 4:
            fillFormatList(MyGuidePnd, target);
            break;
        case 5:
            fillFormatList(Xplova, target);
            extentionLabel->setText(QStringLiteral(".psf"));
            // Together with the extension this gives "Rastermaps.psf", the name setupFolders
            // passes to singleMapStorage for this target. The name is locked because the
            // replacement of the old map looks for exactly that file.
            fixedName(QStringLiteral("Rastermaps"), false);
            validator(2);
            sizeRow(false);
            break;
        case 6:
            fillFormatList(LowrancePnd, target);
            break;
        case 7:
            fillFormatList(Garmin, target);
            extentionLabel->clear();
            validator(2);
            sizeRow(false);
            groupBoxStorageOnDevice->hide();
            break;
        case 8:
            fillFormatList(Mando, target);
            break;
        case 9:
            fillFormatList(MyNav, target);
            extentionLabel->setText(QStringLiteral(".bin"));
            fixedName(QStringLiteral("Raster"), false);
            // Disabled as well as hidden, so the group cannot take part while it is out of sight;
            // both are undone at the start of the next run.
            exportAlongALineGroupBox->setEnabled(false);
            exportAlongALineGroupBox->hide();
            break;
        case 10:
            fillFormatList(FalkIbex, target);
            extentionLabel->clear();
            fixedName(QStringLiteral("Lumicarta"), true);
            sizeRow(false);
            groupBoxStorageOnDevice->hide();
            break;
        case 11:
        case 12:
            fillFormatList(PhoneApp, target);
            // A file on the PC; over the phone link the map has no file name.
            extentionLabel->setText(mode == MobileExportJob::PcFolder ? QStringLiteral(".db") : QString());
            fixedName(QStringLiteral("Karte"), true);
            sizeRow(false);
            groupBoxStorageOnDevice->hide();
            exportObjectsCheckBox->hide();
            exportAlongALineGroupBox->setEnabled(false);
            exportAlongALineGroupBox->hide();
            break;
        case 13:
            fillFormatList(Navad, target);
            extentionLabel->setText(QStringLiteral(".map"));
            validator(2);
            sizeRow(false);
            groupBoxStorageOnDevice->hide();
            break;
        case 14:
            fillFormatList(Teasi, target);
            extentionLabel->setText(QStringLiteral(".lcdb"));
            validator(2);
            sizeRow(false);
            groupBoxStorageOnDevice->hide();
            break;
        default:
            // An unknown target locks the whole dialog and skips the folder set-up, but still
            // returns true, as no search has failed.
            setEnabled(false);
            return true;
    }
    // Runs last because the set-up may open message boxes, and by then the dialog already shows
    // the state for the new target.
    return setupFolders(target, mode);
}

// Always returns false, so that a failed detection can warn and leave in one statement: "return
// targetWarning(7)". A target without a row gets no message but the same result.
bool WinMobileDeviceExportDialog::targetWarning(int target) {
    // The text stands before the title here, while Prompt::warning takes the title first; keep
    // that in mind when adding a row.
    struct Row {
        int target;
        const char* text;
        const char* title;
    };
    // The table is built once, so it holds only marked source strings. They are translated by tr()
    // at the time of the warning and thus follow the language in use then.
    static const Row rows[] = {
        {3,
         QT_TR_NOOP(
             "Es konnte kein Navigon-Gerät am PC gefunden werden. Bitte verbinden Sie Ihr Navigon-Gerät "
             "mit dem PC."),
         QT_TR_NOOP("Kein Navigongerät gefunden")},
        {4,
         QT_TR_NOOP(
             "Es konnte kein MyGuide-Gerät am PC gefunden werden. Bitte verbinden Sie Ihr MyGuide-Gerät "
             "mit dem PC."),
         QT_TR_NOOP("Kein MyGuidegerät gefunden")},
        {6,
         QT_TR_NOOP(
             "Es konnte kein Lowrance-Gerät am PC gefunden werden. Bitte verbinden Sie Ihr Lowrance-Gerät "
             "mit dem PC."),
         QT_TR_NOOP("Kein Lowrancegerät gefunden")},
        {7,
         QT_TR_NOOP(
             "Es konnte kein unterstütztes Garmin-Gerät am PC gefunden werden.\nDer Kartenexport "
             "funktioniert nur auf GPS-Geräten von Garmin mit\nUnterstützung von sogenannten CustomMaps. "
             "Auf manchen Geräten\nist auch ein Firmware-Update erforderlich.\nBitte verbinden Sie ein "
             "geeignetes Garmin-Gerät mit dem PC."),
         QT_TR_NOOP("Kein unterstütztes Garmingerät gefunden")},
        {8,
         QT_TR_NOOP(
             "Es konnte kein Mando-Gerät am PC gefunden werden. Bitte verbinden Sie Ihr Mando-Gerät mit "
             "dem PC."),
         QT_TR_NOOP("Kein Mandogerät gefunden")},
        {9,
         QT_TR_NOOP(
             "Es konnte kein MyNav-Gerät am PC gefunden werden. Bitte verbinden Sie Ihr MyNav-Gerät mit "
             "dem PC."),
         QT_TR_NOOP("Kein MyNavgerät gefunden")},
        {10,
         QT_TR_NOOP(
             "Es konnte kein Falk IBEX, Falk Lux oder Falk Tiger am PC gefunden werden. Bitte verbinden "
             "Sie Ihr Falkgerät mit dem PC."),
         QT_TR_NOOP("Kein Falk IBEX, Lux oder Tiger gefunden")},
        {13, QT_TR_NOOP("Es konnte kein NAVAD am PC gefunden werden."), QT_TR_NOOP("Kein NAVAD gefunden")},
        {14, QT_TR_NOOP("Es konnte keine Installation des TEASI-Tools im PC gefunden werden."),
         QT_TR_NOOP("Keine TEASI-Tool gefunden")},
    };
    for (const Row& r : rows)
        if (r.target == target) Prompt::warning(this, tr(r.title), tr(r.text));
    return false;
}

// Prepares a Windows CE device that may hold only one raster map. The memory card is preferred
// over the internal memory, and an old map is removed from the chosen storage and, when that is
// the card, from the internal memory too. The tree is touched only after the questions, so a
// refusal leaves its mode, root and target path as they were.
bool WinMobileDeviceExportDialog::singleMapStorage(const QString& mapFile, const QString& title,
                                                   const QString& deleteFailed) {
    RapiHelper& rapi = RapiHelper::instance();
    RapiSession session;
    bool onCard = true;
    // A card counts only if its folder can also be found on the device; otherwise the internal
    // storage is the base.
    QString base = rapi.getStorageCards(QStringLiteral("SDMemory"));
    if (base.isEmpty() || !rapi.fileExistsOnDevice(base)) {
        onCard = false;
        base = rapi.getStorageCards(QStringLiteral("PocketMory"));
    }
    // The base is joined without adding a separator, so it has to end in a backslash: "\Storage
    // Card\" gives "\Storage Card\MapRegions".
    const QString folder = base + QStringLiteral("MapRegions");
    if (!rapi.fileExistsOnDevice(folder)) rapi.createDirectoryOnDevice(folder);
    // Gives true only when the old file is really gone. A refusal and a failed deletion both end
    // the set-up, but only the failure shows a second message.
    const auto replace = [&](const QString& file) {
        if (Prompt::question(
                this, title,
                tr("Die auf dem Gerät vorhandene Rasterkarte muss ausgetauscht werden. Es darf nur eine "
                   "Karte auf dem Gerät sein. Die alte Rasterkarte jetzt löschen?"),
                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) != QMessageBox::Ok)
            return false;
        if (!rapi.deleteFileOnDevice(file)) {
            Prompt::warning(this, title, deleteFailed);
            return false;
        }
        return true;
    };
    // With the map going to the card, a copy in the internal memory would be a second one. Without
    // a card, the internal storage is the chosen folder and the check below covers it.
    if (onCard) {
        const QString internal = rapi.getStorageCards(QStringLiteral("PocketMory"));
        const QString old = internal + QStringLiteral("MapRegions\\") + mapFile;
        if (!internal.isEmpty() && rapi.fileExistsOnDevice(internal) && rapi.isFileOnDevice(old) &&
            !replace(old))
            return false;
    }
    const QString own = folder + QLatin1Char('\\') + mapFile;
    // The question is asked only if the file exists; an empty folder goes straight on. With old
    // maps in both places the user is asked twice.
    if (rapi.isFileOnDevice(own) && !replace(own)) return false;
    directoryTreeWidget->setMode(Trees::NoTree);
    directoryTreeWidget->setDeviceRoot(folder);
    directoryTreeWidget->setTargetPath(folder);
    return true;
}

// Chooses the tree's mode and the target folder from target and transfer mode: 1 is a folder on
// the PC, 2 a device reached through the remote API, 3 a device that appears as a drive. The order
// of the tests matters, as the first blocks return before the mode is looked at in general.
bool WinMobileDeviceExportDialog::setupFolders(int target, int mode) {
    Trees* trees = directoryTreeWidget;
    RapiHelper& rapi = RapiHelper::instance();
    // Detection on the drives; an empty result is the target's warning.
    const auto detect = [&](const QString& deviceFolder, bool fixed, const QString& marker = QString(),
                            const QString& sub = QStringLiteral("Maps")) {
        // The lambda takes the device folder first and the subfolder last, the reverse of
        // findDeviceFolder. Without a given subfolder it looks for "Maps" and creates it when
        // missing.
        return findDeviceFolder(sub, deviceFolder, fixed, marker);
    };
    // These two targets are handled before the mode tests, so they search the removable drives
    // whatever mode was passed.
    if (target == 3 || target == 4) {
        trees->setMode(Trees::NoTree);
        if (detect(QStringLiteral("RoamlyPND"), false, QString(),
                   target == 3 ? QStringLiteral("Maps") : QStringLiteral("My Raster"))
                .isEmpty())
            return targetWarning(target);
        trees->setTargetPath(findDeviceFolder(QStringLiteral("Maps"), QStringLiteral("RoamlyPND"), false));
        return true;
    }
    // Over the phone link there is no folder to choose, so the tree is emptied and locked;
    // setupForTarget unlocks it at the start of the next run.
    if ((target == 11 || target == 12) && mode != 1) {
        trees->clearStartPaths();
        trees->setEnabled(false);
        return true;
    }
    if (mode == 1) {
        // These targets leave the tree as it is in this mode and report success.
        if (target == 7 || target == 13 || target == 14) return true;
        if (target == 11 || target == 12) trees->setDeviceRoot(QStringLiteral("c:\\"));
        trees->setMode(Trees::PcFolders);
        return true;
    }
    if (mode == 2) {
        switch (target) {
            case 1:
                trees->setDeviceRoot(QString());
                trees->setMode(Trees::DeviceFolders);
                return true;
            case 2: {
                const QString card = QStringLiteral("\\Storage Card\\RoamlyPND\\Maps\\");
                // The second path is not tested: it is taken whenever the first is not found on
                // the device.
                const QString folder = rapi.fileExistsOnDevice(card)
                                           ? card
                                           : QStringLiteral("\\Storage Card\\App\\RoamlyPND\\Maps\\");
                trees->setDeviceRoot(folder);
                trees->setTargetPath(folder);
                trees->setMode(Trees::DeviceFolders);
                return true;
            }
            case 5:
                return singleMapStorage(QStringLiteral("Rastermaps.psf"), tr("Kartenexport auf Xplova"),
                                        tr("Die Rasterkarte Rastermaps.psf konnte nicht gelöscht werden."));
            case 9: {
                trees->setMode(Trees::NoTree);
                RapiSession session;
                // The "My Raster" folder is what identifies the device, so its absence gives the
                // warning. Only the "Lumicarta" folder below it is created on demand.
                if (!rapi.fileExistsOnDevice(QStringLiteral("\\SDMMC\\My Raster"))) return targetWarning(9);
                const QString folder = QStringLiteral("\\SDMMC\\My Raster\\Lumicarta");
                if (!rapi.fileExistsOnDevice(folder)) rapi.createDirectoryOnDevice(folder);
                trees->setTargetPath(folder);
                trees->setMode(Trees::NoTree | Trees::DeviceFolders);
                trees->setTargetPath(folder);
                return true;
            }
            case 10:
                return singleMapStorage(QStringLiteral("Lumicarta.psf"), tr("Kartenexport auf Falk IBEX"),
                                        tr("Die Rasterkarte Lumicarta.psf konnte nicht gelöscht werden."));
            default:
                return true;
        }
    }
    if (mode == 3) {
        switch (target) {
            case 6:
            case 8: {
                // Target 8 is also searched for on fixed drives, target 6 on removable ones only.
                const bool fixed = target == 8;
                trees->setMode(Trees::NoTree);
                // This search and the one below name the same folder with different separators,
                // since below() turns both into "/". On a drive "E:/" the target path becomes
                // "E:/App/RoamlyPND/Maps".
                if (detect(QStringLiteral("App/RoamlyPND"), fixed).isEmpty()) return targetWarning(target);
                trees->setTargetPath(
                    findDeviceFolder(QStringLiteral("Maps"), QStringLiteral("App\\RoamlyPND"), fixed));
                return true;
            }
            case 7: {
                // The unit as the GPS windows find it; the maps go to its
                // "Garmin/CustomMaps", made when missing.
                trees->setMode(Trees::NoTree);
                const GarminDriveTransport::Folder folder =
                    GarminDriveTransport::unitFolder(QStringLiteral("Garmin/CustomMaps"), true);
                // Two failures are kept apart: no unit at all gives the general warning, while a
                // unit without a usable folder gives the reason reported by the transport.
                if (!folder.unitFound) return targetWarning(7);
                if (folder.path.isEmpty()) {
                    Prompt::warning(this, tr("Fehler"), folder.problem);
                    return false;
                }
                trees->setTargetPath(folder.path);
                return true;
            }
            case 9:
            case 10: {
                trees->setMode(Trees::NoTree);
                const QString deviceFolder =
                    target == 9 ? QStringLiteral("My Raster") : QStringLiteral("MapRegions");
                // The empty subfolder makes the search return the volume root instead of a folder
                // in it. For target 10 on "E:/" the steps are "E:/", then "E:", then
                // "E:/MapRegions".
                const QString root = detect(deviceFolder, true, QString(), QString());
                if (root.isEmpty()) return targetWarning(target);
                const QString folder = volumeOf(root) + (target == 9 ? QStringLiteral("/My Raster/Lumicarta")
                                                                     : QStringLiteral("/MapRegions"));
                trees->setTargetPath(folder);
                trees->setMode(Trees::NoTree | Trees::DeviceFolders);
                trees->setTargetPath(folder);
                return true;
            }
            case 13: {
                trees->setMode(Trees::NoTree);
                if (detect(QStringLiteral("User"), false).isEmpty()) return targetWarning(13);
                trees->setTargetPath(findDeviceFolder(QStringLiteral("Maps"), QStringLiteral("User"), false));
                return true;
            }
            case 14: {
                trees->setMode(Trees::NoTree);
                // A set localAppData_ takes precedence over the system's location. The "Teasi"
                // folder below it must already exist, as it shows that the tool is installed; only
                // "RasterMap" is created.
                const QString data =
                    localAppData_.isEmpty()
                        ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                        : localAppData_;
                if (data.isEmpty()) return false;
                const QString teasi = data + QStringLiteral("/Teasi");
                if (!QFileInfo(teasi).isDir()) return targetWarning(14);
                const QString folder = teasi + QStringLiteral("/RasterMap/");
                if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) return false;
                trees->setTargetPath(folder);
                return true;
            }
            default:
                return true;
        }
    }
    return true;
}

// ------------------------------------------------------------ device folders

QString WinMobileDeviceExportDialog::findDeviceFolder(const QString& subFolder, const QString& deviceFolder,
                                                      bool fixedDrives, const QString& marker) {
    // The first volume that matches decides, in the order the provider lists them. For device
    // folder "User" and subfolder "Maps" on "F:/", the search tests "F:/User" and returns
    // "F:/User/Maps".
    for (const MountedVolume& v : MountedVolumeProvider::current().volumes()) {
        // The flag adds the fixed drives to the search; removable ones are looked at in either
        // case.
        if (!v.removable && !fixedDrives) continue;
        const QString app = below(v.root, deviceFolder);
        if (!QFileInfo(app).isDir()) continue;
        // The marker is a file path relative to the volume root, not to the device folder. It
        // tells apart devices that use the same folder name.
        if (!marker.isEmpty() && !QFileInfo(below(v.root, marker)).isFile()) continue;
        if (subFolder.isEmpty()) return below(v.root, QString());
        const QString folder = below(app, subFolder);
        // The search has a side effect: a missing subfolder is created on the device. If that
        // fails, the search ends with an empty result and does not try further volumes, so callers
        // treat it like a device that was not found.
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) return QString();
        return folder;
    }
    return QString();
}

// Unlike findDeviceFolder this creates nothing and ignores fixed drives; the first removable
// volume that has the folder is returned.
QString WinMobileDeviceExportDialog::findRemovableDriveFolder(const QString& folder) {
    for (const MountedVolume& v : MountedVolumeProvider::current().volumes())
        if (v.removable && QFileInfo(below(v.root, folder)).isDir()) return below(v.root, folder);
    return QString();
}

// --------------------------------------------------------------- tour export

bool WinMobileDeviceExportDialog::exportSelectedLines(const QString& folder, int format, bool toFolder) {
    if (folder.isEmpty()) {
        Prompt::warning(nullptr, tr("Fehler"), tr("Das Exportverzeichnis ist ungültig."));
        return false;
    }
    QList<LCGeoObject*> lines;
    // Null entries and objects of other types are skipped silently, so a mixed selection exports
    // just its lines. Only a selection without a line is reported.
    for (LCGeoObject* o : GeoObjectManager::instance()->selectedObjects())
        if (o && o->geoObjectType() == 1) lines << o;
    if (lines.isEmpty()) {
        Prompt::warning(nullptr, tr("Fehler"),
                        tr("Sie müssen mindestens eine Linie auswählen, die exportiert werden soll."));
        return false;
    }
    // The first failure, or a refusal to overwrite, ends the loop. Files written before that stay
    // in place, and the result is false although some lines were exported.
    for (LCGeoObject* line : lines)
        if (!(toFolder ? exportLineToFolder(line, folder, format) : exportLineToDevice(line, folder, format)))
            return false;
    return true;
}

// Exports one given line without looking at the selection. Mode 1 writes to a PC folder, mode 2 to
// the device, and other modes return false without a message.
bool WinMobileDeviceExportDialog::exportLine(LCGeoObject* line, const QString& folder, int format, int mode) {
    if (folder.isEmpty()) {
        Prompt::warning(nullptr, tr("Fehler"), tr("Das Exportverzeichnis ist ungültig."));
        return false;
    }
    if (mode == 1) return exportLineToFolder(line, folder, format);
    if (mode == 2) return exportLineToDevice(line, folder, format);
    return false;
}

namespace {

// A line's tour file name: its name made a bare file name.
QString tourFileName(LCGeoObject* line, int format) {
    // Format 3 gets ".pth", the other formats ".gpx". Lines whose names are equal after sanitising
    // share one file name, so the second meets the file of the first.
    return sanitiseFileName(line->name()) + (format == 3 ? QStringLiteral(".pth") : QStringLiteral(".gpx"));
}

}  // namespace

bool WinMobileDeviceExportDialog::exportLineToFolder(LCGeoObject* line, const QString& folder, int format) {
    if (!line) return false;
    const QString name = tourFileName(line, format);
    // An empty result means that no path inside the folder could be formed, and is reported like a
    // folder that cannot be written to.
    const QString path = joinInside(folder, name);
    if (path.isEmpty()) {
        Prompt::warning(nullptr, tr("Fehler"),
                        tr("Der Export des folgenden Objektes schlug fehl, da nicht in das Zielverzeichnis "
                           "geschrieben werden konnte: %1")
                            .arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    // No is the default button, and Cancel counts as No, so only an explicit Yes replaces the
    // file.
    if (QFileInfo::exists(path) &&
        Prompt::question(nullptr, tr("Datei überschreiben?"),
                         tr("Eine Datei mit dem folgenden Dateinamen existiert bereits: %1\nWollen Sie diese "
                            "überschreiben?")
                             .arg(name),
                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                         QMessageBox::No) != QMessageBox::Yes)
        return false;
    ExportFacade* facade = ExportFacade::instance();
    if (!facade->exportObject(format, path, line)) {
        // Code 20 is reported as a target that cannot be written to, other codes as a failed
        // export of the tour. The code comes from the shared facade, so it is read before another
        // export can run.
        if (facade->lastError() == 20)
            Prompt::warning(
                nullptr, tr("Fehler"),
                tr("Der Export des folgenden Objektes schlug fehl, da nicht in das Zielverzeichnis "
                   "geschrieben werden konnte: %1")
                    .arg(QDir::toNativeSeparators(folder)));
        else
            Prompt::warning(
                nullptr, tr("Fehler"),
                tr("Die Tour mit dem folgenden Namen konnte nicht exportiert werden: %1").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    return true;
}

// Writes the tour to a temporary file on the PC and copies that to the device. The connection is
// tested first, so nothing is written when no device is there. In a multiple export this runs once
// per line, with a session of its own for each.
bool WinMobileDeviceExportDialog::exportLineToDevice(LCGeoObject* line, const QString& deviceFolder,
                                                     int format) {
    if (!line) return false;
    RapiHelper& rapi = RapiHelper::instance();
    RapiSession session;
    if (!session.isConnected()) {
        Prompt::warning(
            nullptr, tr("Fehler"),
            tr("Es konnte keine Verbindung zum mobilen Gerät hergestellt werden. Überprüfen Sie ob Ihr "
               "mobiles Gerät an den PC angeschlossen ist und \"Microsoft ActiveSync\" bzw. das "
               "\"Windows Mobile-Gerätecenter\" aktiv ist."));
        return false;
    }
    // A private temporary folder, removed with everything in it.
    QTemporaryDir temp;
    const QString name = tourFileName(line, format);
    const QString file = temp.isValid() ? temp.filePath(name) : QString();
    ExportFacade* facade = ExportFacade::instance();
    // An empty path stands for a temporary folder that could not be made. It is tested first, so
    // the facade is not called without a path; the test is repeated below because the facade's
    // last error would then belong to an earlier export.
    if (file.isEmpty() || !facade->exportObject(format, file, line)) {
        if (file.isEmpty() || facade->lastError() == 20)
            Prompt::warning(
                nullptr, tr("Fehler"),
                tr("Der Export des folgenden Objektes nach GPX schlug fehl, da nicht in das temporäre "
                   "Windowsverzeichnis geschrieben werden konnte: %1")
                    .arg(QDir::toNativeSeparators(file)));
        else
            Prompt::warning(
                nullptr, tr("Fehler"),
                tr("Die Tour mit dem folgenden Namen konnte nicht exportiert werden: %1").arg(QDir::toNativeSeparators(file)));
        return false;
    }
    QString devicePath = deviceFolder;
    // Device paths use backslashes: the folder "\My Documents" and "Runde.gpx" give "\My
    // Documents\Runde.gpx", with or without a trailing backslash on the folder.
    if (!devicePath.endsWith(QLatin1Char('\\'))) devicePath += QLatin1Char('\\');
    devicePath += name;
    // Depends on the target stored by the last setupForTarget. Only target 5 asks and deletes the
    // old tour first; for other targets the copy follows without a question here.
    if (target_ == 5 && rapi.isFileOnDevice(devicePath)) {
        if (Prompt::question(nullptr, tr("Tourexport auf Xplova"),
                             tr("Die Tour besteht schon auf dem Gerät. Wollen Sie sie überschreiben?"),
                             QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) != QMessageBox::Ok)
            return false;
        if (!rapi.deleteFileOnDevice(devicePath)) {
            Prompt::warning(nullptr, tr("Tourexport auf Xplova"),
                            tr("Die Tour konnte nicht gelöscht werden."));
            return false;
        }
    }
    // The result is kept so that the local file can be removed after success and failure alike,
    // before a failure is reported.
    const bool copied = rapi.copyToDevice(file, devicePath, nullptr, false, true);
    QFile::remove(file);
    if (!copied) {
        Prompt::warning(
            nullptr, tr("Fehler"),
            tr("Die Tour mit dem folgenden Namen konnte nicht auf das Gerät übertragen werden: %1")
                .arg(line->name()));
        return false;
    }
    return true;
}
