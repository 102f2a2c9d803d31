// The point edits of a line, its marks and selection, bridges, the links of
// its points to point objects, and the undoable forms of the edits.

#include "LCGeoObj/Commands.h"
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ObjectContainer.h"
#include "LCGeoObj/Path.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>

namespace {

QString trPath(const char* text) { return QCoreApplication::translate("Path", text); }

}  // namespace

// The bridges are measured again on each update, because their ends take the terrain height at
// wherever the points now lie.
void Path::update() {
    changeCounter_ += 2;
    updateBridgeHeights();
}

// --- Points ----------------------------------------------------------------------------------

int Path::addPoint(const PathPoint& point, bool noUpdate) {
    // With noUpdate only the point and the modified flag are set, which spares a bulk load the
    // bridge pass for each point; the caller then has to do that once at the end.
    points_.push_back(std::make_unique<LinkedPathPoint>(point));
    const int index = pointCount() - 1;
    setModified(true);
    if (!noUpdate) {
        notifyPointChanged(-1);
        // Shown at once; the next rebuild cuts the line anew.
        extendSegments();
        update();
    }
    return index;
}

int Path::insertPointAt(int index, const PathPoint& point) {
    index = std::clamp(index, 0, pointCount());
    auto p = std::make_unique<LinkedPathPoint>(point);
    // Read before the insertion, while points index - 1 and index are still neighbours. Between
    // modes 3 and 4 the new point gets 1, which gives 3, 1, 4; at the very start or end it gets 0.
    p->setBridgeMode(isBridgeSegment(index) ? 1 : 0);
    points_.insert(points_.begin() + index, std::move(p));
    // Keeps the same point selected when something is put at or before it: selected 2 with an
    // insertion at 2 becomes 3. The marks of other points are lost then.
    if (selected_ >= index) setSelectedPoint(selected_ + 1, true);
    setModified(true);
    update();
    notifyPointChanged(-1);
    return index;
}

int Path::insertPointAfter(int index, const PathPoint& point, bool noUpdate) {
    const int at = std::clamp(index + 1, 0, pointCount());
    auto p = std::make_unique<LinkedPathPoint>(point);
    p->setBridgeMode(isBridgeSegment(at) ? 1 : 0);
    points_.insert(points_.begin() + at, std::move(p));
    if (index < selected_) setSelectedPoint(selected_ + 1, true);
    setModified(true);
    if (!noUpdate) update();
    notifyPointChanged(-1);
    return at;
}

int Path::insertPointsAfter(int index, const std::vector<PathPoint>& points, bool noUpdate) {
    const int at = std::clamp(index + 1, 0, pointCount());
    if (points.empty()) return at;
    // Every new point lies in the segment the first one would lie in.
    const int mode = isBridgeSegment(at) ? 1 : 0;
    std::vector<std::unique_ptr<LinkedPathPoint>> made;
    made.reserve(points.size());
    for (const PathPoint& point : points) {
        made.push_back(std::make_unique<LinkedPathPoint>(point));
        made.back()->setBridgeMode(mode);
    }
    points_.insert(points_.begin() + at, std::make_move_iterator(made.begin()),
                   std::make_move_iterator(made.end()));
    if (index < selected_) setSelectedPoint(selected_ + static_cast<int>(points.size()), true);
    setModified(true);
    if (!noUpdate) update();
    notifyPointChanged(-1);
    return at;
}

int Path::replacePoint(int index, PathPoint* point) {
    // Takes ownership before the checks, so the point passed in is deleted on every way out, also
    // when the index is invalid.
    std::unique_ptr<PathPoint> owned(point);
    if (!owned || !validIndex(index)) return -1;
    auto p = std::make_unique<LinkedPathPoint>(*owned);
    p->setHeight(0.0);
    p->setHasHeight(false);
    points_[static_cast<size_t>(index)] = std::move(p);
    setModified(true);
    update();
    notifyPointChanged(-1);
    return index;
}

