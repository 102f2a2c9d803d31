/*
 * Turns region requests into pixel buffers on the resource's own worker threads. open stores the
 * settings, reads the header and starts the workers; requestRegion queues a StoreRegion,
 * serviceLoop takes it off the queue, and its call fills the future from readRegion. That tries
 * the cache, then the virtual readRegionInto, and may write the result back to the cache with a
 * mip chain. Stopping relies on the stopping_ flag plus wake-up requests, after which the requests
 * left in the queue are answered empty.
 */
#include "terrain/files/ImageFileResource.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "geometry/core/NumberText.h"
#include "terrain/core/MemoryStatus.h"
#include "terrain/files/FileCache.h"

// ---------------------------------------------------------------- Monitor

void Monitor::mark(bool ok) {
    {
        std::lock_guard guard(mutex_);
        done_ = true;
        ok_ = ok;
    }
    cv_.notify_all();
}

bool Monitor::wait() {
    std::unique_lock guard(mutex_);
    // The predicate covers a mark that came before the wait, and wake-ups without a mark.
    cv_.wait(guard, [this] { return done_; });
    return ok_;
}

bool Monitor::isDone() {
    std::lock_guard guard(mutex_);
    return done_;
}

bool Monitor::isOk() {
    std::lock_guard guard(mutex_);
    return ok_;
}

void Monitor::clear() {
    std::lock_guard guard(mutex_);
    done_ = ok_ = false;
}

// ------------------------------------------------------ method request

namespace {

class StoreRegion : public ACE_Method_Request {
public:
    StoreRegion(CImageFileResource* resource, const RegionRequest& request, const CImageFileResource::Future& f)
        : ACE_Method_Request(request.code), resource_(resource), request_(request), future_(f) {}
    int call() override {
        if (priority() == RegionRequest::kCancelled || !resource_) {
            // A cancelled request still gets an answer: loaded stays false while ok keeps its
            // default true, so the requester has to look at loaded.
            future_.set(ImageRegion::fromRequest(request_));
        } else {
            future_.set(resource_->readRegion(request_));
        }
        return 0;
    }

private:
    CImageFileResource* resource_;
    RegionRequest request_;
    CImageFileResource::Future future_;
};

}  // namespace

// -------------------------------------------------------------- resource

CImageFileResource::CImageFileResource() : workers_([this] { serviceLoop(); }) { reset(); }

// serviceLoop uses this object, so its threads must end first. Subclass members and overrides are
// gone by now; a subclass that needs them until the last read stops the workers in its own
// destructor, as CImageFileResourceECW does through release.
CImageFileResource::~CImageFileResource() { stopWorkers(); }

void CImageFileResource::reset() {
    CFileResource::reset();
    bits_ = channels_ = width_ = height_ = 0;
    asyncHeader_ = false;
    threads_ = 1;
    priority_ = 0;
    mostPending = 3;
    stopWhenIdle_ = false;
    // Lets workers run again, so release stops the running ones before it gets here.
    stopping_ = false;
    sync_.header.clear();
    sync_.pixelData.clear();
    sync_.regionOk = false;
}

void CImageFileResource::release() {
    stopWorkers();
    CFileResource::release();
}

std::string CImageFileResource::toString() const {
    return kex::num::formatC("ImageFileResource %p", static_cast<const void*>(this));
}

bool CImageFileResource::open(const FileOpenRequest& request) {
    asyncHeader_ = request.asynchronousHeader;
    threads_ = std::max(1, request.threadCount);
    if (request.threadPriority != INT_MAX) priority_ = request.threadPriority;
    stopWhenIdle_ = request.stopWhenIdle;
    setFileName(request.fileName);
    // Cleared before readHeader, which marks the header monitor; clearing later would wipe that
    // mark and leave waiters hanging.
    sync_.header.clear();
    sync_.pixelData.clear();
    readHeader();
    // Must be false before the start, or new workers would retire at once. The return value covers
    // the workers alone; a header failure shows in the monitor's ok flag.
    stopping_ = false;
    return workers_.start(threads_, priority_);
}

bool CImageFileResource::openByName(const std::string& name) {
    FileOpenRequest request;
    request.fileName = name;
    return open(request);
}

