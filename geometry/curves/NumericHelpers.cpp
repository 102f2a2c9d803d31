/*
 * Allocates vectors and matrices whose pointers are shifted so that they can be indexed from a
 * chosen lower bound, and builds a small Newton solver on them. A release has to get the lower
 * bounds used at allocation, because they are needed to find the address malloc returned.
 * newton_solve has its callback fill the Jacobian and the right-hand side, passes them to
 * lu_decompose and then lu_solve, and adds the resulting step to x. lu_solve needs both the
 * overwritten matrix and the matching indx.
 */
#include "geometry/curves/NumericHelpers.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Storage of count elements, or null; counts below 1 still give one element so
// that an empty range is a valid pointer to release.
template <typename T>
T* allocate(long count) {
    if (count < 1) count = 1;
    return static_cast<T*>(std::malloc(size_t(count) * sizeof(T)));
}

// p shifted so that index lo addresses its first element. The shift is done
// on the address value: the pointer may lie outside the storage.
template <typename T>
T* offset(T* p, int lo) {
    // Unsigned arithmetic wraps, so a negative lo moves the address up. For 8-byte doubles with lo
    // = 1 the result is 8 bytes below the storage, and index 1 lands on its first element.
    return reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(p) -
                                std::uintptr_t(std::intptr_t(lo)) * sizeof(T));
}

template <typename T>
T* base(T* p, int lo) {
    return reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(p) +
                                std::uintptr_t(std::intptr_t(lo)) * sizeof(T));
}

template <typename T>
T* allocVector(int nl, int nh, const char* message) {
    T* v = allocate<T>(long(nh) - nl + 1);
    // numeric_error does not return, so the shift below never sees null. The elements are left
    // uninitialised.
    if (!v) numeric_error(message);
    return offset(v, nl);
}

template <typename T>
T** allocMatrix(int nrl, int nrh, int ncl, int nch, const char* rowsMessage, const char* rowMessage) {
    T** m = allocate<T*>(long(nrh) - nrl + 1);
    if (!m) numeric_error(rowsMessage);
    m = offset(m, nrl);
    for (int i = nrl; i <= nrh; ++i) {
        T* row = allocate<T>(long(nch) - ncl + 1);
        if (!row) numeric_error(rowMessage);
        m[i] = offset(row, ncl);
    }
    return m;
}

template <typename T>
void releaseMatrix(T** m, int nrl, int nrh, int ncl) {
    if (!m) return;
    for (int i = nrh; i >= nrl; --i) std::free(base(m[i], ncl));
    std::free(base(m, nrl));
}

}  // namespace

void numeric_error(const char* message) {
    std::fprintf(stderr, "Numerical Recipes run-time error...\n");
    std::fprintf(stderr, "%s\n", message ? message : "");
    std::fprintf(stderr, "...now exiting to system...\n");
    std::exit(1);
}

float* vector(int nl, int nh) { return allocVector<float>(nl, nh, "allocation failure in vector()"); }
int* ivector(int nl, int nh) { return allocVector<int>(nl, nh, "allocation failure in ivector()"); }
double* dvector(int nl, int nh) { return allocVector<double>(nl, nh, "allocation failure in dvector()"); }

float** matrix(int nrl, int nrh, int ncl, int nch) {
    return allocMatrix<float>(nrl, nrh, ncl, nch, "allocation failure 1 in matrix()",
                              "allocation failure 2 in matrix()");
}

double** dmatrix(int nrl, int nrh, int ncl, int nch) {
    return allocMatrix<double>(nrl, nrh, ncl, nch, "allocation failure 1 in dmatrix()",
                               "allocation failure 2 in dmatrix()");
}

int** imatrix(int nrl, int nrh, int ncl, int nch) {
    return allocMatrix<int>(nrl, nrh, ncl, nch, "allocation failure 1 in imatrix()",
                            "allocation failure 2 in imatrix()");
}

float** submatrix(float** a, int oldrl, int oldrh, int oldcl, int /*oldch*/, int newrl, int newcl) {
    float** m = allocate<float*>(long(oldrh) - oldrl + 1);
    if (!m) numeric_error("allocation failure in submatrix()");
    m = offset(m, newrl);
    // Rows are shared with a, so writes show in both and the view must not outlive a's rows.
    for (int i = oldrl, j = newrl; i <= oldrh; ++i, ++j) m[j] = offset(base(a[i], oldcl), newcl);
    return m;
}

float** convert_matrix(float* a, int nrl, int nrh, int ncl, int nch) {
    const long nrow = long(nrh) - nrl + 1;
    const long ncol = long(nch) - ncl + 1;
    float** m = allocate<float*>(nrow);
    if (!m) numeric_error("allocation failure in convert_matrix()");
    m = offset(m, nrl);
    // With rows 1..2 and columns 1..3, ncol is 3 and m[2][1] is a[3].
    for (long i = 0; i < nrow; ++i) m[nrl + i] = offset(a + i * ncol, ncl);
    return m;
}

