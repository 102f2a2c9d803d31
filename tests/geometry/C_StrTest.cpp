/*
 * Checks a reference-counted string and the helpers around it: sharing and detaching of bodies,
 * editing, parsing of words and numbers, stream input, number formatting and reading of data
 * lines. Misuse doesn't throw but is reported with a level and a place, which a capture object
 * records. Parsing cases come in tables that give the input, the operation, the result and the
 * text that must be left over. Text is compared with its stored length, and number handling is
 * repeated under a German locale to show that it doesn't depend on it.
 */
#include "geometry/core/C_Str.h"
#include "geometry/core/KexUtils.h"
#include "tests/support/GermanLocale.h"
#include "tests/support/KexCapture.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <locale.h>
#include <sstream>
#include <string>

namespace {

// Built from pointer and length, so a length that doesn't fit the text makes comparisons fail.
std::string str(const C_Str& s)
{
    return std::string(s.c_str(), s.length());
}

TEST(C_Str, CopiesShareABodyAndChangesNeverLeak)
{
    C_Str a("mesh");
    C_Str b(a);
    EXPECT_EQ(a.getDescriptor(), b.getDescriptor());
    // Copying makes no new body, it just raises the counter. Any change through one of the strings
    // must therefore detach it first.
    EXPECT_EQ(a.getDescriptor()->references, 2);
    testing::internal::CaptureStdout();
    b.printDescriptor();
    // The capture reads what has reached stdout, so buffered output must be flushed before it
    // ends.
    std::fflush(stdout);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind(" Descriptor: ", 0), 0u) << printed;
    EXPECT_NE(printed.find("  References : 2 \n"), std::string::npos) << printed;

    b += "_1";
    EXPECT_EQ(str(a), "mesh");
    EXPECT_EQ(str(b), "mesh_1");
    // The change gave b a body of its own and took it off the shared one, so both counters are 1
    // again.
    EXPECT_EQ(a.getDescriptor()->references, 1);
    EXPECT_EQ(b.getDescriptor()->references, 1);

    C_Str c;
    c = a;
    EXPECT_EQ(a.getDescriptor()->references, 2);
    c.toUpper();
    EXPECT_EQ(str(c), "MESH");
    EXPECT_EQ(str(a), "mesh");

    // Assignment from its own text, or from a piece of it.
    c = c.c_str();
    EXPECT_EQ(str(c), "MESH");
    // The source is a part of the body that the assignment gives up, so the text must be copied
    // before that body can go.
    c = c.c_str() + 2;
    EXPECT_EQ(str(c), "SH");

    // A number makes that many blanks, not the digit 3 as text.
    EXPECT_EQ(str(C_Str(3)), "   ");
    EXPECT_EQ(str(C_Str("abcdef", 3)), "abc");
    // The text ends at the zero byte, even though a length of 5 was given.
    EXPECT_EQ(C_Str("ab\0cd", 5).length(), 2u);
}

TEST(C_Str, ConcatenationRemovalComparison)
{
    C_Str a("ab");
    EXPECT_EQ(str(a + C_Str("cd")), "abcd");
    EXPECT_EQ(str(a + "x"), "abx");
    C_Str t("one two one");
    EXPECT_EQ(str(t - "one "), "two one");
    // Subtracting text that doesn't occur leaves the string as it is.
    EXPECT_EQ(str(t - C_Str("zz")), "one two one");
    t -= C_Str(" two");
    EXPECT_EQ(str(t), "one one");
    // Source and target are the same object here. The old text must stay readable while the longer
    // one is put together.
    a += a;
    EXPECT_EQ(str(a), "abab");

    EXPECT_TRUE(C_Str("abc") == "abc");
    EXPECT_TRUE(C_Str("abc") == C_Str("abc"));
    EXPECT_TRUE(C_Str("abc") != C_Str("ab"));
    EXPECT_TRUE(C_Str("abc") != "abd");
    EXPECT_TRUE(C_Str("abc") < "abd");
    EXPECT_TRUE(C_Str("ab") < C_Str("abc"));
    EXPECT_TRUE(C_Str("b") >= "b");
    EXPECT_TRUE(C_Str("b") <= C_Str("b"));
    // Bytes compare as unsigned: an umlaut sorts after every ASCII letter.
    EXPECT_TRUE(C_Str("\xE4") > "z");
    EXPECT_TRUE(C_Str("z") < C_Str("\xE4"));
}

