// Leak reports from system libraries that the tests and the fuzz seed
// generator load (the font libraries behind Qt widgets keep caches for the
// life of the process, and so does Mesa's software renderer behind the GL
// tests, and the session bus connection that Qt's X11 platform opens for
// shown windows; the DjVu library behind the image library's DjVu reader
// loses a few bytes of a string on some damaged files; OpenSSL's error queue
// of a thread that made a TLS connection).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:libfreetype\n"
           "leak:swrast_dri.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libLLVM\n"
           "leak:libdbus-1.so\n"
           "leak:libdjvulibre\n"
           "leak:libcrypto.so\n";
}

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

// The thread checks read the reports to leave out from the suppressions file
// beside this one (tests/support/tsan.supp), wherever the program is run from.
extern "C" const char* __tsan_default_options() {
    return "suppressions=" GLIDORA_TSAN_SUPPRESSIONS " second_deadlock_stack=1";
}

// QProcess starts its child with clone(CLONE_VM | CLONE_VFORK): the child
// shares the parent's memory, and the thread checks' runtime (clang 14)
// fails a CHECK in the child and ends the test program. Under the thread
// checks the test programs take clone here instead of the runtime's
// interceptor and start such children as copies (plain fork semantics; the
// child only sets up its descriptors and calls exec, and QProcess learns
// of a failed exec through its pipe as before).
extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) {
    va_list rest;
    va_start(rest, arg);
    pid_t* parentTid = va_arg(rest, pid_t*);
    void* tls = va_arg(rest, void*);
    pid_t* childTid = va_arg(rest, pid_t*);
    va_end(rest);
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    static const Clone libcClone = reinterpret_cast<Clone>(::dlsym(RTLD_NEXT, "clone"));
    if ((flags & CLONE_VM) && (flags & CLONE_VFORK)) flags &= ~(CLONE_VM | CLONE_VFORK);
    return libcClone(fn, stack, flags, arg, parentTid, tls, childTid);
}
#endif
#endif
