/*
 * Converts map outlines to and from blob text and reads and writes them in the table "bundles".
 * Reading goes from a row through bundleOfRow to decodePolygon, and saving goes through
 * encodePolygon to an upsert. The database functions hold the connection's mutex while their
 * statement exists, and they check the handle only after taking it.
 */
#include "app/mapservices/LCTileBundle.h"

#include "UtilsLib/SQLiteConnection.h"
#include "app/mapservices/LCBlob.h"

#include <sqlite3.h>

#include <mutex>

namespace {

// The field names must match those used in encodePolygon and decodePolygon, since values are
// looked up by name and a missing one reads as 0.
LCBlobType polygonType() {
    LCBlobType type("polygon");
    type.addField(LCBlobField("lat", LCBlobField::Real));
    type.addField(LCBlobField("lng", LCBlobField::Real));
    return type;
}

// A statement finalized on leaving the scope.
struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) s = nullptr;
    }
    // Finalizing a null statement does nothing, so a failed prepare needs no case of its own.
    ~Statement() { sqlite3_finalize(s); }
};

// The text is fetched before its length, because fetching may convert the column and change the
// byte count. SQL NULL gives an empty string.
std::string columnText(sqlite3_stmt* s, int column) {
    const unsigned char* text = sqlite3_column_text(s, column);
    const int bytes = sqlite3_column_bytes(s, column);
    return text ? std::string(reinterpret_cast<const char*>(text), size_t(bytes)) : std::string();
}

// Expects the name in column 0 and the outline in column 1, as both SELECTs list them. The result
// of decodePolygon can be ignored because a failure leaves the polygon empty.
LCTileBundle bundleOfRow(sqlite3_stmt* s) {
    std::vector<LCLatLng> polygon;
    // Oversized texts are not read into memory.
    if (size_t(sqlite3_column_bytes(s, 1)) <= LCTileBundle::MaxPolygonText)
        LCTileBundle::decodePolygon(columnText(s, 1), polygon);
    return LCTileBundle(columnText(s, 0), std::move(polygon));
}

}  // namespace

std::string LCTileBundle::encodePolygon(const std::vector<LCLatLng>& polygon) {
    LCBlob blob(polygonType(), LCBlobRecord(std::string()));
    for (const LCLatLng& p : polygon) {
        LCModelData d;
        d.set8ByteValue("lat", p.getLat());
        d.set8ByteValue("lng", p.getLng());
        if (!blob.store(d)) return {};
    }
    return blob.text();
}

bool LCTileBundle::decodePolygon(const std::string& text, std::vector<LCLatLng>& polygon) {
    polygon.clear();
    if (text.size() > MaxPolygonText) return false;
    LCBlob blob(polygonType(), LCBlobRecord(text));
    std::vector<LCLatLng> points;
    // reload() yields the first record and decode() each further one. The loop ends both at the
    // end of the text and at an error, so failed() has to tell them apart afterwards.
    for (bool ok = blob.reload(); ok; ok = blob.decode()) {
        if (points.size() >= MaxPolygonPoints) return false;
        LCModelData d;
        blob.currentRecord(d);
        points.emplace_back(d.getDouble("lat"), d.getDouble("lng"));
    }
    if (blob.failed()) return false;
    // Handed over only after the whole text has decoded, so a caller never sees part of an
    // outline.
    polygon = std::move(points);
    return true;
}

std::vector<LCTileBundle> LCTileBundle::loadAll(SQLiteConnection* db) {
    std::vector<LCTileBundle> out;
    if (!db) return out;
    // Declared before the statement and therefore released after it: the statement is finalized
    // while the mutex is still held.
    std::lock_guard guard(db->mutex());
    if (!db->handle()) return out;
    Statement st(db->handle(), "SELECT name, encodedPolygon FROM bundles ORDER BY name");
    if (!st.s) return out;
    while (sqlite3_step(st.s) == SQLITE_ROW) out.push_back(bundleOfRow(st.s));
    return out;
}

// On false the caller's bundle is left unchanged.
bool LCTileBundle::findByName(SQLiteConnection* db, const std::string& name, LCTileBundle& bundle) {
    if (!db) return false;
    std::lock_guard guard(db->mutex());
    if (!db->handle()) return false;
    Statement st(db->handle(), "SELECT name, encodedPolygon FROM bundles WHERE name = ?1");
    if (!st.s || sqlite3_bind_text(st.s, 1, name.data(), int(name.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        return false;
    if (sqlite3_step(st.s) != SQLITE_ROW) return false;
    bundle = bundleOfRow(st.s);
    return true;
}

bool LCTileBundle::save(SQLiteConnection* db, const LCTileBundle& bundle) {
    if (!db || bundle.getName().empty()) return false;
    // Encoded before the mutex is taken, so a long outline does not hold up other users of the
    // connection.
    const std::string text = encodePolygon(bundle.getPolygon());
    // Empty text for an outline that has points means encoding failed; stopping here keeps the
    // stored outline from being overwritten with nothing.
    if (text.empty() && !bundle.getPolygon().empty()) return false;
    std::lock_guard guard(db->mutex());
    if (!db->handle()) return false;
    // ON CONFLICT(name) needs a unique index or primary key on that column; without one the
    // prepare fails and save returns false.
    Statement st(db->handle(),
                 "INSERT INTO bundles(name, encodedPolygon) VALUES (?1, ?2) "
                 "ON CONFLICT(name) DO UPDATE SET encodedPolygon = excluded.encodedPolygon");
    return st.s &&
           sqlite3_bind_text(st.s, 1, bundle.getName().data(), int(bundle.getName().size()), SQLITE_TRANSIENT) ==
               SQLITE_OK &&
           sqlite3_bind_text(st.s, 2, text.data(), int(text.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
           sqlite3_step(st.s) == SQLITE_DONE;
}
