// The terrain quadtree without a GL context: camera passes over fake tiles
// with a hand-made camera, neighbour levels and forced splits, height
// queries, tile names, missing detail and the texture requests' rectangles;
// a flight whose passes must keep giving the recorded trees.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "terrain/lod/MRModelManager.h"
#include "terrain/lod/QuadTreeLog.h"
#include "terrain/lod/QuadTreeMediator.h"
#include "tests/support/TestData.h"
#include "tests/terrain/LodTestSupport.h"

namespace {

using lodtest::FakeModel;

const BBox2D kRoot(P2D(0, 0), P2D(1024, 1024));

// A 3D terrain over kRoot: tiles of 9 x 9 samples stored down to depth 2,
// height 100 x depth so that a height tells which level answered.
struct Terrain {
    explicit Terrain(int maxDepth = 4)
        : model(kRoot, 9, 2, maxDepth, 100.0, [](double, double, int depth) { return 100.0 * depth; }),
          mediator(&manager, new QuadNode(Quad(kRoot), 0, nullptr)) {
        manager.setModel(&model);
        mediator.setBBox(kRoot);
        mediator.setModelBBox(kRoot);
        mediator.setMaxDepth(maxDepth);
        mediator.maxTextureDepth = maxDepth;
        mediator.realDataDepth = 2;
        mediator.textureTileWidth = mediator.textureTileHeight = 256;
    }
    void settle(const Camera& c, int passes = 30) {
        for (int i = 0; i < passes; ++i) lodtest::pass(mediator, c);
    }
    // Splits a node and gives each child a tile that has arrived.
    void split(QuadNode* n) {
        n->split();
        for (int i = 0; i < 4; ++i) {
            Quad& q = n->child(i)->quad();
            q.manager = &manager;
            const bool derived = n->depth() + 1 > mediator.realDataDepth;
            q.tile = manager.openTile(0, q.name(), derived ? manager.tileData(n->quad().tile) : nullptr);
            manager.updateTile(q.tile);
            manager.markTileReady(q.tile);
        }
    }
    void readyRoot() {
        Quad& q = mediator.root()->quad();
        q.tile = manager.openTile(0, q.name(), nullptr);
        manager.updateTile(q.tile);
        manager.markTileReady(q.tile);
    }
    FakeModel model;
    MRModelManager manager;
    QuadTreeMediator mediator;
};

Camera lowCamera() { return Camera(P3D(512, 60, 250), P3D(512, 400, 0), V3D(0, 0, 1), 30, 22.5, 800, 600); }
Camera farCamera() { return Camera(P3D(512, 512, 1e5), P3D(512, 512, 0), V3D(0, 1, 0), 30, 22.5, 800, 600); }

const QuadNode* leafAt(const QuadNode* n, double x, double y) {
    while (n->hasChildren()) {
        const P2D& c = n->quad().centre;
        n = n->child((x >= c.x ? 1 : 0) + (y < c.y ? 2 : 0));
    }
    return n;
}

TEST(LodQuadTree, PassesRefineNearTheCameraUpToTheMaximumDepthAndSettle) {
    Terrain t;
    t.settle(lowCamera());
    const QuadNode* root = t.mediator.root();
    EXPECT_EQ(lodtest::deepest(root), 4);
    EXPECT_GT(leafAt(root, 512, 100)->depth(), leafAt(root, 1000, 1000)->depth());
    // Tiles below the stored depth come from their parents, not the file.
    for (const auto& name : std::vector<std::string>{"3", "03", "003"})
        EXPECT_TRUE(t.manager.hasTile(name)) << name;
    const int requests = t.model.requests;
    const std::string shape = lodtest::leaves(root);
    const size_t tiles = t.manager.tileCount();
    lodtest::pass(t.mediator, lowCamera());
    EXPECT_EQ(lodtest::leaves(root), shape);
    EXPECT_EQ(t.manager.tileCount(), tiles);
    EXPECT_EQ(t.model.requests, requests);
    // Every tile deeper than 2 was derived: the file saw at most 1 + 4 + 16.
    EXPECT_LE(requests, 21);
    // From far away the children of the root collapse at once, once the
    // forced marks of the last close view are gone.
    t.settle(farCamera(), 2);
    EXPECT_EQ(lodtest::deepest(root), 1);
    // The collapsed nodes' tiles go when the drawing frees them.
    EXPECT_GT(t.manager.tileCount(), 5u);
    t.mediator.releaseMergedNodes();
    EXPECT_EQ(t.manager.tileCount(), 5u);
}

// Every node of the live tree has its own tile, found under its name.
void expectLiveTiles(const Terrain& t, const QuadNode* n) {
    const Quad& q = n->quad();
    ASSERT_NE(t.manager.tile(q.tile), nullptr) << q.name();
    EXPECT_TRUE(t.manager.hasTile(q.name())) << q.name();
    if (n->hasChildren())
        for (int i = 0; i < 4; ++i) expectLiveTiles(t, n->child(i));
}
size_t nodeCount(const QuadNode* n) {
    size_t count = 1;
    if (n->hasChildren())
        for (int i = 0; i < 4; ++i) count += nodeCount(n->child(i));
    return count;
}

TEST(LodQuadTree, RefinedGridsArriveOnLaterPassesAndSettleTheSameTree) {
    Terrain reference;
    reference.settle(lowCamera());
    const std::string shape = lodtest::leaves(reference.mediator.root());

    // The refinements wait as on a file's workers: each pass only asks, the
    // grids come between passes, and meanwhile the parent stays the leaf
    // that is shown.
    Terrain t;
    t.model.holdDerived = true;
    bool sawWaiting = false;
    for (int i = 0; i < 30; ++i) {
        lodtest::pass(t.mediator, lowCamera());
        if (!t.model.heldDerived.empty()) {
            sawWaiting = true;
            // A node whose children's grids are all on their way is not
            // split further and answers heights itself.
            t.mediator.root()->visit([&](QuadNode* n) {
                if (!n->hasChildren()) return false;
                bool waiting = true;
                for (int c = 0; c < 4; ++c) {
                    waiting = waiting && t.manager.isTileLoading(n->child(c)->quad().tile);
                    EXPECT_TRUE(!t.manager.isTileLoading(n->child(c)->quad().tile) ||
                                !n->child(c)->hasChildren());
                }
                if (waiting) {
                    const BBox2D& b = n->quad().box;
                    double h = -1;
                    EXPECT_TRUE(t.mediator.getHeightAt(b.min.x + 1, b.min.y + 1, h));
                    EXPECT_DOUBLE_EQ(h, 100.0 * std::min(2, int(n->depth())));
                }
                return true;
            });
        }
        t.model.releaseDerived();
    }
    EXPECT_TRUE(sawWaiting);
    EXPECT_TRUE(t.model.heldDerived.empty());
    EXPECT_EQ(lodtest::leaves(t.mediator.root()), shape);
    EXPECT_EQ(t.manager.tileCount(), reference.manager.tileCount());
    // Grids that cannot be refined leave the parent on screen for good.
    Terrain odd;
    odd.model.holdDerived = true;
    for (int i = 0; i < 10 && odd.model.heldDerived.empty(); ++i) lodtest::pass(odd.mediator, lowCamera());
    ASSERT_FALSE(odd.model.heldDerived.empty());
    CTileFileResource::Future refused = odd.model.heldDerived.front().future;
    odd.model.heldDerived.erase(odd.model.heldDerived.begin());
    refused.set(std::make_shared<TileFileData>());
    odd.model.releaseDerived();
    lodtest::pass(odd.mediator, lowCamera());
    int unavailable = 0;
    odd.mediator.root()->visit([&](QuadNode* n) {
        const uint32_t tile = n->quad().tile;
        if (!odd.manager.isTileAvailable(tile)) {
            ++unavailable;
            EXPECT_TRUE(odd.manager.isTileDirty(tile));
            EXPECT_FALSE(odd.manager.isTileLoading(tile));
            EXPECT_FALSE(n->hasChildren());
        }
        return true;
    });
    EXPECT_EQ(unavailable, 1);
}

TEST(LodQuadTree, CollapsedNodesAreFreedLaterAndNeverWhileInTheTree) {
    Terrain t;
    t.settle(lowCamera());
    const size_t nearNodes = nodeCount(t.mediator.root());
    const size_t nearTiles = t.manager.tileCount();
    ASSERT_EQ(nearTiles, nearNodes);
    // Collapsing takes the nodes out of the tree; their tiles stay until
    // they are freed, a share at a time.
    t.settle(farCamera(), 2);
    const size_t farNodes = nodeCount(t.mediator.root());
    ASSERT_LT(farNodes, nearNodes);
    EXPECT_GT(t.mediator.mergedNodeCount(), 0u);
    EXPECT_EQ(t.manager.tileCount(), nearTiles);
    expectLiveTiles(t, t.mediator.root());
    t.mediator.releaseMergedNodes(1);
    EXPECT_LT(t.manager.tileCount(), nearTiles);
    expectLiveTiles(t, t.mediator.root());

    // Back to the near view before the rest is freed: the new children take
    // the names of the ones waiting, which are freed first; freeing the
    // others later touches nothing in the tree.
    t.settle(lowCamera());
    expectLiveTiles(t, t.mediator.root());
    t.mediator.releaseMergedNodes();
    EXPECT_EQ(t.mediator.mergedNodeCount(), 0u);
    expectLiveTiles(t, t.mediator.root());
    EXPECT_EQ(t.manager.tileCount(), nodeCount(t.mediator.root()));
    EXPECT_EQ(nodeCount(t.mediator.root()), nearNodes);
    // Emptying the tree frees what still waits.
    t.settle(farCamera(), 2);
    EXPECT_GT(t.mediator.mergedNodeCount(), 0u);
    t.mediator.deleteSubtrees();
    EXPECT_EQ(t.mediator.mergedNodeCount(), 0u);
    EXPECT_EQ(t.manager.tileCount(), 1u);
}

// Passes that do not visit every node (the immediate ones) note the tile
// flags over the whole tree afterwards: every tile's ready mark follows its
// state, and every parent knows whether all four children's tiles are ready
// or empty - also while refined grids are still on their way.
void expectTileFlags(const Terrain& t, const QuadNode* n) {
    // Nodes the immediate refinement split for their textures have no tile.
    if (const MRTile* tile = t.manager.tile(n->quad().tile)) {
        EXPECT_EQ(tile->ready, !tile->dirty) << n->quad().name();
    }
    if (!n->hasChildren()) return;
    bool all = true;
    for (int i = 0; i < 4; ++i) {
        const MRTile* c = t.manager.tile(n->child(i)->quad().tile);
        all = all && c && (c->ready || c->empty);
        expectTileFlags(t, n->child(i));
    }
    EXPECT_EQ(n->quad().childrenTilesReady, all) << n->quad().name();
}

TEST(LodQuadTree, ImmediatePassesNoteEveryNodesTileFlags) {
    Terrain t;
    // A tree with tiles from progressive passes, then immediate passes over it.
    t.settle(lowCamera(), 3);
    t.mediator.progressive = false;
    int ready = 0, notReady = 0;
    for (int i = 0; i < 4; ++i) {
        // Flags left wrong by anything before: the pass sets every one.
        t.mediator.root()->visit([&](QuadNode* n) {
            n->quad().childrenTilesReady = !n->quad().childrenTilesReady;
            if (MRTile* tile = t.manager.tile(n->quad().tile)) tile->ready = !tile->ready;
            return true;
        });
        lodtest::pass(t.mediator, lowCamera());
        expectTileFlags(t, t.mediator.root());
        t.mediator.root()->visit([&](QuadNode* n) {
            if (n->hasChildren()) ++(n->quad().childrenTilesReady ? ready : notReady);
            return true;
        });
    }
    EXPECT_GT(lodtest::deepest(t.mediator.root()), 2);
    // Both answers occur: parents of tiled children and of untiled ones.
    EXPECT_GT(ready, 0);
    EXPECT_GT(notReady, 0);
}

TEST(LodQuadTree, TheMaximumDepthIsNeverPassed) {
    for (int maxDepth : {0, 1, 3}) {
        Terrain t(maxDepth);
        t.settle(lowCamera(), 12);
        EXPECT_EQ(lodtest::deepest(t.mediator.root()), maxDepth);
    }
}

TEST(LodQuadTree, ANeighbourThreeLevelsCoarserIsForcedAndSplitsNextPass) {
    Terrain t;
    t.readyRoot();
    QuadNode* root = t.mediator.root();
    t.split(root);
    QuadNode* n = root->child(1);  // north-east, then three north-west steps
    for (int i = 0; i < 3; ++i) {
        t.split(n);
        n = n->child(0);
    }
    ASSERT_EQ(n->depth(), 4);
    QuadNode* west = root->child(0);
    EXPECT_EQ(t.mediator.neighbourLevelDifference(n, MRTile::kWest), 3);
    EXPECT_TRUE(west->quad().forcedSplit);
    EXPECT_EQ(t.mediator.neighbourLevelDifference(n, MRTile::kNorth), -1);  // the root's edge
    EXPECT_EQ(t.mediator.neighbourLevelDifference(n, MRTile::kEast), 0);    // its own sibling
    EXPECT_EQ(t.mediator.neighbourLevelDifference(n, MRTile::kSouth), 0);
    // South of the north-west child: the south-west child, one level coarser.
    EXPECT_EQ(t.mediator.neighbourLevelDifference(root->child(1)->child(2), MRTile::kWest), 1);

    // The passes keep the deep nodes (they lie above the collapse depth);
    // the first marks the coarse neighbour, the second splits it.
    t.mediator.collapseDepth = 10;
    west->quad().forcedSplit = false;
    lodtest::pass(t.mediator, farCamera());
    EXPECT_FALSE(west->hasChildren());
    EXPECT_TRUE(west->quad().forcedSplit);
    int w, e, no, s;
    t.manager.getNeighbourLevels(n->quad().tile, w, e, no, s);
    EXPECT_EQ(w, -1);  // wanted levels are set; built ones follow at drawing
    lodtest::pass(t.mediator, farCamera());
    EXPECT_TRUE(west->hasChildren());
}

// A flight over hills: the camera comes in low, turns, climbs away and
// comes back, stored tiles and refined grids arriving one pass after they
// are asked for. Rough hills give every level a different error, so that
// neighbours end up several levels apart and forced splits happen.
struct Flight {
    Flight()
        : model(kRoot, 9, 2, 7, 40.0,
                [](double x, double y, int) {
                    return 300.0 + 180.0 * std::sin(x / 97.0) * std::cos(y / 131.0) +
                           60.0 * std::sin((x + y) / 23.0);
                }),
          mediator(&manager, new QuadNode(Quad(kRoot), 0, nullptr)) {
        manager.setModel(&model);
        mediator.setBBox(kRoot);
        mediator.setModelBBox(BBox2D(P2D(0, 0), P2D(1000, 1010)));
        mediator.setMaxDepth(7);
        mediator.maxTextureDepth = 7;
        mediator.realDataDepth = 2;
        mediator.textureTileWidth = mediator.textureTileHeight = 256;
        mediator.detailDepthMin = 2;
        mediator.detailDepthMax = 4;
        model.hold = true;
        model.holdDerived = true;
    }
    // The camera of frame i of n: a fixed path with a seeded wobble.
    static Camera camera(int i, int n, std::mt19937& wobble) {
        const double t = double(i) / (n - 1);
        const double a = 2 * M_PI * t;
        const double height = 60 + 900 * std::pow(std::sin(M_PI * t), 4);
        // One draw after the other (the recorded flight draws the height's first).
        const double up = double(wobble() % 13);
        const double aside = double(wobble() % 17);
        const P3D eye(512 + 420 * std::cos(a) + aside, 512 + 380 * std::sin(1.5 * a), height + up);
        const P3D at(512 + 200 * std::cos(a + 0.8), 512 + 200 * std::sin(1.5 * a + 0.8), 250);
        return Camera(eye, at, V3D(0, 0, 1), 30, 22.5, 800, 600);
    }
    void arrive() {
        std::vector<std::string> names;
        for (const auto& [name, future] : model.held) names.push_back(name);
        for (const auto& name : names) model.release(name);
        model.releaseDerived();
    }
    // One line per pass: the flags, the node count and a digest of every
    // node's name, tile state, forced mark and wanted neighbour levels.
    std::string record(int pass) {
        uint64_t digest = 1469598103934665603ull;
        auto add = [&](uint64_t v) {
            for (int b = 0; b < 8; ++b, v >>= 8) digest = (digest ^ (v & 0xff)) * 1099511628211ull;
        };
        int nodes = 0;
        mediator.root()->visit([&](QuadNode* n) {
            ++nodes;
            const Quad& q = n->quad();
            add(q.key);
            add(q.forcedSplit);
            if (const MRTile* t = manager.tile(q.tile)) {
                add(uint64_t(t->ready) | uint64_t(t->dirty) << 1 | uint64_t(t->empty) << 2);
                for (int side = 0; side < 4; ++side) add(uint64_t(int64_t(t->wantedLevels[side])));
            }
            return true;
        });
        char line[96];
        std::snprintf(line, sizeof line, "%d %d %d %d %zu %016llx\n", pass, int(mediator.isIncomplete()),
                      int(mediator.isDetailComplete()), nodes, mediator.mergedNodeCount(),
                      static_cast<unsigned long long>(digest));
        return line;
    }
    FakeModel model;
    MRModelManager manager;
    QuadTreeMediator mediator;
};

// The forced marks and wanted levels a pass leaves equal those of the walk
// from each node to its neighbour on every side (neighbourLevelDifference).
void expectNeighbourWalk(Flight& f, int pass) {
    std::vector<QuadNode*> visited;
    std::vector<bool> forced;
    f.mediator.root()->visit([&](QuadNode* n) {
        forced.push_back(n->quad().forcedSplit);
        n->quad().forcedSplit = false;
        return true;
    });
    std::vector<std::array<int, 4>> levels;
    f.mediator.root()->visit([&](QuadNode* n) {
        const MRTile* t = f.manager.tile(n->quad().tile);
        if (!t || !t->ready) return false;
        if (n->depth() > 0) {
            visited.push_back(n);
            levels.push_back({t->wantedLevels[0], t->wantedLevels[1], t->wantedLevels[2], t->wantedLevels[3]});
        }
        return true;
    });
    for (size_t i = 0; i < visited.size(); ++i)
        for (int side = 0; side < 4; ++side)
            EXPECT_EQ(f.mediator.neighbourLevelDifference(visited[i], side), levels[i][size_t(side)])
                << "pass " << pass << " node " << visited[i]->quad().name() << " side " << side;
    size_t k = 0;
    f.mediator.root()->visit([&](QuadNode* n) {
        EXPECT_EQ(n->quad().forcedSplit, forced[k]) << "pass " << pass << " node " << n->quad().name();
        n->quad().forcedSplit = forced[k++];
        return true;
    });
}

TEST(LodQuadTree, AFlightPassesThroughTheRecordedTrees) {
    constexpr int kPasses = 90;
    Flight f;
    std::mt19937 wobble(19);
    std::string log;
    int forcedPasses = 0, deepest = 0;
    for (int i = 0; i < kPasses; ++i) {
        lodtest::pass(f.mediator, Flight::camera(i, kPasses, wobble));
        log += f.record(i);
        bool forced = false;
        f.mediator.root()->visit([&](QuadNode* n) {
            forced = forced || n->quad().forcedSplit;
            deepest = std::max(deepest, int(n->depth()));
            return true;
        });
        forcedPasses += forced;
        expectNeighbourWalk(f, i);
        f.arrive();
        f.mediator.releaseMergedNodes(64);
    }
    // The flight reaches the deepest level and forces splits on the way.
    EXPECT_EQ(deepest, 7);
    EXPECT_GT(forcedPasses, 5);
    EXPECT_EQ(log, test::readFile(test::dataPath("terrain/lod-flight-passes.txt")));
}

TEST(LodQuadTree, ForcedMarksFollowTheNeighbourWalkForEveryAllowedDifference) {
    // Below 0 every walk marks each node on its way (the first passes do).
    for (const auto& [most, passes] : {std::pair{-2, 8}, {-1, 8}, {0, 40}, {1, 40}, {3, 40}}) {
        SCOPED_TRACE(most);
        Flight f;
        f.mediator.maxNeighbourDifference = most;
        std::mt19937 wobble(7);
        for (int i = 0; i < passes; ++i) {
            lodtest::pass(f.mediator, Flight::camera(i, 40, wobble));
            expectNeighbourWalk(f, i);
            f.arrive();
            f.mediator.releaseMergedNodes(64);
        }
    }
}

TEST(LodQuadTree, HeightQueriesDescendOnlyThroughReadyTiles) {
    Terrain t;
    t.readyRoot();
    QuadNode* root = t.mediator.root();
    t.split(root);
    t.split(root->child(1));
    double h = 0;
    EXPECT_TRUE(t.mediator.getHeightAt(900, 900, h));
    EXPECT_DOUBLE_EQ(h, 200.0);  // north-east's north-east child
    EXPECT_TRUE(t.mediator.getHeightAt(100, 100, h));
    EXPECT_DOUBLE_EQ(h, 100.0);  // south-west child
    EXPECT_FALSE(t.mediator.getHeightAt(-1, 100, h));
    // The north-west child still loading stops the look at the root, also
    // for points in later quadrants; an empty child is passed over.
    Quad& nw = root->child(0)->quad();
    t.manager.releaseTile(nw.tile);
    t.manager.markTileReady(nw.tile);
    EXPECT_TRUE(t.mediator.getHeightAt(900, 900, h));
    EXPECT_DOUBLE_EQ(h, 0.0);
    t.manager.setTileEmpty(nw.tile, true);
    EXPECT_TRUE(t.mediator.getHeightAt(900, 900, h));
    EXPECT_DOUBLE_EQ(h, 200.0);
    // Without a manager there are no heights.
    QuadTreeMediator flat(nullptr, new QuadNode(Quad(kRoot), 0, nullptr));
    flat.setModelBBox(kRoot);
    EXPECT_FALSE(flat.getHeightAt(100, 100, h));
}

TEST(LodQuadTree, AHeightScaleChangeRebuildsTheTilesAtTheNextPass) {
    Terrain t;
    t.readyRoot();
    QuadNode* root = t.mediator.root();
    t.split(root);
    t.mediator.collapseDepth = 5;  // keep the children from the far camera
    const uint32_t ne = root->child(1)->quad().tile;
    ASSERT_DOUBLE_EQ(t.manager.tileBBox(ne).max.z, 100.0);
    t.mediator.updateModel(2.0);
    EXPECT_DOUBLE_EQ(t.mediator.heightScale(), 2.0);
    EXPECT_DOUBLE_EQ(t.manager.tileBBox(ne).max.z, 100.0);  // not before the pass
    lodtest::pass(t.mediator, farCamera());
    EXPECT_DOUBLE_EQ(t.manager.tileBBox(ne).max.z, 200.0);
    EXPECT_DOUBLE_EQ(t.manager.tile(ne)->geometricError, 2.0 * 100.0 / 2);
    double h = 0;
    ASSERT_TRUE(t.mediator.getHeightAt(900, 900, h));
    EXPECT_DOUBLE_EQ(h, 200.0);
}

TEST(LodQuadTree, TileNamesMatchTheNodesOfSplits) {
    QuadTreeMediator m(nullptr, new QuadNode(Quad(kRoot), 0, nullptr));
    m.setBBox(kRoot);
    std::string name;
    BBox2D box;
    ASSERT_TRUE(m.tileNameAt(P2D(10, 10), 0, name, box));
    EXPECT_EQ(name, "3");
    EXPECT_EQ(box.min.x, 0);
    EXPECT_EQ(box.max.y, 1024);
    EXPECT_FALSE(m.tileNameAt(P2D(2000, 10), 2, name, box));
    // North-east, then its south-west quarter.
    ASSERT_TRUE(m.tileNameAt(P2D(600, 700), 2, name, box));
    QuadNode* root = m.root();
    root->split();
    root->child(1)->split();
    const Quad& node = root->child(1)->child(2)->quad();
    EXPECT_EQ(node.name(), "213");
    EXPECT_EQ(name, node.name());
    EXPECT_EQ(box.min.x, node.box.min.x);
    EXPECT_EQ(box.min.y, node.box.min.y);
    EXPECT_EQ(box.max.x, 768);
    EXPECT_EQ(box.max.y, 768);
    EXPECT_EQ(Quad::nameOfKey(3), "3");
    EXPECT_EQ(Quad::nameOfKey(13), "13");
}

TEST(LodQuadTree, MissingDetailIsReportedOnlyInsideTheDepthRange) {
    Terrain t;
    t.settle(lowCamera(), 6);
    EXPECT_TRUE(t.mediator.isDetailComplete());  // range (0, 0)
    t.mediator.detailDepthMin = 1;
    t.mediator.detailDepthMax = 5;
    lodtest::pass(t.mediator, lowCamera());
    EXPECT_FALSE(t.mediator.isDetailComplete());  // near nodes too coarse, without textures
    t.mediator.detailDepthMin = 5;
    t.mediator.detailDepthMax = 9;
    lodtest::pass(t.mediator, lowCamera());
    EXPECT_TRUE(t.mediator.isDetailComplete());
}

TEST(LodQuadTree, TextureRequestsCutTheCoveredPartOfTheImagery) {
    QuadTreeMediator m(nullptr, new QuadNode(Quad(BBox2D(P2D(0, 0), P2D(1000, 1000))), 0, nullptr));
    m.textureTileWidth = m.textureTileHeight = 256;
    m.setModelBBox(BBox2D(P2D(500, -100), P2D(4000, 900)));
    terrain::TextureDesc material;
    material.source = "map.qtf";
    material.key = "map";
    m.setTextureDesc(material);  // a new source: its size is looked up again
    EXPECT_LT(m.textureScaleX(), 0);
    m.setSourceImageSize(7001, 2001);  // 2 pixels per unit
    ASSERT_DOUBLE_EQ(m.textureScaleX(), 2.0);
    ASSERT_DOUBLE_EQ(m.textureScaleY(), 2.0);
    Quad& q = m.root()->quad();
    terrain::TextureDesc r;
    ASSERT_TRUE(q.prepareTextureRequest(m.textureParams(), r));
    EXPECT_EQ(q.coverage, 1);
    EXPECT_DOUBLE_EQ(q.stencil[0], 0.5);
    EXPECT_DOUBLE_EQ(q.stencil[1], 1.0);
    EXPECT_DOUBLE_EQ(q.stencil[2], 0.0);
    EXPECT_DOUBLE_EQ(q.stencil[3], 0.9);
    EXPECT_EQ(q.textureBox.min.x, 500);
    EXPECT_EQ(q.textureBox.max.y, 900);
    const int target[4] = {128, 25, 256, 256};  // 0.256 pixels per unit
    const int source[4] = {0, 0, 1000, 1800};   // corners relative to (500, -100)
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.targetArea[i], target[i]) << i;
        EXPECT_EQ(r.sourceArea[i], source[i]) << i;
    }
    EXPECT_EQ(r.source, "map.qtf");
    EXPECT_EQ(r.keySuffix, "3");
    EXPECT_EQ(r.textureType, 1u);
    EXPECT_EQ(r.maxWidth, 256u);

    // Outside the imagery: nothing to request.
    m.setModelBBox(BBox2D(P2D(2000, 2000), P2D(4000, 4000)));
    EXPECT_FALSE(q.prepareTextureRequest(m.textureParams(), r));
    EXPECT_EQ(q.coverage, 0);

    // Other filter flags for the same picture keep its size (a pyramid's
    // size cannot be looked up again); another picture drops it.
    terrain::TextureDesc filtered = material;
    filtered.flags |= terrain::TextureDesc::kMipmapping | terrain::TextureDesc::kSeparateLevels;
    m.setTextureDesc(filtered);
    EXPECT_DOUBLE_EQ(m.textureScaleX(), 2.0);
    EXPECT_DOUBLE_EQ(m.textureScaleY(), 2.0);
    filtered.source = "other.qtf";
    m.setTextureDesc(filtered);
    EXPECT_LT(m.textureScaleX(), 0);
}

