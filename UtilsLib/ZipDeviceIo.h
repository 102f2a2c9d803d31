#pragma once
// minizip's file functions over a QIODevice, so that archives are read from
// and written to Qt devices (QFile, QSaveFile, QBuffer) and no file name ever
// passes through minizip. Used by ZipArchiveReader and ZipArchiveWriter only.

#include <minizip/ioapi.h>

class QIODevice;

namespace ziputil {

// The functions with the device as their opaque pointer. minizip's "open"
// hands the device back unchanged; the caller opens and closes the device.
zlib_filefunc64_def deviceFunctions(QIODevice* device);

// The name minizip is given to open: never used (the device is the file).
inline constexpr char kDeviceName[] = "device";

}  // namespace ziputil
