#pragma once
// What the display engine's mesh drawing and materials need of the texture
// manager: creating a texture from its request descriptor, the kind and tile
// grid of a texture, binding and updating tiles at a level, locking tiles and
// the mapping of the active texture area. The texture library implements
// TextureAccess and installs it at start-up (setTextureAccess); without one
// installed, textured materials draw untextured.

#include <climits>
#include <string>

// Request from which a texture is created. A new descriptor has every field 0
// and the constant alpha 255.
struct TextureDesc {
    TextureDesc() = default;
    // File name, a flag for pictures without alpha channel, the constant
    // alpha, an area number, the mipmapping switch and further flag bits.
    void set(const char* fileName, int noAlphaChannel, int alpha, int areaNumber, int mipmap, int moreFlags);

    std::string fileName;
    std::string keyName;
    int noAlpha = 0;
    int constantAlpha = 255;
    int area = 0;
    int mipmapping = 0;
    int lowResMipmapping = 0;
    unsigned int flags = 0;  // bit 0 and bit 2: gadget images
    int targetWidth = 0;
    int targetHeight = 0;
};

// The active area of a texture pyramid: how stored texture coordinates map
// into texture space (the unit square of the whole image). The default is the
// direct, axis-aligned, affine identity.
struct TexAreaMapping {
    bool axisAligned = true;
    bool affine = true;
    bool direct = true;
    double origin[2] = {0.0, 0.0};
    double m[2][2] = {{1.0, 0.0}, {0.0, 1.0}};  // m[row][column]
    double offset[2] = {0.0, 0.0};
    double scale[2] = {1.0, 1.0};
    double projective[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};  // rows M0 .. M3

    // Axis-aligned: (x, y); else origin + x (m00, m10) + y (m01, m11).
    void mapAffine(double x, double y, double& u, double& v) const;
    // ((x - offset x) scale x, (y - offset y) scale y).
    void mapOffsetScale(double x, double y, double& u, double& v) const;
    // Through the projective matrix with w = M30 x + M31 y + 1.
    void mapProjective(double x, double y, double& u, double& v) const;
    // The homogeneous form of mapProjective for glTexCoord4d.
    void mapHomogeneous(double x, double y, double out[4]) const;
    // Inverse of mapAffine; false (and (u, v) unchanged in x, y) when the
    // matrix is singular.
    bool unmapAffine(double u, double v, double& x, double& y) const;
    // The (x, y) that mapProjective sends to (u, v); false when singular.
    bool unmapProjective(double u, double v, double& x, double& y) const;
};

class TextureAccess {
public:
    virtual ~TextureAccess() = default;
    // The handle of the texture of the descriptor's key; 0 on failure.
    virtual unsigned int createTexture(const TextureDesc& desc) = 0;
    virtual bool bindTexture(unsigned int handle, int level) = 0;
    // Loads or updates tile (x, y) at the level (-1 default) and binds it.
    virtual bool updateArea(unsigned int handle, int x, int y, int level) = 0;
    virtual void unloadUnused(int age) = 0;
    virtual bool isMpfTexture(unsigned int handle) = 0;
    virtual bool isEcwTexture(unsigned int handle) = 0;
    // Tile columns and rows of a tiled texture; 0 for standard textures.
    virtual int getImageWidth(unsigned int handle) = 0;
    virtual int getImageHeight(unsigned int handle) = 0;
    // Size in texels of the (current tile) texture.
    virtual int textureWidth(unsigned int handle) = 0;
    virtual int textureHeight(unsigned int handle) = 0;
    virtual TexAreaMapping getActiveArea(unsigned int handle) = 0;
    virtual void lockTile(unsigned int handle, int x, int y) = 0;
    virtual void unlockTile(unsigned int handle, int x, int y) = 0;
    virtual void requestTile(unsigned int handle, int x, int y, int priority) = 0;
    virtual bool keepsTiles(unsigned int handle) = 0;
    // The coarsest level of an MPF texture's pyramid file (16 bits).
    virtual int coarsestLevel(unsigned int handle) = 0;
    // Deletes pooled GL texture objects of the current context older than
    // the limit.
    virtual void deleteTextureObjects(int limit) = 0;
};

// The installed texture manager, or null.
void setTextureAccess(TextureAccess* access);
TextureAccess* textureAccess();
