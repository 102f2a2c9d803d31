/*
 * Builds the page with the route tree and the route search, and turns a picked route into a mark
 * on the 2D map or into project lines. WinOsmTour handles the tree, while WinOsmTourData does the
 * loading, the search list and the line creation that both use. Routes read from the tour file
 * become tree items, and raw pointers to them in routes serve the search and the region filter.
 * Picking a route hands its relation id to the shared TourMarker; zooming and line creation then
 * work on what that marker holds, so a route has to be marked first. The idle update filters the
 * tree once ready is set.
 */
#include "gui/Features/WinOsmTour.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QScrollBar>
#include <QSet>
#include <QToolBox>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <set>

#include "LCGeoObj/Commands.h"
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/ViewHooks.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "app/startup/IdleLoop.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "features/TourMarker.h"
#include "gui/Views/Viewer2D.h"

namespace {

// The live pages: the constructor adds a page and the destructor removes it, so idleUpdateAll()
// meets no dead pointer.
std::set<WinOsmTour*>& pages() {
    static std::set<WinOsmTour*> all;
    return all;
}

TourMarker* marker() { return FeatureManager::instance()->tourMarker(); }

void repaint2D() {
    if (Viewer2D* v = Viewer2D::instance()) v->slotProcessPaintGL();
}

// Both conditions are needed to tell routes from the fixed nodes: the category "Regionale Radwege"
// has type 18 but relation id 0, and the root "Wanderwege" has relation id 1 but type 0.
bool isRoute(const OsmItem* item) { return item && item->type != 0 && item->relationId > 1; }

// Sets the idle loop's pause flag while it lives and restores it after.
class IdlePause {
public:
    // The old value is kept because pauses nest: WinOsmTour::slotCreateBiggest() holds one while
    // createBiggest() takes another, and the inner one must leave the flag set when it ends.
    IdlePause() : was_(IdleLoop::paused) { IdleLoop::paused = true; }
    ~IdlePause() { IdleLoop::paused = was_; }

private:
    bool was_;
};

class WaitCursor {
public:
    WaitCursor() { setWaitCursor(); }
    ~WaitCursor() { unsetWaitCursor(); }
};

// Lines of the project from 2D map polylines, all in one undo step; lines
// of fewer than two points are left out.
void addLines(const QString& name, const std::vector<const StreetShape*>& shapes) {
    GeoObjectManager* gom = GeoObjectManager::instance();
    const CoordManager* coords = CoordManager::instance();
    std::vector<std::unique_ptr<Path>> paths;
    for (const StreetShape* shape : shapes) {
        auto path = std::make_unique<Path>();
        path->setName(name);
        for (const P2D& p : shape->pointList()) {
            // Map points carry the grid origin. It is taken off first, because the geographic
            // conversion starts from the model position and the path point stores both.
            const P2D model = coords->subtractOrigin(p);
            const P2D geo = coords->convert2DToGeo(model.x, model.y, true);
            PathPoint point;
            point.setPositions(geo.x, geo.y, model.x, model.y);
            path->addPoint(point);
        }
        if (path->pointCount() > 1) paths.push_back(std::move(path));
    }
    // Leaves before the undo step is made, so a route without usable parts adds no empty step to
    // the undo list.
    if (paths.empty()) return;
    auto* step = new CmdGomChanged(QCoreApplication::translate("Objektfenster", "Objekt erstellt"));
    // The state has to be recorded before the first addObject(); taken later, it would already
    // contain new lines and undo would not remove them.
    step->setBefore(gom->createMemento());
    pushUndoCommand(step);
    for (auto& path : paths) gom->addObject(path.release());
}

// Makes a category or root node. With a null parent it becomes a top-level row of the tree; in
// both cases the tree ends up owning it.
OsmItem* fixedNode(QTreeWidgetItem* parent, QTreeWidget* tree, const QString& text, const char* icon,
                   int relationId, int type) {
    auto* node = new OsmItem;
    node->relationId = relationId;
    node->type = type;
    node->setText(0, text);
    node->setIcon(0, QIcon(FeatureManager::instance()->dataPath(QStringLiteral("Features/Icons/") +
                                                                QLatin1String(icon))));
    if (parent)
        parent->addChild(node);
    else
        tree->addTopLevelItem(node);
    return node;
}

}  // namespace

