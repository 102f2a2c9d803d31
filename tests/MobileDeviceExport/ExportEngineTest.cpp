// The map export engine: size estimate, corridor, colour conversion and the
// phone app's tile container, with a synthetic map renderer.
#include "MobileDeviceExport/ColorConversion.h"
#include "MobileDeviceExport/ExportGeometry.h"
#include "MobileDeviceExport/MapCutoutRenderer.h"
#include "MobileDeviceExport/MobileDeviceExport.h"
#include "app/Prompt.h"
#include "coords/CoordManager.h"

#include <QBitmap>
#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {


// ---------------------------------------------------------------- helpers

TEST(ExportSize, EstimateByResolution) {
    // x can be negative here: the expected values show that -100 and -200 end at a floor of 0.1.
    struct Case {
        int index;
        double x, expected;
    };
    // Worked by hand from the lines of each resolution.
    const Case cases[] = {
        {0, 0.0, 0.5},        {0, 300.0, 27.2326733}, {0, 400.0, 35.3688498}, {0, 500.0, 38.992669},
        {1, 100.0, 2.3525805}, {2, 100.0, 1.2813809}, {3, 100.0, 0.9379562}, {5, 100.0, 0.9379562},
        {1, -100.0, 0.1},     {3, -200.0, 0.1},
    };
    // Index 5 must give the same 0.9379562 as index 3. For index 0 the estimate grows by about
    // 8.14 from x = 300 to 400 but only by about 3.62 from 400 to 500, so the cases hold a bend in
    // that line as well as its start of 0.5.
    for (const Case& c : cases) EXPECT_NEAR(estimateExportSize(c.index, c.x), c.expected, 1e-6) << c.index << " " << c.x;
    // 2000 m times 3000 m is 6,000,000 square metres, divided by 1,000,000.
    EXPECT_DOUBLE_EQ(areaInSquareKilometres(BBox2D(P2D(0, 0), P2D(2000, 3000))), 6.0);
}

// Runs 10 to the right, then 10 up, in map coordinates where y grows upwards. The corridor tests
// share it, and their expected points depend on this direction.
const std::vector<P2D> kL = {{0, 0}, {10, 0}, {10, 10}};

TEST(Corridor, EdgesOfAnLShapedLine) {
    // The stale point in left shows that the edges are replaced and not appended: with it kept,
    // the size would be 5.
    std::vector<P2D> left = {{99, 99}}, right;
    buildCorridorEdges(kL, 2.0, left, right);
    // Each segment gives its own two points per side, shifted square to its direction by the
    // distance of 2. Going right, left is +y, so (0,0)-(10,0) becomes (0,2)-(10,2); going up, left
    // is -x, so (10,0)-(10,10) becomes (8,0)-(8,10). The two pieces are not joined or cut at the
    // corner.
    const std::vector<std::pair<double, double>> wantLeft = {{0, 2}, {10, 2}, {8, 0}, {8, 10}};
    const std::vector<std::pair<double, double>> wantRight = {{0, -2}, {10, -2}, {12, 0}, {12, 10}};
    // The sizes are asserted before the loop, since it reads four entries of both lists without a
    // further check.
    ASSERT_EQ(left.size(), 4u);
    ASSERT_EQ(right.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(left[i].x, wantLeft[i].first, 1e-12) << i;
        EXPECT_NEAR(left[i].y, wantLeft[i].second, 1e-12) << i;
        EXPECT_NEAR(right[i].x, wantRight[i].first, 1e-12) << i;
        EXPECT_NEAR(right[i].y, wantRight[i].second, 1e-12) << i;
    }
    // One point has no direction, so no edge can be made. Both lists still hold four points from
    // the call above and must come back empty.
    MobileDeviceExport::buildCorridorEdges({{1, 1}}, 2.0, left, right);
    EXPECT_TRUE(left.empty());
    EXPECT_TRUE(right.empty());
}

