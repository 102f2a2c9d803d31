#include "geometry/core/NumberText.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <system_error>
#include <vector>

namespace kex::num {

namespace {

// The locale object is created on first use, with thread-safe initialization, and is kept for the
// life of the process. newlocale can fail and return 0, which is why the scope classes test the
// result before they switch.
locale_t cLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

// The same six characters that isspace accepts in the C locale, tested without a locale lookup.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Removes one leading '+' when a digit, '.' or a letter of inf/nan follows.
std::string_view withoutPlus(std::string_view text) {
    // std::from_chars rejects a leading '+', so it has to go first. In "+-5" the plus stays, so
    // that the parser refuses the text instead of reading -5.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    return text;
}

template <class T>
bool parseFloating(std::string_view text, T& out) {
    // Trimming comes before the sign, so " +5 " is read, while "+ 5" keeps its inner blank and
    // fails.
    text = withoutPlus(trimmed(text));
    if (text.empty()) return false;
    T value{};
    const char* first = text.data();
    const char* last = first + text.size();
    auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // Requires the number to reach the end of the text: "1.5mm" stops at 'm' and is refused. This
    // check comes before the range check because from_chars moves ptr past a well-formed number
    // even when its value is out of range.
    if (ptr != last) return false;
    if (ec == std::errc::result_out_of_range) {
        // Overflow is no usable number; underflow reads as strtod reads it.
        const std::string copy(text);
        errno = 0;
        // from_chars leaves value unchanged when out of range and does not say in which direction.
        // strtod_l tells them apart: "1e-400" becomes 0 and is accepted, "1e400" becomes infinity
        // and is refused.
        const double v = strtod_l(copy.c_str(), nullptr, cLocale());
        if (std::isinf(v)) return false;
        out = static_cast<T>(v);
        return !std::isinf(out);
    }
    if (ec != std::errc()) return false;
    out = value;
    return true;
}

// Overflow is reported by from_chars rather than wrapped, so "2147483648" fails for a 32-bit int.
// "12.0" fails too, because parsing stops at the point.
template <class T>
bool parseInteger(std::string_view text, T& out) {
    text = withoutPlus(trimmed(text));
    if (text.empty()) return false;
    T value{};
    const char* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), last, value, 10);
    if (ec != std::errc() || ptr != last) return false;
    out = value;
    return true;
}

// Switches only the calling thread, so other threads keep their locale. It must be destroyed on
// the thread that created it, and nested scopes unwind in reverse order, each restoring what it
// found.
class ThreadCLocale {
public:
    ThreadCLocale() : previous_(cLocale() ? uselocale(cLocale()) : static_cast<locale_t>(0)) {}
    ~ThreadCLocale() {
        // A thread that was on the global locale gets LC_GLOBAL_LOCALE back, which is not null.
        // Null therefore means that no switch took place.
        if (previous_) uselocale(previous_);
    }
    ThreadCLocale(const ThreadCLocale&) = delete;
    ThreadCLocale& operator=(const ThreadCLocale&) = delete;

private:
    locale_t previous_;
};

}  // namespace

// ---------------------------------------------------------------- formatting

void appendFixed(std::string& out, double value, int decimals) {
    // The clamp keeps the longest result within the buffer: 1 + 309 + 1 + 60 = 371 characters.
    if (decimals < 0) decimals = 0;
    if (decimals > 60) decimals = 60;
    char buf[400];  // 309 integer digits, sign, point and 60 decimals fit
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (ec == std::errc()) out.append(buf, ptr);
}

std::string fixed(double value, int decimals) {
    std::string s;
    appendFixed(s, value, decimals);
    return s;
}

std::string general(double value, int significant) {
    if (significant < 1) significant = 1;
    if (significant > 40) significant = 40;
    char buf[128];
    auto [ptr, ec] =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, significant);
    return ec == std::errc() ? std::string(buf, ptr) : std::string();
}

void appendShortest(std::string& out, double value) {
    // The longest shortest form of a double has 24 characters, as in -2.2250738585072014e-308, so
    // the conversion cannot run out of room.
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec == std::errc()) out.append(buf, ptr);
}

std::string shortest(double value) {
    std::string s;
    appendShortest(s, value);
    return s;
}

// Needs its own conversion at float precision: 0.1f widened to double would print as
// 0.10000000149011612 instead of 0.1.
std::string shortest(float value) {
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, ptr) : std::string();
}

