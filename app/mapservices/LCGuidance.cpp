#include "app/mapservices/LCGuidance.h"

#include "app/mapservices/JsonAnswer.h"

#include "app/mapservices/LCRegistry.h"
#include "geometry/core/NumberText.h"

#include <json/json.h>

#include <cctype>
#include <cmath>
#include <memory>

namespace {

// Percent-encodes everything but the unreserved characters.
std::string percentEncoded(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The service's base address and key query, empty without a server.
std::string serviceUrl(const std::string& method) {
    std::string server = LCRegistry::instance().getValue("Web/GuidanceServer");
    if (server.empty()) return {};
    if (server.find("://") == std::string::npos) server = "https://" + server;
    while (!server.empty() && server.back() == '/') server.pop_back();
    return server + "/" + method + "?key=" + percentEncoded(LCRegistry::instance().getValue("Keys/GuidanceService"));
}

bool readJson(const std::string& answer, Json::Value& root) {
    return jsonanswer::readObject(answer, guidance::MaxAnswerBytes, root);
}

bool latitudeOk(double v) { return std::isfinite(v) && v >= -90.0 && v <= 90.0; }
bool longitudeOk(double v) { return std::isfinite(v) && v >= -180.0 && v <= 180.0; }

}  // namespace

bool guidance::parseShape(const std::string& answer, std::vector<LCLatLng>& shape) {
    shape.clear();
    Json::Value root;
    if (!readJson(answer, root)) return false;
    const Json::Value& points = root["shape"];
    if (!points.isArray() || points.size() > MaxAnswerEntries) return false;
    std::vector<LCLatLng> out;
    out.reserve(points.size());
    for (const Json::Value& p : points) {
        if (!p.isArray() || p.size() != 2 || !p[0].isNumeric() || !p[1].isNumeric()) return false;
        const double lat = p[0].asDouble(), lng = p[1].asDouble();
        if (!latitudeOk(lat) || !longitudeOk(lng)) return false;
        out.emplace_back(lat, lng);
    }
    shape = std::move(out);
    return true;
}

bool guidance::parseLocations(const std::string& answer, std::vector<LCLocation>& results) {
    results.clear();
    Json::Value root;
    if (!readJson(answer, root)) return false;
    const Json::Value& list = root["results"];
    if (!list.isArray() || list.size() > MaxAnswerEntries) return false;
    std::vector<LCLocation> out;
    for (const Json::Value& r : list) {
        if (!r.isObject() || !r["lat"].isNumeric() || !r["lng"].isNumeric()) return false;
        const double lat = r["lat"].asDouble(), lng = r["lng"].asDouble();
        if (!latitudeOk(lat) || !longitudeOk(lng)) return false;
        const Json::Value& address = r["address"];
        if (!address.isNull() && !address.isString()) return false;
        out.emplace_back(LCLatLng(lat, lng), address.isString() ? address.asString() : std::string());
    }
    results = std::move(out);
    return true;
}

std::string LCRoutingRequest::getUrl() const {
    std::string url = serviceUrl("route");
    if (url.empty() || locations_.size() < 2) return {};
    std::string locations;
    for (const LCLatLng& p : locations_) {
        if (!locations.empty()) locations += ';';
        locations += kex::num::fixed(p.getLat(), 7) + "," + kex::num::fixed(p.getLng(), 7);
    }
    const char* type = routeType_ == 1 ? "pedestrian" : routeType_ == 2 ? "fastest" : "bicycle";
    return url + "&locations=" + percentEncoded(locations) + "&routeType=" + type +
           "&unit=k&shape=full&ambiguities=ignore";
}

std::vector<LCLatLng> LCRoutingResponse::getResult() const {
    std::lock_guard guard(resultLock_);
    return shape_;
}

void LCRoutingResponse::onFinished() {
    std::vector<LCLatLng> shape;
    guidance::parseShape(body(), shape);
    std::lock_guard guard(resultLock_);
    shape_ = std::move(shape);
}

std::string LCGeoCodeRequest::getUrl() const {
    std::string url = serviceUrl("geocode");
    if (url.empty()) return {};
    // The texts come percent-encoded; anything that would leave its query
    // value (a raw '&', '#' or space) is encoded once more.
    auto value = [](const std::string& text) {
        std::string out;
        for (unsigned char c : text) {
            if (c == '&' || c == '#' || c == '=' || c <= ' ' || c >= 0x7f) {
                static const char hex[] = "0123456789ABCDEF";
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += char(c);
            }
        }
        return out;
    };
    return url + "&city=" + value(city_) + "&street=" + value(street_) + "&country=" + value(country_) +
           "&language=" + value(language_);
}

std::vector<LCLocation> LCGeoCodeResponse::getResults() const {
    std::lock_guard guard(resultLock_);
    return results_;
}

void LCGeoCodeResponse::onFinished() {
    std::vector<LCLocation> results;
    guidance::parseLocations(body(), results);
    std::lock_guard guard(resultLock_);
    results_ = std::move(results);
}
