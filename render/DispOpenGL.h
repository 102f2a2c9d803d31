#pragma once
// DispOpenGL: the OpenGL display. Adds to DispManager the light-model
// switches, fog, texture filtering, the registry of textures loaded from
// files, read-back of the rendered picture, and the OpenGL side of a frame and
// of picking (selection mode).

#include <memory>
#include <string>
#include <vector>

#include "render/DispManager.h"
#include "render/RawImage.h"
#include "render/RenderQueue.h"

// Saves all GL attributes before a drawable and restores them after it.
class GLStateManagement : public StateManagement {
public:
    void saveState() override;
    void restoreState() override;
};

class DispOpenGL : public DispManager {
public:
    explicit DispOpenGL(int tag = 0);
    DispOpenGL(const Camera& camera, int tag);
    // Deletes the texture data it loaded (the context they were made in must
    // be current), then the rest of the display.
    ~DispOpenGL() override;

    void setAmbientLight(const RGBAColor& colour) override { ambientLight_ = colour; }
    RGBAColor ambientLight() const override { return ambientLight_; }
    void setTwoSidedLighting(bool on) override { twoSidedLighting_ = on; }
    bool twoSidedLighting() const override { return twoSidedLighting_; }
    void setLocalViewer(bool on) override { localViewer_ = on; }
    bool localViewer() const override { return localViewer_; }
    void setSeparateSpecular(bool on) override { separateSpecular_ = on; }
    bool separateSpecular() const override { return separateSpecular_; }

    // Loads (or shares by name) the texture of a file: a texture pyramid for
    // ".mpf", else a picture. A null name switches texturing off.
    DisplayTexture* setupTextureFile(const char* fileName, int mode, const float* borderColour) override;
    void flush() override;
    void setMipMapping(bool on) override;
    void setTrilinearFiltering(bool on) override;
    // The viewport's picture: three channels, rows top-down; null on failure.
    std::unique_ptr<RawImage> getImage() override;
    // An area in window pixels (origin bottom-left) of the bound framebuffer.
    std::unique_ptr<RawImage> getSubImage(int x, int y, int width, int height) override;
    void display() override;
    // The drawable under (x, y) (window pixels, y from the top), or null; the
    // winner gets the world point under the pick position as hit point.
    DrawableObject* pick(double x, double y) override;
    P3D worldPointAtCursor() override;
    // Calls the swap callback (double-buffered displays only).
    void swapBuffers();

    void setTextureFolder(const std::string& folder) { textureFolder = folder; }
    const std::vector<DisplayTexture*>& textures() const { return textureDataList; }

    // Fog settings.
    unsigned int fogMode;
    unsigned int fogHint;
    float fogDensity = 1.0f;
    float fogStart = 0.0f;
    float fogEnd = 1.0f;
    RGBAColor fogColour{0.0f, 0.0f, 0.0f, 1.0f};

    // Texture state.
    unsigned int magFilter;
    unsigned int minFilter;
    bool mipMapping = false;
    bool trilinear = false;
    std::string textureFolder;

protected:
    void resetPassState() override;
    void setupProjection(int eye) override;
    void applyLighting(const RenderMode& mode) override;
    void applyFog() override;
    void applyTexturing(const RenderMode& mode) override;
    void processSelection(int eye) override;

private:
    void initDefaults();
    // The world point under a window pixel (y from the top).
    P3D worldPointAt(int x, int yFromTop);
    void drawForSelection(DrawableObject* drawable);
    void applyMinFilterToTextures();
    // Name, mode, clamping and the display's current filters.
    void applyTextureSettings(struct TextureSettings& settings, const std::string& name, int mode) const;

    RGBAColor ambientLight_{0.2f, 0.2f, 0.2f, 1.0f};
    bool localViewer_ = false;
    bool twoSidedLighting_ = false;
    bool separateSpecular_ = false;
    std::vector<DisplayTexture*> textureDataList;
};

// The OpenGL version of the views' contexts (2.1.2 Mesa ... gives 2.1),
// cached once known; 1.3 when it cannot be read. Without a current context it
// asks a temporary offscreen context of the views' format.
double getOpenGLVersion();
// The leading number of a GL_VERSION text: digits and the first dot.
// 0 when there is none.
double parseOpenGLVersion(const char* versionText);
