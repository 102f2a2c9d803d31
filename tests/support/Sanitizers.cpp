// The leak checks read the reports to leave out from the suppressions file
// beside this one (tests/support/lsan.supp), wherever the program is run from.
// LSAN_OPTIONS, where set, still adds to or overrides these options.
extern "C" const char* __lsan_default_options() { return "suppressions=" GLIDORA_LSAN_SUPPRESSIONS; }

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>
#include <cstdint>

// The thread checks read the reports to leave out from the suppressions file
// beside this one (tests/support/tsan.supp), wherever the program is run from.
extern "C" const char* __tsan_default_options() {
    return "suppressions=" GLIDORA_TSAN_SUPPRESSIONS " second_deadlock_stack=1";
}

// Qt's TLS support loads OpenSSL, whose first initialisation registers an
// exit handler that frees OpenSSL's locks and tables. Qt ends its network
// threads (the HTTP thread of a network access manager, the host lookups)
// only at or after that point, and such a thread's own OpenSSL clean-up then
// runs on freed locks: reports at exit and now and then a crash of a test that
// had passed, more often under the slower checks. The test programs
// initialise OpenSSL first, without that exit handler (OPENSSL_INIT_NO_ATEXIT
// of openssl/crypto.h): the memory is the system's to take back at exit.
namespace {
[[maybe_unused]] const bool openSslWithoutExitHandler = [] {
    void* crypto = ::dlopen("libcrypto.so.3", RTLD_NOW | RTLD_GLOBAL);
    if (!crypto) return false;
    using Init = int (*)(uint64_t, const void*);
    const auto init = reinterpret_cast<Init>(::dlsym(crypto, "OPENSSL_init_crypto"));
    constexpr uint64_t kNoExitHandler = 0x00080000;
    return init && init(kNoExitHandler, nullptr) == 1;
}();
}  // namespace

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
