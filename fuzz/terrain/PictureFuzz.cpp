// The picture readers of the terrain: TIFF, PNG (plain and permuted), JPEG,
// EPF, BMP, JPEG 2000 (JP2 and raw code streams) and ECW rasters, which the
// raster layer tells apart by their content. The first byte of an
// input picks the kind (its file name extension), the rest is the file. A
// picture is read as the file manager reads it (header, then a region
// scaled to a tile in every pixel format) and as the tile readers read it.
#include "fuzz/support/Fuzz.h"

#include "terrain/files/FileOpenRequest.h"
#include "terrain/formats/ImageFormats.h"
#include "terrain/pictures/PicImage.h"
#include "terrain/pictures/TileFiles.h"

#include <QBuffer>
#include <QImage>

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The position in this list is the kind number that seeds carry in their first byte and that the
// target's switch tests, so moving an entry hands existing seeds to another reader.
const char* const kExtensions[] = {"tif", "png", "pne", "jpg", "epf", "bmp", "jp2", "jpc", "ecw"};
constexpr int kKinds = int(sizeof kExtensions / sizeof kExtensions[0]);
// Used both to write the EPF seed and to read inputs, so the seed is opened with the password it
// was written with.
const std::string kPassword = "fuzz-passwort";

// Fills interleaved samples with a gradient that is offset per channel. Values wrap at 256: x =
// 11, y = 8, c = 0 gives 292, stored as 36.
PicImage samplePicture(int channels) {
    PicImage p = *makePicture(12, 9, channels);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            for (int c = 0; c < channels; ++c) p.row(y)[x * channels + c] = uint8_t(20 * x + 9 * y + 70 * c);
    if (channels == 4) p.alpha = true;
    if (channels == 1) p.grey = true;
    return p;
}

// Qt encodes straight into a byte array, so no scratch file is involved. The largest samples, 220
// and 72, fit a byte without wrapping.
std::string qtPicture(const char* format) {
    QImage image(12, 9, QImage::Format_RGB888);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) image.setPixel(x, y, qRgb(20 * x, 9 * y, 70));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

// JPEG 2000 seeds through OpenJPEG's encoder into memory.
struct OutStream {
    std::string bytes;
    // Write position, kept apart from the buffer's length because the encoder can seek back and
    // overwrite earlier bytes, such as a JP2 box length.
    size_t at = 0;
};

// Overwrites from the current position and grows the buffer only past its end: with 12 bytes
// stored, 4 bytes written at position 10 make it 14 long. Returning n reports a complete write.
OPJ_SIZE_T opjWrite(void* buffer, OPJ_SIZE_T n, void* user) {
    auto* s = static_cast<OutStream*>(user);
    if (s->bytes.size() < s->at + n) s->bytes.resize(s->at + n);
    std::memcpy(s->bytes.data() + s->at, buffer, n);
    s->at += n;
    return n;
}
// Growing here leaves zero bytes in the skipped gap until the encoder returns to fill it.
OPJ_OFF_T opjSkip(OPJ_OFF_T n, void* user) {
    auto* s = static_cast<OutStream*>(user);
    s->at += size_t(n);
    if (s->bytes.size() < s->at) s->bytes.resize(s->at);
    return n;
}
// Takes an absolute offset and leaves the length alone; a later write or skip does the growing.
OPJ_BOOL opjSeek(OPJ_OFF_T n, void* user) {
    static_cast<OutStream*>(user)->at = size_t(n);
    return OPJ_TRUE;
}

