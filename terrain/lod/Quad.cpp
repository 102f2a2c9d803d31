/*
 * Works out which part of the map imagery one terrain quadtree node shows, and owns the texture
 * and tile that go with it. A child takes its area and key from its parent, and the key yields the
 * name its texture requests carry. prepareTextureRequest clips the node's box to the imagery and
 * leaves coverage, stencil and texture box for the draw pass; requestTexture then has the texture
 * manager create the texture, and bindTexture passes on the loading and mipmap flags. Destruction
 * hands the texture to the texture manager and has the model manager remove the tile.
 */
#include "terrain/lod/Quad.h"

#include <algorithm>
#include <cstdio>

#include "terrain/lod/MRModelManager.h"
#include "terrain/lod/QuadTreeLog.h"
#include "terrain/texture/TextureManager.h"

Quad::Quad() = default;

Quad::Quad(const BBox2D& area) : box(area), textureBox(area) {
    centre = P2D((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2);
}

// Texture and tile have one owner: the source gives both up below, so its destructor releases
// nothing the new node still uses.
Quad::Quad(Quad&& o) noexcept
    : key(o.key),
      quadrant(o.quadrant),
      tile(o.tile),
      texture(o.texture),
      textureSplit(o.textureSplit),
      textureSatisfied(o.textureSatisfied),
      textureTooCoarse(o.textureTooCoarse),
      geometrySplit(o.geometrySplit),
      geometrySatisfied(o.geometrySatisfied),
      forcedSplit(o.forcedSplit),
      childrenTilesReady(o.childrenTilesReady),
      textureLockedOnce(o.textureLockedOnce),
      box(o.box),
      textureBox(o.textureBox),
      centre(o.centre),
      manager(o.manager),
      coverage(o.coverage),
      asynchronous(o.asynchronous),
      mipmapping(o.mipmapping),
      mipmappingChanged(o.mipmappingChanged),
      textureNotNeeded(o.textureNotNeeded),
      name_(std::move(o.name_)) {
    std::copy(o.stencil, o.stencil + 4, stencil);
    std::copy(o.targetRect, o.targetRect + 4, targetRect);
    std::copy(o.sourceRect, o.sourceRect + 4, sourceRect);
    o.texture.clear();
    o.tile = 0;
    o.manager = nullptr;
}

Quad::~Quad() {
    if (texture) {
        CTextureManager* textures = CTextureManager::instance();
        // One unlock answers the one lock the draw pass takes under textureLockedOnce. A texture
        // still locked after it is not retired.
        if (textures->isTextureLocked(texture)) textures->unlockTexture(texture);
        if (textures->isTextureLocked(texture)) {
            std::printf("LOCK ERROR: \n");
        } else {
            // Kept by the manager while the memory limit allows, for the
            // node made again when the camera comes back.
            textures->retireTexture(texture);
            texture.clear();
        }
    }
    if (manager && tile) manager->removeTile(tile);
}

Quad Quad::makeChild(int q) const {
    BBox2D b;
    // The four boxes share the same centre, so siblings meet without a gap. y grows northwards: 0
    // and 1 take the upper half.
    switch (q) {
        case 0:
            b = BBox2D(P2D(box.min.x, centre.y), P2D(centre.x, box.max.y));
            break;
        case 1:
            b = BBox2D(centre, box.max);
            break;
        case 2:
            b = BBox2D(box.min, centre);
            break;
        default:
            b = BBox2D(P2D(centre.x, box.min.y), P2D(box.max.x, centre.y));
            break;
    }
    Quad child(b);
    child.quadrant = q;
    // Each level adds two bits: child 1 of the root (key 3) gets 3 * 4 + 1 = 13, and child 2 of
    // that gets 54. The manager stays null here; the code that splits the node sets it.
    child.key = key * 4 + uint64_t(q);
    return child;
}

std::string Quad::nameOfKey(uint64_t key) {
    std::string name;
    // Key 54 gives the digits 2, 1, 3 and so the name "213", the root's digit last. Testing at the
    // end lets key 0 still yield "0".
    do {
        name.push_back(char('0' + (key & 3)));
        key >>= 2;
    } while (key != 0);
    return name;
}

const std::string& Quad::name() const {
    // Built at the first call and kept, so the key must be final by then.
    if (name_.empty()) name_ = nameOfKey(key);
    return name_;
}

bool Quad::prepareTextureRequest(const QuadTextureParams& p, terrain::TextureDesc& request) {
    const double x0 = box.min.x, y0 = box.min.y, x1 = box.max.x, y1 = box.max.y;
    const int W = p.tileWidth, H = p.tileHeight;
    const double Xs = W / (x1 - x0), Ys = H / (y1 - y0);
    coverage = 2;
    const BBox2D& g = p.modelBox;
    P2D c0, c1;
    if (g.min.x <= x0 && g.min.y <= y0 && g.max.x >= x1 && g.max.y >= y1) {
        stencil[0] = 0, stencil[1] = 1, stencil[2] = 0, stencil[3] = 1;
        textureBox = box;
        targetRect[0] = 0, targetRect[1] = 0, targetRect[2] = W, targetRect[3] = H;
        c0 = box.min;
        c1 = box.max;
    } else {
        const double ix0 = std::max(x0, g.min.x), iy0 = std::max(y0, g.min.y);
        const double ix1 = std::min(x1, g.max.x), iy1 = std::min(y1, g.max.y);
        // Boxes that merely touch count as apart. Stencil, rectangles and texture box then keep
        // their former values.
        if (!(ix0 < ix1 && iy0 < iy1)) {
            coverage = 0;
            return false;
        }
        coverage = 1;
        stencil[0] = (ix0 - x0) / (x1 - x0);
        stencil[1] = (ix1 - x0) / (x1 - x0);
        stencil[2] = (iy0 - y0) / (y1 - y0);
        stencil[3] = (iy1 - y0) / (y1 - y0);
        textureBox = BBox2D(P2D(ix0, iy0), P2D(ix1, iy1));
        // Rows count from the top while y grows upwards. For a node from 0 to 128 both ways, 256
        // pixels a side and imagery starting at 32, the stencil starts at 0.25, columns run from
        // 64 to 256 and rows from 0 to 192.
        targetRect[0] = std::max(0, int((ix0 - x0) * Xs));
        targetRect[2] = int((ix1 - x0) * Xs);
        targetRect[1] = std::max(0, int(H - (iy1 - y0) * Ys));
        targetRect[3] = int(H - (iy0 - y0) * Ys);
        c0 = textureBox.min;
        c1 = textureBox.max;
    }
    // Projected imagery (beyond 360 units) counts from the model box's
    // corner; geographic degrees are used as they are.
    if (g.max.x > 360 || g.max.y > 360) {
        c0 = P2D(c0.x - g.min.x, c0.y - g.min.y);
        c1 = P2D(c1.x - g.min.x, c1.y - g.min.y);
    }
    const int Ws = p.sourceWidth, Hs = p.sourceHeight;
    // std::clamp needs an upper bound not below the lower one, hence the inner max for images
    // under two pixels.
    auto limit = [](double v, int hi) { return std::clamp(int(v), 0, std::max(0, hi)); };
    sourceRect[0] = limit(c0.x * p.scaleX, Ws - 2);
    sourceRect[1] = limit(Hs - c1.y * p.scaleY - 1, Hs - 2);
    sourceRect[2] = limit(c1.x * p.scaleX, Ws - 1);
    sourceRect[3] = limit(Hs - c0.y * p.scaleY - 1, Hs - 1);

    // The material's description goes in first, because the fields set below must replace its own.
    if (p.material) request = *p.material;
    request.textureType = terrain::TextureDesc::kImage;
    request.initialLevel = 0;
    std::copy(sourceRect, sourceRect + 4, request.sourceArea);
    request.maxWidth = uint32_t(std::max(0, W));
    request.maxHeight = uint32_t(std::max(0, H));
    std::copy(targetRect, targetRect + 4, request.targetArea);
    request.asynchronous = asynchronous;
    request.ownerKey = p.ownerKey;
    request.keySuffix = name();
    return true;
}

bool Quad::requestTexture(const QuadTextureParams& p, bool markOnly) {
    // A node already marked has its coverage and stencil, so repeated draws neither compute nor
    // log the request again.
    if (markOnly && textureNotNeeded) return true;
    terrain::TextureDesc request;
    if (!prepareTextureRequest(p, request)) return false;
    if (p.log && p.log->running()) p.log->writeRequest(key, name(), request);
    if (markOnly) {
        textureNotNeeded = true;
    } else {
        texture = CTextureManager::instance()->createTexture(request);
        textureLockedOnce = false;
    }
    return true;
}

bool Quad::bindTexture() {
    CTextureManager* textures = CTextureManager::instance();
    textures->setAsynchronous(texture, asynchronous);
    // The flag starts out true, so the first bind always hands over the setting; later ones do so
    // only after a change.
    if (mipmappingChanged) {
        textures->setMipmapping(texture, mipmapping);
        mipmappingChanged = false;
    }
    return textures->bindTexture(texture, 0);
}
