// Overlay text files: the blocks and trailer as written, the colour numbers,
// reading hand-written overlays (keys without case, the "+" of a line's
// colour, refused binary and packed overlays) and the pictures beside them.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "LCGeoObj/ImportExport/OVLFormat.h"
#include "app/Product.h"
#include "tests/LCGeoObj/ImportExport/ImportExportTestSupport.h"

namespace {

// The helpers build objects directly and hand them to the manager with addObject; the pointer they
// return is not to be deleted by the test. Exports then work on whatever gom() holds and has
// selected.
class OVLFormatTest : public iotest::FormatTest {
protected:
    POI* textPoint(const QString& name, double lon, double lat, const QString& text,
                   const RGBAColor& colour) {
        auto* p = new POI(1, 1);
        p->setName(name);
        p->setGeoPosition(P2D(lon, lat));
        p->setText(2, text);
        p->setTextColor(2, colour);
        gom()->addObject(p);
        return p;
    }
    // Adds the points in the order given and reports the change once, after the last of them,
    // before the line goes to the manager.
    Path* geoLine(int kind, std::initializer_list<P2D> points, const RGBAColor& colour) {
        auto* line = new Path(kind);
        for (const P2D& q : points) {
            PathPoint p;
            p.setGeoPosition(q.x, q.y);
            line->addPoint(p, true);
        }
        line->pointsChanged();
        line->setPathColor(2, colour);
        gom()->addObject(line);
        return line;
    }
    // An empty name leaves the point without a picture of its own. The expectation covers
    // acceptance of the name, not that the file can be decoded: the broken.jpg of a later test
    // passes here too.
    POI* picturePoint(const QString& picture) {
        auto* p = new POI(0, 0);
        p->setGeoPosition(P2D(9.5, 48.5));
        if (!picture.isEmpty()) {
            EXPECT_TRUE(p->setPicFileName(2, picture)) << picture.toStdString();
        }
        gom()->addObject(p);
        return p;
    }
    // Creates the folders on the way and lets QImage pick the file type from the suffix. The sides
    // differ, 4 by 3, so that an exported bitmap can be recognised by its size, including swapped
    // sides.
    QString picture(const QString& relative) {
        const QString file = path("") + relative;
        QDir().mkpath(QFileInfo(file).absolutePath());
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::blue);
        EXPECT_TRUE(image.save(file));
        return file;
    }
};

TEST_F(OVLFormatTest, WritesNumberedBlocksAndTheTrailer) {
    textPoint(QStringLiteral("T"), 9.25, 48.125, QStringLiteral("Hütte"), RGBAColor(0, 0, 1, 1));
    picturePoint(QString());  // no picture: no block, no number
    geoLine(Path::kLine, {P2D(9.0, 48.0), P2D(9.5, 48.25)}, RGBAColor(0, 1, 0, 1));
    geoLine(Path::kArea, {P2D(1.0, 2.0)}, RGBAColor(0.5f, 0, 0, 0));
    // Export takes selected objects; the same call with nothing selected is refused further down.
    gom()->setAllSelected(true);
    OVLFormat ovl;
    ASSERT_TRUE(ovl.exportAll(path("out.ovl")));
    EXPECT_EQ(ovl.errorCode, 0);
    // Read from the product, so the expected trailer follows its setting instead of a fixed name.
    const QByteArray mapName = Product::current()->getMapName();
    // Four objects give three blocks: the point without a picture takes no number, so the line
    // becomes Symbol 2 and Symbols is 3. The line's colour carries a "+", that of the text and the
    // area does not. The umlaut is the single Latin-1 byte fc, and no line break follows RefOn=0.
    const QByteArray expected =
        "[Symbol 1]\r\nTyp=2\r\nGroup=1\r\nCol=3\r\nArea=1\r\nZoom=1\r\nSize=150\r\nFont=1\r\nDir=100\r\n"
        "XKoord=9.250000\r\nYKoord=48.125000\r\nText=H\xfctte\r\n"
        "[Symbol 2]\r\nTyp=3\r\nGroup=1\r\nCol=2+\r\nZoom=1\r\nSize=102\r\nArt=1\r\nPunkte=2\r\n"
        "XKoord0=9.000000\r\nYKoord0=48.000000\r\nXKoord1=9.500000\r\nYKoord1=48.250000\r\n"
        "[Symbol 3]\r\nTyp=4\r\nGroup=1\r\nCol=7\r\nZoom=1\r\nSize=102\r\nArea=2\r\nPunkte=1\r\n"
        "XKoord0=1.000000\r\nYKoord0=2.000000\r\n"
        "[Overlay]\r\nSymbols=3\r\n[MapLage]\r\n" +
        mapName + "\r\nDimmFc=100\r\nZoomFc=96\r\nCenterLat=0\r\nCenterLong=0\r\nRefOn=0";
    // Both sides are decoded as Latin-1, so the umlaut byte stays one valid character and a
    // mismatch prints legibly.
    EXPECT_EQ(QString::fromLatin1(test::readFile(dir_.file("out.ovl")).c_str()),
              QString::fromLatin1(expected));

    gom()->setAllSelected(false);
    EXPECT_FALSE(ovl.exportAll(path("none.ovl")));
    EXPECT_EQ(ovl.errorCode, 10);
    // The selection has to be restored first, or the next export would stop with code 10 and not
    // reach the folder that cannot be written to.
    gom()->setAllSelected(true);
    EXPECT_FALSE(ovl.exportAll(path("no/such/folder/x.ovl")));
    EXPECT_EQ(ovl.errorCode, 22);
}

