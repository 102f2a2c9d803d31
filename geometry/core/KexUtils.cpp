/*
 * Holds independent helpers that read text lines, convert numbers, reverse bytes and compute
 * colours; only the line reader keeps shared state, its buffer.
 */
#include "geometry/core/KexUtils.h"

#include "geometry/core/C_Str.h"

#include <algorithm>
#include <cmath>

namespace {

// The line reader's process-wide buffer.
char lineBuffer[500];

}  // namespace

bool readDataLine(FILE* file, C_Str& line)
{
    if (!file)
        return false;
    for (;;) {
        if (!std::fgets(lineBuffer, sizeof lineBuffer, file))
            return false;
        line = lineBuffer;
        line.rmLeadingBlank();
        if (line.length() > 0 && line[0] != '#')
            return true;
    }
}

bool truncatedInt(double v, int& out, int lo, int hi)
{
    const double t = std::trunc(v);
    // Written as a negated range test because NaN fails each comparison and so is refused.
    // Truncating first lets 9.7 pass with hi = 9.
    if (!(t >= double(lo) && t <= double(hi)))
        return false;
    out = static_cast<int>(t);
    return true;
}

void swapBytes(void* value, int n)
{
    if (!value || n < 2)
        return;
    unsigned char* bytes = static_cast<unsigned char*>(value);
    std::reverse(bytes, bytes + n);
}

void swapBytesArray(void* first, int n, int m)
{
    if (!first || n < 1 || m <= 0)
        return;
    unsigned char* bytes = static_cast<unsigned char*>(first);
    // The offset is computed in long long, since i * n can exceed the int range in a large array.
    for (int i = 0; i < m; ++i)
        swapBytes(bytes + static_cast<long long>(i) * n, n);
}

RGBAColor rgbBytesToColor(int r, int g, int b)
{
    RGBAColor color;
    color.r = static_cast<float>(static_cast<double>(static_cast<float>(r)) / 255.0);
    color.g = static_cast<float>(static_cast<double>(static_cast<float>(g)) / 255.0);
    color.b = static_cast<float>(static_cast<double>(static_cast<float>(b)) / 255.0);
    color.a = 1.0f;
    return color;
}

double hlsValue(double m1, double m2, double hue)
{
    // One correction is enough for hue + 120 and hue - 120 when hue is within 0..360. With m1 =
    // 0.2 and m2 = 0.8, hue 390 becomes 30 and gives 0.2 + 0.6 * 30 / 60 = 0.5.
    double h = hue;
    if (h > 360.0)
        h -= 360.0;
    else if (h < 0.0)
        h += 360.0;
    if (h < 60.0)
        return m1 + (m2 - m1) * h / 60.0;
    if (h < 180.0)
        return m2;
    if (h < 240.0)
        return m1 + (m2 - m1) * (240.0 - h) / 60.0;
    return m1;
}
