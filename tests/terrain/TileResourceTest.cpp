// Tile file resources: height-field headers and tiles, flat image tiles,
// the worker's dropping rule and release.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <thread>

#include "UtilsLib/BlobFile.h"
#include "terrain/core/FutureHandOver.h"
#include "terrain/files/FileManager.h"
#include "terrain/tilefiles/TileFileResource.h"
#include "tests/support/TestData.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace {

// Writes each value as two bytes, low byte first: 36768 becomes 160, 143, since 143 x 256 + 160 =
// 36768. Values must lie in 0 to 65535; higher bits are cut off.
std::vector<uint8_t> u16(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values) out.push_back(uint8_t(v & 255)), out.push_back(uint8_t(v >> 8));
    return out;
}

// Builds a small height-field set in a temporary directory: the header "t.qthf" names "list.txt",
// which names "t.blob", which holds the entries. An entry is called prefix, key and postfix, so
// key "3" has its heights in "h3.hgt". Calling write again replaces the whole set.
class QthfTest : public ::testing::Test {
protected:
    void write(const std::string& extra,
               const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
        tt::writeText(dir.file("t.qthf"),
                      "<Root><Blobname>list.txt</Blobname><TileConfigPostfix>.txt</TileConfigPostfix>"
                      "<TileHeightfieldPostfix>.hgt</TileHeightfieldPostfix><TileNormalmapPostfix>.nrm</"
                      "TileNormalmapPostfix>"
                      "<TileFilePrefix>h</TileFilePrefix><QTBBoxMin X=\"0\" Y=\"0\" Z=\"0\"/><QTBBoxMax "
                      "X=\"4\" Y=\"4\" Z=\"9\"/>"
                      "<MaxQTDepth>5</MaxQTDepth><CoordSystem>csGK</CoordSystem><Zone>3</Zone>" +
                          extra + "</Root>");
        BlobFile f;
        // A failed assertion in this helper leaves only the helper; the test that called it goes
        // on with an incomplete set.
        ASSERT_TRUE(f.open(dir.file("t.blob").c_str(), 2, 1));
        for (const auto& [name, bytes] : entries)
            ASSERT_TRUE(f.writeEntry(name.c_str(), bytes.data(), int(bytes.size()), false, true));
        ASSERT_TRUE(f.close());
        tt::writeText(dir.file("list.txt"), "t.blob\n");
    }
    // Calls loadTile directly on the test's own thread, past the queue and the worker, so the
    // request may live on the stack. The cast relies on this resource answering with
    // HeightfieldData.
    std::shared_ptr<HeightfieldData> load(CHeightfieldTileFileResource& r, const std::string& key,
                                          bool normals = true) {
        HeightfieldFileRequest q;
        q.tileName = key;
        q.normalsWanted = normals;
        q.priority = 1;
        return std::static_pointer_cast<HeightfieldData>(r.loadTile(&q));
    }
    static std::vector<uint8_t> text(const std::string& s) { return {s.begin(), s.end()}; }
    test::TempDir dir;
};

TEST_F(QthfTest, HeaderValues) {
    write("", {});
    CFileManager fm;
    FileHandle h;
    fm.openFile(h, dir.file("t.qthf"));
    EXPECT_EQ(fm.getHeightfieldValue(h, CFileManager::kMaxQTDepth), 5.0);
    EXPECT_EQ(fm.getHeightfieldValue(h, CFileManager::kRealQTDepth), 5.0);  // defaults to MaxQTDepth
    EXPECT_EQ(fm.getHeightfieldValue(h, CFileManager::kCoordSystem), 0.0);  // csGK
    EXPECT_EQ(fm.getHeightfieldValue(h, CFileManager::kZone), 3.0);
    EXPECT_EQ(fm.getHeightfieldQuadtreeBox(h).max.z, 9.0);
    EXPECT_TRUE(fm.isHeightfieldFile(h));
}