// ------------------------------------------------------------- the tree

void DeselectableTreeWidget::mousePressEvent(QMouseEvent* event) {
    // The press is dropped before the base class sees it, so a right click leaves selection and
    // current row alone. The context menu request arrives as an event of its own and still works.
    if (event->button() == Qt::RightButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    // Must be read before the base class handles the press, since that call selects the row and
    // every click would then look like a click on a selected one.
    const bool wasSelected = index.isValid() && selectionModel()->isSelected(index);
    QTreeWidget::mousePressEvent(event);
    if (!index.isValid() || wasSelected) {
        clearSelection();
        // Clearing the selection alone would keep the row current, and the line slots read
        // currentItem(). With no current row they return early.
        setCurrentIndex(QModelIndex());
    }
}

// -------------------------------------------------------- WinOsmTourData

WinOsmTourData::WinOsmTourData() = default;
WinOsmTourData::~WinOsmTourData() = default;

// Builds the widgets, loads the tree and picks the start row before it connects the signals, so
// that none of these steps runs a slot on a half-built page.
void WinOsmTourData::setupUi(QWidget* parent) {
    parentWidget = parent;
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    toolBox = new QToolBox(parent);
    layout->addWidget(toolBox);

    // Takes the label by reference to the pointer, so that one helper can fill either searchInfo
    // or treeInfo.
    auto infoFrame = [](QWidget* page, QLabel*& label) {
        auto* frame = new QFrame(page);
        frame->setFixedHeight(190);
        frame->setFrameShape(QFrame::Shape(3));
        frame->setLineWidth(1);
        auto* l = new QVBoxLayout(frame);
        label = new QLabel(frame);
        label->setWordWrap(true);
        // The texts come from the data: shown as rich text, never followed.
        label->setTextFormat(Qt::RichText);
        label->setOpenExternalLinks(false);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        l->addWidget(label);
        l->addStretch(100);
        return frame;
    };

    auto* searchPage = new QWidget;
    auto* searchLayout = new QVBoxLayout(searchPage);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Suchbegriff : "), searchPage));
    searchEdit = new QLineEdit(searchPage);
    row->addWidget(searchEdit);
    searchLayout->addLayout(row);
    results = new QListWidget(searchPage);
    results->setContextMenuPolicy(Qt::CustomContextMenu);
    searchLayout->addWidget(results);
    searchLayout->addWidget(infoFrame(searchPage, searchInfo));
    toolBox->addItem(searchPage, tr("Tourenliste durchsuchen"));

    auto* treePage = new QWidget;
    auto* treeLayout = new QVBoxLayout(treePage);
    regionCheck = new QCheckBox(tr("Nur Touren nahe dem aktuellen Kartenausschnitt."), treePage);
    regionCheck->setToolTip(
        tr("Wenn diese Option gesetzt ist, werden nur Touren angezeigt, welche in/nahe dem aktuell "
           "in der 2D-Ansicht angezeigten Kartenausschnitts verlaufen."));
    regionCheck->setChecked(true);
    // Stays disabled until idleUpdate() finds ready set; if loading fails, the box cannot be used.
    regionCheck->setEnabled(false);
    treeLayout->addWidget(regionCheck);
    tree = new DeselectableTreeWidget(treePage);
    tree->setIconSize(QSize(24, 24));
    treeLayout->addWidget(tree);
    treeLayout->addWidget(infoFrame(treePage, treeInfo));
    toolBox->addItem(treePage, tr("Tourenliste"));

    // Page 1 is the tree, because the search page was added first; slotCurrentTabChanged() relies
    // on the same order.
    toolBox->setCurrentIndex(1);
    tree->setHeaderLabels({tr("Name")});
    loadTourData(parent);
    // Needs the nodes that loadTourData() creates, so it has to follow that call.
    tree->setCurrentItem(cycleRoot);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(searchEdit, &QLineEdit::textEdited, this, &WinOsmTourData::slotInputChanged);
    connect(results, &QListWidget::currentItemChanged, this, &WinOsmTourData::slotCurrentItemChanged);
    connect(results, &QWidget::customContextMenuRequested, this, &WinOsmTourData::slotContextMenu);
    connect(toolBox, &QToolBox::currentChanged, this, &WinOsmTourData::slotCurrentTabChanged);
}

// Creates the fixed nodes first, so that cycleRoot exists as the fallback of currentNode() even
// when the file cannot be read. ready is set at the very end and stays false for a missing or
// damaged file, which keeps the region filter off.
void WinOsmTourData::loadTourData(QWidget* parent) {
    cycleRoot = fixedNode(nullptr, tree, tr("Radwege"), "radweg_allgemein.png", 0, 0);
    cycleSupra = fixedNode(cycleRoot, tree, tr("Überregionale Radwege"), "radweg_ueberregional.png", 0, 19);
    cycleRegional = fixedNode(cycleRoot, tree, tr("Regionale Radwege"), "radweg_regional.png", 0, 18);
    cycleLocal = fixedNode(cycleRoot, tree, tr("Lokale / Sonstige Radwege"), "radweg_lokal.png", 0, 17);
    hikingRoot = fixedNode(nullptr, tree, tr("Wanderwege"), "wanderweg_allgemein.png", 1, 0);
    hikingSupra =
        fixedNode(hikingRoot, tree, tr("Überregionale Wanderwege"), "wanderweg_ueberregional.png", 0, 16);
    hikingRegional = fixedNode(hikingRoot, tree, tr("Regionale Wanderwege"), "wanderweg_regional.png", 0, 15);
    hikingLocal =
        fixedNode(hikingRoot, tree, tr("Lokale / Sonstige Wanderwege"), "wanderweg_lokal.png", 0, 14);

    std::vector<std::unique_ptr<OsmItem>> items;
    const TourDataStatus status =
        readTourData(FeatureManager::instance()->dataPath(QStringLiteral("Features/TourData.dat")), items);
    auto warn = [&] {
        Prompt::warning(
            parent, tr("Schwerwiegender Fehler"),
            tr("Die Daten der Rad- und Wandertouren konnten nicht geladen werden. Installieren Sie das "
               "Programm neu oder wenden Sie sich an den technischen Support."));
    };
    if (status == TourDataStatus::Missing) {
        // Only a product with route lists and its feature data in place is
        // missing the file; without feature data there are no routes at all.
        const Product* product = Product::current();
        if (product && product->hasOsmTourList() && FeatureManager::instance()->connection()) warn();
        return;
    }
    // The order follows the category numbers 14 to 19, which index the array after subtracting 14:
    // category 17 gives index 3, cycleLocal. categoryOf() must stay within that range, as the
    // index is not checked.
    OsmItem* categories[] = {hikingLocal, hikingRegional, hikingSupra, cycleLocal, cycleRegional, cycleSupra};
    for (auto& item : items) {
        // Ownership passes from the unique_ptr to the tree through addChild(). routes keeps plain
        // pointers, so a route must not be deleted from the tree while routes or a search entry
        // still refers to it.
        OsmItem* route = item.release();
        routes.push_back(route);
        categories[OsmItem::categoryOf(route->type) - 14]->addChild(route);
    }
    // Checked after the routes are attached, so whatever was read from a damaged file still shows,
    // unsorted and under collapsed categories.
    if (status == TourDataStatus::Damaged) {
        warn();
        return;
    }
    for (OsmItem* c : categories) c->sortChildren(0, Qt::AscendingOrder);
    for (OsmItem* n : {cycleRoot, hikingRoot}) n->setExpanded(true);
    for (OsmItem* c : categories) c->setExpanded(true);
    ready = true;
}

// Writes the routes in the order in which they were loaded; sorting the tree does not touch the
// vector.
void WinOsmTourData::saveTourData() {
    std::vector<const OsmItem*> items(routes.begin(), routes.end());
    writeTourData(FeatureManager::instance()->dataPath(QStringLiteral("Features/TourData.dat")), items);
}

// A dynamic_cast of a null current item yields null, so an empty list or one without a current
// entry gives no route.
OsmItem* WinOsmTourData::currentListRoute() const {
    auto* entry = dynamic_cast<ListItem*>(results->currentItem());
    return entry ? entry->route : nullptr;
}

// Lists the hits in three passes of falling closeness. The input is lowered and its blanks are
// reduced first, so "  Main  Rad" is searched as "main rad" with n = 8. The comparison with
// searchKey is case-sensitive, so that key has to be in lower case already.
void WinOsmTourData::slotInputChanged(const QString& input) {
    const QString text = input.toLower().simplified();
    const qsizetype n = text.size();
    // Clearing a list that has a current entry reports a null current item, and
    // slotCurrentItemChanged() then takes the mark off the map.
    results->clear();
    searchInfo->setText(QString());
    if (n == 0) return;
    QSet<OsmItem*> listed;
    auto add = [&](OsmItem* route, bool withReference) {
        // A route can match in more than one pass, for example by name and by reference; it keeps
        // the place of its first hit.
        if (listed.contains(route)) return;
        listed.insert(route);
        const QString label = withReference || !route->reference.isEmpty()
                                  ? QStringLiteral("%1 (%2)").arg(route->name, route->reference)
                                  : QStringLiteral("%1").arg(route->name);
        results->addItem(new ListItem(route, route->icon(), label));
    };
    for (OsmItem* r : routes)
        if (r->searchKey.left(n) == text) add(r, false);
    // The search starts at position 1 because a hit at 0 belongs to the first pass. A missing text
    // gives -1 and fails the test as well.
    for (OsmItem* r : routes)
        if (r->searchKey.indexOf(text, 1) >= 1) add(r, false);
    for (OsmItem* r : routes)
        if (r->reference.left(n).toLower() == text) add(r, true);
}

// Also runs with a null entry, when the list is cleared or loses its current item; relation 0 then
// replaces the marked route.
void WinOsmTourData::slotCurrentItemChanged(QListWidgetItem* current, QListWidgetItem*) {
    auto* entry = dynamic_cast<ListItem*>(current);
    if (entry && entry->route) {
        searchInfo->setText(entry->route->infoText());
        marker()->showRelation(entry->route->relationId);
        repaint2D();
    } else {
        marker()->showRelation(0);
    }
}

void WinOsmTourData::slotContextMenu(const QPoint& pos) {
    // The pointer has to be over some entry, but the menu acts on the current one.
    if (!results->itemAt(pos) || !isRoute(currentListRoute())) return;
    showRouteMenu(results, pos, this);
}

void WinOsmTourData::slotZoomOnTour() {
    marker()->zoomOnTour();
    repaint2D();
}

// Works on the route that the marker holds; name is just the name of the new lines.
bool WinOsmTourData::createLines(const QString& name) {
    WaitCursor cursor;
    IdlePause pause;
    TourMarker* m = marker();
    // Joining comes first, since it decides how many segments there are. The shapes collected
    // below are borrowed from the marker, which must not change until addLines() has copied their
    // points.
    m->joinAll();
    const int n = m->segmentCount();
    std::vector<const StreetShape*> shapes;
    for (int rank = 0; rank < n; ++rank) shapes.push_back(m->longestSegment(rank));
    addLines(name, shapes);
    GeoObjectManager::instance()->sendSigObjectListChanged();
    // Counts parts rather than created lines: a part with a single point counts here, although
    // addLines() leaves it out.
    return n >= 1;
}

void WinOsmTourData::slotCreateLines() {
    if (OsmItem* route = currentListRoute()) createLines(route->name);
}

// Unlike createLines(), this gets its own shapes from the marker, sorts them and adds the longest
// first. The pause and the wait cursor end with the scope, also when no shapes come back.
void WinOsmTourData::createBiggest(const QString& name) {
    WaitCursor cursor;
    IdlePause pause;
    QProgressDialog dialog(results);
    dialog.setLabelText(QString());
    dialog.setWindowTitle(tr("Längste Teilstrecke ermitteln"));
    dialog.setAutoClose(false);
    dialog.show();
    // Lets the dialog paint before the long computation starts.
    QCoreApplication::processEvents();
    // The returned vector belongs to the caller; the unique_ptr frees it after the lines are made.
    // A null result adds nothing and just closes the dialog.
    std::unique_ptr<std::vector<StreetShape>> shapes(marker()->longestParts(&dialog));
    if (shapes) {
        // Longest first, with equal lengths kept in their order: 3, 8, 3 becomes 8, 3, 3. Sorting
        // moves the shapes, so the pointers for addLines() may be taken only afterwards.
        std::stable_sort(shapes->begin(), shapes->end(),
                         [](const StreetShape& a, const StreetShape& b) { return a.length() > b.length(); });
        std::vector<const StreetShape*> list;
        for (const StreetShape& s : *shapes) list.push_back(&s);
        addLines(name, list);
        GeoObjectManager::instance()->sendSigObjectListChanged();
    }
    dialog.close();
}

void WinOsmTourData::slotCreateBiggest() {
    if (OsmItem* route = currentListRoute()) createBiggest(route->name);
}

void WinOsmTourData::slotCurrentTabChanged(int index) {
    if (index == 0) searchEdit->setFocus(Qt::OtherFocusReason);
}

// ----------------------------------------------------------- WinOsmTour

WinOsmTour::WinOsmTour(QWidget* parent) : QWidget(parent), data_(new WinOsmTourData) {
    data_->setupUi(this);
    connect(data_->tree, &QTreeWidget::itemSelectionChanged, this, &WinOsmTour::slotCurrentChanged);
    slotCurrentChanged();
    connect(data_->tree, &QWidget::customContextMenuRequested, this, &WinOsmTour::slotContextMenu);
    // With the page as context object, Qt drops this connection when the page is destroyed,
    // although the marker may live on.
    connect(marker(), &TourMarker::zoomRequested, this, [](double x1, double y1, double x2, double y2) {
        if (Viewer2D* v = Viewer2D::instance()) v->zoomToRegion(x1, y1, x2, y2, false);
    });
    pages().insert(this);
}

// data_ has no QObject parent and is deleted here. The widgets it points to are children of the
// page and are deleted later by the QWidget destructor, the tree taking its route items with it.
WinOsmTour::~WinOsmTour() {
    pages().erase(this);
    delete data_;
}

void WinOsmTour::idleUpdateAll() {
    for (WinOsmTour* page : pages()) page->idleUpdate();
}

// A row can be current without being selected. Such a row, or none, counts as cycleRoot, whose
// relation id 0 stands for no route.
OsmItem* WinOsmTour::currentNode() const {
    QTreeWidgetItem* current = data_->tree->currentItem();
    auto* node = dynamic_cast<OsmItem*>(current);
    return node && current->isSelected() ? node : data_->cycleRoot;
}

// Hides or shows routes to suit the view, and does work only after the region or the check box has
// changed. lastRegionFilter starts false while the box starts checked, so the first tick after
// loading gets past the comparison and filters.
void WinOsmTour::idleUpdate() {
    WinOsmTourData* d = data_;
    if (!d->ready) return;
    if (!d->regionCheck->isEnabled()) d->regionCheck->setEnabled(true);
    const bool filter = d->regionCheck->isChecked();
    BBox2D region;
    if (Viewer2D* v = Viewer2D::instance()) v->getViewRegion(&region, false);
    // Rows move only when routes are hidden or shown here; otherwise a
    // current row wholly in view stays there, and scrolling to it would
    // change nothing, so an unchanged region costs nothing more.
    if (filter == d->lastRegionFilter && region.contains(d->lastRegion) && d->lastRegion.contains(region)) return;
    QTreeWidgetItem* current = d->tree->currentItem();
    bool wasVisible = false;
    if (current) {
        const QRect r = d->tree->visualItemRect(current);
        // Measured before rows are hidden, because hiding shifts the rest. bottom() is inclusive:
        // in a viewport 100 high, a row from 76 to 99 is wholly visible, one ending at 100 is not.
        wasVisible = r.isValid() && r.top() >= 0 && r.bottom() < d->tree->viewport()->height();
    }
    // With the filter on, a route shows if it touches the region; with it off, if it has boxes at
    // all. Category nodes are not in routes and stay visible.
    for (OsmItem* route : d->routes) route->setHidden(filter ? !route->intersects(region) : !route->hasBoxes());
    d->lastRegionFilter = filter;
    d->lastRegion = region;
    // Follows the current row only if it was in view before, so a user who has scrolled away from
    // it is not pulled back.
    if (current && !current->isHidden() && wasVisible) d->tree->scrollToItem(current);
}

void WinOsmTour::slotCurrentChanged() {
    OsmItem* node = currentNode();
    if (!node) return;
    data_->treeInfo->setText(node->infoText());
    marker()->showRelation(node->relationId);
    repaint2D();
}

void WinOsmTour::slotContextMenu(const QPoint& pos) {
    // Category rows have no menu: isRoute() turns them down, and a missing current item as well.
    if (!data_->tree->itemAt(pos) || !isRoute(dynamic_cast<OsmItem*>(data_->tree->currentItem()))) return;
    showRouteMenu(data_->tree, pos, this);
}

void WinOsmTour::slotZoomOnTour() { data_->slotZoomOnTour(); }

void WinOsmTour::slotCreateLines() {
    auto* node = dynamic_cast<OsmItem*>(data_->tree->currentItem());
    if (!node) return;
    if (!data_->createLines(node->text(0)))
        Prompt::warning(
            this, tr("Umwandlung nicht erfolgreich"),
            tr("Die Umwandlung der Tour in eine Linie ist überraschend gescheitert. Bitte wenden Sie sich "
               "an den technischen Support um dieses Problem zu beheben."));
}

void WinOsmTour::slotCreateBiggest() {
    auto* node = dynamic_cast<OsmItem*>(data_->tree->currentItem());
    if (!node) return;
    // Nested with the pause inside createBiggest(), which restores the value set here.
    IdlePause pause;
    data_->createBiggest(node->text(0));
}

// Runs the menu modally, so the local QMenu outlives the chosen action's slot.
void showRouteMenu(QWidget* from, const QPoint& pos, QObject* receiver) {
    QMenu menu;
    QAction* zoom = menu.addAction(QIcon(QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/lupe_in.png")),
                                   QCoreApplication::translate("WinOsmTour", "Auf Tour in 2D Karte zoomen"));
    QAction* biggest = menu.addAction(
        QIcon(QStringLiteral(":/Korvan_Icons/KorvanGUI/Icon/pfad_laengste.png")),
        QCoreApplication::translate("WinOsmTour", "Nur längste Teilstrecken in Linien umwandeln"));
    QAction* all =
        menu.addAction(QIcon(QStringLiteral(":/Korvan_Icons/KorvanGUI/Icon/pfad-alle.png")),
                       QCoreApplication::translate("WinOsmTour", "Alle Teilstrecken in Linien umwandeln"));
    // Connecting by name lets two unrelated classes serve as receiver. Both must keep slots with
    // exactly these names: a renamed slot still compiles and fails at run time with no more than a
    // Qt warning.
    QObject::connect(zoom, SIGNAL(triggered()), receiver, SLOT(slotZoomOnTour()));
    QObject::connect(biggest, SIGNAL(triggered()), receiver, SLOT(slotCreateBiggest()));
    QObject::connect(all, SIGNAL(triggered()), receiver, SLOT(slotCreateLines()));
    menu.exec(from->mapToGlobal(pos));
}
