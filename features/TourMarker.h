#pragma once
// The route marker: shows one OpenStreetMap route relation on the 2D map.
// Marking a relation loads the street segments of its member ways from the
// feature database in a worker thread (TMWorker); the marker keeps them and
// draws simplified copies in yellow on top of the street layer. On request
// it joins the segments where exactly two meet, ranks them by length, and
// finds the longest walkable chain through each connected part.
//
// GUI thread, except TMWorker::run. A worker always reports (an empty result
// counts as loaded), so a wait for a load always ends; cancelWorkers() stops
// and joins the running workers before the database closes.

#include <QObject>
#include <QThread>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "render/streets/StreetDesign.h"
#include "render/streets/StreetShape.h"

class FeatureManager;
class QProgressDialog;

// One street segment of a route, with the node ids of its ends.
class TMShape : public StreetShape {
public:
    TMShape() = default;
    TMShape(const TMShape&) = default;
    TMShape& operator=(const TMShape&) = default;
    ~TMShape() override = default;

    // A copy running the other way (ids swapped).
    TMShape reversed() const;
    // Adds the segment at the end it shares a node id with (the first of:
    // its start at our end, its end at our end, its start at our start, its
    // end at our start); otherwise nothing changes.
    // Node ids as the database holds them: OpenStreetMap ids, 64-bit.
    void attach(const TMShape& segment);

    std::int64_t startId = 0;
    std::int64_t endId = 0;
    bool visited = false;
};

class TourMarkerData : public QObject {
    Q_OBJECT
public:
    TourMarkerData();
    ~TourMarkerData() override;

    // One join pass over the list; whether anything was joined.
    bool joinPass();
    // Joins o into s; the node id of s's new open end, 0 on failure.
    std::int64_t joinShapes(TMShape* s, TMShape* o);
    // The shape with the rank-th greatest length (0 = longest); null
    // outside 0..n-1. Of equal lengths the later shape ranks first.
    TMShape* longestSegment(int rank) const;
    // The longest chain of every connected part longer than 100, simplified;
    // null when cancelled (the caller owns the result).
    std::vector<StreetShape>* longestParts(QProgressDialog* dialog);
    void clearLists();

    QVector<TMShape*> list;
    QVector<TMShape*> drawList;
    StreetDesign design;
    std::uint32_t pendingId = 0;
    bool loaded = false;
    std::multimap<std::int64_t, TMShape*> nodeMap;
    bool off = false;
    FeatureManager* manager = nullptr;  // asked to redraw when a result arrives

public slots:
    void slotReady(uint id, QVector<TMShape*>* list, QVector<TMShape*>* drawlist);
};

class TourMarker : public QObject {
    Q_OBJECT
public:
    explicit TourMarker(FeatureManager* manager);
    ~TourMarker() override;

    // Marks a relation; 0 or 1 clears the marking.
    void showRelation(int relationId);
    void clear();
    void setSuppressed(bool off) { data_->off = off; }
    void selectLevel(int level) { data_->design.selectLevel(level); }
    void draw();
    // Waits, then asks the 2D view to show the whole relation (zoomRequested).
    void zoomOnTour();
    void waitForLoad();
    int segmentCount();
    void joinAll();
    TMShape* longestSegment(int rank);
    std::vector<StreetShape>* longestParts(QProgressDialog* dialog);

    // Stops every running worker and waits for it (before the database
    // closes); their results still arrive, empty.
    void cancelWorkers();
    // Workers started and not yet deleted (tests).
    int workerCount() const;

    TourMarkerData* data() const { return data_; }
    FeatureManager* manager() const { return manager_; }

signals:
    // The 2D view should show this rectangle (local 2D coordinates).
    void zoomRequested(double x1, double y1, double x2, double y2);

private:
    friend class TMWorker;
    FeatureManager* manager_;
    TourMarkerData* data_;
    mutable std::mutex workersLock_;
    std::set<class TMWorker*> workers_;
};

class TMWorker : public QThread {
    Q_OBJECT
public:
    TMWorker(TourMarker* marker, std::uint32_t relationId);
    ~TMWorker() override;
    void cancel() { cancelled_ = true; }

    std::uint32_t relationId;

signals:
    void resultReady(uint id, QVector<TMShape*>* list, QVector<TMShape*>* drawlist);

protected:
    void run() override;

private:
    friend class TourMarker;
    TourMarker* marker_;
    std::atomic<bool> cancelled_{false};
    // Set last by run(): a wait for the thread reads it, so the worker's
    // reads of the connection are ordered before what the waiter does next
    // (QThread's own wait is not seen by the thread checks).
    std::atomic<bool> ended_{false};
};
