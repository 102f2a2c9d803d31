#pragma once
// The photo layer's data side: a worker thread asks the photo service for
// the photos of the area the GUI thread last reported, fetches their
// thumbnails from the disk cache or the image servers and hands new photos
// and thumbnails back; the GUI thread merges them while it draws.
//
// Paging mode asks for the requested area as a whole, a page of 100 after
// the other. Grid mode divides a fixed area into cells and keeps each cell's
// records, so panning back to a known cell costs no request.
//
// Locks: stateLock_ guards the areas and the flags, listLock_ the photo list,
// each photo its own thumbnail state. A photo's lock may be taken under
// listLock_; stateLock_ is never held with another lock.

#include "geometry/core/BBox2D.h"
#include "photos/Photo.h"
#include "photos/PhotoClient.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

struct RequestGridCell {
    std::vector<PhotoRecord> records;
    bool morePending = true;
    uint32_t loadedAt = 0;
    bool loaded = false;
    bool dirty = false;
    uint32_t failedAt = 0;  // the tick of a failed query, 0 none
};

class RequestGrid {
public:
    void setup(const BBox2D& area, int columns, int rows);
    // The cell to load next within queryArea, or -1.
    int cellToLoad(uint32_t now);
    // Drops the records of the least recently loaded cells while the
    // estimate is above one and a half times the limit.
    void evict();
    void gather(std::vector<Photo*>& out) const;
    // The cell holding the point (longitude, latitude), or -1.
    int cellAt(const P2D& lonLat) const;
    BBox2D cellBox(int index) const;
    static uint32_t estimate(const PhotoRecord& r);
    // Appends the records to the cell up to `maxPerCell` records in it; the
    // rest is dropped.
    void addRecords(int index, std::vector<PhotoRecord>&& records, int maxPerCell);

    std::vector<RequestGridCell> cells;
    BBox2D gridArea;
    int columns = 0;
    int rows = 0;
    double cellWidth = 0.0;
    double cellHeight = 0.0;
    BBox2D queryArea;
    uint64_t recordBytes = 0;
    int64_t byteLimit = 10'000'000;

    static constexpr uint32_t kRetryMs = 30000;

private:
    // First and last column and row of an area; false when empty.
    bool range(const BBox2D& area, int& c0, int& c1, int& r0, int& r1) const;
    void dropRecords(RequestGridCell& cell);
};

class PhotoLoader {
public:
    // Uses the process's photo-service client unless one is given.
    explicit PhotoLoader(PhotoClient* client = nullptr);
    ~PhotoLoader();
    PhotoLoader(const PhotoLoader&) = delete;
    PhotoLoader& operator=(const PhotoLoader&) = delete;

    void start();
    void requestStop();
    bool isRunning() const { return running_; }
    // One cycle of the worker thread (the thread runs these in a loop); true
    // when it asked the service or the disk for something. After a cycle
    // without work the thread waits until it is woken (a new area, merged
    // results, free texture cells, a stop) or a second has passed.
    bool runCycle();

    // GUI thread.
    void setArea(const BBox2D& lonLat);
    void mergeFresh();
    bool takeChanged();
    void removePhoto(int index);
    void setRequestGrid(const BBox2D& lonLat, int columns, int rows);
    void markDirty(const std::vector<P2D>& lonLat);
    // Deletes the cache files now, or in the worker's next cycle while it
    // runs.
    void clearCache();
    void setCacheDir(const QString& folder);
    // Deletes the cache files (*.lclocr, *.lcflickr, *.lcnt, any case) of a
    // folder; other files stay.
    static void deleteCacheFiles(const QString& folder);
    QString cacheDir() const { return cacheDir_; }
    void setFreeTextureSlots(int n);
    // Called with the texture slot of a dropped photo.
    void setSlotFreer(std::function<void(int)> freer) { freeSlot_ = std::move(freer); }
    // Replaces the millisecond tick (tests).
    void setClock(std::function<uint32_t()> clock) { clock_ = std::move(clock); }

    // The photo list under its lock.
    template <class F>
    void withPhotos(F&& f) {
        std::lock_guard guard(listLock_);
        f(photos_);
    }
    void copyAreas(BBox2D& visible, BBox2D& requested) const;
    // Trims the cache to its limit (PHOTOLAYERCACHESIZE megabytes).
    void trimCache();
    uint64_t cacheBytes() const { return cacheBytes_; }
    int pageStart() const { return pageStart_; }
    const RequestGrid& grid() const { return grid_; }
    bool gridMode() const { return gridMode_; }

    // The cache file of a photo: safe ids as they are, others by their SHA-1.
    static QString cacheName(const std::string& photoId, int source);

    // Decodes a picture straight to the given size (JPEG scaled while it is
    // decoded); null when it does not decode.
    static QImage decodeScaled(const QByteArray& bytes, int width, int height);

    static constexpr int kThumbnailsPerCycle = 4;
    // A thumbnail that could not be read, downloaded or decoded is asked for
    // again only after these pauses, one after the other; after the last one
    // only once the visible area has changed (and the first pause has passed
    // again), so a missing picture costs a few requests a minute and then
    // none while the view rests. The photo stays drawn with the frame.
    static constexpr uint32_t kThumbnailPausesMs[] = {5000, 10000, 20000, 40000};
    static constexpr uint32_t kIdleWaitMs = 1000;
    // Failed attempts at a photo's thumbnail since its last success (tests).
    int thumbnailFailures(const std::string& photoId) const;

private:
    void run();
    bool queryGrid(const BBox2D& area);
    bool queryPaging(const BBox2D& area);
    bool loadThumbnails();
    bool loadThumbnail(Photo* photo);
    void deleteCacheFiles();
    void freeReplaced();
    void wake();
    void waitForWork(uint32_t ms);

    struct ThumbnailFailure {
        int tries = 0;
        uint32_t lastTry = 0;
        int view = 0;  // viewChanges_ at the last try
    };
    bool retryDue(const ThumbnailFailure& failure, uint32_t now) const;

    PhotoClient* client_;
    mutable std::mutex listLock_;
    std::vector<Photo*> photos_;
    std::vector<Photo*> replaced_;  // inactive photos the worker may still hold
    std::set<std::string> knownIds_;
    std::vector<Photo*> fresh_;
    mutable std::mutex stateLock_;
    BBox2D visibleArea_;
    BBox2D requestedArea_;
    bool busy_ = false;
    std::atomic<bool> resultsReady_{false};
    std::thread thread_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> running_{false};
    bool morePending_ = false;
    int pageSize_ = 100;
    int pageStart_ = 0;
    bool areaChanged_ = false;
    QString cacheDir_;
    bool changed_ = false;
    mutable std::mutex gridLock_;  // the grid, never held with another lock
    RequestGrid grid_;
    int gridGeneration_ = 0;
    std::atomic<bool> gridMode_{false};
    std::atomic<bool> clearRequested_{false};
    std::atomic<uint64_t> cacheBytes_{0};
    bool recountNeeded_ = true;
    std::atomic<int> freeTextureSlots_{0};
    int maxPerCell_ = 10000;
    std::atomic<bool> thumbStep_{false};  // the worker holds copies of photos
    std::function<void(int)> freeSlot_;
    std::function<uint32_t()> clock_;
    mutable std::mutex failureLock_;  // never held with another lock
    std::map<std::string, ThumbnailFailure> thumbnailFailures_;
    std::atomic<int> viewChanges_{0};
    std::mutex wakeLock_;  // never held with another lock
    std::condition_variable wakeUp_;
    bool woken_ = false;
};
