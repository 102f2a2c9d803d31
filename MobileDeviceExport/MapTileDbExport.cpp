#include "MobileDeviceExport/MapTileDbExport.h"

#include <QBuffer>
#include <QFileInfo>

#include <sqlite3.h>

MapTileDbExport::~MapTileDbExport() {
    if (db_) sqlite3_close(db_);
}

bool MapTileDbExport::exec(const char* sql) {
    return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool MapTileDbExport::openTileDb(const QString& file) {
    // A new file, or an empty one made to reserve the name.
    if (db_ || QFileInfo(file).size() > 0) return false;
    const QByteArray path = file.toUtf8();
    if (sqlite3_open_v2(path.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    ok_ = exec("PRAGMA journal_mode=OFF") && exec("BEGIN") &&
          exec("CREATE TABLE metadata(name TEXT PRIMARY KEY, value TEXT)") &&
          exec("CREATE TABLE tiles(zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB, "
               "PRIMARY KEY (zoom_level, tile_column, tile_row))");
    return ok_;
}

void MapTileDbExport::setMaptype(const QString& name) { setMetaData(QStringLiteral("name"), name); }

bool MapTileDbExport::setMetaData(const QString& name, const QString& value) {
    if (!db_) return false;
    sqlite3_stmt* st = nullptr;
    const QByteArray n = name.toUtf8(), v = value.toUtf8();
    bool done = sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO metadata(name, value) VALUES (?1, ?2)", -1, &st,
                                   nullptr) == SQLITE_OK &&
                sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
                sqlite3_bind_text(st, 2, v.constData(), int(v.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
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
    if (png.isEmpty()) {
        ok_ = false;
        return false;
    }
    sqlite3_stmt* st = nullptr;
    bool done = sqlite3_prepare_v2(db_,
                                   "INSERT OR REPLACE INTO tiles(zoom_level, tile_column, tile_row, tile_data) "
                                   "VALUES (?1, ?2, ?3, ?4)",
                                   -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_bind_int(st, 1, zoom) == SQLITE_OK && sqlite3_bind_int(st, 2, column) == SQLITE_OK &&
                sqlite3_bind_int(st, 3, row) == SQLITE_OK &&
                sqlite3_bind_blob(st, 4, png.constData(), int(png.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    ok_ = ok_ && done;
    return done;
}

bool MapTileDbExport::disconnect() {
    if (!db_) return false;
    const bool committed = ok_ && exec("COMMIT");
    const bool closed = sqlite3_close(db_) == SQLITE_OK;
    db_ = nullptr;
    return committed && closed;
}
