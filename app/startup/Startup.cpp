/*
 * Brings the program up by running numbered steps through one switch. run() walks a range of them
 * and stops at the first that returns false, which happens by way of end(), so the exit code is
 * set by then. Steps pass results on through members and the process-wide managers: step 5 loads
 * the product list, step 13 the settings that the raster cache and language steps read, and step
 * 30 fetches the height record that step 33 hands to the idle loop. The order is therefore part of
 * the behaviour, and a partial run relies on the earlier steps having been run.
 */
#include "app/startup/Startup.h"

#include "UtilsLib/MultiFileVfs.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/ProgramFiles.h"
#include "app/Prompt.h"
#include "app/QtTexts.h"
#include "app/SystemPorts.h"
#include "app/Updater.h"
#include "app/UserDatabase.h"
#include "app/VersionControl.h"
#include "app/WinStartInfo.h"
#include "app/startup/IdleLoop.h"
#include "app/startup/OpenGlInit.h"
#include "app/startup/WLoading.h"
#include "coords/CoordManager.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkProxyFactory>
#include <QLocale>
#include <QTranslator>

#include <algorithm>
#include <cmath>

namespace {

// Indexed by step number minus one, so inserting or moving a case in step() needs the same change
// here and in kSteps.
const char* const kStepNames[Startup::kSteps] = {
    "application",          // 1
    "command line",         // 2
    "system proxy",         // 3
    "multi-file database",  // 4
    "product list",         // 5
    "user folder",          // 6
    "base folder",          // 7
    "tiff warnings",        // 8
    "memory budget",        // 9
    "translator",           // 10
    "product files",        // 11
    "tile permutations",    // 12
    "settings",             // 13
    "raster cache",         // 14
    "translation",          // 15
    "product language",     // 16
    "base folder again",    // 17
    "data disc",            // 18
    "tool tip effects",     // 19
    "wait cursor",          // 20
    "splash",               // 21
    "overlays",             // 22
    "sign textures",        // 23
    "features",             // 24
    "routing",              // 25
    "user database",        // 26
    "coordinate systems",   // 27
    "3D configuration",     // 28
    "main window",          // 29
    "height record",        // 30
    "window settings",      // 31
    "apply options",        // 32
    "idle loop",            // 33
    "3D minimum height",    // 34
    "3D extent",            // 35
    "3D start camera",      // 36
    "flags and layout",     // 37
    "OpenGL checks",        // 38
    "product switch",       // 39
    "2D start position",    // 40
    "wait cursor off",      // 41
    "edition switches",     // 42
    "cloud and back-end",   // 43
    "command-line file",    // 44
    "update offer",         // 45
    "start info",           // 46
    "event loop",           // 47
};

// Marks a stored position or direction as not set. All three components must be exactly zero: (0,
// 0, 500) counts as set.
bool isZero(const P3D& p) { return p.x == 0.0 && p.y == 0.0 && p.z == 0.0; }

}  // namespace

Startup::Startup(StartupPorts& ports, IdlePorts& idlePorts, const QString& programFile,
                 const QStringList& arguments)
    : ports_(ports), idlePorts_(idlePorts), programFile_(programFile), arguments_(arguments) {}

// Defined here because the header only forward-declares the classes held by unique_ptr, and
// deleting them needs their full definitions.
Startup::~Startup() = default;

// A number outside 1..kSteps gives an empty string, never null, so the result can go straight into
// a QString.
const char* Startup::stepName(int step) { return step >= 1 && step <= kSteps ? kStepNames[step - 1] : ""; }

QString Startup::noMapDataText() {
    return QCoreApplication::translate("main",
                                       "Beim Programmstart wurden keine Kartendaten gefunden.\nBitte legen "
                                       "Sie die entsprechende Karten-DVD in "
                                       "das DVD-Laufwerk ein.\nEs ist jedoch sehr empfehlenswert auch die "
                                       "Kartendaten fest auf dem\nRechner zu "
                                       "installieren.\n\nFalls Sie Ihre Kartendaten bereits installiert "
                                       "haben und diese\nFehlermeldung auftritt, "
                                       "sollte nochmals die komplette De- und\nNeuinstallation von Programm "
                                       "und Kartendaten durchgeführt werden.");
}

QString Startup::noProductHint(const QString& productFolder) {
    return QCoreApplication::translate("main",
                                       "\nEin Demo-Produkt zum Ausprobieren legt der Befehl\n\n"
                                       "    glidora-demodata \"%1\"\n\nan; danach findet Glidora es beim "
                                       "Start.")
        .arg(productFolder);
}