// For batches: neither the counter nor the bridge heights follow, so the caller must finish with
// pointsChanged, as the split of a line does.
void Path::removePointNoUpdate(int index) {
    if (!validIndex(index)) return;
    const int mode = bridgeModeAt(index);
    // Comes before the erase, because clearBridgeAt finds the rest of the bridge by walking from
    // this index. An inner point of mode 1 can go without it, since both ends of its bridge
    // remain.
    if (mode == 2 || mode == 3 || mode == 4) clearBridgeAt(index);
    points_.erase(points_.begin() + index);
    setModified(true);
    if (index == selected_)
        setSelectedPoint(-1, true);
    else if (index < selected_)
        setSelectedPoint(selected_ - 1, true);
}

void Path::removePoint(int index) {
    if (!validIndex(index)) return;
    const int mode = bridgeModeAt(index);
    if (mode == 2 || mode == 3 || mode == 4) clearBridgeAt(index);
    points_.erase(points_.begin() + index);
    setModified(true);
    update();
    if (index == selected_)
        setSelectedPoint(-1, true);
    else if (index < selected_)
        setSelectedPoint(selected_ - 1, true);
    notifyPointChanged(-1);
}

void Path::pointsChanged() {
    update();
    notifyPointChanged(-1);
}

void Path::removeAllPoints() {
    clearPoints();
    setModified(true);
    update();
    notifyPointChanged(-1);
}

void Path::removeMarkedPoints() {
    int firstRemoved = -1;
    // i moves on only past unmarked points: after an erase the next point has slid into the same
    // index and must be looked at too.
    for (int i = 0; i < pointCount();) {
        if (!points_[static_cast<size_t>(i)]->isMarked()) {
            ++i;
            continue;
        }
        // The point before the first gap is selected at the end: removing 2 and 3 selects 1, and
        // removing 0 selects none.
        if (firstRemoved < 0) firstRemoved = i;
        removeBridgeAt(i);
        points_.erase(points_.begin() + i);
    }
    setModified(true);
    update();
    // Nothing removed leaves no selection either.
    const int s = std::max(firstRemoved - 1, -1);
    if (s >= 0) points_[static_cast<size_t>(s)]->setMarked(true);
    setSelectedPoint(s, true);
    notifyPointChanged(-1);
}

void Path::clearHeights() {
    for (auto& p : points_) {
        p->setHeight(0.0);
        p->setHasHeight(false);
    }
    notifyPointChanged(-1);
}

void Path::movePoint(int index, double x, double y) {
    if (!validIndex(index)) return;
    points_[static_cast<size_t>(index)]->set2DPosition(x, y);
    setModified(true);
    update();
    notifyPointChanged(index);
}

void Path::movePointBy(const V2D& offset) {
    int moved = 0;
    int last = -1;
    for (int i = 0; i < pointCount(); ++i) {
        LinkedPathPoint* p = points_[static_cast<size_t>(i)].get();
        if (!p->isMarked()) continue;
        const P2D q = p->get2DPosition() + offset;
        p->set2DPosition(q.x, q.y);
        const int mode = p->bridgeMode();
        if (mode == 2 || mode == 3 || mode == 4) updateBridgeAround(i);
        ++moved;
        last = i;
    }
    setModified(true);
    update();
    // One moved point is reported by its index, several as -1 and none as -2.
    notifyPointChanged(moved == 1 ? last : moved > 1 ? -1 : -2);
}

void Path::reverse() {
    std::reverse(points_.begin(), points_.end());
    // In the reversed order the start of a bridge comes last, so each point's bridge end has to be
    // swapped as well.
    for (auto& p : points_) p->swapBridgeEnd();
    // Keeps the same point selected: 1 of 5 points becomes 5 - 1 - 1 = 3.
    if (validIndex(selected_)) selected_ = pointCount() - 1 - selected_;
    setModified(true);
    update();
}

