// Online routing: each invalid segment asked of the routing service through
// the registry's remote service while the GUI thread waits, the answer cut to
// the segment's two points and joined into the routed line like a local one.
//
// Answers come on the request's thread; they reach the GUI thread by a queued
// call and are taken only when they belong to the request waited for (each
// request has its own sequence number), so a late answer of an abandoned
// request never mixes into the next segment.

#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "LCGeoObj/Path.h"
#include "app/mapservices/LCGuidance.h"
#include "app/mapservices/LCRegistry.h"
#include "app/mapservices/LCRemoteService.h"
#include "coords/CoordManager.h"
#include "routing/OnlineChannel.h"
#include "routing/RoutingEngine.h"

namespace {

constexpr std::size_t kMaxAnswerPoints = 1000000;

double square(double v) { return v * v; }

}  // namespace

void RoutingEngine::queueAnswer(const std::shared_ptr<OnlineChannel>& channel, std::uint64_t sequence,
                                bool finished, std::vector<std::pair<double, double>> shape) {
    std::lock_guard<std::mutex> lock(channel->lock);
    if (!channel->engine || !channel->context) return;
    RoutingEngine* engine = channel->engine;
    QMetaObject::invokeMethod(
        channel->context,
        [engine, sequence, finished, shape = std::move(shape)]() mutable {
            engine->onlineAnswer(sequence, finished, std::move(shape));
        },
        Qt::QueuedConnection);
}

void RoutingEngine::onRoutingResponse(const std::shared_ptr<OnlineChannel>& channel, std::uint64_t sequence,
                                      LCEvent& event) {
    // The shape is read here, on the request's thread (the response holds
    // it); nothing of the controller is touched.
    std::vector<std::pair<double, double>> shape;
    if (auto* http = dynamic_cast<LCHttpEvent*>(&event))
        if (auto answer = std::dynamic_pointer_cast<LCRoutingResponse>(http->getResponse())) {
            const std::vector<LCLatLng> result = answer->getResult();
            if (result.size() <= kMaxAnswerPoints)
                for (const LCLatLng& p : result) shape.emplace_back(p.getLat(), p.getLng());
        }
    queueAnswer(channel, sequence, true, std::move(shape));
}

void RoutingEngine::onRoutingFinished(const std::shared_ptr<OnlineChannel>& channel, std::uint64_t sequence,
                                      LCEvent& event) {
    (void)event;  // failed (17) or cancelled (18): no answer
    queueAnswer(channel, sequence, false, {});
}

void RoutingEngine::onlineAnswer(std::uint64_t sequence, bool finished,
                                 std::vector<std::pair<double, double>> shape) {
    if (sequence != onlineSequence_ || !busy.load(std::memory_order_acquire)) {
        ++droppedAnswers_;
        return;
    }
    onlineResult.clear();
    // Outside data: a bounded number of finite positions on the globe, or
    // nothing of it.
    bool usable = finished && routePath && shape.size() > 1 && shape.size() <= kMaxAnswerPoints;
    for (std::size_t k = 0; usable && k < shape.size(); ++k) {
        const double lat = shape[k].first, lng = shape[k].second;
        usable =
            std::isfinite(lat) && std::isfinite(lng) && std::fabs(lat) <= 90.0 && std::fabs(lng) <= 180.0;
    }
    if (usable) {
        const CoordManager* cm = CoordManager::instance();
        onlineResult.reserve(shape.size());
        for (const auto& [lat, lng] : shape) {
            const P2D p = cm->convertGeoTo2D(lng, lat, false);
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
                onlineResult.clear();
                break;
            }
            onlineResult.push_back(p);
        }
    }
    busy.store(false, std::memory_order_release);
}

