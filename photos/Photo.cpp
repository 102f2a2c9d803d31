/*
 * Keeps one photo's data and passes its thumbnail between threads. The loader hands RGB bytes to
 * setImage, where they wait until uploadToTexture turns them into a texture cell during drawing. A
 * photo has to be moved through setPosition, because x and y are derived from lon and lat.
 */
#include "photos/Photo.h"

#include "coords/CoordManager.h"
#include "photos/PhotoTextureCache.h"

#include <algorithm>

void Photo::setPosition(double lonDeg, double latDeg) {
    lon = lonDeg;
    lat = latDeg;
    const P2D p = mapPosition();
    x = p.x;
    y = p.y;
}

P2D Photo::mapPosition() const { return CoordManager::instance()->convertGeoTo2D(lon, lat, true); }

void Photo::setInactive(bool flag) {
    {
        std::lock_guard guard(lock_);
        inactive_ = flag;
        // A waiting thumbnail is dropped for either value of the flag, so a photo put into service
        // starts without one.
        imageData_.clear();
        imageData_.shrink_to_fit();
    }
    if (flag) {
        growth = 0.0f;
        clicked = hovered = false;
        fanOffsetX = fanOffsetY = 0.0;
        fanned = false;
    }
}

bool Photo::isInactive() const {
    std::lock_guard guard(lock_);
    return inactive_;
}

bool Photo::hasImage() const {
    std::lock_guard guard(lock_);
    return !imageData_.empty();
}

bool Photo::setImage(std::vector<unsigned char>&& rgb, int w, int h) {
    // uploadToTexture passes just the thumbnail's dimensions on, so the buffer has to match them:
    // 100 x 100 needs exactly 30000 bytes.
    if (w != thumbWidth || h != thumbHeight || rgb.size() != std::size_t(w) * std::size_t(h) * 3)
        return false;
    std::lock_guard guard(lock_);
    imageData_ = std::move(rgb);
    return true;
}

std::vector<unsigned char> Photo::takeImage() {
    std::lock_guard guard(lock_);
    return std::exchange(imageData_, {});
}

int Photo::textureSlot() const {
    std::lock_guard guard(lock_);
    return textureSlot_;
}

void Photo::setTextureSlot(int slot) {
    std::lock_guard guard(lock_);
    textureSlot_ = slot;
}

bool Photo::uploadToTexture(PhotoTextureCache& cache) {
    std::lock_guard guard(lock_);
    if (imageData_.empty()) return false;
    // setImage keeps only buffers of the thumbnail's size.
    if (textureSlot_ < 0) textureSlot_ = cache.add(imageData_.data(), thumbWidth, thumbHeight);
    // The buffer goes even when the cache had no cell to give, so after a true result the slot may
    // still be negative.
    imageData_.clear();
    imageData_.shrink_to_fit();
    return true;
}

bool Photo::grow() {
    if (growth >= 1.0f) return false;
    // Five steps lead from 0 to 1; the clamp absorbs float rounding.
    growth = std::min(1.0f, growth + 0.2f);
    return true;
}

bool Photo::shrink() {
    if (growth <= 0.0f) return false;
    growth = std::max(0.0f, growth - 0.2f);
    return true;
}

std::string Photo::thumbnailPath() const { return path + name + "_SQ." + ext; }

PhotoRecord Photo::record() const {
    return {lon,       lat,     photoId,  name,   caption, description, locationName, userName,
            submitted, created, photoUrl, server, path,    ext,         source};
}

void Photo::setRecord(const PhotoRecord& r) {
    setPosition(r.lon, r.lat);
    photoId = r.photoId;
    name = r.name;
    caption = r.caption;
    description = r.description;
    locationName = r.locationName;
    userName = r.userName;
    submitted = r.submitted;
    created = r.created;
    photoUrl = r.photoUrl;
    server = r.server;
    path = r.path;
    ext = r.ext;
    source = r.source;
}