// Both lines must have an end point selected; these two are where they join. The checks come
// before any change, so false leaves both lines as they were, while after true the other line has
// been deleted and its pointer is dead.
bool Path::append(Path* other) {
    if (!other || other == this) return false;
    const int e = selected_;
    const int f = other->selectedPoint();
    const int last = pointCount() - 1;
    const int otherLast = other->pointCount() - 1;
    if (!((e == 0 || e == last) && e >= 0)) return false;
    if (!((f == 0 || f == otherLast) && f >= 0)) return false;
    // This line's end point gives way to the other's. With 4 points here and 3 selected, 3 points
    // there and 0 selected, points 0 to 2 stay, the other's 0 to 2 follow as 3 to 5, and 3 is
    // selected.
    removePoint(e);
    int newSelected = 0;
    const int n = other->pointCount();
    if (e != 0) {
        if (f == 0)
            for (int i = 0; i < n; ++i) addPoint(*other->point(i));
        else
            for (int i = n - 1; i >= 0; --i) addPoint(*other->point(i));
        newSelected = e;
    } else {
        if (f == 0)
            for (int i = 0; i < n; ++i)
                points_.insert(points_.begin(), std::make_unique<LinkedPathPoint>(*other->point(i)));
        else
            for (int i = n - 1; i >= 0; --i)
                points_.insert(points_.begin(), std::make_unique<LinkedPathPoint>(*other->point(i)));
        newSelected = n;
    }
    setSelected(true);
    setSelectedPoint(newSelected, true);
    setModified(true);
    changeCounter_ += 2;
    updateBridgeHeights();
    GeoObjectManager* gom = GeoObjectManager::instance();
    gom->removeObject(other);
    delete other;
    emit gom->sigObjectListChanged();
    emit gom->sigSelectionChanged();
    return true;
}

void Path::changePathDrawType(int kind) {
    if (kind == kind_) return;
    GeoObjectManager* gom = GeoObjectManager::instance();
    ObjectContainer* folder = parent();
    int index = folder ? folder->indexOfChild(this) : gom->indexOf(this);
    if (folder && index < 0) folder = nullptr;
    removeDrawables();
    const bool held = gom->removeObject(this) != nullptr;
    kind_ = kind;
    setModified(true);
    if (held) gom->insertObject(this, std::max(index, 0), folder);
    setModified(true);
    changeCounter_ += 2;
    updateBridgeHeights();
}

// --- Marks and selection ----------------------------------------------------------------------

void Path::setSelectedPoint(int i, bool clearOthers) {
    if (clearOthers) clearMarks();
    // Set after clearMarks, which resets it to -1. Any value is kept, but only a valid index marks
    // a point; -1 stands for no selection.
    selected_ = i;
    if (validIndex(i)) points_[static_cast<size_t>(i)]->setMarked(true);
    notifyPointChanged(i);
}

void Path::clearMarks() {
    selected_ = -1;
    for (auto& p : points_) p->setMarked(false);
    notifyPointChanged(-1);
}

void Path::markAllPoints() {
    for (auto& p : points_) p->setMarked(true);
    if (selected_ == -1 && !points_.empty()) selected_ = 0;
    setModified(true);
    update();
}

void Path::toggleMark(int i) {
    if (!validIndex(i)) return;
    LinkedPathPoint* p = points_[static_cast<size_t>(i)].get();
    if (p->isMarked()) {
        p->setMarked(false);
        if (i == selected_) {
            // The selection passes to the first point still marked: with 1, 3 and 5 marked and 3
            // selected, toggling 3 selects 1.
            selected_ = -1;
            for (int k = 0; k < pointCount(); ++k)
                if (points_[static_cast<size_t>(k)]->isMarked()) {
                    selected_ = k;
                    break;
                }
        }
    } else {
        p->setMarked(true);
        selected_ = i;
    }
    notifyPointChanged(i);
}

void Path::markRange(int a, int b) {
    // The ends may come in either order: 5 and 2 mark points 2 to 5 and select 5. Marks outside
    // the range stay, except when both ends are equal, which makes a plain selection and clears
    // the rest.
    int lo = std::min(a, b);
    int hi = std::max(a, b);
    if (lo == hi) {
        setSelectedPoint(lo, true);
        return;
    }
    for (int i = std::max(lo, 0); i <= hi && i < pointCount(); ++i)
        points_[static_cast<size_t>(i)]->setMarked(true);
    selected_ = hi;
    notifyPointChanged(-1);
}

