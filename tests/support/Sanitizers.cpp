// Leak reports from system libraries that the tests load (the font libraries
// behind Qt widgets keep caches for the life of the process).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:libfreetype\n";
}
