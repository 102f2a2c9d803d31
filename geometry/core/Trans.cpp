/*
 * Builds, combines and applies 4x4 transformations of column vectors, with the translation in the
 * last column. Each one carries a type tag, which selects the matrix entries that are read when it
 * is applied, and its inverse, so that undoing it needs no matrix inversion. The constructors fill
 * matrix, inverse and tag together, composition derives all three, and the free functions and
 * point members apply either matrix through shared helpers. Misuse is reported through KexError,
 * after which the functions carry on with an identity or the unchanged argument.
 */
#include "geometry/core/Trans.h"

#include "geometry/core/KexError.h"
#include "geometry/core/Quat.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// Limit below which determinants, scale factors and vector lengths count as zero.
constexpr double kEps = 1e-6;

double len(const V3D& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Writes the 3x3 rotation r into the upper-left block of the 4x4 identity.
Mat homogeneous(const Mat& r) {
    Mat m(4, 1.0);
    m.putSubmatrix(0, 0, r);
    return m;
}

// Column vectors are multiplied from the right, so the offsets belong in the last column.
Mat translationMatrix(double a, double b, double c) {
    Mat m(4, 1.0);
    m.setCoeff(0, 3, a);
    m.setCoeff(1, 3, b);
    m.setCoeff(2, 3, c);
    return m;
}

}  // namespace

// ---------------------------------------------------------------- construction

void Trans::setIdentity() {
    type = TRANS_IDENTITY;
    invertible = true;
    affine = true;
    matrix = Mat(4, 1.0);
    inverse = Mat(4, 1.0);
    // The cached normal matrix was derived from the old inverse and must go with it.
    delete normalMatrix;
    normalMatrix = nullptr;
}

Trans::Trans() { setIdentity(); }

Trans::Trans(const Mat& m) {
    if (m.getRows() != 4 || m.getCols() != 4) {
        KexError(4, "Trans::Trans( Mat&)", "Mat has wrong dimension");
        type = TRANS_IDENTITY;
        invertible = true;
        affine = true;
        return;
    }
    // The matrix is not examined for a simpler form, so even a pure translation passed as a Mat is
    // applied by full multiplication.
    type = TRANS_GENERAL;
    affine = true;
    matrix = m;
    // Mirrors (negative determinant) are as invertible as any other matrix.
    if (std::fabs(determinant(m)) >= kEps) {
        invertible = true;
        inverse = invert(m);
    } else {
        invertible = false;
    }
}

// The inverse is taken over only if it is valid. The cached normal matrix is not copied;
// transformNormal() builds it when needed.
Trans::Trans(const Trans& other)
    : type(other.type),
      invertible(other.invertible),
      affine(other.affine),
      matrix(other.matrix),
      inverse(other.invertible ? other.inverse : Mat()) {}

// Shared by two constructors; where carries the name of the calling one into the error message.
// Starting from the identity means that an unsupported type leaves a usable object.
void Trans::initScaleOrTranslation(Trans_type t, double a, double b, double c, const char* where) {
    setIdentity();
    if (t == TRANS_SCALING) {
        type = TRANS_SCALING;
        matrix.setCoeff(0, 0, a);
        matrix.setCoeff(1, 1, b);
        matrix.setCoeff(2, 2, c);
        // A negative factor (a mirror) is invertible; only factors near 0 are not.
        invertible = std::fabs(a) >= kEps && std::fabs(b) >= kEps && std::fabs(c) >= kEps;
        // With a factor near 0 the inverse stays the identity, which is no inverse of this matrix,
        // so readers must look at the invertible flag first.
        if (invertible) {
            inverse.setCoeff(0, 0, 1.0 / a);
            inverse.setCoeff(1, 1, 1.0 / b);
            inverse.setCoeff(2, 2, 1.0 / c);
        }
    } else if (t == TRANS_TRANSLATION) {
        type = TRANS_TRANSLATION;
        matrix = translationMatrix(a, b, c);
        // The opposite shift is the exact inverse, without any division.
        inverse = translationMatrix(-a, -b, -c);
    } else {
        KexError(4, where, "Trans_type not supported");
    }
}

