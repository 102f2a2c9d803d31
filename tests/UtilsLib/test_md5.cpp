/*
 * Checks the MD5 class against known digests and against itself. The first test feeds each suite
 * text in as a C string, as a pointer with a length and as a stream, so the three constructors
 * must agree with one expected text. The other tests reach the same bytes by different routes:
 * split updates, a stream against a buffer, reset and reuse, and a hex text read back into an
 * MD5Digest.
 */
#include "UtilsLib/MD5.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

struct Md5Case {
    const char* input;
    const char* hex;
};

const Md5Case kRfc1321Suite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(MD5, MatchesRfc1321SuiteInEveryInputForm) {
    for (const auto& c : kRfc1321Suite) {
        SCOPED_TRACE(c.input);
        EXPECT_STREQ(MD5(c.input).hexDigest(), c.hex);
        std::string s(c.input);
        EXPECT_STREQ(MD5(s.data(), s.size()).hexDigest(), c.hex);
        std::istringstream in(s);
        EXPECT_STREQ(MD5(in).hexDigest(), c.hex);
    }
}

TEST(MD5, SplitUpdatesGiveTheSameDigest) {
    // Lengths around the 56- and 64-byte block boundaries, split everywhere.
    for (size_t len : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 200u}) {
        std::string text;
        // Gives printable characters from '!' (33) to 'z' (122): i = 13 gives 91 % 90 = 1, a
        // double quote. The pattern repeats only after 90 characters, so neighbouring 64-byte
        // blocks differ.
        for (size_t i = 0; i < len; ++i) text.push_back(static_cast<char>('!' + (i * 7) % 90));
        std::string whole = MD5(text.data(), text.size()).hexDigest();
        for (size_t a = 0; a <= len; a += 3) {
            // Starting at b = a makes the middle update empty, and with a = 0 the first is empty
            // too, so zero-length updates must leave the state alone.
            for (size_t b = a; b <= len; b += 17) {
                MD5 m;
                m.update(text.data(), a);
                m.update(text.data() + a, b - a);
                m.update(text.data() + b, len - b);
                ASSERT_EQ(whole, m.hexDigest()) << len << " " << a << " " << b;
            }
        }
    }
}

TEST(MD5, LongStreamInputAndRepeatedFinalize) {
    std::string big(5000, 'x');  // several 1,024-byte stream reads
    std::istringstream in(big);
    MD5 fromStream(in);
    MD5 direct(big.data(), big.size());
    EXPECT_STREQ(fromStream.hexDigest(), direct.hexDigest());
    // Finalizing twice returns the stored digest; reset starts afresh.
    std::string first = direct.hexDigest();
    // The earlier text was copied into a std::string, so it cannot change with the object when
    // finalize runs again.
    EXPECT_EQ(first, direct.finalize().hexDigest());
    direct.reset();
    direct.update("abc");
    EXPECT_STREQ(direct.hexDigest(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(MD5, FromHexReproducesDigest) {
    MD5 m("message digest");
    MD5Digest d;
    ASSERT_TRUE(d.fromHex(m.hexDigest()));
    EXPECT_EQ(d, m.finalize());
    // Upper-case digits must parse to the same bytes as the lower-case text that hexDigest gives.
    ASSERT_TRUE(d.fromHex("F96B697D7CB7938D525A2F31AAF161D0"));
    EXPECT_EQ(d, m.finalize());
    EXPECT_FALSE(d.fromHex("f96b697d7cb7"));   // too short
    EXPECT_FALSE(d.fromHex("zz6b697d7cb7938d525a2f31aaf161d0"));
    EXPECT_EQ(d, m.finalize());  // unchanged after a refused text
}

}  // namespace
