#pragma once
// Light sources of a display: omni, spot and directional lights with their
// OpenGL implementations. The display numbers them, applies them at every
// pass (GL light numbers in order, the headlight first) and can draw a wire
// sphere marker at their position.

#include "geometry/core/RGBAColor.h"

class Light {
public:
    enum Type { Omni = 0, Spot = 1, Directional = 2 };

    Light(const Light&) = delete;
    Light& operator=(const Light&) = delete;
    virtual ~Light() = default;

    // Sets the light up as the given GL light (GL_LIGHT0 + n) and enables it;
    // draws the marker first when showMarker is set.
    virtual void apply(int glLight) = 0;
    virtual void drawMarker() = 0;

    RGBAColor markerColour;
    int markerSize = 1000;
    float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    RGBAColor ambient{0.0f, 0.0f, 0.0f, 1.0f};
    RGBAColor diffuse{0.0f, 0.0f, 0.0f, 1.0f};
    RGBAColor specular{0.0f, 0.0f, 0.0f, 1.0f};
    float linearAttenuation = 0.0f;
    bool followsEye = false;
    float constantAttenuation = 1.0f;
    float quadraticAttenuation = 0.0f;
    int lightType = Omni;
    int lightNumber = 0;
    bool showMarker = false;

protected:
    Light(int type, const RGBAColor& marker) : markerColour(marker), lightType(type) {}
};

class OmniLight : public Light {
protected:
    OmniLight() : Light(Omni, RGBAColor(1.0f, 0.0f, 0.0f, 1.0f)) {}
};

class SpotLight : public Light {
public:
    void setSpotExponent(float value) { spotExponent_ = value; }
    float spotExponent() const { return spotExponent_; }
    void setSpotCutoff(float degrees) { spotCutoff_ = degrees; }
    float spotCutoff() const { return spotCutoff_; }
    // w becomes 1.
    void setSpotDirection(float x, float y, float z);
    const float* spotDirection() const { return spotDirection_; }

protected:
    SpotLight() : Light(Spot, RGBAColor(0.0f, 0.0f, 1.0f, 1.0f)) {}

    float spotExponent_ = 0.0f;
    float spotCutoff_ = 180.0f;
    float spotDirection_[4] = {0.0f, 0.0f, -1.0f, 1.0f};
};

class DirectionalLight : public Light {
public:
    // The direction is the light's GL position; w is always 0.
    void setDirection(float x, float y, float z);
    const float* direction() const { return direction_; }

protected:
    DirectionalLight() : Light(Directional, RGBAColor(0.0f, 1.0f, 0.0f, 1.0f)) {}

    float direction_[4] = {0.0f, 0.0f, 1.0f, 0.0f};
};

class GLOmniLight : public OmniLight {
public:
    void apply(int glLight) override;
    void drawMarker() override;
};

class GLSpotLight : public SpotLight {
public:
    void apply(int glLight) override;
    void drawMarker() override;
};

class GLDirectionalLight : public DirectionalLight {
public:
    void apply(int glLight) override;
    void drawMarker() override;
};