void CImageFileResource::serviceLoop() {
    for (;;) {
        const size_t waiting = workers_.queued();
        if (stopping_) {
            workers_.retire();
            return;
        }
        if (stopWhenIdle_ && waiting == 0) {
            if (workers_.retireIfIdle()) return;
            continue;
        }
        ACE_Method_Request* request = workers_.queue().dequeue();
        if (!request) {
            workers_.retire();
            return;
        }
        // Requests with a code up to 1000 may be dropped under load, higher ones not. With
        // mostPending 3 and four requests waiting, the one taken now is cancelled and call answers
        // it empty instead of reading; with three waiting it is served.
        if (request->priority() <= RegionRequest::kCancelled && waiting > size_t(std::max(0, mostPending)))
            request->priority(RegionRequest::kCancelled);
        request->call();
        delete request;
    }
}

void CImageFileResource::stopWorkers() {
    stopping_ = true;
    while (workers_.liveWorkers() > 0) {
        // A worker blocked in dequeue can't see stopping_. A request without a resource wakes it;
        // the worker answers it, returns to the top of the loop and retires. Another one is added
        // once the queue is empty again.
        if (workers_.queued() == 0) {
            RegionRequest wake;
            wake.code = RegionRequest::kCancelled;
            workers_.queue().enqueue(new StoreRegion(nullptr, wake, Future()));
        }
        usleep(1000);
    }
    workers_.waitForWorkers();
    // Requests nobody will serve now are answered empty, so that no requester
    // waits for ever.
    while (workers_.queued() > 0) {
        ACE_Method_Request* request = workers_.queue().dequeue();
        if (!request) break;
        request->priority(RegionRequest::kCancelled);
        request->call();
        delete request;
    }
}

CImageFileResource::Future CImageFileResource::requestRegion(const RegionRequest& request) {
    Future future;
    // If the request can't be posted, the future is set here with ok false, so the requester
    // doesn't wait for a worker.
    if (!workers_.post(new StoreRegion(this, request, future), threads_, priority_)) {
        ImageRegion failed = ImageRegion::fromRequest(request);
        failed.ok = false;
        future.set(failed);
    }
    return future;
}

CImageFileResource::Future CImageFileResource::requestRGBA(RegionRequest r) { return requestRegion(withPixelBytes(r, 4)); }
CImageFileResource::Future CImageFileResource::requestRGB(RegionRequest r) { return requestRegion(withPixelBytes(r, 3)); }
CImageFileResource::Future CImageFileResource::requestGrayAlpha(RegionRequest r) {
    return requestRegion(withPixelBytes(r, 2));
}
CImageFileResource::Future CImageFileResource::requestGray(RegionRequest r) { return requestRegion(withPixelBytes(r, 1)); }

bool CImageFileResource::readRegionInto(int, uint8_t*, const RegionRequest&) { return false; }

bool CImageFileResource::readHeader() { return markHeader(false); }

void CImageFileResource::setHeaderValues(int bits, int channels, int width, int height) {
    bits_ = bits;
    channels_ = channels;
    width_ = width;
    height_ = height;
}

bool CImageFileResource::markHeader(bool ok) {
    sync_.header.mark(ok);
    return ok;
}

void CImageFileResource::waitForHeader() {
    // Without an asynchronous header the values are returned as they stand, 0 before the first
    // open.
    if (asyncHeader_) sync_.header.wait();
}

int CImageFileResource::getWidth() {
    waitForHeader();
    return width_;
}
int CImageFileResource::getHeight() {
    waitForHeader();
    return height_;
}
int CImageFileResource::getChannels() {
    waitForHeader();
    return channels_;
}
int CImageFileResource::getBitsPerChannel() {
    waitForHeader();
    return bits_;
}
// getBitsPerChannel has to come first, because it waits for the header that also sets channels_.
bool CImageFileResource::isRGB8() { return getBitsPerChannel() == 8 && channels_ == 3; }
bool CImageFileResource::isRGBA8() { return getBitsPerChannel() == 8 && channels_ == 4; }
bool CImageFileResource::isGray8() { return getBitsPerChannel() == 8 && channels_ == 1; }

