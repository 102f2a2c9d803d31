#pragma once
// The map export benchmarks' picture: smooth colour fields with noise, so
// that PNG and JPEG have something to compress but not everything, and with
// a positive `streetEvery` light streets of three pixels every that many.
// And `vips dzsave` cutting such a picture into PNG tiles, as the peer of
// the phone app's export.

#include "MobileDeviceExport/MapCutoutRenderer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <memory>
#include <random>

namespace benchpicture {

inline std::unique_ptr<MapCutoutBuffer> mapLike(int side, unsigned seed, int streetEvery) {
    auto b = std::make_unique<MapCutoutBuffer>();
    b->channels = 4;
    b->width = b->height = side;
    b->bytes.resize(size_t(side) * size_t(side) * 4);
    std::mt19937 random(seed);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            unsigned char* p = &b->bytes[(size_t(y) * side + x) * 4];
            const int n = int(random() & 7);
            const bool street = streetEvery > 0 && (x % streetEvery < 3 || y % streetEvery < 3);
            p[0] = street ? 250 : static_cast<unsigned char>(90 + ((x / 64 + y / 96) % 5) * 20 + n);
            p[1] = street ? 240 : static_cast<unsigned char>(140 + ((x / 128) % 3) * 25 + n);
            p[2] = street ? 200 : static_cast<unsigned char>(60 + ((y / 80) % 4) * 15 + n);
            p[3] = 255;
        }
    return b;
}

// vips' own uncompressed format of the picture in `folder` ("picture.v",
// made untimed from the raw pixels), so that vips starts from the same raw
// pixels the export engine gets, not from a file it has to decode first.
// Empty when vips is missing or fails.
inline QString vipsPicture(const MapCutoutBuffer& p, const QDir& folder) {
    if (QStandardPaths::findExecutable(QStringLiteral("vips")).isEmpty()) return {};
    const QString raw = folder.filePath(QStringLiteral("picture.raw")), v = folder.filePath(QStringLiteral("picture.v"));
    QFile file(raw);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(p.bytes.data()), qint64(p.bytes.size())) != qint64(p.bytes.size()))
        return {};
    file.close();
    QProcess vips;
    vips.start(QStringLiteral("vips"), {QStringLiteral("rawload"), raw, v, QString::number(p.width),
                                        QString::number(p.height), QString::number(p.channels)});
    const bool made = vips.waitForFinished(600000) && vips.exitStatus() == QProcess::NormalExit && vips.exitCode() == 0;
    QFile::remove(raw);
    return made ? v : QString();
}

// Seconds `vips dzsave` takes to cut `picture` (from vipsPicture) into
// 256-pixel PNG tiles of one level in `out`; negative when it fails.
inline double vipsDzsaveSeconds(const QString& picture, const QString& out) {
    QProcess vips;
    vips.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    vips.start(QStringLiteral("vips"),
               {QStringLiteral("dzsave"), picture, out, QStringLiteral("--tile-size"), QStringLiteral("256"),
                QStringLiteral("--overlap"), QStringLiteral("0"), QStringLiteral("--depth"), QStringLiteral("one"),
                QStringLiteral("--suffix"), QStringLiteral(".png")});
    if (!vips.waitForFinished(600000) || vips.exitStatus() != QProcess::NormalExit || vips.exitCode() != 0)
        return -1.0;
    return clock.nsecsElapsed() / 1e9;
}

}  // namespace benchpicture
