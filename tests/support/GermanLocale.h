#pragma once
// Runs a test scope under the German locale (decimal comma), the way the
// program runs for its users: a QCoreApplication sets the C library's locale
// from the environment. The locale must be installed (scripts/install-deps.sh
// generates it); a test that cannot get it fails rather than skipping.
#include <clocale>
#include <string>

#include <gtest/gtest.h>

namespace test {

class GermanLocale {
public:
    explicit GermanLocale(int category = LC_ALL)
        : category_(category)
    {
        const char* old = std::setlocale(category_, nullptr);
        saved_ = old ? old : "C";
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"})
            if (std::setlocale(category_, name)) {
                active_ = true;
                break;
            }
        if (!active_)
            ADD_FAILURE() << "the locale de_DE.UTF-8 is not installed (scripts/install-deps.sh)";
    }
    ~GermanLocale() { std::setlocale(category_, saved_.c_str()); }
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;

    bool active() const { return active_; }

private:
    int category_;
    std::string saved_;
    bool active_ = false;
};

// Reports (KexError messages, debug prints) are printf texts in the user's
// locale, unlike file texts: the expected report with each '.' replaced by
// the current locale's decimal mark. Only for texts whose points are all
// decimal points.
inline std::string localeDecimals(std::string text) {
    const std::string mark = std::localeconv()->decimal_point;
    std::string out;
    for (const char c : text) out += c == '.' ? mark : std::string(1, c);
    return out;
}

}  // namespace test
