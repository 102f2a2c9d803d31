#pragma once
// NamePosition: one candidate position of a street or route name label, and
// SimpleNamePosition, the kind stored in StreetNamePositions.Data: an anchor,
// a reading direction and an alignment code, as an 18-byte record (byte 0 =
// 0, anchor x/y and direction x/y as little-endian floats, the alignment in
// byte 17). The label placement that uses them lives with the drawing.

#include <cstdint>
#include <vector>

#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"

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

private:
    P2D anchor_{0.0, 0.0};
    V2D direction_{0.0, 0.0};
    int alignment_ = 0;
    int subType_ = -1;
    int osmId_ = 0;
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
