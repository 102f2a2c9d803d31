#pragma once
// A record of values by field name, the currency of the blob codec and of
// the back-end's tables.

#include <cstdint>
#include <string>
#include <vector>

class LCModelData {
public:
    LCModelData() = default;

    void setInt(const std::string& name, int32_t value);
    void set8ByteValue(const std::string& name, double value);
    void set8ByteValue2(const std::string& name, int64_t value);

    // 0 for a missing name.
    int32_t getInt(const std::string& name) const;
    int64_t getInt64(const std::string& name) const;
    double getDouble(const std::string& name) const;

    bool has(const std::string& name) const { return find(name) != nullptr; }
    size_t size() const { return values_.size(); }

private:
    struct Value {
        bool isReal = false;
        int64_t whole = 0;
        double real = 0.0;
    };
    struct Entry {
        std::string name;
        Value value;
    };
    const Value* find(const std::string& name) const;
    void set(const std::string& name, const Value& value);

    // A record holds a handful of fields: a flat list searched in order
    // costs one allocation per record and no tree walk per value.
    std::vector<Entry> values_;
};
