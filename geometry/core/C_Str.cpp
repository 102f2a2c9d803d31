/*
 * Implements a text class whose handles share reference-counted bodies, with searching, editing,
 * word cutting, number reading and stream input and output. Copying a handle normally just raises
 * the count in the shared body. An edit builds the new text in a std::string and has
 * C_Str::setText put a fresh body in place, so other handles on the old body keep their text and a
 * failed allocation leaves this one as it was. The character tests and skip helpers at the top
 * drive the extract, get and rm methods. Errors are reported through KexError with a level and a
 * place.
 */
#include "geometry/core/C_Str.h"

#include "geometry/core/KexError.h"
#include "geometry/core/NumberText.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <istream>
#include <limits>
#include <new>
#include <ostream>
#include <string>
#include <string_view>

namespace {

// Every KexError call here passes this same text, so only the level and the where string can tell
// the reports apart.
const char* const kExpr = "expr";

// These tests use plain ASCII ranges, so the process locale cannot change what counts as a word or
// a number.
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isAlpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAlnum(unsigned char c) { return isDigit(c) || isAlpha(c); }

// space, tab, line feed
bool isBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n'; }
// ... and carriage return
bool isLeadingBlank(unsigned char c) { return isBlank(c) || c == '\r'; }
bool isWordChar(unsigned char c) { return isAlnum(c) || c == '_'; }
bool isCsvWordChar(unsigned char c)
{
    // Windows-1252 umlauts in both cases and sharp s.
    return isWordChar(c) || c == 0xE4 || c == 0xF6 || c == 0xFC || c == 0xC4 || c == 0xD6 ||
           c == 0xDC || c == 0xDF;
}
// '/' counts as text here, so rmSeparator turns "a-b/c d" into "ab/cd".
bool isSeparatorKeeping(unsigned char c) { return isWordChar(c) || c == '/'; }
bool isFilenameChar(unsigned char c)
{
    // Blanks and quotes are not in the set, so either one ends a file name.
    return isWordChar(c) || c == '.' || c == '/' || c == '\\' || c == '+' || c == '-' || c == ':';
}
// Both '.' and ',' belong to a number, so a comma cannot separate two decimal fields: "1,2" is one
// run and reads as 1.2.
bool isDecimalChar(unsigned char c) { return isDigit(c) || c == '.' || c == ','; }

// Answers the first position from i on whose character fails pred, or t.size() when there is none;
// both are valid starts for substr.
template <class Pred>
size_t skipWhile(std::string_view t, size_t i, Pred pred)
{
    while (i < t.size() && pred(static_cast<unsigned char>(t[i])))
        ++i;
    return i;
}

// Stops at the first character that satisfies pred, or at t.size(). Followed by skipWhile with the
// same pred it brackets one word: in "--ab;" the two give 2 and 4.
template <class Pred>
size_t skipUnless(std::string_view t, size_t i, Pred pred)
{
    while (i < t.size() && !pred(static_cast<unsigned char>(t[i])))
        ++i;
    return i;
}

// Builds a text with std::string; a failed allocation is reported at level 7.
template <class F>
bool buildText(std::string& out, const char* where, F f)
{
    // Only std::bad_alloc becomes a false answer; any other exception from f passes through. After
    // a failure out may be half built, so callers must not use it.
    try {
        f(out);
        return true;
    } catch (const std::bad_alloc&) {
        KexError(7, where, "%s", kExpr);
        return false;
    }
}

// Answers null unless both the descriptor and its text could be allocated, so a non-null body
// always has data. The caller takes over ownership.
C_StrDescriptor* makeBody(const char* text, size_t n)
{
    C_StrDescriptor* body = new (std::nothrow) C_StrDescriptor(text, n);
    if (body && !body->data) {
        delete body;
        body = nullptr;
    }
    return body;
}

// Magnitude of a run of decimal digits, saturating.
unsigned long long digitsValue(std::string_view digits)
{
    unsigned long long value = 0;
    const unsigned long long limit = std::numeric_limits<unsigned long long>::max();
    for (char c : digits) {
        unsigned d = static_cast<unsigned>(c - '0');
        // Tested before multiplying, since the product itself could wrap. With a 64-bit type the
        // limit is 18446744073709551615: after 1844674407370955161 a next digit 5 still fits,
        // while a 6 makes the right side one smaller and the limit is returned.
        if (value > (limit - d) / 10)
            return limit;
        value = value * 10 + d;
    }
    return value;
}

// The signed value of a magnitude, saturated at the limits of Value.
template <class Value>
Value integerValue(unsigned long long magnitude, bool negative)
{
    using L = std::numeric_limits<Value>;
    const unsigned long long maximum = static_cast<unsigned long long>(L::max());
    // Unsigned types ignore the sign, so magnitude 5 with negative set gives 5.
    if (!negative || !L::is_signed)
        return magnitude > maximum ? L::max() : static_cast<Value>(magnitude);
    // For a 32-bit int, 2147483648 is already above the maximum, and L::min() is exactly its
    // negative; larger magnitudes saturate to the same value. Past this test the magnitude fits
    // long long, so the negation cannot overflow.
    if (magnitude > maximum)
        return L::min();
    return static_cast<Value>(-static_cast<long long>(magnitude));
}

// A run of digits, '.' and ',' as a number: ',' read as '.', conversion ends
// at a second point (as atof would), independent of the locale.
double decimalValue(std::string_view run)
{
    std::string text(run);
    // "1,234.5" becomes "1.234.5", and from_chars stops at the second point, giving 1.234.
    std::replace(text.begin(), text.end(), ',', '.');
    double value = 0.0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value,
                                  std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: what atof gives, infinity or 0.
        size_t point = text.find('.');
        std::string_view whole(text.data(), point == std::string::npos ? text.size() : point);
        // A non-zero digit before the point means the value was too large, otherwise it was too
        // small: 400 nines give infinity, while "0." with 400 zeros and a 1 gives 0.
        bool large = whole.find_first_not_of('0') != std::string_view::npos;
        return large ? std::numeric_limits<double>::infinity() : 0.0;
    }
    if (result.ec != std::errc())
        return 0.0;
    return value;
}

}  // namespace

