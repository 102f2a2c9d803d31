#pragma once
// Checking and parsing a reply of the cloud tour service: outside text, so
// it is checked character by character before the JSON parser sees it, its
// size and nesting are capped, and the parser never evaluates anything.

#include <json/value.h>

#include <cstddef>
#include <string>

namespace cloudreply {

// Replies larger than this fail with code 3.
inline constexpr std::size_t MaxReplyBytes = std::size_t(64) << 20;
// Replies of more values than this fail with code 3 before they are parsed:
// every parsed value costs some hundred bytes, however short its text. A
// full tour list (MaxTours tours of some thirty members) stays well below.
inline constexpr std::size_t MaxReplyValues = 1000000;

// True when, with every string literal taken out, only the characters of
// JSON numbers, literals, punctuation and white space remain.
bool passesCharacterCheck(const std::string& reply);

// 0 with the result (the member "d" when it is an object, else the whole
// value), 3 for a reply of more than MaxReplyValues values, 4 for one that
// fails the character check, 5 for one that is no JSON object.
int parseReply(const std::string& reply, Json::Value& result);

}  // namespace cloudreply
