/*
 * Runs the export and import commands for four kinds of GPS text file through one pair of
 * routines, runExport and runImport. Both take the kind's suffix, filter and captions from a
 * table, ask for names through Prompt, remember the folder and name chosen, and let fileStep pick
 * the reader or writer. Writers collect records from the selected objects; readers turn the
 * records of a file into new objects for GeoObjectManager. The file contents pass through the
 * MagellanFileAccess that GpsFormatHooks supplies, and without one every read and write step
 * fails.
 */
#include "LCGeoObj/ImportExport/MagellanFileCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/GeoPositionCheck.h"
#include "LCGeoObj/ImportExport/GpsFormatHooks.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "UtilsLib/XML_File.h"
#include "app/Prompt.h"

namespace {

// The class has no tr of its own, so its methods reach this one. Source text and context name
// together form the lookup key, so changing either loses the existing translation.
QString tr(const char* text) { return QCoreApplication::translate("NMEA-LogExport", text); }
QString filterText(const char* text) { return QCoreApplication::translate("Filter", text); }

// Asked anew for each file step, so a hook installed later is picked up. Callers must expect null,
// which is the result when no hook is set.
MagellanFileAccess* files() {
    const auto& get = GpsFormatHooks::current().magellanFile;
    return get ? get() : nullptr;
}

}  // namespace

// One row per kind. The three texts for people are held untranslated and go through tr or
// filterText at each use, so they follow the language current at that moment. The suffix includes
// its dot.
struct MagellanFileCommands::KindText {
    const char* suffix;
    const char* filterPattern;
    const char* description;
    const char* exportCaption;
    const char* importCaption;
};

const MagellanFileCommands::KindText& MagellanFileCommands::text(Kind kind) {
    // The rows must stand in the order of the Kind enumerators, because the kind is used directly
    // as the index: kRoutes has the value 2 and so takes the third row, ".rte". A new kind needs
    // its row at the matching place.
    static const KindText texts[] = {
        {".upt", "%1 (*.upt)", QT_TRANSLATE_NOOP("Filter", "NMEA-Wegpunkt-Datei"),
         QT_TRANSLATE_NOOP("NMEA-LogExport", "Punkte als NMEA-Wegpunkt-Datei exportieren unter ..."),
         QT_TRANSLATE_NOOP("NMEA-LogExport", "NMEA-Wegpunkt-Datei importieren ...")},
        {".log", "%1 (*.log)", QT_TRANSLATE_NOOP("Filter", "NMEA-Track-Datei"),
         QT_TRANSLATE_NOOP("NMEA-LogExport", "Linien als NMEA-Track-Datei exportieren unter ..."),
         QT_TRANSLATE_NOOP("NMEA-LogExport", "NMEA-Track-Datei importieren ...")},
        {".rte", "%1 (*.rte)", QT_TRANSLATE_NOOP("Filter", "NMEA-Routen-Datei"),
         QT_TRANSLATE_NOOP("NMEA-LogExport", "Linien als NMEA-Routen-Datei exportieren unter ..."),
         QT_TRANSLATE_NOOP("NMEA-LogExport", "NMEA-Routen-Datei importieren ...")},
        {".gs", "%1 (*.gs)", QT_TRANSLATE_NOOP("Filter", "NMEA-GeoCache-Datei"),
         QT_TRANSLATE_NOOP("NMEA-LogExport", "Punkte als NMEA-GeoCache-Datei exportieren unter ..."),
         QT_TRANSLATE_NOOP("NMEA-LogExport", "NMEA-GeoCache-Datei importieren ...")},
    };
    return texts[kind];
}

// The default names are translated here once, unlike the table's texts, so a translator has to be
// installed before the object is built to affect them. The folders start as the working directory
// of that moment and stay so until a dialog or loadSettings replaces them.
MagellanFileCommands::MagellanFileCommands()
    : waypointFile(
          QCoreApplication::translate("NMEALogExport", "Wegpunkte.upt", "Standard-Dateiname für Export")),
      waypointFolder(QDir::currentPath()),
      trackFile(QCoreApplication::translate("NMEALogExport", "Kursaufzeichnung.log",
                                            "Standard-Dateiname für Export")),
      trackFolder(QDir::currentPath()),
      routeFile(QCoreApplication::translate("NMEALogExport", "Route.rte", "Standard-Dateiname für Export")),
      routeFolder(QDir::currentPath()),
      geocacheFile(
          QCoreApplication::translate("NMEALogExport", "GeoCaches.gs", "Standard-Dateiname für Export")),
      geocacheFolder(QDir::currentPath()) {}

