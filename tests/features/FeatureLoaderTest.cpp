// The cell cache with its real loader thread, and the cell lists of views.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "features/FeatureManager.h"
#include "features/FeatureSet.h"
#include "tests/features/FeatureFixture.h"
#include "UtilsLib/SQLiteConnection.h"

namespace {

const BBox2D kRoot(P2D(0, 0), P2D(102400, 102400));

// A product whose root box is kRoot, with one POI in every level-1 cell.
class LoaderProduct {
public:
    explicit LoaderProduct(const std::string& extra = "") {
        test::putFile(dir.path(), "features/features.cfg", "BBOX\n0 0 102400 102400\nPOIMINLEVEL\n0\n" + extra);
        FeatureManager builder(false);
        builder.createDatabase(QString::fromStdString(dir.path() + "/Features/FeatureData.dbc"));
        for (int d = 0; d < 4; ++d) {
            const std::string sql = "INSERT INTO FeaturePOI (FeatureID, TreeID, POIType, POISubType, XGK, YGK) "
                                    "VALUES (" + std::to_string(d + 1) + ", " +
                                    std::to_string(TreeID::root().child(d).code()) + ", 1, 1, 5, 5)";
            builder.connection()->execute(sql.c_str());
        }
        builder.closeDatabase();
    }
    // A manager on the product; its loader is started by the test.
    std::unique_ptr<FeatureManager> manager() {
        auto m = std::make_unique<FeatureManager>(false);
        m->setDataFolder(QString::fromStdString(dir.path()));
        m->readConfig();
        m->openDatabase();
        // Taken on the loader thread itself: these tests run no event loop.
        QObject::connect(
            m.get(), &FeatureManager::cellLoaded, m.get(),
            [this](TreeID id) {
                std::lock_guard<std::mutex> lock(mutex);
                loaded.push_back(id);
                changed.notify_all();
            },
            Qt::DirectConnection);
        return m;
    }
    // Waits until n cells were handed over by the loader.
    bool waitForLoads(size_t n) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return loaded.size() >= n; });
    }
    test::TempDir dir;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<TreeID> loaded;
};

TreeID cell(int d) { return TreeID::root().child(d); }

}  // namespace

TEST(FeatureLoader, LoadsNewestFirstAndEvictsTheOldest) {
    LoaderProduct p("MAXCACHED\n3\n");
    auto m = p.manager();
    FeatureSet* a = m->getCell(cell(0));
    m->getCell(cell(1));
    m->getCell(cell(2));
    EXPECT_FALSE(a->isLoaded());  // nothing loads in the GUI thread
    m->startLoader();
    ASSERT_TRUE(p.waitForLoads(3));
    EXPECT_EQ(p.loaded, (std::vector<TreeID>{cell(2), cell(1), cell(0)}));
    EXPECT_TRUE(a->isLoaded());

    m->getCell(cell(0));  // A becomes the newest: B is the oldest now
    m->getCell(cell(3));
    EXPECT_EQ(m->cachedCellCount(), 3);
    EXPECT_FALSE(m->isCached(cell(1)));
    EXPECT_EQ(m->cachedCellsNewestFirst(), (std::vector<TreeID>{cell(3), cell(0), cell(2)}));
    ASSERT_TRUE(p.waitForLoads(4));
    EXPECT_EQ(p.loaded.back(), cell(3));

    const auto start = std::chrono::steady_clock::now();
    m->stopLoader();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_FALSE(m->isLoaderRunning());
}

// A receiver in the GUI thread is told of loads there, not on the loader.
TEST(FeatureLoader, LoadSignalReachesTheGuiThreadQueued) {
    std::unique_ptr<QCoreApplication> app;
    int argc = 1;
    char name[] = "test_features";
    char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);

    LoaderProduct p;
    auto m = p.manager();
    QObject receiver;
    std::vector<TreeID> seen;
    bool allInGuiThread = true;
    QObject::connect(m.get(), &FeatureManager::cellLoaded, &receiver, [&](TreeID id) {
        allInGuiThread = allInGuiThread && QThread::currentThread() == receiver.thread();
        seen.push_back(id);
    });
    m->getCell(cell(0));
    m->getCell(cell(3));
    m->startLoader();
    ASSERT_TRUE(p.waitForLoads(2));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (seen.size() < 2 && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    m->stopLoader();
    EXPECT_EQ(seen, (std::vector<TreeID>{cell(3), cell(0)}));
    EXPECT_TRUE(allInGuiThread);
}

