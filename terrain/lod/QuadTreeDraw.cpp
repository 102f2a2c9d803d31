// The draw pass of the terrain quadtree: textures for inner nodes, leaves
// drawn with their own texture or an ancestor's through the texture matrix.

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/DispManager.h"
#include "render/Material.h"
#include "terrain/files/FileManager.h"
#include "terrain/lod/MRModelManager.h"
#include "terrain/lod/QuadTreeMediator.h"
#include "terrain/lod/TerrainTileHook.h"
#include "terrain/texture/TextureManager.h"

namespace {
// Collapsed subtrees freed by one draw at least.
constexpr size_t kMergedPerDraw = 8;

// The outline of an axis-parallel rectangle at height z.
void outline(double x0, double y0, double x1, double y1, double z) {
    // The line loop closes itself, so the first corner is not repeated.
    glBegin(GL_LINE_LOOP);
    glVertex3d(x0, y0, z);
    glVertex3d(x1, y0, z);
    glVertex3d(x1, y1, z);
    glVertex3d(x0, y1, z);
    glEnd();
}
}  // namespace

// Negative scales mean the picture's size is not known yet; setTextureDesc sets them so whenever
// the source changes. If the size cannot be read they stay negative and the next draw tries again.
// A size given beforehand through setSourceImageSize spares opening the file.
bool QuadTreeMediator::prepareTextureScale() {
    if (scaleX_ >= 0 && scaleY_ >= 0) return sourceWidth_ > 0 || sourceHeight_ > 0;
    if (!hasDesc_) {
        // The material's texture picture.
        const Material* m = material ? MaterialManager::instance().get(materialHandle(material)) : nullptr;
        if (!m || !m->hasTexture || m->textureFileName.empty()) return false;
        terrain::TextureDesc desc;
        const bool mip = m->textureDesc ? m->textureDesc->mipmapping != 0 : true;
        desc.set(m->textureFileName, 1, 255, 0, false, mip, false, terrain::TextureDesc::kImage);
        // This also sets hasDesc_, so the material is asked for its picture only while no
        // description is there.
        setTextureDesc(desc);
    }
    FileHandle file;
    CFileManager* files = CFileManager::instance();
    files->openFile(file, desc_.source);
    const int width = files->getImageWidth(file), height = files->getImageHeight(file);
    if (width == 0 && height == 0) return false;
    // Sets the scales as well as the size, so later calls take the early return at the top.
    setSourceImageSize(width, height);
    desc_.maxWidth = uint32_t(width);
    desc_.maxHeight = uint32_t(height);
    return true;
}

// Collapsed nodes are freed before the visibility test, so hidden terrain gives up its memory too.
// With 40 waiting, max(8, 43 / 4) frees 10; with 12 waiting it frees 8. The pass then sets the GL
// state, draws the tree and puts the state back.
void QuadTreeMediator::draw() {
    // glGetError hands out one recorded flag at a time, so the loop clears those left by earlier
    // code.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Nodes the last collapses took out are not drawn any more: free a share
    // of them (at least a quarter of those waiting, so none waits long).
    if (!merged_.empty()) releaseMergedNodes(std::max<size_t>(kMergedPerDraw, (merged_.size() + 3) / 4));
    if (!visible || !root_) return;
    if (!prepareTextureScale()) return;

    // Both ways out below must pop this. The matrix mode and the texture matrix are not among the
    // saved groups and are put back by hand.
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
    if (dispManager && dispManager->geometryOnly) {
        glDisable(GL_TEXTURE_2D);
        drawTilesOnly(root_);
        glPopAttrib();
        return;
    }

    // Point and line mode leave culling as it was. Mode 2 shows both sides, 4 hides front faces,
    // and every other value hides back faces.
    switch (polygonMode) {
        case 0:
            glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
            break;
        case 1:
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
            break;
        case 2:
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            glDisable(GL_CULL_FACE);
            break;
        case 4:
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            break;
        default:
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            break;
    }
    glShadeModel(smoothShading ? GL_SMOOTH : GL_FLAT);

    // These values hold when there is no material or its handle finds none.
    float ambient[4] = {0.1f, 0.1f, 0.1f, 1.0f}, diffuse[4] = {1, 1, 1, 1};
    float specular[4] = {0, 0, 0, 1}, emission[4] = {0, 0, 0, 1}, shininess = 0.0f;
    if (const Material* m = material ? MaterialManager::instance().get(materialHandle(material)) : nullptr) {
        for (int i = 0; i < 4; ++i) {
            ambient[i] = m->ambient[i];
            diffuse[i] = m->diffuse[i];
            specular[i] = m->specular[i];
            emission[i] = m->emissive[i];
        }
        shininess = m->shininess;
    }
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
    // Only a set material replaces the colour; without one the colour field keeps its value.
    if (material) {
        for (int i = 0; i < 4; ++i) colour[i] = ambient[i];
    }

    // copyDrawFlags compares each node with this setting, so it must be fixed before the tree is
    // drawn.
    mipmapSetting_ = hasDesc_ ? (desc_.flags & terrain::TextureDesc::kMipmapping) != 0 : true;
    drawnTiles_ = 0;
    deepestDrawn_ = 0;
    if (manager_) glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT);
    // With colour material on ambient, the current colour is the ambient term. drawLeaf sets it
    // again for each surface, since the debug outlines turn it red.
    glColor4fv(colour);

    // drawLeaf overwrites the texture matrix for each leaf, so the caller's is kept on the stack
    // meanwhile.
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    drawTree();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);

    if (debugOverlay) drawDebugOverlay();

    CTextureManager::instance()->unloadUnused(1);
    if (manager_) manager_->collectPendingFutures();
    // While this flag is set, camera passes invalidate the tiles they visit; a finished draw ends
    // that.
    modelChanged_ = false;
    glDisable(GL_COLOR_MATERIAL);
    glPopAttrib();
}

