#pragma once
// The features of a cell: every drawable item of the vector layer is a
// Feature, kept by kind in the lists of a FeatureSet. Kind codes (stored
// nowhere but fixed): 1 POI, 2 street name, 3 simple street, 4 highway,
// 6 the base, 7 place. A feature owns its shape and data record, never its
// design. store() writes a feature marked new into the feature database
// under its cell's key (the database builder); loaded features are never
// written.
//
// Also the detail records of streets and highways the place search fills.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/FeaturePOIData.h"
#include "features/NamePosition.h"
#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"

class FeaturePOIDesign;
class FeatureSet;
class StreetDesign;
class StreetShape;

class Feature {
public:
    enum Kind { KindPOI = 1, KindStreetName = 2, KindSimpleStreet = 3, KindHighway = 4, KindBase = 6, KindCity = 7 };
    // 0: as stored, 1: changed (never written), 2: new, written by store.
    enum StoreFlag { Stored = 0, Changed = 1, New = 2 };

    Feature() = default;
    Feature(const Feature&) = default;
    Feature& operator=(const Feature&) = delete;
    virtual ~Feature() = default;

    virtual int featureType() const { return KindBase; }
    virtual void beginDraw(bool pass3D) { (void)pass3D; }
    // False: not drawn.
    virtual bool draw(bool pass3D) {
        (void)pass3D;
        return false;
    }
    virtual void endDraw(bool pass3D) { (void)pass3D; }
    virtual bool isDrawable() const { return false; }
    virtual int id() const { return id_; }
    virtual void setState(int state) { state_ = state; }
    // Writes a new feature under the owner's key; always true.
    virtual bool store(FeatureSet* owner) = 0;
    virtual void setId(int id) { id_ = id; }

    int state() const { return state_; }
    int storeFlag() const { return storeFlag_; }
    void setStoreFlag(int flag) { storeFlag_ = static_cast<std::uint8_t>(flag); }

protected:
    int id_ = 0;
    int state_ = -1;
    std::uint8_t storeFlag_ = Stored;
};

// A feature by its kind code (1, 2, 3, 4 or 7); null for any other code.
Feature* createFeature(int kind);

class FeatureLine : public Feature {
public:
    BBox2D bbox() const { return bbox_; }
    void setBBox(const BBox2D& box) { bbox_ = box; }

protected:
    BBox2D bbox_;
};

// A street polyline of one street type, as loaded from FeatureShapes.
class FeatureHighway : public FeatureLine {
public:
    FeatureHighway();
    FeatureHighway(const FeatureHighway& other);
    ~FeatureHighway() override;

    int featureType() const override { return KindHighway; }
    void beginDraw(bool pass3D) override;
    bool draw(bool pass3D) override;
    bool isDrawable() const override;
    bool store(FeatureSet* owner) override;

    int enabled() const { return enabled_; }
    void setEnabled(int on) { enabled_ = on; }
    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    StreetShape* shape() const { return shape_.get(); }
    // Takes the shape; the previous one is deleted.
    void setShape(StreetShape* shape);
    StreetDesign* design() const { return design_; }
    void setDesign(StreetDesign* design) { design_ = design; }

    // Copies of this highway, one per stretch of its line inside the box, each
    // with the stretch as its shape and this highway's box; empty when the line
    // lies outside. The caller owns them.
    std::vector<std::unique_ptr<FeatureHighway>> clipToBox(const BBox2D& box) const;
    // Whether the line meets the box.
    bool intersectsBox(const BBox2D& box) const;

private:
    int enabled_ = 0;
    int type_ = 0;
    std::unique_ptr<StreetShape> shape_;
    StreetDesign* design_ = nullptr;
};

// A list of names (Latin-1 texts), each the record's own copy.
class FeatureNameList {
public:
    int nameCount() const { return int(names_.size()); }
    // Null out of range.
    const char* name(int i) const;
    // Copies the text; null is ignored.
    void addName(const char* text);
    // False for a bad index or a null text.
    bool replaceName(int i, const char* text);
    bool removeName(int i);
    // The first exactly equal name (byte for byte); false when none.
    bool removeName(const char* text);

private:
    std::vector<std::string> names_;
};

// The names of a street-name feature.
class FeatureStreetNameData : public FeatureNameList {
public:
    virtual ~FeatureStreetNameData() = default;
    int id() const { return id_; }
    void setId(int id) { id_ = id; }

private:
    int id_ = 0;
};

// The label positions of one named street piece of a cell.
class FeatureStreetName : public FeatureLine {
public:
    FeatureStreetName() = default;
    FeatureStreetName(const FeatureStreetName& other);
    ~FeatureStreetName() override = default;

