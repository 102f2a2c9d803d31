#pragma once
// Anti-aliasing as a render-pass action: the frame is rendered passCount
// times with a sub-pixel jitter of the projection and the passes are
// averaged. The jitter comes from the published sample tables for 2, 3, 4, 8,
// 15, 24 and 66 passes, and is random (within +-0.45 pixel) for any other
// count. The average is summed in a floating-point framebuffer object (the
// views' framebuffers have no accumulation buffer) and written to the target.

#include <memory>
#include <random>

#include "render/Action.h"

class QOpenGLFramebufferObject;

struct JitterPoint {
    float x;
    float y;
};

// The sample table for a pass count, or null when there is none.
const JitterPoint* jitterTable(int passCount);

class AntiAliasing : public Action {
public:
    // The jitter of a pass in pixels: the table entry, or a fresh random one.
    JitterPoint jitter(int pass);

    const JitterPoint* table = nullptr;

protected:
    std::minstd_rand random_{20240611u};
};

class GLAntiAliasing : public AntiAliasing {
public:
    GLAntiAliasing();
    ~GLAntiAliasing() override;

    void begin(DispManager* display) override;
    void beginPass(int pass) override;
    void endPass() override;
    void end() override;

private:
    void releaseBuffers();

    std::unique_ptr<QOpenGLFramebufferObject> sum_;
    unsigned int passTexture_ = 0;
    int target_ = 0;  // the framebuffer the passes render into
    int viewport_[4] = {0, 0, 0, 0};
    int passesDone_ = 0;
};