TEST_F(QthfTest, HeightAndNormalGrids) {
    // A 2 x 1 tile: heights 7 and 65535; normals (32768, 32768, 65535) and
    // (32768 + 3000, 32768, 32768 + 4000).
    write("<RealQTDepth>3</RealQTDepth>", {{"h3_ascii.txt", text("2 1 12.5 0 0 1 4 4 9 1\n")},
                                           {"h3.hgt", u16({7, 65535})},
                                           {"h3.nrm", u16({32768, 32768, 65535, 35768, 32768, 36768})}});
    CHeightfieldTileFileResource r;
    FileOpenRequest o;
    o.fileName = dir.file("t.qthf");
    ASSERT_TRUE(r.open(o));
    EXPECT_EQ(r.realQTDepth(), 3);
    auto d = load(r, "3");
    ASSERT_TRUE(d->valid);
    // The description reads 2 columns, 1 row, error 12.5, box from (0, 0, 1) to (4, 4, 9), and a
    // last 1 that sets this flag. A tile marked empty still gets its grids.
    EXPECT_TRUE(d->empty);
    EXPECT_EQ(d->geometricError, 12.5);
    EXPECT_EQ(d->box.max.z, 9.0);
    EXPECT_EQ(d->heights->at(1, 0), 65535.0);
    EXPECT_EQ(d->normals->at(0, 0), V3D(0, 0, 1));
    // 32768 stands for zero, so the stored triple is (3000, 0, 4000) with length 5000, which
    // scales to (0.6, 0, 0.8).
    EXPECT_EQ(d->normals->at(1, 0), V3D(0.6, 0, 0.8));
    // Missing description: nothing available; short grid: not valid.
    EXPECT_FALSE(load(r, "2")->available);
    write("", {{"h1_ascii.txt", text("2 2 0 0 0 0 1 1 1 0")}, {"h1.hgt", u16({1, 2, 3})}});
    // The files have been rewritten under an open resource; the mark makes the next load read them
    // again and find "h1".
    r.reloadMark = true;
    auto shortGrid = load(r, "1", false);
    EXPECT_TRUE(shortGrid->available);
    // 2 x 2 heights need 8 bytes and the entry has 6. The description alone makes the tile
    // available, but no partly filled grid is handed out.
    EXPECT_FALSE(shortGrid->valid);
    EXPECT_FALSE(shortGrid->heights);
}

TEST_F(QthfTest, FloatFormatsAndHostileDescriptions) {
    std::vector<uint8_t> floats(65 * 65 * 4, 0);
    write("<HeightFormat>float</HeightFormat>", {{"h3_ascii.txt", text("65 65 0 0 0 0 1 1 1 0")},
                                                 {"h3.hgt", floats},
                                                 {"h0_ascii.txt", text("100000 100000 0 0 0 0 1 1 1 0")},
                                                 {"h1_ascii.txt", text("65 -65 0 0 0 0 1 1 1 0")},
                                                 {"h2_ascii.txt", text("65 65 0 0")}});
    CHeightfieldTileFileResource r;
    FileOpenRequest o;
    o.fileName = dir.file("t.qthf");
    r.open(o);
    EXPECT_EQ(r.bytesPerHeight(), 4);
    EXPECT_TRUE(load(r, "3", false)->valid);  // 65 x 65 x 4 = 16900 bytes
    // Each of these descriptions must end in an invalid tile without a grid: "0" asks for 100000 x
    // 100000 heights, more than a 32-bit integer can count, "1" has a negative row count, and "2"
    // stops before its box is complete.
    for (const char* key : {"0", "1", "2"}) {
        auto d = load(r, key, false);
        EXPECT_FALSE(d->valid) << key;
        EXPECT_FALSE(d->heights) << key;
    }
}

TEST(QthiTest, FlatTilesFromTheirKeys) {
    test::TempDir dir;
    tt::writeText(dir.file("i.qthi"),
                  "<Root><QTBBoxMin X=\"0\" Y=\"0\" Z=\"5\"/><QTBBoxMax X=\"4\" Y=\"4\" Z=\"5\"/>"
                  "<MaxQTDepth>7</MaxQTDepth><HeightFormat>float</HeightFormat>"
                  "<BaseUrl>http://example.invalid/</BaseUrl></Root>");
    CHeightfieldImageTileFileResource r;
    FileOpenRequest o;
    o.fileName = dir.file("i.qthi");
    r.open(o);
    EXPECT_EQ(r.realQTDepth(), 7);
    EXPECT_EQ(r.bytesPerHeight(), 4);
    HeightfieldFileRequest q;
    q.tileName = "103";
    auto d = std::static_pointer_cast<HeightfieldData>(r.loadTile(&q));
    ASSERT_TRUE(d->valid);
    // No stored tile lies behind this answer, so it is valid without being available: box and
    // grids are made from the key and the header.
    EXPECT_FALSE(d->available);
    // The root box is 4 wide and the tile 1, two halvings down. Its z is 0 and not the 5 of the
    // header, in line with the flat heights.
    EXPECT_EQ(d->box.min, P3D(1, 3, 0));
    EXPECT_EQ(d->box.max, P3D(2, 4, 0));
    ASSERT_TRUE(d->heights && d->normals);
    EXPECT_EQ(d->heights->columns(), 33);
    EXPECT_EQ(d->heights->at(32, 32), 0.0);
    EXPECT_EQ(d->normals->at(5, 5), V3D(0, 0, 1));
    q.tileName = "1x3";
    EXPECT_FALSE(r.loadTile(&q)->valid);
}

