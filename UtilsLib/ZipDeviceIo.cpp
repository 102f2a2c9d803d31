/*
 * These callbacks let minizip read and write through a QIODevice instead of opening files itself.
 * deviceFunctions puts the device pointer into `opaque`, and minizip passes it back on each call.
 * The caller opens the device beforehand, keeps it alive while the archive is in use and closes it
 * afterwards.
 */
#include "UtilsLib/ZipDeviceIo.h"

#include <QIODevice>

#include <limits>

namespace ziputil {
namespace {

QIODevice* dev(voidpf opaque) { return static_cast<QIODevice*>(opaque); }

// The name and mode are ignored; the device itself serves as the stream, and a non-null result
// means success to minizip.
voidpf ZCALLBACK openDevice(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK readDevice(voidpf opaque, voidpf, void* buf, uLong size) {
    const qint64 n = dev(opaque)->read(static_cast<char*>(buf), static_cast<qint64>(size));
    // The return type is unsigned, so a -1 passed on would look like a huge byte count.
    return n < 0 ? 0 : static_cast<uLong>(n);
}

uLong ZCALLBACK writeDevice(voidpf opaque, voidpf, const void* buf, uLong size) {
    const qint64 n = dev(opaque)->write(static_cast<const char*>(buf), static_cast<qint64>(size));
    return n < 0 ? 0 : static_cast<uLong>(n);
}

ZPOS64_T ZCALLBACK tellDevice(voidpf opaque, voidpf) {
    const qint64 pos = dev(opaque)->pos();
    return pos < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(pos);
}

long ZCALLBACK seekDevice(voidpf opaque, voidpf, ZPOS64_T offset, int origin) {
    QIODevice* d = dev(opaque);
    // Checked before the cast, which would otherwise turn a larger offset negative.
    if (offset > static_cast<ZPOS64_T>(std::numeric_limits<qint64>::max())) return -1;
    const auto off = static_cast<qint64>(offset);
    qint64 target = 0;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET:
            target = off;
            break;
        case ZLIB_FILEFUNC_SEEK_CUR:
            target = d->pos() + off;
            break;
        case ZLIB_FILEFUNC_SEEK_END:
            target = d->size() + off;  // as fseek: an offset from the end
            break;
        default:
            return -1;
    }
    // QIODevice positions start at 0, so a negative target is refused before seeking.
    if (target < 0) return -1;
    return d->seek(target) ? 0 : -1;
}

// Reports success and leaves the device open for its owner.
int ZCALLBACK closeDevice(voidpf, voidpf) { return 0; }

int ZCALLBACK errorDevice(voidpf, voidpf) { return 0; }

}  // namespace

zlib_filefunc64_def deviceFunctions(QIODevice* device) {
    zlib_filefunc64_def f{};
    f.zopen64_file = openDevice;
    f.zread_file = readDevice;
    f.zwrite_file = writeDevice;
    f.ztell64_file = tellDevice;
    f.zseek64_file = seekDevice;
    f.zclose_file = closeDevice;
    f.zerror_file = errorDevice;
    f.opaque = device;
    return f;
}

}  // namespace ziputil
