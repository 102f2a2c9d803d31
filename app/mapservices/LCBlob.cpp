#include "app/mapservices/LCBlob.h"

#include <cmath>

LCBlob::LCBlob(const LCBlobType& type, const LCBlobRecord& record)
    : type_(type),
      bytes_(record.getBytes()),
      running_(type.fields().size(), 0),
      decoded_(type.fields().size(), false),
      allDecoded_(type.fields().empty()) {}

bool LCBlob::toUnits(double value, int64_t& units) {
    if (!std::isfinite(value)) return false;
    const double scaled = std::floor(value * 100000.0 + 0.5);
    // 2^63 is the first value that does not fit.
    if (scaled >= 9223372036854775808.0 || scaled < -9223372036854775808.0) return false;
    units = int64_t(scaled);
    return true;
}

bool LCBlob::readValue(size_t& pos, int64_t& value) const {
    uint64_t bits = 0;
    int shift = 0;
    for (;;) {
        if (pos >= bytes_.size()) return false;  // cut off
        const int c = bytes_[pos++];
        if (c < 63 || c > 63 + 0x3f) return false;
        const uint64_t group = uint64_t(c - 63) & 0x1f;
        // Bits beyond the 64th mean the value does not fit.
        if (shift >= 64 || (shift > 59 && (group >> (64 - shift)) != 0)) return false;
        bits |= group << shift;
        shift += 5;
        if (((c - 63) & 0x20) == 0) break;
    }
    value = (bits & 1) ? int64_t(~(bits >> 1)) : int64_t(bits >> 1);
    return true;
}

void LCBlob::writeValue(int64_t value) {
    uint64_t bits = uint64_t(value) << 1;
    if (value < 0) bits = ~bits;
    while (bits >= 0x20) {
        bytes_.push_back(uint8_t((0x20 | (bits & 0x1f)) + 63));
        bits >>= 5;
    }
    bytes_.push_back(uint8_t(bits + 63));
}

bool LCBlob::reload() {
    pos_ = 0;
    failed_ = false;
    running_.assign(type_.fields().size(), 0);
    decoded_.assign(type_.fields().size(), false);
    allDecoded_ = type_.fields().empty();
    if (bytes_.empty()) return false;
    return decode();
}

bool LCBlob::decode() {
    if (failed_ || pos_ >= bytes_.size() || type_.fields().empty()) return false;
    size_t pos = pos_;
    // The new values go to the scratch list first, which then trades places
    // with the running one: a malformed record leaves the running values as
    // they were, and no record allocates or copies.
    std::vector<int64_t>& next = scratch_;
    next.resize(running_.size());
    for (size_t i = 0; i < next.size(); ++i) {
        int64_t delta = 0;
        if (!readValue(pos, delta) || __builtin_add_overflow(running_[i], delta, &next[i])) {
            failed_ = true;
            return false;
        }
        if (type_.fields()[i].type() == LCBlobField::Int32 && (next[i] < INT32_MIN || next[i] > INT32_MAX)) {
            failed_ = true;
            return false;
        }
    }
    pos_ = pos;
    running_.swap(next);
    if (!allDecoded_) decoded_.assign(decoded_.size(), true);
    allDecoded_ = true;
    return true;
}

void LCBlob::currentRecord(LCModelData& data) const {
    const auto& fields = type_.fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!decoded_[i] || fields[i].name().empty()) continue;
        switch (fields[i].type()) {
        case LCBlobField::Int32: data.setInt(fields[i].name(), int32_t(running_[i])); break;
        case LCBlobField::Int64: data.set8ByteValue2(fields[i].name(), running_[i]); break;
        case LCBlobField::Real: data.set8ByteValue(fields[i].name(), double(running_[i]) * 0.00001); break;
        default: break;
        }
    }
}

bool LCBlob::store(const LCModelData& data) {
    // Run to the end of the existing records, unless the running values
    // already stand there (after a store or a decode that reached the end),
    // so that appending record after record stays linear.
    const bool atEnd = !failed_ && pos_ == bytes_.size() && allDecoded_;
    if (bytes_.empty()) {
        running_.assign(type_.fields().size(), 0);
    } else if (!atEnd) {
        if (!reload()) return false;
        while (decode()) {
        }
        if (failed_) return false;
    }
    const auto& fields = type_.fields();
    // The values go to the scratch list: nothing is written before every
    // value and its difference have been checked.
    const size_t n = fields.size();
    std::vector<int64_t>& values = scratch_;
    values.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const std::string& name = fields[i].name();
        switch (fields[i].type()) {
        case LCBlobField::Int32: values[i] = data.getInt(name); break;
        case LCBlobField::Int64: values[i] = data.getInt64(name); break;
        case LCBlobField::Real:
            if (!toUnits(data.getDouble(name), values[i])) return false;
            break;
        default:
            values[i] = 0;
            break;
        }
        int64_t delta;
        if (__builtin_sub_overflow(values[i], running_[i], &delta)) return false;
    }
    for (size_t i = 0; i < n; ++i) writeValue(values[i] - running_[i]);
    running_.swap(values);
    pos_ = bytes_.size();
    if (!allDecoded_) decoded_.assign(n, true);
    allDecoded_ = true;
    return true;
}
