#include "search/SearchExtents.h"

#include <cmath>
#include <memory>
#include <mutex>

#include "UtilsLib/SQLiteConnection.h"
#include "features/FeatureManager.h"

namespace search {

std::vector<StreetShape> streetShapesNamed(FeatureManager& features, const std::string& latin1Name) {
    std::vector<StreetShape> out;
    SQLiteConnection* db = features.connection();
    if (!db || latin1Name.empty()) return out;
    std::lock_guard<std::recursive_mutex> lock(db->mutex());
    std::unique_ptr<SQLPreparedCommand> cmd(
        db->prepare("SELECT f.VecData FROM FeatureStreet f WHERE f.NameID IN "
                    "(SELECT NameID FROM StreetNames WHERE Name = ?) AND f.VecData IS NOT NULL"));
    if (!cmd || !cmd->bindText(0, latin1Name.c_str())) return out;
    std::unique_ptr<SQLDataSet> rows(cmd->executeQuery());
    for (; rows && !rows->isEof(); rows->next(0)) {
        const void* blob = rows->getBlob(0);
        const int bytes = rows->getBytes(0);
        if (!blob || bytes <= 0) continue;
        StreetShape shape;
        shape.fromBlob(blob, size_t(bytes));
        if (shape.pointCount() > 0) out.push_back(std::move(shape));
    }
    return out;
}

bool placeExtent(FeatureManager& features, int placeId, BBox2D& geo) {
    SQLiteConnection* db = features.connection();
    if (!db || !features.hasSecondSchema()) return false;
    const std::string schema = features.secondSchemaName();
    std::lock_guard<std::recursive_mutex> lock(db->mutex());
    auto box = [&](const std::string& sql) {
        std::unique_ptr<SQLPreparedCommand> cmd(db->prepare(sql.c_str()));
        if (!cmd || !cmd->bindInt(0, placeId)) return false;
        std::unique_ptr<SQLDataSet> rows(cmd->executeQuery());
        if (!rows || rows->isEof() || rows->getText(0) == nullptr) return false;
        const double south = rows->getInt(0) / 1e6, north = rows->getInt(1) / 1e6, west = rows->getInt(2) / 1e6,
                     east = rows->getInt(3) / 1e6;
        if (!std::isfinite(south + north + west + east) || std::fabs(south) > 90 || std::fabs(north) > 90 ||
            std::fabs(west) > 180 || std::fabs(east) > 180)
            return false;
        geo = BBox2D(P2D(west, south), P2D(east, north));
        return true;
    };
    return box("SELECT MIN(Lat), MAX(Lat), MIN(Lon), MAX(Lon) FROM " + schema + ".LCAdressen WHERE OrtsID = ?") ||
           box("SELECT Lat, Lat, Lon, Lon FROM " + schema + ".Ortsnamen WHERE ID = ?");
}

}  // namespace search
