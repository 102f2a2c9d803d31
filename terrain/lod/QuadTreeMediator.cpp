#include "terrain/lod/QuadTreeMediator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "render/DispManager.h"
#include "terrain/lod/MRModelManager.h"
#include "terrain/lod/QuadTreeLog.h"
#include "terrain/texture/TextureManager.h"

namespace {
constexpr double kDegree = M_PI / 180.0;

bool onSide(int quadrant, int side) {
    switch (side) {
        case 0:
            return quadrant == 0 || quadrant == 2;  // west children
        case 1:
            return quadrant == 1 || quadrant == 3;  // east
        case 2:
            return quadrant == 0 || quadrant == 1;  // north
        default:
            return quadrant == 2 || quadrant == 3;  // south
    }
}
// The child across the side from a child on the other side, and back.
int across(int quadrant, int side) {
    switch (side) {
        case 0:
            return quadrant - 1;  // 1 -> 0, 3 -> 2
        case 1:
            return quadrant + 1;  // 0 -> 1, 2 -> 3
        case 2:
            return quadrant - 2;  // 2 -> 0, 3 -> 1
        default:
            return quadrant + 2;  // 0 -> 2, 1 -> 3
    }
}
int mirrored(int quadrant, int side) {
    switch (side) {
        case 0:
            return quadrant + 1;  // 0 -> 1, 2 -> 3
        case 1:
            return quadrant - 1;  // 1 -> 0, 3 -> 2
        case 2:
            return quadrant + 2;  // 0 -> 2, 1 -> 3
        default:
            return quadrant - 2;  // 2 -> 0, 3 -> 1
    }
}
}  // namespace

QuadTreeMediator::QuadTreeMediator(MRModelManager* manager, QuadNode* root) : manager_(manager), root_(root) {
    if (root_) {
        box_ = root_->quad().box;
        root_->quad().manager = manager_;
    }
}

QuadTreeMediator::~QuadTreeMediator() {
    releaseMergedNodes();
    delete root_;
    root_ = nullptr;
}

// ------------------------------------------------------------ boxes, model

void QuadTreeMediator::setModelBBox(const BBox2D& box) { modelBox_ = box; }

