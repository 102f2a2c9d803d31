#pragma once
// Dense matrices of any size (Mat) and vectors of any dimension (VnD).
//
// Matrices act on column vectors from the left and are stored row by row.
// Misuse (indices out of range, mismatching dimensions) is reported through
// KexError at level 4 and answered with a neutral result; nothing throws.

#include "geometry/core/Points.h"

#include <cstdio>

class VnD;

class Mat {
public:
    // The empty matrix: 0 rows, 0 columns, no storage.
    Mat() = default;
    // rows x cols, every coefficient 0.
    Mat(int rows, int cols);
    // Coefficient (i, j) = values[i * cols + j]; a null array gives zeros.
    Mat(int rows, int cols, const double* values);
    // n x n with d on the diagonal and 0 elsewhere.
    Mat(int n, double d);
    Mat(const Mat& other);
    Mat(Mat&& other) noexcept;
    ~Mat();

    Mat& operator=(const Mat& other);
    Mat& operator=(Mat&& other) noexcept;

    int getRows() const { return rows_; }
    int getCols() const { return cols_; }
    bool isEmpty() const { return rows_ == 0 || cols_ == 0; }

    // Reallocates only when a dimension differs; then every coefficient is 0.
    void resize(int rows, int cols);
    void fill(double value);
    void setZero() { fill(0.0); }

    // Checked read access: 0 and a report when out of range.
    double operator()(int row, int col) const;
    double getCoeff(int row, int col) const;
    // Checked write access: nothing written and a report when out of range.
    void setCoeff(int row, int col, double value);

    VnD getRow(int i) const;
    void swapRows(int i, int j);
    void swapCols(int i, int j);
    Mat getTransposed() const;
    void print() const;

    Mat operator+(const Mat& other) const;
    Mat operator-(const Mat& other) const;
    Mat operator*(const Mat& other) const;
    double spur() const;

    V2D operator*(const V2D& v) const;   // 2x2
    P3D operator*(const P3D& p) const;   // 3x3, no translation
    V4D operator*(const V4D& v) const;   // 4x4
    P4D operator*(const P4D& p) const;   // 4x4
    VnD operator*(const VnD& v) const;   // rows = dimension of v

    Mat getSubmatrix(int row0, int col0, int nrows, int ncols) const;
    void putSubmatrix(int row0, int col0, const Mat& sub);

private:
    bool inRange(int row, int col) const { return row >= 0 && row < rows_ && col >= 0 && col < cols_; }
    double at(int row, int col) const { return data_[row * cols_ + col]; }
    double& at(int row, int col) { return data_[row * cols_ + col]; }
    void allocate(int rows, int cols);
    void release();

    int rows_ = 0;
    int cols_ = 0;
    double* data_ = nullptr;
};

Mat operator*(double s, const Mat& m);
V3D operator*(const Mat& m, const V3D& v);  // 3x3

// Determinant by cofactor expansion along the first row; 0 when not square.
double determinant(const Mat& m);
// Inverse of a square matrix; the n x n zero matrix (n = rows) and a report
// when the determinant is exactly 0.
Mat invert(const Mat& m);
// Singular value decomposition a = u * w * v^T. u receives the left factor
// (m x n), w the singular values on its diagonal (n x n, unsorted), v the
// right factor (n x n). Needs at least as many rows as columns.
void svdcmp(const Mat& a, Mat& u, Mat& w, Mat& v);

class VnD {
public:
    VnD() = default;
    explicit VnD(int n);                            // n values, all 0
    VnD(int n, double value);
    // Copies count values when 0 < count <= n, otherwise n values; the rest 0.
    VnD(int n, const double* values, int count);
    VnD(const VnD& other);
    VnD(VnD&& other) noexcept;
    virtual ~VnD();

    VnD& operator=(const VnD& other);
    VnD& operator=(VnD&& other) noexcept;

    int getDim() const { return n_; }
    void fill(double value);
    void setZero() { fill(0.0); }
    void resize(int n);

    // Value i; any other index gives a process-wide dummy that reads 0.
    double& operator[](int i);
    double operator[](int i) const;

    bool operator==(const VnD& other) const;
    bool operator!=(const VnD& other) const { return !(*this == other); }

    VnD operator+(const VnD& other) const;
    VnD operator-(const VnD& other) const;
    VnD operator-() const;
    VnD operator*(double s) const;
    VnD operator/(double s) const;
    VnD operator*(const Mat& m) const;   // row vector times matrix
    double operator|(const VnD& other) const;  // dot product

    double norm() const;
    VnD normalize() const;

    void print() const;
    void write(FILE* file) const;
    void writeInt(FILE* file) const;
    void read(FILE* file);

private:
    void allocate(int n);

    int n_ = 0;
    double* values_ = nullptr;
};

VnD operator*(double s, const VnD& v);