// ------------------------------------------------------------- C_StrDescriptor

C_StrDescriptor::C_StrDescriptor(const char* text)
{
    setText(text, text ? std::strlen(text) : 0);
}

// Reads at most n characters and stops earlier at a terminator, so length always equals what
// strlen gives: five characters "ab", terminator, "cd" are stored as "ab" with length 2. The
// comparisons with strcmp rely on this.
C_StrDescriptor::C_StrDescriptor(const char* text, size_t n)
{
    size_t len = 0;
    if (text)
        while (len < n && text[len] != '\0')
            ++len;
    setText(text, len);
}

C_StrDescriptor::C_StrDescriptor(const C_StrDescriptor& d)
{
    // A source without data still yields an empty text, because setText allocates the terminator
    // even for n = 0.
    setText(d.data, d.data ? d.length : 0);
    references = d.references;
}

C_StrDescriptor& C_StrDescriptor::operator=(const C_StrDescriptor& d)
{
    if (this == &d)
        return *this;
    if (!d.data)
        KexError(7, "C_StrDescriptor::operator=(const C_StrDescriptor& d) 1", "%s", kExpr);
    // setText overwrites data without freeing it, so the old buffer is held here and freed after
    // the copy.
    char* old = data;
    data = nullptr;
    setText(d.data, d.data ? d.length : 0);
    delete[] old;
    references = d.references;
    return *this;
}

C_StrDescriptor::~C_StrDescriptor()
{
    if (!data)
        KexError(7, "~C_StrDescriptor()", "%s", kExpr);
    delete[] data;
}

// Fills data and length from n characters. It does not free an earlier buffer, and it signals
// failure by leaving data null and length 0, which makeBody checks.
void C_StrDescriptor::setText(const char* text, size_t n)
{
    length = 0;
    // length is an unsigned int and one more byte is needed for the terminator, so longer texts
    // are refused in the same way as a failed allocation.
    if (n > std::numeric_limits<unsigned int>::max() - 1u) {
        data = nullptr;
        return;
    }
    data = new (std::nothrow) char[n + 1];
    if (!data)
        return;
    // text may be null when n is 0, and memcpy must not be given a null pointer.
    if (n > 0)
        std::memcpy(data, text, n);
    data[n] = '\0';
    length = static_cast<unsigned int>(n);
}

// ----------------------------------------------------------------------- C_Str

C_Str::C_Str() : descriptor(makeBody("", 0)) {}

// A null pointer is reported at level 4 and then treated as an empty text.
C_Str::C_Str(const char* s)
{
    if (!s)
        KexError(4, "C_Str::C_Str(const char* s)", "%s", kExpr);
    descriptor = makeBody(s ? s : "", s ? std::strlen(s) : 0);
}

// s needs no terminator as long as n characters are readable; a terminator within them ends the
// text early. Null gives an empty text without a report.
C_Str::C_Str(const char* s, size_t n) : descriptor(makeBody(s ? s : "", s ? n : 0)) {}

// Makes a text of n spaces, not the number as digits: 3 gives three blanks, and zero or a negative
// n gives an empty text.
C_Str::C_Str(int n)
{
    size_t count = n > 0 ? static_cast<size_t>(n) : 0;
    std::string spaces;
    if (buildText(spaces, "C_Str::C_Str(int n)", [&](std::string& out) { out.assign(count, ' '); }))
        descriptor = makeBody(spaces.data(), spaces.size());
}

C_Str::C_Str(const C_Str& s)
{
    if (!s.descriptor) {
        descriptor = makeBody("", 0);
        return;
    }
    // A reference to the count inside the shared body, so the increment below is seen by every
    // handle on that body.
    int& refs = s.descriptor->references;
    if (refs < 0 || static_cast<unsigned>(refs) >= 4000000000u || refs == INT_MAX) {
        // The count would overflow: this copy gets a body of its own.
        KexError(7, "C_Str::C_Str(const C_Str& s)", "%s", kExpr);
        descriptor = makeBody(s.text(), s.size());
        return;
    }
    descriptor = s.descriptor;
    // A plain increment without a lock: handles that share a body must not be copied or dropped on
    // two threads at once.
    ++refs;
}

C_Str::~C_Str()
{
    hasBody("C_Str::~C_Str()", 7);
    unlinkdp();
}

// Gives up this handle's share of the body. At count 1 it is the last user and deletes the body,
// above that it lowers the count. descriptor is null afterwards in every case, so a second call
// does nothing and a caller that goes on must set a new body.
void C_Str::unlinkdp()
{
    if (!descriptor)
        return;
    if (descriptor->references == 0)
        KexError(7, "C_Str::unlinkdp()", "%s", kExpr);  // not ours to delete
    else if (descriptor->references == 1)
        delete descriptor;
    else
        --descriptor->references;
    descriptor = nullptr;
}

