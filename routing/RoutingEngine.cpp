#include "routing/RoutingEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathPoint.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "routing/OnlineChannel.h"

// ----------------------------------------------------------------- RoutePoint

void RoutePoint::set2DPosition(const P2D& grid) {
    position = grid;
    geoPosition = CoordManager::instance()->convert2DToGeo(grid.x, grid.y, false);
}

void RoutePoint::update2DFromGeo() {
    position = CoordManager::instance()->convertGeoTo2D(geoPosition.x, geoPosition.y, false);
}

RoutingEngineEvent::RoutingEngineEvent(std::int32_t kind_, double value1_, double value2_,
                                       std::int32_t queryCount_, std::int32_t nodeCount_,
                                       std::int32_t segmentIndex_, std::int32_t segmentCount_)
    : QEvent(QEvent::User),
      value1(value1_),
      value2(value2_),
      queryCount(queryCount_),
      nodeCount(nodeCount_),
      segmentIndex(segmentIndex_),
      segmentCount(segmentCount_),
      kind(kind_) {
    t = static_cast<QEvent::Type>(kType);
}

// -------------------------------------------------------------- RoutingEngine

namespace {

double straightLength(const std::vector<P2D>& points) {
    double length = 0.0;
    for (std::size_t k = 1; k < points.size(); ++k)
        length += std::hypot(points[k].x - points[k - 1].x, points[k].y - points[k - 1].y);
    return length;
}

}  // namespace

RoutingEngine* RoutingEngine::instance() {
    static RoutingEngine* engine = new RoutingEngine(FeatureManager::instance());
    return engine;
}

RoutingEngine::RoutingEngine(FeatureManager* features)
    : features_(features),
      channel_(std::make_shared<OnlineChannel>()),
      guiContext_(std::make_unique<QObject>()),
      router_(std::make_unique<RoutingLite>()) {
    router_->heuristicWeight() = 1.3;
    channel_->engine = this;
    channel_->context = guiContext_.get();
}

RoutingEngine::~RoutingEngine() {
    // Answers still on their way find no controller.
    std::lock_guard<std::mutex> lock(channel_->lock);
    channel_->engine = nullptr;
    channel_->context = nullptr;
}

void RoutingEngine::initLocalRouting() {
    router_->setDatabase(features_->connection(), features_->hasSecondSchema(),
                         features_->secondSchemaName());
    router_->setBBox(features_->bbox());
    router_->setLevel(features_->defaultLevel());
    // A feature database without the road graph: the routing panel and the
    // product's report say so.
    QStringList missing;
    for (const std::string& t : router_->loader().missingGraphTables()) missing << QString::fromStdString(t);
    features_->reportMissingTables(features_->dataPath(QStringLiteral("Features/FeatureData.dbc")),
                                   FeatureManager::RoutingData, missing);
}

void RoutingEngine::setDatabaseSchema() {
    // The switch may come from an event handled while a computation waits:
    // its search reads the connection that is about to close.
    if (busy.load(std::memory_order_acquire) || router_->isRunning()) cancel();
    router_->setDatabase(nullptr, false, features_->secondSchemaName());
}

void RoutingEngine::reload() {
    initLocalRouting();
    // The markers take the new product's pictures and size.
    auto refresh = [this](POI* flag, const QString& picture) {
        if (!flag) return;
        flag->setPicFileName(2, picture);
        flag->setScaleFactor(2, markerSize);
        flag->setGeoPosition(flag->geoPosition());
    };
    refresh(startFlag.get(), QStringLiteral("data/flag_start.tif"));
    refresh(destinationFlag.get(), QStringLiteral("data/flag_destination.tif"));
    for (std::size_t k = 0; k < viaFlags.size(); ++k) {
        const QString file = markerFolder + QStringLiteral("flag_yellow_%1.tif").arg(int(k) + 1);
        makeNumberedFlagIcon(markerFolder, file, int(k) + 1);
        refresh(viaFlags[k].get(), file);
    }
    clearRoute();
}

void RoutingEngine::installServiceHooks() {
    FeatureManager::ServiceHooks hooks;
    hooks.beforeClose = [this] { setDatabaseSchema(); };
    hooks.reloaded = [this] { reload(); };
    // Before the search engines (20): the router lets go of the connection
    // first and is back before them.
    features_->setServiceHooks(10, std::move(hooks));
}

bool RoutingEngine::hasLocalRoutingData() const { return features_->connection() != nullptr; }