Trans::Trans(Trans_type t, double a, double b, double c) {
    initScaleOrTranslation(t, a, b, c, "Trans::Trans( Trans_type, double, double, double)");
}

Trans::Trans(Trans_type t, const V3D& v) {
    initScaleOrTranslation(t, v.x, v.y, v.z, "Trans::Trans( Trans_type, V3D&)");
}

Trans::Trans(Trans_type t, const V3D& axis, double angle) {
    setIdentity();
    if (t != TRANS_ROTATION) {
        KexError(4, "Trans::Trans( Trans_type, V3D&, double)", "Trans_type not supported");
        return;
    }
    // An axis without a direction gives the identity, and no error is reported.
    if (len(axis) < kEps) return;
    type = TRANS_ROTATION;
    matrix = homogeneous(rotationMatrix(axis, angle));
    // Turning back by the same angle about the same axis undoes the rotation.
    inverse = homogeneous(rotationMatrix(axis, -angle));
}

// Rotation from the direction of a to that of b, about their cross product. For a = (2,0,0) and b
// = (0,3,0) the axis is (0,0,1) and the angle pi/2. If either vector is shorter than 1e-6 the
// identity remains.
Trans::Trans(Trans_type t, const V3D& a, const V3D& b) {
    setIdentity();
    if (t != TRANS_ROTATION) {
        KexError(4, "Trans::Trans( Trans_type, V3D&i, V3D&)", "Trans_type not supported");
        return;
    }
    const double la = len(a), lb = len(b);
    if (la < kEps || lb < kEps) return;
    // Work on the directions, so that the lengths of a and b do not matter.
    const V3D na = a * (1.0 / la), nb = b * (1.0 / lb);
    double c = na.x * nb.x + na.y * nb.y + na.z * nb.z;
    // Rounding can carry the cosine of parallel vectors just past 1, where acos would return NaN.
    c = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
    V3D axis = na.cross(nb);
    double angle = std::acos(c);
    // For unit vectors the cross product's length is the sine of the angle, which vanishes at both
    // 0 and 180 degrees; the sign of the cosine tells them apart.
    if (len(axis) <= kEps) {
        if (c > 0.0) return;  // same direction
        // Opposite directions: a half turn about an axis perpendicular to a,
        // built with the coordinate axis along which a is shortest.
        const int k = na.minAbsIndex();
        // Crossing with the axis of the smallest component keeps the result well away from zero
        // length. For na = (0.6, 0.8, 0), e is (0,0,1) and the axis (0.8, -0.6, 0).
        const V3D e(k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0);
        axis = na.cross(e);
        angle = std::numbers::pi;
    }
    type = TRANS_ROTATION;
    matrix = homogeneous(rotationMatrix(axis, angle));
    inverse = homogeneous(rotationMatrix(axis, -angle));
}

Trans::~Trans() { delete normalMatrix; }

Trans& Trans::operator=(const Trans& other) {
    // Without this check the normal matrix would be deleted before it is copied from the same
    // object.
    if (this == &other) return *this;
    matrix = other.matrix;
    invertible = other.invertible;
    // A stale inverse must not survive the assignment of a non-invertible
    // transformation.
    inverse = other.invertible ? other.inverse : Mat();
    type = other.type;
    affine = other.affine;
    delete normalMatrix;
    normalMatrix = other.normalMatrix ? new Mat(*other.normalMatrix) : nullptr;
    return *this;
}

// ---------------------------------------------------------------- operations

