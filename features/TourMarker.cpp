/*
 * Loads the street segments of a route relation off the GUI thread, takes them over by queued
 * signal, and joins, ranks, draws and measures them. showRelation notes the wanted id in pendingId
 * and starts a worker. The worker reads the rows under the connection's mutex and emits two heap
 * lists, which slotReady adopts only if the id is still the pending one. Calls that need the
 * segments go through waitForLoad first, which turns the event loop until pendingId is 0. Joining
 * changes the full segments in list, while drawing uses the separate copies in drawList.
 */
#include "features/TourMarker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaType>

#include <memory>

#include "LCGeoObj/ViewHooks.h"
#include "UtilsLib/SQLiteConnection.h"
#include "app/Prompt.h"
#include "app/startup/IdleLoop.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"

// ------------------------------------------------------------------ TMShape

TMShape TMShape::reversed() const {
    TMShape r;
    for (auto it = points_.rbegin(); it != points_.rend(); ++it) r.addPoint(*it);
    r.startId = endId;
    r.endId = startId;
    r.visited = visited;
    return r;
}

// Where the far end of s touches, s is added reversed so that the points run on without a jump.
// With ends 1-2 here and s running 3-2, the second case appends 2-3 and the end becomes 3.
void TMShape::attach(const TMShape& s) {
    if (s.startId == endId) {
        appendShape(s);
        endId = s.endId;
    } else if (s.endId == endId) {
        appendShape(s.reversed());
        endId = s.startId;
    } else if (s.startId == startId) {
        prependShape(s.reversed());
        startId = s.endId;
    } else if (s.endId == startId) {
        prependShape(s);
        startId = s.startId;
    }
}

// ------------------------------------------------------------ TourMarkerData

TourMarkerData::TourMarkerData() = default;

TourMarkerData::~TourMarkerData() { clearLists(); }

void TourMarkerData::clearLists() {
    qDeleteAll(list);
    qDeleteAll(drawList);
    list.clear();
    drawList.clear();
    loaded = false;
}

// Takes ownership of both vectors on either path. A result whose id no longer matches belongs to a
// superseded request and is freed. If the same relation was requested twice, the first result
// resets pendingId, so the second is dropped here too.
void TourMarkerData::slotReady(uint id, QVector<TMShape*>* l, QVector<TMShape*>* d) {
    if (id != 0 && id == pendingId) {
        clearLists();
        list = *l;
        drawList = *d;
        pendingId = 0;
        loaded = true;
        if (manager) manager->setNeedsRedraw(true);
    } else {
        qDeleteAll(*l);
        qDeleteAll(*d);
    }
    delete l;
    delete d;
}

// On success o is removed from the list and deleted, so no pointer to it may be used afterwards.
// On 0 the shapes and the list are unchanged and o stays alive.
std::int64_t TourMarkerData::joinShapes(TMShape* s, TMShape* o) {
    if (!s || !o || s == o) return 0;
    std::int64_t id = 0;
    if (o->startId == s->endId) {
        s->appendShape(*o);
        id = s->endId = o->endId;
    } else if (o->endId == s->endId) {
        const std::int64_t former = o->startId;
        o->reverse();
        s->appendShape(*o);
        id = s->endId = former;
    } else if (o->startId == s->startId) {
        const std::int64_t former = o->endId;
        o->reverse();
        s->prependShape(*o);
        id = s->startId = former;
    } else if (o->endId == s->startId) {
        s->prependShape(*o);
        id = s->startId = o->startId;
    } else {
        return 0;
    }
    list.removeOne(o);
    delete o;
    return id;
}

namespace {

// Removes the entries of this one shape under the id and leaves other shapes at the same node.
// erase returns the following iterator, so the walk survives the removal.
void eraseEntries(std::multimap<std::int64_t, TMShape*>& map, std::int64_t id, const TMShape* shape) {
    auto [a, b] = map.equal_range(id);
    while (a != b) a = a->second == shape ? map.erase(a) : std::next(a);
}

}  // namespace