// With drawByQueue the nodes come breadth first through the queue. Otherwise the first call
// recurses through the whole tree and the loop finds nothing to do. The queue is shared with the
// camera pass, hence the clearing.
void QuadTreeMediator::drawTree() {
    queue_.clear();
    drawNode(root_);
    while (!queue_.empty()) {
        QuadNode* n = queue_.front();
        queue_.pop_front();
        drawNode(n);
    }
}

// A node steps aside only when all four children are ready. One that is not makes the parent stand
// in for all four, so parent and children never overlap.
void QuadTreeMediator::drawTilesOnly(QuadNode* node) {
    bool childrenReady = node->hasChildren();
    for (int i = 0; childrenReady && i < 4; ++i) childrenReady = tileReady(node->child(i));
    if (childrenReady) {
        for (int i = 0; i < 4; ++i) drawTilesOnly(node->child(i));
        return;
    }
    const Quad& q = node->quad();
    if (manager_ && !q.box.isDisjoint(modelBox_) && tileReady(node)) manager_->drawTile(q.tile);
}

// The pass's progressive flag and mipmap setting, as the node's texture
// takes them at its next bind.
void QuadTreeMediator::copyDrawFlags(Quad& q) const {
    q.asynchronous = progressive && !readTexturesAtOnce;
    // The changed flag is raised only on a real difference; bindTexture hands the setting over and
    // lowers it.
    if (q.mipmapping != mipmapSetting_) {
        q.mipmapping = mipmapSetting_;
        q.mipmappingChanged = true;
    }
}

void QuadTreeMediator::drawNode(QuadNode* node) {
    Quad& q = node->quad();
    const int d = node->depth();
    bool childrenReady = node->hasChildren();
    // In the progressive 3D view a single child still loading keeps the whole node drawn as a
    // leaf, so no hole opens. Otherwise it is enough that the children exist.
    if (childrenReady && manager_ && progressive) {
        for (int i = 0; i < 4; ++i) {
            const QuadNode* c = node->child(i);
            childrenReady = childrenReady && (tileReady(c) || tileEmpty(c));
        }
    }
    if (!childrenReady) {
        drawLeaf(node);
        return;
    }

    CTextureManager* textures = CTextureManager::instance();
    const QuadTextureParams params = textureParams();
    copyDrawFlags(q);
    if (mode == 0 || d <= collapseDepth) {
        if (d <= maxTextureDepth && !q.texture && (q.textureTooCoarse || (d <= collapseDepth && progressive)))
            q.requestTexture(params);
    } else {
        const bool parentSatisfied = node->parent() && node->parent()->quad().textureSatisfied;
        if (q.textureSatisfied && !parentSatisfied) {
            if (q.texture && textures->textureNeedsLoad(q.texture)) q.bindTexture();
            if (d <= maxTextureDepth && !q.texture && q.requestTexture(params)) incomplete_ = true;
        }
    }
    // Locked once per texture, not once per draw, to match the single unlock at destruction.
    // textureLoaded accepts only locked textures, so without this lock leaves could not borrow
    // this one in the progressive view.
    if (progressive && q.texture && !q.textureLockedOnce) {
        textures->lockTexture(q.texture);
        q.textureLockedOnce = true;
    }
    // Pixels of an inner node's texture are taken up when it is bound: a
    // texture that is still loading is bound here, else it would never
    // finish and the view would never stop repainting.
    if (q.texture && textures->textureNeedsLoad(q.texture) && textures->isLoadable(q.texture))
        q.bindTexture();
    for (int i = 0; i < 4; ++i) {
        if (drawByQueue)
            queue_.push_back(node->child(i));
        else
            drawNode(node->child(i));
    }
}