bool Path::isPointMarked(int i) const {
    // The selected point counts as marked even when its own flag is off; markedPointCount looks at
    // the flags alone.
    return i == selected_ || (validIndex(i) && points_[static_cast<size_t>(i)]->isMarked());
}

int Path::markedPointCount() const {
    // Counted every time: marks change without the path being modified, so
    // a count kept from an earlier call could be stale.
    markedCount_ = static_cast<int>(
        std::count_if(points_.begin(), points_.end(), [](const auto& p) { return p->isMarked(); }));
    return markedCount_;
}

void Path::notifyPointChanged(int i) {
    GeoObjectManager::instance()->notifyPathPointChanged(i);
    profileDirty_ = true;
}

// --- Bridges ---------------------------------------------------------------------------------------------

bool Path::setBridge() {
    // The bridge starts at the first marked point that has a successor and ends where the next run
    // of marks ends. Marks on 1 and 4 give a bridge from 1 to 4, as do marks on 1, 2, 3 and 4;
    // with 1, 3 and 5 it runs from 1 to 3 and 5 is ignored.
    const int n = pointCount();
    int start = -1;
    for (int i = 0; i + 1 < n; ++i)
        if (isPointMarked(i)) {
            start = i;
            break;
        }
    if (start < 0) return false;
    int end = -1;
    for (int j = start + 1; j < n; ++j) {
        if (!isPointMarked(j)) continue;
        if (j == n - 1 || !isPointMarked(j + 1)) {
            end = j;
            break;
        }
    }
    if (end < 0) return false;
    const int startMode = bridgeModeAt(start);
    const int endMode = bridgeModeAt(end);
    // A new bridge may begin where another ends and end where another begins. No mode is written
    // until all the checks have passed, so a refusal leaves them untouched.
    if (startMode != 0 && startMode != 4) return false;
    if (endMode != 0 && endMode != 3) return false;
    for (int i = start + 1; i < end; ++i)
        if (bridgeModeAt(i) != 0) return false;
    // Mode 3 is a start, 4 an end, 1 an inner point and 2 a point shared by two bridges. With 3,
    // 1, 4 on points 0 to 2, a new bridge from 2 to 4 gives 3, 1, 2, 1, 4.
    setBridgeModeAt(start, startMode == 0 ? 3 : 2);
    setBridgeModeAt(end, endMode == 0 ? 4 : 2);
    for (int i = start + 1; i < end; ++i) setBridgeModeAt(i, 1);
    // The modes must be in place first, because the interpolation passes over points of mode 0.
    interpolateBridgeHeights(start, end);
    // A bridge is the user's work like any other edit: the project must
    // know it changed.
    setModified(true);
    changeCounter_ += 2;
    updateBridgeHeights();
    return true;
}

bool Path::deleteBridges() {
    if (markedPointCount() == 0) return false;
    for (int i = 0; i < pointCount(); ++i)
        if (points_[static_cast<size_t>(i)]->isMarked() && bridgeModeAt(i) != 0) clearBridgeAt(i);
    setModified(true);
    changeCounter_ += 2;
    updateBridgeHeights();
    return true;
}

// Clears the bridge through point i, or both when it is a shared point. Point i must have a mode
// other than 0: for a free point the walks would run on into the bridges beside it.
void Path::clearBridgeAt(int i) {
    if (!validIndex(i)) return;
    const int mode = bridgeModeAt(i);
    // Walks backwards unless i is a start, and stops at the start of the bridge. A shared point
    // found there still ends the bridge before it and so becomes 4.
    if (mode != 3) {
        for (int k = i - 1; k >= 0; --k) {
            const int m = bridgeModeAt(k);
            if (m == 1) {
                setBridgeModeAt(k, 0);
            } else if (m == 3) {
                setBridgeModeAt(k, 0);
                break;
            } else if (m == 2) {
                setBridgeModeAt(k, 4);
                break;
            }
        }
    }
    // The mirror image: a shared point ahead still starts the next bridge and becomes 3. Clearing
    // point 1 of 3, 1, 2, 1, 4 gives 0, 0, 3, 1, 4.
    if (mode != 4) {
        for (int k = i + 1; k < pointCount(); ++k) {
            const int m = bridgeModeAt(k);
            if (m == 1) {
                setBridgeModeAt(k, 0);
            } else if (m == 4) {
                setBridgeModeAt(k, 0);
                break;
            } else if (m == 2) {
                setBridgeModeAt(k, 3);
                break;
            }
        }
    }
    setBridgeModeAt(i, 0);
}

