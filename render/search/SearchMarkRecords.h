#pragma once
// The records the search marks are drawn from, in the least form the marks
// need: the place and address results and the point-of-interest marks of
// the place search and the icon designs of points. The search and feature
// libraries (above the display engine) fill them from their own records;
// streets come as StreetShape with a StreetDesign (render/streets).

#include <QString>

#include <string>
#include <vector>

#include "geometry/core/Points.h"
#include "geometry/core/RGBAColor.h"

namespace marks {

// A place or address result.
struct SearchResultV6 {
    int id = 0;
    std::string name;    // UTF-8
    std::string detail;  // UTF-8
    int kind = 0;
    double longitude = 0.0;
    double latitude = 0.0;
};

// A point-of-interest result.
struct SearchMark {
    QString name;
    double longitude = 0.0;
    double latitude = 0.0;
    int poiSubtype = 0;
};

// The icon design of a kind of point: its picture (relative names below the
// current product's installation folder), symbol size and opacity.
struct FeaturePOIDesign {
    std::string icon;
    double symbolSize = 24.0;
    double opacity = 1.0;
    // The GL texture of the icon, loaded on first use (a built-in picture
    // when the file cannot be read); 0 before.
    unsigned int textureId() const;
    // Forgets the texture (its context current).
    void release() const;

private:
    mutable unsigned int texture_ = 0;
};

}  // namespace marks
