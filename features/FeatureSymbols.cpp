// The symbols of points of interest and places: icons in 2D and 3D, place
// labels and place signs.
#include "features/FeatureSymbols.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "coords/CoordManager.h"
#include "features/Feature.h"
#include "features/FeatureDesignManager.h"
#include "features/FeatureManager.h"
#include "features/FeatureText.h"
#include "LCGeoObj/ViewHooks.h"
#include "render/Camera.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::array<std::multimap<double, CityLabel>, 5>& rankQueues() {
    static std::array<std::multimap<double, CityLabel>, 5> queues;
    return queues;
}

// (view distance, height offset, half size) switch the 3D symbols off when
// the offset is negative, the half size not positive or the distance
// negative.
bool symbols3DOff(const P3D& v) { return v.y < 0.0 || v.z <= 0.0 || v.x < 0.0; }

// The least height of a place sign's text on screen, in pixels.
constexpr double kLeastSignPixels = 14.0;

// 1, or falling to 0 over the last tenth of the view distance.
double fade(double r, double d) { return r > 0.9 * d ? (d - r) / (0.1 * d) : 1.0; }

// The terrain's height at a grid position, as the 3D view places points.
double groundHeight(double x, double y) {
    const P2D o = CoordManager::instance()->origin2D;
    return map2DTo3DPoint(P2D(x - o.x, y - o.y)).z;
}

// A position of the 3D view (grid minus the 3D origin).
P2D to3D(double x, double y) {
    const P2D o = CoordManager::instance()->origin3D;
    return P2D(x - o.x, y - o.y);
}

}  // namespace

// -------------------------------------------------------------- POI icons

void FeaturePOI::beginDraw2D() {
    if (!design_ || !isDrawable()) return;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
}

