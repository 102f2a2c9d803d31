#pragma once
// The lexical form shared by texture pyramid descriptions and the height
// model's descriptor: one item per line; a key is a line that equals the key
// exactly; its values follow as whitespace-separated tokens, normally on the
// next lines, and after them the rest of the last value's line is skipped.
// Lines longer than the reader's limit end the reading as a failed read.

#include <cstddef>
#include <string>

#include "geometry/core/Points.h"

class KeyFileLexer {
public:
    // `maxLine`: the longest line accepted (254 or 255 characters).
    KeyFileLexer(std::string text, size_t maxLine) : text_(std::move(text)), maxLine_(maxLine) {}

    // Reads the whole file (text mode: a CR before LF is not part of a line);
    // false when it cannot be opened or exceeds `maxBytes`.
    static bool readFile(const std::string& path, std::string& out, size_t maxBytes = size_t(16) << 20);

    // The next line; false at the end or after a failed read.
    bool nextLine(std::string& line);
    bool good() const { return !failed_ && pos_ < text_.size(); }
    bool failed() const { return failed_; }

    // Values of a key. Each skips whitespace (line ends included) first; a
    // value that cannot be read fails the reader.
    bool word(std::string& out);
    bool integer(int& out);
    bool number(double& out);
    // One character, a number, one character, a number, one character.
    bool point(P2D& out);
    // The same with three numbers.
    bool point(P3D& out);
    // Skips the rest of the last value's line; nothing when the key read no
    // value.
    void endOfValues();

private:
    void skipSpace();
    bool separator();
    std::string text_;
    size_t maxLine_;
    size_t pos_ = 0;
    size_t afterKey_ = 0;  // where the line after the last key line begins
    bool failed_ = false;
};

// True when the line is empty or a comment ("#").
inline bool isCommentLine(const std::string& line) { return line.empty() || line[0] == '#'; }
