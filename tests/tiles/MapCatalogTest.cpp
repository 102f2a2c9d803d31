// The windows' map catalogue on the application's tile services: order,
// visibility, the unlisted flag, and the tile cache closed at the end.
#include "tiles/MapCatalog.h"

#include "app/mapservices/MapTileService.h"
#include "app/mapservices/RemoteTiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Checks the mapcatalog functions, which reach a tile service by its registered name, against the
// service object itself. The fixture registers a new service with four maps for each test and
// removes it afterwards, so order and visibility do not carry over. PrintTo lets GoogleTest show a
// QString as text in failure messages; it stands outside the unnamed namespace because it is found
// by argument-dependent lookup in QString's own, global namespace.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QString kService = QStringLiteral("tilestest.maptileservice");

class TilesCatalog : public ::testing::Test {
protected:
    void SetUp() override {
        service = std::make_shared<MapTileService>();
        for (const char* title : {"A", "B", "C", "D"}) {
            Maptype t;
            t.setKey(std::string("key") + title);
            t.setTitle(title);
            // C is the one unlisted map; the catalogue must still return it, with its flag set.
            t.setListed(std::string(title) != "C");
            service->addMap(t);
        }
        ASSERT_TRUE(MapTileServiceManager::instance().registerService(kService.toStdString(), service));
    }
    void TearDown() override {
        // The manager is a singleton, so without this the registration would outlive the test.
        MapTileServiceManager::instance().removeService(kService.toStdString());
    }
    // Reads the order through the catalogue and not from the service, so the comparisons cover the
    // path the windows use.
    QStringList titles() const {
        QStringList out;
        for (const MapCatalogEntry& e : mapcatalog::maps(kService)) out << e.title;
        return out;
    }
    std::shared_ptr<MapTileService> service;
};

TEST(TilesCatalogAlone, AnUnknownServiceHasNoMaps) {
    EXPECT_TRUE(mapcatalog::maps(QStringLiteral("no.such.service")).empty());
    EXPECT_FALSE(mapcatalog::setMapOrder(QStringLiteral("no.such.service"), {QStringLiteral("A")}));
    EXPECT_FALSE(mapcatalog::setVisible(QStringLiteral("no.such.service"), QStringLiteral("A"), false));
}

TEST_F(TilesCatalog, EntriesInDrawingOrderWithTheUnlistedFlag) {
    const auto maps = mapcatalog::maps(kService);
    ASSERT_EQ(maps.size(), 4u);
    EXPECT_EQ(titles(), QStringList({"A", "B", "C", "D"}));
    EXPECT_FALSE(maps[0].unlisted);
    EXPECT_TRUE(maps[2].unlisted);
    EXPECT_TRUE(maps[3].visible);
}

TEST_F(TilesCatalog, MapOrder) {
    struct Case {
        QStringList order;
        bool changed;
        QStringList after;
    };
    const Case cases[] = {
        {{}, false, {"A", "B", "C", "D"}},              // empty list: nothing changes
        {{"A", "B"}, false, {"A", "B", "C", "D"}},      // already in that order
        {{"D", "B"}, true, {"D", "B", "A", "C"}},       // others follow in their old order
        {{"X", "C", "C"}, true, {"C", "A", "B", "D"}},  // unknown and repeated titles passed over
        {{"X"}, false, {"A", "B", "C", "D"}},           // nothing known
        {{"D", "C", "B", "A"}, true, {"D", "C", "B", "A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order.join(',').toStdString());
        // The cases share one service, so each starts from the same order. The changed flag is
        // reset after the order, because setting the order can itself raise it.
        service->setMapOrder({"A", "B", "C", "D"});
        service->setChanged(false);
        EXPECT_EQ(mapcatalog::setMapOrder(kService, c.order), c.changed);
        EXPECT_EQ(titles(), c.after);
        // The return value and the service's changed flag must agree: an order that moves nothing
        // must not mark the service as changed.
        EXPECT_EQ(service->isChanged(), c.changed);
    }
    // The last case left D, C, B, A, so B is now at index 2; lookup by name must follow the new
    // order.
    EXPECT_EQ(service->getMapByName("B"), service->getMaps()[2]);
    EXPECT_EQ(service->getMapByName("X"), nullptr);
}

TEST_F(TilesCatalog, VisibilityReportsChangesOnly) {
    // True means that the state changed, not that the map was found: hiding B a second time gives
    // false, just as the unknown title X does.
    EXPECT_TRUE(mapcatalog::setVisible(kService, QStringLiteral("B"), false));
    EXPECT_FALSE(mapcatalog::setVisible(kService, QStringLiteral("B"), false));
    EXPECT_FALSE(mapcatalog::maps(kService)[1].visible);
    EXPECT_FALSE(mapcatalog::setVisible(kService, QStringLiteral("X"), false));
    EXPECT_TRUE(mapcatalog::setVisible(kService, QStringLiteral("B"), true));
}

TEST(TilesCatalogAlone, ClosesTheTileCacheDatabase) {
    QTemporaryDir dir;
    auto& cache = RemoteTileCacheManager::instance();
    // The directory is set first, as openDatabase() takes no path of its own.
    cache.setCacheDir(dir.path().toStdString());
    ASSERT_TRUE(cache.openDatabase());
    mapcatalog::closeTileCache();
    EXPECT_FALSE(cache.isDatabaseOpen());
    mapcatalog::closeTileCache();  // closing twice is harmless
    // The cache manager outlives this test while the temporary directory is deleted with it, so
    // the manager must not keep that path.
    cache.setCacheDir("");
}

}  // namespace
