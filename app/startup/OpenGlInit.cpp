/*
 * Finds out once per process whether a fixed list of OpenGL functions can be resolved, and keeps
 * the answer. init() does the work; isOk() and errorText() only read the stored state, so before
 * init() they give false and an empty text. One mutex guards the state, which reset() and force()
 * replace as a whole.
 */
#include "app/startup/OpenGlInit.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <memory>
#include <mutex>

namespace {

struct State {
    bool initialised = false;
    bool ok = false;
    std::string error;
};

State& state() {
    static State s;
    return s;
}

std::mutex& lock() {
    static std::mutex m;
    return m;
}

// The null at the end stops the loop in init(), so new names go before it.
const char* const kEntryPoints[] = {"glActiveTexture",
                                    "glClientActiveTexture",
                                    "glMultiTexCoord2f",
                                    "glCompressedTexImage2D",
                                    "glGenFramebuffers",
                                    "glBindFramebuffer",
                                    "glFramebufferTexture2D",
                                    "glCheckFramebufferStatus",
                                    "glDeleteFramebuffers",
                                    "glGenRenderbuffers",
                                    "glBindRenderbuffer",
                                    "glRenderbufferStorage",
                                    "glFramebufferRenderbuffer",
                                    "glDeleteRenderbuffers",
                                    "glGenerateMipmap",
                                    "glGenBuffers",
                                    "glBindBuffer",
                                    "glBufferData",
                                    "glDeleteBuffers",
                                    nullptr};

}  // namespace

const char* const* OpenGlInit::entryPoints() { return kEntryPoints; }

bool OpenGlInit::init() {
    std::lock_guard<std::mutex> guard(lock());
    State& s = state();
    if (s.initialised) return s.ok;
    // Set before the attempt, so a failure is final too: later calls return false without trying
    // again until reset().
    s.initialised = true;

    QOpenGLContext* context = QOpenGLContext::currentContext();
    std::unique_ptr<QOpenGLContext> own;
    std::unique_ptr<QOffscreenSurface> surface;
    if (!context) {
        own = std::make_unique<QOpenGLContext>();
        own->setFormat(QSurfaceFormat::defaultFormat());
        surface = std::make_unique<QOffscreenSurface>();
        surface->setFormat(own->format());
        surface->create();
        // A context needs a surface to become current, even though nothing is drawn here.
        if (!own->create() || !own->makeCurrent(surface.get())) {
            s.ok = false;
            s.error = "no OpenGL context";
            return false;
        }
        context = own.get();
    }
    s.ok = true;
    s.error.clear();
    // Stops at the first name that does not resolve, so the error text names one function even if
    // several are missing.
    for (const char* const* name = kEntryPoints; *name; ++name) {
        if (!context->getProcAddress(*name)) {
            s.ok = false;
            s.error = std::string("missing entry point ") + *name;
            break;
        }
    }
    // Only a context made here is released; one that was already current stays current for its
    // owner.
    if (own) own->doneCurrent();
    return s.ok;
}

bool OpenGlInit::isOk() {
    std::lock_guard<std::mutex> guard(lock());
    return state().ok;
}

std::string OpenGlInit::errorText() {
    std::lock_guard<std::mutex> guard(lock());
    return state().error;
}

void OpenGlInit::reset() {
    std::lock_guard<std::mutex> guard(lock());
    state() = State();
}

void OpenGlInit::force(bool ok, const std::string& error) {
    std::lock_guard<std::mutex> guard(lock());
    state() = State{true, ok, error};
}
