#pragma once
// Whether the OpenGL entry points the views use beyond OpenGL 1.1 can be
// resolved. The 2D and 3D views call init() when they are made; start-up
// only reads the result.
//
//   OpenGlInit::init();
//   if (!OpenGlInit::isOk()) ... OpenGlInit::errorText() names the missing entry point

#include <string>

class OpenGlInit {
public:
    // Runs once: resolves the entry points through the current context (or a
    // context of its own on an offscreen surface when none is current).
    // Later calls only return the result.
    static bool init();
    static bool isOk();
    static std::string errorText();

    // The entry points that must resolve.
    static const char* const* entryPoints();

    // For tests: forgets the result, or sets it.
    static void reset();
    static void force(bool ok, const std::string& error);
};
