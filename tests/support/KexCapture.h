#pragma once
// Captures what the geometry kit reports through KexError while in scope, so
// tests can assert the level, the location and the text of an error. Printing
// is silenced (print level 10 is out of the setter's range, so the capture
// lifts it directly to 9 and restores it afterwards).

#include <string>
#include <vector>

namespace test {

struct KexReport {
    int level;
    std::string where;
    std::string message;
};

class KexCapture {
public:
    explicit KexCapture(bool silence = true);
    ~KexCapture();
    KexCapture(const KexCapture&) = delete;
    KexCapture& operator=(const KexCapture&) = delete;

    const std::vector<KexReport>& reports() const { return reports_; }
    size_t count() const { return reports_.size(); }
    bool empty() const { return reports_.empty(); }
    void clear() { reports_.clear(); }
    // True when some report has this level and its message contains `text`.
    bool has(int level, const std::string& text) const;
    bool contains(const std::string& text) const;
    const KexReport& last() const { return reports_.back(); }

private:
    static void observe(int level, const char* where, const char* message, void* context);
    std::vector<KexReport> reports_;
    int savedPrintLevel_;
    bool silence_;
};

}  // namespace test