void Path::removeBridgeAt(int i) {
    if (bridgeModeAt(i) != 2) return;
    const int n = pointCount();
    int k = i + 1;
    while (k < n && bridgeModeAt(k) == 1) setBridgeModeAt(k++, 0);
    if (k < n && bridgeModeAt(k) == 2 && (k + 1 >= n || bridgeModeAt(k + 1) == 0)) setBridgeModeAt(k, 0);
    k = i - 1;
    while (k >= 0 && bridgeModeAt(k) == 1) setBridgeModeAt(k--, 0);
    if (k >= 0 && bridgeModeAt(k) == 2 && (k - 1 < 0 || bridgeModeAt(k - 1) == 0)) setBridgeModeAt(k, 0);
}

bool Path::isBridgeSegment(int i) const {
    // A point inserted at the end (i equal to the count) or before the first
    // one is never inside a bridge.
    if (i <= 0 || i >= pointCount()) return false;
    return bridgeModeAt(i - 1) != 0 && bridgeModeAt(i) != 0;
}

// Lays an even slope over the travelled length between the terrain heights of a and b. With
// heights 100 and 130 and segments of 10 and 20, the point between gets 100 + 30 * 10 / 30 = 110.
// The terrain under the inner points plays no part.
void Path::interpolateBridgeHeights(int a, int b) {
    if (!validIndex(a) || !validIndex(b) || a > b) return;
    LinkedPathPoint* pa = points_[static_cast<size_t>(a)].get();
    LinkedPathPoint* pb = points_[static_cast<size_t>(b)].get();
    const double ha = geo::terrainHeight(pa->getModelPosition());
    const double hb = geo::terrainHeight(pb->getModelPosition());
    pa->setBridgeHeight(ha);
    pb->setBridgeHeight(hb);
    double total = 0.0;
    for (int j = a; j < b; ++j) total += distance(pointPosition(j), pointPosition(j + 1));
    double d = 0.0;
    for (int j = a; j < b; ++j) {
        d += distance(pointPosition(j), pointPosition(j + 1));
        LinkedPathPoint* p = points_[static_cast<size_t>(j + 1)].get();
        if (p->bridgeMode() == 0) continue;
        // A bridge whose points all coincide keeps the start's height inside.
        if (total > 0.0)
            p->setBridgeHeight(ha + (hb - ha) * d / total);
        else if (j + 1 != b)
            p->setBridgeHeight(ha);
    }
}

void Path::updateBridgeAround(int i) {
    if (bridgeModeAt(i) == 0) return;
    int n = -1;
    for (int k = i - 1; k >= 0; --k)
        if (bridgeModeAt(k) != 1) {
            n = k;
            break;
        }
    int m = -1;
    for (int k = i + 1; k < pointCount(); ++k)
        if (bridgeModeAt(k) != 1) {
            m = k;
            break;
        }
    if (n >= 0) interpolateBridgeHeights(n, i);
    if (m >= 0) interpolateBridgeHeights(i, m);
}

void Path::updateBridgeHeights() {
    int start = -1;
    int end = -1;
    for (int i = 0; i < pointCount(); ++i) {
        const int mode = bridgeModeAt(i);
        if (mode == 4 || mode == 2) end = i;
        if (mode == 3) start = i;
        if (start >= 0 && end >= 0) {
            if (start < end) interpolateBridgeHeights(start, end);
            // A shared point closes one bridge and opens the next: 3, 1, 2, 1, 4 is interpolated
            // from 0 to 2, then from 2 to 4.
            start = mode == 2 ? i : -1;
            end = -1;
        }
    }
}

