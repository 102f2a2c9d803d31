// What the V5 search panel does with its results: marks, views, the
// remembered results, text points, lines and route points.
#include "gui/Search/WinSearchV5.h"

#include "LCGeoObj/Commands.h"
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathPoint.h"
#include "UtilsLib/QtUndoStack.h"
#include "coords/CoordManager.h"
#include "gui/Widgets/GuiHelpers.h"
#include "gui/Views/CameraJumps.h"
#include "gui/Views/Win2D.h"
#include "gui/Widgets/MainWindowAccess.h"
#include "features/FeatureManager.h"
#include "render/search/SearchMarkManager.h"
#include "search/SearchExtents.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>

#include <algorithm>
#include <cmath>

namespace {

// Run after a change of the marks or the view. Without a main window or a 2D view it does nothing,
// so callers need no check of their own.
void repaint2D() {
    if (MainWindowAccess* main = MainWindowAccess::current())
        if (main->view2D()) main->view2D()->slotUpdate();
}

}  // namespace

const SearchResultRow* WinSearchV5::resultRow(const QModelIndex& index) const {
    // Message rows stand for no position.
    const SearchResultRow* row = resultModel_->row(index);
    return row && !row->message ? row : nullptr;
}

// Message rows drop out through resultRow, so callers may use the pointers without a null check.
// They come from the model's own rows and should be used up before the list is filled anew.
std::vector<const SearchResultRow*> WinSearchV5::selectedRows() const {
    // Each row once, however many of its cells are selected.
    std::vector<const SearchResultRow*> rows;
    // Indexed by view row, so the selection has to belong to the same model that gives the row
    // count. Three selected cells of row 4 arrive as three indexes; the first sets the flag, the
    // other two are passed over.
    std::vector<bool> seen(size_t(resultModel_->rowCount()));
    for (const QModelIndex& index : lvSearchResult->selectionModel()->selectedIndexes()) {
        if (seen[size_t(index.row())]) continue;
        seen[size_t(index.row())] = true;
        if (const SearchResultRow* row = resultRow(index)) rows.push_back(row);
    }
    return rows;
}

// With the columns "A" and "B" a place reads "A B", a street "A, B" and a point of interest "A
// (B)". Only the place is trimmed, so an empty column leaves no stray blank there.
QString WinSearchV5::displayName(const SearchResultRow* row) const {
    if (!row || row->message) return QString();
    switch (row->kind) {
        case SearchResultRow::Place:
            return (text(row, 0) + QLatin1Char(' ') + text(row, 1)).trimmed();
        case SearchResultRow::Street:
            return text(row, 0) + QStringLiteral(", ") + text(row, 1);
        case SearchResultRow::Poi:
            return text(row, 0) + QStringLiteral(" (") + text(row, 1) + QLatin1Char(')');
        default:
            return QString();
    }
}

// All four kinds go together because markRow can add any of them: a street marked now has to
// replace a place marked before.
void WinSearchV5::clearMarks() {
    SearchMarkManager* marks = SearchMarkManager::instance();
    marks->clearPlaceMarks();
    marks->clearStreetMarks();
    marks->clearFeatureMarks();
    marks->clearAddressMarks();
}

// Adds to the marks already set and neither clears nor repaints. That lets a caller clear once,
// mark several rows and repaint once at the end.
void WinSearchV5::markRow(const SearchResultRow* row) {
    if (!row || row->message) return;
    SearchMarkManager* marks = SearchMarkManager::instance();
    switch (row->kind) {
        case SearchResultRow::Place: {
            marks::SearchResultV6 m;
            m.id = row->id;
            m.name = text(row, 1).toStdString();
            // toInt gives 0 when the column is empty or holds no number.
            m.kind = text(row, 0).toInt();
            m.longitude = row->x;
            m.latitude = row->y;
            marks->addPlaceMark(m);
            break;
        }
        case SearchResultRow::Street:
            // With a house number the row stands for one address and gets a point mark; at 0 or
            // below it stands for the street and its whole shape is marked.
            if (row->houseNumber > 0) {
                marks::SearchResultV6 m;
                m.id = row->id;
                m.name = (text(row, 0) + QLatin1Char(' ') + text(row, 1)).toStdString();
                m.longitude = row->x;
                m.latitude = row->y;
                marks->addAddressMark(m);
            } else {
                marks->addStreetMark(row->shape(), text(row, 0) + QLatin1Char(' ') + text(row, 1));
            }
            break;
        case SearchResultRow::Poi: {
            marks::SearchMark m;
            m.name = text(row, 1);
            m.longitude = row->x;
            m.latitude = row->y;
            m.poiSubtype = row->poiType;
            marks->addFeatureMark(m);
            break;
        }
        default:
            break;
    }
}