TEST(LodQuadTree, DegreeBoxesScalePerDegreeButCountFromTheCornerOnceAMaximumPasses360) {
    struct Case {
        BBox2D g;
        double scaleX, scaleY;
        int source[4];
    } cases[] = {
        // Maximum x at most 360: per-degree scale; maximum y beyond 360:
        // corners relative to the box's minimum (10, 20).
        {BBox2D(P2D(10, 20), P2D(300, 400)), 1.0, 2.0, {100, 320, 200, 520}},
        // Both at most 360: per-degree scale and corners as they are.
        {BBox2D(P2D(10, 20), P2D(300, 300)), 1.0, 2.0, {110, 280, 210, 480}},
    };
    for (const Case& c : cases) {
        QuadTreeMediator m(nullptr, new QuadNode(Quad(BBox2D(P2D(110, 120), P2D(210, 220))), 0, nullptr));
        m.textureTileWidth = m.textureTileHeight = 128;
        m.setModelBBox(c.g);
        m.setSourceImageSize(361, 721);
        EXPECT_DOUBLE_EQ(m.textureScaleX(), c.scaleX);
        EXPECT_DOUBLE_EQ(m.textureScaleY(), c.scaleY);
        terrain::TextureDesc r;
        ASSERT_TRUE(m.root()->quad().prepareTextureRequest(m.textureParams(), r));
        EXPECT_EQ(m.root()->quad().coverage, 2);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(r.sourceArea[i], c.source[i]) << i;
    }
}

