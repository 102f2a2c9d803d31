#pragma once
// What the map windows need of the vector features (streets, routes, points
// of interest and name labels drawn over the 2D map): the category list of
// the points of interest and the switches of the feature layer. The gui
// library cannot link the features library; that library implements this
// port and installs it. Nothing installed means no feature data: no category
// list, and the switches go nowhere.
//
//   class Features : public FeatureLayerPort { ... };
//   setFeatureLayerPort(&features);        // the features library, at start
//   if (FeatureLayerPort* f = featureLayerPort()) f->setStreetTypeVisible(2, true);
//
// GUI thread only.

#include <QString>

#include <vector>

// A category of points of interest with its subcategories (one level).
struct POICategory {
    int id = 0;
    QString name;       // as stored; translated by the caller
    QString imageName;  // file name below "Features/Icons/"
    std::vector<POICategory> children;

    int count() const { return int(children.size()); }
    const POICategory& child(int i) const { return children[size_t(i)]; }
};

struct POICategoryList {
    std::vector<POICategory> categories;

    int count() const { return int(categories.size()); }
    const POICategory& at(int i) const { return categories[size_t(i)]; }
};

class FeatureLayerPort {
public:
    virtual ~FeatureLayerPort() = default;

    // The category list of the feature data; false without feature data.
    virtual bool poiCategories(POICategoryList& out) const = 0;
    // Adds the subtype to the shown points of interest or removes it.
    virtual void setPOITypeVisible(int id, bool on) = 0;
    // Shows or hides a street or route type.
    virtual void setStreetTypeVisible(int id, bool on) = 0;
    virtual void setStreetNamesVisible(bool on) = 0;
    virtual void setCityNamesVisible(bool on) = 0;
};

// The installed port; null when none is.
FeatureLayerPort* featureLayerPort();
// Installs a port (not owned; null removes it).
void setFeatureLayerPort(FeatureLayerPort* port);
