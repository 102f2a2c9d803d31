/*
 * Converts numbers to text and back while the German locale is in effect, so a conversion that
 * follows the process locale shows up as a comma or a number cut short. The fixture sets the
 * locale up and proves it before a test body runs. Expected values are literals or come from
 * strtod_l with a separate C locale, which the German setting does not touch. The last test does
 * the same for files and streams, including the return to German numbers after a scope ends.
 */
#include "geometry/core/NumberText.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/GermanLocale.h"
#include "tests/support/TestData.h"

using namespace kex::num;

// Every case runs under the German locale, where "%f" prints a decimal comma.
class NumberText : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running. Without this check the tests would
    // also pass under a locale with a decimal point and prove nothing.
    void SetUp() override
    {
        ASSERT_TRUE(german.active());
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        ASSERT_STREQ(probe, "1,5");  // the locale really is in effect
    }
    // Built with the fixture, thus before SetUp, and again for each test.
    test::GermanLocale german;
};

TEST_F(NumberText, FormatsWithADecimalPoint)
{
    // Edge cases in the table: a negative value rounded to zero keeps its sign, a precision of -3
    // acts like 0, and 1e30 prints the exact value of the double. 0.1f must be handled as a float,
    // since widened to double it would need many more digits. The long integer is one beyond 2^53,
    // which a double cannot hold. The 300 characters show that formatC does not cut long results.
    struct Case {
        std::string got, want;
    } cases[] = {
        {fixed(1.5, 1), "1.5"},
        {fixed(-0.0000004, 6), "-0.000000"},
        {fixed(2.675, 2), "2.67"},  // 2.675 is 2.67499999... in binary
        {fixed(0.125, 2), "0.12"},  // exact half: to even, as printf
        {fixed(3571686.3874, 3), "3571686.387"},
        {fixed(1e30, 0), "1000000000000000019884624838656"},
        {fixed(7.0, -3), "7"},
        {general(1234567.0, 6), "1.23457e+06"},
        {general(0.0001, 3), "0.0001"},
        {shortest(0.1), "0.1"},
        {shortest(1234567.0), "1234567"},
        {shortest(1e300), "1e+300"},
        {shortest(0.1f), "0.1"},
        {integer(-9007199254740993LL), "-9007199254740993"},
        {formatC("%.2f;%g;%d", 9.125, 0.5, 7), "9.12;0.5;7"},
        {formatC("%s", std::string(300, 'x').c_str()), std::string(300, 'x')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
    // Every shortest text reads back exactly (read by the C library in its C locale).
    locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    // The largest double, the smallest normal one and the smallest of all, then two values with
    // long fractions.
    for (double v : {DBL_MAX, DBL_MIN, 5e-324, -1.0 / 3.0, 5540279.542})
        EXPECT_EQ(strtod_l(shortest(v).c_str(), nullptr, c), v) << shortest(v);
    freelocale(c);
}

TEST_F(NumberText, ParsesWholeTextsOnly)
{
    // Surrounding blanks and line ends are accepted, other leftovers are not. Too large is an
    // error, but too small counts as success with the value 0.
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5},         {" \t-2.25e3\r\n", true, -2250.0}, {"+7", true, 7.0},
        {"1,5", false, 0},          {"", false, 0},                    {"1.5x", false, 0},
        {"--1", false, 0},          {"+-1", false, 0},                 {"1e400", false, 0},
        {"1e-400", true, 0.0},      {".5", true, 0.5},                 {"5.", true, 5.0},
    };
    for (const auto& c : cases) {
        // The odd start value shows whether a failed parse left its output alone.
        double v = -99.0;
        EXPECT_EQ(parseDouble(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : -99.0) << c.text;
    }
    double nan = 0;
    EXPECT_TRUE(parseDouble("nan", nan));
    EXPECT_TRUE(std::isnan(nan));

    int i = -1;
    EXPECT_TRUE(parseInt(" 42 ", i));
    EXPECT_EQ(i, 42);
    // One more than the largest int. This failure and the next must leave i at 42.
    EXPECT_FALSE(parseInt("2147483648", i));
    EXPECT_FALSE(parseInt("4.0", i));
    EXPECT_EQ(i, 42);
    long long l = 0;
    EXPECT_TRUE(parseLong("-9223372036854775808", l));
    // The smallest 64-bit value has no positive counterpart, so reading the digits first and
    // negating afterwards would overflow.
    EXPECT_EQ(l, INT64_MIN);
}

TEST_F(NumberText, ScansLikeStrtodInTheCLocale)
{
    double v = 0;
    // The result is the number of characters used, leading blanks included: 2 blanks and "3.25"
    // make 6. A result of 0 means no number, and v then keeps its value.
    EXPECT_EQ(scanDouble("  3.25;4", v), 6u);
    EXPECT_EQ(v, 3.25);
    EXPECT_EQ(scanDouble("x", v), 0u);
    EXPECT_EQ(v, 3.25);
    // A long number is read whole, not cut into two.
    const std::string zeros = std::string(450, '0') + "1.5 7";
    // 450 zeros and the three characters of "1.5" give 453.
    EXPECT_EQ(scanDouble(zeros, v), 453u);
    EXPECT_EQ(v, 1.5);
    EXPECT_EQ(scanDouble(std::string(450, '1'), v), 450u);
    // Unlike parseDouble, scanning takes a number that is too large: it uses up the text and
    // delivers infinity.
    EXPECT_TRUE(std::isinf(v));

    // scanf's "%f": a float, out of range as strtof gives it.
    struct FloatCase {
        const char* text;
        std::size_t used;
        float value;
    } floats[] = {
        {" +1.5e1;", 7, 15.0f},
        {"-0.25 9", 5, -0.25f},
        {"1e99", 4, HUGE_VALF},
        {"-1e99", 5, -HUGE_VALF},
        {"1e-99", 5, 0.0f},
        {"2,5", 1, 2.0f},  // the comma ends the number
    };
    for (const FloatCase& c : floats) {
        float f = 7.0f;
        EXPECT_EQ(scanFloat(c.text, f), c.used) << c.text;
        EXPECT_EQ(f, c.value) << c.text;
    }
    float f = 7.0f;
    EXPECT_EQ(scanFloat("+-1", f), 0u);
    EXPECT_EQ(scanFloat(".", f), 0u);
    EXPECT_EQ(f, 7.0f);
    EXPECT_EQ(scanFloat("nan", f), 3u);
    EXPECT_TRUE(std::isnan(f));
    EXPECT_EQ(atofC("9,5"), 9.0);  // the comma ends the number
    char* end = nullptr;
    const char* text = "12.5e1 rest";
    EXPECT_EQ(toDouble(text, &end), 125.0);
    // The end pointer stops right after "12.5e1", on the blank.
    EXPECT_EQ(end, text + 6);
    // Short decimals take a way of their own: the value and the end are
    // those of strtod in the C locale, bit for bit.
    const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    ASSERT_NE(c, static_cast<locale_t>(0));
    // The list crosses the borders of the short way: 15 and 16 digits, leading zeros, exponents,
    // hex, and texts without a number, where the end must equal the start.
    for (const char* t : {"0", "-0", "-0.0", "520.000000", "48.1234567890", "-11.000010", "123456789012345",
                          "1234567890123456", "0.123456789012345", "0.1234567890123456", "000000000000000001",
                          "5.", "-.5", ".5", ".", "-", "-x", "+5", " 5", "1e3", "1.5E-2", "2.5e", "0x1A",
                          "12abc", "9,5", "3.14.15", "inf", "nan", "72", "255", "999999999999999.9",
                          "0.000000000000001", "4503599627370497", "-9007199254740993"}) {
        char* ours = nullptr;
        char* theirs = nullptr;
        const double v = toDouble(t, &ours);
        const double w = strtod_l(t, &theirs, c);
        // The bytes are compared because == would treat -0 and 0 as equal. NaN needs its own test,
        // as it never equals itself and its bits may differ.
        EXPECT_EQ(std::memcmp(&v, &w, sizeof v) == 0 || (std::isnan(v) && std::isnan(w)), true) << t;
        EXPECT_EQ(ours - t, theirs - t) << t;
        EXPECT_EQ(atofC(t) == w || (std::isnan(v) && std::isnan(w)), true) << t;
    }
    for (const char* t : {"0", "-0", "520.000000", "-11.000010", "48.1234567890", "123456789012345",
                          "1234567890123456", "0.1234567890123456", "999999999999999.9", "000000000000000001"}) {
        double v = 7.0;
        EXPECT_TRUE(parseDouble(t, v)) << t;
        const double w = strtod_l(t, nullptr, c);
        EXPECT_EQ(std::memcmp(&v, &w, sizeof v), 0) << t;
    }
    // These begin like numbers but are not whole decimal ones. Even "0x10" is refused, though
    // strtod would read all of it.
    for (const char* t : {"", "-", "5x", "1.5.", "1.5e", "0x10", "12 3"}) {
        double v = 7.0;
        EXPECT_FALSE(parseDouble(t, v)) << t;
        EXPECT_EQ(v, 7.0) << t;
    }
    freelocale(c);

    double a = 0, b = 0;
    ASSERT_EQ(scanC("1.5 2.5", "%lf %lf", &a, &b), 2);
    EXPECT_EQ(a + b, 4.0);
}

TEST_F(NumberText, FileAndStreamFormsUseThePoint)
{
    test::TempDir dir;
    const std::string path = dir.file("n.txt");
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fprintC(f, "%.3f %f\n", 0.5, 2.0);
    std::fclose(f);
    EXPECT_EQ(test::readFile(path), "0.500 2.000000\n");

    f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    double a = 0, b = 0;
    {
        // Plain fscanf follows the process locale: without the scope it would stop at the point in
        // "0.500" and read 0.
        CLocaleScope scope;
        EXPECT_EQ(std::fscanf(f, "%lf", &a), 1);
    }
    // Outside the scope, fscanC must bring its own C rules. It goes on in the same file with the
    // second number.
    EXPECT_EQ(fscanC(f, "%lf", &b), 1);
    std::fclose(f);
    EXPECT_EQ(a, 0.5);
    EXPECT_EQ(b, 2.0);
    // The scope restored the German numbers.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5");

    std::stringstream s;
    s.imbue(std::locale("de_DE.UTF-8"));
    {
        ClassicStream classic(s);
        s << 1234.5;
        double back = 0;
        s >> back;
        EXPECT_EQ(back, 1234.5);
    }
    // Reading back ran to the end of the text and set the end flag; without clearing it the next
    // output would fail.
    s.clear();
    s.str("");
    s << 1234.5;
    EXPECT_EQ(s.str(), "1.234,5");  // the stream's own locale is back
}
