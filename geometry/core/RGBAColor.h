#pragma once
// The system's colour record: red, green, blue and alpha, each in 0 to 1.

struct RGBAColor {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    RGBAColor() = default;  // opaque white
    RGBAColor(float red, float green, float blue, float alpha = 1.0f)
        : r(red), g(green), b(blue), a(alpha) {}
};
