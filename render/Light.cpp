/*
 * Transfers the stored light settings to fixed-function GL lights. Each apply draws the optional
 * marker, sets the values common to all kinds, adds the spot values where needed and enables the
 * light. GL transforms positions and spot directions by the modelview matrix current at that
 * moment, so the view must be loaded before apply is called.
 */
#include "render/Light.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

// The w of the position selects the kind: 0 means a direction, 1 a point in space. Each colour is
// passed by the address of r, which relies on r, g, b and a lying next to each other as floats.
void applyCommon(const Light& light, int glLight, const float* position) {
    const auto id = static_cast<GLenum>(glLight);
    glLightf(id, GL_CONSTANT_ATTENUATION, light.constantAttenuation);
    glLightf(id, GL_LINEAR_ATTENUATION, light.linearAttenuation);
    glLightf(id, GL_QUADRATIC_ATTENUATION, light.quadraticAttenuation);
    glLightfv(id, GL_POSITION, position);
    glLightfv(id, GL_AMBIENT, &light.ambient.r);
    glLightfv(id, GL_DIFFUSE, &light.diffuse.r);
    glLightfv(id, GL_SPECULAR, &light.specular.r);
}

// A wire sphere of 10 slices and 10 stacks at the light's position, in the
// marker colour.
void drawMarkerSphere(const Light& light) {
    // The matrix is restored at the end, but the matrix mode stays GL_MODELVIEW and the front
    // material keeps the marker colour.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(light.position[0], light.position[1], light.position[2]);
    const float colour[4] = {light.markerColour.r, light.markerColour.g, light.markerColour.b, 1.0f};
    glMaterialfv(GL_FRONT, GL_AMBIENT, colour);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, colour);
    glMaterialfv(GL_FRONT, GL_SPECULAR, colour);
    // Without a quadric no sphere appears, yet the matrix is still popped.
    if (GLUquadric* quadric = gluNewQuadric()) {
        gluQuadricDrawStyle(quadric, GLU_LINE);
        gluSphere(quadric, light.markerSize, 10, 10);
        gluDeleteQuadric(quadric);
    }
    glPopMatrix();
}

}  // namespace

// GL reads just the first three values of a spot direction.
void SpotLight::setSpotDirection(float x, float y, float z) {
    spotDirection_[0] = x;
    spotDirection_[1] = y;
    spotDirection_[2] = z;
    spotDirection_[3] = 1.0f;
}

// With w = 0 the vector points from the scene towards the light, and GL applies no distance
// attenuation.
void DirectionalLight::setDirection(float x, float y, float z) {
    direction_[0] = x;
    direction_[1] = y;
    direction_[2] = z;
    direction_[3] = 0.0f;
}

void GLOmniLight::apply(int glLight) {
    if (showMarker) drawMarker();
    applyCommon(*this, glLight, position);
    glEnable(static_cast<GLenum>(glLight));
}

void GLOmniLight::drawMarker() { drawMarkerSphere(*this); }

void GLSpotLight::apply(int glLight) {
    if (showMarker) drawMarker();
    applyCommon(*this, glLight, position);
    const auto id = static_cast<GLenum>(glLight);
    glLightfv(id, GL_SPOT_DIRECTION, spotDirection_);
    glLightf(id, GL_SPOT_EXPONENT, spotExponent_);
    // GL accepts 0 to 90 degrees, or 180 for light in all directions, which is the default here.
    glLightf(id, GL_SPOT_CUTOFF, spotCutoff_);
    glEnable(id);
}

void GLSpotLight::drawMarker() { drawMarkerSphere(*this); }

void GLDirectionalLight::apply(int glLight) {
    // The marker stands at the position field, which has no influence on this light's direction.
    if (showMarker) drawMarker();
    applyCommon(*this, glLight, direction_);
    glEnable(static_cast<GLenum>(glLight));
}

void GLDirectionalLight::drawMarker() { drawMarkerSphere(*this); }
