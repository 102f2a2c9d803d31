#pragma once
// The photo layer of the 2D map: one square icon per photo of the loader at
// the photo's map position, with its thumbnail once loaded and the camera
// close enough, the frame picture otherwise. Icons grow under the mouse and
// have a shadow and an outline; a click on a single photo asks for it to be
// shown (sigShowPhoto), a click on a stack fans the stack out round the click
// point. All thumbnails share one texture (PhotoTextureCache), all frames the
// frame picture's texture. GUI thread, in the 2D view's OpenGL context.

#include "geometry/core/BBox2D.h"
#include "photos/PhotoLoader.h"
#include "photos/PhotoTextureCache.h"
#include "render/DrawableObject.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class PhotoDrawable : public QObject, public DrawableObject {
    Q_OBJECT
public:
    // Uses the process's photo-service client unless one is given; the
    // loader's thread starts at once.
    explicit PhotoDrawable(PhotoClient* client = nullptr);
    ~PhotoDrawable() override;

    void setIconSize(double width, double height);
    // RGB rows, top row first; copied.
    void setFrameImage(const unsigned char* rgb, int width, int height);
    // A square cache of the smaller of size and the largest texture, cells of
    // the tile size; once.
    void createTextureCache(int size, int tileSize);
    void setClientName(const std::string& name);
    void setCacheDir(const QString& folder);
    void setRequestGrid(const BBox2D& lonLat, int columns, int rows);
    // Taken while the camera is not above the load distance.
    void setVisibleArea(const BBox2D& lonLat);
    // The idle tick: the fan moves, fresh photos merge, changes ask for a
    // repaint.
    void tick();
    // x, y in map units; 0 left press, 3 double click, others only move.
    void mouseEvent(float x, float y, int type);
    void closeFan() { fanned_ = false; }
    void updateRequestCache(const std::vector<P2D>& lonLat) { loader_.markDirty(lonLat); }
    void clearPhotoCache() { loader_.clearCache(); }
    void draw() override;

    // Where a fanned photo's box goes: the view's free-place search (centre,
    // area to avoid, boxes placed, the box, minimum distance) -> offset.
    using OffsetFinder =
        std::function<P2D(const P2D&, const BBox2D*, const std::vector<BBox2D>&, const BBox2D&, double)>;
    void setOffsetFinder(OffsetFinder finder) { offsetFinder_ = std::move(finder); }

    double loadDistance = 0.0;
    double iconDistance = 0.0;
    bool enabled = false;

    // State the view and the tests read.
    PhotoLoader& loader() { return loader_; }
    PhotoTextureCache* textureCache() const { return textureCache_.get(); }
    bool isFanned() const { return fanned_; }
    float fanFactor() const { return fanFactor_; }
    double halfWidth() const { return halfWidth_; }
    double halfHeight() const { return halfHeight_; }
    int hoveredCount() const { return hoveredCount_; }
    // The camera's height above the map.
    double cameraHeight() const;

signals:
    // A click on a single photo; the receiver shows it at once (the photo
    // lives only during the call).
    void sigShowPhoto(const Photo* photo);

private:
    void updateIconSize();
    void createFrameTexture();
    void resetTexCoords();
    void drawQuad(unsigned int mode, const int* indices) const;
    void drawPhoto(Photo* photo, bool iconOnly, bool highlight);
    void fanOut();
    // Gives up the photo's thumbnail cell.
    void releaseSlot(Photo* photo);

    std::unique_ptr<PhotoTextureCache> textureCache_;
    int frameWidth_ = 0, frameHeight_ = 0;
    std::vector<unsigned char> frameData_;
    unsigned int frameTexture_ = 0;
    PhotoLoader loader_;
    double quad_[8] = {};
    double texCoords_[8] = {};
    QString cacheDir_;
    float mouseX_ = 0.0f, mouseY_ = 0.0f;
    double halfWidth_ = 0.0, halfHeight_ = 0.0;
    bool needsRedraw_ = false;
    int pendingClick_ = -1;
    int clickCount_ = 0;
    Photo* clickedPhoto_ = nullptr;
    Photo* hoveredPhoto_ = nullptr;
    int hoveredIndex_ = 0;
    int hoveredCount_ = 0;
    float fanFactor_ = 0.0f;
    bool fanned_ = false;
    BBox2D fanRegion_;
    std::string clientName_;
    OffsetFinder offsetFinder_;
};
