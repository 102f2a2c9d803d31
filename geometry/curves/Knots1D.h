#pragma once
// A growable vector of knot values, shared by reference counting between the
// vertex curves with knots. Every insertion reallocates the array.

#include "geometry/core/RefCounter.h"

class Knots1D : public virtual RefCounter {
public:
    Knots1D() = default;
    // n knots, all 0 (an array of length 0 for n <= 0).
    explicit Knots1D(int n);
    Knots1D(const Knots1D& other);
    Knots1D& operator=(const Knots1D& other);
    ~Knots1D() override;

    int getSize() const { return size; }

    // Knot i; an index outside the vector is reported and answers a reference
    // to a process-wide dummy value (writing through it changes no knot).
    double& operator[](int i);
    const double& operator[](int i) const;

    // Out-of-range indices are reported; getKnot answers 0 then and setKnot
    // stores nothing.
    double getKnot(int i) const;
    void setKnot(int i, double value);
    // First / last knot; 0 after a report on an empty vector.
    double getStartPoint() const;
    double getEndPoint() const;

    // Without an array the vector becomes the single value; otherwise the
    // value goes behind position i (0 <= i < size), other i change nothing.
    void insertKnot(int i, double value);
    // Inserts behind the last knot <= value, keeping an ascending vector
    // ascending.
    void addKnot(double value);
    void sort();

    // Joining knot vectors is not supported: reported, nothing changes.
    Knots1D& operator+=(const Knots1D& other);

    const double* data() const { return knots; }

private:
    bool inRange(int i) const { return i >= 0 && i < size; }
    void insertAt(int pos, double value);

    double* knots = nullptr;
    int size = 0;
};

Knots1D operator+(const Knots1D& a, const Knots1D& b);
