#include "terrain/pixels/PixelConvert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

inline uint8_t gray3(int r, int g, int b) { return static_cast<uint8_t>((r + 2 * g + b) >> 2); }

// One converter per (source, destination) pair, written once for both the
// byte and the double input through the value type T.
template <class T>
inline int value(T v) {
    if constexpr (std::is_same_v<T, double>) {
        // Accumulated weights may land a hair below a whole value.
        double t = std::floor(v + 1e-6);
        return t < 0 ? 0 : t > 255 ? 255 : static_cast<int>(t);
    } else {
        return v;
    }
}

template <class T, int S, int D>
void convertRow(const T* src, uint8_t* dst, int count) {
    for (int i = 0; i < count; ++i, src += S, dst += D) {
        if constexpr (S == D) {
            for (int c = 0; c < S; ++c) dst[c] = static_cast<uint8_t>(value(src[c]));
        } else if constexpr (S <= 2) {
            const uint8_t g = static_cast<uint8_t>(value(src[0]));
            const uint8_t a = S == 2 ? static_cast<uint8_t>(value(src[1])) : 255;
            if constexpr (D == 1) {
                dst[0] = g;
            } else if constexpr (D == 2) {
                dst[0] = g;
                dst[1] = a;
            } else {
                dst[0] = dst[1] = dst[2] = g;
                if constexpr (D == 4) dst[3] = a;
            }
        } else {
            const int r = value(src[0]), g = value(src[1]), b = value(src[2]);
            const uint8_t a = S == 4 ? static_cast<uint8_t>(value(src[3])) : 255;
            if constexpr (D == 1) {
                dst[0] = gray3(r, g, b);
            } else if constexpr (D == 2) {
                dst[0] = gray3(r, g, b);
                dst[1] = a;
            } else {
                dst[0] = static_cast<uint8_t>(r);
                dst[1] = static_cast<uint8_t>(g);
                dst[2] = static_cast<uint8_t>(b);
                if constexpr (D == 4) dst[3] = a;
            }
        }
    }
}

template <class T>
using RowFn = void (*)(const T*, uint8_t*, int);

template <class T>
RowFn<T> converterFor(int s, int d) {
    if (s < 1 || s > 4 || d < 1 || d > 4) return nullptr;
    static const RowFn<T> table[4][4] = {
        {convertRow<T, 1, 1>, convertRow<T, 1, 2>, convertRow<T, 1, 3>, convertRow<T, 1, 4>},
        {convertRow<T, 2, 1>, convertRow<T, 2, 2>, convertRow<T, 2, 3>, convertRow<T, 2, 4>},
        {convertRow<T, 3, 1>, convertRow<T, 3, 2>, convertRow<T, 3, 3>, convertRow<T, 3, 4>},
        {convertRow<T, 4, 1>, convertRow<T, 4, 2>, convertRow<T, 4, 3>, convertRow<T, 4, 4>},
    };
    return table[s - 1][d - 1];
}

struct Weight {
    int source;
    double weight;
};

// For each output cell the source cells it overlaps and the overlap divided
// by the output cell's length; both laid over the same extent.
std::vector<std::vector<Weight>> axisWeights(int sourceCount, int outputCount) {
    std::vector<std::vector<Weight>> weights(outputCount);
    const double cell = double(sourceCount) / outputCount;
    for (int j = 0; j < outputCount; ++j) {
        const double a = j * cell, b = (j + 1) * cell;
        int first = static_cast<int>(std::floor(a + 1e-10));
        int last = static_cast<int>(std::ceil(b - 1e-10)) - 1;
        if (first < 0) first = 0;
        if (last > sourceCount - 1) last = sourceCount - 1;
        for (int i = first; i <= last; ++i) {
            const double overlap = std::min(b, double(i + 1)) - std::max(a, double(i));
            const double w = overlap / cell;
            if (w > 1e-10) weights[j].push_back({i, w});
        }
    }
    return weights;
}

}  // namespace

ByteRowConverter byteConverterFor(int s, int d) { return converterFor<uint8_t>(s, d); }
DoubleRowConverter doubleConverterFor(int s, int d) { return converterFor<double>(s, d); }

bool convertChannels(int s, const uint8_t* src, int d, uint8_t* dst, int64_t pixels) {
    ByteRowConverter convert = byteConverterFor(s, d);
    if (!convert) return false;
    constexpr int64_t kChunk = 1 << 20;
    for (int64_t done = 0; done < pixels; done += kChunk) {
        const int n = static_cast<int>(std::min(kChunk, pixels - done));
        convert(src + done * s, dst + done * d, n);
    }
    return true;
}