C_Str& C_Str::operator=(const C_Str& s)
{
    const char* where = "C_Str::operator=(const C_Str& s)";
    // The answer is ignored on purpose of the flow below: a missing body is reported, yet the
    // assignment still goes on to provide one.
    hasBody(where);
    // This also covers self-assignment, where unlinkdp could delete the body at count 1 and would
    // clear s.descriptor, the same member, before it is read.
    if (descriptor && descriptor == s.descriptor)
        return *this;
    // A source without a body is taken as an empty text instead of passing the null pointer on.
    if (!s.descriptor) {
        setText("", 0, where);
        return *this;
    }
    int& refs = s.descriptor->references;
    if (refs < 0 || refs == INT_MAX) {
        KexError(7, where, "%s", kExpr);
        setText(s.text(), s.size(), where);
        return *this;
    }
    // The two bodies differ at this point, so dropping the old one cannot disturb the count behind
    // refs.
    unlinkdp();
    descriptor = s.descriptor;
    ++refs;
    return *this;
}

C_Str& C_Str::operator=(const char* s)
{
    const char* where = "C_Str::operator=(const char* s)";
    hasBody(where);
    // Null is reported and leaves the old text in place, unlike the constructor, which makes an
    // empty text.
    if (!s) {
        KexError(4, where, "%s", kExpr);
        return *this;
    }
    // The text is already this handle's own, so the body can stay as it is, shared or not.
    if (descriptor && s == descriptor->data)
        return *this;
    // The new body is made before the old one goes: s may point into it.
    setText(s, std::strlen(s), where);
    return *this;
}

// Reports at the given level and answers false when there is no text to read; it changes nothing,
// so the caller chooses the neutral result. Methods ask it about *this, while an argument without
// a body passes as empty through text() and size().
bool C_Str::hasBody(const char* where, int level) const
{
    if (descriptor && descriptor->data)
        return true;
    KexError(level, where, "%s", kExpr);
    return false;
}

// Makes the new body first and drops the old one after that, so text may point into the old body
// and a failure keeps the present text. The shared body is never written to: this handle moves to
// a new one with its own count, and the others stay on the old.
bool C_Str::setText(const char* text, size_t n, const char* where)
{
    C_StrDescriptor* body = makeBody(text, n);
    if (!body) {
        KexError(7, where, "%s", kExpr);
        return false;
    }
    unlinkdp();
    descriptor = body;
    return true;
}

// Never null, so the result can go straight to strcmp or memcpy even for a handle without a body.
const char* C_Str::text() const
{
    return descriptor && descriptor->data ? descriptor->data : "";
}

size_t C_Str::size() const
{
    return descriptor && descriptor->data ? descriptor->length : 0;
}

// The pointer belongs to the body: use it no longer than until this handle is next edited,
// assigned or destroyed. getValue gives a copy that outlives it.
const char* C_Str::c_str() const
{
    return text();
}

unsigned int C_Str::length() const
{
    return static_cast<unsigned int>(size());
}

// ------------------------------------------------------------ concatenation

C_Str C_Str::operator+(const C_Str& s) const
{
    const char* where = "C_Str::operator+(const C_Str& s)";
    // Stays an empty text if this handle has no body or the joined text cannot be allocated.
    C_Str result;
    if (!hasBody(where))
        return result;
    std::string t;
    if (buildText(t, where, [&](std::string& out) {
            out.assign(text(), size());
            out.append(s.text(), s.size());
        }))
        result.setText(t.data(), t.size(), where);
    return result;
}

C_Str C_Str::operator+(const char* str) const
{
    const char* where = "C_Str::operator+(const char *str)";
    C_Str result;
    if (!hasBody(where))
        return result;
    std::string t;
    if (buildText(t, where, [&](std::string& out) {
            out.assign(text(), size());
            if (str)
                out.append(str);
        }))
        result.setText(t.data(), t.size(), where);
    return result;
}

C_Str& C_Str::operator+=(const C_Str& s)
{
    const char* where = "C_Str::operator+=(const C_Str& s)";
    if (!hasBody(where, 5))
        return *this;
    std::string t;
    // s may be *this: both parts are copied into out before setText drops the old body, so "ab"
    // added to itself gives "abab".
    if (buildText(t, where, [&](std::string& out) {
            out.assign(text(), size());
            out.append(s.text(), s.size());
        }))
        setText(t.data(), t.size(), where);
    return *this;
}

C_Str& C_Str::operator+=(const char* str)
{
    const char* where = "C_Str::operator+=(const char *str)";
    if (!hasBody(where))
        return *this;
    std::string t;
    // str may point into this text for the same reason, and null appends nothing.
    if (buildText(t, where, [&](std::string& out) {
            out.assign(text(), size());
            if (str)
                out.append(str);
        }))
        setText(t.data(), t.size(), where);
    return *this;
}

namespace {

// Takes out the first occurrence and leaves later ones: "abcabc" without "bc" is "aabc". An empty
// or absent remove leaves the text as it is.
std::string withoutFirst(std::string_view t, std::string_view remove)
{
    std::string out(t);
    size_t p = out.find(remove);
    if (p != std::string::npos)
        out.erase(p, remove.size());
    return out;
}

}  // namespace

C_Str C_Str::operator-(const C_Str& s) const
{
    const char* where = "C_Str::operator-(const C_Str& s)";
    C_Str result;
    if (!hasBody(where))
        return result;
    std::string t;
    if (buildText(t, where, [&](std::string& out) {
            out = withoutFirst({text(), size()}, {s.text(), s.size()});
        }))
        result.setText(t.data(), t.size(), where);
    return result;
}

