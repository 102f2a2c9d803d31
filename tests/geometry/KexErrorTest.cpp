/*
 * Covers process-wide error reporting and the seeded random generator. KexError weighs a message's
 * level against the print and wait levels, which come from setters or from environment variables
 * read at first use. Checks that depend on fresh state or end the process run in child processes,
 * which report back by exit code and stderr; the other error tests use KexCapture to see messages
 * in this process.
 */
#include "geometry/core/KexError.h"
#include "geometry/core/KexRandom.h"
#include "tests/support/KexCapture.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each death test runs in a child process, so the process-wide state and the
// environment variables of first use can be exercised from scratch.
TEST(KexErrorDeath, LevelNineEndsProcessWithoutWaiting) {
    // A print level of 2 does not hold back level 9, which prints and then ends the process with
    // code 1.
    EXPECT_EXIT(
        {
            KexError_setErrorLevelPrint(2);
            KexError(9, "Here::there()", "boom %d", 7);
        },
        ::testing::ExitedWithCode(1), "^ in Here::there\\(\\): boom 7\n");
}

TEST(KexErrorDeath, EnvironmentReadAtFirstUse) {
    // Each child starts the program afresh, so the environment is read at
    // its first use whatever tests ran before in this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::setenv("ERRORLEVEL", "0", 1);
            ::unsetenv("ERROUT");
            KexError(1, "A::b()", "visible");
            std::exit(KexError_getErrorLevelPrint() == 0 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "\nWarning in A::b\\(\\): visible\n");
    // Text that is not a number counts as level 0, which the child returns as its exit code.
    EXPECT_EXIT(
        {
            ::setenv("ERRORLEVEL", "nonsense", 1);
            KexError(0, "A::b()", "x");
            std::exit(KexError_getErrorLevelPrint());
        },
        ::testing::ExitedWithCode(0), "");
    // A level set by the program before the first message takes precedence over ERRORLEVEL, so the
    // child exits with 5, not 0.
    EXPECT_EXIT(
        {
            ::setenv("ERRORLEVEL", "0", 1);
            KexError_setErrorLevelPrint(5);
            KexError(4, "A::b()", "hidden");
            std::exit(KexError_getErrorLevelPrint());
        },
        ::testing::ExitedWithCode(5), "");
}

TEST(KexErrorDeath, OutputFileCopiedTruncatedOnceAndAppended) {
    test::TempDir dir;
    std::string path = dir.file("kex.log");
    // The file starts with old text to show that the first write replaces it while later ones
    // append.
    test::writeFile(path, "old contents\n");
    EXPECT_EXIT(
        {
            ::setenv("ERRORLEVEL", "0", 1);
            std::string name = path;
            KexError_setOutput(name.c_str());
            name.assign(name.size(), 'x');  // the kit keeps its own copy
            KexError(4, "V3D::normalize()", "Can't normalize; length <= epsilon.");
            KexError(1, "A::b()", "below default print level");
            KexError(-1, "A::b()", "ignored");
            KexError_setErrorLevelPrint(-1);
            KexError(-1, "A::b()", "bare");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // The first messages of level 1 and -1 are missing because they were below the print level at
    // that moment. Once it is lowered to -1, a level -1 message appears without a heading.
    EXPECT_EQ(test::readFile(path),
              "\nError in V3D::normalize(): Can't normalize; length <= epsilon.\n"
              "bare\n");
}

TEST(KexErrorDeath, WaitLevelPromptsAndContinues) {
    // Reading from /dev/null gives end of input at once, so the wait at level 4 cannot hang the
    // child.
    EXPECT_EXIT(
        {
            KexError_setErrorLevelWait(4);
            std::FILE* in = std::freopen("/dev/null", "r", stdin);
            (void)in;
            KexError(4, "A::b()", "wait");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "\nError in A::b\\(\\): wait\n");
}

TEST(KexError, SettersCheckTheirRanges) {
    test::KexCapture cap;
    // Levels belong to the whole process: print is restored at the end, and wait is compared to
    // show that rejected values change nothing.
    const int print = KexError_getErrorLevelPrint();
    const int wait = KexError_getErrorLevelWait();
    struct Case { void (*set)(int); int value; bool accepted; };
    const Case cases[] = {
        {KexError_setErrorLevelPrint, 10, false}, {KexError_setErrorLevelPrint, -2, false},
        {KexError_setErrorLevelWait, -1, false},  {KexError_setErrorLevelWait, 10, false},
        {KexError_setErrorLevelBreak, -1, false}, {KexError_setErrorLevelBreak, 10, false},
    };
    for (const Case& c : cases) {
        cap.clear();
        c.set(c.value);
        EXPECT_TRUE(cap.has(4, "value out of range")) << c.value;
    }
    EXPECT_EQ(KexError_getErrorLevelWait(), wait);
    EXPECT_EQ(KexError_getErrorLevelBreak(), 9);
    cap.clear();
    // -1 is valid for the print level, though the wait and break setters reject it.
    KexError_setErrorLevelPrint(-1);
    EXPECT_TRUE(cap.empty());
    EXPECT_EQ(KexError_getErrorLevelPrint(), -1);
    KexError_setErrorLevelPrint(print);
}

TEST(KexError, CaptureSeesLevelWhereAndExpandedMessage) {
    test::KexCapture cap;
    KexError(7, "C_Str::operator[](size_t i)", "Range Check Error %s", std::string(2000, 'a').c_str());
    ASSERT_EQ(cap.count(), 1u);
    EXPECT_EQ(cap.last().level, 7);
    EXPECT_EQ(cap.last().where, "C_Str::operator[](size_t i)");
    // The fixed text before the argument has 18 characters, so the total shows that a long
    // argument is not cut off.
    EXPECT_EQ(cap.last().message.size(), 18u + 2000u);
}

TEST(KexRandom, FifteenBitRangeAndReproducibleSeeding) {
    kex::srand(1);
    const int first[] = {kex::rand(), kex::rand(), kex::rand()};
    // The C runtime's sequence for seed 1.
    EXPECT_EQ(first[0], 41);
    EXPECT_EQ(first[1], 18467);
    EXPECT_EQ(first[2], 6334);
    // The same seed restarts the sequence, so 41 comes first again.
    kex::srand(1);
    EXPECT_EQ(kex::rand(), 41);
    for (int i = 0; i < 100000; ++i) {
        int r = kex::rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
}

}  // namespace
