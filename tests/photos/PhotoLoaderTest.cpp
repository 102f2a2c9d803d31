// The photo layer's loader with a stand-in photo service, cycle by cycle.
#include "photos/PhotoLoader.h"

#include "app/ConfigManager.h"
#include "tests/support/TestData.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <set>

namespace {

// Drives PhotoLoader and RequestGrid against a client that answers from memory, so cycles and
// requests can be counted exactly. The usual round is setArea, runCycle, mergeFresh: a cycle sends
// queries or fetches thumbnails, and the photos of a reply show up in withPhotos after the merge.
// Most tests call the cycles by hand on their own thread, with a clock they move themselves where
// pauses matter; the last one starts the loader's real thread and holds it inside a query. The
// cache tests work on temporary folders with file times set by hand.
QByteArray jpeg(int w, int h) {
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// The arguments of one query as the client received them. Both overrides fill it by position, so
// the order of the fields must match their braces.
struct Query {
    double lonMin, latMin, lonMax, latMax;
    int count, start;
};

// Logs what the loader asks for and answers with replySize photos, whatever area or count was
// requested. Ids count up from nextId, so replies never repeat a photo unless a test winds nextId
// back.
class FakeClient : public PhotoClient {
public:
    // Used when no request grid is set. The photos are allocated here and not kept, so they belong
    // to the caller from then on.
    std::vector<Photo*> queryPhotos(double lonMin, double latMin, double lonMax, double latMax, int count,
                                    int start) override {
        queries.push_back({lonMin, latMin, lonMax, latMax, count, start});
        std::vector<Photo*> out;
        for (const PhotoRecord& r : make(replySize)) {
            auto* p = new Photo();
            p->setRecord(r);
            // activePhotos() skips inactive photos, so the flag is cleared here for the reply to
            // be counted.
            p->setInactive(false);
            out.push_back(p);
        }
        return out;
    }
    // Used when a request grid is set. The records are moved to the middle of the requested
    // rectangle, so they lie inside the cell that was asked for: a cell from 0 to 10 degrees gets
    // its photos at 5.
    bool queryPhotoRecords(double lonMin, double latMin, double lonMax, double latMax, int count, int start,
                           std::vector<PhotoRecord>& records) override {
        queries.push_back({lonMin, latMin, lonMax, latMax, count, start});
        // Checked after the query is logged, so a failed query still counts in queries; the retry
        // checks rely on that.
        if (fail) return false;
        for (PhotoRecord& r : make(replySize)) {
            r.lon = (lonMin + lonMax) / 2;
            r.lat = (latMin + latMax) / 2;
            records.push_back(r);
        }
        return true;
    }
    // The path is logged before the lookup in missing, so refused requests are counted too. The
    // picture is 120 x 80 while the files put in the cache by hand are 100 x 100; the size of a
    // cached file therefore tells where it came from.
    QByteArray downloadData(const std::string& path, const std::string&, qint64) override {
        downloads.push_back(path);
        if (missing.count(path)) return {};  // the service answers 404
        return jpeg(120, 80);
    }
    // Builds n records that differ in id and name only. With path "/t/", name "id1" and ext "jpg"
    // the loader asks for the thumbnail "/t/id1_SQ.jpg". The submission time is what the age of a
    // cached file is compared with.
    std::vector<PhotoRecord> make(int n) {
        std::vector<PhotoRecord> out;
        for (int i = 0; i < n; ++i) {
            PhotoRecord r;
            r.photoId = "id" + std::to_string(nextId++);
            r.lon = 9.05;
            r.lat = 48.05;
            r.name = r.photoId;
            r.path = "/t/";
            r.ext = "jpg";
            r.submitted = "2024-05-01 10:00:00";
            r.source = 1;
            out.push_back(r);
        }
        return out;
    }
    std::vector<Query> queries;
    std::vector<std::string> downloads;
    int replySize = 100;
    int nextId = 0;
    bool fail = false;
    // Full thumbnail paths, compared as they are requested, for which downloadData returns no
    // bytes.
    std::set<std::string> missing;
};

BBox2D box(double x0, double y0, double x1, double y1) { return BBox2D(P2D(x0, y0), P2D(x1, y1)); }

// Counts the photos in use. A removed photo keeps its place in the list as an inactive one, so the
// size of the list can be larger than this number.
int activePhotos(PhotoLoader& loader) {
    int n = 0;
    loader.withPhotos([&](std::vector<Photo*>& photos) {
        for (Photo* p : photos) n += !p->isInactive();
    });
    return n;
}

// Without a grid the loader pages through one area at a time: a reply of 100 photos means there
// may be more, a shorter one ends the paging. The next page waits until the last one is merged.
TEST(PhotoLoader, PagingAndAreas) {
    FakeClient client;
    PhotoLoader loader(&client);
    loader.runCycle();
    EXPECT_TRUE(client.queries.empty());  // nothing before an area

    loader.setArea(box(9, 48, 10, 49));
    loader.runCycle();
    ASSERT_EQ(client.queries.size(), 1u);
    EXPECT_EQ(client.queries[0].start, 0);
    EXPECT_EQ(client.queries[0].count, 100);
    loader.runCycle();  // not merged yet: no new page
    EXPECT_EQ(client.queries.size(), 1u);
    // Merging moves the start of the next page on by the 100 photos received, from 0 to 100.
    loader.mergeFresh();
    loader.runCycle();  // a full page: the next one of the same area
    ASSERT_EQ(client.queries.size(), 2u);
    EXPECT_EQ(client.queries[1].start, 100);
    EXPECT_EQ(client.queries[1].lonMin, 9.0);
    loader.mergeFresh();
    EXPECT_EQ(activePhotos(loader), 200);

    // A new area is asked from its first photo on, not from 200.
    loader.setArea(box(11, 50, 12, 51));
    loader.runCycle();
    ASSERT_EQ(client.queries.size(), 3u);
    EXPECT_EQ(client.queries[2].start, 0);
    EXPECT_EQ(client.queries[2].lonMin, 11.0);
    loader.mergeFresh();

    // 99 ends the paging; panning inside the area sends nothing.
    client.replySize = 99;
    // The first page of the new area was full, so this cycle asks from 100 on and gets 99 photos.
    loader.runCycle();
    ASSERT_EQ(client.queries.size(), 4u);
    EXPECT_EQ(client.queries[3].start, 100);
    loader.mergeFresh();
    // The end of the paging resets the start to 0, not to 199.
    EXPECT_EQ(loader.pageStart(), 0);
    // This rectangle lies within the one already loaded completely, so two cycles in a row have
    // nothing to ask.
    loader.setArea(box(11.2, 50.2, 11.8, 50.8));
    loader.runCycle();
    loader.runCycle();
    EXPECT_EQ(client.queries.size(), 4u);
}

// Each setArea below reaches beyond the area before it, because a smaller or equal one would send
// no query. Replies of three photos or fewer end the paging at once.
TEST(PhotoLoader, DuplicatesAreDeletedAndRemovalFreesTheSlot) {
    FakeClient client;
    client.replySize = 3;
    PhotoLoader loader(&client);
    std::vector<int> freed;
    loader.setSlotFreer([&](int slot) { freed.push_back(slot); });
    loader.setArea(box(9, 48, 10, 49));
    loader.runCycle();
    loader.mergeFresh();
    // The first reply used id0 to id2. This one brings id1, id2 and id3, so the number of photos
    // goes from 3 to 4 and not to 6.
    client.nextId = 1;  // the next reply repeats id1 and id2, adds id3
    loader.setArea(box(8, 47, 10, 49));
    loader.runCycle();
    loader.mergeFresh();
    EXPECT_EQ(activePhotos(loader), 4);

    // A texture slot is given by hand, so that the removal has something to hand to the slot
    // freer.
    loader.withPhotos([](std::vector<Photo*>& photos) { photos[1]->setTextureSlot(7); });
    loader.removePhoto(1);
    loader.removePhoto(1);  // already dropped
    // An index behind the end of the list must be ignored. Together with the repeated removal
    // above it shows that slot 7 is freed exactly once; a second report could free a slot another
    // photo has taken by then.
    loader.removePhoto(99);
    EXPECT_EQ(freed, std::vector<int>{7});
    EXPECT_EQ(activePhotos(loader), 3);
    // The dropped place is taken by the next new photo; id1 may come again.
    client.nextId = 1;
    // The reply is id1 alone, the photo just removed. It must not be taken for a duplicate, so
    // removal has to forget the id as well.
    client.replySize = 1;
    loader.setArea(box(7, 46, 10, 49));
    loader.runCycle();
    loader.mergeFresh();
    EXPECT_EQ(activePhotos(loader), 4);
    std::size_t size = 0;
    loader.withPhotos([&](std::vector<Photo*>& photos) { size = photos.size(); });
    // Four places for four photos: the new photo went into the freed place, otherwise the list
    // would have grown to 5.
    EXPECT_EQ(size, 4u);
}

// With a grid, the cells around the view are loaded one query per cycle, and a cell with a full
// reply is asked again for its next page. The clock is moved by hand, since the order of the cells
// and the retry pause depend on it.
TEST(PhotoLoader, GridCellsPagesFailuresAndDirtyCells) {
    FakeClient client;
    uint32_t now = 1000;
    PhotoLoader loader(&client);
    loader.setClock([&] { return now; });

    // A grid without columns or rows never loads anything.
    for (auto [c, r] : {std::pair{0, 4}, std::pair{4, 0}}) {
        loader.setRequestGrid(box(0, 0, 40, 40), c, r);
        loader.setArea(box(5, 5, 15, 15));
        loader.runCycle();
        loader.mergeFresh();
        EXPECT_TRUE(client.queries.empty());
    }

    // 40 degrees over 4 columns and 4 rows. cells[0] is column 0, row 0, from 0 to 10 degrees both
    // ways.
    loader.setRequestGrid(box(0, 0, 40, 40), 4, 4);  // cells of 10 degrees
    loader.setArea(box(1, 1, 2, 2));                 // range: columns 0-1, rows 0-1
    client.replySize = 100;
    loader.runCycle();
    ASSERT_EQ(client.queries.size(), 1u);
    EXPECT_EQ(client.queries[0].lonMin, 0.0);
    EXPECT_EQ(client.queries[0].lonMax, 10.0);
    EXPECT_EQ(client.queries[0].start, 0);
    loader.mergeFresh();
    EXPECT_EQ(activePhotos(loader), 100);
    // The other three cells of the range come first (never loaded), then
    // the full first cell's next page.
    client.replySize = 0;
    // These cycles ask for column 0 row 1, then column 1 row 0, then column 1 row 1. The replies
    // are empty, which marks the cells as known without a further page.
    for (int i = 0; i < 3; ++i) {
        ++now;
        loader.runCycle();
        loader.mergeFresh();
    }
    ASSERT_EQ(client.queries.size(), 4u);
    EXPECT_EQ(client.queries[1].lonMin, 0.0);
    EXPECT_EQ(client.queries[1].latMin, 10.0);  // rows within a column
    EXPECT_EQ(client.queries[2].lonMin, 10.0);
    client.replySize = 5;
    loader.runCycle();
    loader.mergeFresh();
    ASSERT_EQ(client.queries.size(), 5u);
    EXPECT_EQ(client.queries[4].lonMin, 0.0);
    // The first cell goes on from 100, behind the records it already holds; the 5 new ones make
    // 105 and, being fewer than 100, end its paging.
    EXPECT_EQ(client.queries[4].start, 100);
    loader.runCycle();  // every cell known
    loader.mergeFresh();
    EXPECT_EQ(client.queries.size(), 5u);
    EXPECT_EQ(loader.grid().cells[0].records.size(), 105u);

    // A failed query keeps the cell pending; it is asked again after 30 s.
    loader.markDirty({P2D(15, 5)});  // column 1, row 0
    client.fail = true;
    loader.runCycle();
    loader.mergeFresh();
    ASSERT_EQ(client.queries.size(), 6u);
    EXPECT_EQ(client.queries[5].lonMin, 10.0);
    EXPECT_EQ(client.queries[5].start, 0);
    // One millisecond before the pause is over nothing may be sent; the next millisecond brings
    // the seventh query.
    now += RequestGrid::kRetryMs - 1;
    loader.runCycle();
    loader.mergeFresh();
    EXPECT_EQ(client.queries.size(), 6u);
    now += 1;
    client.fail = false;
    loader.runCycle();
    loader.mergeFresh();
    EXPECT_EQ(client.queries.size(), 7u);

    // A dirty cell loses its records and is loaded from its start.
    loader.markDirty({P2D(5, 5), P2D(-100, -100)});  // both the first cell
    loader.runCycle();
    ASSERT_EQ(client.queries.size(), 8u);
    EXPECT_EQ(client.queries[7].lonMin, 0.0);
    EXPECT_EQ(client.queries[7].start, 0);
    // Read before the merge: the cycle itself puts the reply into the grid, and mergeFresh passes
    // it on to the photo list. The 105 old records are gone, so 5 remain.
    EXPECT_EQ(loader.grid().cells[0].records.size(), 5u);
    loader.mergeFresh();
}

// A service may send more than was asked for. Both ways of loading must keep 100 of the 250
// photos, as the next page starts at 100 and a larger reply must not fill the memory.
TEST(PhotoLoader, AnAnswerBeyondThePageIsCutToIt) {
    FakeClient client;
    client.replySize = 250;  // for a page of 100
    PhotoLoader loader(&client);
    loader.setRequestGrid(box(0, 0, 40, 40), 4, 4);
    loader.setArea(box(1, 1, 2, 2));
    loader.runCycle();
    loader.mergeFresh();
    EXPECT_EQ(loader.grid().cells[0].records.size(), 100u);
    EXPECT_EQ(activePhotos(loader), 100);

    PhotoLoader paging(&client);
    paging.setArea(box(1, 1, 2, 2));
    paging.runCycle();
    paging.mergeFresh();
    EXPECT_EQ(activePhotos(paging), 100);
}

// addRecords fills a cell up to the limit and drops the rest: 50 records, then 20 of the next 50,
// which ends at id69.
TEST(RequestGrid, ACellHoldsNoMoreThanItsLimit) {
    RequestGrid grid;
    grid.setup(box(0, 0, 1, 1), 1, 1);
    FakeClient maker;
    grid.addRecords(0, maker.make(50), 70);
    grid.addRecords(0, maker.make(50), 70);
    ASSERT_EQ(grid.cells[0].records.size(), 70u);
    EXPECT_EQ(grid.cells[0].records.back().photoId, "id69");  // the first ones kept
    const uint64_t bytes = grid.recordBytes;
    grid.addRecords(0, maker.make(5), 70);
    EXPECT_EQ(grid.cells[0].records.size(), 70u);
    // Records that were not kept must not be counted either, or the estimate would drift away from
    // what the grid holds and evict too early.
    EXPECT_EQ(grid.recordBytes, bytes);
}

// Eviction starts with the cell loaded longest ago and stops once the estimate is within one and a
// half times byteLimit.
TEST(RequestGrid, EvictionDropsRecordsAndBoundsTheEstimate) {
    RequestGrid grid;
    grid.setup(box(0, 0, 4, 1), 4, 1);
    FakeClient maker;
    for (int i = 0; i < 4; ++i) {
        grid.addRecords(i, maker.make(50), 10000);
        // Gives the load times 11, 12, 13 and 10 for cells 0 to 3. The oldest is thus the last
        // cell, which tells eviction by age from eviction by index.
        grid.cells[std::size_t(i)].loadedAt = uint32_t(10 + (i + 1) % 4);  // cell 3 oldest, then 0, 1, 2
        // Cleared so that the check below proves evict() sets it again; an evicted cell has to be
        // asked for anew when it comes back into view.
        grid.cells[std::size_t(i)].morePending = false;
    }
    const uint64_t perCell = grid.recordBytes / 4;
    // A limit of two cells allows 2 x 3/2 = 3. Four cells are too many, so exactly one must go.
    grid.byteLimit = int64_t(perCell * 2);  // allows three cells
    grid.evict();
    EXPECT_LE(grid.recordBytes, uint64_t(grid.byteLimit) * 3 / 2);
    EXPECT_TRUE(grid.cells[3].records.empty());
    EXPECT_TRUE(grid.cells[3].morePending);
    EXPECT_EQ(grid.cells[3].loadedAt, 0u);
    EXPECT_EQ(grid.cells[0].records.size(), 50u);
    EXPECT_EQ(grid.recordBytes, perCell * 3);
}

// The size limit of 10 MB lives in the process-wide ConfigManager. TearDown puts it back to 0, so
// the limit does not leak into tests that run later.
class CacheTest : public ::testing::Test {
public:
    void SetUp() override { ConfigManager::instance()->setPhotoLayerCacheSize(10); }
    void TearDown() override { ConfigManager::instance()->setPhotoLayerCacheSize(0); }
    QString file(const char* name) const { return QString::fromStdString(dir.file(name)); }
    test::TempDir dir;
};

// Trimming begins some way above the 10 MB limit and then goes well below it, so that a cache near
// its limit is not trimmed for every new file.
TEST_F(CacheTest, TrimKeepsTheLimitAndDropsTheLeastRecentlyRead) {
    constexpr qint64 MB = 1048576;
    struct Case {
        // In the second case the files total 11 MB. The one read 300 s ago goes first (8 MB left),
        // then the one read 200 s ago (6 MB left), and there it stops.
        std::vector<std::pair<qint64, int>> files;  // size, read seconds ago
        std::vector<bool> kept;
    };
    // 10.5 MB: nothing; 11 MB: from the least recently read on, to 6 MB.
    const Case cases[] = {
        {{{7 * MB / 2, 300}, {7 * MB / 2, 200}, {7 * MB / 2, 100}}, {true, true, true}},
        {{{4 * MB, 100}, {3 * MB, 300}, {2 * MB, 50}, {2 * MB, 200}}, {true, false, true, false}},
        {{{11 * MB, 10}}, {true}},  // the newest stays whatever its size
    };
    for (const Case& c : cases) {
        test::TempDir scratch;
        // Trimming works on the folder alone, so no client is needed.
        PhotoLoader loader(nullptr);
        loader.setCacheDir(QString::fromStdString(scratch.path()));
        std::vector<QString> names;
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            names.push_back(QString::fromStdString(scratch.file("f" + std::to_string(i) + ".lclocr")));
            QFile f(names.back());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // Gives the file its length without writing megabytes of data.
            ASSERT_TRUE(f.resize(c.files[i].first));
            f.close();
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // The access time is set last and through an open file, as setFileTime requires. It
            // stands for the last time the thumbnail was read.
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-c.files[i].second),
                                      QFileDevice::FileAccessTime));
        }
        test::writeFile(scratch.file("other.txt"), std::string(100, 'x'));  // not a cache file
        loader.trimCache();
        for (std::size_t i = 0; i < c.files.size(); ++i)
            EXPECT_EQ(QFileInfo::exists(names[i]), c.kept[i]) << c.files.size() << " files, file " << i;
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(scratch.file("other.txt"))));
    }
}

