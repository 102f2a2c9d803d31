/*
 * Carries out the operations on a page's line that go beyond a single field: adding picked points,
 * deleting and labelling points, running the tool dialogs, and filling a line with extra points
 * and heights. The line is fetched through edits_.path() when an operation starts, and again after
 * steps that may have replaced or removed it. Return values tell the page whether to refresh or
 * announce something. One point editor lives as long as the page uses it, and refreshPointEditor()
 * keeps it in step after larger changes.
 */
#include "gui/Properties/LinePageTools.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ImportExport/WinCicloHac.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathEditLogic.h"
#include "LCGeoObj/PathPoint.h"
#include "LCGeoObj/ViewHooks.h"
#include "app/Prompt.h"
#include "coords/CoordManager.h"
#include "gui/ObjectManager/WinObject.h"
#include "gui/ObjectManager/WinPathFilter.h"
#include "gui/ObjectManager/WinPathPointEdit.h"
#include "gui/ObjectManager/WinPathReduction.h"
#include "gui/ObjectManager/WinPathSplit.h"
#include "gui/Photos/PathMapperDialog.h"
#include "gui/Profile/WinProfile.h"
#include "gui/Properties/PathPageEdits.h"
#include "gui/Widgets/MainWindowAccess.h"
#include "terrain/height/HeightModel.h"

#include <QCoreApplication>
#include <QSignalBlocker>

#include <cmath>
#include <vector>

namespace {

// Both drawables of the point setters.
constexpr int kBoth = 2;

// Texts are looked up under this fixed context, so translations have to be filed under the same
// name.
QString tr(const char* text) { return QCoreApplication::translate("LinePageTools", text); }

// Created at first use, so it can be set during static initialisation in any order. It is empty
// until then, which raster() checks.
std::function<double(const P2D&)>& heightLookup() {
    static std::function<double(const P2D&)> lookup;
    return lookup;
}

}  // namespace

// Applies to all pages. Passing an empty function returns raster() to the height model.
void LinePageTools::setHeightLookup(std::function<double(const P2D&)> lookup) {
    heightLookup() = std::move(lookup);
}

// Divides segments longer than 30 into equal pieces, which come out between 15 and 25 long.
// Original points stay where they are, and a line with fewer than two points is left alone.
void densifyLine(Path& line) {
    const int n = line.pointCount();
    if (n < 2) return;
    // Backwards, so the indexes ahead stay valid.
    PathPoint b = *line.point(n - 1);
    std::vector<PathPoint> between;
    for (int a = n - 2; a >= 0; --a) {
        // A copy, like b, so it stays usable when the insertion below changes the line's list of
        // points.
        const PathPoint pa = *line.point(a);
        const P2D posA = pa.cached2DPosition(), posB = b.cached2DPosition();
        const double d = std::hypot(posB.x - posA.x, posB.y - posA.y);
        if (d > 30.0) {
            // For d = 100 this gives 90 / 20 = 4.5, cut to 4 new points, and a step of 0.2 makes
            // five pieces of 20. Just above 30 it gives 1 point and two pieces of about 15, so f
            // is never 0 here.
            const int f = static_cast<int>((d - 10.0) / 20.0);
            const double step = 1.0 / (f + 1);
            // The new points start as copies of b, then interpolate() works on them. With f = 4
            // the fractions run 0.8, 0.6, 0.4, 0.2 from b towards pa, so the first entry lies next
            // to pa and the list is in line order.
            between.assign(static_cast<size_t>(f), b);
            // From A towards B: the point at (f - k) steps from B.
            for (int k = 0; k < f; ++k) between[static_cast<size_t>(k)].interpolate(b, pa, (f - k) * step);
            line.insertPointsAfter(a, between, true);
        }
        // The start of this segment is the end of the next one towards the beginning of the line.
        b = pa;
    }
}

