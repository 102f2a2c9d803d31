// The map services the products register with: border files, the ordered
// maps of a service, the named services, map-update files against the tile
// cache, the cache database and the tile servers' ports.

#include "UtilsLib/SQLiteConnection.h"
#include "app/mapservices/HeightMap.h"
#include "app/mapservices/MapTileService.h"
#include "app/mapservices/RemoteTiles.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

using apptest::Workspace;

std::string writeText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return QFile::encodeName(path).toStdString();
}

Maptype typeWithKey(const std::string& key) {
    Maptype t;
    t.setKey(key);
    return t;
}

TEST(Border, Files) {
    Workspace ws;
    struct Case {
        const char* what;
        QByteArray text;
        bool loaded;
        size_t points;
    };
    const Case cases[] = {
        {"points up to END", "1.5,2.25\r\n3,4\n-5.125,6e2\nEND\n99,99\n", true, 3},
        {"blanks and empty lines", "  1,2 \n\n3,4\n5,6\n  END  \n", true, 3},
        {"no END", "1,2\n3,4\n5,6\n", true, 3},
        {"too few points", "1,2\n3,4\nEND\n", false, 0},
        {"a word", "1,2\n3,4\nfive,6\n7,8\nEND\n", false, 0},
        {"not finite", "1,2\n3,4\nnan,6\nEND\n", false, 0},
        {"empty", "", false, 0},
    };
    for (const Case& c : cases) {
        Maptype t;
        EXPECT_EQ(t.loadBorder(writeText(ws.path() + "/b.dat", c.text)), c.loaded) << c.what;
        EXPECT_EQ(t.hasBorder(), c.loaded) << c.what;
        EXPECT_EQ(t.getBorder().empty() ? 0u : t.getBorder()[0].size(), c.points) << c.what;
    }
    Maptype t;
    ASSERT_TRUE(t.loadBorder(writeText(ws.path() + "/b.dat", "1.5,2.25\n3,4\n-5.125,6e2\nEND\n")));
    EXPECT_EQ(t.getBorder()[0][2].x, -5.125);
    EXPECT_EQ(t.getBorder()[0][2].y, 600.0);
    // A failed load drops the border read before.
    EXPECT_FALSE(t.loadBorder(QFile::encodeName(ws.path() + "/missing.dat").toStdString()));
    EXPECT_FALSE(t.hasBorder());
    EXPECT_TRUE(t.getBorder().empty());
}

TEST(Border, SeveralFiles) {
    Workspace ws;
    const std::string a = writeText(ws.path() + "/Nord.dat", "0,0\n1,0\n1,1\nEND\n");
    const std::string b = writeText(ws.path() + "/Süd West.dat", "0,0\n-1,0\n-1,-1\n0,-1\nEND\n");
    const std::string bad = writeText(ws.path() + "/bad.dat", "x\n");
    const std::string missing = QFile::encodeName(ws.path() + "/Ost.dat").toStdString();
    Maptype t;
    ASSERT_TRUE(t.loadBorderData({a, missing, bad, b}));
    ASSERT_EQ(t.getBorder().size(), 2u);
    EXPECT_EQ(t.getBorder()[1].size(), 4u);
    EXPECT_FALSE(t.loadBorderData({missing, bad}));
    EXPECT_FALSE(t.hasBorder());
    EXPECT_TRUE(t.getBorder().empty());
}

TEST(MapTileService, OrderedMapsByKey) {
    MapTileService s;
    EXPECT_EQ(s.getCurrentMap(), nullptr);
    Maptype remote = typeWithKey("tk50");
    remote.setServer("https://tiles.example.org");
    EXPECT_TRUE(s.addMap(typeWithKey("local")));
    EXPECT_TRUE(s.addMap(remote));
    Maptype again = typeWithKey("tk50");
    again.setTitle("other");
    EXPECT_FALSE(s.addMap(again));
    s.addMapAndSelect(typeWithKey("product"));
    ASSERT_EQ(s.getMaps().size(), 3u);
    EXPECT_EQ(s.getMaps()[0]->getKey(), "local");
    EXPECT_FALSE(s.getMaps()[0]->isRemote());
    EXPECT_TRUE(s.getMaps()[1]->isRemote());
    EXPECT_EQ(s.getMaps()[1]->getTitle(), "");
    EXPECT_EQ(s.getCurrentMap()->getKey(), "product");
    // Selecting a key that is held selects that map.
    s.addMapAndSelect(typeWithKey("tk50"));
    EXPECT_EQ(s.getMaps().size(), 3u);
    EXPECT_EQ(s.getCurrentMap(), s.getMaps()[1]);
    MapTileRequest request;
    EXPECT_FALSE(s.renderTile(0, nullptr, request));
}

TEST(MapTileServiceManager, NamedServices) {
    MapTileServiceManager& m = MapTileServiceManager::instance();
    auto first = std::make_shared<MapTileService>();
    auto second = std::make_shared<MapTileService>();
    EXPECT_EQ(m.getService("test.maptileservice"), nullptr);
    EXPECT_TRUE(m.registerService("test.maptileservice", first));
    EXPECT_FALSE(m.registerService("test.maptileservice", second));
    EXPECT_EQ(m.getService("test.maptileservice"), first);
    m.removeService("test.maptileservice");
    m.removeService("test.maptileservice");
    EXPECT_EQ(m.getService("test.maptileservice"), nullptr);
}