TEST(Corridor, MaskPixels) {
    std::vector<P2D> left, right;
    buildCorridorEdges(kL, 2.0, left, right);
    // The region reaches 5 beyond the line on all sides; its 20 by 20 units at 1 per pixel fill
    // the 20 by 20 mask exactly.
    const BBox2D region(P2D(-5, -5), P2D(15, 15));
    QBitmap mask(20, 20);
    paintCorridorMask(mask, left, right, 1.0, 1.0, 2.0, region, kL);
    // In a one-bit image pixelIndex() gives the bit itself, so the check needs no knowledge of the
    // colours behind it.
    const QImage image = mask.toImage().convertToFormat(QImage::Format_Mono);
    // Map (x, y) is pixel (x + 5, 20 - (y + 5)).
    struct Case {
        double x, y;
        bool inside;
    };
    // Besides points beside the segments, these try the ends and the corner. (11,11) lies past the
    // end but only 1.41 from it, (-1,0) is 1 before the start, and (10.5,-1.5) is 1.58 outside the
    // corner, so all three belong to the corridor of 2. (5,5) lies within the bend but 5 from both
    // segments and stays out.
    const Case cases[] = {{5, 0, true},    {5, 1.5, true},  {5, 3, false}, {10, 5, true},  {12.5, 5, false},
                          {5, 5, false},   {11, 11, true},  {-1, 0, true}, {-3, 0, false}, {10.5, -1.5, true}};
    for (const Case& c : cases) {
        // Image rows count downwards, so y is turned over, and the casts drop the fraction. (5,
        // 1.5) gives px 10 and 20 - 6.5 = 13.5, which is row 13.
        const int px = int(c.x + 5), py = int(20 - (c.y + 5));
        EXPECT_EQ(image.pixelIndex(px, py) != 0, c.inside) << c.x << "," << c.y;
    }
}

TEST(Colour, RgbToHslAgainstColorsys) {
    const std::vector<std::array<double, 3>> colours = {{1, 0, 0},     {0, 1, 0},         {0, 0, 1},
                                                         {1, 0, 0.5},   {0.2, 0.4, 0.6},   {0.9, 0.8, 0.1},
                                                         {0.5, 0.5, 0.5}, {0.1, 0.9, 0.85}, {1, 1, 1}};
    // Python's colorsys serves as an independent reference. The script prints one line per colour
    // in list order, and that order is all that ties a line to its colour later on.
    QString script = QStringLiteral("import colorsys\n");
    // arg() replaces only a percent sign followed by a digit, so the %r marks reach Python
    // untouched. They print floats with enough digits to read back the same value, which the
    // tolerance of 1e-12 needs.
    for (const auto& c : colours)
        script += QStringLiteral("print('%r %r %r' % colorsys.rgb_to_hls(%1, %2, %3))\n").arg(c[0]).arg(c[1]).arg(c[2]);
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script});
    if (!python.waitForStarted()) GTEST_SKIP() << "python3 is not installed";
    // -1 waits without a time limit.
    ASSERT_TRUE(python.waitForFinished(-1));
    const QList<QByteArray> lines = python.readAllStandardOutput().trimmed().split('\n');
    // Guards the indexing below: a script that failed would leave fewer lines than colours.
    ASSERT_EQ(lines.size(), qsizetype(colours.size()));
    for (size_t i = 0; i < colours.size(); ++i) {
        // colorsys answers in the order hue, lightness, saturation, with the hue from 0 to 1
        // instead of degrees.
        const QList<QByteArray> hls = lines[qsizetype(i)].split(' ');
        double hue, lightness, saturation;
        rgbToHsl(colours[i][0], colours[i][1], colours[i][2], hue, lightness, saturation);
        // A grey has no hue. colorsys reports 0 for it, which would look like red, while rgbToHsl
        // marks it with -1. For a real colour such as (0, 1, 0) the reference 1/3 becomes 120
        // degrees.
        const bool grey = hls[2].toDouble() == 0.0;
        EXPECT_NEAR(hue, grey ? -1.0 : hls[0].toDouble() * 360.0, 1e-9) << i;
        EXPECT_NEAR(lightness, hls[1].toDouble(), 1e-12) << i;
        EXPECT_NEAR(saturation, hls[2].toDouble(), 1e-12) << i;
    }
}