TEST(C_Str, SearchAndEdit)
{
    C_Str s("abc");
    // An empty pattern is found at position 0, while -1 means not found.
    EXPECT_EQ(s.pos(""), 0);
    EXPECT_EQ(s.pos("c"), 2);
    EXPECT_EQ(s.pos(C_Str("abcd")), -1);
    EXPECT_EQ(s.pos("x"), -1);
    // A start beyond the end gives an empty string, and a length that is too large is cut to what
    // is there.
    EXPECT_EQ(str(s.substring(5, 2)), "");
    EXPECT_EQ(str(s.substring(1, 99)), "bc");
    EXPECT_EQ(str(s.substring(0, 2)), "ab");

    s.ins("Z", 3);
    EXPECT_EQ(str(s), "abcZ");
    // The position may equal the length, which appends, but anything beyond is ignored without
    // changing the text.
    s.ins("Q", 9);
    EXPECT_EQ(str(s), "abcZ");
    s.ins(C_Str("-"), 0);
    EXPECT_EQ(str(s), "-abcZ");
    // The inserted text is the string itself and must be the state before the change: "-" +
    // "-abcZ" + "abcZ".
    s.ins(s, 1);
    EXPECT_EQ(str(s), "--abcZabcZ");
    s.del(2, 4);
    EXPECT_EQ(str(s), "--abcZ");
    // The count is cut to the two characters left after position 4. Deleting at the very end or
    // deleting nothing has no effect.
    s.del(4, 100);
    EXPECT_EQ(str(s), "--ab");
    s.del(4, 1);
    s.del(0, 0);
    EXPECT_EQ(str(s), "--ab");
    s.rmAll('-');
    EXPECT_EQ(str(s), "ab");
    s.toUpper();
    EXPECT_EQ(str(s), "AB");
    s.toLower();
    EXPECT_EQ(str(s), "ab");

    char* value = s.getValue();
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "ab");
    // The caller owns the buffer from getValue and gives it back through freeValue, which also
    // accepts a null pointer.
    C_Str::freeValue(value);
    C_Str::freeValue(nullptr);
}

TEST(C_Str, ReplaceRefusesEndlessAndStopsAt1024)
{
    test::KexCapture cap;
    C_Str s("a-b-c");
    EXPECT_EQ(s.replace(C_Str("-"), C_Str("+")), 2);
    EXPECT_EQ(str(s), "a+b+c");
    // An empty pattern and one longer than the text both count as no match, without a report.
    EXPECT_EQ(s.replace(C_Str(""), C_Str("x")), 0);
    EXPECT_EQ(s.replace(C_Str("a+b+c+"), C_Str("x")), 0);
    EXPECT_TRUE(cap.empty());

    // The replacement contains the search text, so each step would create a new match without end.
    // The call is refused and the text stays as it was.
    EXPECT_EQ(s.replace(C_Str("b"), C_Str("abc")), 0);
    ASSERT_EQ(cap.count(), 1u);
    EXPECT_EQ(cap.last().level, 2);
    EXPECT_EQ(cap.last().where, "C_Str::replace(const C_Str& find, const C_Str& repl)");
    EXPECT_EQ(str(s), "a+b+c");

    cap.clear();
    C_Str many(std::string(2000, 'x').c_str());
    EXPECT_EQ(many.replace(C_Str("x"), C_Str("y")), 1024);
    EXPECT_TRUE(cap.has(7, "expr"));
    // One call makes at most 1024 replacements. The first 1024 characters are done, and the
    // remaining 976 begin at index 1024.
    EXPECT_EQ(many.pos("x"), 1024);
    EXPECT_EQ(many.pos("y"), 0);

    // Exactly 1024 occurrences: all replaced, nothing left to complain about.
    cap.clear();
    C_Str exact(std::string(1024, 'x').c_str());
    EXPECT_EQ(exact.replace(C_Str("x"), C_Str("y")), 1024);
    EXPECT_TRUE(cap.empty());
}

