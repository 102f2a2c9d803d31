#pragma once
// Online routing against the loopback server: a remote service that sends
// each request on a thread of its own through the web client, as the
// program's cloud connection does, the server path of a segment's request
// and a route answer through 2D positions.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <memory>
#include <thread>
#include <vector>

#include "app/mapservices/LCGuidance.h"
#include "app/mapservices/LCRemoteService.h"
#include "coords/CoordManager.h"
#include "geometry/core/Points.h"
#include "tests/support/LoopbackServer.h"
#include "tiles/LibraryTransfer.h"

namespace onlinetest {

// Carries each request as the program's transport does, on a thread of its
// own that tells the listeners.
class WorkerService : public LCRemoteService {
public:
    ~WorkerService() override {
        for (std::thread& t : workers) t.join();
    }
    void send(std::shared_ptr<LCHttpRequest> request, std::shared_ptr<LCHttpResponse> response) override {
        responses.push_back(response);
        workers.emplace_back([request, response] {
            // A held answer ends the worker at the end of the test.
            transferLibraryRequest(QUrl(QString::fromStdString(request->getUrl()), QUrl::StrictMode), *request,
                                   response, {}, 3000);
        });
    }
    std::vector<std::thread> workers;
    std::vector<std::shared_ptr<LCHttpResponse>> responses;  // in the order sent
};

// The path below the server's origin that the controller asks for the
// segment between two 2D positions.
inline QString requestPath(const apptest::LoopbackServer& server, const P2D& a, const P2D& b, int type = 0) {
    const CoordManager* cm = CoordManager::instance();
    const P2D ga = cm->convert2DToGeo(a.x, a.y, false), gb = cm->convert2DToGeo(b.x, b.y, false);
    LCRoutingRequest r;
    r.setLocations({LCLatLng(ga.y, ga.x), LCLatLng(gb.y, gb.x)});
    r.setRouteType(type);
    return QString::fromStdString(r.getUrl()).mid(server.origin().size());
}

// A route answer through 2D positions.
inline QByteArray answer(const std::vector<P2D>& points) {
    QList<QPair<double, double>> shape;
    for (const P2D& p : points) {
        const P2D g = CoordManager::instance()->convert2DToGeo(p.x, p.y, false);
        shape.append({g.y, g.x});
    }
    return apptest::LoopbackServer::routeAnswer(shape);
}

}  // namespace onlinetest
