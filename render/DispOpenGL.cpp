// Carries out the frame of a display with fixed-function OpenGL and adds picking, read-back,
// textures and a version query. display() runs one pass, or two in stereo, and each pass clears
// the buffers, sets the matrices, then lights, fog and texturing before the groups are drawn.
// pick() is an ordinary display() in selection mode: drawables are first drawn under their list
// index as name, the nearest name wins, and the normal frame follows. Loaded textures are shared
// by name through textureDataList and deleted with the display. The macro below has to precede the
// GL headers, which declare the extension functions only when it is set.
#define GL_GLEXT_PROTOTYPES 1
#include "render/DispOpenGL.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <new>

#include "geometry/core/KexError.h"
#include "geometry/core/NumberText.h"
#include "render/DisplayTexture.h"
#include "render/DrawableObject.h"
#include "render/GLFormat.h"
#include "render/Light.h"
#include "render/PixelReadback.h"

namespace {

constexpr int kMaxTextureName = 199;

// The winning name of every name-stack level: the hit record with the
// smallest minimum depth (the earlier record on a tie).
void evaluateHits(const GLuint* buffer, int bufferSize, int hitCount, int names[32]) {
    float bestDepth[32];
    std::fill(bestDepth, bestDepth + 32, 1e21f);
    std::fill(names, names + 32, -1);
    // A hit record is the number of names, the smallest depth, the largest depth and then the
    // names, so a record with 2 names takes 5 entries. A record that would run past the buffer
    // ends the walk.
    int at = 0;
    for (int hit = 0; hit < hitCount; ++hit) {
        if (at + 3 > bufferSize) break;
        const int count = static_cast<int>(buffer[at]);
        // OpenGL stores depths as unsigned integers scaled to 32 bits, so this factor maps them to
        // 0 to 2; only their order matters here.
        const float depth = static_cast<float>(buffer[at + 1]) * (1.0f / 2147483648.0f);
        const int first = at + 3;
        if (count < 0 || first + count > bufferSize) break;
        // Levels are judged separately. If a record with name 3 has depth 0.2 and one with names 5
        // and 7 has depth 0.4, the result is 3 at level 0 and 7 at level 1.
        for (int level = 0; level < count && level < 32; ++level) {
            if (bestDepth[level] > depth) {
                bestDepth[level] = depth;
                names[level] = static_cast<int>(buffer[first + level]);
            }
        }
        at = first + count;
    }
}

}  // namespace

// ----------------------------------------------------------- state observer

void GLStateManagement::saveState() { glPushAttrib(GL_ALL_ATTRIB_BITS); }

// Must match one saveState() each time, as the attribute stack has a limited depth. The matrices
// themselves are not part of the saved attributes.
void GLStateManagement::restoreState() { glPopAttrib(); }

// ------------------------------------------------------------------ display

DispOpenGL::DispOpenGL(int tag) : DispManager(tag) { initDefaults(); }

DispOpenGL::DispOpenGL(const Camera& cam, int tag) : DispManager(cam, tag) { initDefaults(); }

// Called by both constructors after the base is built. The observer has to exist before the first
// addDrawable(), which passes it to new groups; the base destructor deletes it.
void DispOpenGL::initDefaults() {
    fogMode = GL_LINEAR;
    fogHint = GL_DONT_CARE;
    magFilter = GL_LINEAR;
    minFilter = GL_LINEAR;
    queueObserver = new GLStateManagement;
}

// Textures go whatever references were added to them, so pointers from setupTextureFile() end with
// the display. The view's context must be current here.
DispOpenGL::~DispOpenGL() {
    for (DisplayTexture* t : textureDataList) delete t;
    textureDataList.clear();
}

void DispOpenGL::flush() { glFlush(); }

void DispOpenGL::swapBuffers() {
    if (!doubleBuffered) {
        std::cerr << "Does not make sense: doubleBuffering = " << 0 << std::endl;
        return;
    }
    if (swapCallback) swapCallback();
}

void DispOpenGL::display() {
    // Cleared before drawing, so that a redraw requested during the frame is still pending
    // afterwards.
    redrawRequested = false;
    // Walks by index and reads the size anew each time, so an initGL() that adds to the list does
    // not invalidate the loop.
    for (std::size_t i = 0; i < initEachDisplayList.size(); ++i) initEachDisplayList[i]->initGL();
    // The GL widgets have no quad-buffered stereo: both eyes render into the
    // one colour buffer, the right eye last.
    if (stereo) renderPass(0);
    renderPass(1);
    flush();
    if (doubleBuffered) swapBuffers();
}

