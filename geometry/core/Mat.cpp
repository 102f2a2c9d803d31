/*
 * Implements a dense row-major matrix and a matching vector, with products, blocks, determinant,
 * inverse and singular value decomposition. Each object owns one zero-filled array, and a failed
 * or non-positive size leaves it empty with dimension 0, so loops bounded by its own dimensions do
 * nothing. Operations with mismatched dimensions report through KexError and return a zero result.
 * The inverse depends on the determinant to reject its input, while the decomposition works on its
 * own 1-based copies and writes the results back at the end.
 */
#include "geometry/core/Mat.h"

#include "geometry/core/KexError.h"
#include "geometry/core/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

// Target of out-of-range writes to a vector, shared by all vectors.
double vnDummy = 0.0;

}  // namespace

// ---------------------------------------------------------------- Mat storage

void Mat::allocate(int rows, int cols) {
    // The old pointer is overwritten, not freed, so an object that already holds an array must be
    // released first.
    rows_ = 0;
    cols_ = 0;
    data_ = nullptr;
    if (rows <= 0 || cols <= 0) return;
    const size_t count = static_cast<size_t>(rows) * static_cast<size_t>(cols);
    // The nothrow form yields null instead of an exception, and the trailing parentheses set the
    // elements to 0.
    data_ = new (std::nothrow) double[count]();
    if (!data_) {
        KexError(7, "Mat::Mat(int,int)", "Out of memory for %d x %d matrix", rows, cols);
        return;
    }
    // The dimensions are stored only after the allocation has succeeded, so non-zero dimensions
    // imply an array behind them.
    rows_ = rows;
    cols_ = cols;
}

void Mat::release() {
    delete[] data_;
    data_ = nullptr;
    rows_ = 0;
    cols_ = 0;
}

Mat::Mat(int rows, int cols) { allocate(rows, cols); }

// The values are taken row by row, and rows * cols of them must be readable. A null pointer leaves
// the matrix at zero.
Mat::Mat(int rows, int cols, const double* values) {
    allocate(rows, cols);
    if (data_ && values) std::copy(values, values + rows_ * cols_, data_);
}

// Puts d on the diagonal and 0 elsewhere, so d = 1 gives the identity.
Mat::Mat(int n, double d) {
    allocate(n, n);
    for (int i = 0; i < rows_; ++i) at(i, i) = d;
}

Mat::Mat(const Mat& other) {
    allocate(other.rows_, other.cols_);
    if (data_) std::copy(other.data_, other.data_ + rows_ * cols_, data_);
}

// The source is left as an empty 0 x 0 matrix, so its destructor has nothing to free.
Mat::Mat(Mat&& other) noexcept
    : rows_(std::exchange(other.rows_, 0)),
      cols_(std::exchange(other.cols_, 0)),
      data_(std::exchange(other.data_, nullptr)) {}

Mat::~Mat() { delete[] data_; }

Mat& Mat::operator=(const Mat& other) {
    // Without this test, release() would free the very array that is about to be copied.
    if (this == &other) return *this;
    release();
    allocate(other.rows_, other.cols_);
    if (data_) std::copy(other.data_, other.data_ + rows_ * cols_, data_);
    return *this;
}

Mat& Mat::operator=(Mat&& other) noexcept {
    if (this == &other) return *this;
    delete[] data_;
    rows_ = std::exchange(other.rows_, 0);
    cols_ = std::exchange(other.cols_, 0);
    data_ = std::exchange(other.data_, nullptr);
    return *this;
}

void Mat::resize(int rows, int cols) {
    // An unchanged shape keeps its array. The contents are cleared in both cases, so no old
    // coefficient survives a resize.
    if (rows != rows_ || cols != cols_) {
        release();
        allocate(rows, cols);
    }
    fill(0.0);
}

void Mat::fill(double value) {
    if (data_) std::fill(data_, data_ + rows_ * cols_, value);
}

// ---------------------------------------------------------------- access

double Mat::operator()(int row, int col) const {
    if (!inRange(row, col)) {
        KexError(4, "Mat::op()", "Indices out of range");
        return 0.0;
    }
    return at(row, col);
}

double Mat::getCoeff(int row, int col) const {
    if (!inRange(row, col)) {
        KexError(4, "Mat::getCoeff()", "Indices out of range");
        return 0.0;
    }
    return at(row, col);
}

void Mat::setCoeff(int row, int col, double value) {
    if (!inRange(row, col)) {
        KexError(4, "Mat::setCoeff()", "Indices out of range");
        return;
    }
    at(row, col) = value;
}

