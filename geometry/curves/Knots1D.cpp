/*
 * Manages an owned array of doubles together with its length. Two empty states exist: no array at
 * all, and an array of length 0 from the sizing constructor; an access outside the vector is
 * reported only when an array exists. insertKnot and addKnot pick a position and leave the
 * reallocation to insertAt. addKnot relies on ascending order, which setKnot, insertKnot and the
 * writable index operator do not enforce, so sort has to come first after such changes.
 */
#include "geometry/curves/Knots1D.h"

#include "geometry/core/KexError.h"

#include <algorithm>

namespace {
double dummyKnot = 0.0;
}

Knots1D::Knots1D(int n) {
    size = n > 0 ? n : 0;
    knots = new double[size]();
}

Knots1D::Knots1D(const Knots1D& other) : RefCounter() {
    if (other.knots && other.size > 0) {
        size = other.size;
        knots = new double[size];
        std::copy(other.knots, other.knots + size, knots);
    }
}

Knots1D& Knots1D::operator=(const Knots1D& other) {
    if (this == &other) return *this;
    delete[] knots;
    knots = nullptr;
    size = 0;
    if (other.knots && other.size > 0) {
        size = other.size;
        knots = new double[size];
        std::copy(other.knots, other.knots + size, knots);
    }
    return *this;
}

Knots1D::~Knots1D() { delete[] knots; }

double& Knots1D::operator[](int i) {
    if (!inRange(i)) {
        if (knots) KexError(7, "Knots1D::operator[]", "Range Check Error");
        // Reset on each failed access so that a value written through an earlier dummy reference
        // is not read back.
        dummyKnot = 0.0;
        return dummyKnot;
    }
    return knots[i];
}

const double& Knots1D::operator[](int i) const {
    if (!inRange(i)) {
        if (knots) KexError(7, "Knots1D::operator[]", "Range Check Error");
        dummyKnot = 0.0;
        return dummyKnot;
    }
    return knots[i];
}

double Knots1D::getKnot(int i) const {
    if (!inRange(i)) {
        if (knots) KexError(7, "Knots1D::getKnot", "Range Check Error");
        return 0.0;
    }
    return knots[i];
}

void Knots1D::setKnot(int i, double value) {
    if (!inRange(i)) {
        if (knots) KexError(7, "Knots1D::setKnot", "Range Check Error");
        return;
    }
    knots[i] = value;
}

double Knots1D::getStartPoint() const {
    if (size <= 0) {
        if (knots) KexError(7, "Knots1D::getStartPoint", "Range Check Error");
        return 0.0;
    }
    return knots[0];
}

double Knots1D::getEndPoint() const {
    if (size <= 0) {
        if (knots) KexError(7, "Knots1D::getEndPoint()", "Range Check Error");
        return 0.0;
    }
    return knots[size - 1];
}

void Knots1D::insertAt(int pos, double value) {
    // Needs 0 <= pos <= size; pos == size appends. The old array is released only after both
    // halves are copied.
    double* grown = new double[size + 1];
    std::copy(knots, knots + pos, grown);
    grown[pos] = value;
    std::copy(knots + pos, knots + size, grown + pos + 1);
    delete[] knots;
    knots = grown;
    ++size;
}

void Knots1D::insertKnot(int i, double value) {
    if (!knots) {
        knots = new double[1];
        knots[0] = value;
        size = 1;
        return;
    }
    if (inRange(i)) insertAt(i + 1, value);
}

void Knots1D::addKnot(double value) {
    if (!knots) {
        insertKnot(0, value);
        return;
    }
    // Scanning from the back puts a duplicate behind its equals. For 0, 1, 3 and value 2, pos
    // drops from 3 to 2 and the result is 0, 1, 2, 3.
    int pos = size;
    while (pos > 0 && knots[pos - 1] > value) --pos;
    insertAt(pos, value);
}

void Knots1D::sort() {
    if (knots && size > 1) std::sort(knots, knots + size);
}

Knots1D& Knots1D::operator+=(const Knots1D&) {
    KexError(4, "Knots1D::operator+=()", "Not implemented");
    return *this;
}

Knots1D operator+(const Knots1D& a, const Knots1D& b) {
    Knots1D result(a);
    result += b;
    return result;
}