C_Str C_Str::operator-(const char* str) const
{
    const char* where = "C_Str::operator-(const char* str)";
    C_Str result;
    if (!hasBody(where))
        return result;
    std::string t;
    if (buildText(t, where, [&](std::string& out) {
            out = withoutFirst({text(), size()}, str ? str : "");
        }))
        result.setText(t.data(), t.size(), where);
    return result;
}

C_Str& C_Str::operator-=(const C_Str& s)
{
    const char* where = "C_Str::operator-=(const C_Str& s)";
    if (!hasBody(where))
        return *this;
    std::string t;
    // The body is replaced even when nothing matched, so a handle that shared its body has its own
    // afterwards.
    if (buildText(t, where, [&](std::string& out) {
            out = withoutFirst({text(), size()}, {s.text(), s.size()});
        }))
        setText(t.data(), t.size(), where);
    return *this;
}

C_Str& C_Str::operator-=(const char* str)
{
    const char* where = "C_Str::operator-=(const char *str)";
    if (!hasBody(where))
        return *this;
    std::string t;
    if (buildText(t, where, [&](std::string& out) {
            out = withoutFirst({text(), size()}, str ? str : "");
        }))
        setText(t.data(), t.size(), where);
    return *this;
}

// --------------------------------------------------------------- comparison

bool C_Str::operator==(const C_Str& s) const
{
    // A handle without a body equals nothing, not even another one without a body.
    if (!hasBody("C_Str::operator==(const C_Str& s)"))
        return false;
    // The sizes are compared first, so memcmp stays within both texts.
    return size() == s.size() && std::memcmp(text(), s.text(), size()) == 0;
}

bool C_Str::operator==(const char* str) const
{
    if (!hasBody("C_Str::operator==(const char* str)"))
        return false;
    return std::strcmp(text(), str ? str : "") == 0;
}

// Not the negation of operator==: without a body both answer false.
bool C_Str::operator!=(const C_Str& s) const
{
    if (!hasBody("C_Str::operator!=(const C_Str& s)"))
        return false;
    return size() != s.size() || std::memcmp(text(), s.text(), size()) != 0;
}

bool C_Str::operator!=(const char* str) const
{
    if (!hasBody("C_Str::operator!=(const char* str)"))
        return false;
    return std::strcmp(text(), str ? str : "") != 0;
}

// strcmp compares the bytes as unsigned characters.
bool C_Str::operator<(const C_Str& s) const
{
    return hasBody("C_Str::operator<(const C_Str& s)") && std::strcmp(text(), s.text()) < 0;
}

// Null counts as an empty text. The order goes by byte value, so "Z" comes before "a" and "10"
// before "9".
bool C_Str::operator<(const char* str) const
{
    return hasBody("C_Str::operator<(const char* str)") && std::strcmp(text(), str ? str : "") < 0;
}

bool C_Str::operator<=(const C_Str& s) const
{
    return hasBody("C_Str::operator<=(const C_Str& s)") && std::strcmp(text(), s.text()) <= 0;
}

bool C_Str::operator<=(const char* str) const
{
    return hasBody("C_Str::operator<=(const char* str)") &&
           std::strcmp(text(), str ? str : "") <= 0;
}

bool C_Str::operator>(const C_Str& s) const
{
    return hasBody("C_Str::operator>(const C_Str& s)") && std::strcmp(text(), s.text()) > 0;
}

bool C_Str::operator>(const char* str) const
{
    return hasBody("C_Str::operator>(const char* str)") && std::strcmp(text(), str ? str : "") > 0;
}

// Without a body this is false and so is operator<, so neither can be replaced by negating the
// other.
bool C_Str::operator>=(const C_Str& s) const
{
    return hasBody("C_Str::operator>=(const C_Str& s)") && std::strcmp(text(), s.text()) >= 0;
}

bool C_Str::operator>=(const char* str) const
{
    return hasBody("C_Str::operator>=(const char* str)") &&
           std::strcmp(text(), str ? str : "") >= 0;
}

char C_Str::operator[](size_t i) const
{
    const char* where = "C_Str::operator[](size_t i)";
    if (!hasBody(where, 4))
        return '\0';
    // The terminator is out of range too: for "abc" index 3 is reported and answers '\0'.
    if (i >= size()) {
        KexError(7, where, "%s", kExpr);
        return '\0';
    }
    return text()[i];
}

// ----------------------------------------------------------- search and edit

namespace {

// Answers a zero-based position, or -1 when sought does not occur. An empty sought text is found
// at 0, even in an empty text.
int findIn(std::string_view t, std::string_view sought)
{
    if (sought.size() > t.size())
        return -1;
    size_t p = t.find(sought);
    return p == std::string_view::npos ? -1 : static_cast<int>(p);
}

}  // namespace

int C_Str::pos(const C_Str& subs) const
{
    if (!hasBody("C_Str::pos(const C_Str& subs)"))
        return -1;
    return findIn({text(), size()}, {subs.text(), subs.size()});
}

int C_Str::pos(const char* substr) const
{
    if (!hasBody("C_Str::pos(const char *substr)"))
        return -1;
    return findIn({text(), size()}, substr ? substr : "");
}

// A start at or past the end gives an empty text without a report, and num is cut to what is left:
// "abcdef" from 4 with num 10 gives "ef".
C_Str C_Str::substring(size_t pos, size_t num) const
{
    const char* where = "C_Str::substring(size_t pos, size_t num)";
    C_Str result;
    if (!hasBody(where) || pos >= size())
        return result;
    // pos < size() was checked above, so the subtraction cannot wrap around.
    result.setText(text() + pos, std::min(num, size() - pos), where);
    return result;
}

