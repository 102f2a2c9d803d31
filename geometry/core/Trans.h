#pragma once
// 3D transformation: a 4x4 matrix (column vectors, translation in column 3)
// with its inverse, the special form of the matrix, and flags for
// invertibility and affinity. The form lets the application functions take
// short cuts and lets composition keep the form where it can.

#include "geometry/core/Mat.h"
#include "geometry/core/Points.h"

enum Trans_type : int {
    TRANS_GENERAL = 0,               // "Allgemeine Transformation"
    TRANS_SCALING = 1,               // "Skalierung"
    TRANS_TRANSLATION = 2,           // "Translation"
    TRANS_ROTATION = 3,              // "Rotation"
    TRANS_IDENTITY = 4,              // "Einheitsoperator"
    TRANS_ROTATION_TRANSLATION = 5,  // "Rotation und Translation"
};

class Trans {
public:
    // The identity.
    Trans();
    // A general transformation from a 4x4 matrix; invertible when
    // |determinant| >= 1e-6. Another size is reported and gives type identity
    // with an empty matrix.
    explicit Trans(const Mat& m);
    Trans(const Trans& other);
    // Scaling (factors a, b, c; invertible when each |factor| >= 1e-6) or
    // translation by (a, b, c).
    Trans(Trans_type type, double a, double b, double c);
    Trans(Trans_type type, const V3D& v);
    // Rotation by angle (radians) about the axis through the origin; an axis
    // shorter than 1e-6 gives the identity.
    Trans(Trans_type type, const V3D& axis, double angle);
    // Rotation that turns the direction of a into the direction of b.
    Trans(Trans_type type, const V3D& a, const V3D& b);
    ~Trans();

    Trans& operator=(const Trans& other);

    // Composition this * other: applying it applies other first, then this.
    virtual Trans operator*(const Trans& other) const;
    // The inverse transformation; the identity and a report when this one is
    // not invertible.
    Trans getInvers() const;
    // n-fold composition; negative n composes the inverse.
    Trans operator^(int n) const;

    Mat getRotation() const;
    Mat getInverseRotation() const;
    Mat getMatrix() const { return matrix; }
    Mat getInverseMatrix() const { return inverse; }
    V3D getTranslation() const;
    // The normal through the transpose of the inverse (not normalised).
    V3D transformNormal(const V3D& n) const;
    void print() const;

    Trans_type getType() const { return type; }
    bool isInvertible() const { return invertible; }
    bool isAffine() const { return affine; }

private:
    void setIdentity();
    void initScaleOrTranslation(Trans_type t, double a, double b, double c, const char* where);

    Trans_type type = TRANS_IDENTITY;
    bool invertible = true;
    bool affine = true;
    Mat matrix;
    Mat inverse;
    mutable Mat* normalMatrix = nullptr;

    friend void transform(const Trans& t, V3D& v);
    friend void transform(const Trans& t, P3D& p);
    friend void transform(const Trans& t, P2D& p);
    friend V3D operator*(const Trans& t, const V3D& v);
    friend P3D operator*(const Trans& t, const P3D& p);
    friend V3D invtrans(const Trans& t, const V3D& v);
    friend P3D invtrans(const Trans& t, const P3D& p);
    friend P2D invtrans(const Trans& t, const P2D& p);
};

// Apply the transformation in place.
void transform(const Trans& t, V3D& v);
void transform(const Trans& t, P3D& p);
void transform(const Trans& t, P2D& p);
// Transformed copies.
V3D operator*(const Trans& t, const V3D& v);
P3D operator*(const Trans& t, const P3D& p);
// Copies through the inverse; a transformation that is not invertible is
// reported and the argument returned unchanged.
V3D invtrans(const Trans& t, const V3D& v);
P3D invtrans(const Trans& t, const P3D& p);
P2D invtrans(const Trans& t, const P2D& p);
