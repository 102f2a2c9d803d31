// 8-bit texts of outside files: UTF-8 when the bytes are valid UTF-8, else
// Latin-1 (hand-worked byte sequences).
#include "app/DataDiscs.h"

#include <gtest/gtest.h>

TEST(Decode8Bit, Utf8OrLatin1)
{
    struct Case {
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"H\xC3\xB6he", QString::fromUtf8("Höhe")},            // UTF-8
        {"H\xF6he", QString::fromUtf8("Höhe")},                // Latin-1: a lead byte before ASCII
        {"Stra\xDF" "e", QString::fromUtf8("Straße")},         // Latin-1 at the end of a word
        {"\xC3", QString::fromUtf8("Ã")},                       // a cut UTF-8 sequence
        {"\xEF\xBF\xBD ok", QString::fromUtf8("\xEF\xBF\xBD ok")},  // a replacement character as such
        {"", QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(decode8Bit(c.bytes).toStdString(), c.text.toStdString()) << c.bytes.toHex().data();
}