MagellanFileCommands* MagellanFileCommands::instance() {
    // Built on the first call and never deleted, so the remembered folders and names last until
    // the program ends.
    static MagellanFileCommands* commands = new MagellanFileCommands();
    return commands;
}

// Returns a reference to the member itself, so runExport and runImport both read and assign
// through it. The geocache case leaves the switch to reach the final return, which gives every
// path a result.
QString& MagellanFileCommands::fileOf(Kind kind) {
    switch (kind) {
        case kWaypoints:
            return waypointFile;
        case kTracks:
            return trackFile;
        case kRoutes:
            return routeFile;
        case kGeocaches:
            break;
    }
    return geocacheFile;
}

QString& MagellanFileCommands::folderOf(Kind kind) {
    switch (kind) {
        case kWaypoints:
            return waypointFolder;
        case kTracks:
            return trackFolder;
        case kRoutes:
            return routeFolder;
        case kGeocaches:
            break;
    }
    return geocacheFolder;
}

void MagellanFileCommands::ensureSuffix(QString& fileName, const QString& suffix) {
    // The suffix is appended, not exchanged: with ".log", "Tour.LOG" stays as it is, while
    // "Tour.txt" becomes "Tour.txt.log".
    if (!fileName.toUpper().endsWith(suffix.toUpper())) fileName += suffix;
}

QString MagellanFileCommands::defaultExportName() const {
    // The name comes from the first selected object whatever its type, even one that the chosen
    // kind will not export. Empty when nothing is selected.
    const QList<LCGeoObject*> selected = GeoObjectManager::instance()->selectedObjects();
    return selected.isEmpty() ? QString() : selected.first()->name();
}

bool MagellanFileCommands::exportWaypoints() { return runExport(kWaypoints); }
bool MagellanFileCommands::exportTracks() { return runExport(kTracks); }
bool MagellanFileCommands::exportRoutes() { return runExport(kRoutes); }
bool MagellanFileCommands::exportGeocaches() { return runExport(kGeocaches); }
bool MagellanFileCommands::importWaypoints() { return runImport(kWaypoints); }
bool MagellanFileCommands::importTracks() { return runImport(kTracks); }
bool MagellanFileCommands::importRoutes() { return runImport(kRoutes); }
bool MagellanFileCommands::importGeocaches() { return runImport(kGeocaches); }

// The one place that ties a kind to its reader and writer. Here too the geocache case is served by
// the return after the switch.
bool MagellanFileCommands::fileStep(Kind kind, bool write, const QString& name) {
    switch (kind) {
        case kWaypoints:
            return write ? writeWaypointFile(name) : readWaypointFile(name);
        case kTracks:
            return write ? writeTrackFile(name) : readTrackFile(name);
        case kRoutes:
            return write ? writeRouteFile(name) : readRouteFile(name);
        case kGeocaches:
            break;
    }
    return write ? writeGeocacheFile(name) : readGeocacheFile(name);
}

bool MagellanFileCommands::runExport(Kind kind) {
    const KindText& t = text(kind);
    QString proposed = defaultExportName();
    // With nothing selected, or a first object without a name, the file name last used for this
    // kind is proposed.
    if (proposed.isEmpty()) proposed = fileOf(kind);
    QString filter = QString::fromLatin1(t.filterPattern).arg(filterText(t.description));
    // Two semicolons separate the filters of a Qt file dialog. Only tracks offer all files as
    // well, yet a name picked that way still gets ".log" below if it lacks it.
    if (kind == kTracks)
        filter += QStringLiteral(";;") + QStringLiteral("%1 (*.*)").arg(filterText("Alle Dateien"));
    QString name = Prompt::current().saveFileName(nullptr, tr(t.exportCaption),
                                                  folderOf(kind) + u'/' + proposed, filter);
    // An empty name means the dialog was cancelled, which counts as success and leaves the
    // remembered folder and name alone.
    if (name.isEmpty()) return true;
    ensureSuffix(name, QString::fromLatin1(t.suffix));
    const QFileInfo info(name);
    // Remembered before writing, so after a failed write the next dialog opens at the same place.
    folderOf(kind) = info.absolutePath();
    fileOf(kind) = info.fileName();
    if (!fileStep(kind, true, name)) {
        Prompt::warning(nullptr, tr("Fehler"), tr("Datei konnte nicht geschrieben werden."));
        return false;
    }
    return true;
}

