// A routing service's answer of any bytes: read by the routing response as it
// arrives from the remote service, handed to the routing controller, checked
// and cut to the route points of a two-segment route, and joined into the
// routed line. Seeded with route answers of the service's format.
#include "fuzz/support/Fuzz.h"

#include <QObject>

#include <cmath>
#include <memory>
#include <string>

#include "LCGeoObj/Path.h"
#include "UtilsLib/QtUndoStack.h"
#include "app/mapservices/LCRegistry.h"
#include "app/mapservices/LCRemoteService.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "routing/RoutingEngine.h"

namespace {

// Answers every request at once on the calling thread with the input.
class EchoService : public LCRemoteService {
public:
    std::string body;
    void send(std::shared_ptr<LCHttpRequest>, std::shared_ptr<LCHttpResponse> response) override {
        response->appendData(body.data(), body.size());
        response->notifyFinished();
    }
};

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    seeds.add("route.json", "{\"shape\":[[0.009,0.009],[0.0091,0.018],[0.009,0.027]]}");
    seeds.add("backwards.json", "{\"shape\":[[0.009,0.027],[0.009,0.009]]}");
    seeds.add("empty.json", "{\"shape\":[]}");
}

GLIDORA_FUZZ_TARGET(data, size) {
    static QObject* stackParent = [] {
        auto* parent = new QObject();
        QtUndoStack::instance(parent);
        CoordManager* cm = CoordManager::instance();
        cm->reset();
        cm->system2D = csMERCATORMETRIC;
        return parent;
    }();
    (void)stackParent;
    static EchoService service;
    static FeatureManager features(false);  // no feature database: online
    service.body.assign(reinterpret_cast<const char*>(data), size);
    LCRegistry::instance().setRemoteService(&service);

    RoutingEngine engine(&features);
    Path path;
    engine.loadFromPath(&path);
    for (const P2D& p : {P2D(1000, 1000), P2D(2000, 1000), P2D(3000, 1000)}) {
        RoutePoint r;
        r.set2DPosition(p);
        engine.points.push_back(r);
    }
    engine.updateFlagPois();
    engine.computeRoute();
    // Whatever came, the line holds finite points and its route points'
    // indices lie inside it (a route point after a failed last segment
    // may name the end).
    if (engine.isBusy()) __builtin_trap();
    for (int i = 0; i < path.pointCount(); ++i) {
        const P2D p = path.point(i)->get2DPosition();
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) __builtin_trap();
    }
    for (int j = 0; j < path.routingPointCount(); ++j) {
        const int k = path.routingPoint(j).pathIndex;
        if (k < 0 || k > path.pointCount()) __builtin_trap();
    }
    engine.loadFromPath(nullptr);
    QtUndoStack::instance()->clear();
    LCRegistry::instance().setRemoteService(nullptr);
}
