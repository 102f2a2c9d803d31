/*
 * Implements the life cycle of map features: creation by kind code, deep copying, clipping,
 * per-pass drawing and insertion into the feature database. Copies duplicate owned shapes,
 * positions and data records but share the design pointer. A draw cycle runs beginDraw, which sets
 * up the design, and then draw, which hands the shape to it. The store methods act on features
 * flagged New: they fetch a prepared statement through the owning set's manager, bind, execute and
 * then set the flag to Stored. With no statement available the flag stays New, so a later call can
 * try again.
 */
#include "features/Feature.h"

#include <cmath>
#include <cstring>

#include "features/FeatureLog.h"
#include "features/FeatureManager.h"
#include "features/FeatureSet.h"
#include "render/streets/StreetDesign.h"
#include "render/streets/StreetShape.h"
#include "UtilsLib/SQLConnection.h"

namespace {

// The manager's write statement, reset; null without one.
SQLPreparedCommand* writeStatement(FeatureSet* owner, FeatureManager::Statement which) {
    // Callers treat null as "skip the write". The reset readies the shared statement for new
    // bindings after its previous use.
    if (!owner || !owner->manager()) return nullptr;
    SQLPreparedCommand* s = owner->manager()->statement(which);
    if (s) s->reset();
    return s;
}

// Dereferences the owner unchecked, so call it only once writeStatement has returned non-null,
// which implies an owner.
int treeIdOf(FeatureSet* owner) { return static_cast<int>(owner->treeId().code()); }

}  // namespace

// The caller owns the result. The base code 6 also yields null, since Feature itself is abstract.
Feature* createFeature(int kind) {
    switch (kind) {
        case Feature::KindPOI: return new FeaturePOI;
        case Feature::KindStreetName: return new FeatureStreetName;
        case Feature::KindSimpleStreet: return new FeatureSimpleStreet;
        case Feature::KindHighway: return new FeatureHighway;
        case Feature::KindCity: return new FeatureCity;
        default: return nullptr;
    }
}

// ----------------------------------------------------------------- highway

FeatureHighway::FeatureHighway() = default;

// The id and store flag come along with the base copy, so a copy of a New highway is New as well
// and would be inserted separately. The drawing state starts over at -1.
FeatureHighway::FeatureHighway(const FeatureHighway& other)
    : FeatureLine(other), enabled_(other.enabled_), type_(other.type_), design_(other.design_) {
    state_ = -1;
    if (other.shape_) shape_ = std::make_unique<StreetShape>(*other.shape_);
}

FeatureHighway::~FeatureHighway() = default;

// Leaves bbox_ alone, unlike the simple street's version; clipToBox relies on this to keep the
// whole highway's box on its pieces.
void FeatureHighway::setShape(StreetShape* shape) { shape_.reset(shape); }

std::vector<std::unique_ptr<FeatureHighway>> FeatureHighway::clipToBox(const BBox2D& box) const {
    std::vector<std::unique_ptr<FeatureHighway>> out;
    if (!shape_ || box.isDisjoint(shape_->bbox())) return out;
    for (std::unique_ptr<StreetShape>& stretch : shape_->clipToBox(box)) {
        // The copy first duplicates the full shape, which setShape then deletes in favour of the
        // stretch; release passes ownership so the stretch has one owner.
        auto copy = std::make_unique<FeatureHighway>(*this);
        copy->setShape(stretch.release());
        out.push_back(std::move(copy));
    }
    return out;
}

bool FeatureHighway::intersectsBox(const BBox2D& box) const { return shape_ && shape_->intersectsBox(box); }

bool FeatureHighway::isDrawable() const { return shape_ && design_ && enabled_ != 0; }

void FeatureHighway::beginDraw(bool pass3D) {
    if (pass3D || !shape_ || !design_) return;
    // The design may be shared with other highways, so the level is chosen from this highway's
    // state before the design is applied.
    design_->selectLevel(state_);
    StreetShape::applyDesign(design_);
}