namespace {

// The tag decides which entries are read later, so it must never promise less than the product
// holds. Scaling times translation has to be general, because the scaling branch would ignore the
// last column. Identities are handled by operator* before they get here.
Trans_type composedType(Trans_type a, Trans_type b) {
    switch (a) {
        case TRANS_SCALING:
            return b == TRANS_SCALING ? TRANS_SCALING : TRANS_GENERAL;
        case TRANS_TRANSLATION:
            if (b == TRANS_TRANSLATION) return TRANS_TRANSLATION;
            if (b == TRANS_ROTATION || b == TRANS_ROTATION_TRANSLATION) return TRANS_ROTATION_TRANSLATION;
            return TRANS_GENERAL;
        case TRANS_ROTATION:
            if (b == TRANS_ROTATION) return TRANS_ROTATION;
            if (b == TRANS_TRANSLATION || b == TRANS_ROTATION_TRANSLATION) return TRANS_ROTATION_TRANSLATION;
            return TRANS_GENERAL;
        case TRANS_ROTATION_TRANSLATION:
            if (b == TRANS_TRANSLATION || b == TRANS_ROTATION || b == TRANS_ROTATION_TRANSLATION)
                return TRANS_ROTATION_TRANSLATION;
            return TRANS_GENERAL;
        default:
            return TRANS_GENERAL;
    }
}

}  // namespace

// The right-hand operand acts first on a point. An identity on either side returns a copy of the
// other operand, which keeps its simpler type.
Trans Trans::operator*(const Trans& other) const {
    if (other.type == TRANS_IDENTITY) return Trans(*this);
    if (type == TRANS_IDENTITY) return Trans(other);
    Trans r;
    r.type = composedType(type, other.type);
    r.affine = affine && other.affine;
    r.invertible = invertible && other.invertible;
    if (type == TRANS_TRANSLATION && other.type == TRANS_TRANSLATION) {
        // Two shifts add up, and negating the sum gives the inverse: shifts of 1 and 2 along x
        // become 3 and -3.
        const V3D t = getTranslation() + other.getTranslation();
        r.matrix = translationMatrix(t.x, t.y, t.z);
        r.inverse = translationMatrix(-t.x, -t.y, -t.z);
    } else {
        r.matrix = matrix * other.matrix;
        // Undoing a product reverses the order: (A * B)^-1 = B^-1 * A^-1. If either factor is not
        // invertible the inverse is left empty.
        r.inverse = r.invertible ? other.inverse * inverse : Mat();
    }
    return r;
}

// Swaps the two stored matrices instead of inverting. The type carries over because the inverse of
// a scaling, translation or rotation, with or without a shift, has the same form. Without an
// inverse the error is reported and the identity returned.
Trans Trans::getInvers() const {
    Trans r;
    if (!invertible) {
        KexError(4, "Trans::getInvers()", "Transformation not invertable");
        return r;
    }
    r.type = type;
    r.invertible = invertible;
    r.affine = true;
    r.matrix = inverse;
    r.inverse = matrix;
    return r;
}

// Multiplies |n| times, so the cost grows with n. The exponent 0 gives the identity even for a
// transformation that is not invertible, as it is handled before that check.
Trans Trans::operator^(int n) const {
    Trans r;
    if (n == 0) return r;
    if (n > 0) {
        // The first product meets an identity and returns a plain copy, so the power of a
        // translation stays a translation.
        for (int i = 0; i < n; ++i) r = r * *this;
        return r;
    }
    if (!invertible) {
        KexError(4, "Trans::op^( int)", "Transformation not invertable");
        return r;
    }
    const Trans inv = getInvers();
    for (int i = 0; i < -n; ++i) r = r * inv;
    return r;
}

// Returns the upper-left 3x3 block whatever the type, so for a scaling or general matrix it holds
// more than a rotation.
Mat Trans::getRotation() const { return matrix.getSubmatrix(0, 0, 3, 3); }

Mat Trans::getInverseRotation() const { return inverse.getSubmatrix(0, 0, 3, 3); }

V3D Trans::getTranslation() const { return V3D(matrix(0, 3), matrix(1, 3), matrix(2, 3)); }

// Normals need the transposed inverse to stay perpendicular to the transformed surface. Scaling x
// by 2 turns (1,1,0) into (0.5,1,0), so the result is not of unit length in general. Transposing
// moves the inverse's translation to the bottom row, where it affects only the dropped fourth
// component.
V3D Trans::transformNormal(const V3D& n) const {
    // Built once and reused, so code that changes inverse must also delete this cache, as
    // setIdentity() and the assignment do.
    if (!normalMatrix) normalMatrix = new Mat(inverse.getTransposed());
    const V4D r = *normalMatrix * V4D(n.x, n.y, n.z, 0.0);
    return V3D(r.x, r.y, r.z);
}

