#pragma once
// The fixed table of known tags: tag number, display name and an interpreter
// that turns coded values into readable (English) texts. Looked up by tag
// number, first match; GPS tag numbers (0-30) share nothing with the others.

#include <cstdint>
#include <string>

class TiffTag;

struct TagDescription {
    uint16_t tag;
    const char* name;
    // Null: the tag's generic text.
    std::string (*interpret)(const TiffTag&);
};

// The 135 rows.
const TagDescription* tagDescriptions();
int tagDescriptionCount();
// Row of a tag number, 0xFFFF when the table has none.
uint16_t tagDescriptionIndex(uint16_t tag);

// "Reserved (" + n + ")".
std::string reservedText(long long n);
