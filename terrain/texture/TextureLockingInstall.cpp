/*
 * Lends the texture manager's lock, unlock and release to the gadgets as three callbacks over
 * plain integer handles; each looks the manager up when called, so installing does not create it.
 */
#include "terrain/texture/TextureLockingInstall.h"

#include "render/gadgets/TextureLocking.h"
#include "terrain/texture/TextureManager.h"

void installTextureLocking() {
    TextureLocking locking;
    locking.lock = [](unsigned int handle) {
        CTextureManager::instance()->lockTexture(TextureHandle(handle));
    };
    locking.unlock = [](unsigned int handle) {
        return static_cast<unsigned int>(CTextureManager::instance()->unlockTexture(TextureHandle(handle)));
    };
    locking.release = [](unsigned int handle) {
        CTextureManager::instance()->releaseTexture(TextureHandle(handle));
    };
    setTextureLocking(std::move(locking));
}
