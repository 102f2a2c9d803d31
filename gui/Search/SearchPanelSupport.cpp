/*
 * Turns search results into what a panel shows: list texts and icons, remembered entries, a text
 * object, a route point and a 2D or 3D view of the place. Geographic positions go through
 * CoordManager first, and the converted point then goes to the view, the object manager or the
 * routing engine. Apart from History, which owns its entries, the functions keep no state and work
 * on the application's singletons. The main window and the 2D view may be absent and are tested
 * before use. beginSearch leaves the wait cursor on, whereas setRoutePoint also takes it off
 * again.
 */
#include "gui/Search/SearchPanelSupport.h"

#include "LCGeoObj/Commands.h"
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "UtilsLib/QtUndoStack.h"
#include "app/Prompt.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "gui/Widgets/GuiHelpers.h"
#include "gui/Views/CameraJumps.h"
#include "gui/Widgets/MainWindowAccess.h"
#include "gui/Widgets/VectorElementItem.h"
#include "gui/Views/Viewer2D.h"
#include "routing/RoutingEngine.h"
#include "search/SearchEngineV6.h"
#include "app/Product.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace searchpanel {

QString postcodeText(const QString& text) {
    // With a postcode length of 5, "1067" becomes "01067"; a text of three or five characters
    // stays as it is. The characters are not checked to be digits.
    if (text.size() == 4 && SearchEngineV6::postcodeLength() > 4) return QLatin1Char('0') + text;
    return text;
}

QIcon categoryIcon(const QString& image) {
    const QString base = QFileInfo(image).fileName();
    // A name ending in a slash has an empty base name, and ".." would name the folder above; both
    // give the null icon, as does a path that is no regular file.
    if (base.isEmpty() || base == QLatin1String("..")) return QIcon();
    const QString path = FeatureManager::instance()->dataPath(QStringLiteral("Features/Icons/") + base);
    return QFileInfo(path).isFile() ? QIcon(path) : QIcon();
}

QString nothingFoundText(const QString& plain) {
    const QString why = FeatureManager::instance()->dataProblems(FeatureManager::SearchData);
    return why.isEmpty() ? plain : plain + QLatin1Char('\n') + why;
}

std::vector<int> parseIdList(const QString& text) {
    std::vector<int> ids;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = piece.trimmed().toInt(&ok);
        // toInt also fails for a number outside the int range, so such a piece is dropped too.
        // Order, duplicates and negative numbers are kept.
        if (ok) ids.push_back(id);
    }
    return ids;
}

bool fillCategoryTree(QTreeWidget* tree, bool checkable, const QString& rootText) {
    tree->clear();
    const POICategoryList& list = FeatureManager::instance()->poiCategories();
    if (list.count() == 0) return false;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // With auto tristate a parent's check mark follows its children, and checking a parent checks
    // the whole branch, so no slot is needed to keep the levels in step.
    if (checkable) flags |= Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate;
    auto make = [&](QTreeWidgetItem* parent, const QString& text, const QString& icon, int kind, int id) {
        // The constructor inserts the row below its parent or the tree, which then owns it; the
        // returned pointer must not be deleted.
        auto* item = parent ? new TreeWidgetItemVectorElement(parent) : new TreeWidgetItemVectorElement(tree);
        item->kind = kind;
        item->id = id;
        item->setText(0, text);
        item->setIcon(0, categoryIcon(icon));
        item->setFlags(flags);
        // Qt draws a check box only once the item has a check state, so the flag alone is not
        // enough.
        if (checkable) item->setCheckState(0, Qt::Unchecked);
        return item;
    };
    QTreeWidgetItem* root =
        make(nullptr, rootText, QStringLiteral("poi.png"), TreeWidgetItemVectorElement::Group, 0);
    // Two levels are read, categories and their children. Root and category rows carry id 0, so a
    // caller has to look at the kind before it uses the id.
    for (const POICategory& category : list.categories) {
        QTreeWidgetItem* c =
            make(root, category.name, category.imageName, TreeWidgetItemVectorElement::Group, 0);
        for (const POICategory& sub : category.children)
            make(c, sub.name, sub.imageName, TreeWidgetItemVectorElement::PoiSubcategory, sub.subType);
    }
    root->setExpanded(true);
    return true;
}

// --- History ----------------------------------------------------------------------

void History::refresh(QComboBox* box) {
    // Deletes the old entries, so pointers from atBoxIndex end here. Each pointer from the
    // database becomes owned by entries_, and the box is filled in the same order to keep box
    // index n at entries_[n - 1].
    entries_.clear();
    for (SearchResultEntry* e : UserDatabase::instance()->getSearchResults()) entries_.emplace_back(e);
    box->clear();
    box->addItem(QString());
    for (const auto& e : entries_) box->addItem(e->getName());
}