TEST_F(OVLFormatTest, ColourNumbers) {
    // Alpha matters at zero: blue at 0.5 is still 3, while blue at 0 becomes 7. The last row is a
    // grey without a number of its own, which falls back to 1.
    const struct {
        RGBAColor colour;
        int code;
    } rows[] = {
        {{1, 0, 0, 1}, 1}, {{0, 1, 0, 1}, 2},          {{0, 0, 1, 0.5f}, 3}, {{1, 1, 0, 1}, 4},
        {{0, 0, 0, 1}, 5}, {{1, 1, 1, 1}, 6},          {{0, 0, 1, 0}, 7},    {{1, 0, 1, 1}, 8},
        {{0, 1, 1, 1}, 9}, {{0.5f, 0.5f, 0.5f, 1}, 1},
    };
    for (const auto& row : rows) EXPECT_EQ(OVLFormat::colourCode(row.colour), row.code) << row.code;
    const RGBAColor seven = OVLFormat::codeColour(7);
    // Fixes the sum of the components, not their values; white with alpha 0 would satisfy it.
    EXPECT_EQ(seven.r + seven.g + seven.b + seven.a, 3.0f);
    // Numbers outside 1 to 9 are read as opaque red, the colour of number 1, and not refused.
    for (int code : {0, 10, -3}) {
        const RGBAColor c = OVLFormat::codeColour(code);
        EXPECT_TRUE(c.r == 1 && c.g == 0 && c.b == 0 && c.a == 1) << code;
    }
    const RGBAColor cyan = OVLFormat::codeColour(9);
    EXPECT_TRUE(cyan.r == 0 && cyan.g == 1 && cyan.b == 1 && cyan.a == 1);
}