// Tiles whose loading waits at a gate.
class GateTiles : public CTileFileResource {
public:
    // The worker calls the overridden loadTile and uses the gate, so it has to end before this
    // part of the object is destroyed. The gate must be open by then, or release would wait for
    // ever.
    ~GateTiles() override { release(); }
    Data loadTile(const TileFileRequest* request) override {
        gate.pass();
        ++loads;
        auto d = std::make_shared<HeightfieldData>();
        d->valid = true;
        d->columns = request->priority;
        return d;
    }
    void waitUntilLoading() { gate.waitUntilWaiting(); }
    void setOpen(bool open) { gate.setOpen(open); }
    std::atomic<int> loads{0};

private:
    tt::Gate gate;
};

std::unique_ptr<TileFileRequest> droppable() { return std::make_unique<HeightfieldFileRequest>(); }

TEST(TileWorkers, BurstsAreTrimmedAndReleaseWaitsForTheWorker) {
    GateTiles g;
    FileOpenRequest o;
    o.fileName = "gate.qthf";
    ASSERT_TRUE(g.open(o));
    EXPECT_EQ(g.threadPriority(), -15);
    // The order matters: with the gate shut and the worker known to be inside loadTile, all five
    // requests of the burst pile up in the queue. Without the wait, the worker might pick its
    // first tile only after the burst had arrived.
    g.setOpen(false);
    auto busy = g.requestTile(droppable());
    g.waitUntilLoading();
    std::vector<CTileFileResource::Future> burst;
    for (int i = 0; i < 5; ++i) burst.push_back(g.requestTile(droppable()));
    g.setOpen(true);
    CTileFileResource::Data d;
    d = terrain::waitForAnswer(busy);
    EXPECT_TRUE(d->valid);
    // Of five waiting requests the two oldest are dropped and the three newest loaded. A dropped
    // request is still answered, with an invalid tile. Together with the busy one that makes 4
    // loads.
    const bool valid[] = {false, false, true, true, true};
    for (int i = 0; i < 5; ++i) {
        d = terrain::waitForAnswer(burst[size_t(i)]);
        EXPECT_EQ(d->valid, valid[i]) << i;
    }
    EXPECT_EQ(g.loads, 4);

    // Release while a tile loads: it waits for the worker, then answers what
    // was queued.
    g.setOpen(false);
    auto loading = g.requestTile(droppable());
    g.waitUntilLoading();
    auto queued = g.requestTile(std::make_unique<HeightfieldFileRequest>());
    // The gate opens from another thread once release has put its stop
    // request in the queue behind the queued tile; release must not return
    // before that.
    std::atomic<bool> opened{false};
    std::thread opener([&g, &opened] {
        while (g.queuedRequests() < 2) std::this_thread::yield();
        // The flag is set before the gate opens. The worker can end only after the opening, so a
        // release that waits for it cannot return while the flag is still false.
        opened = true;
        g.setOpen(true);
    });
    g.release();
    EXPECT_TRUE(opened);
    opener.join();
    EXPECT_FALSE(g.workersRunning());
    d = terrain::waitForAnswer(loading);
    EXPECT_TRUE(d->valid);
    // The answer must already be there when release returns; otherwise a caller waiting for a
    // queued tile would hang, as no worker is left to serve it.
    ASSERT_TRUE(terrain::futureReady(queued));
    d = terrain::waitForAnswer(queued);
    EXPECT_FALSE(d->valid);
}

TEST(TileWorkers, ReleaseEndsAnIdleWorker) {
    GateTiles g;
    FileOpenRequest o;
    o.fileName = "idle.qthf";
    ASSERT_TRUE(g.open(o));
    EXPECT_TRUE(g.workersRunning());
    // The destructor calls release once more, so a second call on a stopped resource must be
    // harmless.
    g.release();
    EXPECT_FALSE(g.workersRunning());
}

}  // namespace
