/*
 * Formats diagnostic reports and sends them to standard error or an appended file. All functions
 * share one state object, which the first report sets up from the environment unless that has been
 * done already. A report goes to the observer first, then through the print threshold, and only a
 * printed report can end the process or wait for a key.
 */
#include "geometry/core/KexError.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The defaults print from level 2 up, and wait or exit only from level 9 up. Of the flags,
// initFlag and printFlag steer the code; the other two are only shown by printConfig.
struct KexErrorState {
    int initFlag = 0;
    int printFlag = 0;
    int waitFlag = 0;
    int breakFlag = 0;
    int printLevel = 2;
    int waitLevel = 9;
    int breakLevel = 9;
    std::string outputName = "(not initialized)";
    bool toStderr = true;
    KexErrorObserver observer = nullptr;
    void* observerContext = nullptr;
};

KexErrorState& state() {
    // Built on first call, so reports made while other static objects are being constructed find
    // it ready.
    static KexErrorState s;
    return s;
}

const char* headerWord(int level) {
    if (level <= 2) return "\nWarning";
    if (level <= 5) return "\nError";
    if (level <= 8) return "\nFatal Error";
    return "";
}

// Steps 2 to 4 of the set-up: choose the output, create (truncate) the file
// once and close it again; each printed report reopens it for appending.
void setupOutput(const char* name) {
    // A file that cannot be created falls back to standard error, and the set-up still counts as
    // done, so it is not tried again for each report.
    KexErrorState& s = state();
    if (name == nullptr) {
        s.outputName = "stderr";
        s.toStderr = true;
    } else {
        std::FILE* f = std::fopen(name, "w");
        if (f == nullptr) {
            s.outputName = "stderr";
            s.toStderr = true;
        } else {
            std::fclose(f);
            s.outputName = name;
            s.toStderr = false;
        }
    }
    s.initFlag = 1;
}

}  // namespace

void KexError_init() {
    KexErrorState& s = state();
    // A print level set by the program wins over the ERRORLEVEL variable. Text that is not a
    // number gives 0 through atoi.
    if (s.printFlag == 0) {
        if (const char* env = std::getenv("ERRORLEVEL")) s.printLevel = std::atoi(env);
    }
    setupOutput(std::getenv("ERROUT"));
}

void KexError_setOutput(const char* name) {
    // Null is refused here because setupOutput reads it as a request for standard error, which is
    // what init relies on when ERROUT is unset.
    if (name == nullptr) return;
    setupOutput(name);
}

void KexErrorV(int level, const char* where, const char* format, va_list args) {
    KexErrorState& s = state();
    if (s.initFlag == 0) KexError_init();

    if (s.observer != nullptr) {
        // Formatting uses up a va_list, and args is needed again for the printed text, so each
        // extra pass works on its own copy.
        va_list copy;
        va_copy(copy, args);
        char buffer[1024];
        int n = std::vsnprintf(buffer, sizeof buffer, format ? format : "", copy);
        va_end(copy);
        std::string message;
        // vsnprintf returns the full length without the terminator. A result of 1024 therefore
        // means one character was cut off, and the text is formatted again into a string of 1025,
        // then trimmed to 1024.
        if (n >= static_cast<int>(sizeof buffer)) {
            message.resize(static_cast<size_t>(n) + 1);
            va_copy(copy, args);
            std::vsnprintf(message.data(), message.size(), format, copy);
            va_end(copy);
            message.resize(static_cast<size_t>(n));
        } else if (n > 0) {
            message.assign(buffer, static_cast<size_t>(n));
        }
        s.observer(level, where ? where : "", message.c_str(), s.observerContext);
    }

    // Leaving here also skips the exit and the wait. With print level 5 and break level 4, a level
    // 4 report does not end the process.
    if (level < s.printLevel) return;

    std::FILE* out = stderr;
    bool opened = false;
    if (!s.toStderr) {
        // A report is never written through a stream that failed to open:
        // when the file cannot be reopened this report goes to standard error.
        if (std::FILE* f = std::fopen(s.outputName.c_str(), "a")) {
            out = f;
            opened = true;
        }
    }
    if (level >= 0) std::fprintf(out, "%s in %s: ", headerWord(level), where ? where : "");
    if (format != nullptr) std::vfprintf(out, format, args);
    std::fputs("\n", out);
    // Closing or flushing comes before the exit and the wait, so the report is already written out
    // when either happens.
    if (opened) std::fclose(out);
    else std::fflush(out);

    if (level >= s.breakLevel) std::exit(1);
    if (level >= s.waitLevel) {
        std::fputs("press return-key to continue ...", stdout);
        std::fflush(stdout);
        char c;
        if (std::scanf("%c", &c) != 1) { /* end of input: continue anyway */ }
        std::fputs("continued.\n", stdout);
    }
}

void KexError(int level, const char* where, const char* format, ...) {
    va_list args;
    va_start(args, format);
    KexErrorV(level, where, format, args);
    va_end(args);
}

void KexError_setErrorLevelPrint(int level) {
    if (level < -1 || level > 9) {
        // The rejected value is itself reported as a level 4 error, and the old threshold stays in
        // force.
        KexError(4, "KexError_setErrorLevelPrint()", "value out of range");
        return;
    }
    state().printLevel = level;
    state().printFlag = 1;
}

void KexError_setErrorLevelWait(int level) {
    if (level < 0 || level > 9) {
        KexError(4, "KexError_setErrorLevelWait()", "value out of range");
        return;
    }
    state().waitLevel = level;
    state().waitFlag = 1;
}

void KexError_setErrorLevelBreak(int level) {
    if (level < 0 || level > 9) {
        KexError(4, "KexError_setErrorLevelBreak()", "value out of range");
        return;
    }
    state().breakLevel = level;
    state().breakFlag = 1;
}

int KexError_getErrorLevelPrint() { return state().printLevel; }
int KexError_getErrorLevelWait() { return state().waitLevel; }
int KexError_getErrorLevelBreak() { return state().breakLevel; }

void KexError_printConfig() {
    const KexErrorState& s = state();
    std::fprintf(stderr, "\n*** KexError configuration ***\n");
    std::fprintf(stderr, "InitFlag     %d\n", s.initFlag);
    std::fprintf(stderr, "PrintFlag    %d\n", s.printFlag);
    std::fprintf(stderr, "WaitFlag     %d\n", s.waitFlag);
    std::fprintf(stderr, "BreakFlag    %d\n", s.breakFlag);
    std::fprintf(stderr, "ErrorLevelPrint = %d\n", s.printLevel);
    std::fprintf(stderr, "ErrorLevelWait  = %d\n", s.waitLevel);
    std::fprintf(stderr, "ErrorLevelBreak = %d\n", s.breakLevel);
    std::fprintf(stderr, "output goes to: %s.\n", s.outputName.c_str());
}

void KexError_setObserver(KexErrorObserver observer, void* context) {
    state().observer = observer;
    // The context is handed back unchanged with each report, so it must stay valid until the
    // observer is replaced.
    state().observerContext = context;
}