TEST(LodQuadTree, TheRequestLogReadsBackItsRows) {
    test::TempDir dir;
    QuadTreeMediator m(nullptr, new QuadNode(Quad(BBox2D(P2D(0, 0), P2D(1000, 1000))), 0, nullptr));
    m.textureTileWidth = m.textureTileHeight = 256;
    m.setModelBBox(BBox2D(P2D(500, -100), P2D(4000, 900)));
    m.setSourceImageSize(7001, 2001);
    const std::string path = dir.file("log.xml");
    ASSERT_TRUE(m.openLog(path));
    ASSERT_TRUE(m.root()->quad().requestTexture(m.textureParams(), true));  // not running: no row
    m.startLog();
    m.root()->split();
    for (int i = 0; i < 4; ++i) m.root()->child(i)->quad().requestTexture(m.textureParams(), true);
    EXPECT_EQ(m.log()->textureCount(), 2);  // the western children lie outside the imagery
    m.closeLog();
    std::map<uint64_t, QuadTreeLog::Row> rows;
    ASSERT_EQ(QuadTreeLog::read(path, rows), 2);
    ASSERT_EQ(rows.count(13), 1u);  // north-east child: key 3 * 4 + 1
    const QuadTreeLog::Row& ne = rows[13];
    EXPECT_EQ(ne.tileName, "13");
    // Source x from (500 - 500) * 2, target width 256, type 1.
    EXPECT_EQ(ne.values[0], 0);
    EXPECT_EQ(ne.values[4], 256);
    EXPECT_EQ(ne.values[10], 1);
    EXPECT_EQ(QuadTreeLog::read(dir.file("none.xml"), rows), -1);
}

}  // namespace
