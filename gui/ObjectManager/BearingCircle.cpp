/*
 * Stateless conversions: dial positions and typed angles become bearings, and bearings, distances
 * and radii become map points. Angles come in as degrees, while the trigonometry works in radians.
 */
#include "gui/ObjectManager/BearingCircle.h"

#include <cmath>

namespace bearingcircle {

int bearingFromDial(int v) { return v < 180 ? v + 180 : v - 180; }
int dialFromBearing(int b) { return b < 180 ? b + 180 : b - 180; }

bool typedBearing(int typed, int& bearing)
{
    if (typed < 0) return false;
    // Taking one off before the modulo and adding it back leaves multiples of 360 at 360, which
    // the next line turns into 0: 361 gives 1, 720 gives 0.
    bearing = typed > 360 ? ((typed - 1) % 360) + 1 : typed;
    if (bearing == 360) bearing = 0;  // the dial's positions run from 0 to 359
    return true;
}

P2D pointAtBearing(const P2D& p, const P2D& northOfP, double bearingDegrees, double d)
{
    const V2D n = northOfP - p;
    const double len = std::sqrt(n.x * n.x + n.y * n.y);
    const double c = len > 0.0 ? std::acos(std::fmax(-1.0, std::fmin(1.0, n.y / len))) : 0.0;
    const double b = bearingDegrees * M_PI / 180.0;
    // c is the unsigned lean of local north from the y axis; the sign of n.x tells the side.
    const double theta = n.x >= 0.0 ? b + c : b - c;
    return P2D(p.x + d * std::sin(theta), p.y + d * std::cos(theta));
}

int circlePointCount(float radius, float detail)
{
    // Radius 300 with detail 1 gives trunc(1 + 25) + 5 = 31 points.
    return static_cast<int>(std::trunc(detail * (radius / 300.0f) + detail * 25.0f)) + 5;
}

std::vector<P2D> circleOutline(const P2D& c, float radius, float detail)
{
    const int n = circlePointCount(radius, detail);
    std::vector<P2D> out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float a = static_cast<float>(2.0 * M_PI * i / n);
        const float s = std::sin(a), co = std::cos(a);
        out.emplace_back(c.x + radius * co, c.y + radius * s);
    }
    return out;
}

}  // namespace bearingcircle