// The limit is tested before the cast because converting a too large floating-point value to
// quint32 is undefined. 4 GiB gives 2,576,980,377; from about 6.7 GiB on the result stays at
// 0xFFFFFFFF.
quint32 Startup::textureBudgetFor(quint64 physicalBytes) {
    const long double budget = static_cast<long double>(physicalBytes) * 0.6L;
    return budget >= 4294967295.0L ? 0xFFFFFFFFu : static_cast<quint32>(budget);
}

// A setting of 64 gives 65,536 and 0 stays 0. Every negative value, not just -1, gives 102,400,
// the same as a setting of 100.
long Startup::rasterCacheFor(int textureCache) {
    return textureCache >= 0 ? static_cast<long>(textureCache) * 1024 : 102400;
}

int Startup::run(int first, int last) {
    // The bounds are clamped, so run(0, 99) runs all steps, while run(5, 4) runs none and returns
    // -1.
    for (int n = std::max(first, 1); n <= std::min(last, kSteps); ++n) {
        // Recorded before the step runs, so the last name in stepsRun() is the step that ended the
        // program.
        stepsRun_ << QString::fromLatin1(stepName(n));
        if (!step(n)) return exitCode_;
    }
    return -1;
}

// Lets a case write "return end(1)". The code is stored first, and the false result matters when
// exitProcess() returns: run() then stops and hands the code back.
bool Startup::end(int code) {
    exitCode_ = code;
    ports_.exitProcess(code);
    return false;
}

