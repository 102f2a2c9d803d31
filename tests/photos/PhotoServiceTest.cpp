// The photo layer's loader with the process's photo-service client against
// the demo photo service (real HTTP on the loopback): grid cells and pages,
// duplicates, and cache files older than the photo fetched again.
#include "photos/PhotoLoader.h"

#include "UtilsLib/LocalSettings.h"
#include "app/ConfigManager.h"
#include "photos/Locr.h"
#include "tests/support/PhotoServiceProcess.h"
#include "tests/support/TestData.h"
#include "tools/demodata/DemoData.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <QThread>

#include <cstdio>
#include <ctime>
#include <thread>

namespace {

// Runs PhotoLoader and Locr against a photo service in a process of its own and judges them by the
// requests the service has logged. Each test writes a folder of demo photos, starts the service on
// it and points the client there through LocalSettings. The loader works on its own thread while
// the test merges in the GUI thread's place; thread and merges are finished before exact counts
// are checked. The tests cover paging by grid cells, the age of cached thumbnails, the cost of a
// missing one, and an upload that is queried back.
demo::DemoPhoto photo(const QString& id, double lon, double lat) {
    demo::DemoPhoto p;
    p.id = id;
    p.lon = lon;
    p.lat = lat;
    p.caption = id;
    p.submitted = QStringLiteral("2026-06-22 18:00:00");
    p.sky = QColor(120, 170, 230);
    p.hill = QColor(60, 140, 60);
    return p;
}

class PhotoServiceTest : public ::testing::Test {
public:
    // Has to run before the loader starts or Locr is used, since the service's address is known
    // only once its process is up. A failed ASSERT in here leaves this method, not the test that
    // called it.
    void start(const std::vector<demo::DemoPhoto>& photos) {
        QString error;
        ASSERT_TRUE(demo::writePhotoServiceFolder(root(), photos, &error, 128)) << error.toStdString();
        service = std::make_unique<test::PhotoServiceProcess>(root());
        ASSERT_TRUE(service->ok());
        LocalSettings::setValue(QStringLiteral("Web/PhotoService"), service->origin());
    }
    QString root() const { return QString::fromStdString(dir.path()) + "/service"; }
    QString cache() const { return QString::fromStdString(dir.path()) + "/cache/"; }
    // The logged requests that contain the given part, in the log's order.
    QStringList requests(const QString& part) const { return service->requests().filter(part); }
    // Merges like the GUI thread until the condition holds (or a generous
    // time-out for a machine that hangs).
    template <class F>
    bool until(PhotoLoader& loader, F&& condition) {
        // Reached only when something is wrong; a normal run returns as soon as the condition
        // holds.
        QDeadlineTimer deadline(120000);
        while (!deadline.hasExpired()) {
            // Merged before each look at the condition, because new photos reach the list, and
            // further pages are requested, only after a merge.
            loader.mergeFresh();
            if (condition()) return true;
            std::this_thread::yield();
        }
        return false;
    }
    static int photoCount(PhotoLoader& loader) {
        int n = 0;
        loader.withPhotos([&](std::vector<Photo*>& photos) {
            for (Photo* p : photos) n += !p->isInactive();
        });
        return n;
    }

