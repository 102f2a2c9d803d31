// Paints photos as textured squares with fixed-function OpenGL and works out hover, click and fan
// state while painting. mouseEvent merely stores the position and a pending click; the next draw
// tests them against the icons as drawPhoto places them. After its passes draw either shows the
// single photo hit or lets fanOut spread a stack, and tick then moves the factor that scales the
// fan offsets. The photo list comes from the loader, whose worker draw starts and stops. Drawing
// and destruction both need the OpenGL context to be current.
#define GL_GLEXT_PROTOTYPES 1
#include "photos/PhotoDrawable.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "photos/Locr.h"
#include "render/DispManager.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr float kStep = 0.2f;
const int kOutline[5] = {0, 1, 2, 3, 0};

}  // namespace

PhotoDrawable::PhotoDrawable(PhotoClient* client) : loader_(client) {
    // Called when the loader removes a photo that still owns a cell. The cache may not exist yet,
    // since createTextureCache makes it later, hence the test.
    loader_.setSlotFreer([this](int slot) {
        if (textureCache_) textureCache_->release(slot);
    });
    loader_.start();
}

PhotoDrawable::~PhotoDrawable() {
    if (frameTexture_ != 0) glDeleteTextures(1, &frameTexture_);
    if (textureCache_) textureCache_->reset();
}

void PhotoDrawable::setIconSize(double width, double height) {
    halfWidth_ = width / 2.0;
    halfHeight_ = height / 2.0;
    // The corners run from the lower left anticlockwise; texCoords_ and kOutline count them in the
    // same order.
    const double corners[8] = {-halfWidth_, -halfHeight_, halfWidth_,  -halfHeight_,
                               halfWidth_,  halfHeight_,  -halfWidth_, halfHeight_};
    std::copy(std::begin(corners), std::end(corners), quad_);
}

void PhotoDrawable::setFrameImage(const unsigned char* rgb, int width, int height) {
    frameData_.clear();
    frameWidth_ = frameHeight_ = 0;
    if (!rgb || width <= 0 || height <= 0) return;
    frameData_.assign(rgb, rgb + std::size_t(width) * std::size_t(height) * 3);
    frameWidth_ = width;
    frameHeight_ = height;
}

void PhotoDrawable::createTextureCache(int size, int tileSize) {
    if (textureCache_) return;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // If the query yields nothing, largest stays 0 and the wanted size is used as it is.
    if (largest > 0) size = std::min(size, int(largest));
    textureCache_ = std::make_unique<PhotoTextureCache>();
    textureCache_->setup(size, size, tileSize, tileSize);
}

void PhotoDrawable::setClientName(const std::string& name) {
    clientName_ = name;
    Locr::instance()->setClientName(name);
}

void PhotoDrawable::setCacheDir(const QString& folder) {
    cacheDir_ = folder;
    loader_.setCacheDir(folder);
}

void PhotoDrawable::setRequestGrid(const BBox2D& lonLat, int columns, int rows) {
    loader_.setRequestGrid(lonLat, columns, rows);
}

double PhotoDrawable::cameraHeight() const { return dispManager ? dispManager->camera.EyePos.z : 0.0; }

void PhotoDrawable::setVisibleArea(const BBox2D& lonLat) {
    // Above the load distance the last area stays in force, so a far zoom out does not request a
    // huge area.
    if (loadDistance >= cameraHeight()) loader_.setArea(lonLat);
}

void PhotoDrawable::tick() {
    if (loadDistance < cameraHeight()) return;
    // Opening or closing the fan takes five ticks from end to end. When closing, the photos glide
    // back because their offsets are kept until the next fanOut.
    fanFactor_ = fanned_ ? std::min(1.0f, fanFactor_ + kStep) : std::max(0.0f, fanFactor_ - kStep);
    loader_.mergeFresh();
    // Both are read, so the loader's flag is cleared whatever the other says.
    const bool changed = loader_.takeChanged();
    if (changed || needsRedraw_) GeoObjectManager::instance()->redraw2D = true;
}

void PhotoDrawable::mouseEvent(float x, float y, int type) {
    mouseX_ = x;
    mouseY_ = y;
    if (type == 0) {
        // closeFan clears just the flag. The fan factor is still above 0 for a few ticks, so the
        // next draw can find the clicked photo at its fanned place. The 3 stored here marks a
        // click that waits for draw; it is not the event type 3, which cancels such a click.
        closeFan();
        pendingClick_ = 3;
    } else if (type == 3) {
        closeFan();
        pendingClick_ = -1;
    }
    if (fanned_ && !fanRegion_.contains(P2D(x, y))) closeFan();
}