// A negative x picks at the cursor. The winning name is an index into the collected drawables,
// which are gathered again in the same order to turn it back into a pointer; null means that
// nothing was hit.
DrawableObject* DispOpenGL::pick(double x, double y) {
    pickX = x;
    pickY = y;
    selectionMode = true;
    display();
    selectionMode = false;
    if (names[0] == -1) return nullptr;
    collectDrawables();
    if (names[0] < 0 || names[0] >= static_cast<int>(allDrawables.size())) return nullptr;
    return allDrawables[static_cast<std::size_t>(names[0])];
}

void DispOpenGL::resetPassState() {
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_LOGIC_OP);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DITHER);
    if (backfaceCulling) {
        glCullFace(GL_BACK);
        glEnable(GL_CULL_FACE);
    }
    if (depthTest) {
        // With less-or-equal, a surface drawn again at the same depth still shows, as happens when
        // the frame follows the depth drawing of a selection.
        glDepthFunc(GL_LEQUAL);
        glClearDepth(1.0);
        glEnable(GL_DEPTH_TEST);
    }
    // The clear uses alpha 0 whatever alpha backgroundColour holds. It happens in each pass, so in
    // stereo the second eye starts from an empty picture.
    glClearColor(backgroundColour.r, backgroundColour.g, backgroundColour.b, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void DispOpenGL::setupProjection(int eye) {
    // The camera's resolution is taken over in every pass, so changing it directly is enough to
    // change the window size and the aspect.
    windowWidth = static_cast<int>(camera.xRes);
    windowHeight = static_cast<int>(camera.yRes);
    setTileRect(0, windowWidth, 0, windowHeight, windowWidth, windowHeight);
    if (windowWidth >= 1 && windowHeight >= 1) {
        if (viewportWidth < 1 || viewportHeight < 1) {
            viewportWidth = windowWidth;
            viewportHeight = windowHeight;
        }
    } else {
        // Without a usable resolution a 500 by 500 view stands in, which also keeps the aspect
        // below from dividing by zero.
        windowWidth = windowHeight = 500;
        viewportX = viewportY = 0;
        viewportWidth = viewportHeight = 500;
    }
    // A camera window narrows the frustum; the picture still fills the viewport.
    glViewport(0, 0, viewportWidth, viewportHeight);

    const double aspect = static_cast<float>(windowWidth) / static_cast<float>(windowHeight) * aspectFactor;
    double nearDistance, farDistance;
    projectionDepthRange(nearDistance, farDistance);
    P3D eyePos, poi;
    passEye(eye, eyePos, poi);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eyePos.x, eyePos.y, eyePos.z, poi.x, poi.y, poi.z, camera.up.x, camera.up.y, camera.up.z);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (selectionMode) {
        // The order is fixed by OpenGL: the buffer must be set before selection mode is entered,
        // and glInitNames() is ignored outside that mode. The pick matrix then has to be
        // multiplied in before the projection, so that it narrows the view to pickSize pixels
        // around the pick position.
        glSelectBuffer(512, selectionBuffer);
        glRenderMode(GL_SELECT);
        glInitNames();
        const int cx = static_cast<int>(pickX < 0.0 ? cursorX : pickX);
        const int cy = static_cast<int>(pickX < 0.0 ? cursorY : pickY);
        GLint viewport[4] = {0, 0, viewportWidth, viewportHeight};
        // Positions count from the top of the window, OpenGL rows from the bottom, hence the
        // subtraction.
        gluPickMatrix(cx, viewportHeight - cy, pickSize, pickSize, viewport);
    }
    if (!camera.hasWindow || camera.distance <= 0.0f) {
        // gluPerspective() wants the full vertical angle and fovY is half of it: 20 gives an
        // opening of 40 degrees.
        gluPerspective(2.0 * camera.fovY, aspect, nearDistance, farDistance);
    } else {
        // The window's edges apply at camera.distance and glFrustum() wants them on the near
        // plane, so similar triangles scale them. At distance 10 and near 0.1 the factor is 0.01,
        // and an edge at 2 moves to 0.02.
        const double k = nearDistance / camera.distance;
        glFrustum(k * camera.window[0], k * camera.window[2], k * camera.window[1], k * camera.window[3],
                  nearDistance, farDistance);
    }
    // Left in model-view mode, so that matrix calls of the lights and drawables do not alter the
    // projection.
    glMatrixMode(GL_MODELVIEW);
}

