#pragma once
// Offset-indexed vectors and matrices over plain pointers, an LU
// decomposition in single precision and a Newton iteration for small
// nonlinear systems.
//
// A vector over nl .. nh is a pointer v with v[nl] .. v[nh] usable; a matrix
// over rows nrl .. nrh and columns ncl .. nch is an array of row pointers
// with m[r][c] usable. The solvers index from 1. A failed allocation is
// fatal: numeric_error prints its message and ends the process (status 1).

float* vector(int nl, int nh);
int* ivector(int nl, int nh);
double* dvector(int nl, int nh);
float** matrix(int nrl, int nrh, int ncl, int nch);
double** dmatrix(int nrl, int nrh, int ncl, int nch);
int** imatrix(int nrl, int nrh, int ncl, int nch);
// View of a block of a: element [newrl + i][newcl + j] is a[oldrl + i][oldcl + j].
float** submatrix(float** a, int oldrl, int oldrh, int oldcl, int oldch, int newrl, int newcl);
// View over a contiguous row-major array of rows of nch - ncl + 1 elements.
float** convert_matrix(float* a, int nrl, int nrh, int ncl, int nch);

void release_vector(float* v, int nl, int nh);
void release_ivector(int* v, int nl, int nh);
void release_dvector(double* v, int nl, int nh);
void release_matrix(float** m, int nrl, int nrh, int ncl, int nch);
void release_dmatrix(double** m, int nrl, int nrh, int ncl, int nch);
void release_imatrix(int** m, int nrl, int nrh, int ncl, int nch);
// Views: only the row-pointer array is freed.
void release_submatrix(float** b, int nrl, int nrh, int ncl, int nch);
void release_convert_matrix(float** b, int nrl, int nrh, int ncl, int nch);

// Prints the message framed by two lines to standard error and exits with 1.
[[noreturn]] void numeric_error(const char* message);

// Crout decomposition with implicit partial pivoting of a (1..n x 1..n) in
// place; indx receives the row exchanges, d the parity. 0 when a row of a is
// entirely zero, else 1.
int lu_decompose(float** a, int n, int* indx, float* d);
// Replaces b (1..n) by the solution of A x = b for the decomposed a.
void lu_solve(float** a, int n, const int* indx, float* b);

// Fills J (1..n x 1..n) with the Jacobian at x and r (1..n) with the negated
// function values.
using NewtonCallback = void (*)(void* context, float* x, float** J, float* r);
// Newton iteration from x (1..n). 0 converged (sum |r| <= tolf or sum |step|
// <= tolx), 1 singular Jacobian, 2 all ntrial iterations used. x holds the
// last iterate.
int newton_solve(int ntrial, float* x, int n, float tolx, float tolf, void* context, NewtonCallback callback);
