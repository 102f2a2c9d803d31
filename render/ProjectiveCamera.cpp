#include "render/ProjectiveCamera.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSentinel = 2147483648.0;
constexpr double kLimit = 2147483647.0;

struct Clip {
    float x, y, z, w;
};

Clip transform(const float m[16], double px, double py, double pz) {
    const float x = static_cast<float>(px), y = static_cast<float>(py), z = static_cast<float>(pz);
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
            m[2] * x + m[6] * y + m[10] * z + m[14], m[3] * x + m[7] * y + m[11] * z + m[15]};
}

P3D normalised(const Clip& c) {
    if (c.w == 0.0f) return P3D(kSentinel, kSentinel, kSentinel);
    return P3D(c.x / c.w, c.y / c.w, c.z / c.w);
}

int toPixel(int half, double n) {
    const double v = half * n;
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(v, -kLimit, kLimit));
}

// Bounds of normalised points.
struct Bounds {
    P3D min{HUGE_VAL, HUGE_VAL, HUGE_VAL};
    P3D max{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    bool empty = true;
    void add(const P3D& p) {
        min = P3D(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
        max = P3D(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
        empty = false;
    }
};

// The corners that differ from corner i in one coordinate.
constexpr int kNeighbours[8][3] = {{1, 3, 4}, {0, 2, 5}, {1, 3, 6}, {0, 2, 7},
                                   {0, 5, 7}, {1, 4, 6}, {2, 5, 7}, {3, 4, 6}};

}  // namespace

// --------------------------------------------------------------- COGLCamera

void COGLCamera::combine() {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += projection[4 * k + r] * modelview[4 * c + k];
            combined[4 * c + r] = sum;
        }
}

void COGLCamera::readGLMatrices() {
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    combine();
}

void COGLCamera::setMatrices(const float projectionMatrix[16], const float modelviewMatrix[16]) {
    std::copy(projectionMatrix, projectionMatrix + 16, projection);
    std::copy(modelviewMatrix, modelviewMatrix + 16, modelview);
    combine();
}

P3D COGLCamera::project(double x, double y, double z) const {
    const P3D n = normalised(transform(combined, x, y, z));
    const float hw = static_cast<float>(halfWidth);
    const float hh = static_cast<float>(halfHeight);
    return P3D(hw + hw * n.x, hh + hh * n.y, n.z);
}

bool COGLCamera::projectBox(const BBox3D& box, int& x0, int& y0, int& x1, int& y1) const {
    // The corners in the order of BBox3D::corner, four at a time: corners
    // 0-3 lie at the lower z, 4-7 at the upper. Each clip coordinate is the
    // sum transform() forms, m[r] x + m[4 + r] y + m[8 + r] z + m[12 + r] in
    // that order, from products taken once per coordinate value; the
    // divisions run over all corners at once. The same floats as corner by
    // corner (every lane is one IEEE operation of the scalar sum).
    using F4 = float __attribute__((vector_size(16)));
    const float xs[2] = {static_cast<float>(box.min.x), static_cast<float>(box.max.x)};
    const float ys[2] = {static_cast<float>(box.min.y), static_cast<float>(box.max.y)};
    const float zs[2] = {static_cast<float>(box.min.z), static_cast<float>(box.max.z)};
    F4 low[4], high[4];  // x, y, z, w of corners 0-3 and 4-7
    for (int r = 0; r < 4; ++r) {
        const float px0 = combined[r] * xs[0], px1 = combined[r] * xs[1];
        const float py0 = combined[4 + r] * ys[0], py1 = combined[4 + r] * ys[1];
        const F4 xy = F4{px0, px1, px1, px0} + F4{py0, py0, py1, py1};
        const float pz0 = combined[8 + r] * zs[0], pz1 = combined[8 + r] * zs[1];
        const float m = combined[12 + r];
        low[r] = (xy + pz0) + m;
        high[r] = (xy + pz1) + m;
    }
    unsigned behind = 0;
    for (int i = 0; i < 4; ++i) {
        if (low[3][i] < 0.0f) behind |= 1u << i;
        if (high[3][i] < 0.0f) behind |= 1u << (i + 4);
    }

    if (behind == 0 || behind == 0xFFu) {
        // normalised() of each corner and their bounds, kept in float: every
        // value is a float (the sentinel 2^31 too), so the bounds and the
        // comparisons come out as in double. A bound takes a value only when
        // it is smaller (larger), as std::min (std::max) does, so a NaN never
        // enters it.
        const F4 sentinel = F4{} + static_cast<float>(kSentinel);
        const F4 zero{};
        float lo[3], hi[3];
        for (int k = 0; k < 3; ++k) {
            const F4 nl = low[3] == zero ? sentinel : low[k] / low[3];
            const F4 nh = high[3] == zero ? sentinel : high[k] / high[3];
            F4 l = F4{} + HUGE_VALF, h = F4{} - HUGE_VALF;
            l = nl < l ? nl : l;
            l = nh < l ? nh : l;
            h = nl > h ? nl : h;
            h = nh > h ? nh : h;
            lo[k] = std::min(std::min(l[0], l[1]), std::min(l[2], l[3]));
            hi[k] = std::max(std::max(h[0], h[1]), std::max(h[2], h[3]));
        }
        if (lo[0] >= 1.0f || lo[1] >= 1.0f || lo[2] >= 1.0f) return false;
        x0 = toPixel(halfWidth, lo[0]);
        y0 = toPixel(halfHeight, lo[1]);
        if (hi[0] > -1.0f && hi[1] > -1.0f && hi[2] > -1.0f) {
            x1 = toPixel(halfWidth, hi[0]);
            y1 = toPixel(halfHeight, hi[1]);
            return true;
        }
        return false;
    }

    float c4[4][8];
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 4; ++i) {
            c4[r][i] = low[r][i];
            c4[r][i + 4] = high[r][i];
        }
    Clip clip[8];
    P3D n[8];
    for (int i = 0; i < 8; ++i) {
        clip[i] = {c4[0][i], c4[1][i], c4[2][i], c4[3][i]};
        n[i] = normalised(clip[i]);
    }

