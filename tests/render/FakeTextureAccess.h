#pragma once
// A texture manager for the tests of materials and textured meshes: one
// texture of a chosen kind (standard, MPF or ECW) with a tile grid, recording
// what the drawing code asks of it. Binding binds a small GL texture per tile
// when a GL context is current and `makeGLTextures` is set.

#include <climits>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "render/TextureAccess.h"

namespace test {

class FakeTextureAccess : public TextureAccess {
public:
    enum Kind { Standard, Mpf, Ecw };

    unsigned int createTexture(const TextureDesc& desc) override {
        created.push_back(desc.fileName);
        return handle;
    }
    bool bindTexture(unsigned int h, int level) override {
        bound.emplace_back(h, level);
        if (bindHook) bindHook(-1, -1);
        return h == handle;
    }
    bool updateArea(unsigned int h, int x, int y, int level) override {
        updates.emplace_back(x, y, level);
        if (bindHook) bindHook(x, y);
        return h == handle && !failUpdates;
    }
    void unloadUnused(int age) override { unloadAges.push_back(age); }
    bool isMpfTexture(unsigned int h) override { return h == handle && kind == Mpf; }
    bool isEcwTexture(unsigned int h) override { return h == handle && kind == Ecw; }
    int getImageWidth(unsigned int h) override { return h == handle && kind != Standard ? columns : 0; }
    int getImageHeight(unsigned int h) override { return h == handle && kind != Standard ? rows : 0; }
    int textureWidth(unsigned int h) override { return h == handle ? tileWidth : 0; }
    int textureHeight(unsigned int h) override { return h == handle ? tileHeight : 0; }
    TexAreaMapping getActiveArea(unsigned int h) override { return h == handle ? area : TexAreaMapping(); }
    void lockTile(unsigned int, int x, int y) override {
        locked.insert({x, y});
        ++lockCalls;
    }
    void unlockTile(unsigned int, int x, int y) override {
        locked.erase({x, y});
        ++unlockCalls;
    }
    void requestTile(unsigned int, int x, int y, int priority) override {
        requests.emplace_back(x, y, priority);
    }
    bool keepsTiles(unsigned int) override { return keepTiles; }
    int coarsestLevel(unsigned int) override { return coarsest; }
    void deleteTextureObjects(int limit) override { deleteLimits.push_back(limit); }

    unsigned int handle = 7;
    Kind kind = Mpf;
    int columns = 4;
    int rows = 2;
    int tileWidth = 256;
    int tileHeight = 256;
    bool keepTiles = false;
    bool failUpdates = false;
    int coarsest = 6;
    TexAreaMapping area;
    // Called on every bind (-1, -1) and tile update (x, y), e.g. to bind a
    // GL texture of the tile.
    std::function<void(int, int)> bindHook;

    std::vector<std::string> created;
    std::vector<std::pair<unsigned int, int>> bound;
    std::vector<std::tuple<int, int, int>> updates;
    std::vector<std::tuple<int, int, int>> requests;
    std::set<std::pair<int, int>> locked;
    int lockCalls = 0;
    int unlockCalls = 0;
    std::vector<int> unloadAges;
    std::vector<int> deleteLimits;
};

// Installs a fake for the scope.
class ScopedTextureAccess {
public:
    explicit ScopedTextureAccess(TextureAccess* access) { setTextureAccess(access); }
    ~ScopedTextureAccess() { setTextureAccess(nullptr); }
};

}  // namespace test