// Changes the marks only: the views stay where they are and nothing is remembered. An empty
// selection just removes the old marks.
void WinSearchV5::slotShowSelection() {
    clearMarks();
    for (const SearchResultRow* row : selectedRows()) markRow(row);
    repaint2D();
}

// One row is shown in its own way and remembered; several rows are shown by the box around their
// positions and not remembered.
void WinSearchV5::slotShowResult() {
    clearMarks();
    BBox2D box;
    int n = 0;
    const SearchResultRow* single = nullptr;
    for (const SearchResultRow* row : selectedRows()) {
        markRow(row);
        // Row positions are longitude and latitude, and show2DBox below is given them like that.
        // showBox, in contrast, expects local coordinates of the 2D model.
        box.add(P2D(row->x, row->y));
        single = row;
        ++n;
    }
    // With nothing selected the current row steps in. If that is a message row or missing, single
    // becomes null, n stays 0 and no view moves.
    if (n == 0 && (single = resultRow(lvSearchResult->currentIndex()))) n = 1;
    if (n == 1) {
        const QString name = displayName(single);
        // For a place or a street without house number this may clear the marks set in the loop
        // and put its own in their place, for instance all pieces of the street instead of the
        // row's shape.
        showRow(single, name);
        addLastResult(single->kind, single->id, single->houseNumber, name, single->x, single->y);
    } else if (n > 1) {
        searchpanel::show2DBox(box.min.x, box.min.y, box.max.x, box.max.y);
    }
    repaint2D();
}

// Works on the clicked index and not on the selection, so one row is shown and remembered even
// when several are selected.
void WinSearchV5::slotResultDoubleClicked(const QModelIndex& index) {
    const SearchResultRow* row = resultRow(index);
    if (!row) return;
    const QString name = displayName(row);
    showRow(row, name);
    addLastResult(row->kind, row->id, row->houseNumber, name, row->x, row->y);
}

void WinSearchV5::addLastResult(int kind, int id, int houseNumber, const QString& name, double lon,
                                double lat) {
    history_.add(cbLastResults, kind, id, houseNumber, name, lon, lat);
}

namespace {

// How far apart two pieces of a street name may lie and still be one
// street of one place (map units).
constexpr double kStreetPieceGap = 300.0;

// The views moved to a box of the 2D model (local coordinates): the 2D view
// holds it whole, the 3D camera looks at its centre.
void showBox(const BBox2D& box) {
    MainWindowAccess* main = MainWindowAccess::current();
    if (!main) return;
    if (main->is2DActive()) searchpanel::show2DWithNames(box);
    if (main->is3DActive()) {
        // The 3D camera is aimed by longitude and latitude, so the centre is converted back. The
        // last argument, true, says that the input is local, with the origin already taken off.
        const P2D centre = CoordManager::instance()->convert2DToGeo((box.min.x + box.max.x) / 2,
                                                                    (box.min.y + box.max.y) / 2, true);
        searchpanel::look3DAt(centre.x, centre.y);
    }
}

}  // namespace

// Each failing exit comes before clearMarks, so a false return leaves marks and views as they were
// and showRow can fall back to the plain position.
bool WinSearchV5::showStreet(const QString& street, const P2D* nearGrid, const QString& label) {
    FeatureManager* features = FeatureManager::instance();
    if (!features || !features->connection() || street.isEmpty()) return false;
    // The name goes into the lookup as Latin-1 bytes, unlike the mark names elsewhere, which
    // toStdString turns into UTF-8.
    std::vector<search::StreetPieceGroup> groups = search::groupStreetPieces(
        search::streetShapesNamed(*features, street.toLatin1().toStdString()), kStreetPieceGap);
    if (groups.empty()) return false;
    const CoordManager* cm = CoordManager::instance();
    // Without a place of its own, the street where the view is.
    P2D at;
    if (nearGrid) {
        at = *nearGrid;
    } else {
        const BBox2D view = get2DViewRect();
        // The view rectangle is local while the groups lie in grid coordinates. Without the origin
        // added, the distances to the groups would be meaningless.
        at = cm->addOrigin(P2D((view.min.x + view.max.x) / 2, (view.min.y + view.max.y) / 2));
    }
    const int chosen = search::nearestGroup(groups, at);
    if (chosen < 0) return false;
    const search::StreetPieceGroup& group = groups[size_t(chosen)];
    SearchMarkManager* marks = SearchMarkManager::instance();
    clearMarks();
    for (const StreetShape& shape : group.shapes) marks->addStreetMark(shape, label);
    // Back from grid to local coordinates, as showBox needs them.
    showBox(BBox2D(cm->subtractOrigin(group.box.min), cm->subtractOrigin(group.box.max)));
    repaint2D();
    return true;
}

