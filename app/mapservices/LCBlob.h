#pragma once
// The codec of the encoded blob columns (tour lines, bundle outlines): a
// sequence of records of typed fields, each value stored as the difference
// to the same field of the previous record in the characters of the encoded
// polyline format, on 64-bit values.
//
// Blob texts come from databases and servers: a malformed text (a character
// outside the alphabet, a value cut off, more than 64 bits, a running sum
// that overflows) ends decoding with false.

#include "app/mapservices/LCModelData.h"

#include <cstdint>
#include <string>
#include <vector>

class LCBlobField {
public:
    // Type codes: 1 32-bit integer, 2 64-bit integer, 3 real number kept in
    // units of 0.00001.
    enum { Int32 = 1, Int64 = 2, Real = 3 };

    LCBlobField(std::string name, int type) : name_(std::move(name)), type_(type) {}
    const std::string& name() const { return name_; }
    int type() const { return type_; }

private:
    std::string name_;
    int type_;
};

class LCBlobType {
public:
    explicit LCBlobType(std::string name = {}) : name_(std::move(name)) {}
    void addField(const LCBlobField& field) { fields_.push_back(field); }
    const std::string& name() const { return name_; }
    const std::vector<LCBlobField>& fields() const { return fields_; }

private:
    std::string name_;
    std::vector<LCBlobField> fields_;
};

class LCBlobRecord {
public:
    explicit LCBlobRecord(std::vector<uint8_t> bytes = {}) : bytes_(std::move(bytes)) {}
    explicit LCBlobRecord(const std::string& text) : bytes_(text.begin(), text.end()) {}
    const std::vector<uint8_t>& getBytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

class LCBlob {
public:
    LCBlob(const LCBlobType& type, const LCBlobRecord& record);

    // Appends one record with the model data's values after the existing
    // ones. False (nothing appended) when the existing text is malformed or
    // a value does not fit.
    bool store(const LCModelData& data);
    // Rewinds and decodes the first record; false when the text is empty or
    // the record is malformed.
    bool reload();
    // Decodes the next record; false at the end of the text and on a
    // malformed record (the running values then stay as they were).
    bool decode();
    // The running values of the fields decoded so far.
    void currentRecord(LCModelData& data) const;

    // Whether decoding stopped on a malformed text rather than at its end.
    bool failed() const { return failed_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }

    // The whole-unit value of a real number (floor(x * 100000 + 0.5)); false
    // when it is not finite or does not fit 64 bits.
    static bool toUnits(double value, int64_t& units);

private:
    bool readValue(size_t& pos, int64_t& value) const;
    void writeValue(int64_t value);

    LCBlobType type_;
    std::vector<uint8_t> bytes_;
    size_t pos_ = 0;
    std::vector<int64_t> running_;
    std::vector<bool> decoded_;
    bool allDecoded_;  // every entry of decoded_ is true
    // Working values of one record, kept to spare an allocation per record.
    std::vector<int64_t> scratch_;
    bool failed_ = false;
};