    int featureType() const override { return KindStreetName; }
    // Offers the positions as label candidates while the view changed
    // (StreetLabels.cpp).
    bool draw(bool pass3D) override;
    bool isDrawable() const override { return data_ != nullptr; }
    bool store(FeatureSet* owner) override;

    // Names and ids of the other; positions cleared.
    void assignFrom(const FeatureStreetName& other);
    FeatureStreetNameData* data() const { return data_.get(); }
    void setData(FeatureStreetNameData* data) { data_.reset(data); }
    void setNameId(int v) { nameId_ = v; }
    int nameId() const { return nameId_; }
    void setSubType(int v) { subType_ = v; }
    int subType() const { return subType_; }
    void setOsmId(int v) { osmId_ = v; }
    int osmId() const { return osmId_; }
    // Takes ownership; null is ignored.
    void addPosition(NamePosition* position);
    int positionCount() const { return int(positions_.size()); }
    const NamePosition* position(int i) const;

    // Replaces the positions by those of a StreetNamePositions.Data blob.
    void positionsFromBlob(const std::uint8_t* data, int size);
    std::vector<std::uint8_t> positionsToBlob() const;

    // Label size of the text at the current label scale.
    void computeLabelSize(const char* text);
    double labelWidth() const { return labelWidth_; }
    double labelHeight() const { return labelHeight_; }
    // A copy with the positions anchored in the box; null when none is.
    std::unique_ptr<FeatureStreetName> clipToBox(const BBox2D& box) const;
    bool anyAnchorIn(const BBox2D& box) const;
    // Queues a sized copy of a kind-1 position with the name as a label
    // candidate; other kinds are skipped.
    void queueLabel(const NamePosition* position, const char* name, bool atFront) const;

private:
    std::unique_ptr<FeatureStreetNameData> data_;
    std::vector<std::unique_ptr<NamePosition>> positions_;
    int carried_ = 0;
    int nameId_ = 0;
    int subType_ = 0;
    int osmId_ = 0;
    double labelWidth_ = 0.0, labelHeight_ = 0.0;
    double baseHeight_ = 0.0, baseWidth_ = -1.0;
};

// The details of one street as the search engine reads them. The tri-state
// values are 0..3 (3: no value), the flags 'Y' or 'N' once decoded; texts
// are absent (null) until set.
class FeatureSimpleStreetData : public FeatureNameList {
public:
    FeatureSimpleStreetData() = default;
    FeatureSimpleStreetData(const FeatureSimpleStreetData&) = default;
    FeatureSimpleStreetData& operator=(const FeatureSimpleStreetData&) = default;
    virtual ~FeatureSimpleStreetData() = default;

    // The attributes of the row's Flags and Flags2 columns.
    void decodeFlags(std::uint32_t flags, std::uint32_t flags2);

    int id() const { return id_; }
    void setId(int v) { id_ = v; }
    // The texts 1 to 6; null when absent or n out of range.
    const char* text(int n) const;
    // Stores a copy; null clears. Ignored for n out of range.
    void setText(int n, const char* text);
    int pairA() const { return pairA_; }
    void setPairA(int v) { pairA_ = v; }
    int pairB() const { return pairB_; }
    void setPairB(int v) { pairB_ = v; }
    int pairC() const { return pairC_; }
    void setPairC(int v) { pairC_ = v; }
    int pairD() const { return pairD_; }
    void setPairD(int v) { pairD_ = v; }
    int pairE() const { return pairE_; }
    void setPairE(int v) { pairE_ = v; }
    int clear2to4() const { return clear2to4_; }
    void setClear2to4(int v) { clear2to4_ = v; }
    int value1() const { return value1_; }
    void setValue1(int v) { value1_ = v; }
    int value2() const { return value2_; }
    void setValue2(int v) { value2_ = v; }
    // N in 0..22; 0 outside or before decoding.
    char flag(int n) const { return n >= 0 && n < kFlagCount ? flags_[n] : 0; }
    void setFlag(int n, char v) {
        if (n >= 0 && n < kFlagCount) flags_[n] = v;
    }

    static constexpr int kFlagCount = 23;
    static constexpr int kTextCount = 6;

private:
    int id_ = 0;
    std::optional<std::string> texts_[kTextCount];
    int pairA_ = 3, pairB_ = 3;
    int value1_ = 8, value2_ = 0;
    int pairC_ = 3, clear2to4_ = 1, pairD_ = 3, pairE_ = 3;
    char flags_[kFlagCount] = {};
};

