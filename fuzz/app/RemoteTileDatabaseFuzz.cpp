// The databases of downloaded maps: "main.db" with the map bundles and their
// outlines, and the tile cache's bookkeeping "tileRef.db". Both lie in the
// user's folders and may be damaged; each is opened as the program opens it,
// the bundles are read, and the cache's list of missing tiles is reset.
#include "fuzz/support/Fuzz.h"

#include "UtilsLib/SQLiteConnection.h"
#include "app/mapservices/DunmereHelper.h"
#include "app/mapservices/LCRegistry.h"
#include "app/mapservices/LCTileBundle.h"
#include "app/mapservices/RemoteTiles.h"

#include <filesystem>

GLIDORA_FUZZ_SEEDS(seeds) {
    const std::string folder = seeds.scratch("backend");
    if (DunmereHelper::init(folder)) {
        SQLiteConnection* db = LCRegistry::instance().getMainDatabase();
        LCTileBundle::save(db, LCTileBundle("Demo-Nord", {{50.0, 8.0}, {50.5, 8.0}, {50.5, 8.5}}));
        LCTileBundle::save(db,
                           LCTileBundle("Demo-Süd", {{49.0, 8.0}, {49.5, 8.25}, {49.0, 8.5}, {48.9, 8.1}}));
        DunmereHelper::shutdown();
    }
    seeds.addFile("main.db", folder + "/main.db");

    const std::string cache = seeds.scratch("cache");
    RemoteTileCacheManager& manager = RemoteTileCacheManager::instance();
    manager.setCacheDir(cache);
    if (manager.openDatabase()) manager.closeDatabase();
    seeds.addFile("tileRef.db", cache + "/" + RemoteTileCacheManager::kDatabaseName);
}

GLIDORA_FUZZ_TARGET(data, size) {
    // The bytes as the main database of the back-end folder.
    const std::string main = fuzz::writeInput("main.db", data, size);
    fuzz::removeInput("main.db-journal");
    fuzz::removeInput("tile.db");
    fuzz::removeInput("tile.db-journal");
    const std::string folder = std::filesystem::path(main).parent_path().string();
    if (DunmereHelper::init(folder)) {
        SQLiteConnection* db = LCRegistry::instance().getMainDatabase();
        for (const LCTileBundle& bundle : LCTileBundle::loadAll(db)) {
            if (bundle.getPolygon().size() > LCTileBundle::MaxPolygonPoints) __builtin_trap();
            LCTileBundle found;
            LCTileBundle::findByName(db, bundle.getName(), found);
        }
        DunmereHelper::shutdown();
    }

    // The same bytes as the cache's bookkeeping database.
    fuzz::writeInput(RemoteTileCacheManager::kDatabaseName, data, size);
    fuzz::removeInput(std::string(RemoteTileCacheManager::kDatabaseName) + "-journal");
    RemoteTileCacheManager& manager = RemoteTileCacheManager::instance();
    manager.setCacheDir(folder);
    if (manager.openDatabase()) {
        manager.resetNotFound();
        manager.closeDatabase();
    }
}