std::string integer(long long value) {
    char buf[32];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, ptr) : std::string();
}

// ------------------------------------------------------------------- parsing

bool parseFloat(std::string_view text, float& out) { return parseFloating(text, out); }
bool parseInt(std::string_view text, int& out) { return parseInteger(text, out); }
bool parseLong(std::string_view text, long long& out) { return parseInteger(text, out); }

std::size_t scanDouble(std::string_view text, double& out) {
    // strtod needs a terminated string: copy the run of characters that can
    // belong to a number (digits, letters of exponents, hexadecimal digits,
    // inf and nan, point, signs, a nan's brackets), however long it is, so
    // that a long number is neither cut nor read as two.
    std::size_t skip = 0;
    while (skip < text.size() && isBlank(text[skip])) ++skip;
    std::size_t take = 0;
    while (skip + take < text.size()) {
        const char c = text[skip + take];
        // The set may be wider than the number itself, because strtod_l decides where the number
        // ends. It only has to cover each character a number can contain and stop at separators
        // such as ',' or ';'.
        const bool numberChar = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                c == '.' || c == '+' || c == '-' || c == '(' || c == ')' || c == '_';
        if (!numberChar) break;
        ++take;
    }
    const std::string copy(text.substr(skip, take));
    char* end = nullptr;
    const double v = strtod_l(copy.c_str(), &end, cLocale());
    // strtod_l leaves end at the start when it finds no number; out is then not written.
    if (end == copy.c_str()) return 0;
    out = v;
    // Counts the skipped blanks as well, so the caller can advance by the result: "  3.5,7" gives
    // 5.
    return skip + static_cast<std::size_t>(end - copy.c_str());
}

std::size_t scanFloat(std::string_view text, float& out) {
    std::size_t start = 0;
    while (start < text.size() && isBlank(text[start])) ++start;
    std::size_t at = start;
    if (at < text.size() && text[at] == '+') {
        ++at;
        // from_chars would accept the minus after a skipped plus, so "+-5" has to be refused here.
        if (at < text.size() && text[at] == '-') return 0;
    }
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    float v = 0.0f;
    const std::from_chars_result r = std::from_chars(first, last, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        bool negativeExponent = false;
        for (const char* c = first; c < r.ptr; ++c)
            if ((*c == 'e' || *c == 'E') && c + 1 < r.ptr && c[1] == '-') negativeExponent = true;
        v = negativeExponent ? 0.0f : std::numeric_limits<float>::infinity();
        if (*first == '-') v = -v;
    } else if (r.ec != std::errc()) {
        return 0;
    }
    out = v;
    // Measured from the start of the text, so blanks and the plus are included: " +2.5 7" gives 5.
    return static_cast<std::size_t>(r.ptr - text.data());
}

namespace {

// A plain decimal at the start of `text` ("-"? digits ("." digits?)? or
// "-"? "." digits) of at most 15 digits, not followed by what could
// continue it as strtod reads it (an exponent, a hexadecimal form): its
// digits as an integer and a power of ten are both doubles exactly, so one
// division rounds the quotient correctly and gives the value strtod finds,
// at a fraction of its cost. Returns the characters taken, 0 for any other
// text; `full` tells whether digits stand before the point and after it.
std::size_t shortDecimal(std::string_view text, double& value, bool& full) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const std::size_t n = text.size();
    std::size_t i = n > 0 && text[0] == '-' ? 1 : 0;
    std::uint64_t digits = 0;
    int count = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i, ++count) {
        // Leading zeros count towards the 15 digits too. The largest value, 999999999999999, stays
        // below 2^53 and so converts to double without rounding.
        if (count == 15) return 0;
        digits = digits * 10 + std::uint64_t(text[i] - '0');
    }
    const int before = count;
    int after = 0;
    bool point = false;
    if (i < n && text[i] == '.') {
        point = true;
        for (++i; i < n && text[i] >= '0' && text[i] <= '9'; ++i, ++count, ++after) {
            if (count == 15) return 0;
            digits = digits * 10 + std::uint64_t(text[i] - '0');
        }
    }
    if (count == 0) return 0;
    // Declines the whole text, so "1e5" goes to the full parser instead of being read as 1.
    if (i < n && (text[i] == 'e' || text[i] == 'E' || text[i] == 'x' || text[i] == 'X')) return 0;
    // For "12.375" digits is 12375 and after is 3, which gives 12375 / 1000 = 12.375. Multiplying
    // by 0.001 would round twice, because 0.001 is not exact in binary.
    const double v = double(digits) / kPowersOfTen[after];
    // The sign is applied to the double and not to the integer, so "-0" gives -0.0 as strtod does.
    value = text[0] == '-' ? -v : v;
    full = before > 0 && (!point || after > 0);
    return i;
}

}  // namespace