TEST_F(OVLFormatTest, ReadsHandWrittenOverlays) {
    // Keys in any case ("XKoord0", "xkoord1"), a lower-case "typ=3", the
    // written "+" after a line's colour, texts in capitals, a marker of Typ 6
    // and a symbol without coordinates.
    const QByteArray file =
        "[Symbol 1]\r\nTyp=2\r\nCol=3\r\nXKoord=9.25\r\nYKoord=48.125\r\nText=Hütte am See\r\n"
        "[Symbol 2]\r\ntyp=3\r\nCol=3+\r\nPunkte=2\r\nXKoord0=9.0\r\nYKoord0=48.0\r\n"
        "  xkoord1 = 9.5 \r\nykoord1=48.25\r\n"
        "\r\n[Symbol 3]\r\nTyp=4\r\nCol=9\r\nXKoord0=1\r\nYKoord0=2\r\n"
        "[Symbol 4]\r\nTyp=6\r\nCol=4\r\nXKoord=7.5\r\nYKoord=47.5\r\n"
        "[Symbol 5]\r\nTyp=5\r\n"
        "[Overlay]\r\nSymbols=5\r\n";
    OVLFormat ovl;
    // The literal is UTF-8 in the source; the conversion makes the umlaut one byte, the encoding
    // the export test expects as well.
    ASSERT_TRUE(ovl.import(write("hand.ovl", QString::fromUtf8(file).toLatin1())));
    EXPECT_EQ(ovl.errorCode, 0);
    const QList<LCGeoObject*> all = gom()->objects();
    // Symbol 5 has no coordinates and still counts. The checks below index the objects in the
    // order of the file.
    ASSERT_EQ(all.size(), 5);

    auto* text = dynamic_cast<POI*>(all[0]);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->drawType2D(), 3);
    EXPECT_EQ(text->drawType3D(), 2);
    // The text comes back in capitals, umlaut included.
    EXPECT_EQ(text->text(0, nullptr), QStringLiteral("HÜTTE AM SEE"));
    EXPECT_EQ(OVLFormat::colourCode(text->textColor(0, nullptr)), 3);
    EXPECT_DOUBLE_EQ(text->geoPosition().x, 9.25);
    EXPECT_DOUBLE_EQ(text->geoPosition().y, 48.125);

    auto* line = dynamic_cast<Path*>(all[1]);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->pathDrawType(), Path::kLine);
    ASSERT_EQ(line->pointCount(), 2);
    // Comes from "  xkoord1 = 9.5 ", so blanks around key and value have to be dropped as well as
    // the case ignored.
    EXPECT_DOUBLE_EQ(line->point(1)->longitude(), 9.5);
    EXPECT_DOUBLE_EQ(line->point(1)->latitude(), 48.25);
    EXPECT_FALSE(line->point(1)->getDateTime().isValid());
    EXPECT_EQ(OVLFormat::colourCode(line->pathColor(0)), 3) << "the \"+\" after the number";
    EXPECT_EQ(OVLFormat::colourCode(line->pathColor(1)), 3);

    auto* area = dynamic_cast<Path*>(all[2]);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->pathDrawType(), Path::kArea);
    // The block has no Punkte key, so its one point must be found from XKoord0 and YKoord0
    // themselves.
    EXPECT_EQ(area->pointCount(), 1);
    EXPECT_EQ(OVLFormat::colourCode(area->pathColor(0)), 9);

    auto* marker = dynamic_cast<POI*>(all[3]);
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->drawType2D(), 2);
    EXPECT_EQ(marker->drawType3D(), 2);
    // A marker's colour goes to its frame, where the annotation above got it as text colour.
    EXPECT_EQ(OVLFormat::colourCode(marker->frameColor(0, nullptr)), 4);

    auto* bare = dynamic_cast<POI*>(all[4]);
    ASSERT_TRUE(bare);
    // Missing coordinates leave the symbol at 0, 0.
    EXPECT_EQ(bare->geoPosition().x, 0.0);
    EXPECT_EQ(bare->geoPosition().y, 0.0);
}

TEST_F(OVLFormatTest, RefusedOverlaysLeaveNothing) {
    const QByteArray symbol = "[Symbol 1]\r\nTyp=5\r\nXKoord=7\r\nYKoord=47\r\n";
    // Each row gives a name, the bytes, the expected error code (0 for success) and the objects
    // left afterwards. The zip row passes its length of 6 because the literal ends in a zero byte,
    // at which a plain conversion would stop. The third row is refused after a complete symbol,
    // which must then not remain; the fourth reads that same symbol alone, so the added "pk" line
    // is what causes the refusal.
    std::vector<iotest::ReaderCase> cases = {
        {"binary overlay", "DOMGVCRD Ovlfile V2.0:\x01\x02", 23, ""},
        {"zip archive", QByteArray("PK\x03\x04\x14\x00", 6) + "rest", 23, ""},
        {"refused after a symbol", symbol + "pk\r\n", 23, ""},
        {"readable", symbol, 0, "P Markierung | Markierung"},
        {"empty file", "", 0, ""},
    };
    // A factory is passed, not a format, so readers can be made anew and no error code has to
    // carry over.
    runReaderCases(
        cases, [] { return std::make_unique<OVLFormat>(); }, "case.ovl",
        [] { return iotest::describeObjects().join(u'/'); }, 1);

    OVLFormat missing;
    EXPECT_FALSE(missing.import(path("missing.ovl")));
    EXPECT_EQ(missing.errorCode, 21);
    OVLFormat capped;
    // One byte less than the file is long, the tightest limit that must refuse it. The code is the
    // same 21 as for a missing file.
    capped.setMaxBytes(symbol.size() - 1);
    EXPECT_FALSE(capped.import(write("big.ovl", symbol)));
    EXPECT_EQ(capped.errorCode, 21);
    EXPECT_EQ(objectCount(), 0);
}