bool FeatureHighway::draw(bool pass3D) {
    // Reports true in the 3D pass although nothing is drawn there.
    if (pass3D) return true;
    if (!shape_ || !design_) return false;
    shape_->draw(design_);
    return true;
}

bool FeatureHighway::store(FeatureSet* owner) {
    // A changed highway is only logged; its flag stays Changed and nothing reaches the database.
    if (storeFlag_ == Changed) {
        features::log("update wird doch benutzt\r\n");
        return true;
    }
    if (storeFlag_ != New || !shape_) return true;
    if (SQLPreparedCommand* s = writeStatement(owner, FeatureManager::InsertShape)) {
        // The local blob outlives execute, so the bound pointer stays valid while the statement
        // runs.
        const std::vector<std::uint8_t> blob = shape_->toBlob();
        s->bindInt(0, treeIdOf(owner));
        s->bindInt(1, type_);
        s->bindBlob(2, blob.data(), int(blob.size()));
        s->execute();
        storeFlag_ = Stored;
    }
    return true;
}

// ------------------------------------------------------------ street names

const char* FeatureNameList::name(int i) const {
    // The returned pointer holds only until the list is next modified.
    return i >= 0 && i < nameCount() ? names_[size_t(i)].c_str() : nullptr;
}

void FeatureNameList::addName(const char* text) {
    if (text) names_.emplace_back(text);
}

bool FeatureNameList::replaceName(int i, const char* text) {
    if (!text || i < 0 || i >= nameCount()) return false;
    names_[size_t(i)] = text;
    return true;
}

// Later names move down by one: after removing index 1 of three, the former index 2 is found at 1.
// A forward loop that deletes must not advance after a removal.
bool FeatureNameList::removeName(int i) {
    if (i < 0 || i >= nameCount()) return false;
    names_.erase(names_.begin() + i);
    return true;
}

// With duplicates only the first goes; call again until false to remove them all.
bool FeatureNameList::removeName(const char* text) {
    if (!text) return false;
    for (auto it = names_.begin(); it != names_.end(); ++it)
        if (std::strcmp(it->c_str(), text) == 0) {
            names_.erase(it);
            return true;
        }
    return false;
}

FeatureStreetName::FeatureStreetName(const FeatureStreetName& other)
    : FeatureLine(other),
      carried_(other.carried_),
      nameId_(other.nameId_),
      subType_(other.subType_),
      osmId_(other.osmId_),
      labelWidth_(other.labelWidth_),
      labelHeight_(other.labelHeight_),
      baseHeight_(other.baseHeight_),
      baseWidth_(other.baseWidth_) {
    if (other.data_) data_ = std::make_unique<FeatureStreetNameData>(*other.data_);
    // Positions are held by base pointer, so clone is what keeps their concrete type in the copy.
    for (const auto& p : other.positions_) positions_.emplace_back(p->clone());
}

// Box, label sizes, state and store flag keep this feature's own values. Passing the feature
// itself keeps its names but still loses its positions.
void FeatureStreetName::assignFrom(const FeatureStreetName& other) {
    id_ = other.id_;
    data_.reset(other.data_ ? new FeatureStreetNameData(*other.data_) : nullptr);
    nameId_ = other.nameId_;
    subType_ = other.subType_;
    osmId_ = other.osmId_;
    positions_.clear();
}

void FeatureStreetName::addPosition(NamePosition* position) {
    if (position) positions_.emplace_back(position);
}

const NamePosition* FeatureStreetName::position(int i) const {
    return i >= 0 && i < positionCount() ? positions_[size_t(i)].get() : nullptr;
}

void FeatureStreetName::positionsFromBlob(const std::uint8_t* data, int size) {
    // A blob that is empty or whose first byte is not 0 leaves the existing positions untouched.
    if (size <= 0 || !data || data[0] != 0) return;
    positions_.clear();
    // Decoding takes the current sub type and OSM id, so set both before calling this.
    for (const SimpleNamePosition& p : namepositions::decode(data, size, subType_, osmId_))
        positions_.emplace_back(new SimpleNamePosition(p));
}

