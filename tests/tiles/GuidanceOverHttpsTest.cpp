// Routing and geocoding requests of the service library sent through the
// web client to the loopback server, as the cloud connection sends them: on
// a worker thread that also tells the response's listeners.
#include "app/mapservices/LCGuidance.h"
#include "app/mapservices/LCRegistry.h"
#include "app/mapservices/LCRemoteService.h"
#include "tiles/LibraryTransfer.h"

#include "tests/support/LoopbackServer.h"
#include "tests/support/TestData.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Sends each request on a thread of its own as the program's transport does.
class WorkerService : public LCRemoteService {
public:
    ~WorkerService() override {
        for (std::thread& t : workers) t.join();
    }
    void send(std::shared_ptr<LCHttpRequest> request, std::shared_ptr<LCHttpResponse> response) override {
        workers.emplace_back([request, response] {
            transferLibraryRequest(QUrl(QString::fromStdString(request->getUrl()), QUrl::StrictMode), *request,
                                   response, {}, HttpsOptions().timeoutMs);
        });
    }
    std::vector<std::thread> workers;
};

// Sends the request and waits, answering the server's connections, until a
// listener has heard the outcome; the thread it heard it on.
std::thread::id sendAndWait(LCRemoteService& service, std::shared_ptr<LCHttpRequest> request,
                            const std::shared_ptr<LCHttpResponse>& response) {
    auto heard = std::make_shared<std::atomic<std::thread::id>>();
    for (int type : {15, 17})
        response->addListener(std::make_shared<LCFunctionListener>(
            type, [heard](LCEvent&) { heard->store(std::this_thread::get_id()); }));
    service.send(std::move(request), response);
    while (heard->load() == std::thread::id()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return heard->load();
}

TEST(GuidanceOverHttps, RouteAndAddressesFromTheServer) {
    apptest::LoopbackServer server;
    HttpsClient::addCaCertificate(
        QStringLiteral("127.0.0.1"),
        QSslCertificate(QByteArray::fromStdString(test::readFile(test::dataPath("app/loopback.crt"))),
                        QSsl::Pem));
    LCRegistry::instance().setValue("Web/GuidanceServer", server.origin().toStdString());
    LCRegistry::instance().setValue("Keys/GuidanceService", "K7");
    server.serve(QStringLiteral("/route?key=K7&locations=48.1000000%2C11.5000000%3B48.2000000%2C11.6250000"
                                "&routeType=pedestrian&unit=k&shape=full&ambiguities=ignore"),
                 {200, apptest::LoopbackServer::routeAnswer({{48.1, 11.5}, {48.15, 11.55}, {48.2, 11.625}})});
    server.serve(
        QStringLiteral("/geocode?key=K7&city=M%C3%BCnchen&street=Marienplatz%201&country=DE&language=de"),
        {200, apptest::LoopbackServer::geocodeAnswer(
                  {{{48.137, 11.575}, QStringLiteral("Marienplatz 1, München")}})});

    WorkerService service;
    auto route = std::make_shared<LCRoutingRequest>();
    route->setLocations({LCLatLng(48.1, 11.5), LCLatLng(48.2, 11.625)});
    route->setRouteType(1);
    auto shape = std::make_shared<LCRoutingResponse>();
    EXPECT_NE(sendAndWait(service, route, shape), std::this_thread::get_id());
    ASSERT_EQ(shape->outcome(), 15) << server.requests().join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(shape->getResult().size(), 3u);
    EXPECT_EQ(shape->getResult()[2].getLng(), 11.625);

    auto address = std::make_shared<LCGeoCodeRequest>();
    address->setCity("M%C3%BCnchen");
    address->setStreet("Marienplatz%201");
    address->setCountry("DE");
    address->setLanguage("de");
    auto places = std::make_shared<LCGeoCodeResponse>();
    sendAndWait(service, address, places);
    ASSERT_EQ(places->outcome(), 15) << server.requests().join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(places->getResults().size(), 1u);
    EXPECT_EQ(places->getResults()[0].getAddress(), "Marienplatz 1, München");
    EXPECT_EQ(places->getResults()[0].getLatLng().getLat(), 48.137);

    // Another route: the server has no answer for it, the response fails
    // and holds no shape.
    route->setRouteType(2);
    auto missing = std::make_shared<LCRoutingResponse>();
    sendAndWait(service, route, missing);
    EXPECT_EQ(missing->outcome(), 17);
    EXPECT_TRUE(missing->getResult().empty());
    HttpsClient::clearCaCertificates();
    LCRegistry::instance().setValue("Web/GuidanceServer", "");
    LCRegistry::instance().setValue("Keys/GuidanceService", "");
}

}  // namespace