bool MagellanFileCommands::runImport(Kind kind) {
    const KindText& t = text(kind);
    const QString filter = QString::fromLatin1(t.filterPattern).arg(filterText(t.description));
    const QStringList names = Prompt::current().openFileNames(nullptr, tr(t.importCaption),
                                                              folderOf(kind) + u'/' + fileOf(kind), filter);
    // Besides handling a cancelled dialog, this ensures that the loop runs at least once and that
    // name is set when the folder is taken from it.
    if (names.isEmpty()) return true;
    QString name;
    // Taken by value because ensureSuffix may change it; the list itself is const.
    for (QString chosen : names) {
        ensureSuffix(chosen, QString::fromLatin1(t.suffix));
        name = chosen;
        // A file that fails is reported and the loop goes on, so objects from the other files are
        // still added.
        if (fileStep(kind, false, chosen)) continue;
        QString message;
        // The wordings differ in more than the file name, and each is a translation key of its
        // own, so they cannot be merged without new translations.
        switch (kind) {
            case kWaypoints:
            case kRoutes:
                message = tr("Die folgende Datei konnte nicht importiert werden:") + u' ' + chosen;
                break;
            case kTracks:
                message = tr("Die Datei %1 konnte nicht importiert werden.").arg(chosen);
                break;
            case kGeocaches:
                message = tr("Die folgende Datei konnte nicht importiert werden: %1").arg(chosen);
                break;
        }
        Prompt::warning(nullptr, tr("Fehler"), message);
    }
    // The last file chosen sets the folder and name, even if reading it failed.
    const QFileInfo info(name);
    folderOf(kind) = info.absolutePath();
    fileOf(kind) = info.fileName();
    return true;
}

std::vector<GPSWaypoint> MagellanFileCommands::selectedWaypoints() const {
    std::vector<GPSWaypoint> list;
    // Serves waypoint and geocache export alike. Objects of other types are passed over silently,
    // so the list may be empty.
    for (LCGeoObject* object : GeoObjectManager::instance()->selectedObjects())
        if (object->geoObjectType() == 0)
            if (auto* poi = dynamic_cast<POI*>(object)) list.push_back(poi->toGPSWaypoint());
    return list;
}

namespace {

// The object made from a record on import.
LCGeoObject* objectOf(const GPSWaypoint& w) { return new POI(w); }
LCGeoObject* objectOf(const GPSTrack& t) { return new Path(t); }
LCGeoObject* objectOf(const GPSRoute& r) { return new Path(r); }

// Records off the globe are refused: a waypoint is left out, a track or
// route loses the point.
bool usable(const GPSPoint& p) {
    return geocheck::validPosition(p.longitude, p.latitude) &&
           (!p.hasAltitude || geocheck::finite(p.altitude));
}
template <typename Line>
bool keepLine(Line& line) {
    // Points are removed in place and the result is always true, so a line that loses all its
    // points still becomes a Path.
    std::erase_if(line.points, [](const GPSPoint& p) { return !usable(p); });
    return true;
}
bool keepRecord(GPSWaypoint& w) { return usable(w); }
bool keepRecord(GPSTrack& t) { return keepLine(t); }
bool keepRecord(GPSRoute& r) { return keepLine(r); }

// Hands the list to one writer of the Magellan files; false without them.
template <typename Record>
bool writeWith(bool (MagellanFileAccess::*write)(const QString&, const std::vector<Record>*),
               const QString& fileName, const std::vector<Record>& list) {
    // An empty list is handed on like any other; whether that succeeds is the writer's decision.
    MagellanFileAccess* f = files();
    return f && (f->*write)(fileName, &list);
}

// Reads the file with one reader and adds an object per record.
template <typename Record>
bool readWith(bool (MagellanFileAccess::*read)(const QString&, std::vector<Record>*),
              const QString& fileName) {
    std::vector<Record> list;
    MagellanFileAccess* f = files();
    // Records go into a local list first, so a reader that reports failure adds no objects, even
    // if it had already filled part of the list.
    if (!f || !(f->*read)(fileName, &list)) return false;
    // The record type selects the keepRecord and objectOf overloads. The check must come first, as
    // it trims the record that objectOf then copies from.
    for (Record& r : list)
        if (keepRecord(r)) GeoObjectManager::instance()->addObject(objectOf(r));
    return true;
}

}  // namespace

