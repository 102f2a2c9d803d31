// The map sheet overview: sheet files read or passed over, the pixel <-> map
// mapping (hand-worked values), the tint of installed regions read from a
// blob archive, and the window's tabs and pictures from a sheet folder.
#include "gui/BrevantGui/MapSheet.h"
#include "gui/BrevantGui/SurveyMap.h"
#include "gui/BrevantGui/WinMap.h"
#include "tests/gui/GuiTestSupport.h"

#include "UtilsLib/BlobFile.h"
#include "tests/support/TestData.h"
#include "tools/demodata/DemoData.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

// Builds a sheet file in the line order the reader expects: picture, level, left, top, right,
// bottom, picture width and height, kind, region archive, tint. Top stands before right, so the
// box is x 1000..3000 and y 5000..6000. With the defaults the archive line is empty but still
// there, which keeps the tint on line eleven.
QString sheetText(const char* picture, int kind, const char* archive = "", const char* tint = "1 0 0 0.5") {
    // The arg() calls fill the lowest place marker left, one after the other, so a picture name
    // must not contain a marker such as %2 itself.
    return QStringLiteral("%1\n2\n1000\n6000\n3000\n5000\n200\n100\n%2\n%3\n%4\n")
        .arg(QLatin1String(picture))
        .arg(kind)
        .arg(QLatin1String(archive), QLatin1String(tint));
}