void C_Str::ins(const C_Str& subs, size_t pos)
{
    const char* where = "C_Str::ins(const C_Str& subs, size_t pos)";
    // pos == size() is allowed and appends; a larger pos or an empty subs leaves the text alone
    // without a report.
    if (!hasBody(where) || pos > size() || subs.size() == 0)
        return;
    std::string t;
    if (buildText(t, where, [&](std::string& out) {
            out.assign(text(), size());
            out.insert(pos, subs.text(), subs.size());
        }))
        setText(t.data(), t.size(), where);
}

void C_Str::ins(const char* substr, size_t pos)
{
    const char* where = "C_Str::ins(const char* substr, size_t pos)";
    if (!hasBody(where) || pos > size() || !substr || !*substr)
        return;
    std::string t;
    if (buildText(t, where, [&](std::string& out) {
            out.assign(text(), size());
            out.insert(pos, substr);
        }))
        setText(t.data(), t.size(), where);
}

// A num reaching past the end is cut to the rest, so deleting 100 characters from 3 in "abcdef"
// leaves "abc".
void C_Str::del(size_t pos, size_t num)
{
    const char* where = "C_Str::del(size_t pos, size_t num)";
    if (!hasBody(where) || pos >= size() || num == 0)
        return;
    std::string t;
    if (buildText(t, where, [&](std::string& out) {
            out.assign(text(), size());
            out.erase(pos, std::min(num, size() - pos));
        }))
        setText(t.data(), t.size(), where);
}

// Answers the number of replacements made, or 0 if nothing was changed. The views f and r point
// into the bodies of find and repl, either of which may be this text's own body, so the work
// happens on a copy and setText comes last.
int C_Str::replace(const C_Str& find, const C_Str& repl)
{
    const char* where = "C_Str::replace(const C_Str& find, const C_Str& repl)";
    std::string_view f(find.text(), find.size());
    std::string_view r(repl.text(), repl.size());
    // An empty find would match at every position. A missing body also ends here, as its size is
    // 0.
    if (f.empty() || f.size() > size())
        return 0;
    if (r.find(f) != std::string_view::npos) {
        KexError(2, where, "%s", kExpr);  // replacing would never end
        return 0;
    }
    // Bounds the loop, because a replacement can form new matches with its neighbours even when
    // repl does not contain find. On reaching the bound, the 1024 replacements already made are
    // kept.
    const int maxReplacements = 1024;
    int replaced = 0;
    std::string t;
    if (!buildText(t, where, [&](std::string& out) {
            out.assign(text(), size());
            for (;;) {
                // Searches from the start again, so matches formed by a replacement are found as
                // well: replacing "ab" by "b" in "aab" gives "ab", then "b", and counts 2.
                size_t p = out.find(f);
                if (p == std::string::npos)
                    break;
                if (replaced == maxReplacements) {
                    KexError(7, where, "%s", kExpr);
                    break;
                }
                out.replace(p, f.size(), r);
                ++replaced;
            }
        }))
        return 0;
    // Without a replacement the body is left alone and stays shared.
    if (replaced > 0 && !setText(t.data(), t.size(), where))
        return 0;
    return replaced;
}

void C_Str::rmAll(char c)
{
    const char* where = "C_Str::rmAll(char c)";
    if (!hasBody(where))
        return;
    std::string t;
    if (buildText(t, where, [&](std::string& out) {
            out.assign(text(), size());
            // std::remove moves the kept characters to the front, and erase cuts off the leftover
            // tail.
            out.erase(std::remove(out.begin(), out.end(), c), out.end());
        }))
        setText(t.data(), t.size(), where);
}

// Answers a copy that the caller owns and must hand back to freeValue; null means that there was
// no body or no memory.
char* C_Str::getValue() const
{
    const char* where = "C_Str::getValue()";
    if (!hasBody(where))
        return nullptr;
    char* value = new (std::nothrow) char[size() + 1];
    if (!value) {
        KexError(7, where, "%s", kExpr);
        return nullptr;
    }
    // The extra byte is the terminator, which each body stores after its text.
    std::memcpy(value, text(), size() + 1);
    return value;
}

// Matches the new[] in getValue; null is allowed, as delete[] ignores it.
void C_Str::freeValue(char* value)
{
    delete[] value;
}

// Moves the ASCII letters from..from+25 to to..to+25 (locale-independent).
void C_Str::mapLetters(const char* where, char from, char to)
{
    if (!hasBody(where))
        return;
    std::string t;
    if (buildText(t, where, [&](std::string& out) {
            out.assign(text(), size());
            // toUpper passes 'a' and 'A': 'c' lies 2 past from and becomes 'C'. Bytes outside the
            // 26 letters, umlauts included, stay unchanged.
            for (char& c : out)
                if (c >= from && c <= from + 25)
                    c = static_cast<char>(c - from + to);
        }))
        setText(t.data(), t.size(), where);
}

void C_Str::toUpper()
{
    mapLetters("C_Str::toUpper()", 'a', 'A');
}

void C_Str::toLower()
{
    mapLetters("C_Str::toLower()", 'A', 'a');
}

// ----------------------------------------------------------------- trimming

void C_Str::rmBlank()
{
    const char* where = "C_Str::rmBlank()";
    if (!hasBody(where))
        return;
    std::string t;
    // A carriage return stays in the text, because isBlank leaves it out; rmLeadingBlank does
    // remove one at the front.
    if (buildText(t, where, [&](std::string& out) {
            for (size_t i = 0; i < size(); ++i)
                if (!isBlank(static_cast<unsigned char>(text()[i])))
                    out.push_back(text()[i]);
        }))
        setText(t.data(), t.size(), where);
}