VnD Mat::getRow(int i) const {
    // Created before the index check, so a bad index still returns a zero vector of the expected
    // length.
    VnD row(cols_);
    if (i < 0 || i >= rows_) {
        KexError(4, "Mat::getRow()", "Indices out of range");
        return row;
    }
    for (int j = 0; j < cols_; ++j) row[j] = at(i, j);
    return row;
}

void Mat::swapRows(int i, int j) {
    // Bad indices are ignored without a report, unlike in the coefficient access.
    if (i < 0 || j < 0 || i >= rows_ || j >= rows_ || i == j) return;
    for (int c = 0; c < cols_; ++c) std::swap(at(i, c), at(j, c));
}

void Mat::swapCols(int i, int j) {
    if (i < 0 || j < 0 || i >= cols_ || j >= cols_ || i == j) return;
    for (int r = 0; r < rows_; ++r) std::swap(at(r, i), at(r, j));
}

Mat Mat::getTransposed() const {
    // Coefficient (i, j) moves to (j, i), so a 2 x 3 matrix becomes 3 x 2.
    Mat t(cols_, rows_);
    for (int i = 0; i < rows_; ++i)
        for (int j = 0; j < cols_; ++j) t.at(j, i) = at(i, j);
    return t;
}

void Mat::print() const {
    for (int i = 0; i < rows_; ++i) {
        for (int j = 0; j < cols_; ++j) std::fprintf(stderr, "%lf ", at(i, j));
        std::fprintf(stderr, "\n");
    }
    std::fprintf(stderr, "\n");
}

// ---------------------------------------------------------------- arithmetic

Mat Mat::operator+(const Mat& other) const {
    // The result takes the shape of the left operand and starts at zero, which is also what a
    // mismatch returns.
    Mat r(rows_, cols_);
    if (rows_ != other.rows_ || cols_ != other.cols_) {
        KexError(4, "Mat::op+(Mat)", "wrong dimension");
        return r;
    }
    // Equal shapes store equal positions at the same index, so one flat loop covers rows and
    // columns.
    for (int k = 0; k < rows_ * cols_; ++k) r.data_[k] = data_[k] + other.data_[k];
    return r;
}

Mat Mat::operator-(const Mat& other) const {
    Mat r(rows_, cols_);
    if (rows_ != other.rows_ || cols_ != other.cols_) {
        KexError(4, "Mat::op-(Mat)", "wrong dimension");
        return r;
    }
    for (int k = 0; k < rows_ * cols_; ++k) r.data_[k] = data_[k] - other.data_[k];
    return r;
}

Mat Mat::operator*(const Mat& other) const {
    // A 2 x 3 matrix times a 3 x 4 matrix gives 2 x 4. On a mismatch this shape is returned filled
    // with zeros.
    Mat r(rows_, other.cols_);
    if (cols_ != other.rows_) {
        KexError(4, "Mat::op*(Mat)", "wrong dimension");
        return r;
    }
    for (int i = 0; i < rows_; ++i)
        for (int j = 0; j < other.cols_; ++j) {
            double s = 0.0;
            for (int k = 0; k < cols_; ++k) s += at(i, k) * other.at(k, j);
            r.at(i, j) = s;
        }
    return r;
}

Mat operator*(double s, const Mat& m) {
    Mat r(m);
    // The bounds come from the copy, so nothing is written if its allocation failed.
    for (int i = 0; i < r.getRows(); ++i)
        for (int j = 0; j < r.getCols(); ++j) r.setCoeff(i, j, s * m(i, j));
    return r;
}

// Sums the diagonal; an empty matrix counts as square and gives 0.
double Mat::spur() const {
    if (rows_ != cols_) {
        KexError(4, "Mat::spur", " : Mat not square");
        return 0.0;
    }
    double s = 0.0;
    for (int i = 0; i < rows_; ++i) s += at(i, i);
    return s;
}

V2D Mat::operator*(const V2D& v) const {
    if (rows_ != 2 || cols_ != 2) {
        KexError(4, "Mat::op*(V2D)", "Wrong dimension");
        return V2D(0.0, 0.0);
    }
    return V2D(at(0, 0) * v.x + at(0, 1) * v.y, at(1, 0) * v.x + at(1, 1) * v.y);
}

V3D operator*(const Mat& m, const V3D& v) {
    if (m.getRows() != 3 || m.getCols() != 3) {
        KexError(4, "op*(Mat,V3D)", "Mat has wrong dimension");
        return V3D(0.0, 0.0, 0.0);
    }
    return V3D(m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z,
               m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z,
               m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z);
}

