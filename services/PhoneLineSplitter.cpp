#include "services/PhoneLineSplitter.h"

#include <algorithm>

bool PhoneLineSplitter::append(const QByteArray& bytes) {
    if (overflow_ || tooLong_) return false;
    // Only the new bytes are searched, so that a long line costs its length
    // once; next() checks the lines and still hands out the complete ones
    // before the rest.
    const qsizetype feed = bytes.lastIndexOf('\n');
    if (feed >= 0) rest_ = buffer_.size() + feed + 1;
    buffer_.append(bytes);
    const qint64 rest = buffer_.size() - std::max(rest_, start_);
    if (rest > max_) tooLong_ = true;
    return !tooLong_;
}

bool PhoneLineSplitter::next(QByteArray& line) {
    if (overflow_) return false;
    const qsizetype feed = buffer_.indexOf('\n', start_ + scanned_);
    if (feed < 0) {
        scanned_ = buffer_.size() - start_;
        if (tooLong_ || scanned_ > max_) {
            clear();
            overflow_ = true;
        } else if (start_ > 0) {
            // Handed-out lines leave the buffer once nothing follows them
            // but the unfinished rest.
            buffer_.remove(0, start_);
            rest_ = std::max<qsizetype>(rest_ - start_, 0);
            start_ = 0;
        }
        return false;
    }
    const qsizetype length = feed + 1 - start_;
    if (length > max_) {
        clear();
        overflow_ = true;
        return false;
    }
    line = buffer_.mid(start_, length);
    start_ = feed + 1;
    scanned_ = 0;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
        rest_ = 0;
    }
    return true;
}

void PhoneLineSplitter::clear() {
    buffer_.clear();
    start_ = 0;
    scanned_ = 0;
    rest_ = 0;
    overflow_ = false;
    tooLong_ = false;
}