// Answers an empty string when an encoder step fails. The parameter array limits the picture to
// four channels.
std::string jpeg2000(const PicImage& p, bool codestream) {
    opj_image_cmptparm_t parms[4];
    // Zeroing also sets the fields not assigned below, which gives unsigned samples and component
    // offsets of 0.
    std::memset(parms, 0, sizeof parms);
    for (int c = 0; c < p.channels; ++c) {
        parms[c].dx = parms[c].dy = 1;
        parms[c].w = OPJ_UINT32(p.width);
        parms[c].h = OPJ_UINT32(p.height);
        parms[c].prec = 8;
    }
    opj_image_t* image =
        opj_image_create(OPJ_UINT32(p.channels), parms, p.channels >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
    // opj_image_create leaves the image's right and lower bounds to the caller, and the encoder
    // takes the picture's extent from them.
    image->x1 = OPJ_UINT32(p.width);
    image->y1 = OPJ_UINT32(p.height);
    // OpenJPEG wants one plane per component, so the interleaved samples are separated: in an RGB
    // picture, pixel 5 of channel 2 comes from index 17.
    for (int c = 0; c < p.channels; ++c)
        for (int i = 0; i < p.width * p.height; ++i) image->comps[c].data[i] = p.pixels[size_t(i) * p.channels + c];
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    // Two resolutions mean one halving, from 12 x 9 to 6 x 5, which suits so small a picture.
    parameters.numresolution = 2;
    opj_codec_t* codec = opj_create_compress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
    OutStream out;
    opj_stream_t* stream = opj_stream_create(1 << 16, OPJ_FALSE);
    // The stream only borrows the local `out`, hence no free function; it is destroyed before
    // `out` goes out of scope.
    opj_stream_set_user_data(stream, &out, nullptr);
    opj_stream_set_write_function(stream, opjWrite);
    opj_stream_set_skip_function(stream, opjSkip);
    opj_stream_set_seek_function(stream, opjSeek);
    // The chain stops at the first failing step, but the destroy calls below run either way.
    const bool ok = opj_setup_encoder(codec, &parameters, image) && opj_start_compress(codec, image, stream) &&
                    opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return ok ? out.bytes : std::string();
}

std::string withKind(int kind, const std::string& file) { return std::string(1, char(kind)) + file; }

void readRegions(const std::string& path) {
    std::unique_ptr<CImageFileResource> resource = createImageFileResource(path);
    if (!resource) return;
    FileOpenRequest open;
    open.fileName = path;
    if (resource->open(open)) {
        const int w = resource->getWidth(), h = resource->getHeight();
        if (w > 0 && h > 0) {
            for (int format = 0; format < 4; ++format) {
                // The four rounds ask for 4, 3, 2 and 1 bytes per pixel.
                RegionRequest r;
                r.bytesPerPixel = 4 - format;
                r.borderX = r.borderY = 1;
                // Capping at 32 keeps the buffer small whatever size the header claims; the 2
                // extra pixels are the border on both sides. A 100 x 20 picture is requested as 34
                // x 22, or 2992 bytes at 4 bytes per pixel.
                r.width = std::min(w, 32) + 2;
                r.height = std::min(h, 32) + 2;
                r.x1 = w - 1;
                r.y1 = h - 1;
                const ImageRegion region = resource->readRegion(r);
                // A region that reports failure is accepted; one that claims to be loaded must
                // have a buffer of exactly the requested size.
                if (region.loaded && (!region.pixels || region.pixels->size() != size_t(r.width * r.height * r.bytesPerPixel)))
                    __builtin_trap();  // a read region fills the requested size
            }
        }
    }
    resource->release();
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    const PicImage rgb = samplePicture(3);
    const PicImage rgba = samplePicture(4);
    const PicImage grey = samplePicture(1);
    // The writer runs while the arguments are evaluated, so its file is already there when the
    // body reads it back. Both must use the same scratch name.
    const auto addWritten = [&seeds](int kind, const std::string& name, bool written) {
        const std::string path = seeds.scratch(name);
        if (!written) throw std::runtime_error("cannot write the seed " + name);
        seeds.add(name + ".bin", withKind(kind, fuzz::readFile(path)));
    };
    addWritten(0, "rgb.tif", writeTiffPicture(rgb, seeds.scratch("rgb.tif")));
    addWritten(0, "rgba.tif", writeTiffPicture(rgba, seeds.scratch("rgba.tif")));
    addWritten(0, "grey.tif", writeTiffPicture(grey, seeds.scratch("grey.tif")));
    addWritten(3, "rgb.jpg", writeJpegFile(rgb, seeds.scratch("rgb.jpg"), 80));
    addWritten(3, "grey.jpg", writeJpegFile(grey, seeds.scratch("grey.jpg"), 60));
    addWritten(4, "rgb.epf", writeEpfFile(rgb, seeds.scratch("rgb.epf"), 80, kPassword));
    seeds.add("rgb.png.bin", withKind(1, qtPicture("PNG")));
    seeds.add("rgb.pne.bin", withKind(2, qtPicture("PNG")));
    seeds.add("rgb.bmp.bin", withKind(5, qtPicture("BMP")));
    seeds.add("rgb.jp2.bin", withKind(6, jpeg2000(rgb, false)));
    seeds.add("grey.jpc.bin", withKind(7, jpeg2000(grey, true)));
    // A raster named ".ecw" holding JPEG 2000 or TIFF content.
    seeds.add("rgb-jp2.ecw.bin", withKind(8, jpeg2000(rgb, false)));
    // Reuses the scratch file left by the first addWritten call, which therefore has to come
    // earlier.
    seeds.add("rgb-tif.ecw.bin", withKind(8, fuzz::readFile(seeds.scratch("rgb.tif"))));
}

GLIDORA_FUZZ_TARGET(data, size) {
    if (size < 1) return;
    // The remainder makes any first byte a valid kind: 8 selects "ecw", 9 starts again at "tif"
    // and 255 gives 3, "jpg".
    const int kind = data[0] % kKinds;
    const std::string path = fuzz::writeInput(std::string("input.") + kExtensions[kind], data + 1, size - 1);
    readRegions(path);
    std::optional<PicImage> picture;
    switch (kind) {
        case 0:
            // When reading by path gives no picture, the same bytes go through the in-memory TIFF
            // reader.
            picture = readTiffPicture(path, true);
            if (!picture) picture = readTiffFromMemory(data + 1, size - 1);
            break;
        case 1:
            picture = readPngImage(data + 1, size - 1, true);
            break;
        case 3:
            picture = readJpegFromMemory(data + 1, size - 1, true);
            break;
        case 4:
            picture = readEpfPicture(path, kPassword);
            break;
        default:
            picture = readPictureFile(path, &kPassword);
            break;
    }
    if (picture && picture->pixels.size() != picture->rowBytes() * size_t(picture->height))
        __builtin_trap();  // a picture holds its rows
    // Halving is tried only when both sides have at least two pixels.
    if (picture && picture->width > 1 && picture->height > 1) (void)halveImage(*picture);
}