P3D Mat::operator*(const P3D& p) const {
    if (rows_ != 3 || cols_ != 3) {
        KexError(4, "Mat::op*(P3D)", "Mat has wrong dimension");
        return P3D(0.0, 0.0, 0.0);
    }
    return P3D(at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z,
               at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z,
               at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z);
}

V4D Mat::operator*(const V4D& v) const {
    if (rows_ != 4 || cols_ != 4) {
        KexError(4, "Mat::op*(V4D)", "Mat has wrong dimension");
        return V4D(0.0, 0.0, 0.0, 0.0);
    }
    double r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = at(i, 0) * v.x + at(i, 1) * v.y + at(i, 2) * v.z + at(i, 3) * v.w;
    return V4D(r[0], r[1], r[2], r[3]);
}

P4D Mat::operator*(const P4D& p) const {
    if (rows_ != 4 || cols_ != 4) {
        KexError(4, "Mat::op*(P4D)", "Mat has wrong dimension");
        // The fallback is the origin with w = 1, whereas the vector version falls back to all
        // zeros.
        return P4D(0.0, 0.0, 0.0, 1.0);
    }
    double r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = at(i, 0) * p.x + at(i, 1) * p.y + at(i, 2) * p.z + at(i, 3) * p.w;
    // The computed w is returned as it is; x, y and z are not divided by it.
    return P4D(r[0], r[1], r[2], r[3]);
}

VnD Mat::operator*(const VnD& v) const {
    // Only the row count has to match the vector, and the result has the vector's dimension. With
    // a 3 x 2 matrix and 3 values, the third value is not used.
    const int n = v.getDim();
    VnD r(n);
    if (rows_ != n) {
        KexError(4, "Mat::op*(VnD)", "Wrong dimension");
        return r;
    }
    // Columns beyond the vector's dimension contribute nothing.
    const int used = std::min(cols_, n);
    for (int i = 0; i < n; ++i) {
        double s = 0.0;
        for (int j = 0; j < used; ++j) s += at(i, j) * v[j];
        r[i] = s;
    }
    return r;
}

// ---------------------------------------------------------------- blocks

Mat Mat::getSubmatrix(int row0, int col0, int nrows, int ncols) const {
    // The block is created before the checks, so a refused request returns zeros in the requested
    // size, or an empty matrix if a size is not positive.
    Mat sub(nrows, ncols);
    if (row0 < 0 || col0 < 0) {
        KexError(4, "Mat::getSubmatrix", "Negative index! Not allowed.");
        return sub;
    }
    // The end of the block may equal the matrix size but not pass it. In a 4 x 4 matrix, row0 = 2
    // allows 2 rows, and 3 are refused.
    if (nrows < 0 || ncols < 0 || row0 + nrows > rows_ || col0 + ncols > cols_) {
        KexError(4, "Mat::getSubmatrix", "Index too large");
        return sub;
    }
    for (int i = 0; i < sub.rows_; ++i)
        for (int j = 0; j < sub.cols_; ++j) sub.at(i, j) = at(row0 + i, col0 + j);
    return sub;
}

void Mat::putSubmatrix(int row0, int col0, const Mat& sub) {
    if (row0 < 0 || col0 < 0) {
        KexError(4, "Mat::putSubmatrix", "Negative index! Not allowed.");
        return;
    }
    // The whole block must fit; otherwise nothing is written, not even the part that would.
    if (row0 + sub.rows_ > rows_ || col0 + sub.cols_ > cols_) {
        KexError(4, "Mat::putSubmatrix", "Index too large");
        return;
    }
    for (int i = 0; i < sub.rows_; ++i)
        for (int j = 0; j < sub.cols_; ++j) at(row0 + i, col0 + j) = sub.at(i, j);
}

// ---------------------------------------------------------------- determinant, inverse

namespace {

// Determinant of the square block of `a` (row-major, size n), by expansion
// along the first row; coefficients that are exactly 0 are skipped.
double cofactorDeterminant(const std::vector<double>& a, int n) {
    // Sizes 1 and 2 end the recursion. Each larger size calls itself up to n times with size n -
    // 1, so the work grows factorially with n.
    if (n == 1) return a[0];
    if (n == 2) return a[0] * a[3] - a[1] * a[2];
    double det = 0.0;
    std::vector<double> minor(static_cast<size_t>(n - 1) * (n - 1));
    for (int i = 0; i < n; ++i) {
        const double c = a[i];
        if (c == 0.0) continue;
        // The minor's buffer is reused for each column, so filling starts again at 0. It takes the
        // rows below the first, without column i.
        size_t k = 0;
        for (int r = 1; r < n; ++r)
            for (int col = 0; col < n; ++col)
                if (col != i) minor[k++] = a[static_cast<size_t>(r) * n + col];
        const double sub = cofactorDeterminant(minor, n - 1);
        // Signs alternate along the first row, starting with plus. For a diagonal matrix 2, 3, 4
        // only the first term remains: 2 * (3 * 4) = 24.
        det += (i % 2 == 0 ? c : -c) * sub;
    }
    return det;
}

}  // namespace

