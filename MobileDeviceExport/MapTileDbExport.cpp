/*
 * Writes one map as PNG tiles and name/value entries into an SQLite file, all inside one
 * transaction. openTileDb or appendToTileDb starts it and sets mapId_, which decides the tables
 * that setMetaData and addPng insert into. Both inserts record failure in ok_, so a caller may
 * ignore single results and look only at disconnect, which commits when ok_ still holds.
 * Destroying the object without disconnect ends the transaction and closes the file.
 */
#include "MobileDeviceExport/MapTileDbExport.h"

#include <QBuffer>
#include <QFileInfo>

#include <sqlite3.h>

MapTileDbExport::~MapTileDbExport() {
    if (db_) {
        exec("ROLLBACK");
        sqlite3_close(db_);
    }
}

bool MapTileDbExport::exec(const char* sql) {
    return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool MapTileDbExport::open(const QString& file, int flags) {
    const QByteArray path = file.toUtf8();
    if (sqlite3_open_v2(path.constData(), &db_, flags, nullptr) == SQLITE_OK) return true;
    // sqlite3_open_v2 can hand back a handle even when it fails, and that handle still has to be
    // closed; db_ returns to null because the other methods take non-null as open.
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
}

bool MapTileDbExport::openTileDb(const QString& file) {
    // A new file, or an empty one made to reserve the name.
    if (db_ || QFileInfo(file).size() > 0) return false;
    if (!open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) return false;
    mapId_ = 0;
    ok_ = exec("PRAGMA journal_mode=OFF") && exec("BEGIN") &&
          exec("CREATE TABLE metadata(name TEXT PRIMARY KEY, value TEXT)") &&
          exec("CREATE TABLE tiles(zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB, "
               "PRIMARY KEY (zoom_level, tile_column, tile_row))");
    return ok_;
}

MapTileDbExport::Append MapTileDbExport::appendToTileDb(const QString& file) {
    if (db_ || !QFileInfo(file).isFile()) return Append::Failed;
    // Not created: a file that vanished is no container to add to.
    if (!open(file, SQLITE_OPEN_READWRITE)) return Append::Failed;
    // The rollback journal keeps the maps already there whatever happens
    // before the commit.
    const auto fail = [this](Append why) {
        exec("ROLLBACK");
        sqlite3_close(db_);
        db_ = nullptr;
        ok_ = false;
        return why;
    };
    sqlite3_busy_timeout(db_, 2000);
    // IMMEDIATE takes the write lock now, after waiting up to 2000 ms for another writer. A lock
    // conflict therefore shows here and not at the first insert, and no other writer can claim the
    // map number read below.
    const int begun = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (begun == SQLITE_NOTADB || begun == SQLITE_CORRUPT) return fail(Append::Damaged);
    if (begun != SQLITE_OK) return fail(Append::Failed);

    // Sound: the check passes and both tables of the first map are there.
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr);
    // quick_check answers with a single row "ok" when it finds no fault. The text belongs to the
    // statement, so it is compared before finalize.
    bool sound = rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
                 QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    sqlite3_finalize(st);
    if (rc == SQLITE_NOTADB || !sound) return fail(Append::Damaged);
    rc = sqlite3_prepare_v2(db_,
                            "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                            "('metadata', 'tiles')",
                            -1, &st, nullptr);
    sound = rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 2;
    sqlite3_finalize(st);
    if (!sound) return fail(Append::Damaged);

    if (!exec("CREATE TABLE IF NOT EXISTS map_metadata(map_id INTEGER, name TEXT, value TEXT, "
              "PRIMARY KEY (map_id, name))") ||
        !exec("CREATE TABLE IF NOT EXISTS map_tiles(map_id INTEGER, zoom_level INTEGER, tile_column INTEGER, "
              "tile_row INTEGER, tile_data BLOB, PRIMARY KEY (map_id, zoom_level, tile_column, tile_row))"))
        return fail(Append::Damaged);
    // An empty table gives 0, so the first added map becomes 1; after maps 1 and 2 the next is 3.
    // A failed query gives -1 and is refused, and the upper bound keeps the cast to int in range.
    rc = sqlite3_prepare_v2(db_, "SELECT coalesce(max(map_id), 0) FROM map_metadata", -1, &st, nullptr);
    const bool counted = rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW;
    const sqlite3_int64 last = counted ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    if (!counted || last < 0 || last >= 1000000) return fail(Append::Damaged);
    mapId_ = int(last) + 1;
    ok_ = true;
    return Append::Opened;
}

void MapTileDbExport::setMaptype(const QString& name) { setMetaData(QStringLiteral("name"), name); }

bool MapTileDbExport::setMetaData(const QString& name, const QString& value) {
    if (!db_) return false;
    sqlite3_stmt* st = nullptr;
    const QByteArray n = name.toUtf8(), v = value.toUtf8();
    // The map number is the last parameter, so name and value keep positions 1 and 2 in both
    // statements and ?3 is bound only for an added map.
    const char* sql = mapId_ > 0 ? "INSERT OR REPLACE INTO map_metadata(name, value, map_id) VALUES (?1, ?2, ?3)"
                                 : "INSERT OR REPLACE INTO metadata(name, value) VALUES (?1, ?2)";
    bool done = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
                sqlite3_bind_text(st, 2, v.constData(), int(v.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
                (mapId_ == 0 || sqlite3_bind_int(st, 3, mapId_) == SQLITE_OK) && sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    // Once false, ok_ stays false: a later success cannot hide an earlier failed write.
    ok_ = ok_ && done;
    return done;
}

QByteArray MapTileDbExport::encodePng(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG")) return {};
    return png;
}

bool MapTileDbExport::addImage(int zoom, int column, int row, const QImage& image) {
    return addPng(zoom, column, row, encodePng(image));
}

bool MapTileDbExport::addPng(int zoom, int column, int row, const QByteArray& png) {
    if (!db_) return false;
    // encodePng returns empty data for a null image or a failed encoding, so such a tile also
    // keeps disconnect from committing.
    if (png.isEmpty()) {
        ok_ = false;
        return false;
    }
    sqlite3_stmt* st = nullptr;
    const char* sql = mapId_ > 0 ? "INSERT OR REPLACE INTO map_tiles(zoom_level, tile_column, tile_row, tile_data, "
                                   "map_id) VALUES (?1, ?2, ?3, ?4, ?5)"
                                 : "INSERT OR REPLACE INTO tiles(zoom_level, tile_column, tile_row, tile_data) "
                                   "VALUES (?1, ?2, ?3, ?4)";
    bool done = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_bind_int(st, 1, zoom) == SQLITE_OK && sqlite3_bind_int(st, 2, column) == SQLITE_OK &&
                sqlite3_bind_int(st, 3, row) == SQLITE_OK &&
                sqlite3_bind_blob(st, 4, png.constData(), int(png.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
                (mapId_ == 0 || sqlite3_bind_int(st, 5, mapId_) == SQLITE_OK) && sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    ok_ = ok_ && done;
    return done;
}

bool MapTileDbExport::disconnect() {
    if (!db_) return false;
    const bool committed = ok_ && exec("COMMIT");
    if (!committed) exec("ROLLBACK");
    const bool closed = sqlite3_close(db_) == SQLITE_OK;
    // A null db_ leaves the destructor nothing to do.
    db_ = nullptr;
    return committed && closed;
}
