#pragma once
// The OpenGL set-up of the views: a compatibility-profile context with the
// deprecated fixed-function pipeline, 8-bit RGBA, 24-bit depth and 8-bit
// stencil, and contexts that share display lists and textures, so that both
// survive a re-created widget context.

#include <QSurfaceFormat>

#include <functional>

class QOpenGLContext;

// The surface format of every GL view and offscreen target.
QSurfaceFormat viewSurfaceFormat();

// Makes the view format the default and lets all contexts share their
// objects. Call it before the QApplication is created.
void prepareOpenGL();

// Runs `probe` with a context of the view format current and tells whether
// one could be made current. It uses the context current already, else the
// program's shared context (made with the view format when the program
// started) on an offscreen surface, else a context of its own: probing
// then costs no new context where the program has one.
bool withProbeContext(const std::function<void(QOpenGLContext&)>& probe);
