#pragma once
// Row conversion between channel counts (1 gray, 2 gray + alpha, 3 RGB,
// 4 RGBA) and resampling of 8-bit pictures (rows top down, no padding), shared
// by the picture readers of the file resources.

#include <cstdint>

using ByteRowConverter = void (*)(const uint8_t* src, uint8_t* dst, int count);
using DoubleRowConverter = void (*)(const double* src, uint8_t* dst, int count);

// Converters between channel counts 1..4; null for other counts. Gray from
// colour is (R + 2G + B) / 4, a missing alpha is 255. The double converter
// truncates its values to bytes.
ByteRowConverter byteConverterFor(int srcChannels, int dstChannels);
DoubleRowConverter doubleConverterFor(int srcChannels, int dstChannels);

// Same size: row conversion; otherwise area resampling. False when no
// converter exists for the channel counts or a size is not positive.
bool resamplePixels(int srcChannels, int srcWidth, int srcHeight, const uint8_t* src, int dstChannels,
                    int dstWidth, int dstHeight, uint8_t* dst);
// Bilinear, same channel count, no half-pixel offset.
void scaleBilinear(int channels, int srcWidth, int srcHeight, const uint8_t* src, int dstWidth, int dstHeight,
                   uint8_t* dst);
// Centre sampling followed by the channel conversion.
bool scalePointSampled(int srcChannels, int srcWidth, int srcHeight, const uint8_t* src, int dstChannels,
                       int dstWidth, int dstHeight, uint8_t* dst);

using PixelScaler = bool (*)(int, int, int, const uint8_t*, int, int, int, uint8_t*);
// Mode 1: centre sampling; otherwise area resampling.
PixelScaler selectScaler(int mode);

// Clears the canvas and copies the picture to (column, row); the parts that
// fall outside the canvas are left out.
void placeImage(int channels, int imageWidth, int imageHeight, const uint8_t* image, int canvasWidth,
                int canvasHeight, uint8_t* canvas, int column, int row);

// Converts a whole picture between channel counts; false without converter.
bool convertChannels(int srcChannels, const uint8_t* src, int dstChannels, uint8_t* dst, int64_t pixels);