void C_Str::rmLeadingBlank()
{
    const char* where = "C_Str::rmLeadingBlank()";
    if (!hasBody(where))
        return;
    std::string_view t(text(), size());
    // For a text of blanks alone start is t.size(), and the rest becomes empty.
    size_t start = skipWhile(t, 0, isLeadingBlank);
    std::string rest;
    if (buildText(rest, where, [&](std::string& out) { out.assign(t.substr(start)); }))
        setText(rest.data(), rest.size(), where);
}

void C_Str::rmSeparator()
{
    const char* where = "C_Str::rmSeparator()";
    if (!hasBody(where))
        return;
    std::string t;
    if (buildText(t, where, [&](std::string& out) {
            for (size_t i = 0; i < size(); ++i)
                if (isSeparatorKeeping(static_cast<unsigned char>(text()[i])))
                    out.push_back(text()[i]);
        }))
        setText(t.data(), t.size(), where);
}

void C_Str::rmLeadingSeparator()
{
    const char* where = "C_Str::rmLeadingSeparator()";
    if (!hasBody(where))
        return;
    std::string_view t(text(), size());
    // Cuts up to the first word character or '/', so "--; /usr" becomes "/usr"; with neither in
    // the text nothing remains.
    size_t start = skipUnless(t, 0, isSeparatorKeeping);
    std::string rest;
    if (buildText(rest, where, [&](std::string& out) { out.assign(t.substr(start)); }))
        setText(rest.data(), rest.size(), where);
}

// Cuts the first run of non-blanks but keeps the blank after it: "ab cd" becomes " cd", and a text
// without blanks becomes empty.
void C_Str::rmLeadingNoneBlank()
{
    const char* where = "C_Str::rmLeadingNoneBlank()";
    if (!hasBody(where))
        return;
    std::string_view t(text(), size());
    size_t start = skipUnless(t, 0, isBlank);
    std::string rest;
    if (buildText(rest, where, [&](std::string& out) { out.assign(t.substr(start)); }))
        setText(rest.data(), rest.size(), where);
}

// ------------------------------------------------------------------ cutting

C_Str C_Str::extractWord()
{
    const char* where = "C_Str::extractWord()";
    C_Str word;
    if (!hasBody(where))
        return word;
    std::string_view t(text(), size());
    size_t start = skipUnless(t, 0, isWordChar);
    size_t end = skipWhile(t, start, isWordChar);
    std::string w, rest;
    if (!buildText(w, where, [&](std::string& out) { out.assign(t.substr(start, end - start)); }) ||
        !buildText(rest, where, [&](std::string& out) { out.assign(t.substr(end)); }))
        return word;
    // The text is shortened only after the word is stored, so a failed allocation does not lose
    // it.
    if (word.setText(w.data(), w.size(), where))
        setText(rest.data(), rest.size(), where);
    return word;
}

// Finds the same word as extractWord but leaves the text alone, so repeated calls give the same
// word.
C_Str C_Str::getWord() const
{
    const char* where = "C_Str::getWord()";
    C_Str word;
    if (!hasBody(where))
        return word;
    std::string_view t(text(), size());
    size_t start = skipUnless(t, 0, isWordChar);
    size_t end = skipWhile(t, start, isWordChar);
    word.setText(t.data() + start, end - start, where);
    return word;
}

// Like extractWord with umlauts counted as letters. Separators before the word are skipped, so
// empty fields vanish: ";;x" gives "x".
C_Str C_Str::extractWordCSV()
{
    const char* where = "C_Str::extractWordCSV()";
    C_Str word;
    if (!hasBody(where))
        return word;
    std::string_view t(text(), size());
    size_t start = skipUnless(t, 0, isCsvWordChar);
    size_t wordEnd = skipWhile(t, start, isCsvWordChar);
    // Drops exactly one character after the word, whatever it is; at the end of the text there is
    // none to drop.
    size_t end = wordEnd < t.size() ? wordEnd + 1 : wordEnd;  // with the field separator
    std::string w, rest;
    if (!buildText(w, where, [&](std::string& out) { out.assign(t.substr(start, wordEnd - start)); }) ||
        !buildText(rest, where, [&](std::string& out) { out.assign(t.substr(end)); }))
        return word;
    if (word.setText(w.data(), w.size(), where))
        setText(rest.data(), rest.size(), where);
    return word;
}

// Cuts off everything up to the first ';' unchanged, blanks included, and drops the ';'. Empty
// fields are kept, unlike in extractWordCSV: ";x" gives an empty field and leaves "x".
C_Str C_Str::extractStringCSV()
{
    const char* where = "C_Str::extractStringCSV()";
    C_Str field;
    if (!hasBody(where))
        return field;
    std::string_view t(text(), size());
    size_t semicolon = t.find(';');
    std::string f, rest;
    // Without a ';' the position is npos, so substr takes the whole text as the last field and the
    // rest stays empty.
    if (!buildText(f, where, [&](std::string& out) { out.assign(t.substr(0, semicolon)); }) ||
        !buildText(rest, where, [&](std::string& out) {
            if (semicolon != std::string_view::npos)
                out.assign(t.substr(semicolon + 1));
        }))
        return field;
    if (field.setText(f.data(), f.size(), where))
        setText(rest.data(), rest.size(), where);
    return field;
}