// --- Linked points
// -------------------------------------------------------------------------------------------

int Path::moveLinkedPoints2D(LCGUID linkId, double x, double y) {
    int moved = 0;
    for (auto& p : points_) {
        // The flag is asked first, so a point without a link cannot match, whatever its id holds.
        // Several points may share a link, and all of them move.
        if (!p->hasLinkId() || p->linkId() != linkId) continue;
        p->set2DPosition(x, y);
        setModified(true);
        update();
        ++moved;
    }
    return moved;
}

int Path::moveLinkedPoints(LCGUID linkId, double lon, double lat) {
    int moved = 0;
    for (auto& p : points_) {
        if (!p->hasLinkId() || p->linkId() != linkId) continue;
        p->setGeoPosition(lon, lat);
        setModified(true);
        update();
        ++moved;
    }
    return moved;
}

void Path::unlinkPoints(LCGUID linkId) {
    for (auto& p : points_) {
        if (!p->hasLinkId() || p->linkId() != linkId) continue;
        p->clearLinkId();
        setModified(true);
        update();
    }
}

void Path::updateLinkedPOIs() {
    GeoObjectManager* gom = GeoObjectManager::instance();
    for (const auto& p : points_)
        if (p->hasLinkId())
            if (LCGeoObject* o = gom->findObjectById(p->linkId())) o->addLink(id());
}

// Fills the list that linkedPointIndex and, through it, linkedPoint and linkIdAt read. It holds
// plain indexes, so it has to be collected again after points were inserted or removed.
int Path::collectLinkedPoints() {
    linkedPointIndexes_.clear();
    for (int i = 0; i < pointCount(); ++i)
        if (points_[static_cast<size_t>(i)]->hasLinkId()) linkedPointIndexes_.push_back(i);
    return static_cast<int>(linkedPointIndexes_.size());
}

int Path::linkedPointIndex(int n) const {
    if (n < 0 || n >= static_cast<int>(linkedPointIndexes_.size())) return -1;
    return linkedPointIndexes_[static_cast<size_t>(n)];
}

LinkedPathPoint* Path::linkedPoint(int n) const { return point(linkedPointIndex(n)); }

LCGUID Path::linkIdAt(int n) const {
    const LinkedPathPoint* p = linkedPoint(n);
    return p ? p->linkId() : 0;
}

// --- Undoable forms
// ----------------------------------------------------------------------------------------------

void Path::runEdit(int kind, const QString& text) { openRun<CmdPathChanged>(this, kind, text); }

template <typename Apply>
void Path::snapshotEdit(const QString& text, bool after, Apply apply) {
    // Ends any running series of small changes, so the next one opens a command of its own.
    setLastChangeKind(kNoRun);
    auto* cmd = new CmdPathChanged(text);
    cmd->setBefore(createMemento());
    apply();
    if (after) cmd->setAfter(createMemento());
    pushFor(cmd, this);
}

QString Path::pointEditText(const char* lineText, const char* areaText) const {
    if (kind_ == kLine) return name() + trPath(lineText);
    if (kind_ == kArea) return name() + trPath(areaText);
    return QString();
}

void Path::setMarkingColorUndoable(int view, const RGBAColor& c) {
    snapshotEdit(trPath("%1: Markierungsfarbe verändert").arg(name()), true,
                 [&] { setMarkingColor(view, c); });
}

void Path::setPointColorUndoable(int view, const RGBAColor& c) {
    snapshotEdit(trPath("%1: Punktfarbe verändert").arg(name()), true, [&] { setPointColor(view, c); });
}

void Path::setPathColorUndoable(int view, const RGBAColor& c) {
    snapshotEdit(trPath("%1: Linienfarbe verändert").arg(name()), true, [&] { setPathColor(view, c); });
}

void Path::setAlphaUndoable(int view, float a) {
    // The first change of a run opens one command and later ones only set the value, so dragging
    // from 1.0 over 0.9 to 0.8 in one run is a single undo step.
    if (!continuesRun(kRunAlpha)) runEdit(kRunAlpha, trPath("%1: Transparenz geändert").arg(name()));
    setAlpha(view, a);
}

