#pragma once
// Installs the texture manager's whole-texture locking for the display
// engine's gadgets (render/gadgets/TextureLocking.h); part of
// installTerrainDisplayHooks.
void installTextureLocking();
