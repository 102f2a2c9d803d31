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