// A map-update file against a tile cache in a scratch folder.
class MapUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        cache = ws.mkdir("cache");
        RemoteTileCacheManager::instance().setCacheDir(cache.toStdString());
        for (const char* f :
             {"tk50/12/1/2.png", "tk50/12/1/3.png", "tk50/13/5/6.png", "tk50/14/0/0.png", "osm/12/1/2.png"})
            writeText(cache + "/" + f, "tile");
        writeText(ws.path() + "/precious.txt", "keep");
    }
    void TearDown() override { RemoteTileCacheManager::instance().setCacheDir(std::string()); }

    bool apply(const QByteArray& text) {
        return MapTileService().applyUpdateFile(writeText(ws.path() + "/updatemap.txt", text));
    }
    bool cached(const char* f) const { return QFileInfo::exists(cache + "/" + f); }

    Workspace ws;
    QString cache;
};

TEST_F(MapUpdate, RemovesListedFilesAndFolders) {
    ASSERT_TRUE(apply("tk50\r\n12/1/2.png\n#13\n\n12\\1\\missing.png\n"));
    EXPECT_FALSE(cached("tk50/12/1/2.png"));
    EXPECT_TRUE(cached("tk50/12/1/3.png"));
    EXPECT_FALSE(cached("tk50/13"));
    EXPECT_TRUE(cached("tk50/14/0/0.png"));
    EXPECT_TRUE(cached("osm/12/1/2.png"));
    // A file entry does not remove a folder, nor a folder entry a file.
    ASSERT_TRUE(apply("tk50\n14\n#14/0/0.png\n"));
    EXPECT_TRUE(cached("tk50/14/0/0.png"));
}

TEST_F(MapUpdate, StaysInsideTheMapsCacheFolder) {
    ASSERT_TRUE(QFile::link(ws.path(), cache + "/tk50/up"));
    ASSERT_TRUE(apply("tk50\n../osm/12/1/2.png\n#..\n#../osm\n/" + (ws.path() + "/precious.txt").toUtf8() +
                      "\n#\n#/\n#.\nup/precious.txt\n#up\nC:\\precious.txt\n12/../../osm/12/1/2.png\n"));
    EXPECT_TRUE(cached("osm/12/1/2.png"));
    EXPECT_TRUE(cached("tk50/12/1/2.png"));
    EXPECT_TRUE(QFileInfo::exists(ws.path() + "/precious.txt"));
    EXPECT_TRUE(QFileInfo(cache + "/tk50").isDir());
    // The map's folder must be a plain name.
    for (const char* folder : {"..", ".", "", "../cache/tk50", "/tmp", "tk50/12"})
        EXPECT_FALSE(apply(QByteArray(folder) + "\n#1\n")) << folder;
    EXPECT_TRUE(cached("tk50/12/1/3.png"));
    EXPECT_TRUE(cached("tk50/14/0/0.png"));
    // No cache folder, no file: nothing to do.
    RemoteTileCacheManager::instance().setCacheDir(std::string());
    EXPECT_FALSE(apply("tk50\n#12\n"));
    EXPECT_TRUE(cached("tk50/12/1/3.png"));
    EXPECT_FALSE(MapTileService().applyUpdateFile((ws.path() + "/none.txt").toStdString()));
}

TEST(RemoteTileCacheManager, NotFoundListIsEmptied) {
    Workspace ws;
    RemoteTileCacheManager& m = RemoteTileCacheManager::instance();
    m.closeDatabase();
    m.setCacheDir(std::string());
    EXPECT_FALSE(m.openDatabase());
    const QString folder = ws.path() + "/maps";
    m.setCacheDir(folder.toStdString());
    ASSERT_TRUE(m.openDatabase());
    EXPECT_TRUE(m.openDatabase());
    m.closeDatabase();

    // A row the server did not have goes with the reset.
    const QByteArray path = (folder + "/tileRef.db").toUtf8();
    SQLiteConnection db;
    db.setPath(path.constData());
    ASSERT_TRUE(db.open());
    ASSERT_TRUE(db.execute("INSERT INTO NotFound (Address) VALUES ('/tk50/1/2/3.png')"));
    db.close();
    ASSERT_TRUE(m.openDatabase());
    m.resetNotFound();
    m.closeDatabase();
    ASSERT_TRUE(db.open());
    std::unique_ptr<SQLDataSet> rows(db.query("SELECT COUNT(*) FROM NotFound"));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->getInt(0), 0);
    rows.reset();
    db.close();
    m.setCacheDir(std::string());

    auto dem = m.getCache("dem");
    EXPECT_EQ(m.getCache("dem"), dem);
    EXPECT_EQ(dem->getName(), "dem");
}

TEST(RemoteTiles, ServersAndHeightMap) {
    EXPECT_EQ(serverPort("https://tiles.example.org"), 443);
    EXPECT_EQ(serverPort("http://tiles.example.org"), 80);
    EXPECT_EQ(serverPort("https://tiles.example.org:8443"), 8443);
    EXPECT_EQ(serverPort("tiles.example.org"), 80);

    Maptype dem = typeWithKey("dem");
    dem.setServer("https://heights.example.org");
    HeightMap h;
    h.setup(dem);
    ASSERT_TRUE(h.getRemoteService());
    EXPECT_EQ(h.getRemoteService()->getHost(), "https://heights.example.org");
    EXPECT_EQ(h.getRemoteService()->getPort(), 443);
    EXPECT_EQ(RemoteTileServiceManager::instance().getService("https://heights.example.org"),
              h.getRemoteService());
    EXPECT_EQ(h.getCache(), RemoteTileCacheManager::instance().getCache("dem"));
    EXPECT_EQ(h.getMaptype().getKey(), "dem");
    EXPECT_FALSE(h.hasHeightAt(10, 49));
    EXPECT_EQ(h.getHeightAt(10, 49), 0.0);
}

}  // namespace