double determinant(const Mat& m) {
    const int n = m.getRows();
    // Non-square and empty matrices answer 0 without a report, which the inversion uses as its
    // rejection test.
    if (n != m.getCols()) return 0.0;
    if (n == 0) return 0.0;
    std::vector<double> a(static_cast<size_t>(n) * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) a[static_cast<size_t>(i) * n + j] = m(i, j);
    return cofactorDeterminant(a, n);
}

Mat invert(const Mat& m) {
    const int n = m.getRows();
    // This one test refuses singular, non-square and empty input. The result is then a zero matrix
    // with as many rows and columns as m has rows.
    if (determinant(m) == 0.0) {
        KexError(4, "Mat invert( Mat&)", "Mat not invertable");
        return Mat(n, n);
    }
    // Here the matrix is square with n >= 1.
    std::vector<double> L(static_cast<size_t>(n) * n), R(static_cast<size_t>(n) * n, 0.0);
    // L starts as a copy of m and R as the identity. Each row operation is applied to both, so
    // when L has become triangular, L * X = R still has the inverse as its solution X.
    auto l = [&](int i, int j) -> double& { return L[static_cast<size_t>(i) * n + j]; };
    auto r = [&](int i, int j) -> double& { return R[static_cast<size_t>(i) * n + j]; };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) l(i, j) = m(i, j);
        r(i, i) = 1.0;
    }
    for (int e = 0; e < n - 1; ++e) {
        // Picks the row with the largest absolute value in column e as pivot. This avoids dividing
        // by a zero on the diagonal and keeps the multipliers at most 1 in size.
        int d = e;
        for (int k = e + 1; k < n; ++k)
            if (std::fabs(l(k, e)) > std::fabs(l(d, e))) d = k;
        if (d != e) {
            // Left of column e both rows of L are already eliminated, so the swap can start at e;
            // R has to swap whole rows.
            for (int c = e; c < n; ++c) std::swap(l(e, c), l(d, c));
            for (int c = 0; c < n; ++c) std::swap(r(e, c), r(d, c));
        }
        for (int j = e + 1; j < n; ++j) {
            // Taken before the loop below changes l(j, e). A pivot of 4 above an entry of 2 gives
            // f = 0.5, and 2 - 0.5 * 4 leaves 0.
            const double f = l(j, e) / l(e, e);
            for (int c = e; c < n; ++c) l(j, c) -= f * l(e, c);
            for (int c = 0; c < n; ++c) r(j, c) -= f * r(e, c);
        }
    }
    Mat x(n, n);
    std::vector<double> col(n);
    for (int c = 0; c < n; ++c) {
        // Solves the triangular system for one column of the inverse, from the last row up. For
        // rows (0, 2) and (4, 0) the elimination swaps the rows, and the columns come out as (0,
        // 0.5) and (0.25, 0).
        col[n - 1] = r(n - 1, c) / l(n - 1, n - 1);
        for (int k = n - 1; k >= 1; --k) {
            double s = r(k - 1, c);
            // Row k - 1 needs the unknowns k to n - 1, which earlier passes have already solved.
            for (int q = k; q < n; ++q) s -= l(k - 1, q) * col[q];
            col[k - 1] = s / l(k - 1, k - 1);
        }
        for (int i = 0; i < n; ++i) x.setCoeff(i, c, col[i]);
    }
    return x;
}

// ---------------------------------------------------------------- singular value decomposition