void PhotoDrawable::updateIconSize() {
    if (!dispManager) return;
    const Camera& camera = dispManager->camera;
    const int H = int(camera.yRes);
    if (H <= 0) return;
    // Map units per screen pixel. With fovY 45, height 500 and 1000 rows this is 1 * 500 * 2 /
    // 1000 = 1, so a frame 60 pixels wide gives an icon width of 60. As the value grows with the
    // height, icons keep their size on the screen.
    const double perPixel = std::tan(double(camera.fovY) * kPi / 180.0) * camera.EyePos.z * 2.0 / H;
    setIconSize(frameWidth_ * perPixel, frameHeight_ * perPixel);
}

void PhotoDrawable::createFrameTexture() {
    if (frameData_.empty()) return;
    // The quad's texture origin is its lower left corner: the bottom row first.
    std::vector<unsigned char> rows(frameData_.size());
    const std::size_t stride = std::size_t(frameWidth_) * 3;
    for (int y = 0; y < frameHeight_; ++y)
        std::copy_n(frameData_.begin() + std::ptrdiff_t(std::size_t(frameHeight_ - 1 - y) * stride), stride,
                    rows.begin() + std::ptrdiff_t(std::size_t(y) * stride));
    frameTexture_ = PhotoTextureCache::createTexture(frameWidth_, frameHeight_, rows.data());
    // The pixels are in the texture now. Width and height stay set, because updateIconSize needs
    // them at each draw.
    frameData_.clear();
    frameData_.shrink_to_fit();
}

// The icon square: its four corners with their texture coordinates, or the
// outline's five (indices into the corners).
void PhotoDrawable::drawQuad(unsigned int mode, const int* indices) const {
    glBegin(mode);
    for (int i = 0; i < (indices ? 5 : 4); ++i) {
        const int c = indices ? indices[i] : i;
        glTexCoord2d(texCoords_[2 * c], texCoords_[2 * c + 1]);
        glVertex2d(quad_[2 * c], quad_[2 * c + 1]);
    }
    glEnd();
}

void PhotoDrawable::resetTexCoords() {
    const double coords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    std::copy(std::begin(coords), std::end(coords), texCoords_);
}

void PhotoDrawable::releaseSlot(Photo* photo) {
    const int slot = photo->textureSlot();
    if (slot < 0) return;
    // The photo forgets its cell before the cache gets it back, so it cannot go on showing a cell
    // that is given to another photo.
    photo->setTextureSlot(-1);
    if (textureCache_) textureCache_->release(slot);
}