void Trans::print() const {
    const auto translationLine = [this] {
        std::fprintf(stderr, "  Translationsvektor:  (%lf,%lf,%lf)\n\n", matrix(0, 3), matrix(1, 3),
                     matrix(2, 3));
    };
    switch (type) {
        case TRANS_GENERAL:
            std::fprintf(stderr, "Transformationstyp: Allgemeine Transformation\n");
            std::fprintf(stderr, "Transformationsmatrix:\n");
            matrix.print();
            break;
        case TRANS_SCALING:
            std::fprintf(stderr, "Transformationstyp: Skalierung\n");
            std::fprintf(stderr, "  Skalierungsfaktoren:   sx=%lf, sy=%lf, sz=%lf\n\n", matrix(0, 0),
                         matrix(1, 1), matrix(2, 2));
            break;
        case TRANS_TRANSLATION:
            std::fprintf(stderr, "Transformationstyp: Translation\n");
            translationLine();
            break;
        case TRANS_ROTATION:
            std::fprintf(stderr, "Transformationstyp: Rotation\n");
            std::fprintf(stderr, "Rotationsmatrix:\n");
            getRotation().print();
            break;
        case TRANS_IDENTITY:
            std::fprintf(stderr, "Transformationstyp: Einheitsoperator\n\n");
            break;
        case TRANS_ROTATION_TRANSLATION:
            std::fprintf(stderr, "Transformationstyp: Rotation und Translation\n)");
            std::fprintf(stderr, "Rotationsmatrix:\n");
            getRotation().print();
            translationLine();
            break;
    }
}

// ---------------------------------------------------------------- application

namespace {

// Reads only the entries that the type says can differ from the identity. A tag that doesn't fit
// the matrix would therefore drop part of the transformation without notice.
P3D applyToPoint(const Mat& m, Trans_type type, const P3D& p) {
    switch (type) {
        case TRANS_GENERAL:
            return static_cast<P3D>(m * P4D(p.x, p.y, p.z, 1.0));
        case TRANS_SCALING:
            return P3D(p.x * m(0, 0), p.y * m(1, 1), p.z * m(2, 2));
        case TRANS_TRANSLATION:
            return P3D(p.x + m(0, 3), p.y + m(1, 3), p.z + m(2, 3));
        case TRANS_ROTATION:
        case TRANS_ROTATION_TRANSLATION: {
            P3D r(m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z,
                  m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z,
                  m(2, 0) * p.x + m(2, 1) * p.y + m(2, 2) * p.z);
            // The rotation comes first and the shift second, matching the matrix product.
            if (type == TRANS_ROTATION_TRANSLATION) r += V3D(m(0, 3), m(1, 3), m(2, 3));
            return r;
        }
        case TRANS_IDENTITY:
            break;
    }
    return p;
}

V3D applyToVector(const Mat& m, Trans_type type, const V3D& v, const char* where) {
    switch (type) {
        case TRANS_GENERAL: {
            // The fourth component 0 keeps the translation column out of the result, since a
            // direction has no position.
            const V4D r = m * V4D(v.x, v.y, v.z, 0.0);
            return V3D(r.x, r.y, r.z);
        }
        case TRANS_SCALING:
            return V3D(v.x * m(0, 0), v.y * m(1, 1), v.z * m(2, 2));
        case TRANS_TRANSLATION:
            // A pure translation reports that it has no effect on a vector; the combined rotation
            // and translation drops its shift without a message.
            KexError(1, where, "Translation of vector ignored");
            return v;
        case TRANS_ROTATION:
        case TRANS_ROTATION_TRANSLATION:
            return V3D(m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z,
                       m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z,
                       m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z);
        case TRANS_IDENTITY:
            break;
    }
    return v;
}

P2D applyToPoint2D(const Mat& m, Trans_type type, const P2D& p) {
    switch (type) {
        case TRANS_GENERAL: {
            // The point is placed in the plane z = 0 and the z of the result is dropped, as the
            // shorter branches below do by reading only the x and y entries.
            const P3D r = applyToPoint(m, type, P3D(p.x, p.y, 0.0));
            return P2D(r.x, r.y);
        }
        case TRANS_SCALING:
            return P2D(p.x * m(0, 0), p.y * m(1, 1));
        case TRANS_TRANSLATION:
            return P2D(p.x + m(0, 3), p.y + m(1, 3));
        case TRANS_ROTATION:
        case TRANS_ROTATION_TRANSLATION: {
            P2D r(m(0, 0) * p.x + m(0, 1) * p.y, m(1, 0) * p.x + m(1, 1) * p.y);
            if (type == TRANS_ROTATION_TRANSLATION) r += V2D(m(0, 3), m(1, 3));
            return r;
        }
        case TRANS_IDENTITY:
            break;
    }
    return p;
}

// Reports under the caller's name and hands the flag back, so that each caller can return its
// argument unchanged.
bool usable(bool affine, const char* where) {
    if (!affine) KexError(4, where, "Transformation not affine");
    return affine;
}

bool invertibleFor(bool invertible, const char* where) {
    if (!invertible) KexError(4, where, "Transformation not invertable");
    return invertible;
}

}  // namespace