std::vector<std::uint8_t> FeatureStreetName::positionsToBlob() const {
    // Borrowed pointers, used only for the encode call; positions_ remains the owner.
    std::vector<const NamePosition*> list;
    for (const auto& p : positions_) list.push_back(p.get());
    return namepositions::encode(list);
}

bool FeatureStreetName::store(FeatureSet* owner) {
    if (storeFlag_ != New) return true;
    if (SQLPreparedCommand* s = writeStatement(owner, FeatureManager::InsertStreetNamePositions)) {
        const std::vector<std::uint8_t> blob = positionsToBlob();
        s->bindInt(0, treeIdOf(owner));
        s->bindInt(1, nameId_);
        s->bindBlob(2, blob.data(), int(blob.size()));
        s->bindInt(3, subType_);
        s->bindInt(4, osmId_);
        s->execute();
        storeFlag_ = Stored;
    }
    return true;
}

// ---------------------------------------------------------- simple streets

const char* FeatureSimpleStreetData::text(int n) const {
    // Numbering starts at 1: text 1 sits in slot 0, text 6 in slot 5. A text set to "" comes back
    // as an empty string, not as null.
    if (n < 1 || n > kTextCount || !texts_[n - 1]) return nullptr;
    return texts_[n - 1]->c_str();
}

void FeatureSimpleStreetData::setText(int n, const char* text) {
    if (n < 1 || n > kTextCount) return;
    if (text)
        texts_[n - 1] = std::string(text);
    else
        texts_[n - 1].reset();
}

// Bits 0 to 22 of the first word become the Y/N flags; the rest are bit pairs in which the lower
// bit wins if both are set. For example, flags 0x01000001 gives flag 0 'Y', pairA 0 (bit 24) and
// pairB 3; flags2 0x42 gives pairC 1 (bit 1), pairD 1 (bit 6) and pairE 3.
void FeatureSimpleStreetData::decodeFlags(std::uint32_t flags, std::uint32_t flags2) {
    for (int n = 0; n < 23; ++n) flags_[n] = (flags >> n) & 1u ? 'Y' : 'N';
    auto bit = [](std::uint32_t v, int n) { return ((v >> n) & 1u) != 0; };
    pairA_ = bit(flags, 23) ? 2 : bit(flags, 24) ? 0 : 3;
    pairB_ = bit(flags, 25) ? 2 : bit(flags, 26) ? 0 : 3;
    pairC_ = bit(flags2, 0) ? 0 : bit(flags2, 1) ? 1 : 3;
    // Inverted: 1 only when bits 2, 3 and 4 are all clear, so 0x08 gives 0 and 0x20 gives 1.
    clear2to4_ = (flags2 & 0x1Cu) ? 0 : 1;
    pairD_ = bit(flags2, 5) ? 0 : bit(flags2, 6) ? 1 : 3;
    pairE_ = bit(flags2, 7) ? 0 : bit(flags2, 8) ? 1 : 3;
}

FeatureSimpleStreet::FeatureSimpleStreet(const FeatureSimpleStreet& other)
    : FeatureLine(other), design_(other.design_), nameId_(other.nameId_), type_(other.type_), osmId_(other.osmId_) {
    if (other.data_) data_ = std::make_unique<FeatureSimpleStreetData>(*other.data_);
    // A street without a shape is still copied, but the case is logged with its type.
    if (other.shape_) shape_ = std::make_unique<StreetShape>(*other.shape_);
    else features::log("Street Typ " + std::to_string(type_) + " ohne Shape?\n");
}

FeatureSimpleStreet::~FeatureSimpleStreet() = default;

