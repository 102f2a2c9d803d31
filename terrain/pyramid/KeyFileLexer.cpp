/*
 * Walks one text with a single cursor, pos_, that line reading and value reading share. A caller
 * takes lines with nextLine until one equals a key, reads that key's values from the same cursor,
 * then calls endOfValues to reach the next line start. A value that cannot be read, or an overlong
 * line, sets failed_, and from then on these reads return false.
 */
#include "terrain/pyramid/KeyFileLexer.h"

#include <cctype>
#include <cstdio>

#include "geometry/core/NumberText.h"
#include "terrain/core/DataPath.h"

bool KeyFileLexer::readFile(const std::string& path, std::string& out, size_t maxBytes) {
    FILE* f = std::fopen(resolveExistingPath(path).c_str(), "rb");
    if (!f) return false;
    out.clear();
    char buffer[65536];
    size_t n;
    bool ok = true;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        // Tested before the append, so out stays within maxBytes; an oversize file returns false
        // with the earlier blocks still in out.
        if (out.size() + n > maxBytes) {
            ok = false;
            break;
        }
        out.append(buffer, n);
    }
    std::fclose(f);
    return ok;
}

bool KeyFileLexer::nextLine(std::string& line) {
    if (failed_ || pos_ >= text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string::npos) end = text_.size();
    size_t stop = end;
    if (stop > pos_ && text_[stop - 1] == '\r') --stop;
    // The limit counts neither CR nor LF: with 254, a line of 254 characters passes and one of 255
    // fails the reader.
    if (stop - pos_ > maxLine_) {
        failed_ = true;
        return false;
    }
    line.assign(text_, pos_, stop - pos_);
    pos_ = end < text_.size() ? end + 1 : end;
    afterKey_ = pos_;
    return true;
}

void KeyFileLexer::skipSpace() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
}

bool KeyFileLexer::word(std::string& out) {
    if (failed_) return false;
    skipSpace();
    size_t start = pos_;
    while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    if (pos_ == start) {
        failed_ = true;
        return false;
    }
    out.assign(text_, start, pos_ - start);
    return true;
}

bool KeyFileLexer::integer(int& out) {
    if (failed_) return false;
    skipSpace();
    size_t p = pos_;
    if (p < text_.size() && (text_[p] == '-' || text_[p] == '+')) ++p;
    size_t digits = p;
    while (p < text_.size() && std::isdigit(static_cast<unsigned char>(text_[p]))) ++p;
    long long v = 0;
    // Ten digits are enough for 2147483647; 2147483648 also has ten and is caught by the range
    // test.
    if (p == digits || p - digits > 10 ||
        !kex::num::parseLong(std::string_view(text_).substr(pos_, p - pos_), v) || v < INT32_MIN ||
        v > INT32_MAX) {
        failed_ = true;
        return false;
    }
    out = static_cast<int>(v);
    pos_ = p;
    return true;
}

bool KeyFileLexer::number(double& out) {
    if (failed_) return false;
    skipSpace();
    double v;
    size_t used = kex::num::scanDouble(std::string_view(text_).substr(pos_), v);
    if (used == 0) {
        failed_ = true;
        return false;
    }
    out = v;
    pos_ += used;
    return true;
}

bool KeyFileLexer::separator() {
    if (failed_) return false;
    skipSpace();
    if (pos_ >= text_.size()) {
        failed_ = true;
        return false;
    }
    // The character is not compared with anything, so the brackets and the comma of (1.5,2) could
    // be other characters.
    ++pos_;
    return true;
}

bool KeyFileLexer::point(P2D& out) {
    double x, y;
    if (!(separator() && number(x) && separator() && number(y) && separator())) return false;
    out = P2D(x, y);
    return true;
}

bool KeyFileLexer::point(P3D& out) {
    double x, y, z;
    if (!(separator() && number(x) && separator() && number(y) && separator() && number(z) && separator()))
        return false;
    out = P3D(x, y, z);
    return true;
}

void KeyFileLexer::endOfValues() {
    // An unmoved cursor means the key took no value, so the next line stays unread.
    if (pos_ == afterKey_) return;
    while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
    if (pos_ < text_.size()) ++pos_;
}