void QuadTreeMediator::setBBox(const BBox2D& box) {
    box_ = box;
    boundingBox = BBox3D(P3D(box.min.x, box.min.y, 0.0), P3D(box.max.x, box.max.y, 0.0));
    if (root_) {
        Quad& q = root_->quad();
        q.box = box;
        q.textureBox = box;
        q.centre = P2D((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2);
    }
}

BBox3D QuadTreeMediator::getModelBBox() const {
    if (manager_ && manager_->model()) return manager_->model()->getModelBBox();
    return BBox3D();
}

BBox3D QuadTreeMediator::getQuadtreeBBox() const {
    if (manager_ && manager_->model()) return manager_->model()->getQuadtreeBBox();
    if (box_.min.x > box_.max.x) return BBox3D();
    return BBox3D(P3D(box_.min.x, box_.min.y, 0.0), P3D(box_.max.x, box_.max.y, 0.0));
}

void QuadTreeMediator::updateModel(double scale) {
    if (manager_) manager_->setHeightScale(scale);
    modelChanged_ = true;
}

double QuadTreeMediator::heightScale() const { return manager_ ? manager_->heightScale() : 1.0; }

void QuadTreeMediator::setOffset(double x, double y, double z) {
    offset_[0] = x;
    offset_[1] = y;
    offset_[2] = z;
}

void QuadTreeMediator::preDraw() {
    if (manager_) manager_->preDraw();
}

void QuadTreeMediator::postDraw() {
    if (manager_) manager_->postDraw();
}

void QuadTreeMediator::setTextureDesc(const terrain::TextureDesc& desc) {
    // New filter flags for the same picture keep its size: a pyramid's size
    // was given from its description and cannot be asked of the file again.
    const bool samePicture = hasDesc_ && desc.source == desc_.source;
    desc_ = desc;
    hasDesc_ = true;
    mipmapSetting_ = desc.flags & terrain::TextureDesc::kMipmapping;
    if (!samePicture) scaleX_ = scaleY_ = -1;
}

void QuadTreeMediator::setSourceImageSize(int width, int height) {
    sourceWidth_ = width;
    sourceHeight_ = height;
    const BBox2D& g = modelBox_;
    if (g.max.x <= 360 || g.max.y <= 360) {
        scaleX_ = (width - 1) / 360.0;
        scaleY_ = (height - 1) / 360.0;
    } else {
        scaleX_ = (width - 1) / (g.max.x - g.min.x);
        scaleY_ = (height - 1) / (g.max.y - g.min.y);
    }
}

QuadTextureParams QuadTreeMediator::textureParams() const {
    QuadTextureParams p;
    p.modelBox = modelBox_;
    p.tileWidth = textureTileWidth;
    p.tileHeight = textureTileHeight;
    p.scaleX = scaleX_;
    p.scaleY = scaleY_;
    p.sourceWidth = sourceWidth_;
    p.sourceHeight = sourceHeight_;
    p.material = hasDesc_ ? &desc_ : nullptr;
    p.ownerKey = textureOwnerKey;
    p.log = log_.get();
    return p;
}

void QuadTreeMediator::setCameras(const std::vector<Camera>& cameras) { cameras_ = cameras; }

// ------------------------------------------------------------ helpers

bool QuadTreeMediator::textureLoaded(const Quad& q) const {
    CTextureManager* t = CTextureManager::instance();
    return q.texture && t->isTextureLocked(q.texture) && !t->textureNeedsLoad(q.texture);
}

bool QuadTreeMediator::textureNeedsLoading(const Quad& q) const {
    return !q.texture || CTextureManager::instance()->textureNeedsLoad(q.texture);
}

bool QuadTreeMediator::textureLoadable(const Quad& q) const {
    return q.texture && CTextureManager::instance()->isLoadable(q.texture);
}

bool QuadTreeMediator::detailMissing(const QuadNode* node) const {
    // A leaf shows its own picture, which is missing or cannot be loaded. A
    // split node shows its children instead, and its own picture is never
    // asked for: its detail is missing where a child's picture cannot be
    // loaded.
    const Quad& q = node->quad();
    if (!node->hasChildren()) return !textureLoadable(q);
    for (int i = 0; i < 4; ++i) {
        const Quad& c = node->child(i)->quad();
        if (c.texture && !textureLoadable(c)) return true;
    }
    return false;
}

bool QuadTreeMediator::tileReady(const QuadNode* node) const {
    return manager_ && manager_->isTileReady(node->quad().tile);
}

bool QuadTreeMediator::tileEmpty(const QuadNode* node) const {
    return manager_ && manager_->isTileEmpty(node->quad().tile);
}

bool QuadTreeMediator::tileDirty(const QuadNode* node) const {
    return !manager_ || manager_->isTileDirty(node->quad().tile);
}

// ------------------------------------------------------------ criteria

void QuadTreeMediator::textureCriterion(QuadNode* node) {
    const Quad& q = node->quad();
    textureCriterion(node, manager_ && q.tile ? manager_->tile(q.tile) : nullptr);
}

void QuadTreeMediator::textureCriterion(QuadNode* node, const MRTile* t) {
    Quad& q = node->quad();
    const BBox3D box = t && !t->dirty ? t->box
                                      : BBox3D(P3D(q.box.min.x - origin.x, q.box.min.y - origin.y, 0.0),
                                               P3D(q.box.max.x - origin.x, q.box.max.y - origin.y, 0.0));

    if (!cameras_.empty()) {
        bool bigger = false;
        for (const Camera& c : cameras_) {
            ProjectiveCamera pc(c, 0);
            pc.updateFromGL();
            int x0, y0, x1, y1;
            if (!pc.projectBox(box, x0, y0, x1, y1)) continue;
            const double w = std::abs(double(x1) - double(x0)) * sizeScale,
                         h = std::abs(double(y1) - double(y0)) * sizeScale;
            if (w > textureTileWidth || h > textureTileHeight) bigger = true;
        }
        q.textureSplit = bigger;
        q.textureSatisfied = !bigger;
        q.textureTooCoarse = bigger;
        return;
    }

    int x0, y0, x1, y1;
    if (!culling_.projectBox(box, x0, y0, x1, y1)) {
        q.textureSplit = false;
        q.textureSatisfied = true;
        q.textureTooCoarse = false;
        return;
    }
    const double w = std::abs(double(x1) - double(x0)) * sizeScale,
                 h = std::abs(double(y1) - double(y0)) * sizeScale;
    if (w > textureTileWidth || h > textureTileHeight) {
        q.textureSplit = true;
        q.textureSatisfied = false;
        q.textureTooCoarse = true;
    } else if (w < textureTileWidth && h < textureTileHeight) {
        q.textureSplit = false;
        q.textureSatisfied = true;
        q.textureTooCoarse = false;
    } else {
        q.textureTooCoarse = true;  // exactly the tile size: the last decision stays
    }
}

void QuadTreeMediator::geometryCriterion(QuadNode* node) {
    const Quad& q = node->quad();
    geometryCriterion(node, manager_ && q.tile ? manager_->tile(q.tile) : nullptr);
}

void QuadTreeMediator::geometryCriterion(QuadNode* node, const MRTile* t) {
    Quad& q = node->quad();
    if (!manager_ || !t || t->dirty) return;
    // Within a pass the culling camera's copy made at its start serves every
    // node; outside one, a fresh copy as before.
    const double e = errorCamera_ ? MRModelManager::tileScreenErrorSeenBy(*t, *errorCamera_)
                                  : manager_->tileScreenError(q.tile, culling_);
    q.geometrySplit = e > errorThreshold;
    q.geometrySatisfied = !q.geometrySplit;
}

void QuadTreeMediator::evaluateCriteria(QuadNode* node) {
    const Quad& q = node->quad();
    evaluateCriteria(node, manager_ && q.tile ? manager_->tile(q.tile) : nullptr);
}

void QuadTreeMediator::evaluateCriteria(QuadNode* node, const MRTile* t) {
    Quad& q = node->quad();
    if (textureCriterionOn) {
        textureCriterion(node, t);
    } else {
        q.textureSatisfied = true;
        q.textureSplit = false;
    }
    if (manager_ && geometryCriterionOn) {
        geometryCriterion(node, t);
    } else {
        q.geometrySatisfied = true;
        q.geometrySplit = false;
    }
}

// ------------------------------------------------------------ camera pass

BBox2D QuadTreeMediator::computeVisibleFootprint(const Camera& camera) const {
    const double ex = camera.EyePos.x, ey = camera.EyePos.y, ez = camera.EyePos.z;
    const double hx = std::tan(camera.fovX * kDegree) * ez, hy = std::tan(camera.fovY * kDegree) * ez;
    return BBox2D(P2D(ex - std::abs(hx) + origin.x, ey - std::abs(hy) + origin.y),
                  P2D(ex + std::abs(hx) + origin.x, ey + std::abs(hy) + origin.y));
}

void QuadTreeMediator::cameraChanged(const Camera& camera) {
    culling_.setCamera(camera);
    culling_.glCamera.halfWidth = int(camera.xRes) / 2;
    culling_.glCamera.halfHeight = int(camera.yRes) / 2;
    if (clipToFootprint) footprint_ = computeVisibleFootprint(camera);
    if (!root_) return;

    auto readMatrices = [&]() {
        if (!readGLMatrices) return;
        if (camera.nearClip <= 0 || camera.farClip <= camera.nearClip) {
            // Copied only when the clip values must be filled in.
            Camera clipped(camera);
            double nearDistance, farDistance;
            displayDepthRange(clipped, nearDistance, farDistance);
            clipped.setClip(float(nearDistance), float(farDistance));
            clipped.applyGL();
        } else {
            camera.applyGL();
        }
        culling_.updateFromGL();
    };

    if (progressive) {
        if (hasDesc_) desc_.asynchronous = true;
        if (cameras_.empty()) readMatrices();
        errorCamera_.emplace(culling_);
        // With a manager a node's decisions read only its own criteria, and
        // nothing the traversal does before reaching a node changes them:
        // the traversal evaluates each node as it comes (one walk over the
        // nodes instead of two). Without one a node also reads its
        // children's, so all are evaluated first.
        if (!manager_) {
            root_->visit([this](QuadNode* n) {
                evaluateCriteria(n);
                return true;
            });
        }
        if (manager_) {
            manager_->preDraw();
            manager_->postDraw();
        }
        traverse();
        errorCamera_.reset();
    } else {
        incomplete_ = true;
        if (hasDesc_) desc_.asynchronous = false;
        readMatrices();
        refineImmediate(root_);
    }

    if (manager_) {
        // The progressive traversal has noted the tiles' flags node by node.
        if (!progressive) updateTileFlags(root_);
        root_->quad().forcedSplit = false;
        updateNeighbourLevels();
        manager_->sendRequests();
    }
}

void QuadTreeMediator::noteTileFlags(QuadNode* node) {
    Quad& q = node->quad();
    q.forcedSplit = false;
    const MRTile* t = manager_->markTileReady(q.tile);
    if (QuadNode* parent = node->parent()) {
        Quad& p = parent->quad();
        p.childrenTilesReady = p.childrenTilesReady && t && (t->ready || t->empty);
    }
}

void QuadTreeMediator::updateTileFlags(QuadNode* node) {
    // The whole tree from the root, parents before their children: a node
    // with children starts out with their tiles ready, and each child's note
    // corrects that.
    node->visit([this](QuadNode* n) {
        if (n->hasChildren()) n->quad().childrenTilesReady = true;
        noteTileFlags(n);
        return true;
    });
}

void QuadTreeMediator::traverse() {
    incomplete_ = false;
    detailComplete_ = true;
    const Quad& rq = root_->quad();
    if ((manager_ && (!rq.tile || !tileReady(root_))) || !rq.texture || textureNeedsLoading(rq))
        incomplete_ = true;
    queue_.clear();
    // Each node's tile flags are noted right after its visit: nothing later
    // in the pass changes its tile, and it is still in the caches. Its
    // parent, visited before it, gathers whether all four children's tiles
    // are ready or empty.
    processNode(root_);
    if (manager_) noteTileFlags(root_);
    // The nodes and tiles of a pass are rarely still in the caches after the
    // drawing between two passes: those a few places ahead in the queue are
    // fetched while the current one is processed.
    constexpr size_t kNodeAhead = 4, kTileAhead = 2;
    while (!queue_.empty()) {
        QuadNode* n = queue_.front();
        queue_.pop_front();
        if (queue_.size() > kNodeAhead) {
            // The links and the pass's fields, up to the box's corners.
            const QuadNode* ahead = queue_[kNodeAhead];
            __builtin_prefetch(ahead);
            __builtin_prefetch(&ahead->quad().box.max);
        }
        if (manager_ && queue_.size() > kTileAhead) {
            if (const MRTile* t = manager_->tile(queue_[kTileAhead]->quad().tile)) {
                __builtin_prefetch(&t->box);
                __builtin_prefetch(&t->dirty);
            }
        }
        processNode(n);
        if (manager_) noteTileFlags(n);
    }
}

void QuadTreeMediator::processNode(QuadNode* node) {
    Quad& q = node->quad();
    const int d = node->depth();
    const bool leaf = !node->hasChildren();
    // The node's tile, looked up once (null: none yet, or no manager); what
    // the manager's questions about it answer is read from it directly.
    MRTile* t = manager_ && q.tile ? manager_->tile(q.tile) : nullptr;
    if (manager_) evaluateCriteria(node, t);

    if (modelChanged_ && t) t->invalidate();

    // The texture's state, asked of the texture manager at most once and
    // only where a decision needs it (the question reaches the GL driver):
    // nothing below loads or drops this node's texture.
    int needsLoadingState = -1;
    auto needsLoading = [&] {
        if (needsLoadingState < 0) needsLoadingState = textureNeedsLoading(q) ? 1 : 0;
        return needsLoadingState == 1;
    };
    auto loaded = [&] { return !needsLoading() && CTextureManager::instance()->isTextureLocked(q.texture); };

    // Texture state: whether the node wants its texture first, whether it
    // still needs loading only then.
    if (q.textureTooCoarse && !q.textureSatisfied) {
        bool wanted;
        if (manager_) {
            wanted = leaf && !(t && t->empty) && d < maxDepth_ && (!t || t->available);
        } else if (mode == 2) {
            bool childrenSatisfied = !leaf;
            for (int i = 0; !leaf && i < 4; ++i)
                childrenSatisfied = childrenSatisfied && node->child(i)->quad().textureSatisfied;
            wanted = (leaf && !q.texture) || (childrenSatisfied && !q.texture);
        } else {
            wanted = d < maxTextureDepth;
        }
        if (wanted && needsLoading() && textureLoadable(q)) incomplete_ = true;
    }
    if (q.textureTooCoarse && d >= detailDepthMin && d < detailDepthMax && detailMissing(node))
        detailComplete_ = false;

    // Tile.
    if (manager_ && (!t || t->dirty)) {
        HeightfieldDataPtr parentData;
        if (d > realDataDepth && node->parent()) parentData = manager_->tileData(node->parent()->quad().tile);
        if (!q.tile) {
            q.tile = manager_->openTile(0, q.name(), parentData);
            t = manager_->tile(q.tile);
        }
        if (t && t->dirty) manager_->updateTile(q.tile);
        // A grid on its way (stored or refined) is still to be shown.
        if (t && t->loading() && !t->empty) incomplete_ = true;
    }

    if (!leaf) {
        const bool keep =
            q.textureSatisfied && ((!q.forcedSplit && q.geometrySatisfied) || !manager_) && d > collapseDepth;
        if (keep) {
            bool collapse = mode == 0;
            if (!collapse) {
                const bool outside = clipToFootprint && q.box.isDisjoint(footprint_);
                collapse = loaded() || outside;
            }
            if (collapse) {
                // Not drawn from now on; freed by the following draws.
                node->detachChildren(merged_);
                return;
            }
        }
        q.childrenTilesReady = true;  // until a child's tile says otherwise
        for (int i = 0; i < 4; ++i) queue_.push_back(node->child(i));
        return;
    }

    if (d >= maxDepth_) return;
    bool split = false;
    if (manager_) {
        const bool tileUsable = t && !t->dirty && !t->empty;
        split = tileUsable && ((q.geometrySplit && geometryCriterionOn) || (q.forcedSplit && d > 0) ||
                               (q.textureSplit && textureCriterionOn && loaded()));
    } else if (mode == 2) {
        split = q.textureSplit;
    } else if (mode == 0) {
        split = q.textureSplit && (loaded() || !progressive || !waitForTexture);
    }
    if (split) splitNode(node);
}

void QuadTreeMediator::splitNode(QuadNode* node) {
    if (!merged_.empty()) releaseMergedChildrenOf(node);
    node->split();
    node->quad().childrenTilesReady = true;  // until a child's tile says otherwise
    const int d = node->depth();
    // Below the stored levels the children refine this node's grid.
    HeightfieldDataPtr parentData;
    if (manager_ && d + 1 > realDataDepth) parentData = manager_->tileData(node->quad().tile);
    for (int i = 0; i < 4; ++i) {
        QuadNode* child = node->child(i);
        Quad& c = child->quad();
        c.manager = manager_;
        if (manager_) {
            c.tile = manager_->openTile(0, c.name(), parentData);
            if (c.box.isDisjoint(modelBox_))
                manager_->setTileEmpty(c.tile, true);
            else
                incomplete_ = true;
        } else {
            incomplete_ = true;
        }
        // With a manager the child's visit evaluates it (nothing before
        // reads its criteria or changes its tile).
        if (!manager_) evaluateCriteria(child);
        queue_.push_back(child);
    }
}

void QuadTreeMediator::refineImmediate(QuadNode* node) {
    Quad& q = node->quad();
    textureCriterion(node);
    if (q.textureSatisfied && node->hasChildren() && node->depth() > collapseDepth) node->deleteChildren();
    if (!q.textureSatisfied) {
        if (node->hasChildren()) {
            for (int i = 0; i < 4; ++i) refineImmediate(node->child(i));
        } else if (q.textureSplit && node->depth() < maxDepth_) {
            node->split();
            for (int i = 0; i < 4; ++i) {
                node->child(i)->quad().manager = manager_;
                refineImmediate(node->child(i));
            }
        }
    }
    q.textureTooCoarse = true;
}

// ------------------------------------------------------- neighbour levels

int QuadTreeMediator::neighbourLevelDifference(QuadNode* node, int side) {
    std::vector<int>& path = neighbourPath_;  // kept between calls: no allocation per node
    path.clear();
    QuadNode* cur = node;
    while (cur->quad().quadrant >= 0 && onSide(cur->quad().quadrant, side)) {
        path.push_back(cur->quad().quadrant);
        cur = cur->parent();
    }
    if (!cur->parent()) return -1;
    int count = int(path.size());
    auto mark = [&](QuadNode* n) {
        if (count > maxNeighbourDifference) n->quad().forcedSplit = true;
    };
    mark(cur);
    QuadNode* neighbour = cur->parent()->child(across(cur->quad().quadrant, side));
    mark(neighbour);
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        if (!neighbour->hasChildren()) break;
        bool allReady = true;
        for (int i = 0; allReady && i < 4; ++i) {
            const MRTile* t = manager_ ? manager_->tile(neighbour->child(i)->quad().tile) : nullptr;
            allReady = t && (t->ready || t->empty);
        }
        if (!allReady) break;
        neighbour = neighbour->child(mirrored(*it, side));
        --count;
        mark(neighbour);
    }
    return count;
}

