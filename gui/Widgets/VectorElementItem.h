#pragma once
// An item of a tree of vector overlays (the vector selector's, the search
// options' POI types): its kind and, for POI subcategories and street or
// route types, their id.

#include <QTreeWidgetItem>

class TreeWidgetItemVectorElement : public QTreeWidgetItem {
public:
    enum Kind { StreetNames = 2, PoiSubcategory = 1, StreetType = 4, Group = 6, CityNames = 7 };

    TreeWidgetItemVectorElement() = default;
    explicit TreeWidgetItemVectorElement(QTreeWidget* parent) : QTreeWidgetItem(parent) {}
    explicit TreeWidgetItemVectorElement(QTreeWidgetItem* parent) : QTreeWidgetItem(parent) {}

    int kind = Group;
    int id = 0;
};
