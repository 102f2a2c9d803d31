#pragma once
// The two-level tree of POI categories of the feature database (table
// POICategory): top categories (SubType 0) with their subcategories. The
// search panels and the vector layer chooser show it.

#include <QString>

#include <vector>

struct POICategory {
    int id = 0;         // ID
    int type = 0;       // Type: the category
    int subType = 0;    // SubType: 0 for a top category
    QString name;       // Name as stored (Latin-1), empty when names are not read
    QString imageName;  // Image: an icon file name below "Features/icons/"
    std::vector<POICategory> children;

    int count() const { return int(children.size()); }
    // Null for an index out of range.
    const POICategory* child(int i) const {
        return i >= 0 && i < count() ? &children[size_t(i)] : nullptr;
    }
};

struct POICategoryList {
    std::vector<POICategory> categories;

    int count() const { return int(categories.size()); }
    // Null for an index out of range.
    const POICategory* at(int i) const {
        return i >= 0 && i < count() ? &categories[size_t(i)] : nullptr;
    }
    // The first subcategory of that subtype, searched through the top
    // categories in order; null when none has it.
    const POICategory* subCategory(int subType) const;
    // Its stored name; empty when the subtype is not found.
    QString nameOfSubType(int subType) const;
};