void RoutingEngine::requestSegment(int i, RoutingProgress* progress) {
    busy.store(true, std::memory_order_release);
    onlineResult.clear();
    const std::uint64_t sequence = ++onlineSequence_;
    const CoordManager* cm = CoordManager::instance();
    const P2D from =
        cm->convert2DToGeo(points[std::size_t(i)].position.x, points[std::size_t(i)].position.y, false);
    const P2D to = cm->convert2DToGeo(points[std::size_t(i + 1)].position.x,
                                      points[std::size_t(i + 1)].position.y, false);
    auto request = std::make_shared<LCRoutingRequest>();
    request->setLocations({LCLatLng(from.y, from.x), LCLatLng(to.y, to.x)});
    request->setRouteType(onlineRouteType);
    auto response = std::make_shared<LCRoutingResponse>();

    const std::shared_ptr<OnlineChannel> channel = channel_;
    response->addListener(std::make_shared<LCFunctionListener>(
        LCEvent::Finished, [channel, sequence](LCEvent& e) { onRoutingResponse(channel, sequence, e); }));
    for (int type : {int(LCEvent::Failed), int(LCEvent::Cancelled)})
        response->addListener(std::make_shared<LCFunctionListener>(
            type, [channel, sequence](LCEvent& e) { onRoutingFinished(channel, sequence, e); }));

    LCRemoteService* service = LCRegistry::instance().getRemoteService();
    if (!service) {
        busy.store(false, std::memory_order_release);  // no service: no answer
        return;
    }
    service->send(request, response);
    while (busy.load(std::memory_order_acquire)) {
        if (cancelRequested) break;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!busy.load(std::memory_order_acquire)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (progress && progress->wasCancelled()) cancelRequested = true;
    }
    if (cancelRequested) {
        // Abandoned: the download ends now, and its answer, should one
        // still come, is not taken.
        response->cancel();
        ++onlineSequence_;
        onlineResult.clear();
    }
}

void RoutingEngine::computeRouteOnline() {
    const int n = pointCount();
    if (busy.load(std::memory_order_acquire) || n < 2) {
        writeRouteToPath();
        return;
    }
    if (!routePath) return;
    Path* const line = routePath;
    std::unique_ptr<RoutingProgress> progress = progressFactory_ ? progressFactory_() : nullptr;
    routePath->pushUndoSnapshot(QStringLiteral(" Routing"));
    routePath->removeAllPoints();
    inLine_.assign(std::size_t(n), 0);
    busy.store(true, std::memory_order_release);
    cancelRequested = false;
    noRouteFound = false;

    for (int i = 0; i + 1 < n; ++i) {
        RoutePoint& from = points[std::size_t(i)];
        RoutePoint& to = points[std::size_t(i + 1)];
        if (from.outgoingValid && to.incomingValid) {
            inLine_[std::size_t(i)] = appendSegment(from.segment);
            continue;
        }
        requestSegment(i, progress.get());
        if (pointCount() != n) {
            // Points were edited from a handler during the wait: the next
            // computation takes up the new points.
            cancelRequested = true;
            break;
        }
        RoutePoint& a = points[std::size_t(i)];
        RoutePoint& b = points[std::size_t(i + 1)];
        if (onlineResult.size() <= 1 || cancelRequested) {
            std::fputs("Keine Rueckgabe durch Routing!!\n", stdout);
            onlineResult.clear();
            if (!cancelRequested) noRouteFound = true;
            continue;
        }
        a.outgoingValid = true;
        b.incomingValid = true;
        a.segment.clear();
        // The answer points nearest to the two route points, compared in
        // single precision; the first of equal ones wins.
        std::size_t first = 0, last = onlineResult.size() - 1;
        float bestFirst = 1e16f, bestLast = 1e16f;
        for (std::size_t k = 0; k < onlineResult.size(); ++k) {
            const P2D& p = onlineResult[k];
            const float dFirst = float(std::sqrt(square(p.x - a.position.x) + square(p.y - a.position.y)));
            const float dLast = float(std::sqrt(square(p.x - b.position.x) + square(p.y - b.position.y)));
            if (dFirst < bestFirst) bestFirst = dFirst, first = k;
            if (dLast < bestLast) bestLast = dLast, last = k;
        }
        if (first <= last)
            a.segment.assign(onlineResult.begin() + long(first), onlineResult.begin() + long(last) + 1);
        onlineResult.clear();
        a.segmentLength = 0.0;
        for (std::size_t k = 1; k < a.segment.size(); ++k)
            a.segmentLength +=
                std::hypot(a.segment[k].x - a.segment[k - 1].x, a.segment[k].y - a.segment[k - 1].y);
        inLine_[std::size_t(i)] = appendSegment(a.segment);
    }

    if (routePath != line) {
        // Taken away during the wait (a product switch): nothing to write.
        busy.store(false, std::memory_order_release);
        return;
    }
    routePath->geometryChanged(false);
    routePath->notifyPointChanged(-1);
    progress.reset();
    writeRouteToPath();
}
