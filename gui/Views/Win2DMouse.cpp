// The mouse on the 2D map: the tools (zoom in and out, pan, distance and
// area measuring, selection), picking and selecting geo objects, spreading
// out points that lie on top of each other, dragging points and line points
// with the questions about joining lines and linking a line point to a
// point, the hover cursor and tooltips, and opening an object's link.
//
// The view reports every mouse action as (x, y, t): x and y local map
// coordinates, t 0 left press, 1 release, 2 move (also right after each
// release), 3 double click, 4 middle press, 5 right press.

#include "gui/Views/Win2D.h"

#include <QApplication>
#include <QListWidget>
#include <QStatusBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <memory>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathEditLogic.h"
#include "app/Prompt.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "features/FeaturePOIData.h"
#include "gui/Views/FeatureInfo2D.h"
#include "gui/Widgets/GuiHelpers.h"
#include "gui/Views/CameraJumps.h"
#include "gui/Views/ObjectLinks.h"
#include "gui/Widgets/MainWindowAccess.h"
#include "gui/Views/WinLinePOIConnect.h"
#include "gui/Views/Viewer2D.h"
#include "render/search/SearchMarkManager.h"
#include "routing/RoutingEngine.h"
#include "search/SearchEngine.h"
#include "terrain/height/HeightModel.h"

namespace {

// A route flag marker: not an object of the project, moved without an undo
// step of its own (the route computation makes one).
bool isFlagMarker(const LCGeoObject* object) {
    // Null and lines fail the cast and give false. A point counts as a flag when the routing
    // engine, asked with the point's own drawable, hands back this very point.
    auto* point = dynamic_cast<const POI*>(object);
    return point && RoutingEngine::instance()->flagPoiForObject(point->drawable2D()) == point;
}

// Both the moves of a drag and the final drop come through here, so the choice between the plain
// and the undoable setter is made in one place.
void placePoint(POI* point, const P2D& at) {
    if (isFlagMarker(point))
        point->setPosition2D(at);
    else
        point->setPosition2DUndoable(at);
}

// Stands for "no height" of a dropped line point.
constexpr double kNoHeight = -1e10;
// Stored in pressX_ and pressY_ while no press on a line waits for its release; handleDragState
// tests pressX_ alone.
constexpr int kNoPress = -10000;

// Set while the hover gave the view the pointing hand (one for the process).
bool gCursorChangedByHover = false;

GeoObjectManager* objects() { return GeoObjectManager::instance(); }

// The main window, when it has an object manager.
MainWindowAccess* objectWindow() {
    // Callers can use the result without asking for the object manager again; null covers both a
    // missing window and a missing manager.
    MainWindowAccess* main = MainWindowAccess::current();
    return main && main->objectManager() ? main : nullptr;
}

QString latin1(const std::string& text) { return QString::fromLatin1(text.c_str()); }
void disableObjectButtons() {
    if (MainWindowAccess* w = objectWindow()) w->resetObjectButtons();
}
void setObjectListMultiSelection(bool on) {
    if (MainWindowAccess* w = objectWindow()) w->setObjectListMultiSelection(on);
}

void redraw3D() {
    if (MainWindowAccess* main = MainWindowAccess::current()) main->redraw3D();
}

// Null is allowed and gives false, so the hovered object can be passed in unchecked.
bool isUnlockedLine(const LCGeoObject* object) {
    return object && !object->isLocked() && dynamic_cast<const Path*>(object);
}

// The box of a point's 2D sign as last drawn.
BBox2D signBox(const POI* point) {
    // A null point or one without a drawable gives a default box, so callers that measure or
    // compare boxes need no check of their own.
    return point && point->drawable2D() ? point->drawable2D()->hitBox : BBox2D();
}

double largerSide(const BBox2D& box) { return std::max(box.width(), box.height()); }

}  // namespace

// ------------------------------------------------------------ free functions

P2D findFreeOffset(const P2D& centre, const BBox2D* forbidden, const std::vector<BBox2D>& placed,
                   const BBox2D& box, double minimumDistance) {
    // A zero-sized (or not finite) box would give a step of 0 and a search
    // without end: a step is at least one map unit, and a ray gives up.
    constexpr double kLimit = 1e20;
    // A ray that finds no place ends with a radius of 10001 steps. It still takes part in the
    // comparison below, where a ray that found a place earlier beats it.
    constexpr int kMaxSteps = 10000;
    // The cap turns an infinite side into 1e20, so the step computed from it stays finite.
    const double w = std::min(box.width(), kLimit), h = std::min(box.height(), kLimit);
    double step = 0.2 * std::min(w, h);
    // Written as a negated comparison so that a step that is not a number also becomes 1; a plain
    // "step < 1.0" would let it through.
    if (!(step >= 1.0)) step = 1.0;
    // A place must be clear of the forbidden box, keep the minimum distance and be clear of the
    // boxes placed so far. The distance is measured at the four corners and the middle of the box;
    // a minimum of 0 skips that test, as in fanOutCandidates.
    auto acceptable = [&](const BBox2D& c) {
        if (forbidden && !forbidden->isDisjoint(c)) return false;
        if (minimumDistance > 0.0) {
            const P2D centreOfC((c.min.x + c.max.x) / 2.0, (c.min.y + c.max.y) / 2.0);
            for (const P2D& p : {c.corner(0), c.corner(1), c.corner(2), c.corner(3), centreOfC})
                if (distance(p, centre) < minimumDistance) return false;
        }
        for (const BBox2D& b : placed)
            if (!b.isDisjoint(c)) return false;
        return true;
    };
    double bestR = 0.0, bestA = 0.0;
    bool first = true;
    // Tries 32 directions, 0 to 6.2 radians in steps of 0.2, and walks outwards along each one
    // until the box fits.
    for (int i = 0; i * 0.2 < 2.0 * M_PI; ++i) {
        const double a = i * 0.2;
        const double c = std::cos(a), s = std::sin(a);
        double r = step;
        for (int n = 0; n < kMaxSteps; ++n) {
            const V2D d(r * c, r * s);
            const bool ok = acceptable(BBox2D(box.min + d, box.max + d));
            // The radius grows before the result is looked at, so the value kept is one step
            // beyond the accepted place: with a step of 4 and a fit at 12, the ray ends at 16.
            r += step;
            if (ok) break;
        }
        // The strict comparison keeps the earlier angle when two rays end at the same radius, so
        // equal input gives the same layout again.
        if (first || r < bestR) {
            bestR = r;
            bestA = a;
            first = false;
        }
    }
    return P2D(std::cos(bestA) * bestR, std::sin(bestA) * bestR);
}

// Sort order for spreading: lines before points, points by the larger side of their sign, smallest
// first. Small signs therefore get their place before big ones take up room.
bool compareFanOutOrder(const LCGeoObject* a, const LCGeoObject* b) {
    const bool lineA = dynamic_cast<const Path*>(a) != nullptr,
               lineB = dynamic_cast<const Path*>(b) != nullptr;
    if (lineA != lineB) return lineA;
    // Two lines are equivalent, neither comes before the other. Returning true here would break
    // the strict ordering that the standard sort functions require.
    if (lineA) return false;
    return largerSide(signBox(dynamic_cast<const POI*>(a))) <
           largerSide(signBox(dynamic_cast<const POI*>(b)));
}

