#pragma once
// Numbers in files, protocols and parsed texts.
//
// Every number that is written to or read from a file, a protocol or a text
// the program parses goes through this module: the decimal point is always
// '.', there is no digit grouping, and the result does not depend on the
// locale the application runs in (a QCoreApplication sets the C library's
// locale from the environment, so "%f" prints "3,5" under de_DE.UTF-8).
// Numbers that are only shown to the user are formatted with QLocale instead.
//
// Three forms serve the existing code:
//  - value functions (fixed, general, shortest, parseDouble, ...) for new code;
//  - printf/scanf work-alikes (formatC, scanC, fprintC, fscanC) for code whose
//    file format is defined by a printf format; they run in the C locale on
//    the calling thread only;
//  - ClassicStream, which keeps an iostream on the classic locale while a
//    text is written or read.

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <ios>
#include <locale>
#include <string>
#include <string_view>

namespace kex::num {

// ---------------------------------------------------------------- formatting

// As printf "%.*f" in the C locale (decimals clamped to 0..60).
std::string fixed(double value, int decimals);
// As printf "%.*g" in the C locale (significant digits clamped to 1..40).
std::string general(double value, int significant = 6);
// The shortest text that reads back to the same double ("0.1", "1234567", "1e+300").
std::string shortest(double value);
// Shortest text that reads back to the same float.
std::string shortest(float value);
std::string integer(long long value);

// Appends instead of returning (for writers that build one buffer).
void appendFixed(std::string& out, double value, int decimals);
void appendShortest(std::string& out, double value);

// ------------------------------------------------------------------- parsing

// The whole text must be one number; blanks (space, tab, CR, LF) around it are
// allowed, a leading '+' is allowed. Accepts decimal and exponent forms and
// "inf"/"nan" as strtod does. Returns false and leaves `out` untouched otherwise.
bool parseDouble(std::string_view text, double& out);
bool parseFloat(std::string_view text, float& out);
// Decimal integers; false on overflow or trailing characters.
bool parseInt(std::string_view text, int& out);
bool parseLong(std::string_view text, long long& out);

// As strtod in the C locale: skips leading blanks, reads the longest number
// at the start and returns the characters consumed (0 when there is none).
std::size_t scanDouble(std::string_view text, double& out);
// As scanf's "%f" reads a float in the C locale: skips leading blanks, an
// optional sign, then the longest decimal or exponent form, "inf" or "nan"
// (no hexadecimal form); returns the characters consumed (0 when there is
// none). A value out of range gives infinity or 0 as strtof does. For
// readers of long vertex blocks: nothing is copied.
std::size_t scanFloat(std::string_view text, float& out);
// strtod/atof work-alikes in the C locale.
double toDouble(const char* text, char** end = nullptr);
double atofC(const char* text);

// ------------------------------------------------- printf/scanf in C locale

int formatC(char* buffer, std::size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int vformatC(char* buffer, std::size_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
std::string formatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
int fprintC(std::FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
int scanC(const char* text, const char* format, ...) __attribute__((format(scanf, 2, 3)));
int fscanC(std::FILE* file, const char* format, ...) __attribute__((format(scanf, 2, 3)));

// Runs the C library's number functions of this thread in the C locale while
// it lives (for code that calls them in a loop, e.g. a reader using fscanf).
class CLocaleScope {
public:
    CLocaleScope();
    ~CLocaleScope();
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    void* previous_;
};

// Keeps a stream on the classic locale while it lives.
class ClassicStream {
public:
    explicit ClassicStream(std::ios_base& s) : stream_(s), saved_(s.imbue(std::locale::classic())) {}
    ~ClassicStream() { stream_.imbue(saved_); }
    ClassicStream(const ClassicStream&) = delete;
    ClassicStream& operator=(const ClassicStream&) = delete;

private:
    std::ios_base& stream_;
    std::locale saved_;
};

}  // namespace kex::num
