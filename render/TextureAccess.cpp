/*
 * Keeps the one installed texture manager and does the coordinate arithmetic of a texture area.
 * The map methods turn stored coordinates into texture space by an affine, offset-and-scale or
 * projective rule, and the unmap methods solve the affine and projective rules backwards. The
 * caller picks the rule; only axisAligned is looked at here.
 */
#include "render/TextureAccess.h"

#include <cmath>

namespace {
TextureAccess* installedAccess = nullptr;
}

// Only the pointer is kept and nothing is deleted here, so the manager must outlive its use or be
// replaced by null.
void setTextureAccess(TextureAccess* access) { installedAccess = access; }
TextureAccess* textureAccess() { return installedAccess; }

void TextureDesc::set(const char* name, int noAlphaChannel, int alpha, int areaNumber, int mipmap,
                      int moreFlags) {
    // A std::string must not be built from a null pointer, so a null name becomes an empty one.
    // The key name, low-resolution switch and target size keep their values.
    fileName = name ? name : "";
    noAlpha = noAlphaChannel;
    constantAlpha = alpha;
    area = areaNumber;
    mipmapping = mipmap;
    flags = static_cast<unsigned int>(moreFlags);
}

void TexAreaMapping::mapAffine(double x, double y, double& u, double& v) const {
    if (axisAligned) {
        u = x;
        v = y;
        return;
    }
    u = origin[0] + x * m[0][0] + y * m[0][1];
    v = origin[1] + x * m[1][0] + y * m[1][1];
}

void TexAreaMapping::mapOffsetScale(double x, double y, double& u, double& v) const {
    u = (x - offset[0]) * scale[0];
    v = (y - offset[1]) * scale[1];
}

void TexAreaMapping::mapProjective(double x, double y, double& u, double& v) const {
    const auto& M = projective;
    const double w = M[3][0] * x + M[3][1] * y + 1.0;
    u = (M[0][0] * x + M[0][1] * y + M[0][3]) / w;
    v = (M[1][0] * x + M[1][1] * y + M[1][3]) / w;
}

// The division by w is left to GL, which does it for each fragment and so keeps the perspective
// right inside a polygon.
void TexAreaMapping::mapHomogeneous(double x, double y, double out[4]) const {
    const auto& M = projective;
    out[0] = M[0][0] * x + M[0][1] * y + M[0][3];
    out[1] = M[1][0] * x + M[1][1] * y + M[1][3];
    out[2] = 0.0;
    out[3] = M[3][0] * x + M[3][1] * y + 1.0;
}

bool TexAreaMapping::unmapAffine(double u, double v, double& x, double& y) const {
    if (axisAligned) {
        x = u;
        y = v;
        return true;
    }
    const double det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    // On a singular matrix x and y stay as the caller had them.
    if (std::fabs(det) < 1e-15) return false;
    const double du = u - origin[0], dv = v - origin[1];
    // Cramer's rule. With m = {{2, 0}, {0, 4}} and origin (1, 1), the point (5, 9) gives det 8, du
    // 4, dv 8 and so (2, 2).
    x = (m[1][1] * du - m[0][1] * dv) / det;
    y = (-m[1][0] * du + m[0][0] * dv) / det;
    return true;
}

bool TexAreaMapping::unmapProjective(double u, double v, double& x, double& y) const {
    // u (M30 x + M31 y + 1) = M00 x + M01 y + M03, likewise for v.
    const auto& M = projective;
    // Multiplying out w leaves two linear equations, a x + b y = e and c x + d y = f, solved below
    // by Cramer's rule.
    const double a = M[0][0] - u * M[3][0], b = M[0][1] - u * M[3][1], e = u - M[0][3];
    const double c = M[1][0] - v * M[3][0], d = M[1][1] - v * M[3][1], f = v - M[1][3];
    const double det = a * d - b * c;
    if (std::fabs(det) < 1e-15) return false;
    x = (e * d - b * f) / det;
    y = (a * f - e * c) / det;
    return true;
}