void showMapToolTip(QWidget* view, const QPoint& position, const QString& text) {
    if (!view) return;
    if (text.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    // The rectangle covers the pointer's pixel and one pixel on each side; Qt hides the tip once
    // the mouse leaves it, so a tip does not linger over another object.
    QToolTip::showText(view->mapToGlobal(position), text, view, QRect(position - QPoint(1, 1), QSize(3, 3)));
}

// ------------------------------------------------------------ read-outs

QString Win2D::distanceText(double metres) {
    // Below 1000 the value is shown in whole metres, from there on in kilometres with two
    // decimals: 850 gives 850 m and 12340 gives 12.34 km, written with the decimal sign of the
    // locale.
    if (metres < 1000.0) return tr("%L1 m").arg(metres, 0, 'f', 0);
    return tr("%L1 km").arg(metres / 1000.0, 0, 'f', 2);
}

// Passing dx before dy to atan2 measures the angle clockwise from the positive y axis instead of
// anticlockwise from x. With dx 1 and dy 0 the result is 90; with dx -1 and dy 0 it is -90, which
// becomes 270.
float Win2D::azimuthDegrees(double dx, double dy) {
    // The small addend keeps the length above zero, so two equal points do not lead to a division
    // by zero; they give azimuth 0.
    const double length = std::sqrt(dx * dx + dy * dy + 0.0001);
    float azimuth = float(std::atan2(dx / length, dy / length) * 180.0 / M_PI);
    if (azimuth < 0.0f) azimuth += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360 in float, which would fall outside
    // the range from 0 up to but not including 360.
    if (azimuth == 360.0f) azimuth = 0.0f;
    return azimuth;
}

// The last two texts are filled in by a single arg call, so a percent sign followed by a digit
// inside the first of them is not mistaken for the next placeholder.
QString Win2D::distanceMessage(double metres, float azimuth, double heightDifference, const QString& from,
                               const QString& to) {
    return tr("Entfernung Luftlinie: %1; Azimuth: %L2°; Höhenunterschied: %L3 m. %4 → %5")
        .arg(distanceText(metres))
        .arg(double(azimuth), 0, 'f', 1)
        .arg(heightDifference, 0, 'f', 1)
        .arg(from, to);
}

// Guards that no longer give an object are skipped, so the returned pointers are not null. They
// are plain pointers, to be used at once and not kept.
std::vector<LCGeoObject*> Win2D::candidates() const {
    std::vector<LCGeoObject*> out;
    for (const GeoObjectGuard& g : candidates_)
        if (LCGeoObject* o = g.get()) out.push_back(o);
    return out;
}

// Window pixels, unlike the x and y of the mouse events, which are map coordinates. The rectangles
// and the distance line are kept in these pixels and converted when needed.
QPoint Win2D::pointerPosition() const { return QPoint(view_->lastPointerX(), view_->lastPointerY()); }

void Win2D::repaintView() { view_->slotProcessPaintGL(); }

// ------------------------------------------------------------ tool slots

void Win2D::switchTool(bool on, int tool, int mode, bool announce) {
    // Toggles that arrive while updatingTools_ is set are ignored, otherwise a change of the
    // buttons made by the program would switch the tool once more.
    if (updatingTools_) return;
    if (on) {
        view_->setInteractionMode(mode);
        tool_ = tool;
        if (announce) emit sigActButtonPressed();
    } else if (tool_ == tool) {
        // Switching a button off clears the tool only if that tool is still the current one. When
        // zoom out (4) is switched on before zoom in (1) reports off, the late report leaves 4 in
        // place.
        tool_ = -1;
    }
    updateToolActions();
}

// Values of tool_: 0 pan, 1 zoom in, 2 distance, 3 area, 4 zoom out, 9 picking a position, -1
// selection. The interaction mode of the view is a separate number: 0 for both zooms and
// selection, 1 for pan, 3 for distance, 4 for area.
void Win2D::slotZoom(bool on) { switchTool(on, 1, 0, true); }

void Win2D::slotZoomOut(bool on) { switchTool(on, 4, 0, true); }

void Win2D::slotMove(bool on) { switchTool(on, 0, 1, true); }

// Tests updatingTools_ itself because pressed_ is reset before switchTool gets to make the same
// test.
void Win2D::slotDistance(bool on) {
    if (updatingTools_) return;
    if (on) pressed_ = 0;
    switchTool(on, 2, 3, false);
}

void Win2D::slotArea(bool on) {
    if (updatingTools_) return;
    if (on) {
        view_->setInteractionMode(4);
        // With pressed_ back at 0 the next left press counts as the first one, and addAreaPoint
        // then makes the path visible.
        pressed_ = 0;
        tool_ = 3;
    } else {
        view_->setAreaPathVisible(false);
        repaintView();
        pressed_ = 0;
        if (tool_ == 3) tool_ = -1;
    }
    updateToolActions();
}

void Win2D::slotSelect(bool on) {
    if (updatingTools_) return;
    if (on) {
        // Announced only when selection takes over from the position picking tool (9).
        if (tool_ == 9) emit sigActButtonPressed();
        view_->setInteractionMode(0);
        tool_ = -1;
        disableObjectButtons();
    }
    updateToolActions();
}

// ------------------------------------------------------------ dispatcher

void Win2D::slotMapMouseEvent(int x, int y, int t) {
    GeoObjectManager* gom = objects();
    // While points are spread out, a middle or right press folds them together again, and selects
    // a spread point lying under the position, instead of doing its usual work.
    if ((t == 4 || t == 5) && gom->highlightRunning) {
        fanOutCandidates(x, y, false);
        return;
    }
    // A middle press carries no position.
    if (t != 4) {
        // The event coordinates are relative to the map origin; adding it gives the full
        // coordinates for the cursor display.
        const P2D o = CoordManager::instance()->origin2D;
        setCursorPosition(int(x + o.x), int(y + o.y));
    }
    updateStatusText();
    // Masking out the other modifiers, such as the keypad flag, lets the three comparisons below
    // mean "this key alone". With Shift and Ctrl held together none of the three is set.
    const Qt::KeyboardModifiers mods =
        QGuiApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    ctrlOnly_ = mods == Qt::ControlModifier;
    shiftOnly_ = mods == Qt::ShiftModifier;
    altOnly_ = mods == Qt::AltModifier;

    // Presses set up a drag state and return; moves and releases run on into handleDragState,
    // which carries the drag on or ends it.
    switch (t) {
        case 2:
            // An armed line-point drag counts as pressed: the first move
            // starts the drag wherever it lands, without picking anew.
            if (pressed_ == 0 && !pointDragArmed_) {
                // Leaving the area covered by the spread signs folds them together. This comes
                // before the pick because folding empties the candidate list that the pick fills.
                if (gom->highlightRunning && !highlightBox_.contains(P2D(x, y)))
                    fanOutCandidates(x, y, false);
                pickObjectsAt(x, y);
                // fadeCoveringPoints sets marks but does not remove any, so the old ones must go
                // first. The flag saves the walk over all objects on moves where no mark can be
                // set.
                if (fadeMarksNoted_) clearCoveringFade();
                fadeCoveringPoints(false);
                hoverFeedback(x, y);
            }
            break;
        case 3:
            // Works on the object found by the last pick; no new pick is made for the double
            // click.
            openObjectLink();
            return;
        case 0:
            pressLeft(x, y);
            updateToolActions();
            return;
        case 5:
            if (shiftOnly_) showFeatureBox(x, y);
            break;
        default:
            break;
    }
    handleDragState(x, y, t);
}

void Win2D::handleDragState(int x, int y, int t) {
    // While an object is dragged its box changes with each event, so the fade marks are rebuilt
    // every time, against all points.
    if (dragState_ == 5) {
        clearCoveringFade();
        fadeCoveringPoints(true);
    }
    if (t == 1) {
        // Here the click that pressLeft put off for a line with several marked points is carried
        // out, at the position of the press. If a drag has begun meanwhile it is dropped, and the
        // marks stay as they are.
        if (dragState_ != 5 && isUnlockedLine(hovered_.get()) && pressX_ != kNoPress)
            clickLinePoint(static_cast<Path*>(hovered_.get()), pressX_, pressY_);
        // A press position belongs to its own press only, also after a drag.
        pressX_ = pressY_ = kNoPress;
        // Must be cleared at the release: a move follows each release, and it would otherwise
        // start a drag with the button already up.
        pointDragArmed_ = false;
    }
    // Turns the armed press into a drag within this same event: the switch below calls dragObject
    // at once, and pressed_ 1 tells it that this is the first move.
    if (t == 2 && pointDragArmed_) {
        pointDragArmed_ = false;
        dragState_ = 5;
        pressed_ = 1;
    }
    const bool move = t == 2, release = t == 1;
    // Values of dragState_: 0 zoom in rectangle, 1 zoom out rectangle, 2 distance, 3 area, 4
    // nothing, 5 object drag, 6 selection rectangle. States 3 and 4 do nothing here; area points
    // are added by the press. A state may outlast its drag, but with pressed_ at 0 its handlers
    // change nothing.
    switch (dragState_) {
        case 0:
            if (move)
                dragZoomRect();
            else if (release)
                finishZoomIn();
            break;
        case 1:
            if (move)
                dragZoomRect();
            else if (release)
                finishZoomOut();
            break;
        case 2:
            if (move)
                updateDistanceMeasure();
            else if (release)
                finishDistanceMeasure();
            break;
        case 5:
            if (move)
                dragObject(x, y);
            else if (release)
                finishObjectDrag(x, y);
            break;
        case 6:
            if (move)
                dragSelectionRect();
            else if (release)
                finishSelectionRect();
            break;
        default:
            break;
    }
    updateToolActions();
}

// ------------------------------------------------------------ picking

void Win2D::pickObjectsAt(int x, int y) {
    // Selection is switched on in the main window before the question is asked, if it is not
    // active yet.
    if (!selectionActive_)
        if (MainWindowAccess* main = MainWindowAccess::current()) main->activateSelection(true);
    hovered_.reset(nullptr);
    // The answer comes only when something was hit: without it the list of
    // an earlier pick must not stand for this one.
    candidates_.clear();
    // The answer arrives in slotGetSelectedDrawables2D. Callers read hovered_ and candidates_
    // right after this call, so the signal has to be answered before emit returns; a queued
    // connection would leave them empty.
    emit sigGetSelectedDrawables2D(P2D(x, y), pickDistance_);
}

void Win2D::slotGetSelectedDrawables2D(std::vector<DrawableObject*> drawables) {
    GeoObjectManager* gom = objects();
    candidates_.clear();
    for (DrawableObject* d : drawables) {
        LCGeoObject* object = gom->findObjectByDrawable(d);
        // Route flags are not known to the object manager, so a drawable it cannot place is looked
        // up among them before it is given up.
        if (!object) object = RoutingEngine::instance()->flagPoiForObject(d);
        if (!object) continue;
        // While points are spread out, anything that is not part of the spread is left out of the
        // pick.
        if (gom->highlightRunning && !object->highlightRising()) continue;
        candidates_.emplace_back(object);
    }
    LCGeoObject* hovered = nullptr;
    // A selected object has precedence over the others, so pressing on a pile of objects reaches
    // the one already being worked on; of several selected ones the last in the list wins. Without
    // any, the first hit is taken.
    for (const GeoObjectGuard& g : candidates_)
        if (g.get()->isSelected()) hovered = g.get();
    if (!hovered && !candidates_.empty()) hovered = candidates_.front().get();
    hovered_.reset(hovered);
}

// Removes the guard from the candidate list alone; hovered_ is not touched here.
void Win2D::slotObjectDeleted(LCGeoObject* object) {
    auto it = std::find_if(candidates_.begin(), candidates_.end(),
                           [object](const GeoObjectGuard& g) { return g.get() == object; });
    if (it != candidates_.end()) candidates_.erase(it);
}

// 0 stands for a point, 1 for a line, -1 for null and anything else. offerConnections pairs up
// objects by these numbers and casts on the strength of them.
int Win2D::objectKind(const LCGeoObject* object) {
    if (dynamic_cast<const POI*>(object)) return 0;
    if (dynamic_cast<const Path*>(object)) return 1;
    return -1;
}

void Win2D::deselectAll() {
    objects()->setAllSelected(false);
    // Flag markers are not among the objects of the manager, so they need a call of their own.
    RoutingEngine::instance()->deselectFlagPois();
}

void Win2D::hoverFeedback(int x, int y) {
    LCGeoObject* object = hovered_.get();
    QString tip;
    if (!object) {
        // The arrow comes back only if the hover itself had set the hand; a cursor set by a tool
        // or a drag is left alone.
        if (gCursorChangedByHover) {
            gCursorChangedByHover = false;
            view_->setCursor(Qt::ArrowCursor);
        }
        const QString feature = featureTooltip(x, y);
        if (!feature.isEmpty()) showMapToolTip(view_, pointerPosition(), feature);
        return;
    }
    if (auto* point = dynamic_cast<POI*>(object)) {
        if (view_->cursor().shape() == Qt::ArrowCursor) {
            view_->setCursor(Qt::PointingHandCursor);
            gCursorChangedByHover = true;
        }
        bool ok = false;
        // A point with draw type 1 shows its text as the tip, the others show their name.
        tip = point->drawType2D() == 1 ? point->text(0, &ok) : point->name();
    } else if (auto* line = dynamic_cast<Path*>(object)) {
        // On a line the hand appears only near its selected point, the one that a press can take
        // hold of.
        if (line->isNearPoint2D(x, y, line->selectedPoint()) && view_->cursor().shape() == Qt::ArrowCursor) {
            view_->setCursor(Qt::PointingHandCursor);
            gCursorChangedByHover = true;
        }
        const PathEditLogic* logic = PathEditLogic::instance();
        // While points are being added to this very line no tip is shown, so none covers the place
        // of the next point.
        if (logic->object() == line && logic->isAddModeActive()) return;
        std::string changed;
        // The order of the conditions matters: the changed name is asked for only on a routing
        // line that is not being edited by the routing. Other lines, or a routing line with
        // nothing changed, show their name.
        if (line->pathDrawType() == Path::kRouting && !line->isEditedByRouting() &&
            line->takeChangedRoutingPointName(changed))
            tip = QString::fromLatin1(changed.c_str());
        else
            tip = line->name();
    }
    showMapToolTip(view_, pointerPosition(), tip);
}

// ------------------------------------------------------------ left press

void Win2D::pressLeft(int x, int y) {
    GeoObjectManager* gom = objects();
    // The modifiers stored with the press are used here, while clickLinePoint goes by the
    // shiftOnly_ and ctrlOnly_ flags set in the dispatcher.
    const Qt::KeyboardModifiers mods = view_->lastPressModifiers();
    const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier,
               alt = mods & Qt::AltModifier;
    const QPoint window = pointerPosition();
    // Runs before the press picks anew, so the offset is taken for the point found by the last
    // hover. dragObject adds it to the pointer position later.
    if ((dragState_ == 4 || dragState_ == 6) && dynamic_cast<POI*>(hovered_.get())) rememberGrabOffset(x, y);
    switch (tool_) {
        case -1: {
            pickObjectsAt(x, y);
            // Folding replaces hovered_ with the spread point that was hit, or with null, and
            // selects it. That is why hovered_ is read only after this line.
            if (gom->highlightRunning) fanOutCandidates(x, y, false);
            LCGeoObject* object = hovered_.get();
            if (object && object->isSelected()) {
                auto* line = dynamic_cast<Path*>(object);
                // With adding to the selection switched on, a press on a selected point takes it
                // out again. Lines are exempt, since presses on them deal with their single
                // points.
                if (!line && addToSelection_) {
                    object->setSelected(false);
                } else if (line && !line->isLocked() && line->pathDrawType() != Path::kRouting) {
                    const int marked = line->markedPointCount();
                    // The number of marked points decides: none, the press just selects a point;
                    // one, a press on the point that is already selected arms a drag; several, the
                    // click waits for the release, because carrying it out now would change the
                    // marks before it is clear whether a drag follows.
                    if (marked == 0) {
                        clickLinePoint(line, x, y);
                    } else if (marked == 1) {
                        pointDragArmed_ = clickLinePoint(line, x, y);
                    } else {
                        pressX_ = x;
                        pressY_ = y;
                        const int k = line->nearestPointIndex(P2D(x, y), pickDistance_);
                        // A drag is armed only on a marked point close to the press. Elsewhere the
                        // stored press position alone remains, and the release treats it as a
                        // click.
                        if (k >= 0 && line->isNearPoint2D(x, y, k) && line->isPointMarked(k)) {
                            line->setSelectedPoint(k, false);
                            repaintView();
                            pointDragArmed_ = true;
                        }
                    }
                } else if (!line && !object->isLocked()) {
                    // Prepares the drag of a selected point; it moves with the first move event,
                    // which finds pressed_ at 1.
                    dragState_ = 5;
                    pressed_ = 1;
                }
            } else if (object) {
                if (!addToSelection_) deselectAll();
                // Only points are spread; where lines alone overlap the click
                // selects the hovered one.
                const std::vector<LCGeoObject*> hit = candidates();
                const bool points =
                    std::any_of(hit.begin(), hit.end(), [](LCGeoObject* o) { return objectKind(o) == 0; });
                // Several hits with a point among them are spread out, and nothing is selected
                // yet; the next press picks from the spread signs.
                if (hit.size() > 1 && points) {
                    fanOutCandidates(x, y, true);
                } else if (isFlagMarker(object)) {
                    // A flag marker is not a project object, so neither the selection signal nor
                    // the focus call is made for it.
                    object->setSelected(true);
                    repaintView();
                } else {
                    object->setSelected(true);
                    gom->sendSigSelectionChanged();
                    gom->slotFocusOnObject(object);
                    redraw3D();
                    repaintView();
                }
            } else {
                if (!addToSelection_) {
                    deselectAll();
                    gom->sendSigSelectionChanged();
                }
                // A press on empty ground starts a selection rectangle, also with Ctrl held. Shift
                // or Alt prevents it.
                if (!shift && !alt) {
                    pressed_ = 1;
                    dragState_ = 6;
                    // Both corners start at the press, so a release without a move leaves an empty
                    // rectangle, which finishSelectionRect recognises as a mere click.
                    selectionRect_[0] = selectionRect_[2] = window.x();
                    selectionRect_[1] = selectionRect_[3] = window.y();
                }
            }
            break;
        }
        case 1:
        case 4:
            if (!shift && !ctrl && !alt) {
                dragState_ = tool_ == 1 ? 0 : 1;
                pressed_ = 1;
                zoomRect_[0] = zoomRect_[2] = window.x();
                zoomRect_[1] = zoomRect_[3] = window.y();
            }
            break;
        case 2:
            dragState_ = 2;
            pressed_ = 1;
            distanceStart_[0] = window.x();
            distanceStart_[1] = window.y();
            // Collapses the line to the press position, so that the ends of the previous
            // measurement do not show up again.
            view_->setDistanceLine(window.x(), window.y(), window.x(), window.y());
            // The cursor text of the press is kept as the start of the message; cursorText_ itself
            // goes on changing with the pointer.
            distanceStartText_ = cursorText_;
            break;
        case 3:
            // Only the first press raises pressed_ from 0. Later presses find it at 2, so
            // addAreaPoint adds to the visible path without starting over.
            if (pressed_ == 0) pressed_ = 1;
            dragState_ = 3;
            addAreaPoint();
            break;
        case 9:
            emit sig2DPointPicked(P2D(x, y));
            break;
        default:
            break;
    }
}

// ------------------------------------------------------------ zoom rectangle

bool Win2D::followPointer(int* rect) {
    // pressed_ is 0 with no drag under way, 1 after the press and 2 from the first move on. The
    // cursor is changed at the step from 1 to 2, once per drag.
    if (pressed_ == 1) {
        pressed_ = 2;
        view_->setCursor(Qt::PointingHandCursor);
    }
    if (pressed_ <= 0) return false;
    // The distance measurement passes null because it keeps only its start and reads the end from
    // the pointer.
    if (rect) {
        const QPoint p = pointerPosition();
        rect[2] = p.x();
        rect[3] = p.y();
    }
    return true;
}

void Win2D::dragZoomRect() {
    if (!followPointer(zoomRect_)) return;
    view_->setRect(zoomRect_[0], zoomRect_[1], zoomRect_[2], zoomRect_[3]);
    view_->setRectVisible(true);
    repaintView();
}

void Win2D::finishZoomIn() {
    if (pressed_ <= 0) return;
    float x1, y1, x2, y2;
    // A click without a drag zooms in around the clicked position. An eighth of the view to each
    // side leaves a quarter of it: a view 8000 wide becomes 2000 wide.
    if (zoomRect_[0] == zoomRect_[2] && zoomRect_[1] == zoomRect_[3]) {
        const BBox2D shown = get2DViewRect();
        float cx, cy;
        view_->pixelToWorld(zoomRect_[0], zoomRect_[1], &cx, &cy);
        const double hx = 0.125 * shown.width(), hy = 0.125 * shown.height();
        x1 = float(cx - hx), y1 = float(cy - hy), x2 = float(cx + hx), y2 = float(cy + hy);
    } else {
        view_->pixelToWorld(zoomRect_[0], zoomRect_[1], &x1, &y1);
        view_->pixelToWorld(zoomRect_[2], zoomRect_[3], &x2, &y2);
    }
    view_->zoomToRegion(x1, y1, x2, y2, false);
    view_->setRectVisible(false);
    view_->notifyRegionChanged();
    repaintView();
    // Back to 0, so the move that follows the release counts as a hover and not as part of the
    // drag.
    pressed_ = 0;
}

void Win2D::finishZoomOut() {
    if (pressed_ <= 0) return;
    // A click shows twice the width and height around the clicked position: 8000 becomes 16000.
    // One click with the zoom in tool is thus undone in scale by two clicks here.
    if (zoomRect_[0] == zoomRect_[2] && zoomRect_[1] == zoomRect_[3]) {
        const BBox2D shown = get2DViewRect();
        float cx, cy;
        view_->pixelToWorld(zoomRect_[0], zoomRect_[1], &cx, &cy);
        const double hx = shown.width(), hy = shown.height();
        view_->zoomToRegion(cx - hx, cy - hy, cx + hx, cy + hy, false);
    } else {
        // The corners are passed in the order of the drag, so a rectangle drawn to the left or
        // upwards arrives with negative width or height.
        view_->zoomToWindowRect(
            QRect(QPoint(zoomRect_[0], zoomRect_[1]), QPoint(zoomRect_[2], zoomRect_[3])));
    }
    view_->setRectVisible(false);
    view_->notifyRegionChanged();
    repaintView();
    pressed_ = 0;
}

// ------------------------------------------------------------ measuring

void Win2D::updateDistanceMeasure() {
    if (!followPointer(nullptr)) return;
    const QPoint end = pointerPosition();
    view_->setDistanceLine(distanceStart_[0], distanceStart_[1], end.x(), end.y());
    view_->setDistanceLineVisible(true);
    repaintView();
    float sx, sy, ex, ey;
    // Both ends are converted from pixels again on each move, so they refer to the same state of
    // the view.
    view_->pixelToWorld(int(distanceStart_[0]), int(distanceStart_[1]), &sx, &sy);
    view_->pixelToWorld(end.x(), end.y(), &ex, &ey);
    const double dx = double(ex) - sx, dy = double(ey) - sy;
    // The addend gives a distance of 0.01 rather than 0 for two equal ends, which the message
    // shows as 0 m.
    const double d = std::sqrt(dx * dx + dy * dy + 0.0001);
    const float azimuth = azimuthDegrees(dx, dy);
    // Heights from the height model at both ends, through the shown region.
    BBox2D region;
    view_->getViewRegion(&region, true);
    // Map units per pixel; a device width of 0 gives a scale of 0 instead of a division by zero.
    const double scale = view_->deviceWidth() > 0 ? region.width() / view_->deviceWidth() : 0.0;
    // Pixel rows count downwards and map y upwards, hence the subtraction from the upper edge.
    // With a left edge at 1000 and 4000 units over 800 pixels the scale is 5, and pixel 100 lies
    // at 1500. The height model is asked with the origin added.
    auto modelPoint = [&](double px, double py) {
        return CoordManager::instance()->addOrigin(P2D(region.min.x + scale * px, region.max.y - scale * py));
    };
    HeightModel* heights = HeightModel::instance();
    // End minus start: a positive value means that the end lies higher.
    const double dh = heights->getHeight(modelPoint(end.x(), end.y())) -
                      heights->getHeight(modelPoint(distanceStart_[0], distanceStart_[1]));
    statusMessage_ = distanceMessage(d, azimuth, dh, distanceStartText_, cursorText_);
    updateDataLoadingLabel();
}

void Win2D::finishDistanceMeasure() {
    if (pressed_ > 0) {
        view_->setDistanceLineVisible(false);
        repaintView();
    }
    // Ends the measurement; the message text in statusMessage_ is not cleared here.
    pressed_ = 0;
}

void Win2D::addAreaPoint() {
    if (pressed_ == 1) {
        pressed_ = 2;
        view_->setAreaPathVisible(true);
    }
    const QPoint p = pointerPosition();
    BBox2D region;
    view_->getViewRegion(&region, true);
    // The scale comes from the width and is used for both axes, so pixels are taken to be square.
    const double scale = view_->deviceWidth() > 0 ? region.width() / view_->deviceWidth() : 0.0;
    view_->addAreaPoint(region.min.x + scale * p.x(), region.max.y - scale * p.y());
    repaintView();
    // Always square kilometres with a decimal point; the next move shows
    // the status line's own area text.
    status->showMessage(tr("Fläche:") + QLatin1Char(' ') + QString::number(view_->areaPath().area(), 'f', 2) +
                        QStringLiteral(" km²"));
}

// ------------------------------------------------------------ selection rectangle

void Win2D::dragSelectionRect() {
    if (!followPointer(selectionRect_)) return;
    view_->setDashedRect(selectionRect_[0], selectionRect_[1], selectionRect_[2], selectionRect_[3]);
    view_->setDashedRectVisible(true);
    repaintView();
}

void Win2D::finishSelectionRect() {
    if (pressed_ > 0) {
        // Without a drag there is nothing to select; the press has already cleared the selection
        // where that was due.
        if (selectionRect_[0] == selectionRect_[2] && selectionRect_[1] == selectionRect_[3]) {
            view_->setDashedRectVisible(false);
            repaintView();
        } else {
            float x1, y1, x2, y2;
            view_->pixelToWorld(selectionRect_[0], selectionRect_[1], &x1, &y1);
            view_->pixelToWorld(selectionRect_[2], selectionRect_[3], &x2, &y2);
            // The object list has to accept several entries while the box is evaluated, and goes
            // back to single selection afterwards. The two calls belong together around
            // selectObjectsInBox.
            setObjectListMultiSelection(true);
            selectObjectsInBox(P2D(x1, y1), P2D(x2, y2));
            view_->setDashedRectVisible(false);
            repaintView();
            setObjectListMultiSelection(false);
        }
    }
    pressed_ = 0;
}

void Win2D::selectObjectsInBox(const P2D& a, const P2D& b) {
    GeoObjectManager* gom = objects();
    const BBox2D box(a, b);
    const QList<LCGeoObject*> all = gom->allObjects();
    for (LCGeoObject* o : all) {
        if (auto* point = dynamic_cast<POI*>(o)) {
            // The position decides for a point, not its sign: a sign that merely reaches into the
            // box is not selected. For a line it is enough that it crosses the box.
            if (box.contains(point->position2D())) point->setSelected(true);
        } else if (auto* line = dynamic_cast<Path*>(o)) {
            if (line->intersects(box)) line->setSelected(true);
        }
    }
    // One signal after the loop instead of one per object. Nothing is deselected here, so a box
    // can add to an existing selection.
    if (!all.isEmpty()) gom->sendSigSelectionChanged();
}

// ------------------------------------------------------------ spreading overlapping points

void Win2D::fanOutCandidates(int x, int y, bool open) {
    GeoObjectManager* gom = objects();
    // Two tasks in one method. With open set, the candidate points are spread around the click and
    // shown growing; without it, the spread is folded together and a point hit at the position
    // becomes the selection.
    if (open) {
        std::vector<POI*> points;
        for (LCGeoObject* o : candidates())
            if (auto* p = dynamic_cast<POI*>(o); p && p->drawable2D()) points.push_back(p);
        std::stable_sort(points.begin(), points.end(), compareFanOutOrder);
        std::vector<BBox2D> placed;
        highlightBox_ = BBox2D();
        BBox2D forbidden;
        for (size_t i = 0; i < points.size(); ++i) {
            POI* p = points[i];
            const BBox2D b = signBox(p);
            if (i == 0) {
                const double h = largerSide(b) / 2.0;
                // The smallest sign sets the size of the square kept free around the click: a sign
                // of 40 by 20 gives 20 to each side.
                forbidden = BBox2D(P2D(x - h, y - h), P2D(x + h, y + h));
                highlightBox_.add(forbidden);
            }
            const P2D offset = findFreeOffset(P2D(x, y), &forbidden, placed, b, 0.0);
            const V2D d(offset.x, offset.y);
            const BBox2D moved(b.min + d, b.max + d);
            // The box collects the free square and each spread sign. The hover folds the spread
            // when the pointer leaves it, so a sign outside this box could not be reached.
            highlightBox_.add(moved);
            placed.push_back(moved);
            p->setHighlightOffset(offset);
            // The sign starts at a tenth and counts as fully spread at 1.0, the value tested when
            // folding.
            p->setHighlightFactor(0.1f);
            p->setHighlightRising(true);
        }
        if (!points.empty()) {
            gom->redraw2D = true;
            gom->highlightRunning = true;
            gom->highlightCount = int(points.size());
        }
        return;
    }
    candidates_.clear();
    hovered_.reset(nullptr);
    deselectAll();
    LCGeoObject* found = nullptr;
    // Each object loses its rising flag, not just the hit one, so the loop must run to its end.
    // Flag and factor are read before the reset because the hit test needs the old values.
    for (LCGeoObject* o : gom->allObjects()) {
        const bool wasRising = o->highlightRising();
        const float factor = o->highlightFactor();
        o->setHighlightRising(false);
        auto* p = dynamic_cast<POI*>(o);
        // Only a sign that has been spread out completely can be chosen; a press during the growth
        // folds everything without selecting a point.
        if (p && wasRising && factor == 1.0f && p->drawable2D() && p->drawable2D()->isHit(x, y, 0.0))
            found = p;
    }
    if (!found) return;
    // pressLeft goes on with hovered_ after this call, so it has to name the chosen point.
    hovered_.reset(found);
    found->setSelected(true);
    gom->sendSigSelectionChanged();
    gom->slotFocusOnObject(found);
    redraw3D();
    repaintView();
}

// ------------------------------------------------------------ fading points over selected objects

void Win2D::fadeCoveringPoints(bool dragging) {
    GeoObjectManager* gom = objects();
    const QList<LCGeoObject*> all = gom->allObjects();
    std::vector<POI*> considered;
    for (LCGeoObject* s : all) {
        if (!s->isSelected()) continue;
        if (auto* selectedPoint = dynamic_cast<POI*>(s)) {
            if (!selectedPoint->drawable2D()) continue;
            considered.clear();
            // During a drag the candidates still come from the press while the object has moved
            // on, so all points are looked at. On a hover the unselected points under the pointer
            // are enough.
            if (dragging) {
                for (LCGeoObject* o : all)
                    if (auto* g = dynamic_cast<POI*>(o)) considered.push_back(g);
            } else if (hovered_.get()) {
                for (LCGeoObject* o : candidates())
                    if (auto* g = dynamic_cast<POI*>(o); g && !g->isSelected()) considered.push_back(g);
            }
            for (POI* g : considered) {
                // Only points of higher priority than the selected object are candidates for
                // fading.
                if (!g->drawable2D() || g->priority() <= s->priority()) continue;
                // Notes that marks may have been set, even if the boxes turn out to be apart; it
                // tells the next hover to clean up.
                fadeMarksNoted_ = true;
                if (!signBox(g).isDisjoint(signBox(selectedPoint))) g->drawable2D()->fadeOut = true;
            }
        } else if (auto* line = dynamic_cast<Path*>(s)) {
            // For a selected line all points are tested against its course, whether or not the
            // pointer is near them.
            for (LCGeoObject* o : all) {
                auto* g = dynamic_cast<POI*>(o);
                if (!g || !g->drawable2D() || g->priority() <= s->priority()) continue;
                fadeMarksNoted_ = true;
                if (line->intersects(signBox(g))) g->drawable2D()->fadeOut = true;
            }
        }
    }
}

void Win2D::clearCoveringFade() {
    for (LCGeoObject* o : objects()->allObjects())
        if (auto* p = dynamic_cast<POI*>(o); p && p->drawable2D()) p->drawable2D()->fadeOut = false;
    fadeMarksNoted_ = false;
}

// ------------------------------------------------------------ line points

bool Win2D::clickLinePoint(Path* line, int x, int y) {
    // With no point selected yet the click just selects one, if any is in reach, and returns
    // false, so this first click cannot begin a drag.
    if (line->selectedPoint() < 0) {
        const int k = line->nearestPointIndex(P2D(x, y), pickDistance_);
        if (k >= 0) line->setSelectedPoint(k, true);
        repaintView();
        return false;
    }
    const int k = line->nearestPointIndex(P2D(x, y), pickDistance_);
    previousSelectedPoint_ = line->selectedPoint();
    if (shiftOnly_ || ctrlOnly_) {
        // A click beside every point marks or unmarks nothing.
        if (k >= 0) {
            // Shift marks the range from the clicked point to the one selected before, which is
            // why that index is stored first.
            if (shiftOnly_)
                line->markRange(k, previousSelectedPoint_);
            else if (line->point(k)->isMarked())
                line->toggleMark(k);
        }
        repaintView();
        return false;
    }
    // Beside every point k is negative and is passed on as it is. The result is then false,
    // because the previous index was at least 0.
    line->setSelectedPoint(k, true);
    repaintView();
    // True means that the clicked point was already the selected one; pressLeft arms the drag on
    // it.
    return k == previousSelectedPoint_;
}

// ------------------------------------------------------------ dragging

void Win2D::rememberGrabOffset(int x, int y) {
    // Keeps the distance between the point and the pointer, so the point does not jump under the
    // pointer when the drag begins.
    auto* point = dynamic_cast<POI*>(hovered_.get());
    if (!point) return;
    if (MainWindowAccess* main = MainWindowAccess::current()) {
        const P3D scene = main->convertGKtoGL(P2D(x, y));
        const P3D at = point->position3D();
        grabOffset_[0] = at.x - scene.x;
        grabOffset_[1] = at.y - scene.y;
        grabOffset_[2] = at.z - scene.z;
    } else {
        // Without the 3D scene the offset is taken on the map.
        const P2D at = point->position2D();
        // A point at 105, 200 pressed at 100, 198 gives an offset of 5, 2; with the pointer at
        // 150, 250 it is then placed at 155, 252.
        grabOffset_[0] = at.x - x;
        grabOffset_[1] = at.y - y;
        grabOffset_[2] = 0.0;
    }
}

void Win2D::dragObject(int x, int y) {
    // Read before pressed_ goes to 2, because the start position of a line point must be taken
    // ahead of its first shift.
    const bool firstMove = pressed_ == 1;
    if (firstMove) pressed_ = 2;
    LCGeoObject* object = hovered_.get();
    if (pressed_ <= 0 || !object) return;
    view_->setCursor(Qt::PointingHandCursor);
    if (auto* line = dynamic_cast<Path*>(object)) {
        const int i = line->selectedPoint();
        if (i >= 0 && i < line->pointCount()) {
            const P2D at = line->point(i)->get2DPosition();
            if (firstMove) {
                dragStart_ = at;
                // Kept for offerLinkLineToPoint, which can put the line point back to where the
                // drag began.
                dragStartStored_ = true;
            }
            // The method takes a shift, computed from the point's present position, so each move
            // puts the point exactly under the pointer: from 100 to a pointer at 130 it is 30.
            line->movePointByUndoable(x - at.x, y - at.y, i);
            MainWindowAccess* main = MainWindowAccess::current();
            // Picking is active just for the duration of the signal, so receivers treat the new
            // position like a picked one.
            if (main) main->activatePicking(true);
            emit sig2DPointPicked(line->point(i)->get2DPosition());
            if (main) main->activatePicking(false);
        }
    } else if (auto* point = dynamic_cast<POI*>(object)) {
        placePoint(point, P2D(x + grabOffset_[0], y + grabOffset_[1]));
    }
    redraw3D();
    repaintView();
}

void Win2D::finishObjectDrag(int x, int y) {
    LCGeoObject* object = hovered_.get();
    if (pressed_ > 0 && object) {
        if (auto* line = dynamic_cast<Path*>(object)) {
            const int i = line->selectedPoint();
            if (i >= 0 && i < line->pointCount()) {
                LinkedPathPoint* p = line->point(i);
                // An id of 0, an id that is not found, or one that belongs to something other than
                // a point all count as not linked.
                auto* linked = p->hasLinkId() && p->linkId() != 0
                                   ? dynamic_cast<POI*>(objects()->findObjectById(p->linkId()))
                                   : nullptr;
                if (linked) {
                    const QMessageBox::StandardButton answer =
                        Prompt::question(this, tr("Verbindung zu POI trennen?"),
                                         tr("Wollen Sie die Verbindung zwischen\ndem aktuell verschobenen "
                                            "Linienpunkt und\ndem "
                                            "verknüpften POI ('%1') auftrennen?")
                                             .arg(linked->name()),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
                    if (answer == QMessageBox::Yes) p->clearLinkId();
                    // With either answer the line point goes back to the position of the linked
                    // point; the answer only decides whether the link remains.
                    const P2D at = linked->position2D();
                    p->set2DPosition(at.x, at.y);
                    line->pointsChanged();
                } else {
                    // The height is read from the old point before it is replaced, since
                    // offerConnections may need to restore it.
                    const double height = p->hasHeight() ? p->height() : kNoHeight;
                    auto* copy = new PathPoint(*p);
                    copy->set2DPosition(x, y);
                    line->replacePoint(i, copy);
                    offerConnections(x, y, height);
                }
            }
            // Cleared only after offerConnections, which still needs the start position; a later
            // drag must not find an old one.
            dragStartStored_ = false;
        } else if (auto* point = dynamic_cast<POI*>(object)) {
            placePoint(point, P2D(x + grabOffset_[0], y + grabOffset_[1]));
            // The drag is closed before the signal goes out, so that a receiver finds it finished.
            pressed_ = 0;
            dragState_ = 4;
            emit sigPoiPositionChanged();
        }
        redraw3D();
        repaintView();
    }
    pressed_ = 0;
    dragState_ = 4;
}

// ------------------------------------------------------------ joining and linking after a drop

void Win2D::offerConnections(int x, int y, double height) {
    // The pick at the drop position answers only on a hit, so the old list is emptied first. The
    // answer also replaces hovered_.
    candidates_.clear();
    emit sigGetSelectedDrawables2D(P2D(x, y), pickDistance_);
    const std::vector<LCGeoObject*> list = candidates();
    // The dropped line is normally hit itself, so a partner needs a second entry in the list.
    if (list.size() < 2) return;
    std::vector<POI*> points;
    Path* line = nullptr;
    for (size_t i = 0; i < list.size(); ++i) {
        for (size_t j = i + 1; j < list.size(); ++j) {
            const int ki = objectKind(list[i]), kj = objectKind(list[j]);
            if ((ki == 0 && kj == 1) || (ki == 1 && kj == 0)) {
                auto* point = static_cast<POI*>(ki == 0 ? list[i] : list[j]);
                // With several lines under the pointer the same point turns up in several pairs,
                // but must appear once in the dialog.
                if (std::find(points.begin(), points.end(), point) == points.end()) points.push_back(point);
                line = static_cast<Path*>(ki == 1 ? list[i] : list[j]);
            } else if (ki == 1 && kj == 1) {
                // Joining two lines is offered as soon as such a pair comes up, and a join ends
                // the search; links to points are offered only after all pairs have been seen.
                if (offerJoinLines(x, y, static_cast<Path*>(list[i]), static_cast<Path*>(list[j]))) return;
            }
        }
    }
    if (line) offerLinkLineToPoint(x, y, points, line, height);
}

bool Win2D::offerJoinLines(int x, int y, Path* a, Path* b) {
    // The dragged line is recognised by being selected; if a is not, b is taken for it.
    Path* moved = a->isSelected() ? a : b;
    Path* other = moved == a ? b : a;
    const int s = moved->selectedPoint();
    // Lines can be joined at their ends only: with 5 points, index 0 or 4. The same holds for the
    // point of the other line below.
    if (s < 0 || (s != 0 && s != moved->pointCount() - 1)) return false;
    const int k = other->nearestPointIndex(P2D(x, y), pickDistance_);
    if (k < 0 || !other->isNearPoint2D(x, y, k) || (k != 0 && k != other->pointCount() - 1)) return false;
    if (Prompt::question(this, tr("Linien verbinden?"), tr("Wollen Sie die Linien verbinden?"),
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return false;
    // After this both lines have the end to be joined as their selected point, which is the state
    // joinUndoable starts from.
    other->setSelectedPoint(k, true);
    moved->joinUndoable(other);
    return true;
}

bool Win2D::offerLinkLineToPoint(int, int, const std::vector<POI*>& points, Path* line, double height) {
    const int i = line->selectedPoint();
    if (!line->isSelected() || i < 0 || i >= line->pointCount() || points.empty()) return false;
    // Created at the first use and kept for later ones.
    if (!linkDialog_) {
        linkDialog_ = std::make_unique<WinLinePOIConnect>(this, Qt::Popup);
        linkDialog_->setWindowIcon(windowIcon());
        linkDialog_->setModal(true);
    }
    QListWidget* list = linkDialog_->listWidgetLinePOIConnect;
    // The kept dialog starts empty, whatever ended its last run.
    list->clear();
    for (POI* p : points) {
        const P2D at = p->position2D();
        // The line point itself must lie near the point, not just the pointer; if no point passes
        // this test, the dialog is not shown.
        if (line->isNearPoint2D(at.x, at.y, i)) list->addItem(p->name());
    }
    if (list->count() == 0) return false;
    list->setCurrentRow(0);
    const int result = Prompt::exec(*linkDialog_);
    bool linked = false;
    if (result == 1 && list->currentItem()) {
        // The list holds names only, so the chosen point is looked up by its name; null leaves
        // everything unlinked.
        auto* point = dynamic_cast<POI*>(objects()->findObjectByName(list->currentItem()->text()));
        if (point) {
            LinkedPathPoint* p = line->point(i);
            // When ticked, the line point returns to where its drag began and the point is moved
            // there. Otherwise the point stays and the line point moves onto it.
            if (linkDialog_->checkBoxFixPathpointPosition->isChecked()) {
                if (dragStartStored_) {
                    // kNoHeight is handed through unchanged, so the exact comparison holds; a
                    // point that had no height gets none.
                    if (height != kNoHeight) p->setHeight(height);
                    p->setLinkId(point->id());
                    p->set2DPosition(dragStart_.x, dragStart_.y);
                    line->pointsChanged();
                    point->setPosition2D(dragStart_);
                    // The link is recorded on both sides, the point's id in the line point and the
                    // line's id in the point; later edits have to keep the two in step.
                    point->addLink(line->id());
                }
            } else {
                p->setLinkId(point->id());
                const P2D at = point->position2D();
                p->set2DPosition(at.x, at.y);
                line->pointsChanged();
                point->addLink(line->id());
            }
            linked = true;
        }
    }
    list->clear();
    return linked;
}

// ------------------------------------------------------------ links

void Win2D::openObjectLink() {
    LCGeoObject* object = hovered_.get();
    // An object that is merely under the pointer does not open its link; it has to be selected.
    if (!object || !object->isSelected()) return;
    openGeoObjectLink(object, this);
}

// ------------------------------------------------ map features under the mouse

bool Win2D::poiInfoAt(int x, int y, PoiInfo2D& out) {
    const int id = FeatureManager::instance()->poiAt(x, y);
    if (id == 0) return false;
    // The function passed in fetches the details. It returns false as long as the engine has no
    // record, and poiRequest_ is kept, so that asking again for the same feature continues the
    // same request.
    return poiCache_.details(
        id,
        [this](int featureId, PoiInfo2D& info) {
            SearchEngine* engine = SearchEngine::instance();
            if (!engine) return false;
            // A request for another point is given up.
            if (poiRequest_ != 0 && poiRequestFeature_ != featureId) {
                engine->cancel(poiRequest_);
                poiRequest_ = 0;
            }
            poiRequestFeature_ = featureId;
            FeaturePOIData* record = nullptr;
            if (!engine->poiDetails(poiRequest_, featureId, record) || !record) return false;
            // The request is finished; a number left here would be cancelled when the next feature
            // is asked for.
            poiRequest_ = 0;
            // The record is taken over here and freed on return, after its fields have been copied
            // into info.
            std::unique_ptr<FeaturePOIData> owned(record);
            info.category = poiCategoryName(owned->poiSubType());
            // The name is read in the local 8-bit encoding, the other texts as Latin-1.
            info.name = QString::fromLocal8Bit(owned->name().c_str());
            info.population = owned->population();
            info.city = latin1(owned->vanityCity());
            info.address = latin1(owned->actualAddress());
            info.street = latin1(owned->streetName());
            info.streetNumber = latin1(owned->houseNumber());
            info.phone = latin1(owned->phone());
            info.position = P2D(owned->x(), owned->y());
            return true;
        },
        out);
}

QString Win2D::featureTooltip(int x, int y) {
    FeatureManager* features = FeatureManager::instance();
    int type = 0, wayId = 0;
    std::string reference;
    // Route relations come before points, and points before search marks; the first source with an
    // answer supplies the tip. The result may be empty, in which case hoverFeedback shows nothing.
    if (features->routeRelationAt(x, y, type, wayId, reference)) {
        RouteRelationText text;
        features->routeRelationInfo(wayId, reference, text);
        RouteInfo2D route;
        route.routeType = type;
        route.label = latin1(reference);
        route.name = latin1(text.name);
        route.description = latin1(text.description);
        route.operatorName = latin1(text.operatorName);
        route.start = latin1(text.from);
        route.destination = latin1(text.to);
        route.symbol = latin1(text.symbol);
        return routeTooltip(route);
    }
    PoiInfo2D poi;
    if (poiInfoAt(x, y, poi)) return poiTooltip(poi);
    return SearchMarkManager::instance()->mouseEvent(P2D(x, y));
}

void Win2D::showFeatureBox(int x, int y) {
    PoiInfo2D poi;
    // If the details are not there yet, the press has no effect.
    if (!poiInfoAt(x, y, poi)) return;
    QString boxText, pointText;
    poiBoxTexts(poi, boxText, pointText);
    const int copy = Prompt::choose(Prompt::Information, nullptr, tr("POI-Informationen"), boxText,
                                    {tr("In Textpunkt kopieren"), tr("OK")}, 1, 1);
    // 0 is the first button, the one that copies; any other result ends here.
    if (copy != 0) return;
    // The text point is created only if there is a window to hand it to.
    if (MainWindowAccess* w = objectWindow()) w->addObjectUndoable(makePoiTextPoint(poi, pointText));
}