void QuadTreeMediator::updateNeighbourLevels() {
    if (!manager_ || !root_) return;
    root_->quad().forcedSplit = false;
    // The walks of neighbourLevelDifference, top-down: a child on the side's
    // edge of its parent walks its parent's way one level further up (the
    // parent's path and its own quadrant) and, where the parent's descent
    // went all the way down again, one level further down; any other child
    // starts at its sibling across. A walk marks the nodes on its way while
    // its count exceeds the allowed difference; as a child's count at each
    // node of the way is its parent's plus one, it marks at most two nodes
    // its parent's walk has not: the one where its count first exceeds the
    // difference and (only for a difference below -1) the one it newly
    // descended to.
    // The children's readiness is the one the pass has just noted.
    const int most = maxNeighbourDifference;
    std::vector<NeighbourWalks>& stack = neighbourStack_;
    stack.clear();
    stack.push_back(NeighbourWalks{root_, {}});
    while (!stack.empty()) {
        const NeighbourWalks w = stack.back();
        stack.pop_back();
        QuadNode* n = w.node;
        MRTile* t = manager_->tile(n->quad().tile);
        if (!t || !t->ready) continue;
        for (int side = 0; n->depth() > 0 && side < 4; ++side) {
            const NeighbourWalk& s = w.sides[side];
            if (!s.start) {
                t->wantedLevels[side] = -1;
                continue;
            }
            t->wantedLevels[side] = s.climbed - s.descended;
            if (s.climbed == 0) {
                if (0 > most) {
                    s.start->quad().forcedSplit = true;
                    s.neighbour->quad().forcedSplit = true;
                }
                continue;
            }
            // The step at which the count first exceeds the difference.
            const int first = s.climbed - 1 - most;
            if (first >= 0 && first <= s.descended) {
                QuadNode* m = s.neighbour;
                for (int up = s.descended; up > first; --up) m = m->parent();
                m->quad().forcedSplit = true;
                if (first == 0) s.start->quad().forcedSplit = true;
            }
            if (s.descended == s.climbed && s.descended < first) s.neighbour->quad().forcedSplit = true;
        }
        if (!n->hasChildren()) continue;
        for (int q = 3; q >= 0; --q) {
            NeighbourWalks c{n->child(q), {}};
            for (int side = 0; side < 4; ++side) {
                const NeighbourWalk& p = w.sides[side];
                NeighbourWalk& s = c.sides[side];
                if (!onSide(q, side)) {
                    s.start = c.node;
                    s.neighbour = n->child(across(q, side));
                    continue;
                }
                if (!p.start) continue;  // along the root's edge: no neighbour
                s = p;
                // A descent that stopped short stays where it stopped.
                if (s.descended == s.climbed && s.neighbour->hasChildren() &&
                    s.neighbour->quad().childrenTilesReady) {
                    s.neighbour = s.neighbour->child(mirrored(q, side));
                    ++s.descended;
                }
                ++s.climbed;
            }
            stack.push_back(c);
        }
    }
}

