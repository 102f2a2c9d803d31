#pragma once
// Online routing and geocoding of the guidance service: GET requests on the
// server of the registry's "Web/GuidanceServer" (https when it names no
// scheme) with the key "Keys/GuidanceService", and their JSON answers:
//   route:   {"shape":[[lat,lng],...]}
//   geocode: {"results":[{"lat":..,"lng":..,"address":".."},...]}
// Answers are outside data: more than 64 MB or 10^6 entries, or anything
// malformed, gives an empty result.

#include "app/mapservices/LCHttp.h"

#include <string>
#include <vector>

namespace guidance {
constexpr size_t MaxAnswerBytes = size_t(64) << 20;
constexpr size_t MaxAnswerEntries = 1000000;
// The shape of a route answer; false when malformed or too large.
bool parseShape(const std::string& answer, std::vector<LCLatLng>& shape);
}  // namespace guidance

class LCRoutingRequest : public LCHttpRequest {
public:
    void setLocations(const std::vector<LCLatLng>& locations) { locations_ = locations; }
    // 1 "pedestrian", 2 "fastest", every other value "bicycle".
    void setRouteType(int type) { routeType_ = type; }
    std::string getUrl() const override;
    std::string getMethod() const override { return "GET"; }

private:
    std::vector<LCLatLng> locations_;
    int routeType_ = 2;
};

class LCRoutingResponse : public LCHttpResponse {
public:
    LCRoutingResponse() : LCHttpResponse(guidance::MaxAnswerBytes) {}
    // The route's shape; empty when the answer held no route.
    std::vector<LCLatLng> getResult() const;

protected:
    void onFinished() override;

private:
    mutable std::mutex resultLock_;
    std::vector<LCLatLng> shape_;
};

class LCLocation {
public:
    LCLocation() = default;
    LCLocation(const LCLatLng& position, std::string address)
        : position_(position), address_(std::move(address)) {}
    const LCLatLng& getLatLng() const { return position_; }
    const std::string& getAddress() const { return address_; }  // UTF-8

private:
    LCLatLng position_;
    std::string address_;
};

class LCGeoCodeRequest : public LCHttpRequest {
public:
    // Each text already percent-encoded; the language a short name ("de").
    void setCity(const std::string& city) { city_ = city; }
    void setStreet(const std::string& street) { street_ = street; }
    void setCountry(const std::string& country) { country_ = country; }
    void setLanguage(const std::string& language) { language_ = language; }
    std::string getUrl() const override;
    std::string getMethod() const override { return "GET"; }

private:
    std::string city_, street_, country_, language_;
};

class LCGeoCodeResponse : public LCHttpResponse {
public:
    LCGeoCodeResponse() : LCHttpResponse(guidance::MaxAnswerBytes) {}
    std::vector<LCLocation> getResults() const;

protected:
    void onFinished() override;

private:
    mutable std::mutex resultLock_;
    std::vector<LCLocation> results_;
};

namespace guidance {
bool parseLocations(const std::string& answer, std::vector<LCLocation>& results);
}