// A street with details and a name id, for producing street names.
class FeatureSimpleStreet : public FeatureLine {
public:
    FeatureSimpleStreet() = default;
    FeatureSimpleStreet(const FeatureSimpleStreet& other);
    ~FeatureSimpleStreet() override;

    int featureType() const override { return KindSimpleStreet; }
    void beginDraw(bool pass3D) override;
    bool draw(bool pass3D) override;
    bool store(FeatureSet* owner) override {
        (void)owner;
        return true;
    }

    int type() const { return type_; }
    void setType(int v) { type_ = v; }
    void setNameId(int v) { nameId_ = v; }
    int nameId() const { return nameId_; }
    void setOsmId(int v) { osmId_ = v; }
    int osmId() const { return osmId_; }
    StreetShape* shape() const { return shape_.get(); }
    // Takes the shape; the box becomes its box (empty for null).
    void setShape(StreetShape* shape);
    void setDesign(StreetDesign* d) { design_ = d; }
    FeatureSimpleStreetData* data() const { return data_.get(); }
    void setData(FeatureSimpleStreetData* d) { data_.reset(d); }
    // Label positions along the line, added to the target.
    void generateNamePositions(FeatureStreetName* target) const;

private:
    std::unique_ptr<FeatureSimpleStreetData> data_;
    std::unique_ptr<StreetShape> shape_;
    StreetDesign* design_ = nullptr;
    int nameId_ = 0, type_ = 0, osmId_ = 0;
};

// A highway's details: kind 0 from "H", 1 "B", 2 "R", else 3.
class FeatureHighwayData {
public:
    virtual ~FeatureHighwayData() = default;
    void fill(int id, const char* name, const char* kindText);
    int id() const { return id_; }
    const std::string& name() const { return name_; }
    int kind() const { return kind_; }

private:
    int id_ = 0;
    std::string name_;
    int kind_ = 3;
};

// A point of interest with its icon.
class FeaturePOI : public Feature {
public:
    FeaturePOI() = default;
    FeaturePOI(const FeaturePOI& other);
    ~FeaturePOI() override = default;

    int featureType() const override { return KindPOI; }
    void beginDraw(bool pass3D) override { pass3D ? beginDraw3D() : beginDraw2D(); }
    bool draw(bool pass3D) override { return pass3D ? draw3D() : draw2D(); }
    void endDraw(bool pass3D) override { pass3D ? endDraw3D() : endDraw2D(); }
    bool isDrawable() const override;
    bool store(FeatureSet* owner) override;

    int poiType() const { return poiType_; }
    int poiSubType() const { return poiSubType_; }
    P3D position() const { return P3D(x_, y_, z_); }
    void setPosition(double x, double y, double z) { x_ = x, y_ = y, z_ = z; }
    void setPoiType(int v) { poiType_ = v; }
    void setPoiSubType(int v) { poiSubType_ = v; }
    void setAdminLevel(int v) { adminLevel_ = v; }
    int adminLevel() const { return adminLevel_; }
    FeaturePOIData* data() const { return data_.get(); }
    void setData(FeaturePOIData* d) { data_.reset(d); }
    FeaturePOIDesign* design() const { return design_; }
    void setDesign(FeaturePOIDesign* d) { design_ = d; }

    // The icon as a textured square in the 2D map (entered in the manager's
    // POI hit list) and as a billboard facing the 3D camera. False without
    // design or when not drawable. FeatureSymbols.cpp.
    virtual bool draw2D();
    virtual void beginDraw2D();
    virtual void endDraw2D();
    virtual bool draw3D();
    virtual void beginDraw3D();
    virtual void endDraw3D();

protected:
    int poiType_ = 0, poiSubType_ = 0;
    double x_ = 0.0, y_ = 0.0, z_ = 0.0;
    std::unique_ptr<FeaturePOIData> data_;
    FeaturePOIDesign* design_ = nullptr;
    int adminLevel_ = 0;
};

// A place name: a POI with an administrative level and a data record.
class FeatureCity : public FeaturePOI {
public:
    int featureType() const override { return KindCity; }
    void beginDraw(bool pass3D) override { (void)pass3D; }
    bool draw(bool pass3D) override;
    void endDraw(bool pass3D) override { (void)pass3D; }
    bool isDrawable() const override;
    bool store(FeatureSet* owner) override;
    // Creates the data record when missing (with the place's id).
    void setName(const char* name);
    // 2D: the label queued for placeCityLabels; 3D: the place sign.
    bool draw2D() override;
    bool draw3D() override;
};