    // Declared before the service, so the process is ended before the folder it serves from is
    // removed.
    test::TempDir dir;
    std::unique_ptr<test::PhotoServiceProcess> service;
};

// 150 photos lie in the lower left cell (9.1 to 9.38 by 48.1 to 48.28), more than one page of 100
// holds. With the one on the border and two in the upper right cell that makes 153.
TEST_F(PhotoServiceTest, GridCellsArePagedAndDuplicatesDropped) {
    std::vector<demo::DemoPhoto> photos;
    for (int i = 0; i < 150; ++i)
        photos.push_back(photo(QStringLiteral("a%1").arg(i, 3, 10, QLatin1Char('0')), 9.1 + (i % 15) * 0.02,
                               48.1 + (i / 15) * 0.02));
    // On the border of two cells: both cells' replies hold it.
    photos.push_back(photo(QStringLiteral("edge"), 9.5, 48.75));
    photos.push_back(photo(QStringLiteral("b1"), 9.8, 48.8));
    photos.push_back(photo(QStringLiteral("b2"), 9.9, 48.9));
    start(photos);

    PhotoLoader loader;
    const BBox2D grid(P2D(9.0, 48.0), P2D(10.0, 49.0));
    loader.setRequestGrid(grid, 2, 2);
    loader.setArea(grid);
    loader.start();
    const QString query = QStringLiteral("GET /api/get_photos_xml.php?");
    // At least, not exactly: a surplus request or a duplicate should show up in the exact checks
    // below rather than as a time-out here.
    EXPECT_TRUE(until(loader, [&] { return requests(query).size() >= 5 && photoCount(loader) >= 153; }))
        << requests(query).join('\n').toStdString();
    loader.requestStop();
    while (loader.isRunning()) std::this_thread::yield();
    // Takes over what the thread delivered between the last merge and its end, so that a late
    // duplicate would be counted.
    loader.mergeFresh();
    EXPECT_EQ(photoCount(loader), 153);
    const QStringList asked = requests(query);
    // The full cell twice (100, then from 100 on), each other cell once.
    EXPECT_EQ(asked.size(), 5) << asked.join('\n').toStdString();
    // The bounds of the lower left cell as they appear in the address. The "&" added behind the
    // start value keeps 100 from matching a longer number such as 1000.
    const QString cell00 =
        QStringLiteral("latitudemin=48&longitudemin=9&latitudemax=48.5&longitudemax=9.5&count=100&start=");
    EXPECT_EQ(asked.filter(cell00 + "0&").size(), 1);
    EXPECT_EQ(asked.filter(cell00 + "100&").size(), 1);
    // One first page for each of the 2 x 2 cells; the fifth request is the second page of the full
    // cell.
    EXPECT_EQ(asked.filter(QStringLiteral("start=0&")).size(), 4);
}

TEST_F(PhotoServiceTest, ThumbnailsComeFromTheCacheUnlessOlderThanThePhoto) {
    start({photo("fresh", 9.2, 48.2), photo("stale", 9.3, 48.3), photo("new", 9.4, 48.4)});
    ASSERT_TRUE(QDir().mkpath(cache()));
    // Cached thumbnails in red, one written after the photo's upload, one
    // before it.
    QImage red(100, 100, QImage::Format_RGB888);
    // No picture of the service is red (sky and hill are blue and green), so the colour shows
    // later whether a thumbnail came from the cache.
    red.fill(QColor(255, 0, 0));
    const QDateTime submitted(QDate(2026, 6, 22), QTime(18, 0), Qt::UTC);
    for (const auto& [name, time] :
         {std::pair{"fresh", submitted.addDays(1)}, {"stale", submitted.addDays(-1)}}) {
        // The name has to be the one the loader itself looks for, hence the same function with
        // source 1.
        const QString file = cache() + PhotoLoader::cacheName(name, 1);
        ASSERT_TRUE(red.save(file, "JPEG", 90));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Set after the picture is saved, as saving sets the time to now.
        ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    }

    PhotoLoader loader;
    loader.setCacheDir(cache());
    loader.setFreeTextureSlots(10);
    loader.setArea(BBox2D(P2D(9.0, 48.0), P2D(9.5, 48.5)));
    loader.start();
    auto allImages = [&] {
        int n = 0;
        loader.withPhotos([&](std::vector<Photo*>& photos) {
            for (Photo* p : photos) n += p->hasImage();
        });
        return n == 3;
    };
    EXPECT_TRUE(until(loader, allImages));
    loader.requestStop();
    while (loader.isRunning()) std::this_thread::yield();

    // "fresh" must not appear here: its file is a day newer than the photo, so no request is
    // needed.
    const QStringList thumbnails = requests(QStringLiteral("_SQ.jpg"));
    EXPECT_EQ(thumbnails.size(), 2) << thumbnails.join('\n').toStdString();
    EXPECT_EQ(thumbnails.filter("/photos/stale_SQ.jpg").size(), 1);
    EXPECT_EQ(thumbnails.filter("/photos/new_SQ.jpg").size(), 1);
    // The stale file was written again from the service's picture.
    EXPECT_GT(QFileInfo(cache() + PhotoLoader::cacheName("stale", 1)).lastModified(), submitted);
    EXPECT_TRUE(QFileInfo::exists(cache() + PhotoLoader::cacheName("new", 1)));
    loader.withPhotos([&](std::vector<Photo*>& photos) {
        for (Photo* p : photos) {
            const std::vector<unsigned char> rgb = p->takeImage();
            ASSERT_EQ(rgb.size(), 30000u);
            // Limits instead of exact values, because JPEG does not keep colours exactly.
            const bool isRed = rgb[0] > 200 && rgb[1] < 60 && rgb[2] < 60;
            EXPECT_EQ(isRed, p->photoId == "fresh") << p->photoId;
        }
    });
}

// CPU time of all threads of this process, the loader's included. The service runs as a separate
// process and does not count.
double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// One photo whose thumbnail the service answers with 404, the layer otherwise
// at rest: over a 20 s window it is asked for at most twice (after 5 and
// 15 s), and the process stays below 1% of a core while the GUI thread merges
// on its idle tick.
TEST_F(PhotoServiceTest, AMissingThumbnailIsNotAskedForOnEveryCycle) {
    demo::DemoPhoto missing = photo(QStringLiteral("gone"), 9.3, 48.3);
    // Leaves the square thumbnail out of the service's folder, so requests for it get a 404 while
    // the photo itself is still found by queries.
    missing.squareThumbnail = false;
    start({photo(QStringLiteral("here"), 9.2, 48.2), missing});
    PhotoLoader loader;
    loader.setCacheDir(cache());
    loader.setFreeTextureSlots(10);
    const BBox2D view(P2D(9.0, 48.0), P2D(9.5, 48.5));
    loader.setArea(view);
    loader.start();
    const QString gone = QStringLiteral("GET /photos/gone_SQ.jpg");
    auto loaded = [&] {
        bool here = false;
        loader.withPhotos([&](std::vector<Photo*>& photos) {
            for (Photo* p : photos) here = here || (p->photoId == "here" && p->hasImage());
        });
        // Waiting for the first failure puts that request before the window, so the retries are
        // counted from a known state.
        return here && loader.thumbnailFailures("gone") >= 1;
    };
    ASSERT_TRUE(until(loader, loaded));
    const int before = int(requests(gone).size());
    const double cpu0 = processCpuSeconds();
    QElapsedTimer window;
    window.start();
    while (window.elapsed() < 20000) {
        // The same area again must not count as a change of view, or every tick would allow
        // another try.
        loader.setArea(view);  // the view's idle tick
        loader.mergeFresh();
        // About 400 ticks in the 20 s; a request per tick or per cycle would be far above the
        // limit of two.
        QThread::msleep(50);
    }
    const double cpu = processCpuSeconds() - cpu0;
    const double seconds = double(window.elapsed()) / 1000.0;
    const int during = int(requests(gone).size()) - before;
    loader.requestStop();
    while (loader.isRunning()) std::this_thread::yield();
    std::printf("missing thumbnail: %d requests in %.1f s, %.3f%% of a core\n", during, seconds,
                100.0 * cpu / seconds);
    // The retries are due 5 and 15 s after the first failure, the next one at 35 s, outside the
    // window.
    EXPECT_LE(during, 2) << requests(gone).join('\n').toStdString();
    EXPECT_EQ(requests(QStringLiteral("GET /photos/here_SQ.jpg")).size(), 1);
    // Measured against the real length of the window, about 0.2 s of CPU time in 20 s.
    EXPECT_LT(cpu / seconds, 0.01) << cpu << " s of CPU in " << seconds << " s";
    loader.withPhotos([&](std::vector<Photo*>& photos) {
        for (Photo* p : photos) {
            if (p->photoId == "gone") {
                EXPECT_FALSE(p->hasImage());
            }
        }
    });
}

// The upload dialog's path to the service: the account's token, the picture
// and its position; the new photo is then found in its place.
TEST_F(PhotoServiceTest, UploadReachesTheServiceAndIsQueriedBack) {
    start({photo("old", 9.2, 48.2)});
    const QString picture = QString::fromStdString(dir.path()) + "/Gipfel.jpg";
    QImage image(64, 48, QImage::Format_RGB888);
    image.fill(QColor(30, 90, 200));
    ASSERT_TRUE(image.save(picture, "JPEG", 90));
    Locr& locr = *Locr::instance();
    ConfigManager& settings = *ConfigManager::instance();
    struct Case {
        const char* user;
        const char* password;
        // What lastErrorCode() must give afterwards: 206 for a wrong password, 205 for an unknown
        // user, 0 for success.
        int code;
    };
    // The refused uploads come first and the accepted one last, so the single record found below
    // also proves that the refused ones stored nothing.
    for (const Case& c :
         {Case{"demo", "falsch", 206}, Case{"niemand", "demo", 205}, Case{"demo", "demo", 0}}) {
        settings.setLocrUser(QString::fromLatin1(c.user));
        settings.setLocrPassword(QString::fromLatin1(c.password));
        // The account is set in the settings and in the client, so both agree on the user
        // whichever of them is read.
        locr.setUser(c.user);
        locr.setPassword(c.password);
        EXPECT_EQ(locr.uploadPhoto("Gipfel", picture.toStdString(), 9.4, 48.4, 500), c.code == 0) << c.user;
        EXPECT_EQ(locr.lastErrorCode(), c.code) << c.user;
    }
    std::vector<PhotoRecord> records;
    // The rectangle begins at 9.3 / 48.3 and so leaves out "old" at 9.2 / 48.2.
    ASSERT_TRUE(locr.queryPhotoRecords(9.3, 48.3, 9.5, 48.5, 100, 0, records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].caption, "Gipfel");
    EXPECT_DOUBLE_EQ(records[0].lon, 9.4);
    EXPECT_DOUBLE_EQ(records[0].lat, 48.4);
    // Its pictures are the uploaded file.
    const QByteArray thumbnail =
        locr.downloadData(records[0].path + records[0].name + "_SQ." + records[0].ext, records[0].server,
                          Locr::kThumbnailLimit);
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared byte for byte: the service hands out the uploaded file unchanged, so the upload
    // must have carried it whole.
    EXPECT_EQ(thumbnail, file.readAll());
    // Settings and client are shared by the whole process; the account is cleared so that later
    // tests do not find it.
    settings.setLocrUser(QString());
    settings.setLocrPassword(QString());
    locr.setPassword("");
}

}  // namespace
