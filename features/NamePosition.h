#pragma once
// NamePosition: one candidate position of a street or route name label, and
// SimpleNamePosition, the kind stored in StreetNamePositions.Data: an anchor,
// a reading direction and an alignment code, as an 18-byte record (byte 0 =
// 0, anchor x/y and direction x/y as little-endian floats, the alignment in
// byte 17). The label geometry (rectangle, conflicts, drawing) is in
// StreetLabels.cpp with the placement.

#include <cstdint>
#include <vector>

#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"

// The quadtree cell holding a label: cell indices x, y at a level of the
// feature data's root box.
struct LabelCellKey {
    std::uint32_t x = 0, y = 0;
    std::int32_t level = 0;

    // The cell of a point; (0, 0, 0) for a negative level, a box without
    // area or a point outside it.
    static LabelCellKey of(const P2D& p, int level, const BBox2D& root);
    // The deepest cell holding both.
    static LabelCellKey common(LabelCellKey a, LabelCellKey b);
    // Whether the other lies in this cell.
    bool contains(const LabelCellKey& other) const;
    bool operator==(const LabelCellKey& o) const { return x == o.x && y == o.y && level == o.level; }
};

class NamePosition {
public:
    NamePosition() = default;
    NamePosition(const NamePosition&) = default;
    NamePosition& operator=(const NamePosition&) = default;
    virtual ~NamePosition() = default;

    virtual int positionKind() const { return 0; }
    virtual NamePosition* clone() const = 0;
    // The stored record; deserialize takes only a record it understands.
    virtual std::vector<std::uint8_t> serialize() const = 0;
    virtual bool deserialize(const std::uint8_t* data, int size) = 0;

    // Texts are Latin-1; null is a missing text.
    virtual bool drawLabel(const char* text) {
        (void)text;
        return true;
    }
    // Whether the two labels conflict.
    virtual bool intersects(const char* text, NamePosition* other, const char* otherText) {
        (void)text, (void)other, (void)otherText;
        return false;
    }
    virtual BBox2D labelBox(const char* text) const {
        (void)text;
        return BBox2D();
    }
    virtual double overhang(bool flag) const {
        (void)flag;
        return 0.0;
    }
};

class SimpleNamePosition : public NamePosition {
public:
    static constexpr int kRecordSize = 18;

    int positionKind() const override { return 1; }
    NamePosition* clone() const override { return new SimpleNamePosition(*this); }
    std::vector<std::uint8_t> serialize() const override;
    bool deserialize(const std::uint8_t* data, int size) override;

    void setAnchor(double x, double y) { anchor_ = P2D(x, y); }
    void setDirection(double dx, double dy) { direction_ = V2D(dx, dy); }
    void setAlignment(int code) { alignment_ = code; }
    void setSubType(int v) { subType_ = v; }
    void setOsmId(int v) { osmId_ = v; }
    P2D anchor() const { return anchor_; }
    V2D direction() const { return direction_; }
    int alignment() const { return alignment_; }
    int subType() const { return subType_; }
    int osmId() const { return osmId_; }

    // Label geometry (StreetLabels.cpp).
    // extentAlong = 1.25 width, extentAcross = 1.3 height.
    void setLabelSize(double width, double height);
    double extentAlong() const { return extentAlong_; }
    double extentAcross() const { return extentAcross_; }
    bool drawLabel(const char* text) override;
    bool intersects(const char* text, NamePosition* other, const char* otherText) override;
    // The axis-parallel box of the placed rectangle, grown by the factor
    // about its centre as intersects grows a label of the same name.
    BBox2D placedBox(double grow = 1.0);
    // The box of the unaligned rectangle at the anchor.
    BBox2D labelBox(const char* text) const override;
    double overhang(bool flag) const override;
    // Where the label starts relative to the anchor, by the alignment.
    V2D anchorOffset(const V2D& direction) const;
    // The rectangle, enlarged by 10 %, its outward edge normals and its cell
    // key; computed once.
    void computeRectangle();
    bool rectangleDone() const { return rectangleDone_; }
    const P2D* corners() const { return corners_; }
    const V2D* normals() const { return normals_; }
    LabelCellKey cellKey() const { return cellKey_; }

private:
    double extentAlong_ = 0.0, extentAcross_ = 0.0;
    P2D anchor_{0.0, 0.0};
    V2D direction_{0.0, 0.0};
    int alignment_ = 0;
    bool rectangleDone_ = false;
    P2D corners_[4];
    V2D normals_[4];
    int subType_ = -1;
    int osmId_ = 0;
    LabelCellKey cellKey_;
};

// The StreetNamePositions.Data blob: byte 0 = 0, a signed 32-bit count n,
// then n entries of kind byte (1), length byte (18) and the record.
namespace namepositions {

// The positions of a blob, at most the announced count and never past its
// end; nothing for an empty blob or another format byte. Each position gets
// the subtype and OSM id.
std::vector<SimpleNamePosition> decode(const std::uint8_t* data, int size, int subType, int osmId);
// 5 + 20 n bytes.
std::vector<std::uint8_t> encode(const std::vector<const NamePosition*>& positions);

}  // namespace namepositions
