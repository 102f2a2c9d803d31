// The three text splitters: postcode ranges and wildcards, street and house
// number, the comma form of an address.
#include <gtest/gtest.h>

#include "search/SearchEngineV6.h"

namespace {

// The length set here is static state of SearchEngineV6, so a test that left it set would change
// the ranges later tests in the same process expect. The destructor writes 0, not the earlier
// value, so two of these must not be nested: the end of the inner one would drop the outer one's
// length.
class PostcodeLength {
public:
    explicit PostcodeLength(int n) { SearchEngineV6::setPostcodeLengthOverride(n); }
    ~PostcodeLength() { SearchEngineV6::setPostcodeLengthOverride(0); }
};

// A refused text still ends up whole in the name, while range and postcode keep what the caller
// had put there.
struct PlaceCase {
    const char* text;
    bool result;
    int from, to;  // -7: left unchanged
    const char* name;
    const char* postcode;  // "?" : left unchanged
};

TEST(SearchTextSplit, PlaceTextTable) {
    PostcodeLength five(5);
    // With five digits a short postcode is filled up to a range: 123 gives 12300 to 12399, and
    // 1067 gives 10670 to 10679, but 01067 is complete and stands for 1067 alone. Digits and X
    // together must make five, so 12XX is refused. A leading blank means any postcode, 0 to 99999.
    const PlaceCase cases[] = {
        {"12345 Musterstadt", true, 12345, 12345, "Musterstadt", "12345"},
        {"123 Muster", true, 12300, 12399, "Muster", "123"},
        {"12XXX Muster", true, 12000, 12999, "Muster", "12"},
        {"1XXXX Muster", false, -7, -7, "1XXXX Muster", "?"},
        {"12XX Muster", false, -7, -7, "12XX Muster", "?"},
        {"12345", true, 12345, 12345, "", "12345"},
        {"123", true, 12300, 12399, "", "123"},
        {"1067", true, 10670, 10679, "", "1067"},
        {"01067 Dresden", true, 1067, 1067, "Dresden", "01067"},
        {"12XXX", false, -7, -7, "12XXX", "?"},
        {"Bad Urach", false, -7, -7, "Bad Urach", "?"},
        {"123456 Musterstadt", false, -7, -7, "123456 Musterstadt", "?"},
        {"123456", true, 123456, 123456, "", "123456"},
        {" Musterstadt", true, 0, 99999, "Musterstadt", ""},
        {"7", true, 70000, 79999, "", "7"},
        // Digits without a blank have no length test; the value saturates.
        {"99999999999999999999", true, 2147483647, 2147483647, "", "99999999999999999999"},
    };
    for (const PlaceCase& c : cases) {
        // Neither -7 nor "?" is a result the parser gives in this table, so a value left alone can
        // be told from one written as 0 or as empty.
        int from = -7, to = -7;
        QString name = QStringLiteral("?"), postcode = QStringLiteral("?");
        EXPECT_EQ(SearchEngineV6::parsePlaceText(QString::fromUtf8(c.text), from, to, name, postcode), c.result)
            << c.text;
        EXPECT_EQ(from, c.from) << c.text;
        EXPECT_EQ(to, c.to) << c.text;
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.text;
        EXPECT_EQ(postcode, QString::fromUtf8(c.postcode)) << c.text;
    }
}

// Here the name stays as it was too, unlike "Bad Urach" in the table above, which is refused but
// copied to the name.
TEST(SearchTextSplit, EmptyPlaceTextLeavesEverything) {
    int from = 3, to = 4;
    QString name = QStringLiteral("n"), postcode = QStringLiteral("p");
    EXPECT_FALSE(SearchEngineV6::parsePlaceText(QString(), from, to, name, postcode));
    EXPECT_EQ(from, 3);
    EXPECT_EQ(to, 4);
    EXPECT_EQ(name, QStringLiteral("n"));
    EXPECT_EQ(postcode, QStringLiteral("p"));
}

TEST(SearchTextSplit, FourDigitPostcodeLength) {
    // Two digits and two X fill four places, so 10XX covers 1000 to 1099; 10XXX has five and is
    // refused.
    PostcodeLength four(4);
    int from = 0, to = 0;
    QString name, postcode;
    EXPECT_TRUE(SearchEngineV6::parsePlaceText(QStringLiteral("10XX Wien"), from, to, name, postcode));
    EXPECT_EQ(from, 1000);
    EXPECT_EQ(to, 1099);
    EXPECT_FALSE(SearchEngineV6::parsePlaceText(QStringLiteral("10XXX Wien"), from, to, name, postcode));
}

TEST(SearchTextSplit, StreetTextTable) {
    struct Case {
        const char* text;
        bool result;
        const char* street;
        // -1 when the text has no number at its end; the street then takes the whole text. A
        // letter after the number is dropped (12a gives 12), 0 is no house number, and too large a
        // number saturates.
        int number;
    } cases[] = {
        {"Unter den Linden 7", true, "Unter den Linden", 7},
        {"Hauptstr. 12a", true, "Hauptstr.", 12},
        {"7", true, "", 7},
        {"  Unter   den Linden   7 ", true, "Unter den Linden", 7},
        {"Hauptstraße", false, "Hauptstraße", -1},
        {"Hauptstraße 0", false, "Hauptstraße 0", -1},
        {"Straße des 17. Juni", false, "Straße des 17. Juni", -1},
        {"Am Ring 99999999999", true, "Am Ring", 2147483647},
        {"", false, "", -1},
    };
    for (const Case& c : cases) {
        // Both start with values no row expects, which shows that the parser writes street and
        // number even for an empty text.
        QString street = QStringLiteral("?");
        int number = 5;
        EXPECT_EQ(SearchEngineV6::parseStreetText(QString::fromUtf8(c.text), street, number), c.result) << c.text;
        EXPECT_EQ(street, QString::fromUtf8(c.street)) << c.text;
        EXPECT_EQ(number, c.number) << c.text;
    }
}

TEST(SearchTextSplit, AddressTextCommaForms) {
    PostcodeLength five(5);
    struct Case {
        const char* text;
        bool comma;
        bool hasPostcode;
        const char* place;
        const char* street;  // "?" : left unchanged
        bool hasNumber;
        int number;
    } cases[] = {
        {"Berlin, Unter den Linden 7", true, false, "Berlin", "Unter den Linden", true, 7},
        {"10117 Berlin,Unter den Linden", true, true, "Berlin", "Unter den Linden", false, -1},
        {"Berlin, Hauptstr. 12a, Hof", true, false, "Berlin", "Hauptstr. 12a, Hof", false, -1},
        {", 7", true, false, "", "", true, 7},
        {"  Berlin  ", false, false, "Berlin", "?", false, 99},
    };
    for (const auto& c : cases) {
        bool hasPostcode = false, hasNumber = false;
        // 99 tells two cases apart: without a comma the street part is not parsed and 99 stays,
        // while a street without a number sets -1. Only the first comma splits, so "Hauptstr. 12a,
        // Hof" stays together and, not ending in a number, gives none.
        int from = 0, to = 0, number = 99;
        QString place, postcode, street = QStringLiteral("?");
        EXPECT_EQ(SearchEngineV6::parseAddressText(QString::fromUtf8(c.text), hasPostcode, from, to, place, postcode,
                                                   hasNumber, street, number),
                  c.comma)
            << c.text;
        EXPECT_EQ(hasPostcode, c.hasPostcode) << c.text;
        EXPECT_EQ(place, QString::fromUtf8(c.place)) << c.text;
        EXPECT_EQ(street, QString::fromUtf8(c.street)) << c.text;
        EXPECT_EQ(hasNumber, c.hasNumber) << c.text;
        EXPECT_EQ(number, c.number) << c.text;
    }
}

}  // namespace
