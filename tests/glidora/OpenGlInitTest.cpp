// The entry-point look-up on the machine's real OpenGL (Mesa under
// xvfb-run): through a context of its own when none is current, and through
// the current context of the views' format.
#include "app/startup/OpenGlInit.h"
#include "render/GLFormat.h"

#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>

namespace {

TEST(OpenGlInitOnRealGL, ResolvesEveryEntryPointWithAndWithoutACurrentContext) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs a display (xvfb-run)";
    ASSERT_EQ(QOpenGLContext::currentContext(), nullptr);
    OpenGlInit::reset();
    EXPECT_TRUE(OpenGlInit::init()) << OpenGlInit::errorText();
    EXPECT_EQ(OpenGlInit::errorText(), "");
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);  // its own context is gone again

    QOpenGLContext context;
    context.setFormat(viewSurfaceFormat());
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    ASSERT_TRUE(context.create() && context.makeCurrent(&surface));
    OpenGlInit::reset();
    EXPECT_TRUE(OpenGlInit::init()) << OpenGlInit::errorText();
    EXPECT_EQ(QOpenGLContext::currentContext(), &context);
    context.doneCurrent();
    OpenGlInit::reset();
}

}  // namespace