// Changes v in place; if the transformation is not affine, v keeps its value.
void transform(const Trans& t, V3D& v) {
    const char* where = "transform( Trans&, V3D&)";
    if (usable(t.affine, where)) v = applyToVector(t.matrix, t.type, v, where);
}

void transform(const Trans& t, P3D& p) {
    if (usable(t.affine, "transform( Trans&, P3D&)")) p = applyToPoint(t.matrix, t.type, p);
}

void transform(const Trans& t, P2D& p) {
    if (usable(t.affine, "transform( Trans&, P2D&)")) p = applyToPoint2D(t.matrix, t.type, p);
}

V3D operator*(const Trans& t, const V3D& v) {
    const char* where = "op*( Trans&, V3D&)";
    if (!usable(t.affine, where)) return v;
    return applyToVector(t.matrix, t.type, v, where);
}

P3D operator*(const Trans& t, const P3D& p) {
    if (!usable(t.affine, "op*( Trans&, P3D&)")) return p;
    return applyToPoint(t.matrix, t.type, p);
}

V3D invtrans(const Trans& t, const V3D& v) {
    const char* where = "invtrans( Trans&, V3D&)";
    // The affine test comes first, and the short circuit means that at most one of the two errors
    // is reported.
    if (!usable(t.affine, where) || !invertibleFor(t.invertible, where)) return v;
    // The type of the forward matrix may be used with the inverse because both have the same form.
    // For a translation by (1,2,3) the inverse holds (-1,-2,-3) in the column that this type
    // reads.
    return applyToVector(t.inverse, t.type, v, where);
}

P3D invtrans(const Trans& t, const P3D& p) {
    const char* where = "invtrans( Trans&, P3D&)";
    if (!usable(t.affine, where) || !invertibleFor(t.invertible, where)) return p;
    return applyToPoint(t.inverse, t.type, p);
}

P2D invtrans(const Trans& t, const P2D& p) {
    const char* where = "invtrans( Trans&, P2D&)";
    if (!usable(t.affine, where) || !invertibleFor(t.invertible, where)) return p;
    return applyToPoint2D(t.inverse, t.type, p);
}

// ---------------------------------------------------------------- point and vector members

P2D P2D::invtrans(const Trans& t) const {
    // The :: is needed because the member of the same name hides the free function. On error the
    // free function returns its argument, so the original x and y come back.
    const P3D r = ::invtrans(t, P3D(x, y, 0.0));
    return P2D(r.x, r.y);
}

V2D V2D::invtrans(const Trans& t) const {
    // Treated as a direction in the plane z = 0, so the shift is ignored, unlike for P2D.
    const V3D r = ::invtrans(t, V3D(x, y, 0.0));
    return V2D(r.x, r.y);
}

// Returns a new point and leaves this one unchanged, in contrast to transform(), which writes to
// its argument.
P3D P3D::invtrans(const Trans& t) const { return ::invtrans(t, *this); }

V3D V3D::invtrans(const Trans& t) const { return ::invtrans(t, *this); }
