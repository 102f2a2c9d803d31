#pragma once
// RoutingEngine: the controller of the one route the user edits at a time.
// It keeps the route points (start, via points, destination), the routing
// parameters and the routed line the route is written into. A route is made
// of segments, one between each two neighbouring points, computed one by one
// by the offline router (or the online service when the product has no
// feature database) and kept with their start point, so that an edit
// recomputes only the segments it touched.
//
// Coordinates: route points and segments are grid metres; the routed line
// and its route points are 2D-model positions (origin subtracted).
//
// Threads: every operation runs on the GUI thread. While a local segment is
// computed the router searches on its own thread and the GUI thread waits in
// a loop that processes events every 5 ms and posts a progress event (type
// 1103) to the receiver at most every 100 ms.

#include <QEvent>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "geometry/core/Points.h"
#include "routing/RoutingLite.h"

class FeatureManager;
class LCEvent;
class LCHttpResponse;
class Path;
class POI;
class QObject;

// One route point as the controller keeps it.
class RoutePoint {
public:
    bool incomingValid = false;  // the segment ending here is up to date
    bool outgoingValid = false;  // the segment starting here is up to date
    std::vector<P2D> segment;    // to the next point, grid metres
    std::string name;            // 8-bit
    std::int32_t kind = 0;       // 1 start, 2 destination, 3 via point
    double segmentLength = 0.0;  // metres
    bool nameByUser = false;
    P2D position{0.0, 0.0};     // grid metres, where the user put it
    P2D geoPosition{0.0, 0.0};  // longitude, latitude of position

    void set2DPosition(const P2D& grid);
    P2D position2D() const { return position; }
    // After the map projection changed.
    void update2DFromGeo();
};

// Progress of a computation, posted to the receiver (which owns it).
class RoutingEngineEvent : public QEvent {
public:
    static constexpr int kType = 1103;
    RoutingEngineEvent(std::int32_t kind, double value1 = 0.0, double value2 = 0.0,
                       std::int32_t queryCount = 0, std::int32_t nodeCount = 0, std::int32_t segmentIndex = 0,
                       std::int32_t segmentCount = 0);

    double value1;
    double value2;
    std::int32_t queryCount;
    std::int32_t nodeCount;
    std::int32_t segmentIndex;
    std::int32_t segmentCount;
    // 2 computation begins, 3 a segment is computed, 0 progress, 1 ended.
    std::int32_t kind;
};

struct RoutingParameterValueInfo {
    std::int32_t value = 0;
    std::string name;
    std::string description;
};

struct RoutingParameterInfo {
    std::string column;
    std::string dataType;
    std::string displayName;
    std::string description;
    std::vector<RoutingParameterValueInfo> values;
};

// The busy indicator the online computation shows while it waits for an
// answer (a modal progress dialog in the program); made by the factory the
// windows install, none without one.
class RoutingProgress {
public:
    virtual ~RoutingProgress() = default;
    // The user asked to cancel.
    virtual bool wasCancelled() = 0;
};

class RoutingEngine {
public:
    // The controller of the program over FeatureManager::instance(), made on
    // first use in the GUI thread and never destroyed.
    static RoutingEngine* instance();

    // A controller of its own over a feature manager (tests).
    explicit RoutingEngine(FeatureManager* features);
    virtual ~RoutingEngine();
    RoutingEngine(const RoutingEngine&) = delete;
    RoutingEngine& operator=(const RoutingEngine&) = delete;

    // --- Life ---------------------------------------------------------------
    void setReceiver(QObject* receiver) { receiver_ = receiver; }
    void setMarkerPath(const QString& folder) { markerFolder = folder; }
    // Where a flag picture stands on its point, in halves of the picture's
    // width and height from its centre (the product's marker offset): every
    // flag of the routing and of finished routed lines takes it.
    void setMarkerOffset(const V2D& offset);
    void setUseStreetType(bool on) { router_->setSubnetFilter(on); }
    void initLocalRouting();
    // Lets the router hold nothing of the feature database while the feature
    // manager closes and reopens it. A computation in progress is cancelled
    // first: its route search has ended and its thread is joined on return,
    // and the waiting computation ends without writing.
    void setDatabaseSchema();
    // After a product switch: local routing anew, markers with the new
    // product's pictures, the edited route dropped.
    void reload();
    // The reload and the schema take-over on the feature manager's hooks.
    void installServiceHooks();
    bool hasLocalRoutingData() const;
    bool isOnlineOnly() const { return !hasLocalRoutingData(); }

    // --- Parameters ---------------------------------------------------------
    std::vector<RoutingParameterInfo> parameterDescriptions() const;
    void clearParameters() { parameters.clear(); }
    void setParameter(const std::string& name, std::int32_t value) { parameters[name] = value; }
    void setHeuristicWeight(double weight) { router_->heuristicWeight() = weight; }