// ---------------------------------------------------------------- engine

// Draws a pattern of the pixel's map position; can be told to fail.
class SyntheticRenderer : public MapCutoutRenderer {
public:
    // While set, renderImage() returns null and leaves rendered as it was.
    bool fail = false;
    // The region is ignored; the pattern depends on the pixel's column and row alone. A copy of
    // what was drawn stays in rendered, so a test can compare the exported tiles with it after the
    // engine is done with the buffer.
    std::unique_ptr<MapCutoutBuffer> renderImage(int width, int height, const BBox2D&) override {
        if (fail) return nullptr;
        auto buffer = std::make_unique<MapCutoutBuffer>();
        buffer->channels = 4;
        buffer->width = width;
        buffer->height = height;
        // The cast comes first so that the product is formed in size_t and cannot overflow an int.
        buffer->bytes.resize(size_t(width) * height * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                unsigned char* p = &buffer->bytes[(size_t(y) * width + x) * 4];
                // The colours wrap at 256, so column 37 has red 259 - 256 = 3. Alpha is 255
                // throughout, which means that a transparent pixel in an export must come from the
                // corridor mask.
                p[0] = uchar(x * 7), p[1] = uchar(y * 3), p[2] = uchar((x ^ y) & 0xff), p[3] = 255;
            }
        // This QImage only borrows the buffer's bytes. Converting it to another format makes a
        // copy of its own, and without that rendered would point into memory that goes away with
        // the buffer. ARGB32 is also the format of stitched(), and images of different formats
        // never compare equal.
        rendered = QImage(buffer->bytes.data(), width, height, width * 4, QImage::Format_RGBA8888)
                       .convertToFormat(QImage::Format_ARGB32);
        return buffer;
    }
    // The last picture drawn, before masking. A test may blank it first to find out whether the
    // engine rendered at all.
    QImage rendered;
};

// Reads the container with the sqlite3 command line program, in a process of its own, so the
// checks do not rest on the engine's own reading. Columns come back separated by "|" and rows by
// line breaks. If the program cannot start or reports an error, the marker text returned matches
// no expected result.
QString sqlite3(const QString& file, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, sql});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) return QStringLiteral("<sqlite3 failed>");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The container's tiles put back together by their column and row (those of
// the first map, or of the added map `mapId`).
QImage stitched(const QString& file, int width, int height, int mapId = 0) {
    // Opaque black stays wherever a tile is missing, so a gap shows up as a difference from the
    // rendered pattern.
    QImage out(width, height, QImage::Format_ARGB32);
    out.fill(Qt::black);
    // The first map lives in the table tiles, maps added later in map_tiles under their number.
    // hex() turns the picture bytes into text that survives the program's output.
    const QString sql =
        mapId == 0 ? QStringLiteral("SELECT tile_column, tile_row, hex(tile_data) FROM tiles WHERE zoom_level=0;")
                   : QStringLiteral("SELECT tile_column, tile_row, hex(tile_data) FROM map_tiles WHERE zoom_level=0 "
                                    "AND map_id=%1;")
                         .arg(mapId);
    const QStringList rows = sqlite3(file, sql).split(QLatin1Char('\n'));
    for (const QString& row : rows) {
        const QStringList f = row.split(QLatin1Char('|'));
        // An empty result or the failure marker of sqlite3() has no three fields and ends here as
        // a null image.
        if (f.size() != 3) return {};
        QImage tile;
        // Tiles at the right and lower border must be full 256 by 256 PNGs too.
        if (!tile.loadFromData(QByteArray::fromHex(f[2].toLatin1()), "PNG") || tile.width() != 256 ||
            tile.height() != 256)
            return {};
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const int ox = f[0].toInt() * 256 + x, oy = f[1].toInt() * 256 + y;
                // Drops the padding of border tiles. At 600 by 300, column 2 covers 512 to 767 and
                // only its first 88 pixels belong to the map; row 1 covers 256 to 511 and gives
                // 44.
                if (ox < width && oy < height) out.setPixel(ox, oy, tile.pixel(x, y));
            }
    }
    return out;
}