bool Startup::step(int n) {
    VersionControl* vc = VersionControl::instance();
    ConfigManager* config = ConfigManager::instance();
    CoordManager* coords = CoordManager::instance();
    // When this is false, steps 15, 21, 24 and 25 use fixed values instead of the language
    // setting.
    const bool manyLanguages = ConfigManager::getNumLanguages() > 1;
    switch (n) {
        case 1:
            // The application object exists before the sequence runs (main
            // makes it, tests have their own).
            // Qt's buttons speak German from the first box on (the missing
            // product list below asks before the product's language is known).
            if (!QCoreApplication::instance()) return end(1);
            installQtTexts();
            return true;
        case 2: {
            commandLine_ = parseCommandLine(arguments_);
            // The file keeps naming what it named in the folder the program
            // was started in.
            if (!commandLine_.file.isEmpty()) commandLine_.file = QFileInfo(commandLine_.file).absoluteFilePath();
            const QString programFolder = QFileInfo(programFile_).absolutePath();
            // Step 5 opens ProductsList.xml relative to the working folder, so that folder is
            // settled here. If neither place has the list, the folder stays as it is and step 5
            // shows the message.
            if (isInstalledProgramFolder(programFolder)) {
                // An installed program works in the product folder it was
                // started in, otherwise in the user's default product folder.
                if (!QFileInfo::exists(QStringLiteral("ProductsList.xml")) &&
                    QFileInfo::exists(defaultProductFolder() + QStringLiteral("/ProductsList.xml")))
                    QDir::setCurrent(defaultProductFolder());
            } else if (!commandLine_.file.isEmpty()) {
                // A start with a file can come from any folder, so the program's own becomes the
                // working folder. Without a file the current one is kept.
                QDir::setCurrent(programFolder);
            }
            return true;
        }
        case 3:
            QNetworkProxyFactory::setUseSystemConfiguration(true);
            return true;
        case 4:
            registerMultiFileVfs();
            return true;
        case 5: {
            // Drops an error left by earlier work, so that the text taken below belongs to this
            // load.
            vc->clearError();
            if (vc->loadProductList("ProductsList.xml")) return true;
            const QString error = vc->takeError();
            // The loader's own error comes first when there is one, then the general text; the
            // hint about the demo product follows only for an installed program.
            QString text = error.isEmpty() ? noMapDataText() : error + u'\n' + noMapDataText();
            if (isInstalledProgramFolder(QFileInfo(programFile_).absolutePath()))
                text += u'\n' + noProductHint(defaultProductFolder());
            Prompt::information(nullptr, QCoreApplication::translate("main", "Fehler"), text, QMessageBox::Cancel);
            return end(1);
        }
        case 6: {
            const QString folder = vc->getUserConfigDir();
            // mkpath() creates missing parent folders as well. Step 43 gives this same folder to
            // the back-end.
            if (!folder.isEmpty() && !QDir(folder).exists()) QDir().mkpath(folder);
            return true;
        }
        case 7:
            if (!vc->getBaseDir().isEmpty()) baseFolder_ = vc->getBaseDir();
            return true;
        case 8:
            ports_.installTiffWarningHandler();
            return true;
        case 9:
            textureBudget_ = textureBudgetFor(ports_.physicalMemory());
            ports_.setTextureMemoryBudget(textureBudget_);
            return true;
        case 10:
            // Still empty here; step 15 loads the file into it. It is kept in a member because Qt
            // does not take ownership of an installed translator.
            translator_ = std::make_unique<QTranslator>();
            return true;
        case 11:
            // These getters may return null, and building a std::string from a null pointer is
            // undefined, so null becomes an empty string.
            qmFile_ = QString::fromLatin1(vc->getQmFile() ? vc->getQmFile() : "");
            mapFile_ = vc->getMapFile2D() ? vc->getMapFile2D() : "";
            helpFile_ = vc->getHelpFile() ? vc->getHelpFile() : "";
            return true;
        case 12:
            ports_.buildTilePermutations(vc->getPermutationSeed(), 1024);
            return true;
        case 13:
            // The first of two loads. The second, with true, follows in step 31 once the main
            // window exists.
            config->load(false);
            return true;
        case 14:
            rasterCache_ = rasterCacheFor(config->getTextureCache());
            ports_.setRasterCacheConfig(2, rasterCache_);
            ports_.setRasterCacheConfig(1, 1);
            return true;
        case 15: {
            // With a base name "abc" and the short name "en" this gives "abc.en.qm"; a product
            // with one language uses "abc.qm".
            const QString file =
                manyLanguages ? qmFile_ + u'.' + config->getLanguageShortName() + ".qm" : qmFile_ + ".qm";
            // A missing or unreadable file is no error: the texts stay as written in the source
            // and translationInstalled_ stays false.
            if (!qmFile_.isEmpty() && translator_->load(QDir::current().filePath(file)))
                translationInstalled_ = QCoreApplication::installTranslator(translator_.get());
            // Qt's own dialogs and buttons in the user's language as well:
            // German, the program's own, unless the product offers another.
            const QString shortName = manyLanguages ? config->getLanguageShortName() : QString();
            installQtTexts(shortName);
            // Numbers and dates on screen follow the same language, whatever
            // the machine's locale; files use their own locale-free form.
            QLocale::setDefault(shortName.isEmpty() ? QLocale(QLocale::German, QLocale::Germany)
                                                    : QLocale(shortName));
            return true;
        }
        case 16:
            vc->applyLanguage();
            return true;
        case 17:
            // Taken again now that step 16 has applied the language. Unlike step 7 this also
            // stores an empty value. Steps 28, 29 and 33 use the result.
            baseFolder_ = vc->getBaseDir();
            return true;
        case 18:
            if (!vc->readsDataFromDvd()) return true;
            // Each Ok scans the folders again and activates the sources before the count is tested
            // once more, so the question returns until a region turns up. Any other answer,
            // closing the box included, ends the program with code 1.
            while (vc->countRegions() == 0) {
                const QMessageBox::StandardButton answer = Prompt::information(
                    nullptr, QCoreApplication::translate("main", "Information"),
                    QCoreApplication::translate("main",
                                                "Bitte legen Sie eine Daten-DVD in Ihr DVD-Laufwerk ein."),
                    QMessageBox::Ok | QMessageBox::Cancel);
                if (answer != QMessageBox::Ok) return end(1);
                vc->scanDataFolders();
                vc->activateDataSources();
            }
            return true;
        case 19:
            QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
            QApplication::setEffectEnabled(Qt::UI_FadeTooltip, false);
            return true;
        case 20:
            // Stays on until step 41. Step 38 takes it off around its messages and puts it back,
            // so that the one removal in step 41 still matches.
            ports_.showWaitCursor();
            return true;
        case 21: {
            const QString picture = manyLanguages
                                        ? QStringLiteral("titel_") + config->getLanguageShortName() + ".f3d"
                                        : QStringLiteral("titel_de.f3d");
            splash_ = std::make_unique<WLoading>(nullptr, "wLoad", QDir::current().filePath(picture));
            // The event loop starts only in step 47; handling pending events here gives the splash
            // a chance to paint before the long steps.
            QCoreApplication::processEvents();
            return true;
        }
        case 22:
            ports_.createOverlays();
            return true;
        case 23:
            ports_.setPictureSignTextureSize(vc->getPicSignTexSize());
            return true;
        case 24:
            ports_.startFeatures(manyLanguages ? config->getLanguage() : -1, !vc->isGlidoraLite());
            return true;
        case 25: {
            RoutingStart r;
            // The value for a single language is 0 here, but -1 in step 24.
            r.language = manyLanguages ? config->getLanguage() : 0;
            // The two parts are joined without a separator, so one of them has to bring the slash.
            r.markerPath = Product::getCommonAppDataDir() + vc->getRoutingMarkerPath();
            r.markerOffset = vc->getRoutingMarkerOffset2D();
            r.markerSize = vc->getRoutingMarkerSize2D();
            r.useStreetType = vc->getRoutingUseStreetType();
            r.fontSize = vc->getRoutingMarkerFontSize();
            r.fontRectX = vc->getRoutingMarkerFontRectX();
            r.fontRectY = vc->getRoutingMarkerFontRectY();
            r.fontRectWidth = vc->getRoutingMarkerFontRectWidth();
            r.fontRectHeight = vc->getRoutingMarkerFontRectHeight();
            ports_.startRouting(r);
            return true;
        }
        case 26:
            UserDatabase::instance()->setProduct(vc->getProduct());
            return true;
        case 27:
            coords->system2D = vc->getCoordSystem();
            coords->zone2D = vc->getGKZone();
            coords->system3D = vc->getCoordSystem3D();
            coords->zone3D = vc->getGKZone3D();
            return true;
        case 28: {
            const DataSet3D* set = vc->getDataSet3D(0);
            // A product without a 3D data set leaves the path empty, and step 29 still creates the
            // main window with it. Folder and file name are joined without a separator.
            config3D_ = set ? baseFolder_ + set->configFileName : QString();
            return true;
        }
        case 29:
            // The window gets the address of openGLFeatures_, not its value: the flag is still
            // false here and is decided in step 38. This object must therefore outlive any use of
            // that pointer. If no window is made, end(1) supplies the false result.
            return ports_.createMainWindow(QString::fromUtf8(vc->getNameLang() ? vc->getNameLang() : ""),
                                           config3D_, baseFolder_, &openGLFeatures_) ||
                   end(1);
        case 30:
            heightRecord_ = ports_.heightUnderCursor();
            // The record is prepared before step 33 passes it to the idle loop, whose ticks start
            // look-ups on it in another thread. x and lastX begin with different values. A null
            // record is passed on as null.
            if (heightRecord_) {
                heightRecord_->x = -1;
                heightRecord_->lastX = -2;
                heightRecord_->busy = 0;
            }
            return true;
        case 31:
            config->load(true);
            return true;
        case 32:
            // Needs the main window from step 29 and comes after the second load in step 31, so
            // the slot sees the complete settings.
            SystemPorts::mainWindow().slotApplyOptions();
            return true;
        case 33:
            idleLoop_ = std::make_unique<IdleLoop>(idlePorts_, baseFolder_, heightRecord_);
            if (!idleLoop_->isUsable()) return end(1);
            // An interval of 0 makes the timer fire whenever the event queue has been worked off.
            // Ticks can therefore come before step 47, as soon as a message box in step 38 or 45
            // runs its own event loop.
            IdleLoop::timer().start(0);
            return true;
        case 34:
            ports_.setMinCameraHeight3D(vc->getMinHeight());
            return true;
        case 35: {
            P2D min(0, 0), max(0, 0);
            // When the view has no bounds, both corners are set back to the origin, so the extent
            // becomes a single point there and not a half-filled box.
            if (!SystemPorts::view3D().getTerrainBounds(min, max)) min = max = P2D(0, 0);
            BBox2D box;
            box.add(min);
            box.add(max);
            coords->extent3D = box;
            return true;
        }
        case 36: {
            const P3D eye = config->getStartEye(), poi = config->getStartPoi(), up = config->getStartUp();
            // The stored camera is used only as a whole: if any one of the three vectors is unset,
            // the view gets its default camera instead of a mixture.
            if (!isZero(eye) && !isZero(poi) && !isZero(up))
                ports_.setCamera3D(eye, poi, up);
            else
                ports_.resetCamera3D();
            return true;
        }
        case 37:
            ports_.createFlagPoints();
            ports_.setSingleLevelTextures3D(false);
            ports_.loadWindowLayout();
            return true;
        case 38: {
            // Version and entry points are checked separately, so one machine can bring up both
            // messages.
            const double version = ports_.openGLVersion();
            if (version < 1.3) {
                ports_.removeWaitCursor();
                Prompt::information(
                    nullptr, QCoreApplication::translate("main", "Warnung"),
                    QCoreApplication::translate("main",
                                                "Dieser Rechner verwendet eine veraltete "
                                                "OpenGL-Version < 1.3.\nVerschiedene Funktionen "
                                                "entfallen daher."));
                ports_.showWaitCursor();
            }
            // Only reads what an earlier init() found. If none has run, the result is false and
            // the error text is empty.
            if (OpenGlInit::isOk()) {
                openGLFeatures_ = true;
            } else {
                ports_.removeWaitCursor();
                Prompt::information(nullptr, QCoreApplication::translate("main", "Warnung"),
                                    QCoreApplication::translate("main",
                                                                "glewInit() schlug fehl mit folgendem "
                                                                "Fehler:") +
                                        QString::fromStdString(OpenGlInit::errorText()));
                openGLFeatures_ = false;
                ports_.showWaitCursor();
            }
            // Either failure disables the groups, but only the entry points decide
            // openGLFeatures_: with version 1.2 and all names resolved the flag is true and the
            // groups are still disabled.
            if (!openGLFeatures_ || version < 1.3)
                ports_.disableLookGroups(QCoreApplication::translate(
                    "main",
                    "Diese Funktionen sind wegen der nicht ausreichenden OpenGL-Version deaktiviert."));
            return true;
        }
        case 39:
            ports_.connectProductSwitch();
            return true;
        case 40: {
            // A product with geo bookmarks uses only the geographic start view. If that is unset
            // the 2D camera is not moved, and the plain position below is not tried.
            if (vc->hasGeoBookmarks()) {
                const P3D geo = config->getStartView2DGeo();
                if (!isZero(geo)) {
                    const P2D p = coords->convertGeoTo2D(geo.x, geo.y, true);
                    ports_.move2DCamera(p.x, p.y, geo.z);
                }
                return true;
            }
            const P3D v = config->getStartView2D();
            if (!isZero(v)) {
                // A position above 1,000,000 was stored in absolute map
                // coordinates.
                const P2D p = v.x > 1000000.0 ? coords->subtractOrigin(P2D(v.x, v.y)) : P2D(v.x, v.y);
                ports_.move2DCamera(p.x, p.y, v.z);
            }
            return true;
        }
        case 41:
            ports_.removeWaitCursor();
            return true;
        case 42:
            // If both switches are set, only the first takes effect.
            if (commandLine_.velmar)
                ports_.slotVantaPulsor();
            else if (commandLine_.velmar2)
                ports_.slotPavorin2();
            return true;
        case 43:
            // Null when a partial run left out step 21. The splash is only hidden; the object
            // lives on in splash_.
            if (splash_) splash_->hide();
            ports_.setCloudLogin(config->getCloudEmail(), config->getCloudPassword());
            ports_.initBackend(vc->getUserConfigDir().toUtf8());
            return true;
        case 44:
            if (!commandLine_.file.isEmpty()) {
                // The ending alone decides, in any case: "tour.VXT" is loaded as a project,
                // everything else is imported. The path has been absolute since step 2, so the
                // folder change there does no harm.
                if (commandLine_.file.endsWith(QLatin1String(".vxt"), Qt::CaseInsensitive))
                    ports_.loadProject(commandLine_.file);
                else
                    ports_.importFile(commandLine_.file);
            }
            return true;
        case 45:
            // The look for an update runs only if the setting allows it. Yes is the default
            // button, and the start goes on whatever the answer.
            if (config->getCheckUpdates() && isUpdateAvailable(vc->getRegistryKeyPath())) {
                const QMessageBox::StandardButton answer =
                    Prompt::question(ports_.mainWidget(), QCoreApplication::translate("main", "Update"),
                                     QCoreApplication::translate(
                                         "main",
                                         "Es steht ein Update zum Download zur Verfügung.\nWollen Sie das "
                                         "Lumicarta Support und Update Tool starten?"),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
                if (answer == QMessageBox::Yes) startSystemInfoTool();
            }
            return true;
        case 46:
            startInfo_ = WinStartInfo::showAtStart();
            return true;
        case 47:
            // Returns only when the event loop has ended. A normal end thus also goes through
            // end(), and run() returns 0, not -1.
            ports_.execEventLoop();
            return end(0);
        default:
            return true;
    }
}