void PhotoDrawable::draw() {
    if (!enabled || !visible) {
        // Hidden and disabled layers both stop the worker, but a merely hidden one keeps its
        // cells. A disabled layer empties the cache, so the slot numbers in the photos must be
        // reset with it.
        loader_.requestStop();
        if (!enabled) {
            if (textureCache_) textureCache_->reset();
            loader_.withPhotos([](std::vector<Photo*>& photos) {
                for (Photo* p : photos) p->setTextureSlot(-1);
            });
        }
        return;
    }
    // Restarts a worker that an earlier hidden or disabled frame has ended; it does nothing while
    // one runs.
    loader_.start();
    // Without a cache the count is 0, and the loader then fetches no thumbnails.
    loader_.setFreeTextureSlots(textureCache_ ? textureCache_->cells() - textureCache_->used() : 0);
    needsRedraw_ = false;
    const double height = cameraHeight();
    if (height > loadDistance) return;
    const bool iconMode = height > iconDistance;
    loader_.mergeFresh();
    bool any = false;
    loader_.withPhotos([&](std::vector<Photo*>& photos) { any = !photos.empty(); });
    if (!any) return;

    updateIconSize();
    if (frameTexture_ == 0) createFrameTexture();
    // Saves the state changed below. The texture matrix is not part of it and is pushed
    // separately.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, frameTexture_);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // The map's tiles leave a texture matrix behind.
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    // drawPhoto left the last thumbnail's cell coordinates here in the previous frame; the frame
    // picture needs the whole texture.
    resetTexCoords();
    glColor4f(1, 1, 1, 1);
    // Hits are counted anew per frame over the thumbnail passes, so the decisions after them rest
    // on this frame's positions.
    clickCount_ = 0;
    hoveredCount_ = 0;
    clickedPhoto_ = nullptr;
    hoveredPhoto_ = nullptr;
    hoveredIndex_ = 0;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    BBox2D visibleArea, requestedArea;
    loader_.copyAreas(visibleArea, requestedArea);

    // Photos that left the visible area give up their cells; those outside
    // the requested area too leave the layer (after the pass, which holds the
    // list's lock).
    std::vector<int> leaving;
    auto outside = [&](Photo* p, int index) {
        releaseSlot(p);
        if (!requestedArea.contains(P2D(p->lon, p->lat))) leaving.push_back(index);
    };
    loader_.withPhotos([&](std::vector<Photo*>& photos) {
        for (int i = 0; i < int(photos.size()); ++i) {
            Photo* p = photos[std::size_t(i)];
            if (p->isInactive()) continue;
            if (visibleArea.contains(P2D(p->lon, p->lat))) {
                // A photo without a cell gets the frame picture. The flag set here also keeps it
                // out of the later passes, so one that gains its cell in pass 2 is not painted
                // twice in this frame.
                if (p->textureSlot() < 0 || iconMode) {
                    drawPhoto(p, true, false);
                    p->drawnAsIcon = true;
                } else {
                    p->drawnAsIcon = false;
                }
            } else {
                outside(p, i);
            }
        }
    });
    // Passes 2 and 3: thumbnails, then the fanned photos on top.
    for (const bool fannedPass : {false, true}) {
        if (textureCache_) textureCache_->bind();
        loader_.withPhotos([&](std::vector<Photo*>& photos) {
            for (int i = 0; i < int(photos.size()); ++i) {
                Photo* p = photos[std::size_t(i)];
                if (p->isInactive()) continue;
                if (!visibleArea.contains(P2D(p->lon, p->lat))) {
                    if (!fannedPass) outside(p, i);
                    continue;
                }
                if (!fannedPass && textureCache_) p->uploadToTexture(*textureCache_);
                if (p->textureSlot() >= 0 && !p->drawnAsIcon && p->fanned == fannedPass)
                    drawPhoto(p, false, false);
            }
        });
    }
    // Painted once more so that the hovered photo lies on top of its neighbours. Its highlight
    // flag keeps it from being counted as a second hit.
    if (hoveredPhoto_) drawPhoto(hoveredPhoto_, false, true);
    glBindTexture(GL_TEXTURE_2D, 0);
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    // Passes 1 and 2 can both note the same photo, so the indices are made unique. Removal marks a
    // photo inactive and leaves it in its place, which keeps the remaining indices valid.
    std::sort(leaving.begin(), leaving.end());
    leaving.erase(std::unique(leaving.begin(), leaving.end()), leaving.end());
    for (int index : leaving) loader_.removePhoto(index);

    // One photo under the mouse is shown, several are fanned out. A click on a photo of an open
    // fan also ends here with one hit, as mouseEvent has closed the fan but its factor has not yet
    // run down.
    if (clickedPhoto_ && hoveredCount_ == 1) {
        emit sigShowPhoto(clickedPhoto_);
        clickedPhoto_ = nullptr;
        closeFan();
    } else if (clickedPhoto_ && hoveredCount_ > 1 && !fanned_) {
        fanOut();
    }
    if (fanned_) needsRedraw_ = true;
    // A click counts for one frame; left standing, it would fire again at the next draw.
    pendingClick_ = -1;
}

