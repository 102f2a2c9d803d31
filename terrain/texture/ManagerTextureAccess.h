/*
 * Implements the display engine's texture interface on unsigned handles without any data members,
 * so whatever a call changes lives in the managers behind it.
 */
#pragma once
// The texture manager as the display engine's materials and mesh drawing
// reach it (TextureAccess); installTerrainDisplayHooks installs it.

#include "render/TextureAccess.h"

class ManagerTextureAccess : public TextureAccess {
public:
    // The object is a function-local static: built at the first call, alive until the program ends
    // and not to be deleted by the caller.
    static ManagerTextureAccess* instance();

    unsigned int createTexture(const TextureDesc& desc) override;
    bool bindTexture(unsigned int handle, int level) override;
    // A negative level is taken as 0.
    bool updateArea(unsigned int handle, int x, int y, int level) override;
    void unloadUnused(int age) override;
    bool isMpfTexture(unsigned int handle) override;
    bool isEcwTexture(unsigned int handle) override;
    int getImageWidth(unsigned int handle) override;
    int getImageHeight(unsigned int handle) override;
    int textureWidth(unsigned int handle) override;
    int textureHeight(unsigned int handle) override;
    TexAreaMapping getActiveArea(unsigned int handle) override;
    void lockTile(unsigned int handle, int x, int y) override;
    void unlockTile(unsigned int handle, int x, int y) override;
    void requestTile(unsigned int handle, int x, int y, int priority) override;
    bool keepsTiles(unsigned int handle) override;
    // Gives 0 for a handle without a pyramid file.
    int coarsestLevel(unsigned int handle) override;
    void deleteTextureObjects(int limit) override;
};
