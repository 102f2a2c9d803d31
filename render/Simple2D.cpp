// Draws 2D overlays with fixed-function OpenGL: textured sprites in window pixels and a colour
// gradient behind a view. A sprite only stores its picture when it is set; the next draw, with a
// context current, uploads it as a texture and frees the picture. The sprite drawable sets up a
// pixel projection and then draws its sprites in array order. The background compiles its quads
// into a display list in initGL, which must run before draw shows anything and again after each
// colour change.
#define GL_GLEXT_PROTOTYPES 1
#include "render/Simple2D.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <iostream>

#include "render/DispManager.h"
#include "render/OrthoProjection.h"

// ------------------------------------------------------------------- sprite

void Simple2D::takeExtents(const RawImage& image) {
    // An empty picture keeps the old extents and avoids a division by zero.
    if (image.width <= 0 || image.height <= 0) return;
    if (image.height < image.width) {
        halfWidth = 0.5f;
        // The longer side always spans one unit and the shorter follows the aspect: 200 x 100
        // gives half sizes 0.5 and 0.25.
        halfHeight = static_cast<float>(image.height) / image.width * 0.5f;
    } else {
        halfHeight = 0.5f;
        halfWidth = static_cast<float>(image.width) / image.height * 0.5f;
    }
}

void Simple2D::setImage(std::unique_ptr<RawImage> image) {
    // Takes ownership and replaces a picture not yet uploaded. Null only cancels the pending
    // upload; the current texture and extents remain.
    pendingImage = std::move(image);
    if (pendingImage) takeExtents(*pendingImage);
}

RawImage* Simple2D::loadImage(const char* fileName) {
    pendingImage = readDisplayPicture(fileName);
    if (pendingImage) takeExtents(*pendingImage);
    // The sprite keeps ownership: the pointer is valid until the next draw or until another
    // picture is set. It is null when reading failed.
    return pendingImage.get();
}

void Simple2D::draw() {
    // Stands before the visibility test, so a hidden sprite uploads its picture too.
    if (pendingImage) {
        const RawImage& image = *pendingImage;
        if (textureId) glDeleteTextures(1, &textureId);
        glGenTextures(1, &textureId);
        glBindTexture(GL_TEXTURE_2D, textureId);
        // Pixel rows are packed; one- and two-channel pictures are grey.
        GLenum format = GL_RGB;
        switch (image.channels) {
            case 1:
                format = GL_LUMINANCE;
                break;
            case 2:
                format = GL_LUMINANCE_ALPHA;
                break;
            case 4:
                format = GL_RGBA;
                break;
            default:
                format = GL_RGB;
                break;
        }
        // Negative sizes count as 0, and the product is formed in size_t so that it does not
        // overflow int. A 3 x 2 picture with 3 channels needs 18 bytes; with fewer in the buffer
        // glTexImage2D would read past its end, so the upload is skipped and reported.
        const std::size_t needed = static_cast<std::size_t>(image.width > 0 ? image.width : 0) *
                                   static_cast<std::size_t>(image.height > 0 ? image.height : 0) *
                                   static_cast<std::size_t>(image.channels > 0 ? image.channels : 0);
        // GL builds the mipmaps: GLU's builder loses the texels of pictures
        // one pixel high.
        int result = GL_INVALID_VALUE;
        if (image.channels >= 1 && image.channels <= 4 && needed > 0 && image.pixels.size() >= needed) {
            // Clears errors left by earlier GL calls, so that the one read after the upload
            // belongs to it.
            while (glGetError() != GL_NO_ERROR) {
            }
            GLint alignment = 4;
            glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
            // The usual alignment of 4 expects padded rows: a row of 3 RGB pixels has 9 bytes, but
            // GL would step 12 and skew the picture. The old value is put back after the upload.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), image.width, image.height, 0, format,
                         GL_UNSIGNED_BYTE, image.pixels.data());
            // Declared by glext.h because GL_GLEXT_PROTOTYPES is defined ahead of the includes.
            glGenerateMipmap(GL_TEXTURE_2D);
            glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
            result = static_cast<int>(glGetError());
        }
        if (result != 0) std::cerr << "DispOpenGL::setup:Couldn't create MipMaps:" << result << std::endl;
        // Dropped after a failure as well, so a bad picture is reported once and not on every
        // frame.
        pendingImage.reset();
    }
    if (!visible) return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glBindTexture(GL_TEXTURE_2D, textureId);
    // GL applies these in reverse: the unit quad is scaled, turned about its centre, then moved to
    // (x, y). In the pixel projection of Simple2DDraw, scale 64 on both axes shows a 200 x 100
    // picture as 64 x 32 pixels.
    glTranslated(x, y, 0.0);
    glRotatef(angle, 0.0f, 0.0f, 1.0f);
    glScaled(scaleX, scaleY, 1.0);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    // Picture rows run top-down, so the first row lies at t = 0; giving the lower corners t = 1
    // keeps the picture upright.
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-halfWidth, -halfHeight);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(halfWidth, -halfHeight);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(halfWidth, halfHeight);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-halfWidth, halfHeight);
    glEnd();
    glPopMatrix();
}

// ----------------------------------------------------------- sprite drawable

Simple2DDraw::Simple2DDraw() = default;

