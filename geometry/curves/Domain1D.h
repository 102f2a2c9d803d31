#pragma once
// The parameter interval of a curve. Curves share one Domain1D by reference
// counting; the bounds are stored as given (a reversed interval makes a curve
// run backwards), and only `contains` orders them.

#include "geometry/core/RefCounter.h"

#include <iosfwd>

class Domain1D : public RefCounter {
public:
    // [0, 1]
    Domain1D() = default;
    // Bounds closer than 1e-6 are reported and give [0, 1].
    Domain1D(double start, double end);
    Domain1D(const Domain1D& other) : RefCounter(), start(other.start), end(other.end) {}
    Domain1D& operator=(const Domain1D& other) {
        start = other.start;
        end = other.end;
        return *this;
    }
    ~Domain1D() override;

    // lo - 1e-6 < u < hi + 1e-6 with lo, hi the ordered bounds.
    bool contains(double u) const;

    // Joining domains is not supported: reported, nothing changes.
    Domain1D& operator+=(const Domain1D& other);

    // "Domain1D <start> <end>\n" in the stream's precision and notation, with
    // a decimal point whatever locale the stream has; flushed.
    std::ostream& write(std::ostream& os) const;
    // Reads the keyword and the two bounds (decimal point, whatever locale the
    // stream has). Any other word is reported and gives [0, 0]; a failed
    // number leaves the stream failed.
    void read(std::istream& is);

    double start = 0.0;
    double end = 1.0;
};

// A copy of a after the (unsupported) join with b has been reported.
Domain1D operator+(const Domain1D& a, const Domain1D& b);
