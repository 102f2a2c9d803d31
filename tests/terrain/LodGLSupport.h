#pragma once
// The demo terrain set up the way the views show it: the 3D terrain over
// the height field with the quadtree map set as texture, and the 2D map of
// the same set without tiles. The frame loop repaints like the idle tick,
// one camera pass and one draw pass per frame, until nothing loads any more.

#include <GL/gl.h>

#include <chrono>
#include <climits>
#include <memory>
#include <string>
#include <thread>

#include "render/Camera.h"
#include "render/DispManager.h"
#include "terrain/demo/DemoTerrain.h"
#include "terrain/files/FileManager.h"
#include "terrain/lod/MRModelManager.h"
#include "terrain/lod/QuadTreeMediator.h"
#include "terrain/texture/TextureManager.h"
#include "tools/demodata/DemoData.h"

#include <gtest/gtest.h>

namespace lodgl {

// The demo terrain at the small size of the GL tests, under the demo
// product's names: a map set of 128-pixel tiles down to level 3, height
// tiles stored to level 2 and refined to level 4. The generator's progress
// lines are kept off the test output.
inline bool writeSmallDemoTerrain(const std::string& folder, std::string* error) {
    DemoTerrainNames names;
    names.heightBase = demo::kHeightBase;
    names.heightMap = demo::kHeightMap;
    names.pyramid = demo::kMapFile2D;
    names.scene = demo::kSceneFile3D;
    names.tileSet = demo::kTileSet3D;
    names.heightField = demo::kHeightField3D;
    names.cameras = demo::kStartCameras3D;
    DemoTerrainSizes sizes;
    sizes.heightSamples = 128;
    sizes.pyramidPixels = 256;
    sizes.pyramidSegment = 128;
    sizes.overviewPixels = 64;
    sizes.tileSetDepth = 3;
    sizes.tileSetTile = 128;
    sizes.fieldRealDepth = 2;
    sizes.fieldMaxDepth = 4;
    testing::internal::CaptureStdout();
    const bool written = writeDemoTerrain(folder, names, sizes, error);
    testing::internal::GetCapturedStdout();
    return written;
}

inline terrain::TextureDesc mapTexture(const std::string& qtf) {
    terrain::TextureDesc desc;
    desc.set(qtf, 1, 255, 0, false, true, false, terrain::TextureDesc::kImage);
    return desc;
}

struct MapSet {
    int tileSize = 0, maxDepth = 0;
    bool read(const std::string& qtf) {
        CFileManager* files = CFileManager::instance();
        FileHandle h;
        files->openFile(h, qtf);
        tileSize = files->getTileWidth(h);
        maxDepth = files->getMaxQuadtreeDepth(h);
        return tileSize > 0;
    }
};

// The 3D view's terrain: tiles in local coordinates (the quadtree box's
// minimum corner is the origin).
struct Terrain3D {
    bool open(const std::string& field, const std::string& qtf) {
        if (!model.open(field, true, 1, INT_MAX) || !map.read(qtf)) return false;
        const BBox3D qt = model.getQuadtreeBBox(), mb = model.getModelBBox();
        ox = qt.min.x;
        oy = qt.min.y;
        manager.setModel(&model);
        manager.setOrigin(ox, oy);
        const BBox2D local(P2D(0, 0), P2D(qt.max.x - ox, qt.max.y - oy));
        mediator = std::make_unique<QuadTreeMediator>(&manager, new QuadNode(Quad(local), 0, nullptr));
        mediator->setBBox(local);
        mediator->setModelBBox(BBox2D(P2D(mb.min.x - ox, mb.min.y - oy), P2D(mb.max.x - ox, mb.max.y - oy)));
        mediator->setMaxDepth(model.maxDepth());
        mediator->maxTextureDepth = map.maxDepth;
        mediator->realDataDepth = model.realDepth();
        mediator->textureTileWidth = mediator->textureTileHeight = map.tileSize;
        mediator->textureOwnerKey = 1;
        mediator->setTextureDesc(mapTexture(qtf));
        return true;
    }
    ~Terrain3D() {
        if (mediator) {
            mediator->releaseTextures();
            mediator->deleteSubtrees();
        }
        mediator.reset();
    }
    HeightfieldMRModel model;
    MRModelManager manager;
    MapSet map;
    std::unique_ptr<QuadTreeMediator> mediator;
    double ox = 0, oy = 0;
};

// The 2D map view's drawable over the same map set: model coordinates,
// drawn relative to the area's corner.
struct Map2D {
    bool open(const std::string& qtf, const BBox2D& area) {
        if (!map.read(qtf)) return false;
        mediator = std::make_unique<QuadTreeMediator>(nullptr, new QuadNode(Quad(area), 0, nullptr));
        mediator->setBBox(area);
        mediator->setModelBBox(area);
        mediator->mode = 2;
        mediator->origin = area.min;
        mediator->setMaxDepth(map.maxDepth);
        mediator->maxTextureDepth = map.maxDepth;
        mediator->textureTileWidth = mediator->textureTileHeight = map.tileSize;
        mediator->textureOwnerKey = 2;
        mediator->clipToFootprint = true;
        for (float& c : mediator->colour) c = 1.0f;  // the map's own colours
        mediator->setTextureDesc(mapTexture(qtf));
        return true;
    }
    ~Map2D() {
        if (mediator) mediator->releaseTextures();
        mediator.reset();
    }
    MapSet map;
    std::unique_ptr<QuadTreeMediator> mediator;
};

// One frame: clear to the background, the camera pass (which loads the
// camera's matrices), a light, the draw pass.
inline void frame(QuadTreeMediator& m, Camera camera, int width, int height) {
    camera.setResolution(width, height);
    double nearDistance, farDistance;
    displayDepthRange(camera, nearDistance, farDistance);
    camera.setClip(float(nearDistance), float(farDistance));
    glViewport(0, 0, width, height);
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    m.cameraChanged(camera);
    const float light[4] = {0.3f, 0.4f, 1.0f, 0.0f}, white[4] = {1, 1, 1, 1}, dark[4] = {0.3f, 0.3f, 0.3f, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, dark);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    m.draw();
    glFinish();
}

// Repaints while the drawable reports loading and for 15 frames after,
// like the idle tick; false when it never settles.
inline bool settle(QuadTreeMediator& m, const Camera& camera, int width, int height, int maxFrames = 3000) {
    int quiet = 0;
    for (int i = 0; i < maxFrames; ++i) {
        frame(m, camera, width, height);
        if (m.isIncomplete()) {
            quiet = 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } else if (++quiet > 15) {
            return true;
        }
    }
    return false;
}

}  // namespace lodgl