void PhotoDrawable::drawPhoto(Photo* photo, bool iconOnly, bool highlight) {
    const P2D p = photo->mapPosition();
    // The scale goes from 0.5 at rest to 1.5625 fully grown.
    const double s = photo->growth * 1.0625 + 0.5;
    if (!highlight) photo->clicked = photo->hovered = false;
    auto shown = [&] {
        // With an offset of 50 and a factor of 0.4 the photo stands 20 from its own place.
        return fanFactor_ > 0.0f
                   ? P2D(p.x + photo->fanOffsetX * fanFactor_, p.y + photo->fanOffsetY * fanFactor_)
                   : p;
    };
    bool animating = false;
    if (iconOnly) {
        animating = photo->shrink();
    } else if (textureCache_) {
        float u0, v0, u1, v1;
        if (textureCache_->texCoords(photo->textureSlot(), u0, v0, u1, v1)) {
            // The lower corners take v1 and the upper ones v0, because thumbnails are stored with
            // the top row first, whereas createFrameTexture has turned the frame's rows round.
            const double coords[8] = {u0, v1, u1, v1, u1, v0, u0, v0};
            std::copy(std::begin(coords), std::end(coords), texCoords_);
        }
        if (!highlight) {
            const P2D at = shown();
            // While the fan is open or moving, just its own photos react to the mouse; the faded
            // ones beneath are passed over.
            const bool candidate = fanFactor_ <= 0.0f || photo->fanned;
            // Half of the half size matches the icon at rest, scale 0.5. The hit area does not
            // grow with the icon.
            if (candidate && std::abs(mouseX_ - at.x) < halfWidth_ / 2.0 &&
                std::abs(mouseY_ - at.y) < halfHeight_ / 2.0) {
                if (pendingClick_ == 3) {
                    photo->clicked = true;
                    ++clickCount_;
                    clickedPhoto_ = photo;
                }
                photo->hovered = true;
                hoveredIndex_ = hoveredCount_;
                hoveredPhoto_ = photo;
                ++hoveredCount_;
                animating = photo->grow();
            } else {
                animating = photo->shrink();
            }
        }
    }
    if (animating) needsRedraw_ = true;
    // Photos outside the fan fade as it opens: at a factor of 0.6 they keep 0.4 of their opacity.
    const float alpha = photo->fanned ? 1.0f : 1.0f - fanFactor_;
    const P2D at = shown();
    glPushMatrix();
    glTranslated(at.x, at.y, 0.0);
    glScaled(s, s, 1.0);
    // Shadow, picture, outline.
    const double shadow = 0.2 * halfWidth_;
    glTranslated(shadow, -shadow, 0.0);
    glColor4f(0, 0, 0, 0.4f * alpha);
    glDisable(GL_TEXTURE_2D);
    drawQuad(GL_QUADS, nullptr);
    glEnable(GL_TEXTURE_2D);
    glTranslated(-shadow, shadow, 0.0);
    glColor4f(1, 1, 1, alpha);
    drawQuad(GL_QUADS, nullptr);
    // Red marks a stack. The count is the one reached so far, so the first photo hit is still
    // orange and the second turns red. In the highlight pass an index above 0 says that others
    // were hit before it.
    const bool red = (photo->hovered && hoveredCount_ > 1) || (highlight && hoveredIndex_ > 0);
    if (red)
        glColor4f(1.0f, 0.1f, 0.1f, 0.5f * alpha);
    else
        glColor4f(1.0f, 0.45f, 0.0f, 0.5f * alpha);
    glDisable(GL_TEXTURE_2D);
    drawQuad(GL_LINE_STRIP, kOutline);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    glPopMatrix();
}

void PhotoDrawable::fanOut() {
    std::vector<BBox2D> placed;
    fanRegion_ = BBox2D();
    const P2D click(mouseX_, mouseY_);
    bool haveSquare = false;
    BBox2D square;
    loader_.withPhotos([&](std::vector<Photo*>& photos) {
        for (Photo* photo : photos) {
            // The clicked marks come from drawPhoto in the frame just painted. Photos without one
            // lose what an earlier fan left in them.
            if (!photo->clicked) {
                photo->fanOffsetX = photo->fanOffsetY = 0.0;
                photo->fanned = false;
                continue;
            }
            const P2D p = photo->mapPosition();
            const BBox2D box(P2D(p.x - halfWidth_ / 2.0, p.y - halfHeight_ / 2.0),
                             P2D(p.x + halfWidth_ / 2.0, p.y + halfHeight_ / 2.0));
            if (!haveSquare) {
                // The square round the click that is handed to the offset finder as the area to
                // avoid. Half sizes of 10 and 8 give a square of 20 x 20, while a resting icon's
                // box measures 10 x 8.
                const double g = std::max(halfWidth_, halfHeight_);
                square = BBox2D(P2D(click.x - g, click.y - g), P2D(click.x + g, click.y + g));
                fanRegion_.add(square);
                haveSquare = true;
            }
            const P2D offset =
                offsetFinder_ ? offsetFinder_(click, &square, placed, box, 0.0) : P2D(0.0, 0.0);
            const BBox2D moved(P2D(box.min.x + offset.x, box.min.y + offset.y),
                               P2D(box.max.x + offset.x, box.max.y + offset.y));
            // Later photos are placed with regard to the boxes already set, so the order of the
            // list decides who gets which place. The region grows along, and mouseEvent closes the
            // fan once the mouse leaves it.
            placed.push_back(moved);
            fanRegion_.add(moved);
            photo->fanOffsetX = offset.x;
            photo->fanOffsetY = offset.y;
            photo->fanned = true;
        }
    });
    fanned_ = true;
}
