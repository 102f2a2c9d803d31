#pragma once
// Small utilities of the geometry kit: the line reader of its text formats,
// a checked number-to-int conversion, byte-order swapping for its binary
// formats and two colour helpers.

#include "geometry/core/RGBAColor.h"

#include <climits>
#include <cstdio>

class C_Str;

// Reads the next data line of `file` into `line`: lines that are empty, blank
// or start with '#' (after leading blanks) are skipped. The line keeps its
// trailing line feed (and a carriage return before it). Lines longer than 499
// characters arrive in pieces of at most 499 characters. Answers false at the
// end of the file or on a read error; `line` then keeps its last assigned
// text. Uses one process-wide buffer: not for concurrent use.
bool readDataLine(FILE* file, C_Str& line);

// The integer part of v (rounded toward zero) when it lies within lo..hi;
// false, with `out` unchanged, for NaN, infinities and values outside. The
// checked way to turn a parsed number into an int.
bool truncatedInt(double v, int& out, int lo = INT_MIN, int hi = INT_MAX);

// Reverses the order of the n bytes at `value` in place (n below 2: nothing).
void swapBytes(void* value, int n);
// Reverses the bytes of each of m consecutive values of n bytes in place.
void swapBytesArray(void* first, int n, int m);

// 8-bit channels to a colour: each channel divided by 255, alpha 1.
RGBAColor rgbBytesToColor(int r, int g, int b);

// One channel of the conversion from hue, lightness and saturation to RGB.
// The caller computes m2 = l * (1 + s) for l <= 0.5, else l + s - l * s, and
// m1 = 2 l - m2, and takes red, green and blue at hue + 120, hue, hue - 120.
double hlsValue(double m1, double m2, double hue);