bool resamplePixels(int sc, int sw, int sh, const uint8_t* src, int dc, int dw, int dh, uint8_t* dst) {
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return false;
    if (sw == dw && sh == dh) {
        ByteRowConverter convert = byteConverterFor(sc, dc);
        if (!convert) return false;
        for (int y = 0; y < sh; ++y) convert(src + size_t(y) * sw * sc, dst + size_t(y) * dw * dc, sw);
        return true;
    }
    DoubleRowConverter convert = doubleConverterFor(sc, dc);
    if (!convert) return false;
    const auto columns = axisWeights(sw, dw);
    const auto rows = axisWeights(sh, dh);
    std::vector<double> accumulator(size_t(dw) * sc);
    for (int y = 0; y < dh; ++y) {
        std::fill(accumulator.begin(), accumulator.end(), 0.0);
        for (const Weight& wy : rows[y]) {
            const uint8_t* srcRow = src + size_t(wy.source) * sw * sc;
            double* acc = accumulator.data();
            for (int x = 0; x < dw; ++x, acc += sc) {
                for (const Weight& wx : columns[x]) {
                    const double w = wy.weight * wx.weight;
                    const uint8_t* p = srcRow + size_t(wx.source) * sc;
                    for (int c = 0; c < sc; ++c) acc[c] += w * p[c];
                }
            }
        }
        convert(accumulator.data(), dst + size_t(y) * dw * dc, dw);
    }
    return true;
}

void scaleBilinear(int ch, int sw, int sh, const uint8_t* src, int dw, int dh, uint8_t* dst) {
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    const int64_t limit = int64_t(sw) * (sh - 1) - 2;
    for (int y = 0; y < dh; ++y) {
        const double sy = double(y) * sh / dh;
        const int y0 = static_cast<int>(sy);
        const double fy = sy - y0;
        for (int x = 0; x < dw; ++x) {
            const double sx = double(x) * sw / dw;
            const int x0 = static_cast<int>(sx);
            const double fx = sx - x0;
            uint8_t* out = dst + (size_t(y) * dw + x) * ch;
            const int64_t index = int64_t(y0) * sw + x0;
            const uint8_t* p = src + index * ch;
            if (index >= limit) {
                std::memcpy(out, p, ch);
                continue;
            }
            const uint8_t* right = p + ch;
            const uint8_t* below = p + size_t(sw) * ch;
            const uint8_t* belowRight = below + ch;
            for (int c = 0; c < ch; ++c) {
                const double v = (1 - fy) * ((1 - fx) * p[c] + fx * right[c]) +
                                 fy * ((1 - fx) * below[c] + fx * belowRight[c]);
                out[c] = static_cast<uint8_t>(v);
            }
        }
    }
}

bool scalePointSampled(int sc, int sw, int sh, const uint8_t* src, int dc, int dw, int dh, uint8_t* dst) {
    ByteRowConverter convert = byteConverterFor(sc, dc);
    if (!convert || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return false;
    std::vector<int> columns(dw);
    for (int x = 0; x < dw; ++x) {
        int sx = static_cast<int>(std::floor((x + 0.5) * sw / dw));
        columns[x] = sx < sw ? sx : sw - 1;
    }
    for (int y = 0; y < dh; ++y) {
        int sy = static_cast<int>(std::floor((y + 0.5) * sh / dh));
        if (sy >= sh) sy = sh - 1;
        const uint8_t* row = src + size_t(sy) * sw * sc;
        uint8_t* out = dst + size_t(y) * dw * dc;
        for (int x = 0; x < dw; ++x) convert(row + size_t(columns[x]) * sc, out + size_t(x) * dc, 1);
    }
    return true;
}

PixelScaler selectScaler(int mode) { return mode == 1 ? scalePointSampled : resamplePixels; }

void placeImage(int ch, int iw, int ih, const uint8_t* image, int cw, int chh, uint8_t* canvas, int column,
                int row) {
    if (cw <= 0 || chh <= 0) return;
    std::memset(canvas, 0, size_t(cw) * chh * ch);
    for (int y = 0; y < ih; ++y) {
        const int ty = row + y;
        if (ty < 0 || ty >= chh) continue;
        int x0 = column < 0 ? -column : 0;
        int x1 = std::min(iw, cw - column);
        if (x1 <= x0) continue;
        std::memcpy(canvas + (size_t(ty) * cw + column + x0) * ch, image + (size_t(y) * iw + x0) * ch,
                    size_t(x1 - x0) * ch);
    }
}
