#pragma once
// The scene of the poster benchmarks, in plain OpenGL 1.x so that the tiled
// renderer and the OSMesa peer draw exactly the same: a lit height field of
// 192 x 192 cells with colours by height, in display lists of 16 x 16 cells
// (the tiled renderer draws only the pieces that reach into a tile, as the
// terrain does with its projective camera).
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace bench {

constexpr int kGridCells = 192;
constexpr double kGridSize = 10000.0;

// Eye, point of interest, half vertical opening angle and clip distances
// (from the eye) of the benchmark view.
constexpr double kEye[3] = {5000.0, -3000.0, 4500.0};
constexpr double kPoi[3] = {5000.0, 5000.0, 0.0};
constexpr double kHalfFovY = 25.0;
constexpr double kNear = 1000.0;
constexpr double kFar = 30000.0;

inline double height(double x, double y) {
    const double u = x / kGridSize, v = y / kGridSize;
    return 900.0 * std::exp(-((u - 0.3) * (u - 0.3) + (v - 0.6) * (v - 0.6)) * 18.0) +
           600.0 * std::exp(-((u - 0.7) * (u - 0.7) + (v - 0.4) * (v - 0.4)) * 25.0) +
           80.0 * std::sin(u * 31.0) * std::cos(v * 23.0);
}

inline void vertex(double x, double y) {
    const double e = 1.0;
    const double z = height(x, y);
    const double dx = (height(x + e, y) - height(x - e, y)) / (2 * e);
    const double dy = (height(x, y + e) - height(x, y - e)) / (2 * e);
    const double n = std::sqrt(dx * dx + dy * dy + 1.0);
    glNormal3d(-dx / n, -dy / n, 1.0 / n);
    const double t = (z + 100.0) / 1100.0;
    glColor3d(0.2 + 0.6 * t, 0.5 + 0.3 * t, 0.2 + 0.2 * (1.0 - t));
    glVertex3d(x, y, z);
}

// One piece of the height field: its display list and its bounds.
struct Chunk {
    GLuint list;
    double min[3];
    double max[3];
};

constexpr int kChunkCells = 16;  // 12 x 12 chunks

// The light and material set-up, compiled into a display list.
inline GLuint buildLightList() {
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat direction[4] = {0.3f, -0.4f, 0.8f, 0.0f};
    const GLfloat white[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glShadeModel(GL_SMOOTH);
    glEndList();
    return list;
}

// Compiles the height field into one display list per chunk.
inline std::vector<Chunk> buildChunks() {
    std::vector<Chunk> chunks;
    const double step = kGridSize / kGridCells;
    for (int cj = 0; cj < kGridCells; cj += kChunkCells)
        for (int ci = 0; ci < kGridCells; ci += kChunkCells) {
            Chunk c{glGenLists(1),
                    {ci * step, cj * step, 1e30},
                    {(ci + kChunkCells) * step, (cj + kChunkCells) * step, -1e30}};
            glNewList(c.list, GL_COMPILE);
            for (int j = cj; j < cj + kChunkCells; ++j) {
                glBegin(GL_TRIANGLE_STRIP);
                for (int i = ci; i <= ci + kChunkCells; ++i) {
                    for (int row : {j + 1, j}) {
                        vertex(i * step, row * step);
                        const double z = height(i * step, row * step);
                        c.min[2] = std::min(c.min[2], z);
                        c.max[2] = std::max(c.max[2], z);
                    }
                }
                glEnd();
            }
            glEndList();
            chunks.push_back(c);
        }
    return chunks;
}

// The view as matrices, without GLU (the OSMesa peer must not load the
// system's GL through it).
inline void loadView(double aspect) {
    const double top = kNear * std::tan(kHalfFovY * M_PI / 180.0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-top * aspect, top * aspect, -top, top, kNear, kFar);
    double f[3] = {kPoi[0] - kEye[0], kPoi[1] - kEye[1], kPoi[2] - kEye[2]};
    const double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (double& c : f) c /= fl;
    const double up[3] = {0.0, 0.0, 1.0};
    double s[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2], f[0] * up[1] - f[1] * up[0]};
    const double sl = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    for (double& c : s) c /= sl;
    const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    const GLdouble m[16] = {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0, s[2], u[2], -f[2], 0, 0, 0, 0, 1};
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(m);
    glTranslated(-kEye[0], -kEye[1], -kEye[2]);
}

}  // namespace bench