// Gives each test a sound phone app job of 3 by 2 tiles, a recording prompt in place of message
// boxes, and an empty target folder. Tests change single fields from there.
class EngineTest : public ::testing::Test {
public:
    // Also called from within FailuresWarnAndLeaveNothing to undo the previous case. It does not
    // reset everything: recorded boxes, the folder's files, and job fields such as fileName and
    // scaleDivisor keep their values.
    void SetUp() override {
        Prompt::install(&prompt);
        // A fresh engine drops settings of an earlier case, such as the tile limit. The resolution
        // and renderer have to be set after this, or they would be lost with the old engine.
        engine = MobileDeviceExport();
        renderer.fail = false;
        engine.setMetersPerPixel(2.0);
        engine.setRenderer(&renderer);
        job.formatCode = MobileDeviceExport::FormatPhoneApp;
        job.exportMode = MobileExportJob::PcFolder;
        job.targetDir = dir.path();
        job.region = BBox2D(P2D(1000, 2000), P2D(2200, 2600));  // 600 × 300 pixels
        job.coordSystem = 1;
        job.zone = 32;
    }
    // Prompt holds a pointer to a member of this fixture, so it is taken back before the fixture
    // is destroyed.
    void TearDown() override { Prompt::install(nullptr); }
    // Hidden files are listed as well, so a temporary file left behind under a dotted name would
    // fail the comparisons. Subfolders are not listed.
    QStringList folder() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }

    RecordingPrompt prompt;
    // Declared before the engine, which is given its address, and therefore destroyed after it.
    SyntheticRenderer renderer;
    MobileDeviceExport engine;
    MobileExportJob job;
    QTemporaryDir dir;
};

