#pragma once
// The geometry kit's string of 8-bit characters.
//
// Copies share one reference-counted body (C_StrDescriptor). An operation that
// changes the text never writes into a body: it builds the new text and gives
// the string a new body, so other strings that shared the old body never see
// the change. The kit's text readers take lines apart with the extracting
// operations (words, file names, integers, decimal numbers). Classification of
// letters and digits is ASCII only, and numbers are read and written
// independently of the process locale.
//
// Misuse is reported through KexError with the operation's signature as the
// location and the message "expr"; the number extractors never report bad
// text, they answer through their Kexbool argument.

#include <cstddef>
#include <cstdint>
#include <iosfwd>

// The kit's boolean: a 32-bit integer holding 0 (false) or 1 (true).
typedef std::int32_t Kexbool;

// The shared body of C_Str.
class C_StrDescriptor {
public:
    explicit C_StrDescriptor(const char* text);
    C_StrDescriptor(const char* text, size_t n);  // at most the first n characters
    C_StrDescriptor(const C_StrDescriptor& d);    // text and references copied
    C_StrDescriptor& operator=(const C_StrDescriptor& d);
    virtual ~C_StrDescriptor();

    char* data = nullptr;     // zero-terminated; null only after a failed allocation
    unsigned int length = 0;  // position of the first zero byte of data
    int references = 1;       // C_Str objects holding this body

private:
    void setText(const char* text, size_t n);
};

class C_Str {
public:
    C_Str();
    C_Str(const char* s);            // a null text gives the empty string (reported)
    C_Str(const char* s, size_t n);  // at most the first n characters
    explicit C_Str(int n);           // n spaces
    C_Str(const C_Str& s);           // shares the body
    virtual ~C_Str();

    C_Str& operator=(const C_Str& s);
    C_Str& operator=(const char* s);

    // Releases the body: deleted by its last holder, else its count decremented.
    void unlinkdp();

    C_Str operator+(const C_Str& s) const;
    C_Str operator+(const char* str) const;
    C_Str& operator+=(const C_Str& s);
    C_Str& operator+=(const char* str);
    // A copy without the first occurrence of the other text.
    C_Str operator-(const C_Str& s) const;
    C_Str operator-(const char* str) const;
    C_Str& operator-=(const C_Str& s);
    C_Str& operator-=(const char* str);

    bool operator==(const C_Str& s) const;
    bool operator==(const char* str) const;
    bool operator!=(const C_Str& s) const;
    bool operator!=(const char* str) const;
    // Byte-wise, bytes compared as unsigned.
    bool operator<(const C_Str& s) const;
    bool operator<(const char* str) const;
    bool operator<=(const C_Str& s) const;
    bool operator<=(const char* str) const;
    bool operator>(const C_Str& s) const;
    bool operator>(const char* str) const;
    bool operator>=(const C_Str& s) const;
    bool operator>=(const char* str) const;

    // The character at i; past the end a level 7 report and the zero character.
    char operator[](size_t i) const;

    // Read access to the text (zero-terminated, never null) and its length.
    const char* c_str() const;
    unsigned int length() const;
    const C_StrDescriptor* getDescriptor() const { return descriptor; }

    // Index of the first occurrence, -1 if none; the empty text is found at 0.
    int pos(const C_Str& subs) const;
    int pos(const char* substr) const;
    C_Str substring(size_t pos, size_t num) const;
    // Inserts before position pos (pos equal to the length appends); a pos past
    // the length or an empty text does nothing.
    void ins(const C_Str& subs, size_t pos);
    void ins(const char* substr, size_t pos);
    void del(size_t pos, size_t num);
    // Replaces every occurrence of find by repl, at most 1024 times; returns
    // the number of replacements. Refuses a repl that contains find.
    int replace(const C_Str& find, const C_Str& repl);
    void rmAll(char c);
    // A new zero-terminated copy of the text; release it with freeValue.
    char* getValue() const;
    static void freeValue(char* value);
    void toUpper();
    void toLower();

    void rmBlank();             // every space, tab and line feed
    void rmLeadingBlank();      // leading space, tab, line feed, carriage return
    void rmSeparator();         // keeps only letters, digits, '_' and '/'
    void rmLeadingSeparator();  // leading characters other than those
    void rmLeadingNoneBlank();  // everything before the first blank

    // Words are runs of ASCII letters, digits and '_'.
    C_Str extractWord();
    C_Str getWord() const;
    // As extractWord, with the Windows-1252 umlauts and sharp s as letters;
    // also removes the separator behind the word.
    C_Str extractWordCSV();
    // The text before the first ';', removed with the ';'.
    C_Str extractStringCSV();
    C_Str extractFilename();
    int countWords() const;

    // Numbers: no_error is set false at once and true only on success; on
    // failure the result is 0. The CSV forms also consume one separator.
    int extractInt(Kexbool& no_error);
    int extractIntCSV(Kexbool& no_error);
    int getInt(Kexbool& no_error) const;
    long extractLong(Kexbool& no_error);
    long extractLongCSV(Kexbool& no_error);
    long getLong(Kexbool& no_error) const;
    unsigned int extractUnsigned(Kexbool& no_error);
    unsigned int extractUnsignedCSV(Kexbool& no_error);
    unsigned int getUnsigned(Kexbool& no_error) const;
    // Decimal numbers: a run of digits, '.' and ',' (',' read as '.'), no
    // exponent.
    double extractDouble(Kexbool& no_error);
    double extractDoubleCSV(Kexbool& no_error);
    double getDouble(Kexbool& no_error) const;

    void printDescriptor() const;

private:
    bool hasBody(const char* where, int level = 4) const;
    // Gives the string a new body holding text; false (reported at level 7
    // with `where`) when that cannot be allocated, the old body then stays.
    bool setText(const char* text, size_t n, const char* where);
    const char* text() const;  // the text, "" without a body
    size_t size() const;
    void mapLetters(const char* where, char from, char to);

    template <class Value>
    Value extractInteger(Kexbool& no_error, bool csv, bool withSign, const char* where);
    double extractDecimal(Kexbool& no_error, bool csv, const char* where);

    C_StrDescriptor* descriptor = nullptr;
};

// Reads one line of at most 499 characters. An empty line gives the empty
// string and leaves the stream good. A longer line is reported at level 7;
// its rest stays in the stream.
std::istream& operator>>(std::istream& is, C_Str& s);
std::ostream& operator<<(std::ostream& os, const C_Str& s);

// The number formatted as "%f" would, in the "C" locale, at any magnitude.
C_Str toC_Str(double value);
