#pragma once
// In-place inversion of small fixed-size matrices (Mat3, Mat4): Gauss-Jordan
// exchange with full pivoting on a working copy. Internal to the kit.

#include <cmath>

namespace kex::detail {

// Inverts the N x N matrix a in place. Returns false and leaves a unchanged
// when a pivot is exactly 0 (the matrix is singular).
template <int N>
bool invertInPlace(double (&a)[N][N]) {
    double w[N][N];
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) w[i][j] = a[i][j];
    int rowperm[N], colperm[N];
    for (int i = 0; i < N; ++i) rowperm[i] = colperm[i] = i;

    for (int i = 0; i < N; ++i) {
        int bp = i, bq = i;
        double best = std::fabs(w[rowperm[i]][colperm[i]]);
        for (int p = i; p < N; ++p)
            for (int q = i; q < N; ++q) {
                const double v = std::fabs(w[rowperm[p]][colperm[q]]);
                if (v > best) {
                    best = v;
                    bp = p;
                    bq = q;
                }
            }
        int t = rowperm[i];
        rowperm[i] = rowperm[bp];
        rowperm[bp] = t;
        t = colperm[i];
        colperm[i] = colperm[bq];
        colperm[bq] = t;

        const int r = rowperm[i], c = colperm[i];
        const double g = w[r][c];
        if (g == 0.0) return false;
        for (int j = 0; j < N; ++j) {
            if (j == r) continue;
            const double f = w[j][c] / g;
            for (int k = 0; k < N; ++k)
                if (k != c) w[j][k] -= w[r][k] * f;
        }
        for (int k = 0; k < N; ++k)
            if (k != c) w[r][k] = -w[r][k] / g;
        for (int j = 0; j < N; ++j)
            if (j != r) w[j][c] = w[j][c] / g;
        w[r][c] = 1.0 / g;
    }
    for (int p = 0; p < N; ++p)
        for (int q = 0; q < N; ++q) a[colperm[p]][rowperm[q]] = w[rowperm[p]][colperm[q]];
    return true;
}

}  // namespace kex::detail
