/*
 * Holds the two bounds of a parameter interval in the order they were given and converts them to
 * and from one line of text.
 */
#include "geometry/curves/Domain1D.h"

#include "geometry/core/KexError.h"
#include "geometry/core/NumberText.h"

#include <cmath>
#include <istream>
#include <ostream>
#include <string>

Domain1D::Domain1D(double s, double e) : start(s), end(e) {
    if (std::fabs(s - e) < 1e-6) {
        KexError(4, "Domain1D::Domain1D()", "Start and end point are identical");
        start = 0.0;
        end = 1.0;
    }
}

Domain1D::~Domain1D() = default;

bool Domain1D::contains(double u) const {
    // Ordering a local pair leaves a reversed interval reversed: for start 1 and end 0 the test
    // uses lo 0 and hi 1, so u = 1.0000005 is still inside.
    const double lo = start < end ? start : end;
    const double hi = start < end ? end : start;
    return lo - 1e-6 < u && u < hi + 1e-6;
}

Domain1D& Domain1D::operator+=(const Domain1D&) {
    KexError(4, "Domain1D::operator+=()", "Not implemented");
    return *this;
}

Domain1D operator+(const Domain1D& a, const Domain1D& b) {
    Domain1D result(a);
    result += b;
    return result;
}

std::ostream& Domain1D::write(std::ostream& os) const {
    kex::num::ClassicStream classic(os);
    os << "Domain1D " << start << " " << end << std::endl;
    return os;
}

void Domain1D::read(std::istream& is) {
    kex::num::ClassicStream classic(is);
    std::string word;
    is >> word;
    // A stream that has already failed lands here too, since word then stays empty.
    if (word != "Domain1D") {
        KexError(4, "Domain1D::read", "no Domain1D-Info found in file");
        start = 0.0;
        end = 0.0;
        return;
    }
    is >> start >> end;
}
