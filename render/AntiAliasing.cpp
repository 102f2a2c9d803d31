// Averages several slightly shifted renderings of one frame in OpenGL. begin notes the bound
// framebuffer and its viewport, readies the buffers and clears the sum; beginPass clears the
// target and loads a projection shifted by that pass's jitter; endPass copies the finished picture
// into a texture and adds it, weighted, to the sum; end draws the sum back over the target.
// passCount must stay the same from begin to end, since it selects the table, bounds the index
// into it and sets the weight.
#define GL_GLEXT_PROTOTYPES 1
#include "render/AntiAliasing.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include <cmath>

#include "render/DispManager.h"

namespace {

// Sample positions of the OpenGL Programming Guide's jitter tables.
constexpr JitterPoint kJitter2[] = {{0.246490f, 0.249999f}, {-0.246490f, -0.249999f}};
// The x values add up to 0 and the y values nearly so, which keeps the averaged picture from
// moving as a whole.
constexpr JitterPoint kJitter3[] = {
    {-0.373411f, -0.250550f}, {0.256263f, 0.368119f}, {0.117148f, -0.117570f}};
constexpr JitterPoint kJitter4[] = {
    {-0.208147f, 0.353730f}, {0.203849f, -0.353780f}, {-0.292626f, -0.149945f}, {0.296924f, 0.149994f}};
constexpr JitterPoint kJitter8[] = {
    {-0.334818f, 0.435331f}, {0.286438f, -0.393495f},  {0.459462f, 0.141540f}, {-0.414498f, -0.192829f},
    {-0.183790f, 0.082102f}, {-0.079263f, -0.317383f}, {0.102254f, 0.299133f}, {0.164216f, -0.054399f}};
constexpr JitterPoint kJitter15[] = {
    {0.285561f, 0.188437f},   {0.360176f, -0.065688f},  {-0.111751f, 0.275019f}, {-0.055918f, -0.215197f},
    {-0.080231f, -0.470965f}, {0.138721f, 0.409168f},   {0.384120f, 0.458500f},  {-0.454968f, 0.134088f},
    {0.179271f, -0.331196f},  {-0.307049f, -0.364927f}, {0.105354f, -0.010099f}, {-0.154180f, 0.021794f},
    {-0.370135f, -0.116425f}, {0.451636f, -0.300013f},  {-0.370610f, 0.387504f}};
constexpr JitterPoint kJitter24[] = {
    {0.030245f, 0.136384f},   {0.018865f, -0.348867f},  {-0.350114f, -0.472309f}, {0.222181f, 0.149524f},
    {-0.393670f, -0.266873f}, {0.404568f, 0.230436f},   {0.098381f, 0.465337f},   {0.462671f, 0.442116f},
    {0.400373f, -0.212720f},  {-0.409988f, 0.263345f},  {-0.115878f, -0.001981f}, {0.348425f, -0.009237f},
    {-0.464016f, 0.066467f},  {-0.138674f, -0.468006f}, {0.144932f, -0.022780f},  {-0.250195f, 0.150161f},
    {-0.181400f, -0.264219f}, {0.196097f, -0.234139f},  {-0.311082f, -0.078815f}, {0.268379f, 0.366778f},
    {-0.040601f, 0.327109f},  {-0.234392f, 0.354659f},  {-0.003102f, -0.154402f}, {0.297997f, -0.417965f}};
constexpr JitterPoint kJitter66[] = {
    {0.266377f, -0.218171f},  {-0.170919f, -0.429368f}, {0.047356f, -0.387135f},  {-0.430063f, 0.363413f},
    {-0.221638f, -0.313768f}, {0.124758f, -0.197109f},  {-0.400021f, 0.482195f},  {0.247882f, 0.152010f},
    {-0.286709f, -0.470214f}, {-0.426790f, 0.004977f},  {-0.361249f, -0.104549f}, {-0.040643f, 0.123453f},
    {-0.189296f, 0.438963f},  {-0.453521f, -0.299889f}, {0.408216f, -0.457699f},  {0.328973f, -0.101914f},
    {-0.055540f, -0.477952f}, {0.194421f, 0.453510f},   {0.404051f, 0.224974f},   {0.310136f, 0.419700f},
    {-0.021743f, 0.403898f},  {-0.466210f, 0.248839f},  {0.341369f, 0.081490f},   {0.124156f, -0.016859f},
    {-0.461321f, -0.176661f}, {0.013210f, 0.234401f},   {0.174258f, -0.311854f},  {0.294061f, 0.263364f},
    {-0.114836f, 0.328189f},  {0.041206f, -0.106205f},  {0.079227f, 0.345021f},   {-0.109319f, -0.242380f},
    {0.425005f, -0.332397f},  {0.009146f, 0.015098f},   {-0.339084f, -0.355707f}, {-0.224596f, -0.189548f},
    {0.083475f, 0.117028f},   {0.295962f, -0.334699f},  {0.452998f, 0.025397f},   {0.206511f, -0.104668f},
    {0.447544f, -0.096004f},  {-0.108006f, -0.002471f}, {-0.380810f, 0.130036f},  {-0.242440f, 0.186934f},
    {-0.200363f, 0.070863f},  {-0.344844f, -0.230814f}, {0.408660f, 0.345826f},   {-0.233016f, 0.305203f},
    {0.158475f, -0.430762f},  {0.486972f, 0.139163f},   {-0.301610f, 0.009319f},  {0.282245f, -0.458671f},
    {0.482046f, 0.443890f},   {-0.121527f, 0.210223f},  {-0.477606f, -0.424878f}, {-0.083941f, -0.121440f},
    {-0.345773f, 0.253779f},  {0.234646f, 0.034549f},   {0.394102f, -0.210901f},  {-0.312571f, 0.397656f},
    {0.200906f, 0.333293f},   {0.018703f, -0.261792f},  {-0.209349f, -0.065383f}, {0.076248f, 0.478538f},
    {-0.073036f, -0.355064f}, {0.145087f, 0.221726f}};

// Draws a texture over the whole viewport, tinted by the current colour.
void drawTextureQuad(GLuint texture) {
    // With both matrices at identity, the corners at -1 and 1 are clip coordinates and cover
    // exactly the viewport. The caller's matrices are pushed first and come back at the end.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// State for drawing a picture over the viewport: no depth, light, fog or
// culling; the texture's filters pick pixels one to one.
void beginPictureState() {
    // The caller must match this with one glPopAttrib. The attribute stack covers the viewport,
    // blending and colour that callers change afterwards, but not the framebuffer binding, which
    // endPass restores itself.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_CULL_FACE);
    // The alpha and stencil tests could drop pixels of the picture, and dithering could alter its
    // values.
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DITHER);
    // If the frame was drawn as wireframe, the quad would otherwise show up as an outline only.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_TEXTURE_2D);
}

}  // namespace

