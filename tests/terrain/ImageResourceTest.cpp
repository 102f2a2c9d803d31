// Image file resources: worker queue, dropping of stale requests, release,
// headers and the file cache.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <thread>

#include "terrain/core/FutureHandOver.h"
#include "terrain/core/DataPath.h"
#include "terrain/files/FileCache.h"
#include "terrain/files/FileManager.h"
#include "terrain/formats/ImageFormats.h"
#include "tests/support/TestData.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace {

// A resource whose reads wait at a gate until the test opens it; each read
// fills the region with its tag.
class GateResource : public CImageFileResource {
public:
    // The workers call readRegionInto and use the gate, both of which belong to this class. They
    // must be stopped here, because by the time the base destructor runs the gate is destroyed and
    // the override is out of reach.
    ~GateResource() override { release(); }
    bool readHeader() override {
        // The header values are fixed and need no file, so any name can be opened.
        setHeaderValues(8, 3, 16, 16);
        return markHeader(true);
    }
    bool readRegionInto(int format, uint8_t* out, const RegionRequest& r) override {
        // The counter goes up after the gate, so a read that is still held is not counted. A
        // failing read with tag 99 does count and fills its buffer as well.
        gate.pass();
        ++reads;
        std::memset(out, r.tag, size_t(r.width) * r.height * bytesOfFormatIndex(format));
        return r.tag != 99;  // tag 99 fails
    }
    void waitUntilReading() { gate.waitUntilWaiting(); }
    void setOpen(bool open) { gate.setOpen(open); }
    // Atomic because a worker thread counts while the test thread reads the value.
    std::atomic<int> reads{0};

private:
    tt::Gate gate;
};

RegionRequest request(int tag, unsigned long code = 0, const std::string& key = "k") {
    RegionRequest r;
    r.bytesPerPixel = 3;
    r.width = r.height = 4;
    r.tag = tag;
    r.code = code;
    r.key = key;
    return r;
}

TEST(ImageResource, CancelledRequestIsAnsweredWithoutReading) {
    GateResource g;
    ASSERT_TRUE(g.openByName("gate"));
    ImageRegion r;
    r = terrain::waitForAnswer(g.requestRegion(request(7, RegionRequest::kCancelled)));
    EXPECT_FALSE(r.loaded);
    // ok stays true: cancelling is not an error. The failing read further down clears both flags,
    // which is how a requester tells the two apart.
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.pixels);
    EXPECT_EQ(g.reads, 0);
    r = terrain::waitForAnswer(g.requestRegion(request(99)));  // a failing read
    EXPECT_FALSE(r.loaded);
    EXPECT_FALSE(r.ok);
}

TEST(ImageResource, OnlyTheNewestOfABurstAreRead) {
    GateResource g;
    ASSERT_TRUE(g.openByName("gate"));
    g.setOpen(false);
    auto busy = g.requestRegion(request(0));
    // The worker must have taken tag 0 out of the queue before the burst is added. Otherwise that
    // request would be among the waiting ones and shift which of them are dropped.
    g.waitUntilReading();
    std::vector<CImageFileResource::Future> burst;
    for (int i = 1; i <= 5; ++i) burst.push_back(g.requestRegion(request(i)));
    auto kept = g.requestRegion(request(6, 2000));  // codes above 1000 are never dropped
    g.setOpen(true);
    ImageRegion r;
    r = terrain::waitForAnswer(busy);
    EXPECT_TRUE(r.loaded);
    // The worker takes them while 6, 5, 4 and 3 wait: the high code goes
    // first, then tags 1 and 2 are dropped, 3 to 5 are read.
    const bool expectLoaded[] = {false, false, true, true, true};
    for (int i = 0; i < 5; ++i) {
        r = terrain::waitForAnswer(burst[size_t(i)]);
        EXPECT_EQ(r.loaded, expectLoaded[i]) << "tag " << i + 1;
        EXPECT_TRUE(r.ok);
        if (r.loaded) {
            EXPECT_EQ((*r.pixels)[0], i + 1);
        }
    }
    r = terrain::waitForAnswer(kept);
    EXPECT_TRUE(r.loaded);
    // The five reads are tag 0, tag 6 and tags 3, 4 and 5. The dropped tags 1 and 2 were answered
    // without reaching the resource's read.
    EXPECT_EQ(g.reads, 5);
}