bool TourMarkerData::joinPass() {
    nodeMap.clear();
    if (list.size() < 2) return false;
    for (TMShape* s : list) {
        // A ring has no open end to join at.
        if (s->startId == s->endId) continue;
        nodeMap.emplace(s->startId, s);
        nodeMap.emplace(s->endId, s);
    }
    bool joined = false;
    // One open end of s: joins across its node while exactly two segments meet there.
    auto joinAt = [&](TMShape* s, bool front) {
        // Ends as well when s has closed into a ring. Example: s 1-2 and o 2-3 meet at node 2,
        // which has two entries; s becomes 1-3, is entered under 3, and the loop goes on from
        // there.
        while (s->startId != s->endId) {
            const std::int64_t id = front ? s->startId : s->endId;
            if (nodeMap.count(id) != 2) break;
            TMShape* o = nullptr;
            for (auto [a, b] = nodeMap.equal_range(id); a != b; ++a)
                if (a->second != s) {
                    o = a->second;
                    break;
                }
            if (!o) break;
            // Must come before joinShapes, which deletes o and with it the ids needed here.
            eraseEntries(nodeMap, o->startId, o);
            eraseEntries(nodeMap, o->endId, o);
            const std::int64_t open = joinShapes(s, o);
            if (!open) {
                Prompt::warning(nullptr, QCoreApplication::translate("TourMarker", "Warnung"),
                                QCoreApplication::translate(
                                    "TourMarker", "Beim Verbinden ist ein fataler Fehler aufgetreten."));
                break;
            }
            // The entry of the node that became interior goes too, so that
            // it can never be counted twice.
            eraseEntries(nodeMap, id, s);
            nodeMap.emplace(open, s);
            joined = true;
        }
    };
    // Runs by index and reads the size anew each time, because joins remove shapes from the list
    // during the loop.
    for (int i = 0; i < list.size(); ++i) {
        TMShape* s = list[i];
        joinAt(s, true);
        joinAt(s, false);
    }
    nodeMap.clear();
    return joined;
}

// The map sorts ascending, so the rank counts from its far end: with 5 shapes, rank 0 advances 4
// steps and rank 1 advances 3. The shape stays owned by the list and is gone after a clear or
// after being joined into another.
TMShape* TourMarkerData::longestSegment(int rank) const {
    const int n = int(list.size());
    if (rank < 0 || rank >= n) return nullptr;
    std::multimap<double, TMShape*> byLength;
    for (TMShape* s : list) byLength.emplace(s->length(), s);
    auto it = byLength.begin();
    std::advance(it, n - 1 - rank);
    return it->second;
}

// --------------------------------------------------------------- TourMarker

TourMarker::TourMarker(FeatureManager* manager) : manager_(manager), data_(new TourMarkerData) {
    data_->manager = manager;
    // The signal is emitted in the worker thread and delivered in the GUI thread; a queued
    // connection can only carry registered argument types.
    qRegisterMetaType<QVector<TMShape*>*>("QVector<TMShape*>*");
    // Integer division gives steps of four levels: 0-3 get width 2, 4-7 get 4, 8-11 get 6 and
    // 12-15 get 8.
    for (int level = 0; level <= 15; ++level) data_->design.setWidth(level, 2 + 2 * (level / 4));
    data_->design.setFillColor(RGBAColor(1, 1, 0, 1));
    data_->design.setBorderColor(RGBAColor(1, 1, 0, 1));
    data_->design.selectLevel(0);
}

TourMarker::~TourMarker() {
    // Has to come first: run() reads marker_, so it must have ended before the pointers are reset
    // below.
    cancelWorkers();
    {
        // Workers still waiting for deletion no longer know their marker.
        std::lock_guard<std::mutex> lock(workersLock_);
        for (TMWorker* w : workers_) w->marker_ = nullptr;
        workers_.clear();
    }
    delete data_;
}

// Leaves pendingId alone, so a load under way still fills the lists when it arrives.
void TourMarker::clear() { data_->clearLists(); }

void TourMarker::showRelation(int relationId) {
    clear();
    if (std::uint32_t(relationId) == data_->pendingId && relationId > 1) return;
    // Ids of 1 or less are never routes: nothing is pending, so no wait can
    // hang on them.
    if (relationId <= 1) {
        data_->pendingId = 0;
        return;
    }
    // Earlier workers keep running; changing the pending id is what makes slotReady discard their
    // results.
    data_->pendingId = std::uint32_t(relationId);
    auto* worker = new TMWorker(this, std::uint32_t(relationId));
    connect(worker, &TMWorker::resultReady, data_, &TourMarkerData::slotReady);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start(QThread::InheritPriority);
}

void TourMarker::draw() {
    if (!data_->loaded || data_->off || data_->drawList.isEmpty()) return;
    StreetShape::applyDesign(&data_->design);
    for (const TMShape* s : data_->drawList) s->draw(&data_->design);
}