void release_vector(float* v, int nl, int) {
    if (v) std::free(base(v, nl));
}
void release_ivector(int* v, int nl, int) {
    if (v) std::free(base(v, nl));
}
void release_dvector(double* v, int nl, int) {
    if (v) std::free(base(v, nl));
}
void release_matrix(float** m, int nrl, int nrh, int ncl, int) { releaseMatrix(m, nrl, nrh, ncl); }
void release_dmatrix(double** m, int nrl, int nrh, int ncl, int) { releaseMatrix(m, nrl, nrh, ncl); }
void release_imatrix(int** m, int nrl, int nrh, int ncl, int) { releaseMatrix(m, nrl, nrh, ncl); }
void release_submatrix(float** b, int nrl, int, int, int) {
    if (b) std::free(base(b, nrl));
}
void release_convert_matrix(float** b, int nrl, int, int, int) {
    if (b) std::free(base(b, nrl));
}

// Rows (1, 2) and (4, 3) get the scales 1/2 and 1/4, so column 1 compares 0.5 with 1 and swaps the
// rows. a ends as (4, 3), (0.25, 1.25) with indx 2, 2 and d = -1; d times the product of the
// diagonal is the determinant, -5.
int lu_decompose(float** a, int n, int* indx, float* d) {
    float* scale = vector(1, n);
    *d = 1.0f;
    for (int i = 1; i <= n; ++i) {
        float big = 0.0f;
        for (int j = 1; j <= n; ++j) {
            const float t = std::fabs(a[i][j]);
            if (t > big) big = t;
        }
        // A zero row has no scale factor; this exit comes before a or indx is changed.
        if (big == 0.0f) {
            release_vector(scale, 1, n);
            return 0;
        }
        scale[i] = 1.0f / big;
    }
    for (int j = 1; j <= n; ++j) {
        for (int i = 1; i < j; ++i) {
            float sum = a[i][j];
            for (int k = 1; k < i; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        float big = 0.0f;
        int imax = j;
        for (int i = j; i <= n; ++i) {
            float sum = a[i][j];
            for (int k = 1; k < j; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            const float t = scale[i] * std::fabs(sum);
            if (t >= big) {
                big = t;
                imax = i;
            }
        }
        if (imax != j) {
            for (int k = 1; k <= n; ++k) {
                const float t = a[imax][k];
                a[imax][k] = a[j][k];
                a[j][k] = t;
            }
            *d = -*d;
            // Row j's scale is not read again in later columns, so a one-way copy is enough.
            scale[imax] = scale[j];
        }
        indx[j] = imax;
        // Keeps the divisions here and in lu_solve defined; a matrix with dependent rows but no
        // zero row therefore still returns 1.
        if (a[j][j] == 0.0f) a[j][j] = 1.0e-20f;
        if (j != n) {
            const float t = 1.0f / a[j][j];
            for (int i = j + 1; i <= n; ++i) a[i][j] *= t;
        }
    }
    release_vector(scale, 1, n);
    return 1;
}

// Forward substitution undoes the row exchanges as it goes, then back substitution divides by the
// diagonal. With the factors of (1, 2), (4, 3) and b = (5, 10), the first pass gives (10, 2.5);
// the second gives x2 = 2.5 / 1.25 = 2 and x1 = (10 - 3 * 2) / 4 = 1.
void lu_solve(float** a, int n, const int* indx, float* b) {
    int first = 0;
    for (int i = 1; i <= n; ++i) {
        const int ip = indx[i];
        float sum = b[ip];
        b[ip] = b[i];
        if (first) {
            for (int j = first; j < i; ++j) sum -= a[i][j] * b[j];
        } else if (sum != 0.0f) {
            first = i;
        }
        b[i] = sum;
    }
    for (int i = n; i >= 1; --i) {
        float sum = b[i];
        for (int j = i + 1; j <= n; ++j) sum -= a[i][j] * b[j];
        b[i] = sum / a[i][i];
    }
}

int newton_solve(int ntrial, float* x, int n, float tolx, float tolf, void* context,
                 NewtonCallback callback) {
    int* indx = ivector(1, n);
    float* r = vector(1, n);
    float** J = matrix(1, n, 1, n);
    int result = 2;
    for (int k = 1; k <= ntrial; ++k) {
        // J and r must be filled afresh on each pass: lu_decompose overwrites J with its factors
        // and lu_solve turns r into the step.
        callback(context, x, J, r);
        float errf = 0.0f;
        for (int i = 1; i <= n; ++i) errf += std::fabs(r[i]);
        if (errf <= tolf) {
            result = 0;
            break;
        }
        float d = 0.0f;
        if (!lu_decompose(J, n, indx, &d)) {
            result = 1;
            break;
        }
        lu_solve(J, n, indx, r);
        float errx = 0.0f;
        for (int i = 1; i <= n; ++i) {
            errx += std::fabs(r[i]);
            x[i] += r[i];
        }
        // x already includes this step when the test succeeds. For f = x^2 - 4 at x = 3, r = -5
        // and J = 6 give a step of about -0.833 and x = 2.167.
        if (errx <= tolx) {
            result = 0;
            break;
        }
    }
    release_matrix(J, 1, n, 1, n);
    release_vector(r, 1, n);
    release_ivector(indx, 1, n);
    return result;
}