LinePageTools::LinePageTools(QWidget* page, PathPageEdits& edits) : page_(page), edits_(edits) {
    pointEditor_ = new WinPathPointEdit(page, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    pointEditor_->hide();
    GeoObjectManager* gom = GeoObjectManager::instance();
    // The editor hears of changed and deleted lines directly from the object manager, without the
    // page passing them on.
    QObject::connect(gom, &GeoObjectManager::sigPathPointChanged, pointEditor_,
                     &WinPathPointEdit::slotUpdatePath);
    QObject::connect(gom, &GeoObjectManager::sigDeletingPath, pointEditor_,
                     &WinPathPointEdit::slotDeletingPath);
    if (MainWindowAccess* main = MainWindowAccess::current()) {
        // A local copy lets the callback capture the editor itself, so it does not depend on this
        // tools object.
        WinPathPointEdit* editor = pointEditor_;
        main->onOptionsApplied(editor, [editor] { editor->slotOptionsChanged(); });
        main->redrawViewsOn(editor, SIGNAL(sigUpdateView()));
        QObject::connect(editor, &WinPathPointEdit::sigWidgetClosed, main->mainWidget(),
                         [main] { main->pathEditorClosed(); });
    }
}

// --- Points ------------------------------------------------------------------------------------

bool LinePageTools::takesPicks() const {
    const Path* path = edits_.path();
    return path && pickTarget && !path->isLocked();
}

// Puts the point where the active add mode says and selects it, so the next pick carries on from
// there. The modes are tested in a fixed order and the first active one wins.
bool LinePageTools::addPicked(const P2D& position) {
    if (!takesPicks()) return false;
    Path* path = edits_.path();
    PathEditLogic* logic = PathEditLogic::instance();
    PathPoint point;
    point.set2DPosition(position.x, position.y);
    const int selected = path->selectedPoint();
    // The selection may be missing or out of range; the modes that insert next to the current
    // point then add nothing.
    const bool hasSelected = selected >= 0 && selected < path->pointCount();
    int newSelection = -1;
    if (logic->addAtEnd()) {
        // Adding at the end can be refused, so the selection moves only after success.
        if (path->addPointUndoable(point)) newSelection = path->pointCount() - 1;
    } else if (logic->addAtBegin()) {
        path->insertPointAtUndoable(0, point);
        newSelection = 0;
    } else if (logic->addBeforeCurrent()) {
        if (hasSelected) {
            path->insertPointAtUndoable(selected, point);
            // With point 3 selected the new point becomes 3 and the old one 4. A second pick goes
            // in front of the first, so the line grows backwards.
            newSelection = selected;
        }
    } else if (logic->addAfterCurrent()) {
        if (hasSelected) {
            path->insertPointAfterUndoable(selected, point);
            // With point 3 selected the new point becomes 4, and a second pick becomes 5, so the
            // points follow in the order picked.
            newSelection = selected + 1;
        }
    }
    if (newSelection < 0) return false;
    path->setSelectedPoint(newSelection, true);
    return true;
}

bool LinePageTools::deleteMarked() {
    Path* path = edits_.path();
    if (!path) return false;
    // While the page fills its controls, the points are removed without an undo step.
    if (edits_.filling)
        path->removeMarkedPoints();
    else
        path->removeMarkedPointsUndoable();
    return true;
}

// Works on one point only: exactly one must be marked, and it must also be the selected one. If it
// is linked to a text point, that text is edited; otherwise a new text point is created and
// linked. True means that something changed.
bool LinePageTools::labelSelected() {
    Path* path = edits_.path();
    if (!path || path->markedPointCount() != 1) return false;
    const int index = path->selectedPoint();
    if (index < 0 || index >= path->pointCount() || !path->isPointMarked(index)) return false;
    LinkedPathPoint* linePoint = path->point(index);
    GeoObjectManager* gom = GeoObjectManager::instance();
    POI* linked = nullptr;
    QString start;
    // If the linked object can't be found, the link counts as absent, and the new text point's id
    // replaces it further down.
    if (linePoint->hasLinkId())
        if (LCGeoObject* o = gom->findObjectById(linePoint->linkId())) {
            if (o->geoObjectType() != 0) return false;
            auto* poi = static_cast<POI*>(o);
            // Only text points of draw types 1 and 3 can be edited here; a link to another kind
            // leaves everything unchanged.
            if (poi->drawType2D() != 1 && poi->drawType2D() != 3) return false;
            bool ok = false;
            start = poi->text(0, &ok);
            if (!ok) return false;
            linked = poi;
        }
    bool ok = false;
    const QString title = linked ? tr("Verknüpften Textpunkt bearbeiten")
                                 : tr("Schnellverknüpfung mit Textpunkt für Linienpunkt");
    const QString text =
        Prompt::current().inputText(page_, title, tr("Text an diesem Linienpunkt"), start, &ok);
    // An empty text is treated like a cancel, so an existing text can't be cleared this way.
    if (!ok || text.isEmpty()) return false;
    // The signs' fonts draw Latin-1.
    const QString latin1 = QString::fromLatin1(text.toLatin1());
    if (linked) {
        linked->setTextUndoable(kBoth, latin1);
        return true;
    }
    // The id is noted before the new object is added, since the line pointer may no longer be
    // valid afterwards.
    const LCGUID lineId = path->id();
    auto* poi = new POI(1, 1);
    poi->setText(kBoth, latin1);
    // Has to be read before the object is added, for the same reason: linePoint belongs to the
    // line.
    poi->setPosition2D(linePoint->get2DPosition());
    MainWindowAccess* main = MainWindowAccess::current();
    // With an object manager window the new point can be undone; without one it is entered
    // directly.
    if (main && main->objectManager())
        main->objectManager()->addObjectUndoable(poi);
    else
        gom->addObjectNamed(poi, poi->name());
    // Adding may rebuild the list: look the line up again.
    path = edits_.path();
    // The text point exists already even if the line or its point is gone, so the caller still has
    // to redraw.
    if (!path || index >= path->pointCount()) return true;
    // The link is kept on both sides: the line point stores the text point's id and the text point
    // the line's id. After that the line collects its linked points again.
    path->point(index)->setLinkId(poi->id());
    poi->addLink(lineId);
    path->collectLinkedPoints();
    return true;
}

bool LinePageTools::createBridge() {
    Path* path = edits_.path();
    if (!path) return false;
    path->setBridge();
    return true;
}

bool LinePageTools::deleteBridge() {
    Path* path = edits_.path();
    if (!path) return false;
    path->deleteBridges();
    return true;
}

// --- Line tools --------------------------------------------------------------------------------

void LinePageTools::cicloHacImport() {
    Path* path = edits_.path();
    if (!path) return;
    WinCicloHac dialog;
    dialog.line = path;
    dialog.run();
    // Looks the line up by its id again instead of relying on the pointer used before the dialog.
    refreshPointEditor();
}

// Hiding works without a line. With withoutLine set, the editor also opens when there is none and
// is then given a null line.
void LinePageTools::editPoints(bool on, bool withoutLine) {
    if (!on) {
        pointEditor_->hide();
        return;
    }
    Path* path = edits_.path();
    if (!path && !withoutLine) return;
    pointEditor_->setPath(path, false);
    pointEditor_->show();
}

void LinePageTools::refreshPointEditor() {
    Path* path = edits_.path();
    if (!path) return;
    // A hidden editor forgets the line instead of rebuilding its table (a
    // row per point); showing it loads the line anew.
    if (pointEditor_->isVisible())
        pointEditor_->setPath(path, true);
    else
        pointEditor_->setPath(nullptr, false);
}

void LinePageTools::showProfile() {
    Path* path = edits_.path();
    // A profile needs a distance, so at least two points are required.
    if (!path || path->pointCount() <= 1) return;
    // The page shows the selected line, which the profile window takes from
    // the selection.
    WinProfile::instance()->showProfile();
}

// Like filter() and split(), returns true once the dialog has been run, whatever the user did in
// it. withoutLine lets it open when the page shows no line.
bool LinePageTools::simplify(bool withoutLine) {
    if (!edits_.path() && !withoutLine) return false;
    WinPathReduction dialog(page_);
    dialog.fillPathList();
    Prompt::exec(dialog);
    return true;
}

bool LinePageTools::filter(bool withoutLine) {
    if (!edits_.path() && !withoutLine) return false;
    WinPathFilter dialog(page_);
    dialog.fillPathList();
    Prompt::exec(dialog);
    return true;
}

bool LinePageTools::split(bool withoutLine) {
    if (!edits_.path() && !withoutLine) return false;
    WinPathSplit dialog;
    Prompt::exec(dialog);
    return true;
}

void LinePageTools::geotagging() {
    // An earlier dialog is removed first, even if there is no line now. The new one is not deleted
    // here after it closes but kept until the next call.
    if (geotagging_) {
        geotagging_->hide();
        delete geotagging_;
    }
    Path* path = edits_.path();
    if (!path) return;
    geotagging_ = new PathMapperDialog(page_, Qt::Dialog);
    geotagging_->setPath(path);
    if (MainWindowAccess* main = MainWindowAccess::current())
        geotagging_->setWindowIcon(main->mainWidget()->windowIcon());
    geotagging_->show();
    Prompt::exec(*geotagging_);
}

void LinePageTools::deleteHeights() {
    if (!edits_.path()) return;
    const auto answer =
        Prompt::warning(page_, tr("GPS-Höhen entfernen."),
                        tr("Die GPS-Höhen werden aus der Linie entfernt. Das Höhenprofil wird "
                           "für diese Linie aus den Höhendaten der Software errechnet."),
                        QMessageBox::Ok | QMessageBox::Cancel);
    // Every answer other than OK, including a closed box, leaves the heights as they are.
    if (answer != QMessageBox::Ok) return;
    // The line may have gone while the box was open.
    Path* path = edits_.path();
    if (!path) return;
    path->clearHeightsUndoable();
    refreshPointEditor();
}

// Adds points to long segments and then gives all points of the line a height, including those
// that had one. Returns the line when done, or null if it is missing, has fewer than two points or
// the user declines.
Path* LinePageTools::raster() {
    Path* path = edits_.path();
    if (!path || path->pointCount() < 2) return nullptr;
    const double length = path->length();
    if (length > kRasterQuestionLength) {
        // Cut to whole kilometres: 123456 m becomes 123 km and 6150 points. The 50 points per km
        // match the spacing of about 20 m that densifyLine() aims at.
        const int km = static_cast<int>(length / 1000.0);
        const QString text = tr("Die Linie ist ca. %1 km lang, so daß sie nach dem Aufrastern rund %2 Punkte "
                                "enthalten wird. Dies kann sehr lange dauern und die Stabilität der Software "
                                "gefährden. Soll die Aktion dennoch gestartet werden?")
                                 .arg(km)
                                 .arg(static_cast<qint64>(km) * 50);
        if (Prompt::warning(page_, tr("Linie mit Höhenwerten aufrastern"), text,
                            QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
            return nullptr;
        // The question may stay open for long, so the line is looked up again. The point count
        // needs no second test, because densifyLine() accepts short lines.
        path = edits_.path();
        if (!path) return nullptr;
    }
    // Taken before the first change, so a single undo step covers both the inserted points and the
    // new heights.
    path->pushUndoSnapshot(tr("Linie aufrastern"));
    // The editor would rebuild its table at every inserted point.
    const QSignalBlocker quietEditor(pointEditor_);
    // The earlier state is restored at the end instead of plain true, so an editor that was
    // already held back stays so.
    const bool editorUpdates = pointEditor_->updatesEnabled();
    pointEditor_->setUpdatesEnabled(false);
    setWaitCursor();
    {
        // The block ends with this scope, before pointsChanged(), so signals sent through the
        // manager from there on get out again.
        const QSignalBlocker quietManager(GeoObjectManager::instance());
        densifyLine(*path);
        const std::function<double(const P2D&)>& lookup = heightLookup();
        HeightModel* heights = HeightModel::instance();
        const CoordManager* coords = CoordManager::instance();
        for (int i = 0; i < path->pointCount(); ++i) {
            LinkedPathPoint* p = path->point(i);
            // A copy: the origin is added for the height query only, and the stored position keeps
            // its own coordinates.
            P2D at = p->cached2DPosition();
            if (coords) coords->addOriginInPlace(at);
            // A lookup that has been set takes precedence over the height model; with neither, the
            // height becomes 0.
            p->setHeight(lookup ? lookup(at) : heights ? heights->getHeight(at) : 0.0);
        }
    }
    path->pointsChanged();
    unsetWaitCursor();
    pointEditor_->setUpdatesEnabled(editorUpdates);
    // Comes after updates are allowed again, so a visible editor rebuilds its table once for the
    // finished line.
    refreshPointEditor();
    return path;
}