TEST(ImageResource, ReleaseEndsIdleAndBusyWorkersAndAnswersTheQueue) {
    GateResource idle;
    ASSERT_TRUE(idle.openByName("idle"));
    EXPECT_TRUE(idle.workersRunning());
    idle.release();  // the worker waits on an empty queue
    EXPECT_FALSE(idle.workersRunning());
    EXPECT_TRUE(idle.fileName().empty());

    GateResource busy;
    ASSERT_TRUE(busy.openByName("busy"));
    busy.setOpen(false);
    // Both requests use a code above 1000, so neither can be dropped as stale. If the second comes
    // back unloaded, it is because of the release.
    auto first = busy.requestRegion(request(1, 2000));
    busy.waitUntilReading();
    auto queued = busy.requestRegion(request(2, 2000));
    // release() waits for the worker, which is held at the gate. Called on this thread it would
    // block before the gate could be opened, so it runs on another.
    std::thread releaser([&busy] { busy.release(); });
    // The gate opens once release is stopping the workers, whatever the
    // machine's load.
    while (!busy.isStopping()) std::this_thread::yield();
    // Opened any earlier, the gate could let the worker go on to the queued request and read it
    // before the release began.
    busy.setOpen(true);
    releaser.join();
    ImageRegion r;
    r = terrain::waitForAnswer(first);
    EXPECT_TRUE(r.loaded);
    // An assertion and not an expectation: waiting below for a future that nobody answers would
    // hang the test.
    ASSERT_TRUE(terrain::futureReady(queued));  // answered, not left waiting
    r = terrain::waitForAnswer(queued);
    EXPECT_FALSE(r.loaded);
}

TEST(ImageResource, NamesAndHeaders) {
    GateResource g;
    g.setFileName("Data/Map.JPG");
    // A name that differs in case alone is accepted as the same file, and the spelling given first
    // is kept.
    EXPECT_TRUE(g.setFileName("data/map.jpg"));
    EXPECT_EQ(g.fileName(), "Data/Map.JPG");

    test::TempDir dir;
    auto jpg = createImageFileResource(dir.file("missing.jpg"));
    FileOpenRequest o;
    o.fileName = dir.file("missing.jpg");
    o.asynchronousHeader = true;
    // Opening succeeds although the file is missing, because the header is read separately. The
    // failure shows in the zero width and the error text.
    ASSERT_TRUE(jpg->open(o));
    EXPECT_EQ(jpg->getWidth(), 0);  // the header reader marked the header done
    EXPECT_EQ(jpg->getLastError(), "file '" + dir.file("missing.jpg") + "' doesn't exist.");
}

TEST(ImageResource, RequestsOwnTheirKeys) {
    GateResource g;
    ASSERT_TRUE(g.openByName("gate"));
    g.setOpen(false);
    // This request keeps the worker at the gate, so the next one is still queued while its key
    // text is overwritten and destroyed.
    auto busy = g.requestRegion(request(0));
    g.waitUntilReading();
    CImageFileResource::Future f;
    {
        std::string key = "temporary-key";
        f = g.requestRegion(request(1, 2000, key));
        key.assign(40, 'x');  // the requester's text changes and goes
    }
    g.setOpen(true);
    ImageRegion r;
    r = terrain::waitForAnswer(f);
    EXPECT_EQ(r.key, "temporary-key");
}

TEST(MipChain, BoxFilterLevels) {
    // 4 x 2 gray: one further level of 2 x 1, the next would need 2 rows.
    const uint8_t pixels[] = {0, 4, 8, 12, 16, 20, 24, 28};
    // The top level takes 8 bytes and the smaller levels share a third of that, rounded down: 10
    // bytes in all. The 2 x 1 level follows directly at index 8, with 40 >> 2 = 10 and 72 >> 2 =
    // 18.
    uint8_t out[8 + 8 / 3] = {};
    buildMipChain(pixels, 4, 2, 1, out);
    EXPECT_EQ(out[8], (0 + 4 + 16 + 20) >> 2);
    EXPECT_EQ(out[9], (8 + 12 + 24 + 28) >> 2);
}

class CacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g.openByName("gate"));
        g.attachCache("tiles", dir.path() + "/");
    }
    ImageRegion read(const std::string& key) {
        ImageRegion r;
        r = terrain::waitForAnswer(g.requestRegion(request(5, 0, key)));
        return r;
    }
    // Declared before the resource so that it is destroyed after it: the resource and its cache go
    // first, while their folder still exists.
    test::TempDir dir;
    GateResource g;
};

TEST_F(CacheTest, RegionsAreStoredWithTheirMipChainAndServedAgain) {
    g.writeToCache = true;
    ImageRegion a = read("a");
    EXPECT_TRUE(a.loaded);
    EXPECT_EQ(g.reads, 1);
    EXPECT_TRUE(g.cache()->contains("a"));
    g.readFromCache = true;
    ImageRegion b = read("a");
    EXPECT_TRUE(b.loaded);
    EXPECT_EQ(g.reads, 1);  // from the cache
    ASSERT_TRUE(b.pixels && b.mipData);
    EXPECT_EQ(b.pixels->size(), 48u);
    // 48 / 3 = 16 bytes: the 2 x 2 level takes 12 and the 1 x 1 level 3, with one byte left over
    // from the rounding.
    EXPECT_EQ(b.mipData->size(), 16u);
    EXPECT_EQ((*b.mipData)[0], 5);  // the halved level of a flat picture
}