void FeaturePOI::endDraw2D() {
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

bool FeaturePOI::draw2D() {
    if (!design_ || !isDrawable()) return false;
    const double zoom = FeatureManager::zoomLevel();
    // A view without zoom value shows no symbol size; nothing to draw yet.
    if (!(zoom > 0.0)) return true;
    glBindTexture(GL_TEXTURE_2D, design_->textureId(false));
    const double h = FeatureManager::viewScale() / 24.0 * design_->symbolSize / zoom * 20.0;
    FeatureManager::instance()->addPOIHit(x_, y_, h, id_);
    const P2D o = CoordManager::instance()->origin2D;
    const double x = x_ - o.x, y = y_ - o.y;
    glColor4d(1.0, 1.0, 1.0, design_->opacity);
    glBegin(GL_QUADS);
    glTexCoord2d(0, 1);
    glVertex3d(x - h, y - h, 1.0);
    glTexCoord2d(1, 1);
    glVertex3d(x + h, y - h, 1.0);
    glTexCoord2d(1, 0);
    glVertex3d(x + h, y + h, 1.0);
    glTexCoord2d(0, 0);
    glVertex3d(x - h, y + h, 1.0);
    glEnd();
    return true;
}

void FeaturePOI::beginDraw3D() {
    if (!design_ || !isDrawable()) return;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
}

void FeaturePOI::endDraw3D() {
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

bool FeaturePOI::draw3D() {
    if (!design_ || !isDrawable()) return false;
    FeatureManager* manager = FeatureManager::instance();
    const P3D v = manager->poi3D();
    const double d = v.x, offset = v.y, h = v.z;
    if (symbols3DOff(v)) return true;
    const Camera* camera = manager->camera3D();
    if (!camera) return true;
    glBindTexture(GL_TEXTURE_2D, design_->textureId(true));
    const P2D p = to3D(x_, y_);
    const double r = std::hypot(p.x - camera->EyePos.x, p.y - camera->EyePos.y);
    if (r > d || r < 1.0) return true;
    const double f = fade(r, d);
    // On a database without heights the icon stands on the terrain at its
    // place: its centre the offset above the ground, or higher where its
    // lower edge would go below the ground; near the view distance it sinks
    // towards the ground.
    const double c = manager->hasZCoordinates()
                         ? f * (z_ + offset) * manager->heightScale()
                         : groundHeight(x_, y_) + f * std::max(offset * manager->heightScale(), h);
    V3D a = camera->HorizHalfVector;
    const double len = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    if (len > 0.0) a = V3D(a.x / len, a.y / len, a.z / len);
    glColor4d(1.0, 1.0, 1.0, 1.0);
    glBegin(GL_QUADS);
    glTexCoord2d(0, 1);
    glVertex3d(p.x - h * a.x, p.y - h * a.y, c - h);
    glTexCoord2d(1, 1);
    glVertex3d(p.x + h * a.x, p.y + h * a.y, c - h);
    glTexCoord2d(1, 0);
    glVertex3d(p.x + h * a.x, p.y + h * a.y, c + h);
    glTexCoord2d(0, 0);
    glVertex3d(p.x - h * a.x, p.y - h * a.y, c + h);
    glEnd();
    return true;
}

// ------------------------------------------------------------ place labels

bool FeatureCity::draw2D() {
    if (!data_) return false;
    const std::string& name = data_->name();
    if (name.size() < 2) return true;
    const double zoom = FeatureManager::zoomLevel();
    double s = zoom > 0.0 ? FeatureManager::viewScale() / 55.0 * 1000.0 / zoom : 0.0;
    if (s < 0.0001) return false;
    const int v = data_->adminLevel();
    if (v > 0) s *= 1.8 - 0.2 * v;
    FeatureText* text = FeatureText::instance();
    text->setSize(s);
    double w = 0.0, hgt = 0.0;
    text->measureText(name, w, hgt, v == 1 ? 2 : v == 2 ? 1 : 0);
    w *= 1.5;
    hgt *= 1.5;
    CityLabel label;
    label.box = BBox2D(P2D(x_ - 0.6 * w, y_ - 0.9 * hgt), P2D(x_ + 0.6 * w, y_ + 0.6 * hgt));
    label.anchor = P2D(x_ - 0.5 * w, y_ - 0.5 * hgt);
    label.size = s;
    label.text = name;
    queueCityLabel(v, std::move(label));
    return true;
}

void queueCityLabel(int adminLevel, CityLabel label) {
    const int rank = adminLevel >= 1 && adminLevel <= 4 ? adminLevel - 1 : 4;
    const double key = label.box.max.y;
    rankQueues()[size_t(rank)].emplace(key, std::move(label));
}

int queuedCityLabelCount() {
    size_t n = 0;
    for (const auto& q : rankQueues()) n += q.size();
    return int(n);
}

BBox2D pushCityLabelDown(P2D& anchor, const BBox2D& start, const PlacedLabelBoxes& placed) {
    BBox2D box = start;
    const double centreY = (start.min.y + start.max.y) / 2.0;
    const double limit = start.max.y + start.height();
    auto it = placed.lower_bound(box.min.y);
    while (it != placed.end() && it->second.min.y <= limit) {
        const BBox2D& other = it->second;
        if (box.isDisjoint(other)) {
            ++it;
            continue;
        }
        if (centreY >= other.min.y) {
            anchor = P2D(0.0, 0.0);
            return start;
        }
        const double down = box.max.y - other.min.y + 0.01;
        anchor.y -= down;
        box = BBox2D(P2D(box.min.x, box.min.y - down), P2D(box.max.x, box.max.y - down));
        it = placed.lower_bound(box.min.y);
    }
    return box;
}

void placeCityLabels() {
    PlacedLabelBoxes placed;
    FeatureText* text = FeatureText::instance();
    auto& queues = rankQueues();
    for (int rank = 0; rank < 5; ++rank) {
        const int style = rank == 0 ? 2 : rank == 1 ? 1 : 0;
        for (auto& [key, label] : queues[size_t(rank)]) {
            (void)key;
            P2D anchor = label.anchor;
            const BBox2D box = pushCityLabelDown(anchor, label.box, placed);
            if (anchor.y > 0.1) {
                placed.emplace(box.max.y, box);
                text->setSize(label.size);
                text->drawLabel(anchor.x, anchor.y, 1.0, 0.0, label.text, style);
            }
        }
        queues[size_t(rank)].clear();
    }
}

// -------------------------------------------------------------- place signs

bool FeatureCity::draw3D() {
    if (!data_) return false;
    FeatureManager* manager = FeatureManager::instance();
    const P3D v = manager->city3D();
    const double d = v.x, offset = v.y, h = v.z;
    if (symbols3DOff(v) || data_->name().size() < 2) return true;
    const Camera* camera = manager->camera3D();
    if (!camera) return true;
    const P2D p = to3D(x_, y_);
    const double r = std::hypot(p.x - camera->EyePos.x, p.y - camera->EyePos.y);
    if (r > d || r < 100.0) return true;
    // The sign stands on the ground at its place: the stored height, or on a
    // database without heights the terrain's height there, as the 3D view
    // places points; near the view distance it sinks towards the ground.
    // A far sign keeps the height on screen at which its text still reads;
    // it stands high enough for its plate to clear the ground.
    const double pixel = 2.0 * r * std::tan(camera->fovY * kPi / 180.0) / std::max(1.0, camera->yRes);
    const double size = std::max(h, kLeastSignPixels * pixel);
    const double f = fade(r, d);
    const double lift = std::max(offset * manager->heightScale(), 0.7 * size);
    double c;
    if (manager->hasZCoordinates()) {
        c = f * (z_ + offset) * manager->heightScale();
    } else {
        c = groundHeight(x_, y_) + f * lift;
    }
    const V3D& a = camera->HorizHalfVector;
    const double len = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    const double heading = len < 0.001 ? 0.0 : 90.0 - std::atan2(a.x, a.y) * 180.0 / kPi;
    FeatureText::instance()->draw3DText(x_, y_, c, 90.0, heading, size, data_->name(), true);
    return true;
}