Simple2DDraw::~Simple2DDraw() {
    // The drawable owns its sprites. The array holds untyped pointers, so nothing but Simple2D
    // objects may be put in it.
    for (int i = 0; i < sprites.count; ++i) delete static_cast<Simple2D*>(sprites.get(i));
    sprites.count = 0;
}

void Simple2DDraw::draw() {
    if (!visible || !dispManager) return;
    lastWidth = dispManager->windowWidth;
    lastHeight = dispManager->windowHeight;
    glViewport(0, 0, lastWidth, lastHeight);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel, with the origin at the lower left of the window.
    glOrtho(0.0, lastWidth, 0.0, lastHeight, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_FOG);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // With no depth test, later sprites in the array cover earlier ones.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    for (int i = 0; i < sprites.count; ++i)
        if (auto* sprite = static_cast<Simple2D*>(sprites.get(i))) sprite->draw();

    glBindTexture(GL_TEXTURE_2D, 0);
    // Lighting and depth test end up on and blending off, whatever they were before the call.
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // Each stack is popped in its own matrix mode, and modelview is left as the current mode.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// --------------------------------------------------------------- background

BackgroundGouraud::BackgroundGouraud(const RGBAColor& bl, const RGBAColor& br, const RGBAColor& tr,
                                     const RGBAColor& tl, float splitValue)
    : bottomLeft(bl), bottomRight(br), topLeft(tl), topRight(tr), split(splitValue) {
    initEachDisplay = true;
}

BackgroundGouraud::BackgroundGouraud(const RGBAColor& bottom, const RGBAColor& top, float splitValue)
    : BackgroundGouraud(bottom, bottom, top, top, splitValue) {}

BackgroundGouraud::~BackgroundGouraud() = default;

void BackgroundGouraud::setColours(const RGBAColor& bottom, const RGBAColor& top, float splitValue) {
    bottomLeft = bottomRight = bottom;
    topLeft = topRight = top;
    split = splitValue;
    // The old colours are compiled into the display list, so it is deleted here and nothing is
    // drawn until initGL builds a new one. If a list exists, its GL context must be current.
    releaseGL();
}

void BackgroundGouraud::initGL() {
    if (displayList != 0) return;
    if (dispManager) glViewport(0, 0, dispManager->viewportWidth, dispManager->viewportHeight);
    displayList = glGenLists(1);
    // glGenLists gives 0 on failure; since displayList stays 0, the next initGL tries again.
    if (displayList == 0) return;
    glNewList(displayList, GL_COMPILE);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT, GL_FILL);
    glShadeModel(GL_SMOOTH);
    // The quads are painted whatever the depth buffer holds; GL_LEQUAL is set again at the end of
    // the list.
    glDepthFunc(GL_ALWAYS);
    // A split outside 0 to 1 becomes 0, which flattens the lower quad so that the gradient fills
    // the whole height.
    if (split < 0.0f || split > 1.0f) split = 0.0f;
    const float z = -0.9999f;
    glBegin(GL_QUADS);
    // The lower band repeats the bottom colours at its upper edge, so it does not change with
    // height. With split 0.3 the lowest 30 percent keep the bottom colours and the rest blends to
    // the top ones.
    glColor3f(bottomLeft.r, bottomLeft.g, bottomLeft.b);
    glVertex3f(0.0f, 0.0f, z);
    glColor3f(bottomRight.r, bottomRight.g, bottomRight.b);
    glVertex3f(1.0f, 0.0f, z);
    glVertex3f(1.0f, split, z);
    glColor3f(bottomLeft.r, bottomLeft.g, bottomLeft.b);
    glVertex3f(0.0f, split, z);

    // No colour call is needed: bottomLeft is still the current colour from the vertex before.
    glVertex3f(0.0f, split, z);
    glColor3f(bottomRight.r, bottomRight.g, bottomRight.b);
    glVertex3f(1.0f, split, z);
    glColor3f(topRight.r, topRight.g, topRight.b);
    glVertex3f(1.0f, 1.0f, z);
    glColor3f(topLeft.r, topLeft.g, topLeft.b);
    glVertex3f(0.0f, 1.0f, z);
    glEnd();
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_LIGHTING);
    glEndList();
}

void BackgroundGouraud::releaseGL() {
    if (displayList != 0) glDeleteLists(displayList, 1);
    // With the name at 0 a second call deletes nothing, and draw skips the background until initGL
    // has run.
    displayList = 0;
    initEachDisplay = true;
}

void BackgroundGouraud::draw() {
    if (!visible || displayList == 0) return;
    // The unit square is the whole picture; a tile of a tiled rendering shows
    // its own part of the gradient.
    double left = 0.0, right = 1.0, bottom = 0.0, top = 1.0;
    // Entries 4 and 5 divide the tile's edges, hence the test for positive values. A tileRect of
    // 256, 512, 0, 256, 1024, 512 shows 0.25 to 0.5 across and 0 to 0.5 up, so neighbouring tiles
    // join without a step in colour.
    if (dispManager && dispManager->tileRect[4] > 0 && dispManager->tileRect[5] > 0) {
        const int* r = dispManager->tileRect;
        left = static_cast<double>(r[0]) / r[4];
        right = static_cast<double>(r[1]) / r[4];
        bottom = static_cast<double>(r[2]) / r[5];
        top = static_cast<double>(r[3]) / r[5];
    }
    pushOrtho2D(left, right, bottom, top);
    glCallList(displayList);
    popOrtho2D();
}
