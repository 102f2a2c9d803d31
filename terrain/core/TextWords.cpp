/*
 * Splits text at white space and NUL bytes by scanning indices; readFileWords feeds it the start
 * of a file.
 */
#include "terrain/core/TextWords.h"

#include <cctype>
#include <cstdio>

std::vector<std::string> splitWords(std::string_view text) {
    std::vector<std::string> out;
    size_t i = 0;
    const auto separator = [](char c) { return c == 0 || std::isspace(static_cast<unsigned char>(c)); };
    while (i < text.size()) {
        while (i < text.size() && separator(text[i])) ++i;
        size_t j = i;
        while (j < text.size() && !separator(text[j])) ++j;
        // The range is empty only when separators end the text.
        if (j > i) out.emplace_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

bool readFileWords(const std::string& path, std::vector<std::string>& words, size_t maxBytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::string text;
    char buffer[4096];
    size_t n;
    while (text.size() < maxBytes && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    // Reading goes in blocks of 4096: a limit of 5000 may read 8192 bytes and cuts here, perhaps
    // inside a word.
    if (text.size() > maxBytes) text.resize(maxBytes);
    words = splitWords(text);
    return true;
}
