#pragma once
// TIFF handles that report their own errors and warnings. libtiff's
// process-wide handlers may belong to another library of the process: the
// image library installs its own once it has read a TIFF, and those work only
// inside the image library's reads (anywhere else they end the process). So
// every TIFF the terrain opens carries handlers of its own, which print as
// libtiff's defaults do and keep the process-wide ones out.

#include <tiffio.h>

TIFF* openTiffFile(const char* path, const char* mode);
TIFF* openTiffDescriptor(int fd, const char* name, const char* mode);
TIFF* openTiffClient(const char* name, const char* mode, thandle_t client, TIFFReadWriteProc read,
                     TIFFReadWriteProc write, TIFFSeekProc seek, TIFFCloseProc close, TIFFSizeProc size,
                     TIFFMapFileProc map, TIFFUnmapFileProc unmap);

// Handles opened later print no warnings (errors still).
void silenceOwnTiffWarnings();
