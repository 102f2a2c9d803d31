#pragma once
// Reading a JSON answer of a web service: outside data, so its size and
// nesting are capped and every refusal of the parser is a plain false (the
// parser reports too deep a nesting by an exception).
#include <json/json.h>

#include <cstddef>
#include <string>

namespace jsonanswer {

inline constexpr unsigned MaxNesting = 64;

// Parses `answer` into `root`; false for an answer over `maxBytes`, one of
// more than `maxValues` values (valueBound, counted before parsing: every
// parsed value costs some hundred bytes, however short its text), one that
// is no JSON object, or one nested deeper than MaxNesting.
bool readObject(const std::string& answer, std::size_t maxBytes, Json::Value& root,
                std::size_t maxValues = std::size_t(-1));

// An upper bound of the values and members of a JSON text: one more than its
// commas and opening brackets outside strings.
std::size_t valueBound(const std::string& text);

}  // namespace jsonanswer