TEST_F(OVLFormatTest, RoundTripKeepsPositionsAndColourNumbers) {
    textPoint(QStringLiteral("T"), -70.1234564, -33.5, QStringLiteral("abc"), RGBAColor(1, 0, 1, 1));
    geoLine(Path::kLine, {P2D(9.0000004, 48.0), P2D(179.9999996, -0.0000004)}, RGBAColor(0, 0, 1, 1));
    gom()->setAllSelected(true);
    ASSERT_TRUE(OVLFormat().exportAll(path("rt.ovl")));
    gom()->clear();
    ASSERT_TRUE(OVLFormat().import(path("rt.ovl")));
    const QList<LCGeoObject*> all = gom()->objects();
    ASSERT_EQ(all.size(), 2);
    auto* text = dynamic_cast<POI*>(all[0]);
    ASSERT_TRUE(text);
    EXPECT_NEAR(text->geoPosition().x, -70.123456, 1e-9);
    EXPECT_EQ(text->text(0, nullptr), QStringLiteral("ABC"));
    EXPECT_EQ(OVLFormat::colourCode(text->textColor(0, nullptr)), 8);
    auto* line = dynamic_cast<Path*>(all[1]);
    ASSERT_TRUE(line);
    ASSERT_EQ(line->pointCount(), 2);
    EXPECT_NEAR(line->point(1)->longitude(), 180.0, 1e-9);
    EXPECT_NEAR(line->point(1)->latitude(), -0.0, 1e-9);
    EXPECT_EQ(OVLFormat::colourCode(line->pathColor(0)), 3);
}

TEST_F(OVLFormatTest, PicturesBesideTheOverlay) {
    picturePoint(picture(QStringLiteral("pics/a.jpg")));
    picturePoint(picture(QStringLiteral("pics/b.v1.png")));
    picturePoint(picture(QStringLiteral("other/a.png")));  // same base name as a.jpg
    const QString broken = write("pics/broken.jpg", "not a picture");
    picturePoint(broken);
    // The folder must exist beforehand, as an export into a missing one fails.
    QDir().mkpath(path("out"));
    gom()->setAllSelected(true);
    ASSERT_TRUE(OVLFormat().exportAll(path("out/p.ovl")));
    const QString out = QFileInfo(path("out")).absoluteFilePath();
    const QString text = QString::fromLatin1(test::readFile(dir_.file("out/p.ovl")).c_str());
    // The bitmap's name is the picture's name up to its first dot: "b.v1.png" gives b.bmp. The
    // second "a" would overwrite the first and so gets "_1".
    for (const char* bmp : {"a.bmp", "b.bmp", "a_1.bmp"}) {
        EXPECT_TRUE(text.contains(QStringLiteral("Path=") + out + u'/' + QLatin1String(bmp))) << bmp;
        const QImage image(out + u'/' + QLatin1String(bmp));
        EXPECT_EQ(image.size(), QSize(4, 3)) << bmp;
    }
    // The broken picture is counted too: its symbol is written although no bitmap is.
    EXPECT_TRUE(text.contains(QStringLiteral("Symbols=4")));
    // The unloadable picture leaves no (empty) bitmap.
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/broken.bmp")));

    // Reading: the bitmap is found by its name in the overlay's folder, in
    // its own case, wherever the overlay was written; a name that leaves the
    // folder, or a folder, is not opened.
    gom()->clear();
    QDir().mkpath(path("moved"));
    QFile::copy(out + QStringLiteral("/a.bmp"), path("moved/A.bmp"));
    QDir().mkpath(path("moved/sub.bmp"));
    // The text starts without a "[Symbol 1]" line, and the first symbol is still expected. The
    // second path does lead to an existing bitmap, since "out" lies beside "moved", so a reader
    // that followed it would be noticed.
    const QByteArray moved =
        "Typ=1\r\nPath=C:\\Karten\\A.bmp\r\nXKoord=1\r\nYKoord=2\r\n[Symbol 2]\r\n"
        "Typ=1\r\nPath=../out/a.bmp\r\nXKoord=1\r\nYKoord=2\r\n[Symbol 3]\r\n"
        "Typ=1\r\nPath=/elsewhere/sub.bmp\r\nXKoord=1\r\nYKoord=2\r\n";
    ASSERT_TRUE(OVLFormat().import(write("moved/m.ovl", moved)));
    const QList<LCGeoObject*> all = gom()->objects();
    ASSERT_EQ(all.size(), 3);
    bool ok = false;
    // The folder part with backslashes is cut off on any platform, and the name keeps its capital
    // A, which matters where file names are case-sensitive.
    EXPECT_EQ(static_cast<POI*>(all[0])->picFileName(0, &ok), path("moved/A.bmp"));
    EXPECT_TRUE(ok);
    // "../out/a.bmp" is looked up as "a.bmp" in the overlay's folder
    // (absent), "sub.bmp" is a folder: both keep the default picture.
    const QString none = POI(0, 0).picFileName(0, nullptr);
    EXPECT_EQ(static_cast<POI*>(all[1])->picFileName(0, nullptr), none);
    EXPECT_EQ(static_cast<POI*>(all[2])->picFileName(0, nullptr), none);
}

}  // namespace
