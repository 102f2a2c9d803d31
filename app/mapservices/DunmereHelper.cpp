#include "app/mapservices/DunmereHelper.h"

#include "UtilsLib/LocalSettings.h"
#include "UtilsLib/SQLiteConnection.h"
#include "app/mapservices/LCRegistry.h"

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <mutex>

namespace {

std::mutex g_lock;
std::unique_ptr<SQLiteConnection> g_main;
std::unique_ptr<SQLiteConnection> g_tiles;

// Opens the database and makes sure its table has the columns the library
// reads (an existing table of another layout fails).
std::unique_ptr<SQLiteConnection> openDatabase(const std::filesystem::path& file, const char* schema,
                                               const char* probe) {
    auto db = std::make_unique<SQLiteConnection>();
    db->setPath(file.string().c_str());
    if (!db->open()) return nullptr;
    bool ok = sqlite3_exec(db->handle(), schema, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* statement = nullptr;
    ok = ok && sqlite3_prepare_v2(db->handle(), probe, -1, &statement, nullptr) == SQLITE_OK;
    sqlite3_finalize(statement);
    if (!ok) {
        db->close();
        return nullptr;
    }
    return db;
}

}  // namespace

bool DunmereHelper::init(const std::string& folder, LCRemoteService* cloud) {
    std::lock_guard guard(g_lock);
    if (folder.empty()) return false;
    std::error_code error;
    const std::filesystem::path dir = std::filesystem::u8path(folder);
    std::filesystem::create_directories(dir, error);
    if (!std::filesystem::is_directory(dir)) return false;

    auto main = openDatabase(dir / "main.db",
                             "CREATE TABLE IF NOT EXISTS bundles("
                             "id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, "
                             "encodedPolygon TEXT NOT NULL DEFAULT '')",
                             "SELECT id, name, encodedPolygon FROM bundles LIMIT 0");
    if (!main) return false;
    auto tiles = openDatabase(dir / "tile.db",
                              "CREATE TABLE IF NOT EXISTS tiles("
                              "bundle INTEGER NOT NULL, quadkey TEXT NOT NULL, data BLOB, "
                              "PRIMARY KEY (bundle, quadkey))",
                              "SELECT bundle, quadkey, data FROM tiles LIMIT 0");
    if (!tiles) {
        main->close();
        return false;
    }
    // A second init replaces the earlier connections.
    LCRegistry& registry = LCRegistry::instance();
    registry.setMainDatabase(main.get());
    registry.setTileDatabase(tiles.get());
    if (g_main) g_main->close();
    if (g_tiles) g_tiles->close();
    g_main = std::move(main);
    g_tiles = std::move(tiles);
    if (cloud) registry.setRemoteService(cloud);
    // The guidance service's address and key are settings of the program.
    registry.setValue("Web/GuidanceServer",
                      LocalSettings::value(QStringLiteral("Web/GuidanceServer"),
                                           QStringLiteral("https://guidance.lumicarta.de"))
                          .toString()
                          .toStdString());
    registry.setValue("Keys/GuidanceService",
                      LocalSettings::value(QStringLiteral("Keys/GuidanceService")).toString().toStdString());
    return true;
}

void DunmereHelper::shutdown() {
    std::lock_guard guard(g_lock);
    LCRegistry& registry = LCRegistry::instance();
    registry.setMainDatabase(nullptr);
    registry.setTileDatabase(nullptr);
    if (g_main) g_main->close();
    if (g_tiles) g_tiles->close();
    g_main.reset();
    g_tiles.reset();
}