    // --- Route --------------------------------------------------------------
    int pointCount() const { return int(points.size()); }
    RoutePoint* point(int i);
    void computeRoute();
    void rerouteAll();
    void cancel();
    void loadFromPath(Path* path);
    void writeRouteToPath();
    void clearPoints() { clearRoute(); }
    void clearRoute();
    void clearRouteAndPath();
    // --- Route points (positions in grid metres, indices from 0) ------------
    void setStartPoint(const P2D& p);
    void setEndPoint(const P2D& p);
    void addIntermediatePoint(int index, const P2D& p);
    void removePoint(int index);
    void movePointTo(int index, const P2D& p);
    void movePoint(int index, int offset);
    void setPointName(int index, const std::string& name, bool byUser);
    // Where a new via point at p goes (for addIntermediatePoint).
    int bestInsertIndex(const P2D& p) const;
    // The nearest address within 1000 m (8-bit), empty without one.
    std::string getNameForPoint(const P2D& p) const;

    // --- Flag markers -------------------------------------------------------
    void createFlagPois();
    // The route points' kinds and their markers after an edit.
    void updateFlagPois();
    // Makes the numbered via-point picture unless it exists; the folder must
    // be one folder directly below the common application-data folder.
    bool makeNumberedFlagIcon(const QString& folder, const QString& file, int number);
    // The visible marker whose 2D drawable this is, or null.
    POI* flagPoiForObject(const void* drawable) const;
    std::vector<POI*> selectedFlagPois() const;
    std::vector<POI*> flagPois() const;
    void deselectFlagPois();
    void onFlagPoiMoved();
    void removeSelectedPoint();

    // --- Online routing (no feature database) -------------------------------
    void setProgressFactory(std::function<std::unique_ptr<RoutingProgress>()> factory) {
        progressFactory_ = std::move(factory);
    }
    // The way back from a request's thread (routing/OnlineChannel.h).
    struct OnlineChannel;
    // Answers that came for a request no longer waited for, and were dropped.
    int droppedAnswers() const { return droppedAnswers_; }

    bool isBusy() const { return busy.load(std::memory_order_acquire); }
    bool noRoute() const { return noRouteFound; }
    Path* path() const { return routePath; }
    RoutingLite& router() { return *router_; }

    // --- State (read by the panel and the options) --------------------------
    QString markerFolder;
    bool cancelRequested = false;
    std::atomic<bool> busy{false};
    bool noRouteFound = false;
    std::map<std::string, std::int32_t> parameters;
    std::vector<RoutePoint> points;
    Path* routePath = nullptr;
    double markerSize = 1.05;
    V2D markerOffset{0.0, 0.0};
    std::int32_t markerFontSize = 14;
    std::int32_t markerTextRect[4] = {41, 7, 29, 16};
    std::int32_t markerRenderQueue = 100;
    std::unique_ptr<POI> startFlag;
    std::vector<std::unique_ptr<POI>> viaFlags;
    std::unique_ptr<POI> destinationFlag;
    std::vector<P2D> onlineResult;
    std::int32_t onlineRouteType = 0;

protected:
    // Online computation of the invalid segments (no feature database).
    virtual void computeRouteOnline();

private:
    void post(RoutingEngineEvent* event);
    RoutePoint newPoint(const P2D& p, bool incomingValid, bool outgoingValid, std::int32_t kind) const;
    std::unique_ptr<POI> makeFlag(const QString& picture) const;
    static void placeFlag(POI* flag, const P2D& grid, const std::string& name, bool shown);
    POI* flagOfPoint(int index) const;
    // The index of the point of the first selected marker, -1 for none.
    int selectedPointIndex() const;
    // Appends a segment's points (grid) to the routed line; the number appended.
    int appendSegment(const std::vector<P2D>& segment);

    // On the request's thread: the answer (event 15), or a failure or cancel
    // (17, 18), of request `sequence`, queued to the GUI thread.
    static void onRoutingResponse(const std::shared_ptr<OnlineChannel>& channel, std::uint64_t sequence,
                                  LCEvent& event);
    static void onRoutingFinished(const std::shared_ptr<OnlineChannel>& channel, std::uint64_t sequence,
                                  LCEvent& event);
    static void queueAnswer(const std::shared_ptr<OnlineChannel>& channel, std::uint64_t sequence,
                            bool finished, std::vector<std::pair<double, double>> shape);
    // On the GUI thread, by a queued call from the request's thread: the
    // answer of request `sequence` (empty shape for a failure or a cancel).
    void onlineAnswer(std::uint64_t sequence, bool finished, std::vector<std::pair<double, double>> shape);
    // Sends the request of segment i and waits for its answer; false when
    // the wait ended by a cancel.
    void requestSegment(int i, RoutingProgress* progress);

    FeatureManager* features_;
    std::shared_ptr<OnlineChannel> channel_;
    std::unique_ptr<QObject> guiContext_;  // lives in the GUI thread
    std::uint64_t onlineSequence_ = 0;     // of the request waited for
    int droppedAnswers_ = 0;
    std::function<std::unique_ptr<RoutingProgress>()> progressFactory_;
    std::unique_ptr<RoutingLite> router_;
    QPointer<QObject> receiver_;
    // How many points each segment has in the routed line as it stands: a
    // failed, cancelled, skipped or one-point segment has none there.
    std::vector<int> inLine_;
};