void FeatureSimpleStreet::setShape(StreetShape* shape) {
    // The previous shape is deleted here, so the argument must not be the one already held.
    shape_.reset(shape);
    bbox_ = shape ? shape->bbox() : BBox2D();
}

void FeatureSimpleStreet::beginDraw(bool pass3D) {
    // No level is selected from the state here, unlike for highways.
    if (!pass3D && design_ && shape_) StreetShape::applyDesign(design_);
}

bool FeatureSimpleStreet::draw(bool pass3D) {
    if (pass3D) return true;
    if (!shape_ || !design_) return false;
    shape_->draw(design_);
    return true;
}

void FeatureHighwayData::fill(int id, const char* name, const char* kindText) {
    id_ = id;
    name_ = name ? name : "";
    // Only the first character counts, and case matters: "B7" gives kind 1, "b7" gives 3. Null and
    // empty texts both end up as 0 and thus kind 3.
    const char k = kindText ? kindText[0] : 0;
    kind_ = k == 'B' ? 1 : k == 'H' ? 0 : k == 'R' ? 2 : 3;
}

// -------------------------------------------------------------- POIs, places

FeaturePOI::FeaturePOI(const FeaturePOI& other)
    : Feature(other),
      poiType_(other.poiType_),
      poiSubType_(other.poiSubType_),
      x_(other.x_),
      y_(other.y_),
      z_(other.z_),
      design_(other.design_),
      adminLevel_(other.adminLevel_) {
    if (other.data_) data_ = std::make_unique<FeaturePOIData>(*other.data_);
}

// Height is ignored. A POI left at its default position (0, 0) has distance 0 and is skipped, as
// is one lacking either type code.
bool FeaturePOI::isDrawable() const { return poiType_ != 0 && poiSubType_ != 0 && std::hypot(x_, y_) >= 1.0; }

bool FeaturePOI::store(FeatureSet* owner) {
    if (storeFlag_ != New) return true;
    if (SQLPreparedCommand* s = writeStatement(owner, FeatureManager::InsertPOI)) {
        s->bindInt(0, id_);
        s->bindInt(1, treeIdOf(owner));
        s->bindInt(2, poiType_);
        s->bindInt(3, poiSubType_);
        // Narrowing to float costs precision for large coordinates: around 3,500,000 neighbouring
        // values are 0.25 apart.
        s->bindFloat(4, float(x_));
        s->bindFloat(5, float(y_));
        // The height is the last parameter, so omitting it leaves the other indexes unchanged.
        if (owner->manager()->hasZCoordinates()) s->bindFloat(6, float(z_));
        s->execute();
        storeFlag_ = Stored;
    }
    return true;
}

// The type codes are not consulted, unlike for a POI; a data record is required instead.
bool FeatureCity::isDrawable() const { return std::hypot(x_, y_) >= 1.0 && data_ != nullptr; }

bool FeatureCity::draw(bool pass3D) {
    if (!data_) return false;
    return pass3D ? draw3D() : draw2D();
}

void FeatureCity::setName(const char* name) {
    if (!data_) {
        // The record receives the id only at creation, and a later setId does not reach it, so set
        // the id before the first name.
        data_ = std::make_unique<FeaturePOIData>();
        data_->setFeatureId(id_);
    }
    data_->setName(name ? name : "");
}

bool FeatureCity::store(FeatureSet* owner) {
    // A place without a data record has no name to bind; it is passed over and stays New.
    if (storeFlag_ != New || !data_) return true;
    if (SQLPreparedCommand* s = writeStatement(owner, FeatureManager::InsertCity)) {
        s->bindInt(0, id_);
        s->bindInt(1, treeIdOf(owner));
        s->bindInt(2, adminLevel_);
        s->bindText(3, data_->name().c_str());
        s->bindFloat(4, float(x_));
        s->bindFloat(5, float(y_));
        if (owner->manager()->hasZCoordinates()) s->bindFloat(6, float(z_));
        s->execute();
        storeFlag_ = Stored;
    }
    return true;
}