TEST_F(CacheTest, InconsistentEntriesAreMisses) {
    g.readFromCache = true;
    const int64_t e = 48;  // 4 x 4 RGB
    struct Case {
        const char* key;
        std::vector<uint8_t> entry;
        bool hit;
        int compressed;
    };
    std::vector<uint8_t> dds = {'D', 'D', 'S', ' ', 4, 0, 0, 0, 0, 0, 0, 0};
    // The twelve bytes above already reach into the top level; resize adds seven more of value 1,
    // 19 in all. A header size of 200 in the other copy therefore points far past the end.
    dds.resize(4 + 4 + 8 + 3, 1);  // header 4, 8 bytes of DXT1 top level, 3 bytes of mips
    std::vector<uint8_t> ddsShort = dds;
    ddsShort[4] = 200;  // header size past the entry
    // For raw pixels two sizes are accepted: 48 bytes without smaller levels and 48 + 16 = 64 with
    // them. 51 bytes lie between and 10 are too few, so both count as misses.
    const Case cases[] = {
        {"exact", std::vector<uint8_t>(size_t(e), 9), true, 0},
        {"withmips", std::vector<uint8_t>(size_t(e + e / 3), 9), true, 0},
        {"between", std::vector<uint8_t>(size_t(e + 3), 9), false, 0},
        {"short", std::vector<uint8_t>(10, 9), false, 0},
        {"dds", dds, true, 1},
        {"ddsbad", ddsShort, false, 0},
    };
    int reads = 0;
    for (const Case& c : cases) {
        g.cache()->put(c.key, c.entry.data(), int64_t(c.entry.size()));
        ImageRegion r = read(c.key);
        EXPECT_TRUE(r.loaded) << c.key;
        // A miss falls back to the resource's own read, so the region is loaded in either case and
        // the read counter is what shows a hit.
        if (!c.hit) ++reads;
        EXPECT_EQ(g.reads, reads) << c.key;
        EXPECT_EQ(r.compressed, c.compressed) << c.key;
    }
}

TEST(FileCache, ArchiveNamesAndRollover) {
    // The number is written as three letters in base 26, with 'a' as zero: 26 becomes "aba" and 26
    // * 26 = 676 becomes "baa".
    EXPECT_EQ(CFileCache::archiveName("c", 0), "c_aaa");
    EXPECT_EQ(CFileCache::archiveName("c", 26), "c_aba");
    EXPECT_EQ(CFileCache::archiveName("c", 676), "c_baa");
    test::TempDir dir;
    const std::string folder = dir.path() + "/";
    {
        CFileCache cache("c", folder);
        cache.setArchiveLimit(1000);
        std::vector<uint8_t> data(600, 3);
        // put() returns whether the key was already there, so false here means a new entry was
        // stored. The second new entry would bring the archive to 1200 bytes, over the limit of
        // 1000.
        EXPECT_FALSE(cache.put("one", data.data(), 600));
        EXPECT_TRUE(cache.put("one", data.data(), 600));   // present: nothing written
        EXPECT_FALSE(cache.put("two", data.data(), 600));  // passes the limit: next archive
        EXPECT_EQ(cache.currentArchive(), "c_aab");
        // At this point the list names the archive that was filled, not the current one.
        EXPECT_EQ(test::readFile(folder + "c_virt.txt"), "c_aaa\n");
        std::vector<uint8_t> back;
        EXPECT_TRUE(cache.get("one", back));
        EXPECT_EQ(back, data);
        EXPECT_TRUE(cache.getInto("two", back.data(), 600));
        // The given size must fit the entry: 600 bytes are served, 599 are refused.
        EXPECT_FALSE(cache.getInto("two", back.data(), 599));
    }
    // The first cache is gone by now, so what this one knows comes from the files in the folder.
    CFileCache again("c", folder);
    EXPECT_EQ(again.archiveCounter(), 2);
    EXPECT_TRUE(again.contains("one"));
    EXPECT_TRUE(again.contains("two"));
    // A list that names other files does not make clear() delete them.
    test::writeFile(folder + "other.txt", "keep");
    test::writeFile(folder + "c_virt.txt", "c_aaa\nc_aab\n../other.txt\nother.txt\n");
    again.clear();
    EXPECT_EQ(test::readFile(folder + "other.txt"), "keep");
    EXPECT_FALSE(fileIsReadable(folder + "c_aaa"));
    EXPECT_FALSE(fileIsReadable(folder + "c_virt.txt"));
}

}  // namespace