TEST(C_Str, IndexOutOfRangeAndMissingBody)
{
    test::KexCapture cap;
    C_Str s("ab");
    EXPECT_EQ(s[1], 'b');
    // An index equal to the length is already out of range: it is reported and gives a zero byte.
    EXPECT_EQ(s[2], '\0');
    ASSERT_EQ(cap.count(), 1u);
    EXPECT_EQ(cap.last().level, 7);
    EXPECT_EQ(cap.last().where, "C_Str::operator[](size_t i)");
    EXPECT_EQ(cap.last().message, "expr");

    cap.clear();
    {
        C_Str orphan("text");
        orphan.unlinkdp();  // the string no longer holds a body
        orphan.rmBlank();
        EXPECT_EQ(orphan.pos("t"), -1);
        orphan += C_Str("x");
        // Set to success beforehand, so the check shows that a failing extraction clears it.
        Kexbool ok = 1;
        EXPECT_EQ(orphan.extractInt(ok), 0);
        EXPECT_EQ(ok, 0);
        ASSERT_EQ(cap.count(), 4u);
        EXPECT_EQ(cap.reports()[0].where, "C_Str::rmBlank()");
        EXPECT_EQ(cap.reports()[0].level, 4);
        EXPECT_EQ(cap.reports()[1].where, "C_Str::pos(const char *substr)");
        EXPECT_EQ(cap.reports()[2].where, "C_Str::operator+=(const C_Str& s)");
        EXPECT_EQ(cap.reports()[2].level, 5);
        EXPECT_EQ(cap.reports()[3].where, "C_Str::extractInt(Kexbool& no_error)");
        // Cleared before the string goes out of scope, so that the single report checked
        // afterwards must be the destructor's.
        cap.clear();
    }
    ASSERT_EQ(cap.count(), 1u);
    EXPECT_EQ(cap.last().where, "C_Str::~C_Str()");
    EXPECT_EQ(cap.last().level, 7);

    // Assignment gives a string without a body a new one.
    cap.clear();
    C_Str revived("x");
    revived.unlinkdp();
    revived = "back";
    EXPECT_EQ(str(revived), "back");
    // The assignment repairs the string but still reports the missing body once.
    EXPECT_EQ(cap.count(), 1u);
}