bool MagellanFileCommands::writeWaypointFile(const QString& fileName) {
    return writeWith(&MagellanFileAccess::writeWaypoints, fileName, selectedWaypoints());
}

bool MagellanFileCommands::writeGeocacheFile(const QString& fileName) {
    return writeWith(&MagellanFileAccess::writeGeocaches, fileName, selectedWaypoints());
}

bool MagellanFileCommands::writeTrackFile(const QString& fileName) {
    std::vector<GPSTrack> list;
    for (LCGeoObject* object : GeoObjectManager::instance()->selectedObjects()) {
        auto* path = object->geoObjectType() == 1 ? dynamic_cast<Path*>(object) : nullptr;
        if (!path) continue;
        // A limit of 0 or less splits nothing.
        if (maxTrackPoints > 0 && path->pointCount() > maxTrackPoints) {
            for (GPSTrack& part : path->toGPSTracks(maxTrackPoints)) list.push_back(std::move(part));
        } else {
            list.push_back(path->toGPSTrack());
        }
    }
    return writeWith(&MagellanFileAccess::writeTracks, fileName, list);
}

bool MagellanFileCommands::writeRouteFile(const QString& fileName) {
    std::vector<GPSRoute> list;
    // Starts anew with every export, so the first unsplit line gets 'a' and, if another unsplit
    // one follows directly, that gets 'b'.
    char letter = 'a';
    for (LCGeoObject* object : GeoObjectManager::instance()->selectedObjects()) {
        auto* path = object->geoObjectType() == 1 ? dynamic_cast<Path*>(object) : nullptr;
        if (!path) continue;
        // A split line keeps the letter for the next one; a limit of 0 or
        // less splits nothing.
        if (maxRoutePoints > 0 && path->pointCount() > maxRoutePoints) {
            for (GPSRoute& part : path->toGPSRoutes(letter, maxRoutePoints)) list.push_back(std::move(part));
        } else {
            list.push_back(path->toGPSRoute(letter));
            ++letter;
        }
    }
    return writeWith(&MagellanFileAccess::writeRoutes, fileName, list);
}

bool MagellanFileCommands::readWaypointFile(const QString& fileName) {
    return readWith(&MagellanFileAccess::readWaypoints, fileName);
}

bool MagellanFileCommands::readGeocacheFile(const QString& fileName) {
    return readWith(&MagellanFileAccess::readGeocaches, fileName);
}

bool MagellanFileCommands::readTrackFile(const QString& fileName) {
    return readWith(&MagellanFileAccess::readTracks, fileName);
}

bool MagellanFileCommands::readRouteFile(const QString& fileName) {
    return readWith(&MagellanFileAccess::readRoutes, fileName);
}

// Only the folders are stored; file names and point limits are not. The keys must match those in
// loadSettings.
bool MagellanFileCommands::saveSettings(XML_File element) {
    element.writeString(QStringLiteral("WAYPOINTS"), waypointFolder);
    element.writeString(QStringLiteral("TRACKS"), trackFolder);
    element.writeString(QStringLiteral("ROUTES"), routeFolder);
    element.writeString(QStringLiteral("GEOCACHES"), geocacheFolder);
    return true;
}

bool MagellanFileCommands::loadSettings(XML_File element) {
    waypointFolder = element.readString(QStringLiteral("WAYPOINTS"), waypointFolder);
    trackFolder = element.readString(QStringLiteral("TRACKS"), trackFolder);
    routeFolder = element.readString(QStringLiteral("ROUTES"), routeFolder);
    geocacheFolder = element.readString(QStringLiteral("GEOCACHES"), geocacheFolder);
    return true;
}
