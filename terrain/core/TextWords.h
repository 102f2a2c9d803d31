#pragma once
// Whitespace-separated words of small texts from data files (list files,
// tile descriptions), taken whole into strings.

#include <string>
#include <string_view>
#include <vector>

// The words of a text; blanks, line ends and NUL bytes separate them.
std::vector<std::string> splitWords(std::string_view text);
// The words of a file's first `maxBytes` bytes; false when it cannot be read.
bool readFileWords(const std::string& path, std::vector<std::string>& words, size_t maxBytes = size_t(1) << 20);
