#pragma once
// The service library's back-end: the main database (map bundles with their
// outlines) and the tile database in the user configuration folder, and the
// program's cloud connection, installed in `LCRegistry`.

#include <string>

class LCRemoteService;

class DunmereHelper {
public:
    // Opens or creates "main.db" and "tile.db" in the folder (created when
    // missing), creates their tables when needed and installs both and the
    // cloud connection (when given) in the registry, with the guidance
    // service's settings "Web/GuidanceServer" and "Keys/GuidanceService".
    // False when a database
    // cannot be opened or has tables of another layout; nothing is then
    // installed.
    static bool init(const std::string& folder, LCRemoteService* cloud = nullptr);
    // Closes and deletes both connections and empties the registry's
    // entries; the cloud connection is not deleted.
    static void shutdown();
};