TEST(C_Str, TrimmingAndCutting)
{
    // The extract operations cut what they return from the string, the get operations leave it
    // whole. The CSV forms also remove the semicolon that follows. An umlaut belongs to a word in
    // extractWordCSV, but extractWord skips it at the start.
    struct Case {
        const char* input;
        std::function<C_Str(C_Str&)> op;
        const char* result;
        const char* left;
    } cases[] = {
        {"  mesh_1 = 3", [](C_Str& s) { return s.extractWord(); }, "mesh_1", " = 3"},
        {"  mesh_1 = 3", [](C_Str& s) { return s.getWord(); }, "mesh_1", "  mesh_1 = 3"},
        {"+-*", [](C_Str& s) { return s.extractWord(); }, "", ""},
        {"Gr\xF6\xDF" "e;12", [](C_Str& s) { return s.extractWordCSV(); }, "Gr\xF6\xDF" "e", "12"},
        {"\xC4pfel", [](C_Str& s) { return s.extractWord(); }, "pfel", ""},
        {"word", [](C_Str& s) { return s.extractWordCSV(); }, "word", ""},
        {"a b;c", [](C_Str& s) { return s.extractStringCSV(); }, "a b", "c"},
        {"a b", [](C_Str& s) { return s.extractStringCSV(); }, "a b", ""},
        {"  ..\\data/x-1.msh rest", [](C_Str& s) { return s.extractFilename(); },
         "data/x-1.msh", " rest"},
        {"\"C:\\dir\\f+g.txt\"", [](C_Str& s) { return s.extractFilename(); },
         "C:\\dir\\f+g.txt", "\""},
    };
    for (const Case& c : cases) {
        C_Str s(c.input);
        C_Str result = c.op(s);
        EXPECT_EQ(str(result), c.result) << c.input;
        EXPECT_EQ(str(s), c.left) << c.input;
    }

    C_Str s(" \t\r\n a b\tc \n");
    s.rmLeadingBlank();
    // Leading blanks include the carriage return, unlike in rmBlank, which leaves it in place
    // further down.
    EXPECT_EQ(str(s), "a b\tc \n");
    s.rmBlank();
    EXPECT_EQ(str(s), "abc");
    C_Str r("\r x");
    r.rmBlank();
    EXPECT_EQ(str(r), "\rx");  // carriage return is no blank here
    C_Str sep("--a/b.c d_e");
    sep.rmLeadingSeparator();
    EXPECT_EQ(str(sep), "a/b.c d_e");
    sep.rmSeparator();
    // The dot and the blank go, but slash and underscore stay. So the separators removed here are
    // not simply everything that isn't a letter or digit.
    EXPECT_EQ(str(sep), "a/bcd_e");
    C_Str nb("key value");
    nb.rmLeadingNoneBlank();
    EXPECT_EQ(str(nb), " value");
    nb = "novalue";
    nb.rmLeadingNoneBlank();
    // Without a blank to stop at, the whole text is removed.
    EXPECT_EQ(str(nb), "");

    EXPECT_EQ(C_Str("two words").countWords(), 2);
    EXPECT_EQ(C_Str("").countWords(), 0);
    // Neighbouring separators count as one and the underscore belongs to the word, which leaves a,
    // b and c_d.
    EXPECT_EQ(C_Str("  a,b;;c_d ").countWords(), 3);
}