void History::add(QComboBox* box, int kind, int id, int houseNumber, const QString& name, double lon,
                  double lat) {
    // Name and position are not compared: the same object under another name counts as already
    // there.
    for (const auto& e : entries_)
        if (e->getItemId() == id && e->getType() == kind && e->getHouseNumber() == houseNumber) return;
    auto entry = std::make_unique<SearchResultEntry>(name, lon, lat, kind, id, houseNumber);
    UserDatabase::instance()->addSearchResult(entry.get());
    // The entry and its box item are appended together; adding just one of them would shift the
    // match between box index and entry.
    entries_.push_back(std::move(entry));
    box->addItem(name);
}

const SearchResultEntry* History::atBoxIndex(int index) const {
    // Box index 1 gives entries_[0]. The -1 of a box without a selection gives null as well.
    return index >= 1 && index <= count() ? entries_[size_t(index - 1)].get() : nullptr;
}

// The caller ends what is begun here: the wait cursor stays on and a disabled list stays disabled.
// Emptying is a callback because an item view has no clear() for the contents of its model.
void beginSearch(QAbstractItemView* list, const std::function<void()>& empty, QLabel* count,
                 const QString& noHits, bool disableList) {
    if (MainWindowAccess* main = MainWindowAccess::current()) main->setSearchMarkerVisible(false);
    empty();
    if (disableList) list->setEnabled(false);
    setWaitCursor();
    count->setText(noHits);
}

void beginSearch(QTreeWidget* list, QLabel* count, const QString& noHits, bool disableList) {
    beginSearch(
        list, [list] { list->clear(); }, count, noHits, disableList);
}

// --- Views ----------------------------------------------------------------------

void center2DOn(double lon, double lat) {
    if (Viewer2D* view = Viewer2D::instance()) view->setQuadTreeFlag(0);
    const P2D p = CoordManager::instance()->convertGeoTo2D(lon, lat, true);
    show2DAround(p.x, p.y);
}

void look3DAt(double lon, double lat) {
    const CoordManager* cm = CoordManager::instance();
    // The camera's target takes x and y from the 3D conversion, while the terrain height comes
    // from the 2D position through the main window. Without a main window the height is 0.
    const P2D p3 = cm->convertGeoTo3D(lon, lat);
    const P2D p2 = cm->convertGeoTo2D(lon, lat, true);
    MainWindowAccess* main = MainWindowAccess::current();
    const double height = main ? main->convertGKtoGL(p2).z : 0.0;
    set3DCameraLookAt(p3.x, p3.y, height);
}

void show2DBox(double lonMin, double latMin, double lonMax, double latMax) {
    const CoordManager* cm = CoordManager::instance();
    const P2D a = cm->convertGeoTo2D(lonMin, latMin, true), b = cm->convertGeoTo2D(lonMax, latMax, true);
    // The converted corners are sorted again, since the conversion need not keep their order on
    // the axes. The int casts cut the fraction towards zero.
    show2DRect(int(std::min(a.x, b.x)), int(std::min(a.y, b.y)), int(std::max(a.x, b.x)),
               int(std::max(a.y, b.y)));
}

double streetNameViewSize() {
    // The view loads the cells of the coarsest level whose width is no
    // greater than the view's wider side; names come from the street-name
    // level on, so that side must stay below the width of a cell one level
    // above it.
    const FeatureManager* features = FeatureManager::instance();
    const double root = features ? features->bbox().width() : 0.0;
    if (!(root > 0)) return 4000.0;
    // The upper bound is raised to at least 1 because std::clamp needs a lower bound no greater
    // than the upper one.
    const int level = std::clamp(features->streetNameLevel(), 1, std::max(1, features->defaultLevel()));
    // Each level halves the cell width. A root 64000 wide with names from level 5 gives 64000 /
    // 2^4 = 4000; level 1 gives the root's full width.
    return root / std::pow(2.0, level - 1);
}

