#include "terrain/pictures/TiffHandles.h"

#include "terrain/pictures/PicImage.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <memory>

namespace {

std::atomic<bool> warningsSilenced{false};

void print(const char* module, const char* prefix, const char* fmt, va_list ap) {
    if (module) std::fprintf(stderr, "%s: ", module);
    std::fputs(prefix, stderr);
    std::vfprintf(stderr, fmt, ap);
    std::fputs(".\n", stderr);
}

// Both answer 1: the message is handled, the process-wide handlers are not
// called.
int reportError(TIFF*, void*, const char* module, const char* fmt, va_list ap) {
    print(module, "", fmt, ap);
    return 1;
}

int reportWarning(TIFF*, void*, const char* module, const char* fmt, va_list ap) {
    if (!warningsSilenced.load()) print(module, "Warning, ", fmt, ap);
    return 1;
}

struct OptionsFree {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

std::unique_ptr<TIFFOpenOptions, OptionsFree> ownHandlers() {
    std::unique_ptr<TIFFOpenOptions, OptionsFree> o(TIFFOpenOptionsAlloc());
    if (o) {
        TIFFOpenOptionsSetErrorHandlerExtR(o.get(), reportError, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(o.get(), reportWarning, nullptr);
        // No buffer of libtiff's own (a strip, a tile, a directory's
        // values) is larger than the largest picture the readers take: a
        // header that asks for more (thousands of samples a pixel in a wide
        // strip) is refused by libtiff instead of allocated.
        TIFFOpenOptionsSetMaxSingleMemAlloc(o.get(), tmsize_t(kMaxPictureBytes));
    }
    return o;
}

}  // namespace

TIFF* openTiffFile(const char* path, const char* mode) {
    auto o = ownHandlers();
    return o ? TIFFOpenExt(path, mode, o.get()) : nullptr;
}

TIFF* openTiffDescriptor(int fd, const char* name, const char* mode) {
    auto o = ownHandlers();
    return o ? TIFFFdOpenExt(fd, name, mode, o.get()) : nullptr;
}

TIFF* openTiffClient(const char* name, const char* mode, thandle_t client, TIFFReadWriteProc read,
                     TIFFReadWriteProc write, TIFFSeekProc seek, TIFFCloseProc close, TIFFSizeProc size,
                     TIFFMapFileProc map, TIFFUnmapFileProc unmap) {
    auto o = ownHandlers();
    return o ? TIFFClientOpenExt(name, mode, client, read, write, seek, close, size, map, unmap, o.get()) : nullptr;
}

void silenceOwnTiffWarnings() { warningsSilenced.store(true); }