// A frame that reads its cells at once gets them loaded from getCell while
// the loader runs beside it, and a cell both read is held once (its POI in
// one list), whichever came first.
TEST(FeatureLoader, CellsReadAtOnceBesideTheRunningLoader) {
    LoaderProduct p;
    auto m = p.manager();
    m->startLoader();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        m->getCell(cell(2 * round));  // left to the loader
        m->setReadCellsAtOnce(true);
        FeatureSet* atOnce = m->getCell(cell(2 * round + 1));
        m->setReadCellsAtOnce(false);
        ASSERT_NE(atOnce, nullptr);
        EXPECT_TRUE(atOnce->isLoaded());
        EXPECT_NE(atOnce->findFeature(2 * round + 2), nullptr);
    }
    FeatureSet* byLoader = m->getCell(cell(2));
    ASSERT_TRUE(p.waitForLoads(2));
    m->stopLoader();
    EXPECT_TRUE(byLoader->isLoaded());
    for (int d = 0; d < 4; ++d) {
        SCOPED_TRACE(d);
        FeatureSet* set = m->getCell(cell(d));
        int lists = 0;
        for (int i = 0; i < set->listCount(); ++i) lists += set->list(i)->findById(d + 1) ? 1 : 0;
        EXPECT_EQ(lists, 1);
    }
}

TEST(FeatureLoader, RepeatedRequestKeepsTheAge) {
    LoaderProduct p("MAXCACHED\n2\n");
    auto m = p.manager();
    m->getCell(cell(0));
    m->getCell(cell(1));
    m->getCell(cell(1));
    m->getCell(cell(1));
    m->getCell(cell(2));  // full: A goes
    EXPECT_FALSE(m->isCached(cell(0)));
    EXPECT_TRUE(m->isCached(cell(1)));
}

TEST(FeatureLoader, PauseLoadsAtOnceAndDropsWaitingCells) {
    LoaderProduct p;
    auto m = p.manager();
    m->getCell(cell(0));
    m->getCell(cell(1));
    EXPECT_EQ(m->cachedCellCount(), 2);
    m->setLoaderPaused(true);  // the waiting cells go
    EXPECT_EQ(m->cachedCellCount(), 0);

    m->startLoader();
    m->updateDrawList(BBox2D(P2D(0, 0), P2D(102400, 102400)), 96);
    EXPECT_EQ(m->drawList().size(), 1u);  // the whole root at once
    m->updateDrawList(BBox2D(P2D(100, 100), P2D(51300, 51300)), 96);  // level 1
    ASSERT_EQ(m->drawList(), (std::set<TreeID>{cell(0), cell(1), cell(2), cell(3)}));
    for (TreeID id : m->drawList()) {
        FeatureSet* set = m->getCell(id);
        ASSERT_NE(set, nullptr);
        EXPECT_TRUE(set->isLoaded());  // complete without waiting
        ASSERT_EQ(set->listCount(), 2);  // places (none) and POIs
        EXPECT_EQ(set->list(1)->size(), 1);
    }
    // The view box is the draw list's; setViewBox is ignored while paused.
    m->setViewBox(BBox2D(P2D(0, 0), P2D(1, 1)));
    EXPECT_EQ(m->viewBox().min, P2D(100, 100));
    EXPECT_EQ(m->viewBox().max, P2D(51300, 51300));
    // The list's cells are the wanted ones and loaded: the view settles.
    m->setWantedCells(m->drawList());  // what the 2D pass does while paused
    m->checkViewComplete();
    EXPECT_TRUE(m->viewChanged());
    EXPECT_TRUE(m->viewComplete());
    m->checkViewComplete();
    EXPECT_FALSE(m->viewChanged());

    m->setLoaderPaused(false);
    EXPECT_EQ(m->cachedCellCount(), 4);  // loaded cells stay
    m->stopLoader();
    m->evictAllCells();
    EXPECT_EQ(m->cachedCellCount(), 0);
    EXPECT_TRUE(p.loaded.empty());
}

// The loader sleeps while paused and while it has nothing to load; the end
// of the pause and a newly asked-for cell each wake it.
TEST(FeatureLoader, SleepingLoaderWakesForTheNextCell) {
    LoaderProduct p;
    auto m = p.manager();
    m->startLoader();
    m->setLoaderPaused(true);
    EXPECT_TRUE(m->getCell(cell(0))->isLoaded());  // at once, while paused
    m->setLoaderPaused(false);
    m->getCell(cell(1));
    ASSERT_TRUE(p.waitForLoads(1));
    m->getCell(cell(2));
    ASSERT_TRUE(p.waitForLoads(2));
    EXPECT_EQ(p.loaded, (std::vector<TreeID>{cell(1), cell(2)}));
    m->stopLoader();
    EXPECT_FALSE(m->isLoaderRunning());
}

