/*
 * Draws the outlines that an installed source delivers, converted to 2D coordinates and compiled
 * into an OpenGL display list. draw() decides on each call whether the list still fits the
 * coordinate system and rebuilds it before calling it.
 */
#include "render/viewer2d/MapTileBoundsDrawable.h"

#include <GL/gl.h>

#include "coords/CoordManager.h"
#include "render/viewer2d/BundleOutlineSource.h"

namespace {
BundleOutlineSource* g_outlineSource = nullptr;
}

// The pointer is borrowed and shared by all drawables, so it must be uninstalled before the source
// is destroyed.
void setBundleOutlineSource(BundleOutlineSource* source) { g_outlineSource = source; }
BundleOutlineSource* bundleOutlineSource() { return g_outlineSource; }

MapTileBoundsDrawable::MapTileBoundsDrawable() = default;

MapTileBoundsDrawable::~MapTileBoundsDrawable() {
    // Deleting the list needs the GL context it was made in to be current.
    if (displayList != 0) glDeleteLists(displayList, 1);
}

std::vector<std::vector<P2D>> MapTileBoundsDrawable::outlineStrips() {
    std::vector<std::vector<P2D>> strips;
    if (!g_outlineSource) return strips;
    const CoordManager* coords = CoordManager::instance();
    for (const auto& outline : g_outlineSource->bundleOutlines()) {
        if (outline.empty()) continue;
        std::vector<P2D> strip;
        strip.reserve(outline.size() + 1);
        for (const BundleOutlinePoint& p : outline)
            strip.push_back(coords->convertGeoTo2D(p.longitude, p.latitude, true));
        if (strip.size() > 1) strip.push_back(strip.front());
        strips.push_back(std::move(strip));
    }
    return strips;
}

void MapTileBoundsDrawable::build() {
    // Compiling under an existing list name replaces its old content, so a rebuild needs no
    // delete.
    glNewList(displayList, GL_COMPILE);
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    for (const auto& strip : outlineStrips()) {
        glBegin(GL_LINE_STRIP);
        for (const P2D& p : strip) glVertex3d(p.x, p.y, 0.0);
        glEnd();
    }
    glEndList();
}

void MapTileBoundsDrawable::draw() {
    if (!visible || !g_outlineSource || !g_outlineSource->hasMainDatabase()) return;
    const CoordManager* coords = CoordManager::instance();
    bool rebuild = dirty != 0 || coords->system2D != modelSystem || coords->zone2D != modelZone;
    if (displayList == 0) {
        displayList = glGenLists(1);
        // glGenLists returns 0 on failure; the number stays 0, so the next draw tries again.
        if (displayList == 0) return;
        rebuild = true;
    }
    if (rebuild) {
        modelSystem = coords->system2D;
        modelZone = coords->zone2D;
        dirty = 0;
        build();
    }
    glCallList(displayList);
}