// ------------------------------------------------------------ queries

bool QuadTreeMediator::getHeightAt(double x, double y, double& height) const {
    if (!manager_ || !root_ || !modelBox_.contains(P2D(x, y))) return false;
    const QuadNode* cur = root_;
    bool moved = true;
    while (moved && tileReady(cur) && cur->hasChildren()) {
        moved = false;
        for (int i = 0; i < 4; ++i) {
            const QuadNode* c = cur->child(i);
            if (tileReady(c)) {
                const BBox3D b = manager_->tileBBox(c->quad().tile);
                if (x >= b.min.x && x < b.max.x && y >= b.min.y && y < b.max.y) {
                    cur = c;
                    moved = true;
                    break;
                }
            } else if (!tileEmpty(c)) {
                break;  // still loading: the parent answers
            }
        }
    }
    // No height is made up while the tile there has not arrived: callers
    // that need the ground wait for it rather than take 0.
    if (!tileReady(cur)) return false;
    const HeightfieldDataPtr data = manager_->tileData(cur->quad().tile);
    if (!data || !data->heights) return false;
    height = manager_->tileHeightAt(cur->quad().tile, x, y);
    return true;
}

void QuadTreeMediator::addPathSegment(std::uint32_t tileHandle, const std::vector<DrapePoint>& piece,
                                      std::vector<P3D>& vertices) {
    if (manager_) manager_->addPathSegment(tileHandle, piece, vertices);
}