// A cached file counts if it was written after the photo's submission; otherwise the thumbnail is
// downloaded and the file replaced. At most four thumbnails are handled in one cycle, hits
// included.
TEST_F(CacheTest, ThumbnailsFromTheCacheOrTheServer) {
    FakeClient client;
    client.replySize = 6;
    PhotoLoader loader(&client);
    loader.setCacheDir(QString::fromStdString(dir.path()));
    loader.setFreeTextureSlots(100);
    // id0 is cached after its submission, id1 before it (stale).
    const QDateTime submitted(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    // The photos are submitted at 10:00 UTC: id0's file dates from 11:00 and is used, id1's from
    // 9:00 and is not.
    for (auto [name, offset] : {std::pair{"id0.lclocr", 3600}, std::pair{"id1.lclocr", -3600}}) {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(jpeg(100, 100));
        // Data still in the buffer would be written on closing and set the modification time to
        // now, so it has to reach the file before the time is set.
        f.flush();
        ASSERT_TRUE(f.setFileTime(submitted.addSecs(offset), QFileDevice::FileModificationTime));
    }
    loader.setArea(box(9, 48, 10, 49));
    loader.runCycle();  // the query, no thumbnails
    loader.mergeFresh();
    EXPECT_TRUE(client.downloads.empty());
    loader.runCycle();  // four thumbnails: one hit, three downloads
    EXPECT_EQ(client.downloads,
              (std::vector<std::string>{"/t/id1_SQ.jpg", "/t/id2_SQ.jpg", "/t/id3_SQ.jpg"}));
    EXPECT_TRUE(loader.takeChanged());
    loader.runCycle();
    // id4 and id5 were left over from the four per cycle: 3 + 2 downloads.
    EXPECT_EQ(client.downloads.size(), 5u);
    loader.withPhotos([](std::vector<Photo*>& photos) {
        for (Photo* p : photos) {
            ASSERT_TRUE(p->hasImage()) << p->photoId;
            // Each picture arrives as 100 x 100 pixels of 3 bytes, also the downloaded ones of 120
            // x 80, which are scaled for the texture.
            EXPECT_EQ(p->takeImage().size(), 100u * 100u * 3u);
        }
    });
    // The stale file is replaced by the downloaded one, unscaled.
    EXPECT_EQ(QImage(file("id1.lclocr"), "JPEG").size(), QSize(120, 80));
    EXPECT_EQ(QImage(file("id0.lclocr"), "JPEG").size(), QSize(100, 100));
    EXPECT_TRUE(QFileInfo::exists(file("id5.lclocr")));
}

// A thumbnail the service does not have is asked for after 5, 10, 20 and 40
// seconds, then only after the view changed; the cycles in between do no
// work, so the thread rests.
TEST(PhotoLoader, AMissingThumbnailIsAskedAgainOnlyAfterGrowingPauses) {
    FakeClient client;
    client.replySize = 2;
    client.missing = {"/t/id1_SQ.jpg"};
    PhotoLoader loader(&client);
    uint32_t now = 1000;
    loader.setClock([&] { return now; });
    loader.setFreeTextureSlots(100);
    loader.setArea(box(9, 48, 10, 49));
    loader.runCycle();
    loader.mergeFresh();
    auto asked = [&](const std::string& path) {
        return std::count(client.downloads.begin(), client.downloads.end(), path);
    };
    // Three minutes of cycles, one every 100 ms: the times of the requests.
    std::vector<uint32_t> times;
    int idleCycles = 0;
    for (int step = 0; step < 1800; ++step) {
        const auto before = asked("/t/id1_SQ.jpg");
        // runCycle returns whether it did any work. The loader's thread can rest on false, so a
        // missing thumbnail must not make it return true between the tries.
        idleCycles += !loader.runCycle();
        if (asked("/t/id1_SQ.jpg") > before) times.push_back(now - 1000);
        now += 100;
    }
    // The gaps are 5, 10, 20 and 40 s. A further doubling would give a request at 155 s, still
    // within the 180 s simulated, so its absence shows that the tries end after the fifth.
    EXPECT_EQ(times, (std::vector<uint32_t>{0, 5000, 15000, 35000, 75000}));
    EXPECT_EQ(idleCycles, 1800 - 5);
    EXPECT_EQ(asked("/t/id0_SQ.jpg"), 1);
    EXPECT_EQ(loader.thumbnailFailures("id1"), 5);
    loader.withPhotos([](std::vector<Photo*>& photos) {
        for (Photo* p : photos) EXPECT_EQ(p->hasImage(), p->photoId == "id0") << p->photoId;
    });
    // The same view again is no change.
    loader.setArea(box(9, 48, 10, 49));
    EXPECT_FALSE(loader.runCycle());
    // A view change: one more try, then rest until the next one.
    loader.setArea(box(9, 48, 9.9, 48.9));
    EXPECT_TRUE(loader.runCycle());
    EXPECT_EQ(asked("/t/id1_SQ.jpg"), 6);
    // Another change within 5 s of that try (panning on): not yet.
    loader.setArea(box(9, 48, 9.8, 48.8));
    // The change of view is not lost while the 5 s run: it is held back and leads to a try as soon
    // as they are over.
    now += 4999;
    EXPECT_FALSE(loader.runCycle());
    now += 1;
    EXPECT_TRUE(loader.runCycle());
    EXPECT_EQ(asked("/t/id1_SQ.jpg"), 7);
    now += 600000;
    EXPECT_FALSE(loader.runCycle());
    // The picture is there now: it is taken and the failures forgotten.
    client.missing.clear();
    loader.setArea(box(9, 48, 9.7, 48.7));
    EXPECT_TRUE(loader.runCycle());
    EXPECT_EQ(asked("/t/id1_SQ.jpg"), 8);
    // Success clears the count, which had grown with every failed try.
    EXPECT_EQ(loader.thumbnailFailures("id1"), 0);
    loader.withPhotos([](std::vector<Photo*>& photos) {
        for (Photo* p : photos) EXPECT_TRUE(p->hasImage()) << p->photoId;
    });
}

// The extension follows the source: 1, 2, or a common one for others. Ids with characters unfit
// for a file name, such as a slash that would lead out of the cache folder, are replaced by their
// SHA-1 in hex.
TEST(PhotoLoader, CacheNamesOfUnsafeIds) {
    EXPECT_EQ(PhotoLoader::cacheName("Ab_9-x", 1), QStringLiteral("Ab_9-x.lclocr"));
    EXPECT_EQ(PhotoLoader::cacheName("Ab", 2), QStringLiteral("Ab.lcflickr"));
    EXPECT_EQ(PhotoLoader::cacheName("Ab", 7), QStringLiteral("Ab.lcnt"));
    // sha1sum of the id
    EXPECT_EQ(PhotoLoader::cacheName("../../etc/x", 1),
              QStringLiteral("cdcf495ebcf6fdb5c8580dea5606cd3dc476bcfc.lclocr"));
    // 40 hex digits and the 7 characters of ".lclocr". The id is made of plain letters, so it is
    // the length of 65 that leads to the hash.
    EXPECT_EQ(PhotoLoader::cacheName(std::string(65, 'a'), 1).size(), 40 + 7);
    EXPECT_EQ(PhotoLoader::cacheName("", 1).size(), 40 + 7);
}

// A client that holds its query until released.
class HeldClient : public FakeClient {
public:
    // Reports that the query has begun, then blocks the loader's thread until the test sets
    // released. The wait gives up the mutex meanwhile, so the test can take it to read entered and
    // set released.
    std::vector<Photo*> queryPhotos(double a, double b, double c, double d, int count, int start) override {
        std::unique_lock lock(m);
        entered = true;
        cv.notify_all();
        cv.wait(lock, [&] { return released; });
        return FakeClient::queryPhotos(a, b, c, d, count, start);
    }
    // Guards entered and released, which the test and the loader's thread share.
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, released = false;
};

// While the thread is in a cycle, clearCache leaves the files alone and the deletion follows on
// that thread; with the thread stopped it deletes before it returns.
TEST_F(CacheTest, ClearWhileRunningHappensInTheNextCycle) {
    // Declared before the loader and so destroyed after it; the loader's thread uses the client
    // until it ends.
    HeldClient client;
    client.replySize = 0;
    test::writeFile(dir.file("a.lclocr"), "x");
    test::writeFile(dir.file("keep.txt"), "x");
    PhotoLoader loader(&client);
    loader.setCacheDir(QString::fromStdString(dir.path()));
    loader.setArea(box(9, 48, 10, 49));
    loader.start();
    {
        std::unique_lock lock(client.m);
        // From here on the thread is known to be in the middle of a cycle, which makes the check
        // after clearCache independent of timing.
        client.cv.wait(lock, [&] { return client.entered; });
    }
    loader.clearCache();
    EXPECT_TRUE(QFileInfo::exists(file("a.lclocr")));
    {
        std::lock_guard lock(client.m);
        // Set under the mutex, so the change cannot fall between the waiting thread's look at the
        // flag and its going to sleep, where the wake-up would be lost.
        client.released = true;
    }
    client.cv.notify_all();
    while (QFileInfo::exists(file("a.lclocr"))) std::this_thread::yield();
    // Clearing goes by the cache extensions, so other files in the folder stay.
    EXPECT_TRUE(QFileInfo::exists(file("keep.txt")));
    loader.requestStop();
    while (loader.isRunning()) std::this_thread::yield();
    // Stopped: at once.
    test::writeFile(dir.file("b.lcnt"), "x");
    loader.clearCache();
    EXPECT_FALSE(QFileInfo::exists(file("b.lcnt")));
}

}  // namespace
