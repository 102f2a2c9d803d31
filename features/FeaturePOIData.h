/*
 * A plain value record: nothing here reads the database or takes a lock. The setters store what
 * they are given unchecked; only setStreetSideText translates its input.
 */
#pragma once
// FeaturePOIData: the details of one POI or place, shown when it is picked.
// Texts are 8-bit (Latin-1) as stored; each record owns its own copies.

#include <string>

// loadCell in FeatureSet.cpp fills only the feature id, name and administrative level for a place.
// The other members then keep their defaults, so an empty text or a zero can also mean "not
// filled".
class FeaturePOIData {
public:
    // Street side: 0 left ("L"), 1 right ("R"), 2 none.
    enum StreetSide { Left = 0, Right = 1, NoSide = 2 };

    FeaturePOIData() = default;
    FeaturePOIData(const FeaturePOIData&) = default;
    FeaturePOIData& operator=(const FeaturePOIData&) = default;
    // Virtual, so a derived record can be deleted through a pointer to this class.
    virtual ~FeaturePOIData() = default;

    int featureId() const { return featureId_; }
    void setFeatureId(int id) { featureId_ = id; }
    // The text getters return references into the record; copy a text that must outlive it or
    // survive the next set call.
    const std::string& name() const { return name_; }
    void setName(const std::string& v) { name_ = v; }
    int poiSubType() const { return poiSubType_; }
    void setPoiSubType(int v) { poiSubType_ = v; }
    const std::string& streetName() const { return streetName_; }
    void setStreetName(const std::string& v) { streetName_ = v; }
    const std::string& houseNumber() const { return houseNumber_; }
    void setHouseNumber(const std::string& v) { houseNumber_ = v; }
    int streetSide() const { return streetSide_; }
    // No range check here: callers keep to the StreetSide values.
    void setStreetSide(int v) { streetSide_ = v; }
    // "L" left, "R" right, anything else none.
    void setStreetSideText(const std::string& v) { streetSide_ = v == "L" ? Left : v == "R" ? Right : NoSide; }
    const std::string& vanityCity() const { return vanityCity_; }
    void setVanityCity(const std::string& v) { vanityCity_ = v; }
    const std::string& actualAddress() const { return actualAddress_; }
    void setActualAddress(const std::string& v) { actualAddress_ = v; }
    const std::string& phone() const { return phone_; }
    void setPhone(const std::string& v) { phone_ = v; }
    const std::string& extra1() const { return extra1_; }
    void setExtra1(const std::string& v) { extra1_ = v; }
    const std::string& extra2() const { return extra2_; }
    void setExtra2(const std::string& v) { extra2_ = v; }
    int population() const { return population_; }
    void setPopulation(int v) { population_ = v; }
    int adminLevel() const { return adminLevel_; }
    void setAdminLevel(int v) { adminLevel_ = v; }
    double x() const { return x_; }
    double y() const { return y_; }
    // Sets both coordinates together; the record keeps no height.
    void setPosition(double x, double y) { x_ = x, y_ = y; }

private:
    int featureId_ = 0;
    std::string name_;
    int poiSubType_ = 0;
    std::string streetName_;
    std::string houseNumber_;
    // Starts at 2 because 0 already means left.
    int streetSide_ = NoSide;
    std::string vanityCity_, actualAddress_, phone_, extra1_, extra2_;
    int population_ = 0;
    int adminLevel_ = 0;
    double x_ = 0.0, y_ = 0.0;
};