bool parseDouble(std::string_view text, double& out) {
    double v = 0.0;
    bool full = false;
    // The fast path counts only if it consumed the whole text. An empty text also matches with 0
    // == 0, and there full, still false, sends it on to parseFloating(), which refuses it. Blanks,
    // a plus, exponents, ".5" and "5." take the same way.
    if (shortDecimal(text, v, full) == text.size() && full) {
        out = v;
        return true;
    }
    return parseFloating(text, out);
}

double toDouble(const char* text, char** end) {
    if (!text) {
        if (end) *end = nullptr;
        return 0.0;
    }
    // A short decimal ends within its first 17 characters.
    double v = 0.0;
    bool full = false;
    // strnlen bounds the look-ahead, so a number at the head of a long buffer does not cost a walk
    // to its end. 32 characters also show what follows the longest short decimal, which
    // shortDecimal() needs to spot an exponent.
    if (const std::size_t taken = shortDecimal(std::string_view(text, strnlen(text, 32)), v, full)) {
        if (end) *end = const_cast<char*>(text + taken);
        return v;
    }
    return strtod_l(text, end, cLocale());
}

double atofC(const char* text) { return toDouble(text, nullptr); }

// ------------------------------------------------- printf/scanf in C locale

int vformatC(char* buffer, std::size_t size, const char* format, va_list args) {
    ThreadCLocale scope;
    return std::vsnprintf(buffer, size, format, args);
}

int formatC(char* buffer, std::size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = vformatC(buffer, size, format, args);
    va_end(args);
    return n;
}

std::string formatC(const char* format, ...) {
    char small[256];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first formatting pass uses up args, so a second pass needs its own copy. Both lists must
    // be ended on each way out, including the early return.
    va_copy(again, args);
    const int n = vformatC(small, sizeof small, format, args);
    va_end(args);
    std::string out;
    if (n < 0) {
        va_end(again);
        return out;
    }
    // Strictly less, because the terminator needs a place: 255 characters fit in small, 256 take
    // the second pass with a buffer of 257.
    if (static_cast<std::size_t>(n) < sizeof small) {
        out.assign(small, static_cast<std::size_t>(n));
    } else {
        std::vector<char> big(static_cast<std::size_t>(n) + 1);
        vformatC(big.data(), big.size(), format, again);
        out.assign(big.data(), static_cast<std::size_t>(n));
    }
    va_end(again);
    return out;
}

int fprintC(std::FILE* file, const char* format, ...) {
    if (!file) return -1;
    ThreadCLocale scope;
    va_list args;
    va_start(args, format);
    const int n = std::vfprintf(file, format, args);
    va_end(args);
    return n;
}

int scanC(const char* text, const char* format, ...) {
    // EOF is also what vsscanf returns when input ends before the first conversion, so callers
    // that compare the result with the expected field count handle both cases alike.
    if (!text) return EOF;
    ThreadCLocale scope;
    va_list args;
    va_start(args, format);
    const int n = std::vsscanf(text, format, args);
    va_end(args);
    return n;
}

int fscanC(std::FILE* file, const char* format, ...) {
    if (!file) return EOF;
    ThreadCLocale scope;
    va_list args;
    va_start(args, format);
    const int n = std::vfscanf(file, format, args);
    va_end(args);
    return n;
}

// Works like ThreadCLocale, with the previous locale held as void* so that the header needs no
// locale_t. Null means the switch was not made, and the destructor then leaves the thread alone.
CLocaleScope::CLocaleScope()
    : previous_(cLocale() ? static_cast<void*>(uselocale(cLocale())) : nullptr) {}

CLocaleScope::~CLocaleScope() {
    if (previous_) uselocale(static_cast<locale_t>(previous_));
}

}  // namespace kex::num
