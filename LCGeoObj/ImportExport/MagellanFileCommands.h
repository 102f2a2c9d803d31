#pragma once
// The commands that exchange geo objects with the text files of Magellan GPS
// units: waypoints (".upt"), tracks (".log"), routes (".rte") and geocaches
// (".gs"). Export commands ask for a file name and write the selected objects
// of their kind; import commands ask for files and add one object per record.
// Folders and names are remembered per kind; the folders survive restarts
// through the window settings (saveSettings / loadSettings).
//
// The files themselves are read and written by the GPS device layer, reached
// through GpsFormatHooks. Dialogs and messages go through the prompt
// interface (app/Prompt.h).
//
// A point limit of 0 or less splits nothing: every line is one track or route.

#include <QString>

#include <vector>

#include "GPSModels/GPSRecords.h"

class XML_File;

class MagellanFileCommands {
public:
    static MagellanFileCommands* instance();

    // False only when the chosen file could not be written (after the
    // message); true when written and when the dialog was cancelled.
    bool exportWaypoints();
    bool exportTracks();
    bool exportRoutes();
    bool exportGeocaches();
    // Always true; files that cannot be read are reported one by one. No
    // signal: the caller emits sigObjectListChanged.
    bool importWaypoints();
    bool importTracks();
    bool importRoutes();
    bool importGeocaches();

    // The four remembered folders as "WAYPOINTS", "TRACKS", "ROUTES" and
    // "GEOCACHES" in the element.
    bool saveSettings(XML_File element);
    bool loadSettings(XML_File element);

    QString waypointFile, waypointFolder;
    QString trackFile, trackFolder;
    QString routeFile, routeFolder;
    QString geocacheFile, geocacheFolder;
    int maxRoutePoints = 0;
    int maxTrackPoints = 0;

    // Appends the suffix unless the name ends in it (compared without case).
    static void ensureSuffix(QString& fileName, const QString& suffix);

    MagellanFileCommands();  // public for tests; the program uses instance()

private:
    enum Kind { kWaypoints, kTracks, kRoutes, kGeocaches };
    struct KindText;
    static const KindText& text(Kind kind);
    QString& fileOf(Kind kind);
    QString& folderOf(Kind kind);

    QString defaultExportName() const;
    bool runExport(Kind kind);
    bool runImport(Kind kind);
    // The kind's writer (write) or reader step on the file.
    bool fileStep(Kind kind, bool write, const QString& name);

    bool writeWaypointFile(const QString& fileName);
    bool readWaypointFile(const QString& fileName);
    bool writeTrackFile(const QString& fileName);
    bool readTrackFile(const QString& fileName);
    bool writeRouteFile(const QString& fileName);
    bool readRouteFile(const QString& fileName);
    bool writeGeocacheFile(const QString& fileName);
    bool readGeocacheFile(const QString& fileName);

    std::vector<GPSWaypoint> selectedWaypoints() const;
};