void Path::setNameUndoable(const QString& n) {
    // The text is made before the name changes and so shows the old one.
    if (!continuesRun(kRunName)) runEdit(kRunName, trPath("%1: Name geändert").arg(name()));
    setName(n);
}

void Path::setLinkUndoable(const QString& l) {
    if (!continuesRun(kRunLink)) runEdit(kRunLink, trPath("%1: Link geändert").arg(name()));
    setLink(l);
}

void Path::setPathWidthFactorUndoable(double factor) {
    if (!continuesRun(kRunWidth)) runEdit(kRunWidth, trPath("%1: Linienbreite geändert").arg(name()));
    setPathWidthFactor(factor);
}

int Path::insertPointAtUndoable(int index, const PathPoint& point) {
    int result = -1;
    snapshotEdit(pointEditText(": Linienpunkt hinzugefügt", ": Flächenpunkt hinzugefügt"), false,
                 [&] { result = insertPointAt(index, point); });
    return result;
}

int Path::insertPointAfterUndoable(int index, const PathPoint& point) {
    int result = -1;
    snapshotEdit(pointEditText(": Linienpunkt hinzugefügt", ": Flächenpunkt hinzugefügt"), false,
                 [&] { result = insertPointAfter(index, point, false); });
    return result;
}

bool Path::addPointUndoable(const PathPoint& point) {
    int result = -1;
    snapshotEdit(pointEditText(": Linienpunkt hinzugefügt", ": Flächenpunkt hinzugefügt"), false,
                 [&] { result = addPoint(point, false); });
    return result != 0;
}

void Path::removePointUndoable(int index) {
    snapshotEdit(pointEditText(": Linienpunkt entfernt", ": Flächenpunkt entfernt"), false,
                 [&] { removePoint(index); });
}

void Path::removeMarkedPointsUndoable() {
    snapshotEdit(pointEditText(": Linienpunkte entfernt", ": Flächenpunkte entfernt"), false,
                 [&] { removeMarkedPoints(); });
}

void Path::clearHeightsUndoable() {
    snapshotEdit(trPath("%1: GPS-Höhendaten gelöscht").arg(name()), false, [&] { clearHeights(); });
}

void Path::movePointUndoable(int index, double x, double y) {
    // A run belongs to one point: moving point 3 again and again is one step, turning to point 4
    // opens another.
    if (!continuesRun(kRunMove) || index != lastMovedPoint_)
        runEdit(kRunMove, trPath("%1: Punktposition verändert").arg(name()));
    lastMovedPoint_ = index;
    movePoint(index, x, y);
}

void Path::movePointByUndoable(double dx, double dy, int key) {
    // key stands in for the point index here and is kept in the same field; a different key opens
    // a new step.
    if (!continuesRun(kRunMove) || key != lastMovedPoint_)
        runEdit(kRunMove, name() + trPath(": Punktposition verändert"));
    lastMovedPoint_ = key;
    movePointBy(V2D(dx, dy));
}

void Path::reverseUndoable() {
    snapshotEdit(trPath("%1: Linie umgekehrt").arg(name()), false, [&] { reverse(); });
}

// For callers that make the change themselves. They must call this first, since the state is taken
// at once.
void Path::pushUndoSnapshot(const QString& suffix) {
    setLastChangeKind(kNoRun);
    auto* cmd = new CmdPathChanged(name() + suffix);
    cmd->setBefore(createMemento());
    pushFor(cmd, this);
}

bool Path::joinUndoable(Path* other) {
    GeoObjectManager* gom = GeoObjectManager::instance();
    // The memento is the manager's, because append deletes the other line and a memento of this
    // line alone could not bring it back.
    auto* cmd = new CmdGomChanged(QCoreApplication::translate("Objektfenster", "Linie zusammengefügt"));
    cmd->setBefore(gom->createMemento());
    pushUndoCommand(cmd);
    return append(other);
}