TEST(C_Str, NumberExtractors)
{
    // The two families differ on odd input: getInt accepts "+-5" and extractInt doesn't, while
    // extractInt skips a leading carriage return and getInt doesn't. Integers too large are cut to
    // the limit and still count as success. Decimal comma and point are both accepted, exponents
    // are not read: "1e5" gives 1 and leaves "e5". After a failure leading blanks may be gone, and
    // extractIntCSV also takes the semicolon, while extractDoubleCSV leaves it.
    struct Case {
        const char* input;
        std::function<double(C_Str&, Kexbool&)> op;
        double value;
        Kexbool ok;
        const char* left;
    } cases[] = {
        {"  -42;7", [](C_Str& s, Kexbool& k) { return s.extractIntCSV(k); }, -42, 1, "7"},
        {"7", [](C_Str& s, Kexbool& k) { return s.extractIntCSV(k); }, 7, 1, ""},
        {";5", [](C_Str& s, Kexbool& k) { return s.extractIntCSV(k); }, 0, 0, "5"},
        {"  ", [](C_Str& s, Kexbool& k) { return s.extractIntCSV(k); }, 0, 0, ""},
        {"  abc", [](C_Str& s, Kexbool& k) { return s.extractInt(k); }, 0, 0, "abc"},
        {"+-5", [](C_Str& s, Kexbool& k) { return s.extractInt(k); }, 0, 0, "+-5"},
        {"+-5", [](C_Str& s, Kexbool& k) { return s.getInt(k); }, -5, 1, "+-5"},
        {"\r12x", [](C_Str& s, Kexbool& k) { return s.extractInt(k); }, 12, 1, "x"},
        {"\r12", [](C_Str& s, Kexbool& k) { return s.getInt(k); }, 0, 0, "\r12"},
        {"-", [](C_Str& s, Kexbool& k) { return s.extractInt(k); }, 0, 0, "-"},
        {"99999999999", [](C_Str& s, Kexbool& k) { return s.extractInt(k); }, 2147483647, 1, ""},
        {"-2147483648", [](C_Str& s, Kexbool& k) { return s.extractInt(k); }, -2147483648.0, 1,
         ""},
        {"-99999999999 m", [](C_Str& s, Kexbool& k) { return double(s.extractLong(k)); },
         -99999999999.0, 1, " m"},
        {"12;3", [](C_Str& s, Kexbool& k) { return double(s.extractLongCSV(k)); }, 12, 1, "3"},
        {" 4000000000", [](C_Str& s, Kexbool& k) { return s.extractUnsigned(k); }, 4000000000.0,
         1, ""},
        {"+4", [](C_Str& s, Kexbool& k) { return s.extractUnsigned(k); }, 0, 0, "+4"},
        {"4;5", [](C_Str& s, Kexbool& k) { return s.extractUnsignedCSV(k); }, 4, 1, "5"},
        {"+-4", [](C_Str& s, Kexbool& k) { return s.getUnsigned(k); }, 4, 1, "+-4"},
        {"3,25 m", [](C_Str& s, Kexbool& k) { return s.extractDouble(k); }, 3.25, 1, " m"},
        {"3,25", [](C_Str& s, Kexbool& k) { return s.getDouble(k); }, 3.25, 1, "3,25"},
        {"-.5x", [](C_Str& s, Kexbool& k) { return s.extractDouble(k); }, -0.5, 1, "x"},
        {"1.2.3", [](C_Str& s, Kexbool& k) { return s.extractDouble(k); }, 1.2, 1, ""},
        {"1e5", [](C_Str& s, Kexbool& k) { return s.extractDouble(k); }, 1, 1, "e5"},
        {"x1", [](C_Str& s, Kexbool& k) { return s.extractDouble(k); }, 0, 0, "x1"},
        {"2.5;3", [](C_Str& s, Kexbool& k) { return s.extractDoubleCSV(k); }, 2.5, 1, "3"},
        {"a;3", [](C_Str& s, Kexbool& k) { return s.extractDoubleCSV(k); }, 0, 0, ";3"},
        {" +-1,5", [](C_Str& s, Kexbool& k) { return s.getDouble(k); }, -1.5, 1, " +-1,5"},
    };
    test::KexCapture cap;
    for (const Case& c : cases) {
        C_Str s(c.input);
        // 7 is neither success nor failure, so the flag must be written in both cases.
        Kexbool ok = 7;
        EXPECT_EQ(c.op(s, ok), c.value) << c.input;
        EXPECT_EQ(ok, c.ok) << c.input;
        EXPECT_EQ(str(s), c.left) << c.input;
    }
    EXPECT_TRUE(cap.empty());

    // More digits than a double holds.
    C_Str huge((std::string(400, '9') + ".5").c_str());
    Kexbool ok = 0;
    // 400 digits exceed the range of a double, about 1.8e308. The result is infinite but still
    // flagged as success, so callers must check for it themselves.
    EXPECT_EQ(huge.extractDouble(ok), HUGE_VAL);
    EXPECT_EQ(ok, 1);
    C_Str tiny(("0." + std::string(400, '0') + "1").c_str());
    EXPECT_EQ(tiny.getDouble(ok), 0.0);
}

TEST(C_Str, StreamReadsLinesIncludingEmptyOnes)
{
    test::KexCapture cap;
    std::istringstream in("abc\n\nlast\r\n" + std::string(600, 'z') + "\nend");
    C_Str s("old");
    ASSERT_TRUE(in >> s);
    EXPECT_EQ(str(s), "abc");
    ASSERT_TRUE(in >> s);
    // An empty line is a valid read: the old text is replaced by an empty one and the stream stays
    // good.
    EXPECT_EQ(str(s), "");
    ASSERT_TRUE(in >> s);
    EXPECT_EQ(str(s), "last\r");
    EXPECT_TRUE(cap.empty());

    ASSERT_TRUE(in >> s);
    // A read takes at most 499 characters. The remaining 101 come with the next read, and the cut
    // is reported.
    EXPECT_EQ(str(s), std::string(499, 'z'));
    ASSERT_EQ(cap.count(), 1u);
    EXPECT_EQ(cap.last().level, 7);
    EXPECT_EQ(cap.last().where, "operator>>(istream& is, C_Str& s)");
    ASSERT_TRUE(in >> s);
    EXPECT_EQ(str(s), std::string(101, 'z'));

    // The last line has no line feed: it is read and the stream is not failed.
    ASSERT_TRUE(in >> s);
    EXPECT_EQ(str(s), "end");
    EXPECT_FALSE(in >> s);
    // A read at the end of the stream fails and also empties the string, so the last line is lost
    // if it wasn't used before.
    EXPECT_EQ(str(s), "");

    // A stream that had failed before stays failed.
    std::istringstream failed("\nabc\n");
    // Reading a long line must not leave the stream failed, but a failure from before the call has
    // to survive.
    failed.setstate(std::ios::failbit);
    EXPECT_FALSE(failed >> s);

    std::ostringstream out;
    out << C_Str("x y");
    EXPECT_EQ(out.str(), "x y");
}