void show2DWithNames(const BBox2D& box2D) {
    Viewer2D* view = Viewer2D::instance();
    // Written as a negated test so that a box with NaN coordinates is refused along with an
    // inverted one. A point, with min equal to max, passes.
    if (!view || !(box2D.min.x <= box2D.max.x && box2D.min.y <= box2D.max.y)) return;
    view->setQuadTreeFlag(0);
    const P2D centre((box2D.min.x + box2D.max.x) / 2, (box2D.min.y + box2D.max.y) / 2);
    // What the view shows per unit of eye height, in either direction: the
    // fit takes the view's real shape, whatever the window and its scale.
    BBox2D now;
    view->getViewRegion(&now, true);
    const double z = view->getCameraPosition().z;
    // A view 3000 by 2000 at height 2000 gives kx = 1.5 and ky = 1. A height of 0 gives infinity
    // or NaN, which the test below catches.
    const double kx = now.width() / z, ky = now.height() / z;
    const double names = 0.97 * streetNameViewSize();
    if (!(kx > 0 && ky > 0 && std::isfinite(kx + ky))) {
        // Without a usable scale a square is shown instead; h is half its side, so a point gets a
        // side of names / 2.5.
        const double h = std::max({box2D.width(), box2D.height(), names / 2.5}) / 2;
        view->zoomToRegion(centre.x - h, centre.y - h, centre.x + h, centre.y + h, false);
        view->slotProcessPaintGL();
        return;
    }
    // Room around the box: a tenth of it on each side and 24 pixels for the
    // mark's width and a name along its edge.
    const double columns = std::max(1, view->deviceWidth()), rows = std::max(1, view->deviceHeight());
    // The 48 pixels are both edges together: 960 columns leave a share of 0.95. The floor of 0.5
    // keeps the divisor positive in a very small window.
    const double fx = std::max(0.5, 1.0 - 48.0 / columns), fy = std::max(0.5, 1.0 - 48.0 / rows);
    // The direction needing the greater height decides. With kx 1.5, fx 0.95, ky 1 and fy 0.9, a
    // box of 1500 by 400 needs max(1263, 533) = 1263.
    const double fit = std::max(1.2 * box2D.width() / (kx * fx), 1.2 * box2D.height() / (ky * fy));
    // A small box (a point) is shown at a scale with street names, wide
    // enough for the streets around it.
    const double k = std::max(kx, ky);
    // At the second height the view's wider side is names / 2.5. A box that needs more height
    // wins, even if the street names are lost.
    double h = std::max(fit, names / 2.5 / k);
    if (const Product* product = Product::current()) {
        // The product's limits come after the fit and so override it; a limit of 0 or less does
        // not count. The maximum is applied last and wins over the minimum.
        if (product->getMinDist2D() > 0) h = std::max(h, double(product->getMinDist2D()));
        if (product->getMaxDist2D() > 0) h = std::min(h, double(product->getMaxDist2D()));
    }
    const double hx = kx * h / 2, hy = ky * h / 2;
    view->zoomToRegion(centre.x - hx, centre.y - hy, centre.x + hx, centre.y + hy, true);
    view->slotProcessPaintGL();
}

// --- Objects and route points -------------------------------------------------------

void createTextPoint(double lon, double lat, const QString& name) {
    GeoObjectManager* gom = GeoObjectManager::instance();
    auto* step = new CmdGomChanged(QCoreApplication::translate("Objektfenster", "Objekt erstellt"));
    // The memento must be taken before addObject, so that the undo step holds the state without
    // the new point.
    step->setBefore(gom->createMemento());
    QtUndoStack::instance(QCoreApplication::instance())->push(step);
    auto* point = new POI(1, 1);
    const P2D p2 = CoordManager::instance()->convertGeoTo2D(lon, lat, true);
    MainWindowAccess* main = MainWindowAccess::current();
    const P3D scene = main ? main->convertGKtoGL(p2) : P3D(p2.x, p2.y, 0.0);
    point->setPosition3D(scene.x, scene.y, scene.z);
    point->setText(2, name);
    point->setName(name);
    // Position and texts are set first, so the object manager receives a finished point.
    gom->addObject(point);
    gom->sendSigObjectListChanged();
}

void setRoutePoint(RoutePoint which, double lon, double lat, bool makeLine, QWidget* parent,
                   const char* context, const std::function<void()>& pointSet) {
    setWaitCursor();
    RoutingEngine* routing = RoutingEngine::instance();
    const P2D grid = CoordManager::instance()->convertGeoTo2D(lon, lat, false);
    MainWindowAccess* main = MainWindowAccess::current();
    // A line is started before the point is set, and just when the engine has no path yet. An
    // intermediate point does not start one.
    if (which != RoutePoint::Via && makeLine && !routing->path() && main && main->objectManager())
        main->startRoutedLine();
    switch (which) {
        case RoutePoint::Start:
            routing->setStartPoint(grid);
            break;
        case RoutePoint::End:
            routing->setEndPoint(grid);
            break;
        case RoutePoint::Via:
            routing->addIntermediatePoint(routing->bestInsertIndex(grid), grid);
            break;
    }
    // An empty std::function throws when called, so a caller may pass none.
    if (pointSet) pointSet();
    if (main) main->showRouting();
    if (routing->noRoute())
        Prompt::warning(parent, QCoreApplication::translate(context, "Routing"),
                        QCoreApplication::translate(context, "Es wurde keine passende Route gefunden!"));
    // Reached on every path that returns; an early return added above would leave the wait cursor
    // on.
    unsetWaitCursor();
}

}  // namespace searchpanel
