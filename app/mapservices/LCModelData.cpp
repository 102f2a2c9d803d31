#include "app/mapservices/LCModelData.h"

#include <cmath>
#include <limits>

void LCModelData::setInt(const std::string& name, int32_t value) {
    values_[name] = Value{false, value, double(value)};
}

void LCModelData::set8ByteValue(const std::string& name, double value) {
    values_[name] = Value{true, 0, value};
}

void LCModelData::set8ByteValue2(const std::string& name, int64_t value) {
    values_[name] = Value{false, value, double(value)};
}

namespace {
// A real number as a whole one, truncated and clamped (NaN gives 0).
int64_t wholeOf(double value) {
    if (!(value == value)) return 0;
    if (value >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (value <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return int64_t(value);
}
}  // namespace

int32_t LCModelData::getInt(const std::string& name) const {
    return int32_t(getInt64(name));
}

int64_t LCModelData::getInt64(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return 0;
    return it->second.isReal ? wholeOf(it->second.real) : it->second.whole;
}

double LCModelData::getDouble(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return 0.0;
    return it->second.real;
}
