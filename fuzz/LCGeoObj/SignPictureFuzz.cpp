// Pictures of picture signs: opened as a sign opens its picture (through the
// file manager, as a texture at most the sign texture size), with the
// program's default sign picture beside it to stand in when the picture
// cannot be shown. The first byte of an input picks the file name extension.
#include "fuzz/support/Fuzz.h"

#include "LCGeoObj/SignPicture.h"
#include "terrain/texture/TextureManager.h"
#include "tools/demodata/DemoData.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

#include <stdexcept>

namespace {

const char* const kNames[] = {"input.jpg", "input.png", "input.tif", "input.bmp"};
constexpr int kKinds = 4;

std::string qtPicture(const char* format, bool alpha) {
    QImage image(24, 16, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgba(10 * x, 15 * y, 90, 40 + 8 * x));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

// The program's default sign picture in `folder`.
void writeDefault(const std::string& folder) {
    QDir().mkpath(QString::fromStdString(folder));
    QString error;
    if (!demo::writeDefaultSignPicture(QString::fromStdString(folder), demo::Options(), &error))
        throw std::runtime_error(error.toStdString());
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    const std::string folder = seeds.scratch("signs");
    writeDefault(folder);
    seeds.add("default.jpg.bin", std::string(1, '\0') + fuzz::readFile(folder + "/default.jpg"));
    seeds.add("alpha.png.bin", std::string(1, '\1') + qtPicture("PNG", true));
    seeds.add("plain.bmp.bin", std::string(1, '\3') + qtPicture("BMP", false));
}

GLIDORA_FUZZ_TARGET(data, size) {
    static const bool folderReady = [] {
        writeDefault(fuzz::scratchDir());
        setSignPictureFolder(fuzz::scratchDir());
        return true;
    }();
    (void)folderReady;
    if (size < 1) return;
    const char* name = kNames[data[0] % kKinds];
    fuzz::writeInput(name, data + 1, size - 1);
    SignPicture picture;
    if (loadSignPicture(picture, name, "_2D")) {
        if (picture.width <= 0 || picture.height <= 0 || !(picture.aspect > 0)) __builtin_trap();
        CTextureManager::instance()->lockTexture(TextureHandle(picture.textureHandle));
        CTextureManager::instance()->unlockTexture(TextureHandle(picture.textureHandle));
    }
    releaseSignPicture(picture);
}