TEST_F(EngineTest, PhoneAppContainerHoldsTheRenderedImage) {
    // The umlauts and quotation marks in the title must reach the metadata unchanged, which takes
    // correct quoting and UTF-8.
    ASSERT_TRUE(engine.run(&job, nullptr, 0, QStringLiteral("Rhön \"Süd\"")));
    EXPECT_EQ(folder(), QStringList{QStringLiteral("customtile.db")});
    const QString file = dir.path() + QStringLiteral("/customtile.db");
    EXPECT_EQ(sqlite3(file, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
    // 600 pixels need three columns of 256 and 300 pixels need two rows: 3 * 2 = 6.
    EXPECT_EQ(sqlite3(file, QStringLiteral("SELECT count(*) FROM tiles;")), QStringLiteral("6"));
    EXPECT_EQ(sqlite3(file, QStringLiteral("SELECT name || '=' || value FROM metadata ORDER BY name;")),
              QStringLiteral("bounds=1000,2000,2200,2600\ncoordinate_system=1\nformat=png\nmeters_per_pixel=2\n"
                             "name=Rhön \"Süd\"\nzone=32"));
    const QImage back = stitched(file, 600, 300);
    ASSERT_FALSE(back.isNull());
    // PNG loses nothing, so the match must be exact for each pixel.
    EXPECT_EQ(back, renderer.rendered);
    EXPECT_TRUE(prompt.boxes().isEmpty());
}

// The container takes the typed name with ".db" (once, whatever its case),
// made a bare file name inside the target folder; none typed: customtile.db.
TEST_F(EngineTest, PhoneAppContainerTakesTheTypedName) {
    // The slash in "../Nord" turns into an underscore, so the dots no longer lead to the parent
    // folder. A name of blanks only counts as none.
    const struct {
        const char* typed;
        const char* file;
    } rows[] = {{"Karte", "Karte.db"}, {"Harz.DB", "Harz.DB"}, {"../Nord", ".._Nord.db"}, {"  ", "customtile.db"}};
    for (const auto& r : rows) {
        // Works on a copy, so the names tried here do not stay in the fixture's job for the export
        // below.
        EXPECT_EQ(MobileDeviceExport::phoneAppFileName([&] {
                      MobileExportJob j = job;
                      j.fileName = QString::fromUtf8(r.typed);
                      return j;
                  }()),
                  QString::fromUtf8(r.file))
            << r.typed;
    }
    job.fileName = QStringLiteral("Karte");
    // The title "m" goes into the map's metadata; the file name comes from job.fileName alone.
    ASSERT_TRUE(engine.run(&job, nullptr, 0, QStringLiteral("m")));
    EXPECT_EQ(folder(), QStringList{QStringLiteral("Karte.db")});
}

TEST_F(EngineTest, CorridorMasksTheImageAndScaleDivisorHalvesIt) {
    ExportCorridor corridor;
    corridor.points = {{1000, 2300}, {2200, 2300}};  // a line across the middle
    // 40 m to either side, which at 4 m per pixel is 10 pixels above and below the line.
    corridor.distance = 40;
    job.scaleDivisor = 2;  // 4 m per pixel: 300 × 150
    ASSERT_TRUE(engine.run(&job, &corridor, 0, QStringLiteral("c")));
    const QString file = dir.path() + QStringLiteral("/customtile.db");
    // 300 by 150 pixels take two columns and one row.
    EXPECT_EQ(sqlite3(file, QStringLiteral("SELECT count(*) FROM tiles;")), QStringLiteral("2"));
    const QImage back = stitched(file, 300, 150);
    ASSERT_FALSE(back.isNull());
    // Row 75 is map y = 2600 - 75 * 4 = 2300, the line itself. The renderer's copy is unmasked, so
    // equality shows that the mask leaves the corridor's own pixels alone.
    EXPECT_EQ(back.pixel(100, 75), renderer.rendered.pixel(100, 75));  // on the line
    EXPECT_EQ(qAlpha(back.pixel(100, 10)), 0);                         // 260 m away
    // Row 140 is y = 2600 - 560 = 2040, again 260 m off but on the lower side. Only alpha is
    // checked, as the colour of a transparent pixel has no meaning.
    EXPECT_EQ(qAlpha(back.pixel(100, 140)), 0);
}

TEST_F(EngineTest, PhoneLinkGetsHeaderAndContainer) {
    // Stands in for the connection to the phone and collects the bytes sent, so they can be taken
    // apart below.
    QBuffer link;
    link.open(QIODevice::WriteOnly);
    engine.setOutputDevice(&link);
    job.exportMode = MobileExportJob::PhoneApp;
    ASSERT_TRUE(engine.run(&job, nullptr, 1, QStringLiteral("Karte \"1\"")));
    const QByteArray data = link.data();
    // One line of JSON comes first, then the container's bytes. JSON writes a line break inside a
    // string as an escape, so the first raw line break is the end of the header, whatever the map
    // is called.
    const qsizetype end = data.indexOf('\n');
    ASSERT_GT(end, 0);
    QJsonParseError error;
    const QJsonObject header = QJsonDocument::fromJson(data.left(end), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(header.value(QStringLiteral("cmd")).toString(), QStringLiteral("SaveMapMessage"));
    EXPECT_EQ(header.value(QStringLiteral("version")).toInt(), 1);
    EXPECT_EQ(header.value(QStringLiteral("name")).toString(), QStringLiteral("Karte \"1\""));
    // The size counts the container alone: all bytes less the header and its line break. A
    // receiver can tell from it where the container ends.
    EXPECT_EQ(header.value(QStringLiteral("size")).toInteger(), data.size() - end - 1);
    // These are the opening bytes of any SQLite 3 database file.
    EXPECT_TRUE(data.mid(end + 1).startsWith("SQLite format 3"));
    // In this mode the target folder gets no copy of the container.
    EXPECT_TRUE(folder().isEmpty());
}

TEST_F(EngineTest, FailuresWarnAndLeaveNothing) {
    // setUp spoils one thing in an otherwise sound job. An empty warning means that one box must
    // appear but its text is left open.
    struct Case {
        const char* what;
        std::function<void(EngineTest&)> setUp;
        QString warning;
    };
    // The limits are crossed by plain numbers. At 0.001 m per pixel the section would be 1,200,000
    // by 600,000 pixels, and a limit of 5 tiles is one short of the 6 that the job needs.
    const Case cases[] = {
        {"render failure", [](EngineTest& t) { t.renderer.fail = true; },
         QStringLiteral("Die Karte konnte nicht gezeichnet werden.")},
        {"no resolution", [](EngineTest& t) { t.engine.setMetersPerPixel(-1.0); }, QString()},
        {"section too large", [](EngineTest& t) { t.engine.setMetersPerPixel(0.001); }, QString()},
        {"too many tiles", [](EngineTest& t) { t.engine.setMaxTiles(5); }, QString()},
        {"no device", [](EngineTest& t) { t.job.exportMode = MobileExportJob::MobileDevice; },
         QStringLiteral("Es konnte keine Verbindung zum mobilen Gerät hergestellt werden. Bitte überprüfen Sie ob "
                        "Ihr mobiles Gerät angeschlossen ist und Microsoft ActiveSync bzw. das Windows "
                        "Mobile-Gerätecenter aktiv sind.")},
    };
    for (const Case& c : cases) {
        // Starts each case from the sound job again; otherwise a failing renderer or a wrong
        // resolution would carry over and hide what the next case tests.
        SetUp();
        c.setUp(*this);
        prompt.clear();
        EXPECT_FALSE(engine.run(&job, nullptr, 0, QStringLiteral("m"))) << c.what;
        EXPECT_TRUE(folder().isEmpty()) << c.what << ": " << folder().join(QLatin1Char(' ')).toStdString();
        // Exactly one box, asserted because the next line reads the first entry.
        ASSERT_EQ(prompt.boxes().size(), 1) << c.what;
        if (!c.warning.isEmpty()) EXPECT_EQ(prompt.boxes()[0].text, c.warning) << c.what;
    }
}

// The terms notice comes before anything is rendered or written; only Yes
// goes on, to the archive named after the job's file.
TEST_F(EngineTest, GarminNoticeComesFirst) {
    // The manager is one object for the whole program, so the values changed here are noted first
    // and put back at the end for the tests that follow.
    CoordManager* cm = CoordManager::instance();
    const int system = cm->system2D, zone = cm->zone2D;
    const P2D origin = cm->origin2D;
    cm->system2D = csGK, cm->zone2D = 3, cm->origin2D = P2D(3500000, 5400000);
    job.formatCode = MobileDeviceExport::FormatGarmin;
    job.exportMode = MobileExportJob::DeviceDrive;
    job.fileName = QStringLiteral("Hochwald");
    // Closing the notice with Cancel must count as a refusal just like No.
    for (QMessageBox::StandardButton no : {QMessageBox::No, QMessageBox::Cancel}) {
        prompt.clear();
        prompt.answer(no);
        // Blanked so that the check below can tell: if anything were rendered, this image would be
        // filled again.
        renderer.rendered = QImage();
        EXPECT_FALSE(engine.run(&job, nullptr, 0, QString()));
        ASSERT_EQ(prompt.boxes().size(), 1);
        EXPECT_EQ(prompt.boxes()[0].title, QStringLiteral("Wichtiger Hinweis"));
        EXPECT_TRUE(renderer.rendered.isNull());
        EXPECT_TRUE(folder().isEmpty());
    }
    prompt.clear();
    prompt.answer(QMessageBox::Yes);
    EXPECT_TRUE(engine.run(&job, nullptr, 0, QString()));
    // The notice stays the only box; a finished export adds none.
    EXPECT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(folder(), QStringList{QStringLiteral("Hochwald.kmz")});
    cm->system2D = system, cm->zone2D = zone, cm->origin2D = origin;
}

// The formats whose layouts are not open say so and write nothing.
TEST_F(EngineTest, OtherFormatsCannotBeMadeHere) {
    // Apart from the format code the job is the one that exports without trouble elsewhere, so the
    // refusal depends on the code alone.
    for (int code : {2, 4, 8, 16, 32, 128, 256, 512, 2048, 4096, 8192, 32768, 65536}) {
        // Without this the boxes would add up over the codes and the count of one would fail at
        // the second.
        prompt.clear();
        job.formatCode = code;
        EXPECT_FALSE(engine.run(&job, nullptr, 0, QStringLiteral("m"))) << code;
        ASSERT_EQ(prompt.boxes().size(), 1) << code;
        EXPECT_EQ(prompt.boxes()[0].text,
                  QStringLiteral("Dieses Kartenformat kann auf diesem System nicht erzeugt werden."));
        EXPECT_TRUE(folder().isEmpty()) << code;
    }
}

TEST_F(EngineTest, FileNamesFromOutsideStayInTheTargetFolder) {
    job.exportMode = MobileExportJob::DeviceDrive;
    // Holds path separators, steps to parent folders and a colon, which FAT and Windows do not
    // allow in a file name.
    job.fileName = QStringLiteral("../../evil/map:1.db");
    ASSERT_TRUE(engine.run(&job, nullptr, 0, QStringLiteral("m")));
    const QStringList files = folder();
    // One file must exist: such a name is changed into a usable one, not refused.
    ASSERT_EQ(files.size(), 1);
    EXPECT_FALSE(files[0].contains(QLatin1Char('/')));
    EXPECT_FALSE(files[0].contains(QLatin1Char(':')));
    EXPECT_FALSE(QDir(dir.path() + QStringLiteral("/..")).exists(QStringLiteral("evil")));
}

// A second export into the folder adds its map to the container: the first
// map's entries and tiles stay byte for byte, the second reads back whole,
// and the container has the permissions of the user's umask.
TEST_F(EngineTest, SecondExportIntoTheFolderAddsItsMap) {
    // The umask belongs to the whole process, so the old one is kept and set again at the end.
    const mode_t mask = umask(0027);
    const QString file = dir.path() + QStringLiteral("/customtile.db");
    ASSERT_TRUE(engine.run(&job, nullptr, 0, QStringLiteral("Erste")));
    struct stat st {};
    ASSERT_EQ(stat(file.toLocal8Bit().constData(), &st), 0);
    // 0666 without the bits of 0027 leaves 0640. A file made by mkstemp, with its fixed 0600,
    // would fail here if it were simply renamed into place.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Sorted by column and row, so two readings can be compared as plain text; a changed byte in
    // any tile alters the hex string.
    const QString tilesSql = QStringLiteral("SELECT tile_column, tile_row, hex(tile_data) FROM tiles ORDER BY 1, 2;");
    const QString metaSql = QStringLiteral("SELECT name || '=' || value FROM metadata ORDER BY name;");
    const QString firstTiles = sqlite3(file, tilesSql), firstMeta = sqlite3(file, metaSql);

    // Only 1 tile is needed now, half of it padding, so the maps differ in tile count as well as
    // in place.
    job.region = BBox2D(P2D(5000, 7000), P2D(5512, 7256));  // 256 × 128 pixels
    ASSERT_TRUE(engine.run(&job, nullptr, 0, QStringLiteral("Zweite")));
    EXPECT_EQ(sqlite3(file, tilesSql), firstTiles);
    EXPECT_EQ(sqlite3(file, metaSql), firstMeta);
    // An added map has the same metadata keys as the first one, kept in a table of their own under
    // its number. That is why the first map's entries can stay as they are.
    EXPECT_EQ(sqlite3(file, QStringLiteral("SELECT name || '=' || value FROM map_metadata WHERE map_id=1 ORDER BY "
                                           "name;")),
              QStringLiteral("bounds=5000,7000,5512,7256\ncoordinate_system=1\nformat=png\nmeters_per_pixel=2\n"
                             "name=Zweite\nzone=32"));
    EXPECT_EQ(stitched(file, 256, 128, 1), renderer.rendered);

    // A third one is map 2; the folder holds the one container.
    ASSERT_TRUE(engine.run(&job, nullptr, 0, QStringLiteral("Dritte")));
    // The first map does not appear, as its tiles are not in this table. Both added maps cover the
    // same region and have one tile each.
    EXPECT_EQ(sqlite3(file, QStringLiteral("SELECT map_id, count(*) FROM map_tiles GROUP BY map_id;")),
              QStringLiteral("1|1\n2|1"));
    EXPECT_EQ(sqlite3(file, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
    // No journal or temporary file may remain beside the container.
    EXPECT_EQ(folder(), QStringList{QStringLiteral("customtile.db")});
    EXPECT_TRUE(prompt.boxes().isEmpty());
    umask(mask);
}

// A file of that name that is no sound container is kept aside unchanged,
// never written over; the user is told, and the map goes into a new one.
TEST_F(EngineTest, DamagedContainerIsKeptAside) {
    const QString file = dir.path() + QStringLiteral("/customtile.db");
    // SQLite itself opens a file of zero bytes as an empty database, so the empty case needs more
    // than a successful open to be noticed. The bytes of the last case are made in the loop.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"not SQLite", QByteArray("these are no tiles\n").repeated(300)},
        {"empty", QByteArray()},
        {"cut short", QByteArray()},  // the first 2 KiB of a sound container
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = c.bytes;
        // Compared as std::string, since == on two char pointers would compare addresses.
        if (std::string(c.what) == "cut short") {
            // Builds a sound container and keeps its start. The 100-byte SQLite header is complete
            // in it, so looking at the header alone would not reveal the damage.
            ASSERT_TRUE(engine.run(&job, nullptr, 0, QStringLiteral("m")));
            QFile sound(file);
            ASSERT_TRUE(sound.open(QIODevice::ReadOnly));
            bytes = sound.read(2048);
            sound.close();
            QFile::remove(file);
        }
        {
            // The inner block closes the file, and so writes it out, before the engine looks at
            // it.
            QFile damaged(file);
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
            damaged.write(bytes);
        }
        prompt.clear();
        ASSERT_TRUE(engine.run(&job, nullptr, 0, QStringLiteral("m")));
        ++n;
        // Files set aside earlier stay in the folder and their names are not reused: the first is
        // customtile-beschaedigt.db, then come -2 and -3.
        const QString aside = dir.path() + (n == 1 ? QStringLiteral("/customtile-beschaedigt.db")
                                                   : QStringLiteral("/customtile-beschaedigt-%1.db").arg(n));
        QFile kept(aside);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);
        // Six tiles in the table of the first map show that a new container was begun.
        EXPECT_EQ(sqlite3(file, QStringLiteral("SELECT count(*) FROM tiles;")), QStringLiteral("6"));
        ASSERT_EQ(prompt.boxes().size(), 1);
        EXPECT_TRUE(prompt.boxes()[0].text.contains(QDir::toNativeSeparators(aside)));
        // Clears the way for the next case. The "cut short" case would otherwise add a map to this
        // container instead of building its own from nothing.
        QFile::remove(file);
    }
}

}  // namespace