// A cache entry is taken only when its sizes are consistent; anything else is
// a miss and the region is read from the file.
bool CImageFileResource::readFromCacheInto(ImageRegion& region, int64_t e) {
    std::vector<uint8_t> entry;
    {
        std::lock_guard guard(cacheLock_);
        if (!cache() || !cache()->get(region.key, entry)) return false;
    }
    const int64_t s = int64_t(entry.size());
    // Pixels followed by their mip levels: a 256 x 256 RGB region has e = 196608, plus 65536 for
    // the levels, 262144 in all.
    if (s >= e + e / 3) {
        region.pixels = std::make_shared<std::vector<uint8_t>>(entry.begin(), entry.begin() + e);
        region.mipData = std::make_shared<std::vector<uint8_t>>(entry.begin() + e, entry.begin() + e + e / 3);
    } else if (s == e) {
        region.pixels = std::make_shared<std::vector<uint8_t>>(std::move(entry));
    } else if (s < e && s >= 8 && std::memcmp(entry.data(), "DDS ", 4) == 0) {
        // The little-endian header size behind the magic; the data starts after both. A size of
        // 124 gives start = 128.
        const uint32_t h = uint32_t(entry[4]) | uint32_t(entry[5]) << 8 | uint32_t(entry[6]) << 16 |
                           uint32_t(entry[7]) << 24;
        // Half a byte per pixel for the top level, so 256 x 256 takes 32768 bytes; the rest of the
        // entry is mip data.
        const int64_t top = int64_t(region.width) * region.height / 2;
        const int64_t start = int64_t(h) + 4;
        if (start + top > s) return false;
        region.pixels = std::make_shared<std::vector<uint8_t>>(entry.begin() + start, entry.begin() + start + top);
        region.mipData = std::make_shared<std::vector<uint8_t>>(entry.begin() + start + top, entry.end());
        region.compressed = 1;
    } else {
        return false;
    }
    region.loaded = true;
    region.ok = true;
    return true;
}

void CImageFileResource::storeInCache(const ImageRegion& region, int bpp) {
    std::lock_guard guard(cacheLock_);
    CFileCache* c = cache();
    // With reading off, an entry already there is kept. With reading on, the lookup has just
    // missed or found an unusable entry, so it is written anew.
    if (!c || (!readFromCache && c->contains(region.key))) return;
    const int64_t e = int64_t(region.width) * region.height * bpp;
    std::vector<uint8_t> chain(size_t(e + e / 3), 0);
    buildMipChain(region.pixels->data(), region.width, region.height, bpp, chain.data());
    c->put(region.key, chain.data(), int64_t(chain.size()));
}

ImageRegion CImageFileResource::readRegion(const RegionRequest& request) {
    ImageRegion region = ImageRegion::fromRequest(request);
    const int bpp = request.bytesPerPixel;
    const int64_t e = int64_t(bpp) * request.width * request.height;
    // The limit is inclusive: 16384 x 16384 RGBA is exactly 2^30 bytes and passes. An unsupported
    // byte count shows as format -1.
    if (region.format < 0 || request.width <= 0 || request.height <= 0 || e > kMaxRegionBytes) {
        setError("invalid region request");
        region.ok = false;
        return region;
    }
    if (readFromCache && hasCache() && readFromCacheInto(region, e)) return region;
    // Zero-filled, so whatever a reader leaves untouched comes out as 0.
    auto pixels = std::make_shared<std::vector<uint8_t>>(size_t(e));
    if (!readRegionInto(region.format, pixels->data(), request)) {
        region.loaded = false;
        region.ok = false;
        return region;
    }
    region.pixels = std::move(pixels);
    region.loaded = true;
    region.ok = true;
    if (writeToCache && hasCache()) storeInCache(region, bpp);
    return region;
}

// ------------------------------------------------------------- mip chain

void halveMipLevel(const uint8_t* src, int w, int h, int ch, uint8_t* dst) {
    const int hw = w / 2, hh = h / 2;
    for (int y = 0; y < hh; ++y) {
        const uint8_t* r0 = src + size_t(2 * y) * w * ch;
        const uint8_t* r1 = r0 + size_t(w) * ch;
        uint8_t* out = dst + size_t(y) * hw * ch;
        for (int x = 0; x < hw; ++x)
            for (int c = 0; c < ch; ++c) {
                const size_t i = size_t(2 * x) * ch + c;
                out[size_t(x) * ch + c] = uint8_t((r0[i] + r0[i + ch] + r1[i] + r1[i + ch]) >> 2);
            }
    }
}

void buildMipChain(const uint8_t* pixels, int w, int h, int ch, uint8_t* out) {
    const size_t base = size_t(w) * h * ch;
    std::memcpy(out, pixels, base);
    const uint32_t levels = log2Floor(nextPowerOfTwo(uint32_t(std::max(w, h))));
    const uint8_t* src = out;
    uint8_t* dst = out + base;
    for (uint32_t l = 0; l < levels; ++l) {
        // The chain ends when the height falls below 2. For a 4 x 4 gray picture the levels take 4
        // + 1 bytes, exactly the e / 3 = 5 reserved for them.
        if (h < 2) break;
        halveMipLevel(src, w, h, ch, dst);
        src = dst;
        w /= 2;
        h /= 2;
        dst += size_t(w) * h * ch;
    }
}
