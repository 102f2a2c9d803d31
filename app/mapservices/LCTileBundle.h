#pragma once
// A map bundle of the main database: its name and its outline, kept in the
// column "encodedPolygon" as a blob text of (lat, lng) records.
//
// Rows are outside data: an outline text over 16 MB or of more than 10^6
// points, or one that does not decode, leaves the bundle without outline.

#include "app/mapservices/LCHttp.h"

#include <string>
#include <vector>

class SQLiteConnection;

class LCTileBundle {
public:
    static constexpr size_t MaxPolygonText = size_t(16) << 20;
    static constexpr size_t MaxPolygonPoints = 1000000;

    LCTileBundle() = default;
    LCTileBundle(std::string name, std::vector<LCLatLng> polygon)
        : name_(std::move(name)), polygon_(std::move(polygon)) {}

    const std::string& getName() const { return name_; }
    const std::vector<LCLatLng>& getPolygon() const { return polygon_; }

    static std::string encodePolygon(const std::vector<LCLatLng>& polygon);
    // False (and an empty polygon) when the text is malformed or too large.
    static bool decodePolygon(const std::string& text, std::vector<LCLatLng>& polygon);

    // Every bundle of the database in name order; empty when it is closed.
    static std::vector<LCTileBundle> loadAll(SQLiteConnection* db);
    // The bundle of that name; false when there is none.
    static bool findByName(SQLiteConnection* db, const std::string& name, LCTileBundle& bundle);
    // Inserts the bundle or replaces the outline of the one of that name.
    static bool save(SQLiteConnection* db, const LCTileBundle& bundle);

private:
    std::string name_;
    std::vector<LCLatLng> polygon_;
};
