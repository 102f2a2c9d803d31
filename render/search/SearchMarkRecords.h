#pragma once
// The records the search marks are drawn from, in the least form the marks
// need: the place and address results and the point-of-interest marks of
// the place search, the street shapes of the vector features and the
// designs they are drawn with. The search and feature libraries (above the
// display engine) fill them from their own records.

#include <QString>

#include <string>
#include <vector>

#include "geometry/core/BBox2D.h"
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

// A street's polyline in local 2D map coordinates.
struct StreetShape {
    std::vector<P2D> points;
    BBox2D bounds() const {
        BBox2D box;
        for (const P2D& p : points) box.add(p);
        return box;
    }
};

struct StreetDesign {
    float width = 10.0f;  // pixels at the selected zoom level
    RGBAColor fill{1.0f, 0.0f, 0.0f, 1.0f};
    RGBAColor border{0.0f, 0.0f, 0.0f, 1.0f};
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