TEST(C_Str, ToC_StrFormatsEveryMagnitude)
{
    EXPECT_EQ(str(toC_Str(1.5)), "1.500000");
    // The value rounds to zero but keeps its sign, just as printf does.
    EXPECT_EQ(str(toC_Str(-0.0000004)), "-0.000000");
    // The oracle is the C library's printf in its C locale.
    const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    ASSERT_NE(c, static_cast<locale_t>(0));
    for (double v : {1e30, -DBL_MAX, 123456.789, 1e-7}) {
        // The longest text is that of -DBL_MAX: a sign, 309 digits, the point and six decimals
        // make 317 characters.
        char expected[400];
        const locale_t previous = uselocale(c);
        std::snprintf(expected, sizeof expected, "%f", v);
        // The locale is put back before toC_Str runs, so the conversion isn't helped by the C
        // locale chosen for the expected text.
        uselocale(previous);
        EXPECT_EQ(str(toC_Str(v)), expected);
    }
    freelocale(c);
    EXPECT_EQ(str(toC_Str(1e30)), "1000000000000000019884624838656.000000");
}

TEST(C_Str, NumbersIgnoreTheLocale)
{
    test::GermanLocale german;
    ASSERT_TRUE(german.active());
    char probe[32];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");  // the locale really is in effect

    EXPECT_EQ(str(toC_Str(1.5)), "1.500000");
    // One number with a point and one with a comma: both must be read under a locale whose own
    // decimal sign is the comma.
    C_Str s("1.5;2,25");
    Kexbool ok = 0;
    EXPECT_EQ(s.extractDoubleCSV(ok), 1.5);
    EXPECT_EQ(s.getDouble(ok), 2.25);
}

TEST(KexUtils, ReadDataLineSkipsCommentsAndBlankLines)
{
    test::TempDir dir;
    std::string path = dir.file("data.txt");
    // The first 499 characters fill one read, so "#tail" begins the next piece and is taken for a
    // comment.
    std::string longLine = std::string(499, 'a') + "#tail";
    test::writeFile(path, "# comment\n\n  \t \n  KEYWORD\n" + longLine + "\n   # indented\nlast");
    FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    C_Str line;
    ASSERT_TRUE(readDataLine(f, line));
    // Leading blanks are removed but the line feed stays, so callers must expect it at the end.
    // The last line of a file may come without one.
    EXPECT_EQ(str(line), "KEYWORD\n");
    // A long line arrives in pieces; the piece starting with '#' is skipped.
    ASSERT_TRUE(readDataLine(f, line));
    EXPECT_EQ(str(line), std::string(499, 'a'));
    ASSERT_TRUE(readDataLine(f, line));
    EXPECT_EQ(str(line), "last");
    EXPECT_FALSE(readDataLine(f, line));
    // Nothing was left to read, so the line keeps its former text. Together with the next file
    // this shows that the text means nothing after a false result.
    EXPECT_EQ(str(line), "last");
    std::fclose(f);

    test::writeFile(path, "# only a comment\n\n");
    f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(readDataLine(f, line));
    EXPECT_EQ(str(line), "");  // the blank line was the last one assigned
    std::fclose(f);
    EXPECT_FALSE(readDataLine(nullptr, line));
}

}  // namespace