namespace {

// Computes sqrt(a^2 + b^2) with the larger value factored out, so that squaring does not overflow
// for large arguments. For 3 and 4 this is 4 * sqrt(1 + 0.5625) = 5. Two zeros are handled apart
// to avoid 0 / 0.
double pythag(double a, double b) {
    const double at = std::fabs(a), bt = std::fabs(b);
    if (at > bt) return at * std::sqrt(1.0 + (bt / at) * (bt / at));
    if (bt != 0.0) return bt * std::sqrt(1.0 + (at / bt) * (at / bt));
    return 0.0;
}

// Gives the size of a the sign of b, with zero counted as positive.
double withSign(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

}  // namespace

// Finds A = U * W * transpose(V), with U of the shape of A, W diagonal and V square. It reduces A
// to a diagonal and a superdiagonal, builds both transformations, then rotates the superdiagonal
// away. The singular values are made non-negative on convergence but are not sorted. A must not be
// the same object as W or V, which are cleared before A is read; when A has fewer rows than
// columns, the outputs stay untouched.
void svdcmp(const Mat& A, Mat& U, Mat& W, Mat& V) {
    const int m = A.getRows();
    const int n = A.getCols();
    if (m < n) {
        // The decomposition would need rows that the matrix does not have.
        KexError(4, "svdcmp", "SVDCMP: You must augment A with extra zero rows");
        return;
    }
    // Gives U its shape; the coefficients are replaced at the end.
    U = A;
    W.resize(n, n);
    V.resize(n, n);
    if (n == 0) return;

    // 1-based working arrays, as in the classic formulation.
    std::vector<std::vector<double>> a(m + 1, std::vector<double>(n + 1, 0.0));
    std::vector<std::vector<double>> v(n + 1, std::vector<double>(n + 1, 0.0));
    std::vector<double> w(n + 1, 0.0), rv1(n + 1, 0.0);
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= n; ++j) a[i][j] = A(i - 1, j - 1);

    // These variables live across the phases: several steps start from the value that the pass
    // before left in l, g or nm.
    int l = 0, nm = 0;
    double anorm = 0.0, c, f, g = 0.0, h, s, scale = 0.0, x, y, z;