void QuadTreeMediator::drawLeaf(QuadNode* node) {
    Quad& q = node->quad();
    const int d = node->depth();
    CTextureManager* textures = CTextureManager::instance();
    const QuadTextureParams params = textureParams();
    copyDrawFlags(q);
    glEnable(GL_TEXTURE_2D);

    // 1. Own texture.
    if (node->parent() && node->parent()->quad().textureSatisfied) {
        // A satisfied parent's texture is fine enough, so no new one is made here. The marking
        // call still fills coverage, stencil and texture box, which the drawing below reads.
        q.requestTexture(params, true);
    } else {
        // Nodes outside the visible footprint ask for nothing while clipping is on, but may still
        // draw with an ancestor's texture.
        if (!q.texture && d <= maxTextureDepth && (!clipToFootprint || !q.box.isDisjoint(footprint_))) {
            if (q.requestTexture(params)) incomplete_ = true;
        }
        if (q.texture && !q.textureLockedOnce) {
            textures->lockTexture(q.texture);
            q.textureLockedOnce = true;
        }
    }

    // 2. Bound and loaded: the identity texture matrix.
    bool bound = false;
    // The bind comes before the question, because binding is what takes up pixels that have
    // arrived.
    if (q.texture && q.bindTexture() && !textures->textureNeedsLoad(q.texture)) {
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        bound = true;
    } else {
        // 3. The nearest ancestor with a loaded texture.
        if (textureLoadable(q)) incomplete_ = true;
        // Filled from the leaf upwards, each quadrant noted before the step to its parent; the
        // matrix below therefore reads it backwards.
        std::vector<int> quadrants;
        QuadNode* a = node;
        QuadNode* found = nullptr;
        while (a->parent()) {
            quadrants.push_back(a->quad().quadrant);
            a = a->parent();
            Quad& aq = a->quad();
            // Without progressive loading the search stops at the nearest ancestor that has a
            // texture or gets one here, without asking whether it is loaded.
            if (!progressive) {
                if (!aq.texture) aq.requestTexture(params);
                if (aq.texture && !aq.textureLockedOnce) {
                    textures->lockTexture(aq.texture);
                    aq.textureLockedOnce = true;
                }
                if (aq.texture) {
                    found = a;
                    break;
                }
            }
            if (textureLoaded(aq)) {
                found = a;
                break;
            }
        }
        if (!found) {
            // Nothing can be borrowed, so this leaf draws no surface now. Asking for the root's
            // texture gives every leaf something to fall back on later.
            Quad& rq = root_->quad();
            if (!rq.texture) rq.requestTexture(params);
        } else {
            glMatrixMode(GL_TEXTURE);
            glLoadIdentity();
            // Each step halves the range and moves it to the quadrant. For child 2 of the ancestor
            // and child 1 of that, the leaf covers s from 0.25 to 0.5 and t from 0.5 to 0.75. t
            // grows southwards here, so quadrants 2 and 3 take the upper half of its range.
            for (auto it = quadrants.rbegin(); it != quadrants.rend(); ++it) {
                glTranslated((*it % 2) * 0.5, (*it / 2) * 0.5, 0.0);
                glScaled(0.5, 0.5, 1.0);
            }
            glMatrixMode(GL_MODELVIEW);
            bound = found->quad().bindTexture();
            // The borrowed texture may still be on its way; the flag then asks for another pass.
            if (!bound && textureLoadable(found->quad())) incomplete_ = true;
        }
    }

    // 4./5. The flat quad (2D) or the terrain tile (3D).
    if (q.coverage != 0 && bound) {
        glColor4fv(colour);
        if (!manager_) {
            ++drawnTiles_;
            const BBox2D& t = q.textureBox;
            // Passes over a box whose x range is not finite or runs backwards.
            if (std::isfinite(t.min.x) && std::isfinite(t.max.x) && t.min.x <= t.max.x) {
                // Vertices are relative to the origin, as are the boxes the texture criterion
                // projects.
                const double x0 = t.min.x - origin.x, y0 = t.min.y - origin.y;
                const double x1 = t.max.x - origin.x, y1 = t.max.y - origin.y;
                const double s0 = q.stencil[0], s1 = q.stencil[1], t0 = q.stencil[2], t1 = q.stencil[3];
                glBegin(GL_QUADS);
                glNormal3d(0, 0, 1);
                // The stencil counts from the south edge, the texture from its top row, hence 1 -
                // t. Imagery over the northern three quarters has t0 = 0.25 and t1 = 1, so the
                // south edge takes 0.75 and the north edge 0.
                glTexCoord2d(s0, 1 - t0);
                glVertex3d(x0, y0, 0);
                glTexCoord2d(s0, 1 - t1);
                glVertex3d(x0, y1, 0);
                glTexCoord2d(s1, 1 - t1);
                glVertex3d(x1, y1, 0);
                glTexCoord2d(s1, 1 - t0);
                glVertex3d(x1, y0, 0);
                glEnd();
            }
        } else if (!q.box.isDisjoint(modelBox_) && tileReady(node)) {
            // The low 32 bits hold the whole key down to depth 15: two bits for the root and two
            // for each level.
            notifyTerrainTileDrawn(uint32_t(q.key & 0xffffffffu), q.tile);
            ++drawnTiles_;
            manager_->drawTile(q.tile);
            if (d > deepestDrawn_) deepestDrawn_ = d;
        }
    }

    // 6. Outlines.
    if (debugOverlay) {
        glColor3f(1, 0, 0);
        // With no texture bound the lines show in plain red.
        glBindTexture(GL_TEXTURE_2D, 0);
        glLineWidth(1);
        if (!manager_) {
            const BBox2D& t = q.textureBox;
            outline(t.min.x - origin.x, t.min.y - origin.y, t.max.x - origin.x, t.max.y - origin.y, 0);
        } else if (q.tile && !manager_->isTileDirty(q.tile)) {
            // Tile boxes are used without subtracting the origin, just as the texture criterion
            // takes them. Dirty tiles are left out.
            const BBox3D b = manager_->tileBBox(q.tile);
            for (double z : {b.min.z, b.max.z}) outline(b.min.x, b.min.y, b.max.x, b.max.y, z);
            glBegin(GL_LINES);
            for (int i = 0; i < 4; ++i) {
                // Goes round the four corners, one upright edge each: (min, min), (max, min),
                // (max, max), (min, max).
                const double x = (i == 1 || i == 2) ? b.max.x : b.min.x, y = i >= 2 ? b.max.y : b.min.y;
                glVertex3d(x, y, b.min.z);
                glVertex3d(x, y, b.max.z);
            }
            glEnd();
        }
    }
}