// The area comes from the place's addresses and streets if it has a position of its own, else from
// its stored extent. As in showStreet, marks are touched only once success is certain.
bool WinSearchV5::showPlace(int id, const QString& name) {
    FeatureManager* features = FeatureManager::instance();
    if (!features || !features->connection()) return false;
    const CoordManager* cm = CoordManager::instance();
    P2D own;
    const bool hasOwn = search::placePosition(*features, id, own);
    BBox2D box;  // 2D model
    if (hasOwn) {
        // Around the place's own position: its addresses and streets there,
        // without the few far out that the data gave to it (a lone farm, a
        // street beyond the fields), where they fit a view with names.
        const P2D at = cm->convertGeoTo2D(own.x, own.y, true);
        std::vector<P2D> rows;
        std::vector<double> distances;
        for (const P2D& geo : search::placeRowPositions(*features, id)) {
            rows.push_back(cm->convertGeoTo2D(geo.x, geo.y, true));
            distances.push_back(std::hypot(rows.back().x - at.x, rows.back().y - at.y));
        }
        double reach = 0.0;
        if (!distances.empty()) {
            // A copy, because nth_element reorders its input and distances must stay in step with
            // rows for the loop below.
            std::vector<double> sorted = distances;
            // Three quarters up the sorted distances; k stays below the size even for one entry (3
            // / 4 = 0). With 100, 200, 300, 400, 500, 600, 700 and 4000, k is 6, sorted[6] is 700
            // and reach 1050, so the row at 4000 is left out.
            const size_t k = (sorted.size() * 3) / 4;
            std::nth_element(sorted.begin(), sorted.begin() + k, sorted.end());
            reach = 1.5 * sorted[k];
        }
        // Half sizes measured from the place, which keeps it in the centre: rows 200 to the west
        // and 500 to the east give hx = 500, a box 1000 wide. With a margin of a fifth, 1200 is
        // then compared with the view size. Without rows both stay 0.
        double hx = 0.0, hy = 0.0;
        for (size_t i = 0; i < rows.size(); ++i)
            if (distances[i] <= reach) {
                hx = std::max(hx, std::fabs(rows[i].x - at.x));
                hy = std::max(hy, std::fabs(rows[i].y - at.y));
            }
        // An area wider than a view with street names: the place itself
        // at a scale with names.
        if (2.0 * std::max(hx, hy) * 1.2 > searchpanel::streetNameViewSize()) hx = hy = 0.0;
        // With both half sizes 0 the box is a single point, the same form showPosition hands to
        // the 2D view.
        box = BBox2D(P2D(at.x - hx, at.y - hy), P2D(at.x + hx, at.y + hy));
    } else {
        BBox2D geo;
        if (!search::placeExtent(*features, id, geo)) return false;
        // Without a position of its own the place is marked at the centre of its extent.
        own = P2D((geo.min.x + geo.max.x) / 2, (geo.min.y + geo.max.y) / 2);
        box.add(cm->convertGeoTo2D(geo.min.x, geo.min.y, true));
        box.add(cm->convertGeoTo2D(geo.max.x, geo.max.y, true));
    }
    // The mark at the place's own position, its area around it.
    marks::SearchResultV6 m;
    m.id = id;
    m.name = name.toStdString();
    m.longitude = own.x;
    m.latitude = own.y;
    clearMarks();
    SearchMarkManager::instance()->addPlaceMark(m);
    showBox(box);
    repaint2D();
    return true;
}

void WinSearchV5::showPopupChoice(bool street, int id, const QString& name) {
    if (!street) {
        showPlace(id, name);
        return;
    }
    // The street in the place chosen before, where it has one there.
    P2D geo, grid;
    FeatureManager* features = FeatureManager::instance();
    // The order of the tests matters: placeId_ is -1 while no place is chosen, and features may be
    // null, so both are settled before the lookup. geo is used only when the lookup succeeded.
    const bool inPlace = placeId_ >= 0 && features && features->connection() &&
                         search::streetPositionInPlace(*features, id, placeId_, geo);
    if (inPlace) grid = CoordManager::instance()->convertGeoTo2D(geo.x, geo.y, false);
    // A null point makes showStreet choose the pieces nearest the centre of the 2D view.
    showStreet(name, inPlace ? &grid : nullptr, name);
}

