/*
 * Keeps a record as a short list of named values and converts between whole and real numbers when
 * they are read. The setters store a value together with its kind, and the getters choose the
 * matching side. A name occurs once, since setting it again replaces the value in place.
 */
#include "app/mapservices/LCModelData.h"

#include <cmath>
#include <limits>

namespace {
// Field names are a few characters: compared in place rather than by a
// library call per entry.
bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}
}  // namespace

// The pointer leads into values_, so it holds only until the next set, which may move the entries.
const LCModelData::Value* LCModelData::find(const std::string& name) const {
    for (const Entry& e : values_)
        if (sameName(e.name, name)) return &e.value;
    return nullptr;
}

void LCModelData::set(const std::string& name, const Value& value) {
    for (Entry& e : values_) {
        if (sameName(e.name, name)) {
            e.value = value;
            return;
        }
    }
    // The first field makes room for four, so a record of up to four fields allocates its list
    // once.
    if (values_.empty()) values_.reserve(4);
    values_.push_back(Entry{name, value});
}

// Whole values are also stored as double, so getDouble needs no case distinction; beyond 2^53 that
// copy is rounded.
void LCModelData::setInt(const std::string& name, int32_t value) {
    set(name, Value{false, value, double(value)});
}

void LCModelData::set8ByteValue(const std::string& name, double value) { set(name, Value{true, 0, value}); }

void LCModelData::set8ByteValue2(const std::string& name, int64_t value) {
    set(name, Value{false, value, double(value)});
}

namespace {
// A real number as a whole one, truncated and clamped (NaN gives 0).
int64_t wholeOf(double value) {
    // Only NaN differs from itself.
    if (!(value == value)) return 0;
    // Converting a double outside the int64 range is undefined, so the cast is reached only inside
    // these bounds. They lie slightly within the true limits of about 9.223e18, so values from
    // 9.2e18 up already give the maximum. Inside, 2.7 gives 2 and -2.7 gives -2.
    if (value >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (value <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return int64_t(value);
}
}  // namespace

int32_t LCModelData::getInt(const std::string& name) const {
    return int32_t(getInt64(name));
}

int64_t LCModelData::getInt64(const std::string& name) const {
    const Value* v = find(name);
    if (v == nullptr) return 0;
    return v->isReal ? wholeOf(v->real) : v->whole;
}

double LCModelData::getDouble(const std::string& name) const {
    const Value* v = find(name);
    return v == nullptr ? 0.0 : v->real;
}