// Must run in the thread that receives the queued result. Other events are handled meanwhile, so a
// showRelation call among them extends the wait to the new relation.
void TourMarker::waitForLoad() {
    if (data_->pendingId == 0) return;
    const bool paused = IdleLoop::paused;
    IdleLoop::paused = true;
    setWaitCursor();
    while (data_->pendingId != 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    unsetWaitCursor();
    IdleLoop::paused = paused;
}

void TourMarker::zoomOnTour() {
    waitForLoad();
    if (data_->list.isEmpty()) return;
    BBox2D box;
    for (const TMShape* s : data_->list) box.add(s->bbox());
    const CoordManager* coords = CoordManager::instance();
    const P2D a = coords->subtractOrigin(box.min), b = coords->subtractOrigin(box.max);
    emit zoomRequested(a.x, a.y, b.x, b.y);
}

int TourMarker::segmentCount() {
    waitForLoad();
    return int(data_->list.size());
}

void TourMarker::joinAll() {
    waitForLoad();
    // Every pass that returns true has shortened the list by at least one shape, so the loop ends.
    while (data_->joinPass()) {
    }
}

TMShape* TourMarker::longestSegment(int rank) {
    waitForLoad();
    return data_->longestSegment(rank);
}

std::vector<StreetShape>* TourMarker::longestParts(QProgressDialog* dialog) {
    waitForLoad();
    return data_->longestParts(dialog);
}

void TourMarker::cancelWorkers() {
    std::vector<TMWorker*> running;
    {
        std::lock_guard<std::mutex> lock(workersLock_);
        running.assign(workers_.begin(), workers_.end());
    }
    // Deletion runs in this thread's event loop, so none of them goes away here.
    for (TMWorker* w : running) w->cancel();
    // Waiting starts only after all have been told to cancel, so they wind down side by side.
    for (TMWorker* w : running) {
        w->wait();
        [[maybe_unused]] const bool ended = w->ended_.load(std::memory_order_acquire);
    }
}

int TourMarker::workerCount() const {
    std::lock_guard<std::mutex> lock(workersLock_);
    return int(workers_.size());
}

// ----------------------------------------------------------------- TMWorker

TMWorker::TMWorker(TourMarker* marker, std::uint32_t id) : relationId(id), marker_(marker) {
    std::lock_guard<std::mutex> lock(marker->workersLock_);
    marker->workers_.insert(this);
}

TMWorker::~TMWorker() {
    // Null once the marker is destroyed; its mutex and set no longer exist then.
    if (!marker_) return;
    std::lock_guard<std::mutex> lock(marker_->workersLock_);
    marker_->workers_.erase(this);
}

void TMWorker::run() {
    auto* list = new QVector<TMShape*>;
    auto* drawList = new QVector<TMShape*>;
    SQLiteConnection* db = marker_ && marker_->manager_ ? marker_->manager_->connection() : nullptr;
    if (db && !cancelled_) {
        std::lock_guard<std::recursive_mutex> lock(db->mutex());
        // Declared after the lock, so the statement and the rows are released while the mutex is
        // still held.
        std::unique_ptr<SQLPreparedCommand> q(db->prepare(
            "SELECT s_lat,s_lon,startpoint_id,endpoint_id,VecData FROM FeatureStreet WHERE OSM_Way_ID IN "
            "(SELECT ref FROM RelationMember WHERE relation_Id = ?)"));
        std::unique_ptr<SQLDataSet> rows;
        if (q && q->bindInt64(0, relationId)) rows.reset(q->executeQuery());
        for (; rows && !rows->isEof() && !cancelled_; rows->next(0)) {
            auto* s = new TMShape;
            const int bytes = rows->getBytes(4);
            if (const void* blob = rows->getBlob(4); blob && bytes > 0) s->fromBlob(blob, size_t(bytes));
            s->startId = rows->getInt64(2);
            s->endId = rows->getInt64(3);
            list->append(s);
            // Only the drawn copy is simplified, and it is left out at a length of 8 or less. The
            // full segment stays in list for joining and measuring.
            auto* copy = new TMShape(*s);
            copy->simplify(5);
            if (copy->length() > 8)
                drawList->append(copy);
            else
                delete copy;
        }
    }
    // Always reported, possibly empty: the marker's wait ends on it.
    if (drawList->isEmpty()) {
        // Without anything to draw, the full segments are dropped too, so a route of only tiny
        // segments counts as loaded but empty.
        qDeleteAll(*list);
        list->clear();
    }
    emit resultReady(relationId, list, drawList);
    ended_.store(true, std::memory_order_release);
}
