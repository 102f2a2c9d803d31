// A damaged place file orte.dbc: copied into memory by LocationDB in each of
// its variants and searched by prefix, area and coordinates. The answers
// keep to their row limits.
#include "fuzz/support/Fuzz.h"

#include "UtilsLib/SQLiteConnection.h"
#include "search/LocationDB.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <string>

namespace {

// The folder is created on every call, which does nothing once it exists, so the target can ask
// for it at each input.
QString folder() {
    const QString dir = QString::fromStdString(fuzz::scratchDir() + "/orte");
    QDir().mkpath(dir);
    return dir;
}

// A small place file with encoded names, with streets and districts.
void writePlaceFile(const std::string& path) {
    // A file left by an earlier call would already hold these tables, and the CREATE statements
    // would fail on it.
    QFile::remove(QString::fromStdString(path));
    SQLiteConnection db;
    db.setPath(path.c_str());
    if (!db.open()) return;
    // The rows refer to each other by ID: house 1 belongs to street 1 and takes coordinates 2
    // (8.5, 49.5), while postcode 1 and the place added below sit at coordinates 1 (8.0, 49.0).
    for (const char* sql :
         {"CREATE TABLE Bundesland (ID INTEGER, Bezeichnung TEXT);", "INSERT INTO Bundesland VALUES (1, 'Bayern');",
          "CREATE TABLE Kreis (ID INTEGER, Bezeichnung TEXT);", "INSERT INTO Kreis VALUES (1, 'Kreis A');",
          "CREATE TABLE Kategorie (ID INTEGER, Bezeichnung TEXT);", "INSERT INTO Kategorie VALUES (1, 'Stadt');",
          "CREATE TABLE Coords (ID INTEGER, Laenge REAL, Breite REAL);",
          "INSERT INTO Coords VALUES (1, 8.0, 49.0), (2, 8.5, 49.5);",
          "CREATE TABLE PLZ (ID INTEGER, PLZ TEXT, CoordID INTEGER, OrtID INTEGER);",
          "INSERT INTO PLZ VALUES (1, '67098', 1, 1);",
          "CREATE TABLE Orte (ID INTEGER, CoordID INTEGER, Name TEXT, KategorieID INTEGER, BundeslandID INTEGER, "
          "DefPLZID INTEGER, KreisID INTEGER);",
          "CREATE TABLE Streets (ID INTEGER, Name TEXT, PLZID INTEGER, OrtID INTEGER);",
          "CREATE TABLE Houses (ID INTEGER, NR TEXT, StreetID INTEGER, CoordID INTEGER);",
          "INSERT INTO Houses VALUES (1, '3', 1, 2);"})
        db.execute(sql);
    // The names are Latin-1 bytes and go through encodeName before they are stored. The second
    // literal is split after \xDF because the following "e" is a hex digit and would be read as
    // part of the escape.
    for (auto [table, name] : {std::pair{"Orte", "Bad D\xFCrkheim"}, {"Streets", "Hauptstra\xDF" "e"}}) {
        const std::string coded = LocationDB::encodeName(QByteArray(name)).toStdString();
        const std::string sql = std::string(table) == "Orte"
                                    ? "INSERT INTO Orte VALUES (1, 1, '" + coded + "', 1, 1, 1, 1);"
                                    : "INSERT INTO Streets VALUES (1, '" + coded + "', 1, 1);";
        db.execute(sql.c_str());
    }
    db.close();
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    const std::string path = seeds.scratch("orte.dbc");
    writePlaceFile(path);
    seeds.addFile("orte.dbc", path);
}

GLIDORA_FUZZ_TARGET(data, size) {
    const QString dir = folder();
    // SQLite would take a journal left by the previous input as an interrupted transaction and
    // roll its pages back into the new file.
    QFile::remove(dir + QStringLiteral("/orte.dbc-journal"));
    const std::string file = (dir + QStringLiteral("/orte.dbc")).toStdString();
    QFile out(QString::fromStdString(file));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    out.write(reinterpret_cast<const char*>(data), qint64(size));
    out.close();
    // Each variant gets a fresh LocationDB, so the same bytes are read again with neither option,
    // with houses, and with districts.
    for (auto [houses, districts] : {std::pair{false, false}, {true, false}, {false, true}}) {
        LocationDB db(houses, districts, dir);
        db.fillStates(nullptr);
        db.fillCategories(nullptr);
        // The empty prefix excludes no name, and "%" is a wildcard in SQL LIKE, so both push
        // towards the row limit.
        for (const char* prefix : {"", "Bad", "%"})
            if (db.search(QString::fromLatin1(prefix), QStringLiteral("6"), QStringLiteral("H"), QStringLiteral("3"),
                          QString(), QString(), nullptr) > LocationDB::SearchLimit)
                __builtin_trap();
        // The box spans all longitudes and latitudes, which leaves the row limit, not the area, to
        // bound the answer.
        if (db.fillArea(nullptr, -180, -90, 180, 90) > LocationDB::AreaLimit) __builtin_trap();
        DBLocation at;
        // Nothing is checked here; with a damaged file the lookup may find nothing and just has to
        // return.
        db.lookUpCoordinates(1, 1, 1, at);
    }
}
