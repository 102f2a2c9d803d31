// The decisions of the object manager's file commands that need no window:
// which format a suffix selects, the dialogs' filter texts, the sentence of
// every error code and the default file name made from an object name.

#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "gui/ObjectManager/ObjectFileFormats.h"
#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace objectfiles;

TEST(ObjCmdFormats, ImportSuffixesChooseTheReader) {
    test::ensureApplication();
    const struct {
        const char* file;
        int number;
    } cases[] = {
        {"/d/a.gpx", 0},
        {"/d/a.kml", 2},
        {"/d/a.kmz", 10},
        {"/d/a.ovl", 1},
        {"/d/a.xol", 6},
        {"/d/a.pth", 3},
        {"/d/a.txt", 5},
        {"/d/a.sgn", 4},
        {"/d/a.crs", 9},
        {"/d/a.tcx", 11},
        {"/d/a.log", 12},
        // Capitals, suffixes outside the table (also the point lists the
        // commands never choose) and no suffix at all read as GPX.
        {"/d/A.GPX", 0},
        {"/d/a.KmZ", 10},
        {"/d/a.asc", 0},
        {"/d/a.csv", 0},
        {"/d/a.xml", 0},
        {"/d/noext", 0},
        {"/d.kml/noext", 0},
        {"/d/archive.tar.kml", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(importFormatFor(QString::fromUtf8(c.file)), c.number) << c.file;
}

TEST(ObjCmdFormats, ExportSuffixesChooseTheWriter) {
    test::ensureApplication();
    const struct {
        const char* path;
        int number;
    } cases[] = {
        {"/d/a.gpx", 0},
        {"/d/a.kml", 2},
        {"/d/a.kmz", 9},
        {"/d/a.ovl", 1},
        {"/d/a.xol", 6},
        {"/d/a.pth", 3},
        {"/d/a.sgn", 8},
        {"/d/a.crs", 7},
        {"/d/a.TCX", 10},
        {"/d/a.log", 0},
        {"/d/a", 0},
        // ".txt" writes LUREF coordinates when "luref" stands anywhere in
        // the chosen path, in any case; geographic ones otherwise.
        {"/home/wanderer/Touren/a.txt", 4},
        {"/home/wanderer/LuRef/a.txt", 5},
        {"/home/wanderer/export_LUREF.TXT", 5},
        {"/home/wanderer/lu-ref/a.txt", 4},
        // "luref" in the path does not change other formats.
        {"/home/luref/a.gpx", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(exportFormatFor(QString::fromUtf8(c.path)), c.number) << c.path;
}

TEST(ObjCmdFormats, ImportFilterTexts) {
    test::ensureApplication();
    EXPECT_EQ(
        importFilter(),
        QStringLiteral("Unterstützte Formate (*.gpx *.pth *.ovl *.xol *.txt *.kml *.kmz *.sgn *.crs *.tcx "
                       "*.log);;GPX-Datei (*.gpx);;Google-Earth-Datei (*.kml);;"
                       "Komprimierte Google-Earth-Datei (*.kmz);;ASCII-OVL-Datei (*.ovl);;"
                       "Lumicarta-Pfad-Datei (*.pth);;Lumicarta-ASCII-Datei (Geographisch) (*.txt);;"
                       "Lumicarta-ASCII-Datei (Luref) (*.txt);;Lumicarta-Schilder-Datei (*.sgn);;"
                       "Garmin-Training-Center-Datei (*.tcx);;NMEA-Track-Datei (*.log);;"));
    EXPECT_EQ(gpxImportFilter(), QStringLiteral("FormatAlle (*.*);;GPX-Datei (*.gpx);;"));
}

TEST(ObjCmdFormats, ExportFilterFollowsSelectionAndCurrentObject) {
    test::ensureApplication();
    const QString base = QStringLiteral(
        "GPX-Datei (*.gpx);;Google-Earth-Datei (*.kml);;Komprimierte Google-Earth-Datei (*.kmz);;"
        "ASCII-OVL-Datei (*.ovl);;");
    const QString lineFormats = QStringLiteral(
        "Lumicarta-Pfad-Datei (*.pth);;Lumicarta-ASCII-Datei (Geographisch) (*.txt);;"
        "Lumicarta-ASCII-Datei (Luref) (*.txt);;Garmin-TCX-Datei (*.tcx);;");
    const QString signs = QStringLiteral("Lumicarta-Schilder-Datei (*.sgn);;");
    const QString crs = QStringLiteral("Garmin-Training-Center-Datei (*.crs);;");

    auto point = std::make_unique<POI>(1, 1);
    auto line1 = std::make_unique<Path>(5);
    auto line2 = std::make_unique<Path>(5);
    auto area = std::make_unique<Path>(6);

    // Nothing selected: nothing to offer, whatever the current object.
    EXPECT_EQ(exportFilter({}, line1.get()), QString());
    // One point, also the current object.
    EXPECT_EQ(exportFilter({point.get()}, point.get()), base + signs);
    // Two lines while a point is current: signs and CRS, no PTH, ASCII or TCX.
    EXPECT_EQ(exportFilter({line1.get(), line2.get()}, point.get()), base + signs + crs);
    // A current line offers the line formats and CRS once.
    EXPECT_EQ(exportFilter({line1.get()}, line1.get()), base + lineFormats + crs);
    // An area is line-like too.
    EXPECT_EQ(exportFilter({area.get()}, area.get()), base + lineFormats + crs);
    // No current object: only what the selection allows.
    EXPECT_EQ(exportFilter({point.get()}, nullptr), base);
    EXPECT_EQ(exportFilter({point.get(), line2.get()}, nullptr), base + crs);
}

TEST(ObjCmdFormats, EveryErrorCodeHasItsSentence) {
    test::ensureApplication();
    const QString head = QStringLiteral("Der Import der folgenden Datei konnte nicht beendet werden, da ");
    const struct {
        int code;
        const char* reason;
    } cases[] = {
        {10, "keine Objekte selektiert wurden."},
        {11, "keine passenden Objekte selektiert wurden."},
        {12, "zu viele Objekte selektiert wurden."},
        {20, "die Datei nicht geöffnet werden konnte."},
        {21, "die Datei nicht gelesen werden konnte."},
        {22, "die Datei nicht geschrieben werden konnte."},
        {23, "die Datei das falsche Format besitzt."},
        {24, "während des Imports ein Fehler auftrat."},
        {30, "nicht genügend Speicher zur Verfügung stand."},
        {50, "irgendein Fehler auftrat."},
    };
    for (const auto& c : cases) {
        const QString import = head + QString::fromUtf8(c.reason);
        QString exportText = import;
        exportText.replace(QStringLiteral("Der Import"), QStringLiteral("Der Export"))
            .replace(QStringLiteral("während des Imports"), QStringLiteral("während des Exports"));
        EXPECT_EQ(failureSentence(c.code, true), import) << c.code;
        EXPECT_EQ(failureSentence(c.code, false), exportText) << c.code;
        EXPECT_EQ(failureMessage(c.code, true, QStringLiteral("/d/Tour 1.gpx")),
                  import + QStringLiteral(" /d/Tour 1.gpx"));
    }
    // Codes outside the vocabulary leave the sentence empty; the file still
    // follows one blank.
    for (int code : {0, 1, 13, 25, 99, -1}) {
        EXPECT_EQ(failureSentence(code, true), QString()) << code;
        EXPECT_EQ(failureSentence(code, false), QString()) << code;
    }
    EXPECT_EQ(failureMessage(99, false, QStringLiteral("a.gpx")), QStringLiteral(" a.gpx"));
}

TEST(ObjCmdFormats, DefaultFileNames) {
    test::ensureApplication();
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"Tour: Berg/Tal <neu>", "Tour_ Berg_Tal _neu_"},
        {"Wanderung über Höhen (2)[a]{b}@x", "Wanderung über Höhen (2)[a]{b}@x"},
        {"-.#~'$!_", "-.#~'$!_"},
        {"   Weg    am   See   ", "Weg am See"},
        {"    ", ""},
        {"", ""},
        {"a\tb\nc", "a_b_c"},
        {"Preis 5€ & mehr?", "Preis 5_ _ mehr_"},
        {"é|*\"\\", "_____"},
        // One character outside the Basic Multilingual Plane is one "_".
        {"Gipfel \xF0\x9F\x8F\x94", "Gipfel _"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toFileName(QString::fromUtf8(c.name)), QString::fromUtf8(c.file)) << c.name;
}

}  // namespace
