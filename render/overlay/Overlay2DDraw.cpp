/*
 * Draws the 2D view's overlays in a fixed order, grid, scale bar, marker, 3D camera symbol, so
 * that later ones lie over earlier ones. Grid and bar are asked to draw even without a display;
 * marker and symbol need one for its camera and its image textures. Both are textured quads in
 * local 2D map coordinates, drawn between overlayBlending and restoreDepth. The built-in marker
 * texture is made on first use and belongs to the GL context current at that moment.
 */
#include "render/overlay/Overlay2DDraw.h"

#include <GL/gl.h>

#include <QOpenGLContext>

#include <cmath>
#include <vector>

#include "coords/CoordManager.h"
#include "render/Camera.h"
#include "render/DispManager.h"
#include "render/DisplayTexture.h"
#include "render/overlay/CoordGrid.h"
#include "render/overlay/ScaleInfo.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kCrossSize = 128;

// The local static is constructed on the first call, so a source can be installed even while other
// static objects are still being set up.
Overlay2DDraw::Camera3DSource& camera3DSource() {
    static Overlay2DDraw::Camera3DSource source;
    return source;
}

// The quad of marker and symbol at z = 1, texture (0, 0) at the lower left.
void texturedQuad(double x, double y, double h) {
    glBegin(GL_QUADS);
    glTexCoord2d(0.0, 0.0);
    glVertex3d(x - h, y - h, 1.0);
    glTexCoord2d(0.0, 1.0);
    glVertex3d(x - h, y + h, 1.0);
    glTexCoord2d(1.0, 1.0);
    glVertex3d(x + h, y + h, 1.0);
    glTexCoord2d(1.0, 0.0);
    glVertex3d(x + h, y - h, 1.0);
    glEnd();
}

// Depth testing goes off so that what was drawn before cannot hide the quads. Both callers pair
// this with restoreDepth, on their failure paths too.
void overlayBlending() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
}

void restoreDepth() {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace

void Overlay2DDraw::setCamera3DSource(Camera3DSource source) { camera3DSource() = std::move(source); }

Overlay2DDraw::Overlay2DDraw(CoordGrid* grid, ScaleInfo* bar) : grid_(grid), bar_(bar) {}

// A texture name means something only in its own context; in another one the same number could
// belong to a different texture.
Overlay2DDraw::~Overlay2DDraw() {
    // The texture can only go with its context current.
    if (defaultMarkerTexture != 0 && QOpenGLContext::currentContext() == markerContext_) releaseGL();
}

// Zeroing the name makes a second call do nothing and lets bindMarkerTexture build the texture
// again, possibly in a new context.
void Overlay2DDraw::releaseGL() {
    if (defaultMarkerTexture != 0) glDeleteTextures(1, &defaultMarkerTexture);
    defaultMarkerTexture = 0;
    markerContext_ = nullptr;
}

// Null becomes an empty string here because a std::string cannot be assigned from a null pointer.
void Overlay2DDraw::setMarkerImage(const char* file) { markerImage = file ? file : ""; }

void Overlay2DDraw::setOverlayImage(const char* file) { cameraSymbolImage = file ? file : ""; }

// Leaves the marker's texture bound, or returns false when there is nothing to draw with. A named
// image that cannot be set up does not fall back to the cross: the marker is then left out.
bool Overlay2DDraw::bindMarkerTexture() {
    if (!markerImage.empty()) {
        DisplayTexture* texture =
            dispManager ? dispManager->setupTextureFile(markerImage.c_str(), 0, nullptr) : nullptr;
        return texture && texture->bind(-1);
    }
    if (defaultMarkerTexture == 0) {
        // A black cross 9 pixels wide through the centre, 200 of 255 opaque.
        std::vector<unsigned char> pixels(static_cast<size_t>(kCrossSize) * kCrossSize * 4, 0);
        for (int r = 0; r < kCrossSize; ++r) {
            for (int c = 0; c < kCrossSize; ++c) {
                if (std::abs(c - 63) < 5 || std::abs(r - 63) < 5)
                    pixels[(static_cast<size_t>(r) * kCrossSize + c) * 4 + 3] = 200;
            }
        }
        glGenTextures(1, &defaultMarkerTexture);
        if (defaultMarkerTexture == 0) return false;
        markerContext_ = QOpenGLContext::currentContext();
        glBindTexture(GL_TEXTURE_2D, defaultMarkerTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // GL's default minifying filter reads mipmaps. None are uploaded, so without this line the
        // texture would be incomplete and not applied.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        const float border[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kCrossSize, kCrossSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        return true;
    }
    glBindTexture(GL_TEXTURE_2D, defaultMarkerTexture);
    return true;
}

void Overlay2DDraw::drawMarker(double h) {
    overlayBlending();
    if (!bindMarkerTexture()) {
        glDisable(GL_TEXTURE_2D);
        restoreDepth();
        return;
    }
    const float c = markerHighlighted ? 0.0f : 1.0f;
    glColor3f(1.0f, c, c);
    texturedQuad(markerX, markerY, h);
    restoreDepth();
}

void Overlay2DDraw::drawCameraSymbol(double h) {
    // Calling an empty std::function throws, hence the test before the call.
    const Camera* camera3D = camera3DSource() ? camera3DSource()() : nullptr;
    if (!camera3D || !dispManager) return;
    DisplayTexture* texture = dispManager->setupTextureFile(cameraSymbolImage.c_str(), 0, nullptr);
    if (!texture) return;
    V3D d = camera3D->Poi - camera3D->EyePos;
    d.z = 0.0;
    double heading = std::atan2(d.x, d.y) * 180.0 / kPi;  // 0 north, positive towards east
    if (heading < 0.0) heading += 360.0;
    const CoordManager* cm = CoordManager::instance();
    // The 3D and the 2D model have their own coordinates, so the eye position passes from one to
    // the other through geographic ones.
    const P2D geo = cm->convert3DToGeo(camera3D->EyePos.x, camera3D->EyePos.y);
    const P2D position = cm->convertGeoTo2D(geo.x, geo.y, true);

    overlayBlending();
    if (!texture->bind(-1)) {
        glDisable(GL_TEXTURE_2D);
        restoreDepth();
        return;
    }
    // No colour of its own: the symbol takes the colour left current.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslated(position.x, position.y, 0.0);
    // glRotated turns counterclockwise, the heading counts clockwise. Looking west, d = (-1, 0)
    // gives -90, so heading 270 and a turn of 90, which swings the image's top from north to west.
    glRotated(360.0 - heading, 0.0, 0.0, 1.0);
    texturedQuad(0.0, 0.0, h);
    glPopMatrix();
    restoreDepth();
}

void Overlay2DDraw::draw() {
    if (!visible) return;
    CoordGrid* grid = grid_ ? grid_ : CoordGrid::instance();
    ScaleInfo* bar = bar_ ? bar_ : ScaleInfo::instance();
    grid->draw(dispManager);
    bar->draw(dispManager);
    if (!dispManager) return;
    const Camera& camera = dispManager->camera;
    // The visible map height grows with the eye height too, so the ratio of the two, the size on
    // the screen, stays constant. At 3 degrees and eye height 1000, h is about 52.4 map units.
    const double h = std::tan(markerAngle * kPi / 180.0) * camera.EyePos.z;
    if (markerVisible) drawMarker(h);
    if (cameraSymbolVisible && !cameraSymbolImage.empty()) drawCameraSymbol(h);
}
