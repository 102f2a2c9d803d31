#pragma once
// What both search panels do alike with their results: postcode texts,
// the POI category tree, the remembered results ("Verlauf"), text points
// with undo, moving the 2D and 3D views and setting route points.

#include "app/UserDatabase.h"

#include <QString>
#include <QTreeWidgetItem>

#include <functional>
#include <memory>
#include <vector>

class QAbstractItemView;
class QComboBox;
class QIcon;
class QLabel;
class QObject;
class QTreeWidget;
class QWidget;

#include "geometry/core/BBox2D.h"

namespace searchpanel {

// A postcode text with one "0" put in front when it has four characters and
// the product's postcodes have more (PLZLEN).
QString postcodeText(const QString& text);

// An icon of the POI categories: only the base name of `image` counts, so
// that a file name of the database cannot leave "Features/Icons/".
QIcon categoryIcon(const QString& image);

// The text of an empty result: `plain`, and below it why the search could
// find nothing when the product's search data are missing or damaged.
QString nothingFoundText(const QString& plain);

// The numbers of a comma list that are whole numbers; everything else is
// left out ("12, 40,x" gives 12 and 40).
std::vector<int> parseIdList(const QString& text);

// The POI category tree of the current product below `tree`: a root "POI",
// (rootText) with the categories and their subtypes (TreeWidgetItemVectorElement rows of
// kinds 6 and 1, the subtype as id). Checkable rows for the category
// filter. False (and an empty tree) without categories.
bool fillCategoryTree(QTreeWidget* tree, bool checkable, const QString& rootText);

// The remembered results of the current product and their combo box: an
// empty first entry, then one per result.
class History {
public:
    void refresh(QComboBox* box);
    // Nothing when an entry of that kind, id and house number is there.
    void add(QComboBox* box, int kind, int id, int houseNumber, const QString& name, double lon, double lat);
    // The entry of a combo box index (1 is the first); null for 0 and
    // indices outside.
    const SearchResultEntry* atBoxIndex(int index) const;
    int count() const { return int(entries_.size()); }

private:
    std::vector<std::unique_ptr<SearchResultEntry>> entries_;
};

// The start of a search: the main window's search marker hidden, the
// result list emptied (by `empty`) and disabled when asked, the wait cursor
// on and the hit count at its text for none.
void beginSearch(QAbstractItemView* list, const std::function<void()>& empty, QLabel* count,
                 const QString& noHits, bool disableList);
// The same for a list of items, emptied by its clear().
void beginSearch(QTreeWidget* list, QLabel* count, const QString& noHits, bool disableList);

// The 2D view centred on a geographic position (its quadtree option off
// first).
void center2DOn(double lon, double lat);
// The 3D camera looking at a geographic position on the terrain.
void look3DAt(double lon, double lat);
// The square 2D-model rectangle around geographic positions in the 2D view.
void show2DBox(double lonMin, double latMin, double lonMax, double latMax);
// The wider side of a 2D view (map units) from which on the vector layer
// no longer loads the street names: a view with names stays below it.
double streetNameViewSize();
// Shows a box of the 2D model (local coordinates) whole in the 2D view at
// the most detailed scale that holds it with a margin, fitted to the view's
// width and height; a box smaller than a view with street names (a point)
// at a scale with names around it.
void show2DWithNames(const BBox2D& box2D);

// A text point at a geographic position, named and labelled `name`, as one
// undo step ("Objekt erstellt").
void createTextPoint(double lon, double lat, const QString& name);

enum class RoutePoint { Start, Via, End };
// Makes a geographic position a route point of the routing controller (a
// routed line made first for start and end when the controller has none
// and makeLine is set), lets the main window show the routing, and warns
// through the prompt (texts of the panel's `context`) when no route was
// found. `pointSet` runs after the point was set. The wait cursor is on
// meanwhile.
void setRoutePoint(RoutePoint which, double lon, double lat, bool makeLine, QWidget* parent,
                   const char* context, const std::function<void()>& pointSet);

}  // namespace searchpanel