std::vector<RoutingParameterInfo> RoutingEngine::parameterDescriptions() const {
    std::vector<RoutingParameterInfo> out;
    const DBLoader& loader = router_->loader();
    for (int i = 0; i < loader.parameterCount(); ++i) {
        const ParameterDescription* d = loader.parameter(i);
        if (!d) continue;
        RoutingParameterInfo info;
        if (!d->columns.empty()) info.column = d->columns.front();
        info.dataType = d->dataType;
        info.displayName = d->displayName;
        info.description = d->description;
        for (const ParameterValue& v : d->values) info.values.push_back({v.value, v.name, v.description});
        out.push_back(std::move(info));
    }
    return out;
}

RoutePoint* RoutingEngine::point(int i) {
    if (i < 0 || i >= pointCount()) return nullptr;
    return &points[std::size_t(i)];
}

void RoutingEngine::post(RoutingEngineEvent* event) {
    if (!receiver_) {
        delete event;
        return;
    }
    QCoreApplication::postEvent(receiver_.data(), event);
}

int RoutingEngine::appendSegment(const std::vector<P2D>& segment) {
    if (segment.size() < 2) return 0;
    const CoordManager* cm = CoordManager::instance();
    for (const P2D& g : segment) {
        const P2D m = cm->subtractOrigin(g);
        PathPoint p;
        p.set2DPosition(m.x, m.y);
        routePath->addPoint(p, true);
    }
    return int(segment.size());
}

