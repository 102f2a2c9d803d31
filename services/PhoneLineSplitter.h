#pragma once
// The phone's byte stream cut into lines: bytes come in as the network
// delivers them, every complete line (line feed included) goes out once,
// whole, in order. A line longer than the limit, finished or not, stops the
// splitter for good: the connection it reads is to be ended.

#include <QByteArray>

class PhoneLineSplitter {
public:
    explicit PhoneLineSplitter(qint64 maxLineBytes) : max_(maxLineBytes) {}
    // A new limit for the lines still to come (and the rest held now).
    void setMaxLineBytes(qint64 maxLineBytes) { max_ = maxLineBytes; }
    qint64 maxLineBytes() const { return max_; }

    // Takes the bytes; false (taking nothing) once the unfinished rest passed
    // the limit.
    bool append(const QByteArray& bytes);
    // The next complete line; false when there is none. The lines before one
    // that is too long still come; then the splitter has overflowed.
    bool next(QByteArray& line);
    void clear();
    bool overflowed() const { return overflow_; }
    // Bytes held that no line handed out yet.
    qint64 buffered() const { return buffer_.size() - start_; }

private:
    QByteArray buffer_;
    qsizetype start_ = 0;    // first byte not handed out
    qsizetype scanned_ = 0;  // bytes from start_ known to hold no line feed
    qsizetype rest_ = 0;     // where the unfinished rest begins (after the last line feed)
    qint64 max_;
    bool overflow_ = false;
    bool tooLong_ = false;  // the rest passed the limit; lines before it remain
};