// The number of each case must equal the length of its table, because jitter reads entries up to
// passCount - 1.
const JitterPoint* jitterTable(int passCount) {
    switch (passCount) {
        case 2:
            return kJitter2;
        case 3:
            return kJitter3;
        case 4:
            return kJitter4;
        case 8:
            return kJitter8;
        case 15:
            return kJitter15;
        case 24:
            return kJitter24;
        case 66:
            return kJitter66;
        default:
            return nullptr;
    }
}

JitterPoint AntiAliasing::jitter(int pass) {
    if (table && pass >= 0 && pass < passCount) return table[pass];
    // The integer 0 gives -0.45 and 32767 gives 0.45. The generator runs on from frame to frame,
    // but its fixed seed repeats the same sequence for each new object.
    std::uniform_int_distribution<int> r(0, 32767);
    JitterPoint p;
    p.x = static_cast<float>(r(random_) / 32767.0 * 0.9 - 0.45);
    p.y = static_cast<float>(r(random_) / 32767.0 * 0.9 - 0.45);
    return p;
}

GLAntiAliasing::GLAntiAliasing() = default;

GLAntiAliasing::~GLAntiAliasing() { releaseBuffers(); }

void GLAntiAliasing::releaseBuffers() {
    // Deleting a texture needs a current context; without one the name is only forgotten.
    if (passTexture_ && QOpenGLContext::currentContext()) glDeleteTextures(1, &passTexture_);
    passTexture_ = 0;
    sum_.reset();
}

