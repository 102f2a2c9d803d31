#pragma once
// One photo of the photo service: what the service's reply says of it, its
// position on the 2D map and the photo layer's display state. The loader
// thread and the GUI thread share a photo; its lock guards the thumbnail
// waiting for the texture, the texture slot and the inactive flag.

#include "geometry/core/Points.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The form in which the request grid keeps a photo.
class PhotoTextureCache;

struct PhotoRecord {
    double lon = 0.0;
    double lat = 0.0;
    std::string photoId, name, caption, description, locationName, userName, submitted, created, photoUrl,
        server, path, ext;
    int source = 0;
};

class Photo {
public:
    Photo() = default;
    virtual ~Photo() = default;
    Photo(const Photo&) = delete;
    Photo& operator=(const Photo&) = delete;

    double lon = 0.0;
    double lat = 0.0;
    double x = 0.0;
    double y = 0.0;
    std::string photoId, name, caption, description, locationName, userName, submitted, created, photoUrl,
        server, path, ext;
    int width = 0;
    int height = 0;
    int thumbWidth = 100;
    int thumbHeight = 100;

    // Stores the position and its place on the 2D map.
    void setPosition(double lonDeg, double latDeg);
    P2D mapPosition() const;
    // 1: the layer dropped the photo (thumbnail and hover state go); 0: it
    // belongs to the layer.
    void setInactive(bool flag);
    bool isInactive() const;
    bool hasImage() const;
    // Takes thumbWidth x thumbHeight x 3 bytes of RGB; refuses other sizes.
    bool setImage(std::vector<unsigned char>&& rgb, int w, int h);
    // Hands the waiting thumbnail over (empty when none).
    std::vector<unsigned char> takeImage();
    int textureSlot() const;
    void setTextureSlot(int slot);
    // path + name + "_SQ." + ext
    std::string thumbnailPath() const;

    // Moves a waiting thumbnail into a cell of the cache (when the photo has
    // none yet; it may stay without one when the cache is full) and frees the
    // buffer; false without a thumbnail.
    bool uploadToTexture(PhotoTextureCache& cache);
    // The hover animation, a fifth per frame; true while the value changed.
    bool grow();
    bool shrink();

    PhotoRecord record() const;
    void setRecord(const PhotoRecord& r);

    int source = 0;
    bool drawnAsIcon = false;
    float growth = 0.0f;
    bool clicked = false;
    bool hovered = false;
    double fanOffsetX = 0.0;
    double fanOffsetY = 0.0;
    bool fanned = false;

private:
    mutable std::mutex lock_;
    std::vector<unsigned char> imageData_;
    int textureSlot_ = -1;
    bool inactive_ = true;
};
