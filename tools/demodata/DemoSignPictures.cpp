// The program's default sign picture "default.jpg" in the installation
// folder: picture signs whose own picture is missing show it. A small
// landscape: sky, a snow-capped mountain, a meadow and a grey frame.
#include "tools/demodata/DemoData.h"

#include "terrain/pictures/PicImage.h"
#include "terrain/pictures/TileFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace demo {

namespace {

void put(PicImage& p, int x, int y, int r, int g, int b) {
    uint8_t* px = p.row(y) + size_t(x) * 3;
    px[0] = uint8_t(r), px[1] = uint8_t(g), px[2] = uint8_t(b);
}

}  // namespace

bool writeDefaultSignPicture(const QString& folder, const Options&, QString* error) {
    const int w = 128, h = 96;
    std::optional<PicImage> made = makePicture(w, h, 3);
    if (!made) {
        if (error) *error = QString::fromUtf8("Das Standardbild der Schilder kann nicht gezeichnet werden.");
        return false;
    }
    PicImage& p = *made;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double sky = double(y) / h;
            int r = int(90 + 120 * sky), g = int(150 + 80 * sky), b = 235;
            // Sun in the upper right.
            if (std::hypot(x - 100.0, y - 22.0) < 10.0) r = 255, g = 220, b = 80;
            // Mountain: a triangle with its peak at (52, 24), snow above row 40.
            const int ridge = 24 + int(std::abs(x - 52) * 0.9);
            if (y >= ridge) {
                if (y < 40 && y < ridge + 10)
                    r = g = b = 245;
                else
                    r = 120, g = 110, b = 105;
            }
            // Meadow.
            if (y >= 70 + int(4 * std::sin(x / 14.0))) r = 70, g = 150, b = 60;
            // Frame.
            if (x < 3 || y < 3 || x >= w - 3 || y >= h - 3) r = g = b = 80;
            put(p, x, y, r, g, b);
        }
    }
    const QString file = folder + QStringLiteral("/default.jpg");
    if (!writeJpegFile(p, file.toStdString(), 90)) {
        if (error) *error = featuredb::messages::cannotWrite(file);
        return false;
    }
    return true;
}

}  // namespace demo
