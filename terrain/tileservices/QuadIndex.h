#pragma once
// Quadtree keys of tile sets: one quadrant digit per level, the first
// character the deepest level and the last the root (which adds nothing);
// digit 0 left upper, 1 right upper, 2 left lower, 3 right lower. Unlike the
// terrain's tile keys, the deepest digit comes first.

#include <cstdint>
#include <string>

#include "geometry/core/BBox2D.h"

// Packs the key two bits per character, the last character most significant;
// `levels` is the number of characters less the root. False for an empty key,
// a character other than 0..3 or more than 32 characters.
bool quadIndexFromString(const std::string& key, uint64_t& index, int& levels);
// The tile's box within the root box.
BBox2D quadIndexToBox(uint64_t index, int levels, const BBox2D& root);
