// The views' tests draw through Mesa's software driver, whose threads the
// leak checker's scan at exit trips over now and then (GCC 12's runtime): as
// in the other GL test programs, the address checks stay and leak detection
// is off.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
