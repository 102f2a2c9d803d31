#include "LCGeoObj/GeoServices.h"

#include "terrain/height/HeightModel.h"

#include <QDateTime>

#include <cstdint>
#include <random>

namespace geo {

LCGUID newId(int salt) {
    // low word: (seconds << 10) | milliseconds; high word: ((seconds >> 22) |
    // (random << 12)) ^ salt. The generator is seeded once from the clock.
    static std::minstd_rand random(static_cast<unsigned>(QDateTime::currentSecsSinceEpoch()));
    const qint64 msecs = QDateTime::currentMSecsSinceEpoch();
    const std::int64_t seconds = msecs / 1000;
    const int milliseconds = static_cast<int>(msecs % 1000);
    const std::uint32_t r = static_cast<std::uint32_t>(random() & 0x7fff);
    const std::uint32_t low = static_cast<std::uint32_t>((static_cast<std::uint64_t>(seconds) << 10) |
                                                         static_cast<std::uint64_t>(milliseconds));
    const std::uint32_t high = (static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds) >> 22) | (r << 12)) ^
                               static_cast<std::uint32_t>(salt);
    return (static_cast<LCGUID>(high) << 32) | low;
}

double terrainHeight(const P2D& grid) { return HeightModel::instance()->getHeight(grid); }

double eyeHeight(const DispManager*) { return 0.0; }

void addToDisplay(DispManager* display, GeoDrawable* drawable, int) {
    if (!display || !drawable) return;
    drawable->dispManager = display;
}

void removeFromDisplay(GeoDrawable* drawable) {
    if (drawable) drawable->dispManager = nullptr;
}

}  // namespace geo

GeoDrawable::GeoDrawable(const GeoDrawable& other)
    : visible(other.visible), pickable(other.pickable), priority(other.priority), boundingBox(other.boundingBox) {}

GeoDrawable& GeoDrawable::operator=(const GeoDrawable& other) {
    visible = other.visible;
    pickable = other.pickable;
    priority = other.priority;
    boundingBox = other.boundingBox;
    return *this;
}

GeoDrawable::~GeoDrawable() { geo::removeFromDisplay(this); }