void DispOpenGL::applyLighting(const RenderMode& mode) {
    lightingOn = mode.lightingOn();
    if (!lightingOn) {
        glDisable(GL_LIGHTING);
        return;
    }
    glEnable(GL_LIGHTING);
    // Normals are used at the length they are given, so a drawable has to supply unit normals or
    // enable this itself.
    glDisable(GL_NORMALIZE);
    GLint maxLights = 8;
    glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
    // Lights of an earlier frame that are gone now stay off.
    for (GLint i = 0; i < maxLights; ++i) glDisable(GL_LIGHT0 + i);

    const bool withHeadlight = useHeadlight && headlight;
    // The headlight takes unit 0 and counts against the limit. With 8 units, a headlight and 10
    // lights, this gives 8, then 7 after the decrement, so lights 0 to 6 go to units 1 to 7.
    int used =
        std::min(static_cast<int>(maxLights), static_cast<int>(lights.size()) + (withHeadlight ? 1 : 0));
    int first = 0;
    auto placeAtEye = [this](Light* light) {
        // Uses the unshifted eye of the camera, so lights that follow it stand in the same place
        // for both stereo passes. The fourth coordinate of 1 makes the light positional.
        if (!light->followsEye) return;
        light->position[0] = static_cast<float>(camera.EyePos.x);
        light->position[1] = static_cast<float>(camera.EyePos.y);
        light->position[2] = static_cast<float>(camera.EyePos.z);
        light->position[3] = 1.0f;
    };
    if (withHeadlight) {
        placeAtEye(headlight);
        headlight->apply(GL_LIGHT0);
        first = 1;
        --used;
    }
    for (int i = 0; i < used; ++i) {
        Light* light = lights[static_cast<std::size_t>(i)];
        // A null entry still uses up its unit, which simply stays off.
        if (!light) continue;
        placeAtEye(light);
        light->apply(GL_LIGHT0 + first + i);
    }
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, &ambientLight_.r);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL,
                  separateSpecular_ ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, twoSidedLighting_ ? GL_TRUE : GL_FALSE);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, localViewer_ ? GL_TRUE : GL_FALSE);
}

void DispOpenGL::applyFog() {
    if (!fogOn) {
        glDisable(GL_FOG);
        return;
    }
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, static_cast<GLint>(fogMode));
    glFogf(GL_FOG_DENSITY, fogDensity);
    glFogf(GL_FOG_START, fogStart);
    glFogf(GL_FOG_END, fogEnd);
    const GLfloat colour[4] = {fogColour.r, fogColour.g, fogColour.b, 1.0f};
    glFogfv(GL_FOG_COLOR, colour);
    glHint(GL_FOG_HINT, fogHint);
}

void DispOpenGL::applyTexturing(const RenderMode& mode) {
    // A textured mode also sets texturing, and that flag keeps this branch taken in later passes
    // until it is cleared, for instance by setupTextureFile() with a null name.
    if (mode.textured || texturing) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magFilter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_TEXTURE_2D);
        texturing = true;
        // Rows are packed without padding: an RGB row of 3 pixels takes 9 bytes, where the default
        // alignment of 4 would make it 12.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    } else {
        glDisable(GL_TEXTURE_2D);
        texturing = false;
    }
}

void DispOpenGL::drawForSelection(DrawableObject* d) {
    // Culling is left to the callers, which test isCulled() before coming here.
    if (!d->pickable || !d->visible) return;
    d->preDraw();
    d->draw();
    d->postDraw();
}

void DispOpenGL::processSelection(int eye) {
    collectDrawables();
    // Drawables that are skipped still use up their index, so a name remains a valid position in
    // allDrawables.
    for (std::size_t g = 0; g < allDrawables.size(); ++g) {
        DrawableObject* d = allDrawables[g];
        if (d->isCulled()) continue;
        glPushName(static_cast<GLuint>(g));
        drawForSelection(d);
        glPopName();
    }
    // Leaving selection mode returns the number of hit records, or -1 when the buffer overflowed;
    // an overflow is thus treated as no hit.
    const int hits = glRenderMode(GL_RENDER);
    std::fill(std::begin(names), std::end(names), -1);
    if (hits >= 1) evaluateHits(selectionBuffer, 512, hits, names);

    // The hit point is read at the pick position from the depth of the scene.
    const int cx = static_cast<int>(pickX < 0.0 ? cursorX : pickX);
    const int cy = static_cast<int>(pickX < 0.0 ? cursorY : pickY);
    // Has to be cleared before setupProjection(), which would otherwise enter selection mode
    // again. It also keeps further frames of the same display() from repeating the selection.
    selectionMode = false;
    // The frame that follows is drawn without the pick matrix.
    setupProjection(eye);
    applyTexturing(passRenderMode);
    if (hits < 1) return;
    // Selection mode writes no pixels or depths, so the pickable drawables are drawn once more to
    // give the depth buffer something to read at the pick position.
    for (DrawableObject* d : allDrawables)
        if (!d->isCulled()) drawForSelection(d);
    if (names[0] >= 0 && names[0] < static_cast<int>(allDrawables.size())) {
        const P3D p = worldPointAt(cx, cy);
        allDrawables[static_cast<std::size_t>(names[0])]->setHitPoint(p.x, p.y, p.z);
    }
}