void GLAntiAliasing::begin(DispManager* disp) {
    display = disp;
    table = jitterTable(passCount);
    passesDone_ = 0;
    // Whatever framebuffer is bound now becomes the target, so it and its viewport must be set
    // before begin.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target_);
    glGetIntegerv(GL_VIEWPORT, viewport_);
    const int w = viewport_[2] > 0 ? viewport_[2] : 1;
    const int h = viewport_[3] > 0 ? viewport_[3] : 1;

    // The buffers are kept between frames and rebuilt only when the viewport size changes. A
    // viewport of size 0 still gets buffers of 1 x 1.
    if (!sum_ || sum_->width() != w || sum_->height() != h) {
        releaseBuffers();
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::NoAttachment);
        // Floating point keeps small weighted parts exact enough. With 66 passes a full 8-bit
        // channel adds 255 / 66 = 3.86 per pass; rounded to 4 each time, the sum would come to 264
        // instead of 255.
        format.setInternalTextureFormat(GL_RGBA16F);
        sum_ = std::make_unique<QOpenGLFramebufferObject>(w, h, format);
        glGenTextures(1, &passTexture_);
        glBindTexture(GL_TEXTURE_2D, passTexture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // The sum starts at 0.
    glBindFramebuffer(GL_FRAMEBUFFER, sum_->handle());
    // The push and pop keep the clear colour set outside from being lost to this clear.
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glPopAttrib();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target_));

    if (display) {
        // This colour stays set, and the glClear of each beginPass uses it. Alpha 0 marks the
        // background: if the target stores alpha, a pixel covered by an opaque object in 2 of 4
        // passes ends with alpha 0.5.
        const RGBAColor& c = display->backgroundColour;
        glClearColor(c.r, c.g, c.b, 0.0f);
    }
}

void GLAntiAliasing::beginPass(int pass) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Without a display the projection stays as it is, so the passes are not shifted.
    if (!display) return;
    const JitterPoint j = jitter(pass);
    const Camera& camera = display->camera;
    // Camera::fovY is half the opening angle, hence the factor 2. The quotient below is the
    // cotangent of that half angle, so top is nearDistance * tan(fovY).
    const double fov = 2.0 * camera.fovY * M_PI / 180.0;
    const double aspect =
        static_cast<double>(display->windowWidth) / display->windowHeight * display->aspectFactor;
    double nearDistance, farDistance;
    displayDepthRange(camera, nearDistance, farDistance);
    const double top = nearDistance / (std::cos(fov / 2.0) / std::sin(fov / 2.0));
    const double bottom = -top;
    const double right = top * aspect;
    const double left = -right;
    // The aspect comes from the window, but the size of a pixel from the viewport that is really
    // drawn into.
    const double width = viewport_[2] > 0 ? viewport_[2] : 1;
    const double height = viewport_[3] > 0 ? viewport_[3] : 1;
    // Converts pixels to units of the near plane. With top 1, bottom -1 and a height of 576, a
    // jitter of 0.25 gives dy = -(0.25 * 2 / 576) = -0.00087. Moving both edges alike shifts the
    // picture equally at every depth.
    const double dx = -(j.x * (right - left) / width);
    const double dy = -(j.y * (top - bottom) / height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(left + dx, right + dx, bottom + dy, top + dy, nearDistance, farDistance);
    glMatrixMode(GL_MODELVIEW);
}

void GLAntiAliasing::endPass() {
    // A passCount below 1 gives no usable weight.
    if (!sum_ || passCount < 1) return;
    const int w = sum_->width();
    const int h = sum_->height();
    // This pass's picture, from the target into the pass texture ...
    glBindTexture(GL_TEXTURE_2D, passTexture_);
    // This reads from the bound framebuffer, so the frame must leave the target bound when it is
    // done.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, viewport_[0], viewport_[1], w, h);
    // ... added to the sum with weight 1 / passCount.
    glBindFramebuffer(GL_FRAMEBUFFER, sum_->handle());
    beginPictureState();
    glViewport(0, 0, w, h);
    glEnable(GL_BLEND);
    // Source and sum are simply added; the weight comes in through the modulating colour. A value
    // of 0.8 in 4 passes adds 0.2 each time and ends at 0.8 again, provided all passCount passes
    // run.
    glBlendFunc(GL_ONE, GL_ONE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const float weight = 1.0f / static_cast<float>(passCount);
    glColor4f(weight, weight, weight, weight);
    drawTextureQuad(passTexture_);
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopAttrib();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target_));
    ++passesDone_;
}

void GLAntiAliasing::end() {
    // With no pass added, the sum is still all 0 and would wipe the target.
    if (sum_ && passesDone_ > 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target_));
        beginPictureState();
        glViewport(viewport_[0], viewport_[1], sum_->width(), sum_->height());
        glDisable(GL_BLEND);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // The sum is already the average, so it replaces the target's pixels without tint or
        // blending.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        drawTextureQuad(sum_->texture());
        glBindTexture(GL_TEXTURE_2D, 0);
        glPopAttrib();
    }
    glFlush();
    // Waits until the picture is complete before the caller goes on.
    glFinish();
}
