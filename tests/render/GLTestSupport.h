#pragma once
// GL test helpers: one QApplication with the views' GL set-up (compatibility
// profile, shared contexts) and an offscreen render target to draw into.
// The tests run under a display (xvfb-run when there is none) on Mesa.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <memory>
#include <string>

#include "render/GLFormat.h"
#include "render/RenderTexture.h"

namespace test {

inline QApplication* ensureGLApplication() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
    prepareOpenGL();
    static int argc = 1;
    static char name[] = "test_render";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
}

// An offscreen target of the given size made current for the scope.
class GLTarget {
public:
    GLTarget(int width, int height) : target_(width, height) {
        ensureGLApplication();
        ok_ = target_.Initialize() && target_.BeginCapture();
    }
    ~GLTarget() {
        if (ok_) target_.EndCapture();
    }
    GLTarget(const GLTarget&) = delete;
    GLTarget& operator=(const GLTarget&) = delete;

    bool ok() const { return ok_; }
    RenderTexture& target() { return target_; }
    // The framebuffer's picture, top row first.
    QImage image() const;

private:
    RenderTexture target_;
    bool ok_ = false;
};

// Largest difference of one colour channel between two pictures of equal
// size; 256 when the sizes differ.
int maxChannelDifference(const QImage& a, const QImage& b);
// Mean absolute channel difference (RGB), 255 when the sizes differ.
double meanChannelDifference(const QImage& a, const QImage& b);

// Compares with tests/data/render/<name>; with GLIDORA_WRITE_REFERENCES set
// the picture is written there instead (to be looked at before it is kept).
::testing::AssertionResult matchesReference(const QImage& picture, const std::string& name, int tolerance);

}  // namespace test