P3D DispOpenGL::worldPointAtCursor() { return worldPointAt(cursorX, cursorY); }

// Reverses the projection for one pixel, using the matrices, viewport and depth buffer as they are
// at the call; the scene must therefore have been drawn with them. Where nothing was drawn the
// cleared depth of 1 gives a point on the far plane.
P3D DispOpenGL::worldPointAt(int x, int yFromTop) {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int windowY = viewportHeight - yFromTop;
    GLdouble modelview[16], projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    GLfloat bias = 0.0f, scale = 1.0f;
    glGetFloatv(GL_DEPTH_BIAS, &bias);
    glGetFloatv(GL_DEPTH_SCALE, &scale);
    GLfloat depth = 1.0f;
    {
        TightPacking packing;
        glReadPixels(x, windowY, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    }
    const double windowZ = (scale != 0.0f ? depth / scale : depth) - bias;
    GLdouble wx = 0.0, wy = 0.0, wz = 0.0;
    gluUnProject(x, windowY, windowZ, modelview, projection, viewport, &wx, &wy, &wz);
    return P3D(wx, wy, wz);
}

// ---------------------------------------------------------------- read-back

std::unique_ptr<RawImage> DispOpenGL::getImage() {
    return getSubImage(viewportX, viewportY, viewportWidth, viewportHeight);
}

std::unique_ptr<RawImage> DispOpenGL::getSubImage(int x, int y, int width, int height) {
    std::unique_ptr<RawImage> image(new (std::nothrow) RawImage);
    if (image && width > 0 && height > 0) {
        try {
            // Widened before multiplying, so a large picture does not overflow int: 640 by 480
            // needs 921600 bytes. Lack of memory ends in the same error report and null result as
            // an empty size.
            image->pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3u);
        } catch (const std::bad_alloc&) {
            image.reset();
        }
    } else {
        image.reset();
    }
    if (!image) {
        KexError(4, "DispOpenGL::getSubImage()", "glReadPixels failed");
        return nullptr;
    }
    image->channels = 3;
    image->width = width;
    image->height = height;

    // With a framebuffer object bound (widgets, offscreen targets) the picture
    // is in its colour attachment; a window's back buffer otherwise.
    GLint framebuffer = 0, previousReadBuffer = GL_BACK;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &framebuffer);
    // Remembered so that the read buffer can be put back before either return below.
    glGetIntegerv(GL_READ_BUFFER, &previousReadBuffer);
    glReadBuffer(framebuffer != 0 ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    const bool read = readPixelsRGB(x, y, width, height, image->pixels.data());
    glReadBuffer(static_cast<GLenum>(previousReadBuffer));
    if (!read) {
        KexError(4, "DispOpenGL::getSubImage()", "glReadPixels failed");
        return nullptr;
    }

    const std::size_t row = static_cast<std::size_t>(width) * 3u;
    unsigned char* data = image->pixels.data();
    // OpenGL delivers the bottom row first, so rows are swapped end for end. With 5 rows, 0 trades
    // with 4 and 1 with 3, while the middle one stays.
    for (int i = 0; i < height / 2; ++i)
        std::swap_ranges(data + i * row, data + (i + 1) * row, data + (height - 1 - i) * row);
    return image;
}

// ----------------------------------------------------------------- textures