TEST(FeatureLoader, ClosingAndOpeningTheDatabaseHoldARunningLoader) {
    LoaderProduct p;
    auto m = p.manager();
    for (int d = 0; d < 4; ++d) m->getCell(cell(d));
    // Closed while the loader takes up the cells: it reads no connection that
    // is going, and runs on afterwards.
    m->startLoader();
    m->closeDatabase();
    EXPECT_EQ(m->connection(), nullptr);
    EXPECT_TRUE(m->isLoaderRunning());

    // Opened again while it runs: a cell asked for now loads its point.
    ASSERT_TRUE(m->openDatabase());
    EXPECT_TRUE(m->isLoaderRunning());
    m->evictAllCells();
    std::unique_lock<std::mutex> lock(p.mutex);
    const size_t before = p.loaded.size();
    FeatureSet* set = m->getCell(cell(2));
    ASSERT_TRUE(p.changed.wait_for(lock, std::chrono::seconds(60), [&] {
        return std::find(p.loaded.begin() + std::ptrdiff_t(before), p.loaded.end(), cell(2)) != p.loaded.end();
    }));
    lock.unlock();
    m->stopLoader();
    ASSERT_TRUE(set->isLoaded());
    ASSERT_EQ(set->listCount(), 2);
    EXPECT_EQ(set->list(1)->size(), 1);
}

TEST(FeatureLoader, DropPendingKeepsLoadedCells) {
    LoaderProduct p;
    auto m = p.manager();
    m->setLoaderPaused(true);
    m->getCell(cell(0));  // loaded at once
    m->setLoaderPaused(false);
    m->getCell(cell(1));
    m->getCell(cell(2));
    m->dropPendingCells();
    EXPECT_EQ(m->cachedCellsNewestFirst(), (std::vector<TreeID>{cell(0)}));
}

TEST(FeatureLoader, DrawListLevelsAndLimit) {
    LoaderProduct p("MAXCACHED\n2000\n");
    auto m = p.manager();
    const BBox2D box(P2D(1000, 1000), P2D(9000, 9000));
    m->updateDrawList(box, 96);
    const int coarse = m->drawList().begin()->level();
    EXPECT_EQ(m->effectiveCellLimit(), 1000);  // capped
    m->updateDrawList(box, 150);
    EXPECT_GE(m->drawList().begin()->level(), coarse);
    // threshold 8000: 102400 halved four times is 6400.
    EXPECT_EQ(coarse, 4);
}

TEST(FeatureLoader, WantedCells2D) {
    LoaderProduct p;
    auto m = p.manager();
    m->setViewBox(BBox2D(P2D(-10, -10), P2D(200000, 200000)));
    m->requestCells();
    EXPECT_EQ(m->wantedCells(), (std::set<TreeID>{TreeID::root()}));
    // 30000 wide: level 2 (25600 < 30000 <= 51200); nine points of the box.
    m->setViewBox(BBox2D(P2D(1000, 1000), P2D(31000, 31000)));
    m->requestCells();
    std::set<TreeID> expected;
    for (double x : {1000.0, 16000.0, 31000.0})
        for (double y : {1000.0, 16000.0, 31000.0}) expected.insert(m->treeIdAt(x, y, 2));
    EXPECT_EQ(m->wantedCells(), expected);
    EXPECT_EQ(expected.size(), 4u);
}

TEST(FeatureLoader, WantedCells3D) {
    LoaderProduct p("VIEWDIST3D\n8 5000\nVIEWDIST3D\n12 1000\n");
    auto m = p.manager();
    const P2D ground(40000, 60000);
    m->collectCells3DAt(ground);
    auto distance = [&](const BBox2D& b) {
        const double dx = std::max({b.min.x - ground.x, 0.0, ground.x - b.max.x});
        const double dy = std::max({b.min.y - ground.y, 0.0, ground.y - b.max.y});
        return std::hypot(dx, dy);
    };
    int level8 = 0;
    for (TreeID id : m->wantedCells3D()) {
        const double d = distance(m->cellBox(id));
        if (id.level() == 8) {
            ++level8;
            EXPECT_LE(d, 5000.0 + 1e-3);
        } else {
            ASSERT_EQ(id.level(), 12);
            EXPECT_LE(d, 1000.0 + 1e-3);
        }
    }
    // Every level-8 cell (400 m wide) within 5000 m, counted by brute force.
    int expected = 0;
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j)
            if (distance(BBox2D(P2D(i * 400.0, j * 400.0), P2D((i + 1) * 400.0, (j + 1) * 400.0))) <= 5000.0)
                ++expected;
    EXPECT_EQ(level8, expected);
    EXPECT_TRUE(m->wantedCells3D().count(m->treeIdAt(ground.x + 1, ground.y + 1, 12)));
}
