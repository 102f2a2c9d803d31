// Leak reports from system libraries that the tests and the fuzz seed
// generator load (the font libraries behind Qt widgets keep caches for the
// life of the process, and so does Mesa's software renderer behind the GL
// tests).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:libfreetype\n"
           "leak:swrast_dri.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libLLVM\n";
}
