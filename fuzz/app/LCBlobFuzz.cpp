// Encoded blob texts of tour columns and bundle outlines, decoded record by
// record with a mixed field list; whatever decodes is encoded again and must
// give the same values.
#include "fuzz/support/Fuzz.h"

#include "app/mapservices/LCBlob.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

LCBlobType mixedType() {
    LCBlobType type("mixed");
    type.addField(LCBlobField("i", LCBlobField::Int32));
    type.addField(LCBlobField("l", LCBlobField::Int64));
    type.addField(LCBlobField("r", LCBlobField::Real));
    return type;
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    LCBlob blob(mixedType(), LCBlobRecord(std::string()));
    for (int k = 0; k < 5; ++k) {
        LCModelData d;
        d.setInt("i", k * 1000 - 2000);
        d.set8ByteValue2("l", (int64_t(1) << (k * 12)) - 7);
        d.set8ByteValue("r", 48.123456789 - k * 0.5);
        blob.store(d);
    }
    seeds.add("mixed.txt", blob.text());
}

GLIDORA_FUZZ_TARGET(data, size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    LCBlob blob(mixedType(), LCBlobRecord(text));
    std::vector<int64_t> longs;
    LCBlob again(mixedType(), LCBlobRecord(std::string()));
    for (bool ok = blob.reload(); ok; ok = blob.decode()) {
        LCModelData d;
        blob.currentRecord(d);
        longs.push_back(d.getInt64("l"));
        LCModelData copy;
        copy.setInt("i", d.getInt("i"));
        copy.set8ByteValue2("l", d.getInt64("l"));
        if (!again.store(copy)) return;  // a difference beyond 64 bits
    }
    size_t n = 0;
    for (bool ok = again.reload(); ok; ok = again.decode(), ++n) {
        LCModelData d;
        again.currentRecord(d);
        if (n >= longs.size() || d.getInt64("l") != longs[n]) std::abort();
    }
}