// Opening for writing truncates, so a path can be reused without leftovers of a longer text. The
// file is flushed and closed when f goes, before a reader opens it. A failed ASSERT leaves only
// this helper; the calling test runs on.
void writeText(const QString& path, const QString& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// PNG is lossless and keeps the alpha channel, so a mask read back from the archive has exactly
// the pixels that were set.
QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(SheetOverviewSheet, PixelAndMapPositions) {
    test::ensureApplication();
    // Box x 1000..3000, y 5000..6000 on a 200 x 100 picture: 10 map units
    // per pixel, the picture's top row at y 6000.
    MapSheet s;
    s.xMin = 1000, s.xMax = 3000, s.yMin = 5000, s.yMax = 6000, s.width = 200, s.height = 100;
    // x grows with the pixel column while y falls with the row: (33.3, 66.6) gives 1000 + 333 =
    // 1333 and 6000 - 666 = 5334.
    const struct {
        double px, py;
        int x, y;
    } clicks[] = {{0, 0, 1000, 6000}, {50, 25, 1500, 5750}, {200, 100, 3000, 5000}, {33.3, 66.6, 1333, 5334}};
    for (const auto& c : clicks) EXPECT_EQ(s.pixelToMap(c.px, c.py), QPoint(c.x, c.y)) << c.px << "," << c.py;
    // The way back: (2500 - 1000) / 10 = 150 and (6000 - 5200) / 10 = 80.
    EXPECT_EQ(s.mapToPixel(2500, 5200), QPointF(150, 80));
    EXPECT_EQ(s.mapToPixel(1000, 6000), QPointF(0, 0));
    // Outside the box the mapping runs on past the picture.
    EXPECT_EQ(s.mapToPixel(500, 6500), QPointF(-50, -50));
    MapSheet empty;
    EXPECT_EQ(empty.pixelToMap(10, 10), QPoint(0, 0)) << "no division by an empty box";

    // The widest box a sheet file can give: its sides do not fit an int.
    MapSheet wide;
    // Each side is 4294967294 long, about twice the largest int, so the differences must be taken
    // in a wider type. The box is symmetric about 0, which makes the expected centre exactly (0,
    // 0).
    wide.xMin = -2147483647, wide.xMax = 2147483647, wide.yMin = -2147483647, wide.yMax = 2147483647;
    wide.width = 512, wide.height = 256;
    EXPECT_EQ(wide.pixelToMap(0, 0), QPoint(-2147483647, 2147483647));
    EXPECT_EQ(wide.pixelToMap(256, 128), QPoint(0, 0));
    EXPECT_EQ(wide.pixelToMap(512, 256), QPoint(2147483647, -2147483647));
    EXPECT_EQ(wide.mapToPixel(-2147483647, 2147483647), QPointF(0, 0));
    EXPECT_EQ(wide.mapToPixel(0, 0), QPointF(256, 128));
    EXPECT_EQ(wide.mapToPixel(2147483647, -2147483647), QPointF(512, 256));
}

TEST(SheetOverviewSheet, FilesReadOrPassedOver) {
    test::ensureApplication();
    test::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    struct Case {
        const char* name;
        QString text;
        bool ok;
    };
    // Nine lines, up to the kind, are the least a sheet needs; the archive line may be missing or
    // empty, but a tint line must hold four numbers. In "box without area" left and right are both
    // 10.
    const Case cases[] = {
        {"sound", sheetText("relief.png", 0, "regionen.blob", "0.2 0.4 0.6 0.5"), true},
        {"without archive and tint lines", QStringLiteral("r.png\n1\n0\n10\n10\n0\n5\n5\n1\n"), true},
        {"decimal numbers are cut", QStringLiteral("r.png\n1\n0.9\n10.7\n10\n-0.5\n5\n5\n2\n\n1 1 1 1\n"),
         true},
        {"eight lines", QStringLiteral("r.png\n1\n0\n10\n10\n0\n5\n5\n"), false},
        {"a word for a number", QStringLiteral("r.png\n1\nlinks\n10\n10\n0\n5\n5\n1\n"), false},
        {"zero width", QStringLiteral("r.png\n1\n0\n10\n10\n0\n0\n5\n1\n"), false},
        {"box without area", QStringLiteral("r.png\n1\n10\n10\n10\n0\n5\n5\n1\n"), false},
        {"huge number", QStringLiteral("r.png\n1\n1e300\n10\n10\n0\n5\n5\n1\n"), false},
        {"three tint numbers", QStringLiteral("r.png\n1\n0\n10\n10\n0\n5\n5\n1\n\n1 1 1\n"), false},
    };
    for (const Case& c : cases) {
        const QString path = folder + QStringLiteral("/sheet.txt");
        writeText(path, c.text);
        // A fresh sheet for each case, so no value from an earlier file can hide a field that was
        // not read.
        MapSheet s;
        QString error;
        EXPECT_EQ(readMapSheet(path, s, &error), c.ok) << c.name << ": " << error.toStdString();
    }
    writeText(folder + QStringLiteral("/s.txt"),
              sheetText("relief.png", 0, "regionen.blob", "0.2 0.4 0.6 0.5"));
    MapSheet s;
    ASSERT_TRUE(readMapSheet(folder + QStringLiteral("/s.txt"), s));
    EXPECT_EQ(s.picture, "relief.png");
    EXPECT_EQ(s.level, 2);
    // The file gives 1000, 6000, 3000, 5000; this fails if the reader takes the second number for
    // the right or the bottom edge.
    EXPECT_EQ(QRect(s.xMin, s.yMin, s.xMax - s.xMin, s.yMax - s.yMin), QRect(1000, 5000, 2000, 1000));
    EXPECT_EQ(QSize(s.width, s.height), QSize(200, 100));
    EXPECT_EQ(s.regionArchive, "regionen.blob");
    EXPECT_FLOAT_EQ(s.tint[1], 0.4f);
    writeText(folder + QStringLiteral("/c.txt"), QStringLiteral("r.png\n1\n0.9\n10.7\n10\n-0.5\n5\n5\n2\n"));
    // s still holds the sheet read before, so the values below also show that the old box (left
    // 1000, top 6000) is overwritten.
    ASSERT_TRUE(readMapSheet(folder + QStringLiteral("/c.txt"), s));
    EXPECT_EQ(s.xMin, 0);
    EXPECT_EQ(s.yMax, 10);
    // -0.5 is cut towards zero; rounding down would give -1.
    EXPECT_EQ(s.yMin, 0);

    // Names that leave the folder are refused.
    EXPECT_TRUE(sheetFilePath(folder, QStringLiteral("../fremd.png")).isEmpty());
    // Backslashes count as separators on every platform, so this climbs out of the folder just
    // like the name with forward slashes.
    EXPECT_TRUE(sheetFilePath(folder, QStringLiteral("..\\..\\etc\\passwd")).isEmpty());
    EXPECT_TRUE(sheetFilePath(folder, QStringLiteral("/etc/passwd")).isEmpty());
    // A subfolder is allowed and comes back with forward slashes. No such file was written here:
    // the name alone decides.
    EXPECT_EQ(sheetFilePath(folder, QStringLiteral("Bilder\\relief.png")), folder + "/Bilder/relief.png");
}

TEST(SheetOverviewSheet, FolderListsSmallestFileFirst) {
    test::ensureApplication();
    test::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    // The names sort against the sizes, so the order can only come from the size: b_klein has 53
    // bytes, .versteckt 59 and a_gross 73. The blank lines at the end add bytes without spoiling
    // the sheet.
    writeText(folder + QStringLiteral("/a_gross.txt"),
              sheetText("gross.png", 0) + QString(20, QLatin1Char('\n')));
    writeText(folder + QStringLiteral("/b_klein.txt"), sheetText("klein.png", 1));
    writeText(folder + QStringLiteral("/.versteckt.txt"),
              sheetText("versteckt.png", 2) + QStringLiteral("\n\n"));
    // Neither this nor the next file may be listed: one has the right ending but no sheet in it,
    // the other a sound sheet under the wrong ending.
    writeText(folder + QStringLiteral("/kaputt.txt"), QStringLiteral("x"));
    writeText(folder + QStringLiteral("/notiz.dat"), sheetText("notiz.png", 2));
    const std::vector<MapSheet> sheets = readMapSheets(folder);
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(sheets[0].picture, "klein.png");
    EXPECT_EQ(sheets[1].picture, "versteckt.png");
    EXPECT_EQ(sheets[2].picture, "gross.png");
    EXPECT_TRUE(readMapSheets(folder + QStringLiteral("/fehlt")).empty());
}

TEST(SheetOverviewSheet, InstalledRegionsAreTinted) {
    test::ensureApplication();
    test::TempDir dir;
    const QString archivePath = QString::fromStdString(dir.file("regionen.blob"));
    // West covers the left half, Ost the bottom right pixel; a black or a
    // transparent mask pixel sets nothing.
    QImage west(4, 2, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so each mask is filled before single pixels are set.
    west.fill(Qt::transparent);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) west.setPixel(x, y, qRgba(255, 255, 255, 255));
    QImage ost(4, 2, QImage::Format_ARGB32);
    ost.fill(qRgba(0, 0, 0, 255));
    ost.setPixel(3, 1, qRgba(0, 200, 0, 255));
    {
        BlobFile archive;
        ASSERT_TRUE(archive.open(archivePath.toLocal8Bit().constData(), 1, 0));
        const QByteArray a = pngBytes(west), b = pngBytes(ost);
        // An entry is named after its region with ".png" added; the lookup below passes the bare
        // region names.
        ASSERT_TRUE(archive.writeEntry("West.png", a.constData(), int(a.size()), false, false));
        ASSERT_TRUE(archive.writeEntry("Ost.png", b.constData(), int(b.size()), false, false));
        ASSERT_TRUE(archive.close());
    }
    const std::vector<QImage> masks =
        readRegionMasks(archivePath, {QStringLiteral("West"), QStringLiteral("Ost"), QStringLiteral("Nord")});
    ASSERT_EQ(masks.size(), 2u) << "a region without an entry is skipped";

    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(qRgb(100, 100, 100));
    const float tint[4] = {1.0f, 0.0f, 0.5f, 0.5f};
    // The fourth tint number is the share of the tint in the mix, the rest stays picture.
    // Fractions are cut, not rounded: 177.5 becomes 177 and 113.75 becomes 113.
    markRegions(picture, masks, tint);
    // 100 x 0.5 + 255 x 0.5 = 177.5, 100 x 0.5 = 50, 100 x 0.5 + 127.5 x 0.5 = 113.75.
    const QRgb tinted = qRgba(177, 50, 113, 255);
    EXPECT_EQ(picture.pixel(0, 0), tinted);
    EXPECT_EQ(picture.pixel(1, 1), tinted);
    // This mask pixel is a darker green, yet the result equals that under the white ones: a mask
    // says where to tint, not in which colour or how strongly.
    EXPECT_EQ(picture.pixel(3, 1), tinted);
    EXPECT_EQ(picture.pixel(2, 0), qRgba(100, 100, 100, 255));
    EXPECT_EQ(picture.pixel(3, 0), qRgba(100, 100, 100, 255));
    EXPECT_TRUE(readRegionMasks(archivePath + QStringLiteral(".fehlt"), {QStringLiteral("West")}).empty());
}

TEST(SheetOverviewWindow, TabsFollowTheSheetKindsAndPicturesAreShown) {
    test::ensureApplication();
    test::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    QImage relief(200, 100, QImage::Format_RGB32);
    relief.fill(qRgb(10, 120, 30));
    ASSERT_TRUE(relief.save(folder + QStringLiteral("/relief.png")));
    ASSERT_TRUE(relief.save(folder + QStringLiteral("/strassen.png")));
    writeText(folder + QStringLiteral("/relief.txt"), sheetText("relief.png", 0));
    // No sheet of kind 1 is written, so its tab must be gone while those of kinds 0 and 2 stay in
    // order.
    writeText(folder + QStringLiteral("/strassen.txt"), sheetText("strassen.png", 2));

    WinMap w(folder);
    EXPECT_EQ(w.windowTitle(), "Übersichtskarte");
    QStringList tabs;
    for (int i = 0; i < w.tabWidget->count(); ++i) tabs << w.tabWidget->tabText(i);
    EXPECT_EQ(tabs, QStringList({"Relief", "Straßen"}));
    // The constructor reads the sheets and sets up the tabs; the pictures are loaded only by
    // showSheets().
    EXPECT_FALSE(w.picturesLoaded());
    w.showSheets();
    ASSERT_TRUE(w.picturesLoaded());
    EXPECT_EQ(w.lblRelief->pixmap().size(), QSize(200, 100));
    EXPECT_EQ(w.lblRoads->pixmap().size(), QSize(200, 100));
    // The label is still used here although its tab is gone, so removing a tab must not delete its
    // label.
    EXPECT_TRUE(w.lblSheetLines->pixmap().isNull());
    EXPECT_TRUE(w.lblRelief->markerShown());

    // A click on the relief flies the 2D view to the map point under it.
    QSignalSpy fly(w.lblRelief, &SurveyMap::sigFlyToCoordiantes);
    // At the picture's own size a widget pixel is a picture pixel, so the click at (50, 25) means
    // 1000 + 50 x 10 = 1500 and 6000 - 25 x 10 = 5750.
    w.lblRelief->resize(200, 100);
    QTest::mousePress(w.lblRelief, Qt::LeftButton, {}, QPoint(50, 25));
    QTest::mouseRelease(w.lblRelief, Qt::LeftButton, {}, QPoint(50, 25));
    // Press and release together must give one signal, not one each.
    ASSERT_EQ(fly.count(), 1);
    EXPECT_EQ(fly.at(0).at(0).toInt(), 1500);
    EXPECT_EQ(fly.at(0).at(1).toInt(), 5750);

    // A missing folder gives no sheets, but the relief tab is kept even then, so the window is
    // never without a tab.
    WinMap none(folder + QStringLiteral("/fehlt"));
    EXPECT_EQ(none.tabWidget->count(), 1) << "only the relief tab is left";
}

}  // namespace

