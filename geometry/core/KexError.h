#pragma once
// The geometry kit's single diagnostic channel.
//
// Every class of the kit reports misuse, bad input, read errors and failed
// allocations through KexError and then carries on with a neutral result.
// Three process-wide thresholds decide whether a report is printed, whether
// the process then waits for the user and whether it ends the process.
//
// Levels: 1 notes, 2 "nothing to do", 4 errors of input or use, 5/7 string
// misuse, 7 failed allocations and range checks. Header words: 0..2
// "\nWarning", 3..5 "\nError", 6..8 "\nFatal Error", >= 9 none (location
// only), negative: neither header nor location.

#include <cstdarg>

void KexError(int level, const char* where, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
void KexErrorV(int level, const char* where, const char* format, va_list args);

void KexError_setErrorLevelPrint(int level);  // -1 .. 9
void KexError_setErrorLevelWait(int level);   // 0 .. 9
void KexError_setErrorLevelBreak(int level);  // 0 .. 9
int KexError_getErrorLevelPrint();
int KexError_getErrorLevelWait();
int KexError_getErrorLevelBreak();

// Directs the output to a file: creates (truncates) it once, then appends each
// printed report. The name is copied. A null name does nothing.
void KexError_setOutput(const char* name);
void KexError_printConfig();
void KexError_init();

// Observer of every report, called before the print threshold is applied with
// the level, the location and the expanded message. For tests and for the
// application, which may route kit reports elsewhere; null removes it.
using KexErrorObserver = void (*)(int level, const char* where, const char* message, void* context);
void KexError_setObserver(KexErrorObserver observer, void* context);