void RoutingEngine::computeRoute() {
    if (!features_->connection()) {
        computeRouteOnline();
        return;
    }
    if (busy.load(std::memory_order_acquire)) return;
    busy.store(true, std::memory_order_release);
    if (!routePath) {
        busy.store(false, std::memory_order_release);
        return;
    }
    Path* const line = routePath;
    routePath->pushUndoSnapshot(QStringLiteral(" Routing"));
    routePath->removeAllPoints();
    const int n = pointCount();
    inLine_.assign(std::size_t(std::max(n, 0)), 0);
    if (n < 2) {
        writeRouteToPath();
        busy.store(false, std::memory_order_release);
        return;
    }
    cancelRequested = false;
    noRouteFound = false;
    post(new RoutingEngineEvent(2));

    for (int i = 0; i + 1 < n && !cancelRequested; ++i) {
        RoutePoint& from = points[std::size_t(i)];
        RoutePoint& to = points[std::size_t(i + 1)];
        if (from.outgoingValid && to.incomingValid) {
            post(new RoutingEngineEvent(0, 0.0, 0.0, 0, 0, i, n - 1));
            inLine_[std::size_t(i)] = appendSegment(from.segment);
            continue;
        }
        post(new RoutingEngineEvent(3));
        router_->reset();
        for (const auto& [name, value] : parameters) router_->addParameter(name, value);
        router_->setStart(from.position.x, from.position.y);
        router_->setEnd(to.position.x, to.position.y);
        router_->start();

        // The cancel and the result are ordered on this thread: the result
        // is taken only after the events that came before it were handled,
        // once more after the search has stored its code. A cancel given
        // while the search ended (or before its thread got to run, or before
        // the events of this segment were delivered) therefore drops the
        // segment, however the two threads were scheduled; a cancel handled
        // after the result was taken comes too late for this segment only.
        QElapsedTimer sinceProgress;
        sinceProgress.start();
        for (;;) {
            const bool finished = router_->isFinished() != 0;
            if (!finished && sinceProgress.elapsed() > 100) {
                double current = 0, total = 0;
                std::int32_t queries = 0, nodes = 0;
                router_->progress(current, total, queries, nodes);
                if (receiver_) post(new RoutingEngineEvent(0, current, total, queries, nodes, i, n - 1));
                sinceProgress.restart();
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            // An event handler may have edited the points; the references
            // above would then be stale.
            if (finished || cancelRequested || pointCount() != n) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (pointCount() != n) {
            // Points were edited from a handler although a computation ran:
            // stop here, the next computation takes up the new points.
            router_->cancel();
            cancelRequested = true;
            break;
        }
        if (cancelRequested) {
            // Whatever the search found meanwhile: the segment stays out.
            router_->cancel();
            router_->join();
            break;
        }
        const int status = router_->isFinished();
        // The search thread has stored its code and ends: it is joined here,
        // so none outlives its route (the engine of the program is never
        // destroyed).
        router_->join();
        if (status > 0) {
            RoutePoint& a = points[std::size_t(i)];
            RoutePoint& b = points[std::size_t(i + 1)];
            a.outgoingValid = true;
            b.incomingValid = true;
            a.segment = router_->resultPoints();
            a.segmentLength = straightLength(a.segment);
            inLine_[std::size_t(i)] = appendSegment(a.segment);
        } else {
            noRouteFound = true;
        }
    }

    if (routePath != line) {
        // A handler took the line away (a product switch reloaded the
        // controller): nothing is written, only the end is told.
        post(new RoutingEngineEvent(1));
        busy.store(false, std::memory_order_release);
        return;
    }
    routePath->geometryChanged(false);
    routePath->notifyPointChanged(-1);  // the height profile is stale
    post(new RoutingEngineEvent(1));
    writeRouteToPath();
    busy.store(false, std::memory_order_release);
}

void RoutingEngine::rerouteAll() {
    for (int i = 0; i + 1 < pointCount(); ++i) {
        points[std::size_t(i)].outgoingValid = false;
        points[std::size_t(i + 1)].incomingValid = false;
    }
    computeRoute();
}

void RoutingEngine::cancel() {
    cancelRequested = true;
    router_->cancel();
}

void RoutingEngine::writeRouteToPath() {
    if (!routePath) return;
    routePath->clearRoutingPoints();
    const CoordManager* cm = CoordManager::instance();
    const int n = pointCount();
    // Indices count only what stands in the line: a segment that failed, was
    // cancelled or skipped, or has a single point, adds nothing.
    auto inLine = [this](int i) {
        return i >= 0 && std::size_t(i) < inLine_.size() ? inLine_[std::size_t(i)] : 0;
    };
    int p = 0;
    for (int i = 0; i < n; ++i) {
        const RoutePoint& point = points[std::size_t(i)];
        RoutingPathPoint r;
        if (i == 0) {
            if (inLine(0) > 0) r.setPosition(cm->subtractOrigin(point.segment.front()));
        } else {
            const RoutePoint& previous = points[std::size_t(i - 1)];
            if (inLine(i - 1) > 0) r.setPosition(cm->subtractOrigin(previous.segment.back()));
            p += inLine(i - 1);
            if (i == n - 1) p = std::max(p - 1, 0);
        }
        r.pathIndex = p;
        r.nameByUser = point.nameByUser;
        r.setName(point.name);
        r.setUserPosition(cm->subtractOrigin(point.position));
        routePath->addRoutingPoint(r);
    }
    routePath->clearRoutingParameters();
    for (const auto& [name, value] : parameters) routePath->setRoutingParameter(name, value);
    busy.store(false, std::memory_order_release);
}

void RoutingEngine::loadFromPath(Path* path) {
    if (routePath) clearRoute();
    routePath = path;
    if (!path) return;
    path->setEditedByRouting(true);
    points.clear();
    inLine_.clear();
    const CoordManager* cm = CoordManager::instance();
    const int count = path->routingPointCount();
    const int linePoints = path->pointCount();
    for (int j = 0; j < count; ++j) {
        RoutingPathPoint& r = path->routingPoint(j);
        RoutePoint point;
        point.name = r.name();
        point.nameByUser = r.nameByUser;
        point.set2DPosition(cm->addOrigin(r.userPosition()));
        const bool last = j == count - 1;
        bool valid = !last;
        int stored = 0;
        if (!last && linePoints > 0) {
            // A segment ends where the next one starts, except the last,
            // which runs to the destination's index inclusive.
            const int first = r.pathIndex;
            const int next = path->routingPoint(j + 1).pathIndex;
            const int end = j + 1 == count - 1 ? next : next - 1;
            for (int k = std::max(first, 0); k <= end && k < linePoints; ++k) {
                const P2D m = path->point(k)->get2DPosition();
                point.segment.push_back(cm->addOrigin(m));
            }
            point.segmentLength = straightLength(point.segment);
        }
        if (point.segment.size() < 2) {
            // Nothing usable stored for it: computed again next time.
            point.segment.clear();
            point.segmentLength = 0.0;
            valid = false;
        } else {
            stored = int(point.segment.size());
        }
        point.outgoingValid = valid;
        point.incomingValid = j > 0;
        points.push_back(std::move(point));
        inLine_.push_back(stored);
    }
    parameters.clear();
    for (int i = 0; i < path->routingParameterCount(); ++i) {
        std::string key;
        int value = 0;
        if (path->routingParameter(i, key, value)) parameters[key] = value;
    }
    updateFlagPois();
}

void RoutingEngine::clearRoute() {
    noRouteFound = false;
    if (routePath) {
        routePath->setEditedByRouting(false);
        routePath = nullptr;
    }
    points.clear();
    inLine_.clear();
    for (POI* flag : flagPois()) flag->setVisible(false);
}

void RoutingEngine::clearRouteAndPath() {
    noRouteFound = false;
    points.clear();
    inLine_.clear();
    for (POI* flag : flagPois()) flag->setVisible(false);
    if (routePath) {
        routePath->clearRoutingPoints();
        routePath->removeAllPoints();
    }
}