bool QuadTreeMediator::tileNameAt(const P2D& point, int depth, std::string& name, BBox2D& box) const {
    if (!box_.contains(point)) return false;
    BBox2D b = box_;
    std::string digits;
    for (int level = 0; level < depth; ++level) {
        const P2D c((b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2);
        const bool east = point.x >= c.x, south = point.y < c.y;
        if (east && south) {
            digits.push_back('3');
            b = BBox2D(P2D(c.x, b.min.y), P2D(b.max.x, c.y));
        } else if (east) {
            digits.push_back('1');
            b = BBox2D(c, b.max);
        } else if (south) {
            digits.push_back('2');
            b = BBox2D(b.min, c);
        } else {
            digits.push_back('0');
            b = BBox2D(P2D(b.min.x, c.y), P2D(c.x, b.max.y));
        }
    }
    name = "3" + digits;
    std::reverse(name.begin(), name.end());
    box = b;
    return true;
}

// ------------------------------------------------------------ upkeep

void QuadTreeMediator::deleteSubtrees() {
    releaseMergedNodes();
    if (root_) root_->deleteChildren();
}

void QuadTreeMediator::releaseMergedNodes(size_t most) {
    for (; most > 0 && !merged_.empty(); --most) {
        QuadNode* gone = merged_.front();
        merged_.pop_front();
        delete gone;  // its subtree, textures and tiles
    }
}

void QuadTreeMediator::releaseMergedChildrenOf(const QuadNode* node) {
    const uint64_t key = node->quad().key;
    for (auto it = merged_.begin(); it != merged_.end();) {
        if ((*it)->quad().key >> 2 == key) {
            delete *it;
            it = merged_.erase(it);
        } else {
            ++it;
        }
    }
}

void QuadTreeMediator::releaseTexturesBelow(QuadNode* node) {
    Quad& q = node->quad();
    if (q.texture) {
        CTextureManager* t = CTextureManager::instance();
        t->unlockTexture(q.texture);
        if (t->isTextureLocked(q.texture)) std::printf("dispose Texture LOCK ERROR: \n");
        t->unloadTexture(q.texture);
        t->releaseTexture(q.texture);
        q.texture.clear();
        q.textureLockedOnce = false;
    }
    if (node->hasChildren())
        for (int i = 0; i < 4; ++i) releaseTexturesBelow(node->child(i));
}

void QuadTreeMediator::releaseTextures() {
    // Released for good, not kept like the textures of nodes that merge.
    for (QuadNode* n : merged_) releaseTexturesBelow(n);
    releaseMergedNodes();
    if (root_) releaseTexturesBelow(root_);
}

// ------------------------------------------------------------ log

bool QuadTreeMediator::openLog(const std::string& fileName) {
    if (!log_) log_ = std::make_unique<QuadTreeLog>();
    return log_->open(fileName);
}

void QuadTreeMediator::startLog() {
    if (log_) log_->start();
}

void QuadTreeMediator::stopLog() {
    if (log_) log_->stop();
}

void QuadTreeMediator::closeLog() {
    if (log_) log_->close();
}
