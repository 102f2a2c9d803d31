#pragma once
// What the gadgets need of the texture manager beyond TextureAccess: locking
// a whole texture, unlocking it (the locks that remain) and releasing it. The
// texture library installs these beside its TextureAccess; without them
// nothing is locked or released.

#include <functional>

struct TextureLocking {
    std::function<void(unsigned int handle)> lock;
    std::function<unsigned int(unsigned int handle)> unlock;  // the locks that remain
    std::function<void(unsigned int handle)> release;
};

void setTextureLocking(TextureLocking locking);
const TextureLocking& textureLocking();

// Unlocks the texture and releases it when no lock remains; the handle
// becomes 0. Nothing for handle 0.
void unlockAndRelease(unsigned int& handle);