C_Str C_Str::extractFilename()
{
    const char* where = "C_Str::extractFilename()";
    C_Str name;
    if (!hasBody(where))
        return name;
    std::string_view t(text(), size());
    // A name starts at a word character or '/', but may go on with any file name character. In a
    // quoted "C:\dir\a-1.txt" the opening quote is skipped and the closing one ends the name and
    // stays in the text.
    size_t start = skipUnless(t, 0, isSeparatorKeeping);
    size_t end = skipWhile(t, start, isFilenameChar);
    std::string n, rest;
    if (!buildText(n, where, [&](std::string& out) { out.assign(t.substr(start, end - start)); }) ||
        !buildText(rest, where, [&](std::string& out) { out.assign(t.substr(end)); }))
        return name;
    if (name.setText(n.data(), n.size(), where))
        setText(rest.data(), rest.size(), where);
    return name;
}

// Counts runs of word characters, so "a-b c_d" has three words: a, b and c_d.
int C_Str::countWords() const
{
    if (!hasBody("C_Str::countWords()"))
        return 0;
    std::string_view t(text(), size());
    int words = 0;
    size_t i = 0;
    for (;;) {
        // Skipping to the next word before counting keeps trailing separators from adding a word.
        i = skipUnless(t, i, isWordChar);
        if (i >= t.size())
            return words;
        ++words;
        i = skipWhile(t, i, isWordChar);
    }
}

// ------------------------------------------------------------------ numbers

template <class Value>
Value C_Str::extractInteger(Kexbool& no_error, bool csv, bool withSign, const char* where)
{
    // no_error is 1 for a number that was read and 0 otherwise. It starts at 0, so each early
    // return below counts as a failure.
    no_error = 0;
    if (!hasBody(where))
        return 0;
    std::string_view t(text(), size());
    t.remove_prefix(skipWhile(t, 0, isLeadingBlank));
    if (t.empty()) {
        setText("", 0, where);  // the blanks stay removed
        return 0;
    }
    size_t i = 0;
    bool negative = false;
    // Testing t[0] is allowed because the empty text has returned above.
    if (withSign && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        i = 1;
    }
    size_t end = skipWhile(t, i, isDigit);
    // A sign alone is no number: at least one digit must follow it.
    bool found = end > i;
    // A number out of range still counts as read: "99999999999" as a 32-bit int gives 2147483647
    // with no_error set to 1.
    Value value = found ? integerValue<Value>(digitsValue(t.substr(i, end - i)), negative) : 0;
    // Without digits the text keeps everything after the leading blanks, the sign included, so "
    // -x" becomes "-x".
    std::string_view rest = found ? t.substr(end) : t;
    // Drops the field separator after the number, so "12;7" leaves "7". An empty field is stepped
    // over in the same way: ";5" yields no number and leaves "5".
    if (csv && !rest.empty())
        rest.remove_prefix(1);
    std::string r;
    if (!buildText(r, where, [&](std::string& out) { out.assign(rest); }) ||
        !setText(r.data(), r.size(), where))
        return 0;
    // Set last, so a caller sees success only when the number has also been cut from the text.
    no_error = found ? 1 : 0;
    return value;
}

// Follows the steps of extractInteger, with a run of digits, '.' and ',' as the number.
double C_Str::extractDecimal(Kexbool& no_error, bool csv, const char* where)
{
    no_error = 0;
    if (!hasBody(where))
        return 0.0;
    std::string_view t(text(), size());
    t.remove_prefix(skipWhile(t, 0, isLeadingBlank));
    if (t.empty()) {
        setText("", 0, where);
        return 0.0;
    }
    size_t i = 0;
    bool negative = false;
    if (t[0] == '+' || t[0] == '-') {
        negative = t[0] == '-';
        i = 1;
    }
    size_t end = skipWhile(t, i, isDecimalChar);
    bool found = end > i;
    double value = 0.0;
    // Starts as the whole remaining text, so it keeps its sign when no number is found.
    std::string_view rest = t;
    std::string r;
    // Nothing is built here: the wrapper catches a failed allocation of the string that
    // decimalValue works on. value and rest are set through the captures.
    if (!buildText(r, where, [&](std::string&) {
            if (found) {
                value = decimalValue(t.substr(i, end - i));
                if (negative)
                    value = -value;
                rest = t.substr(end);
            }
        }))
        return 0.0;
    if (csv && !rest.empty())
        rest.remove_prefix(1);
    // Now r receives the remaining text, which becomes the new body.
    if (!buildText(r, where, [&](std::string& out) { out.assign(rest); }) ||
        !setText(r.data(), r.size(), where))
        return 0.0;
    no_error = found ? 1 : 0;
    return value;
}

// Cuts the number off the front: "  -12abc" gives -12 and leaves "abc".
int C_Str::extractInt(Kexbool& no_error)
{
    return extractInteger<int>(no_error, false, true, "C_Str::extractInt(Kexbool& no_error)");
}

int C_Str::extractIntCSV(Kexbool& no_error)
{
    return extractInteger<int>(no_error, true, true, "C_Str::extractIntCSV(Kexbool& no_error)");
}

// Saturates at the limits of long, whose width depends on the platform.
long C_Str::extractLong(Kexbool& no_error)
{
    return extractInteger<long>(no_error, false, true, "C_Str::extractInt(Kexbool& no_error)");
}

long C_Str::extractLongCSV(Kexbool& no_error)
{
    return extractInteger<long>(no_error, true, true, "C_Str::extractIntCSV(Kexbool& no_error)");
}

// Accepts no sign: "-5" gives 0 with no_error 0 and stays in the text, whereas getUnsigned reads
// it as 5.
unsigned int C_Str::extractUnsigned(Kexbool& no_error)
{
    return extractInteger<unsigned int>(no_error, false, false,
                                        "C_Str::extractInt(Kexbool& no_error)");
}