DisplayTexture* DispOpenGL::setupTextureFile(const char* fileName, int mode, const float* borderColour) {
    // A null name switches texturing off and returns null, without unloading anything.
    if (!fileName) {
        glDisable(GL_TEXTURE_2D);
        texturing = false;
        return nullptr;
    }
    const std::string name = std::string(fileName).substr(0, kMaxTextureName);
    for (DisplayTexture* t : textureDataList) {
        // A texture already in the list is returned as it was loaded; the mode and border colour
        // of this request are not applied to it.
        if (name == t->textureName()) {
            t->addReference();
            return t;
        }
    }
    const DisplayTextureFactory& factory = displayTextureFactory();
    DisplayTexture* texture = nullptr;
    if (isTexturePyramidName(fileName)) {
        if (!factory.loadPyramid) {
            KexError(4, "DispOpenGL::setupTextureFile", "no loader for texture pyramids: %s", fileName);
            return nullptr;
        }
        TexturePyramidRequest request;
        applyTextureSettings(request, fileName, mode);
        request.textureFolder = textureFolder;
        texture = factory.loadPyramid(*this, request);
        if (!texture) return nullptr;
    } else {
        // Folder and name are joined as they stand, so textureFolder has to end with its
        // separator.
        const std::string path = textureFolder.empty() ? std::string(fileName) : textureFolder + fileName;
        std::unique_ptr<RawImage> picture = readDisplayPicture(path.c_str());
        if (!picture) {
            KexError(1, "DispOpenGL::setupTextureFile", "file %s not found", fileName);
            return nullptr;
        }
        if (!factory.uploadImage) {
            KexError(4, "DispOpenGL::setupTextureFile", "no texture factory for %s", fileName);
            return nullptr;
        }
        TextureUpload upload;
        applyTextureSettings(upload, name, mode);
        upload.borderColour = borderColour;
        prepareTexturePixels(*picture, mode, upload);
        // The decoded picture is freed before the upload, so the upload data must not refer to its
        // pixels.
        picture.reset();
        texture = factory.uploadImage(upload);
        if (!texture) return nullptr;
        glEnable(GL_TEXTURE_2D);
        texturing = true;
    }
    // Reached only on success, so a failed name is tried again at the next request.
    textureDataList.push_back(texture);
    return texture;
}

void DispOpenGL::applyTextureSettings(TextureSettings& settings, const std::string& name, int mode) const {
    settings.name = name;
    settings.mode = mode;
    settings.wrapMode = GL_CLAMP;
    settings.magFilter = magFilter;
    settings.minFilter = minFilter;
    settings.mipMapping = mipMapping;
}

// Textures take the filters current at loading; this passes a later change of the minifying filter
// on to those already loaded. The magnifying filter is not passed on.
void DispOpenGL::applyMinFilterToTextures() {
    for (DisplayTexture* t : textureDataList) t->setMinFilter(minFilter);
}

// The trilinear flag chooses between the two mipmap filters. Turning mipmaps off leaves the flag
// alone, so turning them on again restores the earlier choice.
void DispOpenGL::setMipMapping(bool on) {
    if (on) {
        magFilter = GL_LINEAR;
        if (trilinear) {
            minFilter = GL_LINEAR_MIPMAP_LINEAR;
            trilinear = true;
        } else {
            minFilter = GL_LINEAR_MIPMAP_NEAREST;
        }
        mipMapping = true;
    } else {
        minFilter = GL_LINEAR;
        mipMapping = false;
    }
    applyMinFilterToTextures();
}

// While mipmaps are off only the wish is recorded, and setMipMapping(true) applies it later.
void DispOpenGL::setTrilinearFiltering(bool on) {
    trilinear = on;
    if (mipMapping) {
        magFilter = GL_LINEAR;
        minFilter = on ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
    }
    applyMinFilterToTextures();
}

// ------------------------------------------------------------------ version

double parseOpenGLVersion(const char* versionText) {
    if (!versionText) return 0.0;
    // Reads at most 200 characters, then keeps the leading digits with a single dot: "4.6.0 Core"
    // stops at the second dot and yields 4.6.
    std::string text(versionText, strnlen(versionText, 200));
    bool dotSeen = false;
    std::size_t end = 0;
    for (; end < text.size(); ++end) {
        const char c = text[end];
        if (c >= '0' && c <= '9') continue;
        if (c == '.' && !dotSeen) {
            dotSeen = true;
            continue;
        }
        break;
    }
    double value = 0.0;
    if (!kex::num::parseDouble(text.substr(0, end), value)) return 0.0;
    return value;
}

namespace {

std::string currentVersionText() {
    // Clears errors left by earlier calls, so that the check below reports on glGetString() alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    const GLubyte* text = glGetString(GL_VERSION);
    if (glGetError() != GL_NO_ERROR || !text) return {};
    return reinterpret_cast<const char*>(text);
}

}  // namespace

// Asks once through a probe context and remembers the answer. The fallback of 1.3 is not
// remembered, so a later call probes again after a failure.
double getOpenGLVersion() {
    static double cached = 0.0;
    if (cached > 0.0) return cached;
    std::string text;
    withProbeContext([&text](QOpenGLContext&) { text = currentVersionText(); });
    const double version = parseOpenGLVersion(text.c_str());
    if (version > 0.0) {
        cached = version;
        return version;
    }
    return 1.3;
}
