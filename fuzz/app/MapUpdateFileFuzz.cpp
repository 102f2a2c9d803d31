// The map-update files of the online maps (which cached remote tiles are
// out of date): applied to a small tile cache as a service applies them.
// Whatever the file says, nothing outside the map's own cache folder may go.
#include "fuzz/support/Fuzz.h"

#include "app/mapservices/MapTileService.h"
#include "app/mapservices/RemoteTiles.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace {

void writeSmall(const QString& path) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write("tile");
}

// The cache: the map folder "osm" with a tile and a level folder, and a
// file of another map beside it that no update of "osm" may touch.
QString makeCache() {
    const QString root = QString::fromStdString(fuzz::scratchDir()) + QStringLiteral("/cache");
    QDir(root + QStringLiteral("/osm")).removeRecursively();
    QDir().mkpath(root + QStringLiteral("/osm/12/2170"));
    QDir().mkpath(root + QStringLiteral("/topo"));
    writeSmall(root + QStringLiteral("/osm/12/2170/1420.png"));
    writeSmall(root + QStringLiteral("/osm/index.txt"));
    writeSmall(root + QStringLiteral("/topo/keep.png"));
    writeSmall(root + QStringLiteral("/keep.db"));
    return root;
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    seeds.add("update.txt", "osm\n12/2170/1420.png\n#12\r\nindex.txt\n");
    seeds.add("hostile.txt", "osm\n../keep.db\n#../topo\n/etc/passwd\n#.\n");
}

GLIDORA_FUZZ_TARGET(data, size) {
    const QString root = makeCache();
    RemoteTileCacheManager::instance().setCacheDir(root.toStdString());
    MapTileService service;
    service.applyUpdateFile(fuzz::writeInput("update.txt", data, size));
    if (!QFile::exists(root + QStringLiteral("/topo/keep.png")) || !QFile::exists(root + QStringLiteral("/keep.db")))
        __builtin_trap();  // an update removed a file outside its map's folder
}