    // Householder reduction to bidiagonal form.
    for (int i = 1; i <= n; ++i) {
        l = i + 1;
        // Stores the superdiagonal element found by the row step of the previous pass. In the
        // first pass scale and g are 0, so rv1[1] is 0, which the split search below needs.
        rv1[i] = scale * g;
        g = s = scale = 0.0;
        if (i <= m) {
            // Dividing by the sum of absolute values keeps the squares in range. A sum of 0 means
            // there is nothing to eliminate, and the step is skipped.
            for (int k = i; k <= m; ++k) scale += std::fabs(a[k][i]);
            if (scale != 0.0) {
                for (int k = i; k <= m; ++k) {
                    a[k][i] /= scale;
                    s += a[k][i] * a[k][i];
                }
                f = a[i][i];
                // g gets the sign opposite to f, so f - g adds two sizes and loses no digits. For
                // a column (3, 4), scale is 7, f is 3/7 and g is -5/7, and w[i] becomes -5, the
                // column's length with a sign.
                g = -withSign(std::sqrt(s), f);
                h = f * g - s;
                a[i][i] = f - g;
                // Applies the reflection to the columns on the right, which must happen while
                // column i is still scaled.
                for (int j = l; j <= n; ++j) {
                    s = 0.0;
                    for (int k = i; k <= m; ++k) s += a[k][i] * a[k][j];
                    f = s / h;
                    for (int k = i; k <= m; ++k) a[k][j] += f * a[k][i];
                }
                // The reflection vector stays stored in column i, because the left-hand
                // accumulation reads it later.
                for (int k = i; k <= m; ++k) a[k][i] *= scale;
            }
        }
        w[i] = scale * g;
        g = s = scale = 0.0;
        // The last column has nothing to its right, so the row step is left out there.
        if (i <= m && i != n) {
            for (int k = l; k <= n; ++k) scale += std::fabs(a[i][k]);
            if (scale != 0.0) {
                for (int k = l; k <= n; ++k) {
                    a[i][k] /= scale;
                    s += a[i][k] * a[i][k];
                }
                f = a[i][l];
                g = -withSign(std::sqrt(s), f);
                h = f * g - s;
                a[i][l] = f - g;
                // rv1 from l on serves as scratch space here; the following passes overwrite it
                // with the real superdiagonal.
                for (int k = l; k <= n; ++k) rv1[k] = a[i][k] / h;
                for (int j = l; j <= m; ++j) {
                    s = 0.0;
                    for (int k = l; k <= n; ++k) s += a[j][k] * a[i][k];
                    for (int k = l; k <= n; ++k) a[j][k] += s * rv1[k];
                }
                for (int k = l; k <= n; ++k) a[i][k] *= scale;
            }
        }
        // The largest sum of a diagonal element and its neighbour becomes the yardstick for
        // negligible values in the iteration.
        anorm = std::max(anorm, std::fabs(w[i]) + std::fabs(rv1[i]));
    }
    // Accumulation of the right-hand transformations.
    for (int i = n; i >= 1; --i) {
        if (i < n) {
            // g and l still come from the pass for i + 1, so g is the superdiagonal element
            // belonging to row i. If it is 0, there was no reflection to apply.
            if (g != 0.0) {
                // Two separate divisions avoid forming the product a[i][l] * g, which could
                // underflow.
                for (int j = l; j <= n; ++j) v[j][i] = (a[i][j] / a[i][l]) / g;
                for (int j = l; j <= n; ++j) {
                    s = 0.0;
                    for (int k = l; k <= n; ++k) s += a[i][k] * v[k][j];
                    for (int k = l; k <= n; ++k) v[k][j] += s * v[k][i];
                }
            }
            for (int j = l; j <= n; ++j) v[i][j] = v[j][i] = 0.0;
        }
        v[i][i] = 1.0;
        g = rv1[i];
        l = i;
    }
    // Accumulation of the left-hand transformations.
    for (int i = n; i >= 1; --i) {
        l = i + 1;
        g = w[i];
        // Clears the stored row vector. The right-hand accumulation has already used it, so the
        // two phases cannot change places.
        for (int j = l; j <= n; ++j) a[i][j] = 0.0;
        if (g != 0.0) {
            g = 1.0 / g;
            for (int j = l; j <= n; ++j) {
                s = 0.0;
                for (int k = l; k <= m; ++k) s += a[k][i] * a[k][j];
                f = (s / a[i][i]) * g;
                for (int k = i; k <= m; ++k) a[k][j] += f * a[k][i];
            }
            for (int j = i; j <= m; ++j) a[j][i] *= g;
        } else {
            // A zero diagonal element leaves no direction to scale, so the column is cleared and
            // the increment below turns it into a unit column.
            for (int j = i; j <= m; ++j) a[j][i] = 0.0;
        }
        ++a[i][i];
    }
    // Diagonalisation of the bidiagonal form.
    for (int k = n; k >= 1; --k) {
        // The values settle from the last to the first, each within at most 30 passes.
        for (int its = 1; its <= 30; ++its) {
            bool flag = true;
            // Searches upward for the start of the block that ends at k. A negligible rv1[l]
            // separates the block cleanly; a negligible w[nm] also ends it, but rv1[l] must first
            // be rotated away. Adding to anorm without changing it is the test for negligible.
            // Both l and nm are used after the loop.
            for (l = k; l >= 1; --l) {
                nm = l - 1;
                // rv1[1] is always 0, so the loop ends at l == 1 at the latest.
                if (std::fabs(rv1[l]) + anorm == anorm) {
                    flag = false;
                    break;
                }
                if (std::fabs(w[nm]) + anorm == anorm) break;
            }
            if (flag) {
                // Cancellation of rv1[l].
                c = 0.0;
                // With c = 0 and s = 1, the first pass moves the whole of rv1[l] into f and leaves
                // 0 in its place. Later passes push the remainder down the block until it is
                // negligible.
                s = 1.0;
                for (int i = l; i <= k; ++i) {
                    f = s * rv1[i];
                    rv1[i] = c * rv1[i];
                    if (std::fabs(f) + anorm == anorm) break;
                    g = w[i];
                    h = pythag(f, g);
                    w[i] = h;
                    h = 1.0 / h;
                    c = g * h;
                    s = -f * h;
                    // The same rotation goes into columns nm and i of the left factor, so the
                    // product of the three factors stays equal to A.
                    for (int j = 1; j <= m; ++j) {
                        y = a[j][nm];
                        z = a[j][i];
                        a[j][nm] = y * c + z * s;
                        a[j][i] = z * c - y * s;
                    }
                }
            }
            z = w[k];
            if (l == k) {
                // Converged: make the singular value non-negative.
                if (z < 0.0) {
                    w[k] = -z;
                    // Turning the sign of the value together with its column of V leaves the
                    // product unchanged.
                    for (int j = 1; j <= n; ++j) v[j][k] = -v[j][k];
                }
                break;
            }
            // The report does not stop the work: this last pass still runs, and the values reached
            // so far are returned.
            if (its == 30) KexError(4, "svdcmp", "No convergence in 30 SVDCMP iterations");
            // Shift from the bottom 2x2 minor.
            x = w[l];
            nm = k - 1;
            y = w[nm];
            g = rv1[nm];
            h = rv1[k];
            // The search went past l = k, so rv1[k] and w[k-1] were not negligible when it ran;
            // both are factors of this divisor.
            f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
            g = pythag(f, 1.0);
            f = ((x - z) * (x + z) + h * ((y / (f + withSign(g, f))) - h)) / x;
            // Next QR transformation.
            c = s = 1.0;
            for (int j = l; j <= nm; ++j) {
                // Each step applies two rotations to the neighbours j and i: the first acts on the
                // columns of V, the second on those of the left factor. Together they move the
                // disturbing element one place down until it leaves the block.
                const int i = j + 1;
                g = rv1[i];
                y = w[i];
                h = s * g;
                g = c * g;
                z = pythag(f, h);
                rv1[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                for (int jj = 1; jj <= n; ++jj) {
                    x = v[jj][j];
                    z = v[jj][i];
                    v[jj][j] = x * c + z * s;
                    v[jj][i] = z * c - x * s;
                }
                z = pythag(f, h);
                w[j] = z;
                // When z is 0, any rotation will do, and the c and s of the first rotation are
                // kept.
                if (z != 0.0) {
                    z = 1.0 / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                for (int jj = 1; jj <= m; ++jj) {
                    y = a[jj][j];
                    z = a[jj][i];
                    a[jj][j] = y * c + z * s;
                    a[jj][i] = z * c - y * s;
                }
            }
            // Saves the end state of the sweep; the next pass starts its search with these values.
            rv1[l] = 0.0;
            rv1[k] = f;
            w[k] = x;
        }
    }
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= n; ++j) U.setCoeff(i - 1, j - 1, a[i][j]);
    for (int i = 1; i <= n; ++i) {
        // Only the diagonal is written, since resize has already set the rest of W to 0.
        W.setCoeff(i - 1, i - 1, w[i]);
        for (int j = 1; j <= n; ++j) V.setCoeff(i - 1, j - 1, v[i][j]);
    }
}

// ---------------------------------------------------------------- VnD

void VnD::allocate(int n) {
    // Follows the rule of the matrix: the old array is not freed here, and the dimension is set
    // only once the new one exists.
    n_ = 0;
    values_ = nullptr;
    if (n <= 0) return;
    values_ = new (std::nothrow) double[n]();
    if (!values_) {
        KexError(7, "VnD::VnD(int)", "Out of memory for %d values", n);
        return;
    }
    n_ = n;
}

VnD::VnD(int n) { allocate(n); }

VnD::VnD(int n, double value) {
    allocate(n);
    fill(value);
}

VnD::VnD(int n, const double* values, int count) {
    allocate(n);
    if (!values || !values_) return;
    // A count outside 1..n means that n values are read, so the caller must supply that many. For
    // n = 5, a count of 3 copies three and leaves two zeros, while 0 or 9 copies five.
    const int take = (count > 0 && count <= n_) ? count : n_;
    std::copy(values, values + take, values_);
}

VnD::VnD(const VnD& other) {
    allocate(other.n_);
    if (values_) std::copy(other.values_, other.values_ + n_, values_);
}

VnD::VnD(VnD&& other) noexcept
    : n_(std::exchange(other.n_, 0)), values_(std::exchange(other.values_, nullptr)) {}

VnD::~VnD() { delete[] values_; }

VnD& VnD::operator=(const VnD& other) {
    if (this == &other) return *this;
    // Vectors of equal dimension reuse the array. Otherwise the old one is freed first, and
    // allocate resets the pointer even when it fails.
    if (n_ != other.n_) {
        delete[] values_;
        allocate(other.n_);
    }
    if (values_) std::copy(other.values_, other.values_ + n_, values_);
    return *this;
}

VnD& VnD::operator=(VnD&& other) noexcept {
    if (this == &other) return *this;
    delete[] values_;
    n_ = std::exchange(other.n_, 0);
    values_ = std::exchange(other.values_, nullptr);
    return *this;
}

void VnD::fill(double value) {
    if (values_) std::fill(values_, values_ + n_, value);
}

void VnD::resize(int n) {
    // The old values are dropped even if the dimension stays the same; the vector is all zeros
    // afterwards.
    delete[] values_;
    allocate(n);
}

double& VnD::operator[](int i) {
    if (i >= 0 && i < n_) return values_[i];
    // Reset at each use, so a stray value written earlier is not read back. No error is reported,
    // and the write is lost.
    vnDummy = 0.0;
    return vnDummy;
}

double VnD::operator[](int i) const {
    if (i >= 0 && i < n_) return values_[i];
    return 0.0;
}

bool VnD::operator==(const VnD& other) const {
    if (n_ != other.n_) return false;
    // Compares exactly, without a tolerance. Two empty vectors are equal, and a NaN makes any
    // comparison fail.
    for (int i = 0; i < n_; ++i)
        if (values_[i] != other.values_[i]) return false;
    return true;
}

VnD VnD::operator+(const VnD& other) const {
    // Starts at zero in the left operand's dimension, and is returned like that when the
    // dimensions differ.
    VnD r(n_);
    if (n_ != other.n_) {
        KexError(4, "VnD::op+", "Vectors have different dimensions");
        return r;
    }
    for (int i = 0; i < n_; ++i) r.values_[i] = values_[i] + other.values_[i];
    return r;
}

VnD VnD::operator-(const VnD& other) const {
    VnD r(n_);
    if (n_ != other.n_) {
        KexError(4, "VnD::op-", "Vectors have different dimensions");
        return r;
    }
    for (int i = 0; i < n_; ++i) r.values_[i] = values_[i] - other.values_[i];
    return r;
}

VnD VnD::operator-() const {
    VnD r(n_);
    for (int i = 0; i < n_; ++i) r.values_[i] = -values_[i];
    return r;
}

VnD VnD::operator*(double s) const {
    VnD r(n_);
    for (int i = 0; i < n_; ++i) r.values_[i] = values_[i] * s;
    return r;
}

VnD VnD::operator/(double s) const {
    VnD r(n_);
    for (int i = 0; i < n_; ++i) r.values_[i] = values_[i] / s;
    return r;
}

VnD operator*(double s, const VnD& v) { return v * s; }

VnD VnD::operator*(const Mat& m) const {
    // Treats the vector as a row: its dimension must match the matrix columns, and the result has
    // one value per column. With a 2 x 3 matrix and 3 values, only the first two values take part.
    const int cols = m.getCols();
    VnD r(cols);
    if (cols != n_) {
        KexError(4, "VnD::op*(Mat&)", "Wrong dimension");
        return r;
    }
    // Rows of the matrix beyond the vector's dimension contribute nothing.
    const int used = std::min(m.getRows(), n_);
    for (int i = 0; i < cols; ++i) {
        double s = 0.0;
        for (int j = 0; j < used; ++j) s += m(j, i) * values_[j];
        r.values_[i] = s;
    }
    return r;
}

// The scalar product; two empty vectors give 0.
double VnD::operator|(const VnD& other) const {
    if (n_ != other.n_) {
        KexError(4, "VnD::op|", "Vectors have different dimensions");
        return 0.0;
    }
    double s = 0.0;
    for (int i = 0; i < n_; ++i) s += values_[i] * other.values_[i];
    return s;
}

double VnD::norm() const {
    double s = 0.0;
    for (int i = 0; i < n_; ++i) s += values_[i] * values_[i];
    return std::sqrt(s);
}

VnD VnD::normalize() const {
    VnD r(n_);
    double s = 0.0;
    for (int i = 0; i < n_; ++i) s += values_[i] * values_[i];
    // s is the squared length, so vectors of length 0.001 or less are refused and a zero vector of
    // the same dimension is returned.
    if (n_ < 1 || s <= 1e-6) {
        KexError(4, "VnD::normalize()", "Can't normalize a null vector.");
        return r;
    }
    const double len = std::sqrt(s);
    for (int i = 0; i < n_; ++i) r.values_[i] = values_[i] / len;
    return r;
}

void VnD::print() const {
    std::fprintf(stderr, "\n(");
    for (int i = 0; i < n_; ++i) std::fprintf(stderr, "%lf, ", values_[i]);
    std::fprintf(stderr, ")\n");
}

void VnD::write(FILE* file) const {
    if (!file) return;
    for (int i = 0; i < n_; ++i) kex::num::fprintC(file, "%f ", values_[i]);
    // The line feed is written for an empty vector too, so each vector takes one line.
    std::fprintf(file, "\n");
}

void VnD::writeInt(FILE* file) const {
    if (!file) return;
    for (int i = 0; i < n_; ++i) {
        const double v = values_[i];
        // Truncation toward zero; values outside the int range are clamped.
        const int k = v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? (-2147483647 - 1)
                      : std::isnan(v)   ? 0
                                        : static_cast<int>(v);
        std::fprintf(file, "%d ", k);
    }
    std::fprintf(file, "\n");
}

void VnD::read(FILE* file) {
    // The dimension is fixed beforehand and not read from the file. Clearing first means that
    // after a failed read the remaining values are 0.
    fill(0.0);
    if (!file) return;
    for (int i = 0; i < n_; ++i) {
        // Values pass through a float, so they carry single precision only.
        float value = 0.0f;
        if (kex::num::fscanC(file, "%f", &value) != 1) break;
        values_[i] = value;
    }
}
