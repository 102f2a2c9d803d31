// Pictures from outside cost nothing that stays: a BMP that the image library
// refuses while losing its records (a header size that does not match the
// file) is read by Qt instead, ten thousand times by the display engine's and
// the tile reader without the heap growing, and so is one Qt refuses. The leak
// checks leave out what the image library itself loses, and still report a
// block the project loses (tests/support/lsan.supp).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QProcess>

#include <fstream>
#include <iterator>

#include "terrain/pictures/TileFiles.h"
#include "tests/support/TestData.h"

#if defined(__SANITIZE_ADDRESS__)
#define GLIDORA_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLIDORA_TEST_ASAN 1
#endif
#endif

#ifdef GLIDORA_TEST_ASAN
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

const std::string kRefused = test::dataPath("terrain/refused-size.bmp");

#ifdef GLIDORA_TEST_ASAN
size_t heapInUse() { return __sanitizer_get_current_allocated_bytes(); }
#endif

TEST(RefusedPicture, AGoodBmpIsReadByQtWithItsPixels) {
    test::TempDir dir;
    QImage image(5, 3, QImage::Format_RGB888);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) image.setPixel(x, y, qRgb(40 * x, 80 * y, 7));
    const std::string path = dir.path() + "/good.bmp";
    ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP"));
    const auto p = readPictureFile(path, nullptr);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->width, 5);
    ASSERT_EQ(p->height, 3);
    ASSERT_EQ(p->channels, 3);
    for (int y = 0; y < 3; ++y)  // top row first
        for (int x = 0; x < 5; ++x) {
            const uint8_t* px = p->row(y) + 3 * x;
            EXPECT_EQ(px[0], 40 * x);
            EXPECT_EQ(px[1], 80 * y);
            EXPECT_EQ(px[2], 7);
        }
}

TEST(RefusedPicture, ReadTenThousandTimesTheHeapStaysAsItWas) {
#ifndef GLIDORA_TEST_ASAN
    GTEST_SKIP() << "the heap in use is read from the address checks' runtime";
#else
    // Qt reads the picture the image library refuses (its rows are all
    // there); with 7 bits a pixel, Qt refuses it too.
    test::TempDir dir;
    const std::string cut = dir.file("seven-bits.bmp");
    {
        std::ifstream in(kRefused, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes[28] = 7;
        std::ofstream(cut, std::ios::binary) << bytes;
    }
    const auto first = readPictureFile(kRefused, nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width, 12);
    EXPECT_EQ(first->height, 9);
    // The first reads load Qt's readers and settle its caches.
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(readTilePicture(kRefused, nullptr));
        EXPECT_FALSE(readPictureFile(cut, nullptr));
    }
    const size_t before = heapInUse();
    for (int i = 0; i < 5000; ++i) {
        const auto p = readPictureFile(kRefused, nullptr);
        ASSERT_TRUE(p && p->pixels == first->pixels);
        ASSERT_TRUE(readTilePicture(kRefused, nullptr));
        if (i % 5 == 0) {
            ASSERT_FALSE(readPictureFile(cut, nullptr));
        }
    }
    const size_t after = heapInUse();
    // The image library lost about 29 KB a read of the first file: 10,000
    // reads would have kept 280 MB.
    EXPECT_LT(after, before + (size_t(1) << 20)) << "heap grew by " << (after - before) << " bytes";
#endif
}

#ifdef GLIDORA_LEAK_CHECK_PROGRAM
struct CheckRun {
    int exitCode = -1;
    QString output;
};

CheckRun runLeakCheck(const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(GLIDORA_LEAK_CHECK_PROGRAM), arguments);
    CheckRun run;
    if (!process.waitForStarted(-1) || !process.waitForFinished(-1)) return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

TEST(LeakSuppressions, ABlockTheProjectLosesIsStillReported) {
#ifndef GLIDORA_TEST_ASAN
    GTEST_SKIP() << "the leak checks run with the address checks";
#else
    const CheckRun run = runLeakCheck({"project"});
    EXPECT_NE(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("ERROR: LeakSanitizer: detected memory leaks")) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("loseABlockOfTheProject")) << run.output.toStdString();
#endif
}

TEST(LeakSuppressions, WhatTheImageLibraryLosesOnARefusedPictureIsLeftOut) {
#ifndef GLIDORA_TEST_ASAN
    GTEST_SKIP() << "the leak checks run with the address checks";
#else
    const CheckRun run = runLeakCheck({"library", QString::fromStdString(kRefused)});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("image library read: no")) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains("detected memory leaks")) << run.output.toStdString();
    if (run.output.contains("Suppressions used:")) {  // the library lost records, and they were left out
        EXPECT_TRUE(run.output.contains("libMagick")) << run.output.toStdString();
    }
#endif
}
#endif

}  // namespace