unsigned int C_Str::extractUnsignedCSV(Kexbool& no_error)
{
    return extractInteger<unsigned int>(no_error, true, false,
                                        "C_Str::extractIntCSV(Kexbool& no_error)");
}

// "3,5 mm" gives 3.5 and leaves " mm".
double C_Str::extractDouble(Kexbool& no_error)
{
    return extractDecimal(no_error, false, "C_Str::extractDouble(Kexbool& no_error)");
}

// "1,2;3" gives 1.2 and leaves "3".
double C_Str::extractDoubleCSV(Kexbool& no_error)
{
    return extractDecimal(no_error, true, "C_Str::extractDoubleCSV(Kexbool& no_error)");
}

namespace {

// Skips blanks (not carriage return), one '+' and one '-'; answers the
// position after them and whether the '-' was there.
size_t skipSignPrefix(std::string_view t, bool& negative)
{
    size_t i = skipWhile(t, 0, isBlank);
    // The order is fixed: "+-5" reads as -5, while in "-+5" the '+' stops the digits from being
    // found. The extract methods accept a single sign.
    if (i < t.size() && t[i] == '+')
        ++i;
    negative = false;
    if (i < t.size() && t[i] == '-') {
        negative = true;
        ++i;
    }
    return i;
}

// Reads a number at the front without changing any text. It sets no_error only on success, so the
// caller must have set it to 0.
template <class Value>
Value peekInteger(std::string_view t, Kexbool& no_error)
{
    bool negative = false;
    size_t i = skipSignPrefix(t, negative);
    size_t end = skipWhile(t, i, isDigit);
    if (end == i)
        return 0;
    no_error = 1;
    return integerValue<Value>(digitsValue(t.substr(i, end - i)), negative);
}

}  // namespace

// Leaves the text as it is, so repeated calls give the same number. A leading carriage return is
// not skipped here, unlike in extractInt.
int C_Str::getInt(Kexbool& no_error) const
{
    no_error = 0;
    if (!hasBody("C_Str::getInt(Kexbool& no_error)"))
        return 0;
    return peekInteger<int>({text(), size()}, no_error);
}

long C_Str::getLong(Kexbool& no_error) const
{
    no_error = 0;
    if (!hasBody("C_Str::getInt(Kexbool& no_error)"))
        return 0;
    return peekInteger<long>({text(), size()}, no_error);
}

unsigned int C_Str::getUnsigned(Kexbool& no_error) const
{
    no_error = 0;
    if (!hasBody("C_Str::getInt(Kexbool& no_error)"))
        return 0;
    // The sign characters are skipped and ignored.
    return peekInteger<unsigned int>({text(), size()}, no_error);
}

double C_Str::getDouble(Kexbool& no_error) const
{
    const char* where = "C_Str::getDouble(Kexbool& no_error)";
    no_error = 0;
    if (!hasBody(where))
        return 0.0;
    std::string_view t(text(), size());
    bool negative = false;
    size_t i = skipSignPrefix(t, negative);
    size_t end = skipWhile(t, i, isDecimalChar);
    if (end == i)
        return 0.0;
    double value = 0.0;
    std::string unused;
    // The string stays empty; the wrapper is there to turn a failed allocation inside decimalValue
    // into a report and a result of 0.
    if (!buildText(unused, where, [&](std::string&) { value = decimalValue(t.substr(i, end - i)); }))
        return 0.0;
    no_error = 1;
    return negative ? -value : value;
}

// Handles that share a body print the same address, and the count tells how many do.
void C_Str::printDescriptor() const
{
    std::printf(" Descriptor: %p  References : %d \n", static_cast<const void*>(descriptor),
                descriptor ? descriptor->references : 0);
}

// ---------------------------------------------------------- streams, numbers

std::istream& operator>>(std::istream& is, C_Str& s)
{
    const char* where = "operator>>(istream& is, C_Str& s)";
    char buffer[500];
    // Taken before get, which may change the state itself. On a stream that was already failed or
    // at its end, n is 0 and s becomes empty.
    const bool wasGood = is.good();
    is.get(buffer, sizeof buffer, '\n');
    std::streamsize n = wasGood ? is.gcount() : 0;
    // get sets failbit when it stores no character, as for an empty line. At the end of the file
    // eofbit is set too, and failbit then stays, so a reading loop ends.
    if (wasGood && n == 0 && is.fail() && !is.bad() && !is.eof())
        is.clear(is.rdstate() & ~std::ios::failbit);  // an empty line is a line
    // A short last line without a line feed has set eofbit in get, so it skips this block. After
    // 499 characters get stops without looking for the line feed, which is then taken here.
    if (is.good()) {
        // peek, not get: at the end of the file it sets no failbit, so a last
        // line without a line feed still counts as read.
        std::istream::int_type next = is.peek();
        if (next == '\n')
            is.get();
        else if (next != std::istream::traits_type::eof())
            KexError(7, where, "%s", kExpr);  // more than 499 characters: the rest stays
    }
    // Passing n keeps the constructor from reading past what get stored.
    s = C_Str(buffer, static_cast<size_t>(n));
    return is;
}

std::ostream& operator<<(std::ostream& os, const C_Str& s)
{
    // write ignores a field width set on the stream, so the text comes out without padding.
    return os.write(s.c_str(), static_cast<std::streamsize>(s.length()));
}

// Six decimals are asked for, so 1.5 becomes "1.500000".
C_Str toC_Str(double value)
{
    // printf "%f" in the C locale, whatever locale the process runs in.
    const std::string text = kex::num::fixed(value, 6);
    return C_Str(text.data(), text.size());
}