// Draws a plan of the tree over the view: the root's texture box green, the eye red, the leaves
// blue. The states switched off here come back with the glPopAttrib at the end of draw.
void QuadTreeMediator::drawDebugOverlay() {
    glColor3f(1, 0, 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    const BBox2D& b = root_->quad().box;
    const double w = b.max.x - b.min.x, h = b.max.y - b.min.y;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One box width and height are added on each side: a box from 0 to 100 is seen from -100 to
    // 200 and fills the middle third.
    glOrtho(b.min.x - w, b.max.x + w, b.min.y - h, b.max.y + h, -1e6, 1e6);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor3f(0, 1, 0);
    const BBox2D& t = root_->quad().textureBox;
    outline(t.min.x, t.min.y, t.max.x, t.max.y, 0);
    glColor3f(1, 0, 0);
    const P3D& eye = culling_.EyePos;
    outline(eye.x - 200, eye.y - 200, eye.x + 200, eye.y + 200, 5);
    glColor3f(0, 0, 1);
    root_->visit([](QuadNode* n) {
        // Inner nodes only pass the walk on to their children; leaves are outlined.
        if (n->hasChildren()) return true;
        const BBox2D& nb = n->quad().box;
        outline(nb.min.x, nb.min.y, nb.max.x, nb.max.y, 0.2);
        return false;
    });
    // Each stack is popped in its own matrix mode, and the mode ends on modelview, as the rest of
    // the drawing expects.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