// The row must not be null; callers check that first. When the feature data cannot supply the
// street or place, control falls through to the position, so the views still move.
void WinSearchV5::showRow(const SearchResultRow* row, const QString& name) {
    // A street without a house number: its pieces in the row's place; a
    // place: its area; else the row's position.
    if (row->kind == SearchResultRow::Street && row->houseNumber <= 0) {
        // The false asks for grid coordinates, origin included, which is what showStreet compares
        // with its groups.
        const P2D grid = CoordManager::instance()->convertGeoTo2D(row->x, row->y, false);
        if (showStreet(resultModel_->text(row->street), &grid,
                       text(row, 0) + QLatin1Char(' ') + text(row, 1)))
            return;
    } else if (row->kind == SearchResultRow::Place) {
        if (showPlace(row->id, text(row, 1))) return;
    }
    showPosition(row->x, row->y, name);
}

void WinSearchV5::showPosition(double lon, double lat, const QString& name) {
    if (MainWindowAccess* main = MainWindowAccess::current()) {
        if (main->is2DActive()) {
            const P2D p = CoordManager::instance()->convertGeoTo2D(lon, lat, true);
            searchpanel::show2DWithNames(BBox2D(p, p));
        }
        if (main->is3DActive()) searchpanel::look3DAt(lon, lat);
    }
    // Applies to every caller, not just slotShowCoord: while the coordinate page is open and the
    // box ticked, each position shown also leaves a text point.
    if (SearchBoxes->currentWidget() == pageCoord && cbCoordMarker->isChecked())
        createTextPoint(lon, lat, name);
}

// The label uses the texts of the coordinate widget, such as "(11.5/48.1)", while the position
// comes from its numeric values.
void WinSearchV5::slotShowCoord() {
    showPosition(coordWidget->longitude(), coordWidget->latitude(),
                 QLatin1Char('(') + coordWidget->firstText() + QLatin1Char('/') + coordWidget->secondText() +
                     QLatin1Char(')'));
}

void WinSearchV5::slotPageChanged(int index) {
    // Bound to the order of the pages: inserting one in front of it would shift this index.
    if (index == 2) coordWidget->updateView();
}

void WinSearchV5::slotShowMarker(bool on) {
    if (MainWindowAccess* main = MainWindowAccess::current()) main->setSearchMarkerVisible(on);
}

void WinSearchV5::createTextPoint(double lon, double lat, const QString& name) {
    searchpanel::createTextPoint(lon, lat, name);
}

void WinSearchV5::createLine(const StreetShape& shape, const QString& name) {
    GeoObjectManager* gom = GeoObjectManager::instance();
    auto* step = new CmdGomChanged(QCoreApplication::translate("Objektfenster", "Objekt erstellt"));
    // The memento has to be taken before addObject; otherwise the state to return to would already
    // contain the new line.
    step->setBefore(gom->createMemento());
    QtUndoStack::instance(QCoreApplication::instance())->push(step);
    auto* line = new Path(5);
    line->setVisible(true);
    for (const P2D& p : shape.pointList()) {
        PathPoint point;
        point.set2DPosition(p.x, p.y);
        line->addPoint(point, true);
    }
    // Called once after the loop, when all points are in, and before the line is handed to the
    // manager.
    line->geometryChanged();
    line->setName(name);
    gom->addObject(line);
    gom->sendSigObjectListChanged();
}

void WinSearchV5::slotCreatePOI() {
    for (const SearchResultRow* row : selectedRows()) createTextPoint(row->x, row->y, displayName(row));
    GeoObjectManager::instance()->sendSigObjectListChanged();
}

// Rows of other kinds are skipped. Each createLine pushes its own undo step, so three selected
// streets take three undos to remove.
void WinSearchV5::slotCreatePath() {
    for (const SearchResultRow* row : selectedRows())
        if (row->kind == SearchResultRow::Street)
            createLine(row->shape(), text(row, 0) + QLatin1Char(' ') + text(row, 1));
    GeoObjectManager::instance()->sendSigObjectListChanged();
}

// Takes the current row, not the selection, since each call sets a single point. The callback
// captures this, so the panel must still exist whenever it runs.
void WinSearchV5::routePoint(searchpanel::RoutePoint which) {
    const SearchResultRow* row = resultRow(lvSearchResult->currentIndex());
    if (!row) return;
    searchpanel::setRoutePoint(which, row->x, row->y, which != searchpanel::RoutePoint::Via, this,
                               "WinSearchV5", [this] { emit sigNeedRefreshRoutingItems(); });
}

void WinSearchV5::slotSetRouteStart() { routePoint(searchpanel::RoutePoint::Start); }
void WinSearchV5::slotSetRouteEnd() { routePoint(searchpanel::RoutePoint::End); }
void WinSearchV5::slotSetRouteBetween() { routePoint(searchpanel::RoutePoint::Via); }

// The menu opens only with a current row. That may be a message row, which the slots filter out
// themselves through resultRow and selectedRows.
void WinSearchV5::contextMenuEvent(QContextMenuEvent* event) {
    if (lvSearchResult->currentIndex().isValid()) contextMenu_->exec(event->globalPos());
}
