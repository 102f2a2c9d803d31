#pragma once
// The OpenGL set-up of the views: a compatibility-profile context with the
// deprecated fixed-function pipeline, 8-bit RGBA, 24-bit depth and 8-bit
// stencil, and contexts that share display lists and textures, so that both
// survive a re-created widget context.

#include <QSurfaceFormat>

// The surface format of every GL view and offscreen target.
QSurfaceFormat viewSurfaceFormat();

// Makes the view format the default and lets all contexts share their
// objects. Call it before the QApplication is created.
void prepareOpenGL();
