// A reply of the cloud tour service: the character check, the parser and the
// tours read from it, each turned into a line and back, as the tour list
// does with them.
#include "fuzz/support/Fuzz.h"

#include "LCGeoObj/Path.h"
#include "services/CloudReply.h"
#include "services/CloudTour.h"

#include <memory>

GLIDORA_FUZZ_SEEDS(seeds) {
    CloudTour tour;
    tour.name = QStringLiteral("Runde \"am\" See");
    tour.guid = QStringLiteral("77");
    tour.encodedLatLngs = QStringLiteral("_p~iF~ps|U_ulLnnqC_mqNvxq`@");
    tour.encodedAltitudes = QStringLiteral("gE?fE");
    tour.encodedTimestamps = QStringLiteral("A@?");
    tour.encodedHeartRates = QStringLiteral("mC?lC");
    tour.activities = {1, 4};
    const std::string one = cloudtour::toJson(tour).toStdString();
    seeds.add("tours.json", "{\"d\":{\"status\":0,\"tours\":[" + one + "," + one + "]}}");
    seeds.add("login.json",
              "{\"d\":{\"status\":0,\"session_id\":\"S\",\"expire\":1700000000,\"publisher_name\":\"P\"}}");
    seeds.add("changed.json", "{\"d\":{\"status\":0,\"tours\":[12,\"ab\"]}}");
}

GLIDORA_FUZZ_TARGET(data, size) {
    Json::Value reply;
    if (cloudreply::parseReply(std::string(reinterpret_cast<const char*>(data), size), reply) != 0) return;
    const Json::Value& tours = reply["tours"];
    if (!tours.isArray()) return;
    for (const Json::Value& t : tours) {
        const CloudTour tour = cloudtour::fromJson(t);
        std::unique_ptr<Path> path(cloudtour::cloudTourToPath(tour));
        cloudtour::pathToCloudTour(*path);
    }
}