namespace {

TEST(SheetOverviewWindow, DemoSheetsGiveEveryTab) {
    test::ensureApplication();
    test::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    QString error;
    ASSERT_TRUE(demo::writeViewAidFiles(folder, demo::Options(), &error)) << error.toStdString();
    ASSERT_TRUE(demo::writeMapSheetFiles(folder, demo::Options(), &error)) << error.toStdString();
    const QString sheetFolder = folder + QStringLiteral("/") + QLatin1String(demo::kOverviewFolder);
    WinMap w(sheetFolder);
    ASSERT_EQ(w.sheets().size(), 3u);
    EXPECT_EQ(w.tabWidget->count(), 3);
    // The region "West" in the mask archive.
    const MapSheet* relief = nullptr;
    // relief points into the list that sheets() hands out, so this needs a reference to the
    // window's own list; with a copy the pointer would dangle after the loop.
    for (const MapSheet& s : w.sheets())
        if (s.kind == 0) relief = &s;
    ASSERT_NE(relief, nullptr);
    // The sheet names its archive relative to its folder, hence the way through sheetFilePath().
    EXPECT_EQ(
        readRegionMasks(sheetFilePath(sheetFolder, relief->regionArchive), {QStringLiteral("West")}).size(),
        1u);
    // The sheet box is the overview picture's, in local 2D coordinates.
    const QPoint centre =
        relief->pixelToMap(demo::kOverviewPictureWidth / 2.0, demo::kOverviewPictureHeight / 2.0);
    // Half the area's width and height is its centre only when coordinates count from the
    // south-west corner; a box in world coordinates would give the mean of west and east instead.
    EXPECT_EQ(centre, QPoint(int(demo::kAreaEast - demo::kAreaWest) / 2,
                             int(demo::kAreaNorth - demo::kAreaSouth) / 2));
}

}  // namespace
