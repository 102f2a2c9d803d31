/*
 * Checks when a counted object is deleted, and how the KexUtils helpers handle byte order, double
 * to int conversion, colour bytes and hue. The count starts at 0 and holds only the owners beyond
 * the first, so a release that finds 0 deletes, while one that finds more just takes one off.
 * Shared reports its destruction through an int in the test, which can still be read once the
 * object is gone.
 */
#include "geometry/core/KexUtils.h"
#include "geometry/core/RefCounter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Counts its destructions so the tests can see when the release deletes it.
class Shared : public RefCounter {
public:
    explicit Shared(int* deaths) : deaths_(deaths) {}
    ~Shared() override { ++*deaths_; }

private:
    // Not owned; the int must outlive the object and any copy, which writes to the same counter.
    int* deaths_;
};

TEST(RefCounter, NewObjectIsDeletedByItsFirstRelease)
{
    int deaths = 0;
    Shared* s = new Shared(&deaths);
    EXPECT_EQ(s->refCount(), 0);
    EXPECT_EQ(RefCounter_releaseAndDelete(s), 1);
    EXPECT_EQ(deaths, 1);
}

TEST(RefCounter, FurtherOwnerKeepsObjectAlive)
{
    int deaths = 0;
    Shared* s = new Shared(&deaths);
    EXPECT_EQ(RefCounter_addRef(s), 1);
    // Reaching 0 does not delete: this call takes the count from 1 to 0, and the next one finds 0
    // and deletes.
    EXPECT_EQ(RefCounter_releaseAndDelete(s), 0);
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(s->refCount(), 0);
    EXPECT_EQ(RefCounter_releaseAndDelete(s), 1);
    EXPECT_EQ(deaths, 1);
}

TEST(RefCounter, ReleaseAtZeroChangesNothing)
{
    int deaths = 0;
    Shared s(&deaths);
    // Plain release never deletes, so it suits an object on the stack; its false says there was no
    // count to take off.
    EXPECT_FALSE(RefCounter_release(&s));
    EXPECT_EQ(s.refCount(), 0);
    EXPECT_EQ(RefCounter_addRef(&s), 1);
    EXPECT_EQ(RefCounter_addRef(&s), 2);
    EXPECT_TRUE(RefCounter_release(&s));
    EXPECT_EQ(s.refCount(), 1);
    EXPECT_EQ(deaths, 0);
    // A copy has no holders of its own yet.
    Shared copy(s);
    EXPECT_EQ(copy.refCount(), 0);
}

TEST(RefCounter, NullObjectIsHarmless)
{
    EXPECT_EQ(RefCounter_addRef(nullptr), 0);
    EXPECT_FALSE(RefCounter_release(nullptr));
    EXPECT_EQ(RefCounter_releaseAndDelete(nullptr), 0);
}

TEST(KexUtils, SwapBytes)
{
    unsigned char four[4] = {0x44, 0x33, 0x22, 0x11};
    swapBytes(four, 4);
    const unsigned char expected[4] = {0x11, 0x22, 0x33, 0x44};
    EXPECT_EQ(std::memcmp(four, expected, 4), 0);

    unsigned char one = 0x5a;
    swapBytes(&one, 1);
    EXPECT_EQ(one, 0x5a);

    std::uint16_t values[3] = {0x0102, 0x0304, 0x0506};
    // Bytes are swapped within each 2-byte element, and the elements keep their places. Counts of
    // 0 and -1 below must do nothing.
    swapBytesArray(values, 2, 3);
    EXPECT_EQ(values[0], 0x0201);
    EXPECT_EQ(values[1], 0x0403);
    EXPECT_EQ(values[2], 0x0605);
    swapBytesArray(values, 2, 0);
    swapBytesArray(values, 2, -1);
    EXPECT_EQ(values[0], 0x0201);

    double d = 1.5;
    swapBytes(&d, sizeof d);
    swapBytes(&d, sizeof d);
    EXPECT_EQ(d, 1.5);
}

TEST(KexUtils, TruncatedIntRefusesWhatNoIntHolds)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double v;
        // Both bounds are inclusive and apply after truncation: 33.99 becomes 33 and passes, 30.99
        // becomes 30 and fails.
        int lo, hi;
        bool ok;
        int out;
    } cases[] = {
        {2.9, INT_MIN, INT_MAX, true, 2},
        {-2.9, INT_MIN, INT_MAX, true, -2},
        {2147483647.0, INT_MIN, INT_MAX, true, INT_MAX},
        {2147483647.9, INT_MIN, INT_MAX, true, INT_MAX},
        {-2147483648.9, INT_MIN, INT_MAX, true, INT_MIN},
        {2147483648.0, INT_MIN, INT_MAX, false, 7},
        {-2147483649.0, INT_MIN, INT_MAX, false, 7},
        {1e300, INT_MIN, INT_MAX, false, 7},
        {inf, INT_MIN, INT_MAX, false, 7},
        {-inf, INT_MIN, INT_MAX, false, 7},
        {nan, INT_MIN, INT_MAX, false, 7},
        {33.99, 31, 33, true, 33},
        {34.0, 31, 33, false, 7},
        {30.99, 31, 33, false, 7},
    };
    for (const Case& c : cases) {
        // The preset 7 shows that a refused value leaves out untouched. Casting a double that does
        // not fit an int is undefined in C++, so the refusal has to come before any cast.
        int out = 7;
        EXPECT_EQ(truncatedInt(c.v, out, c.lo, c.hi), c.ok) << c.v;
        EXPECT_EQ(out, c.out) << c.v;
    }
}

TEST(KexUtils, RgbBytesToColor)
{
    RGBAColor c = rgbBytesToColor(255, 0, 128);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 0.0f);
    EXPECT_NEAR(c.b, 0.50196, 1e-5);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    RGBAColor white;
    EXPECT_EQ(white.r + white.g + white.b + white.a, 4.0f);
}

TEST(KexUtils, HlsValueWrapsHueOnce)
{
    struct Case {
        // One turn at most is added or removed: 750 becomes 390, which counts as past 240 and
        // gives 0.2, not the 0.5 of hue 30. On the rising edge, 30 gives 0.2 + 0.6 * 30 / 60 =
        // 0.5.
        double hue;
        double expected;
    } cases[] = {
        {420, 0.8},  // 60
        {-30, 0.2},  // 330
        {750, 0.2},  // 390: past 240
        {30, 0.5},   // rising edge
        {120, 0.8},
        {210, 0.5},  // falling edge
    };
    for (const Case& c : cases)
        EXPECT_NEAR(hlsValue(0.2, 0.8, c.hue), c.expected, 1e-12) << c.hue;
}

}  // namespace