    // Part of the box lies behind the eye: its edges are cut just before and
    // just behind the eye plane.
    Bounds front, back;
    for (int i = 0; i < 8; ++i) {
        if (!(behind & (1u << i))) {
            front.add(n[i]);
            continue;
        }
        back.add(n[i]);
        for (int k : kNeighbours[i]) {
            if (behind & (1u << k)) continue;
            const Clip& a = clip[i];
            const Clip& c = clip[k];
            const float t = -(a.w + 1e-7f) / (c.w - a.w);
            const float t2 = t + 2e-7f;
            const Clip nearBack{(1 - t) * a.x + t * c.x, (1 - t) * a.y + t * c.y, (1 - t) * a.z + t * c.z,
                                -1e-7f};
            const Clip nearFront{(1 - t2) * a.x + t2 * c.x, (1 - t2) * a.y + t2 * c.y,
                                 (1 - t2) * a.z + t2 * c.z, 1e-7f};
            back.add(normalised(nearBack));
            front.add(normalised(nearFront));
        }
    }
    bool passed = false;
    for (const Bounds* b : {&front, &back}) {
        if (b->empty || b->min.x > 1.0 || b->min.y > 1.0 || b->min.z > 1.0) continue;
        x0 = toPixel(halfWidth, b->min.x);
        y0 = toPixel(halfHeight, b->min.y);
        if (b->max.x < -1.0 || b->max.y < -1.0 || b->max.z < -1.0) continue;
        x1 = toPixel(halfWidth, b->max.x);
        y1 = toPixel(halfHeight, b->max.y);
        passed = true;
    }
    return passed;
}

// --------------------------------------------------------- ProjectiveCamera

ProjectiveCamera::ProjectiveCamera(int m) : mode(m) {}

ProjectiveCamera::ProjectiveCamera(const Camera& camera, int m) : Camera(camera), mode(m) {}

void ProjectiveCamera::assign(const ProjectiveCamera& other) {
    Camera::operator=(other);
    mode = other.mode;
}

void ProjectiveCamera::setCamera(const Camera& camera) { Camera::operator=(camera); }

void ProjectiveCamera::updateFromGL() {
    glCamera.halfWidth = static_cast<int>(xRes) / 2;
    glCamera.halfHeight = static_cast<int>(yRes) / 2;
    glCamera.readGLMatrices();
}
