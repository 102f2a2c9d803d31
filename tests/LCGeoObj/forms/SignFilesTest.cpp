// Sign files and their federal-state chooser: the grid values, the dialog's
// ways, the round trip through tile (5, 5), the section order and the
// errors. Geographic values come from PROJ (cct, the DHDN shift of the
// coordinate tests' pipeline, transverse Mercator on the Bessel ellipsoid).
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "LCGeoObj/ImportExport/FormatFacades.h"
#include "LCGeoObj/ImportExport/SGNFormat.h"
#include "LCGeoObj/ImportExport/SignGrid.h"
#include "LCGeoObj/ImportExport/WinBundesland.h"
#include "app/Prompt.h"
#include "tests/LCGeoObj/ImportExport/ImportExportTestSupport.h"

namespace {

// GK zone 3 (3375000, 5514999), the west and north corner of row 0's tile
// (0, 0), in WGS84 according to PROJ. The program's inverse datum shift is
// an approximation: positions agree within 3e-7 degrees (2 cm).
constexpr double kCornerLon = 7.264116304;
constexpr double kCornerLat = 49.758572728;

// Answers the chooser by running the real dialog: `act` is done on it once
// its event loop runs (choose a row, click a button, press a key).
class DialogPrompt : public RecordingPrompt {
public:
    // Has to close the dialog in the end; otherwise exec() does not return and the test hangs.
    std::function<void(QDialog&)> act;
    int runs = 0;
    int execDialog(QDialog& dialog) override {
        ++runs;
        // Queued before exec(), which blocks until the dialog closes; the timer then fires inside
        // the dialog's own event loop. With the dialog as its context, the call is dropped if the
        // dialog is destroyed first.
        QTimer::singleShot(0, &dialog, [this, &dialog] {
            if (act) act(dialog);
        });
        return dialog.exec();
    }
};

// Chooses the row and presses OK.
std::function<void(QDialog&)> chooseRow(int row) {
    return [row](QDialog& d) {
        d.findChild<QComboBox*>(QStringLiteral("combo_Land"))->setCurrentIndex(row);
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("button_OK")), Qt::LeftButton);
    };
}

class SignFilesTest : public iotest::FormatTest {
protected:
    // The point is added to the manager and selected, since the export takes the selected objects.
    // Target 2 sets the text for both targets.
    POI* textPoint(double lon, double lat, const QString& text) {
        auto* poi = new POI(1, 1);
        poi->setGeoPosition(P2D(lon, lat));
        poi->setText(2, text);
        gom()->addObject(poi);
        poi->setSelected(true);
        return poi;
    }
    DialogPrompt prompt_;
};

TEST(SignGridTest, RowZeroTileZeroStartsAtTheWorkedCorner) {
    SignGrid grid;
    double l = 0, b = 0;
    ASSERT_TRUE(grid.sign2Geo(0.0, 0.0, l, b));
    EXPECT_NEAR(l, kCornerLon, 3e-7);
    EXPECT_NEAR(b, kCornerLat, 3e-7);
    // A tile is 5000 m: the same corner is (5000, -5000) of tile (1, 1)... as
    // seen from tile (1, 1) the point lies one tile west and one tile north.
    grid.setPart(1, 1);
    double x = 0, y = 0;
    ASSERT_TRUE(grid.geo2Sign(kCornerLon, kCornerLat, x, y));
    // x grows to the east and y to the north, while tile rows count southwards. Going from tile
    // (0, 0) to (1, 1) therefore turns the corner's (0, 0) into (-5000, 5000).
    EXPECT_NEAR(x, -5000.0, 0.001);
    EXPECT_NEAR(y, 5000.0, 0.001);
}

TEST(SignGridTest, ZoneOfTheRowIsChecked) {
    SignGrid grid;
    grid.setRow(1);  // zone 4, tiles of 6400 m
    // 99 is a marker: a refused conversion must leave both results untouched, which the checks
    // after the failing call rely on.
    double l = 99, b = 99;
    EXPECT_TRUE(grid.sign2Geo(0.0, 0.0, l, b)) << "easting 4263100";
    // Zone 4 has its central meridian at 12 degrees, with easting 4500000. 4263100 lies 236.9 km
    // west of it, at roughly 8.7 degrees, so the wide tolerance is enough to show that the right
    // zone was used.
    EXPECT_NEAR(l, 8.75, 0.3);
    l = b = 99;
    // The leading digit of the easting is the zone: 4263100 - 263200 = 3999900 begins with 3, but
    // row 1 needs 4.
    EXPECT_FALSE(grid.sign2Geo(-263200.0, 0.0, l, b)) << "easting 3999900 lies in zone 3";
    EXPECT_EQ(l, 99);
    EXPECT_EQ(b, 99);
    grid.setRow(0);
    // The same check from the other side: 3375000 + 630000 = 4005000 begins with 4.
    EXPECT_FALSE(grid.sign2Geo(630000.0, 0.0, l, b)) << "zone 4 in a zone-3 row";
    EXPECT_FALSE(grid.sign2Geo(std::nan(""), 0.0, l, b));
}

TEST(SignGridTest, RoundTripInEveryRow) {
    for (int row = 0; row < SignGrid::kRowCount; ++row) {
        SignGrid grid;
        grid.setRow(row);
        // A tile other than (0, 0), so that both directions have to apply the tile offset and a
        // mistake in one of them shows.
        grid.setPart(3, 7);
        // Row 1 works in zone 4, around 12 degrees, and so gets a longitude closer to that
        // meridian than the other rows.
        const double lon = row == 1 ? 11.4 : 9.6, lat = 51.2;
        double x = 0, y = 0, l = 0, b = 0;
        ASSERT_TRUE(grid.geo2Sign(lon, lat, x, y));
        ASSERT_TRUE(grid.sign2Geo(x, y, l, b)) << row;
        EXPECT_NEAR(l, lon, 3e-7) << row;
        EXPECT_NEAR(b, lat, 3e-7) << row;
    }
}

TEST_F(SignFilesTest, ChooserForm) {
    WinBundesland chooser;
    EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Bundesland der Datei"));
    // The tests reach the widgets by their object names, chooseRow() included, so renaming one in
    // the form breaks them.
    auto* combo = chooser.findChild<QComboBox*>(QStringLiteral("combo_Land"));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->count(), 15);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_FALSE(combo->isEditable());
    auto* ok = chooser.findChild<QPushButton*>(QStringLiteral("button_OK"));
    ASSERT_TRUE(ok);
    // Being the default button is what lets the Return key accept the dialog in the next test.
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->text(), QStringLiteral("&OK"));
    EXPECT_EQ(chooser.findChild<QPushButton*>(QStringLiteral("button_Cancel"))->text(),
              QStringLiteral("&Abbrechen"));
}

TEST_F(SignFilesTest, ChooserWays) {
    struct Way {
        const char* what;
        std::function<void(QDialog&)> act;
        bool accepted;
        int row;
    };
    const std::vector<Way> ways = {
        {"another row and OK", chooseRow(8), true, 8},
        {"Cancel",
         [](QDialog& d) {
             QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("button_Cancel")), Qt::LeftButton);
         },
         false, 0},
        {"Escape", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false, 0},
        {"Return takes the default button", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Return); }, true, 0},
    };
    for (const Way& way : ways) {
        WinBundesland chooser;
        // The tile is set before the dialog runs and must come through the choice of a row
        // unchanged, as the checks on the grid show.
        chooser.setPart(2, 4);
        prompt_.act = way.act;
        EXPECT_EQ(chooser.slotGetBundesland(), way.accepted) << way.what;
        EXPECT_FALSE(chooser.isVisible()) << way.what;
        // The grid is looked at only after an accepted choice, so the row given for Cancel and
        // Escape is never compared.
        if (way.accepted) {
            const SignGrid grid = chooser.grid();
            EXPECT_EQ(grid.rowIndex(), way.row) << way.what;
            EXPECT_EQ(grid.column(), 2);
            EXPECT_EQ(grid.tileRow(), 4);
        }
    }
}

TEST_F(SignFilesTest, RoundTripThroughTileFiveFive) {
    POI* a = textPoint(kCornerLon, kCornerLat, QStringLiteral("Gipfel"));
    // The channels of each colour differ, and so do the colours, so a swapped channel or a
    // mixed-up key cannot go unnoticed.
    a->setTextColor(2, RGBAColor(0.25f, 0.5f, 0.75f));
    a->setBorderColor(2, RGBAColor(0.1f, 0.2f, 0.3f));
    a->setFrameColor(2, RGBAColor(0.4f, 0.6f, 0.8f));
    a->setBackAlpha(2, 0.5);
    a->setDistance(2, 120.0);
    a->setSignHeight(2, 340.0);
    a->setArrowColor(RGBAColor(0.3f, 0.2f, 0.1f));
    textPoint(7.4, 49.6, QStringLiteral("Hütte"));
    a->setName(QStringLiteral("eigener Name"));

    prompt_.act = chooseRow(0);
    SGNFormat writer;
    ASSERT_TRUE(writer.exportAll(path("signs.sgn")));
    EXPECT_EQ(writer.errorCode, 0);
    const std::string text = test::readFile(dir_.file("signs.sgn"));
    // The file ends with the tile the writer uses, (5, 5), although the first sign stands at the
    // corner of tile (0, 0).
    EXPECT_TRUE(text.ends_with("= 1.000000\n\nKACHELKOORD\n5\n5\n"));
    // The first section opens with the arrow colour set above, its blue 0.1 before its green 0.2.
    EXPECT_EQ(text.find("[Sign0]\nA.b         = 0.100000\nA.g         = 0.200000\n"), 0u)
        << text.substr(0, 80);
    // Tile (5, 5) of row 0 has its west edge at 3400000 and its north edge
    // at 5494999: the worked corner lies 25 km west and 20 km north of it.
    EXPECT_NE(text.find("P.x         = -25000.00"), std::string::npos);
    // Five tiles of 5000 m separate tile (0, 0) from tile (5, 5) on each axis, which gives
    // 25000.00, positive because the corner lies to the north.
    EXPECT_NE(text.find("P.y         = 25000.00"), std::string::npos);
    // The umlaut is written as the single byte 0xFC and not as the two bytes of UTF-8.
    EXPECT_NE(text.find("Text        = H\xfctte\n"), std::string::npos);
    EXPECT_NE(text.find("Orientation = Screen\n"), std::string::npos);

    gom()->clear();
    // The file holds the tile but not the federal state, so the reader has to ask again. Only the
    // row used for writing brings the signs back to their places.
    prompt_.act = chooseRow(0);
    SGNFormat reader;
    ASSERT_TRUE(reader.import(path("signs.sgn")));
    ASSERT_EQ(gom()->count(), 2);
    auto* a2 = dynamic_cast<POI*>(gom()->object(0));
    auto* b2 = dynamic_cast<POI*>(gom()->object(1));
    ASSERT_TRUE(a2 && b2);
    // A sign's own name is not kept in the file. Imported points get a standard name, with a
    // number added to the second one to keep the names different.
    EXPECT_EQ(a2->name(), QStringLiteral("Textpunkt"));
    EXPECT_EQ(b2->name(), QStringLiteral("Textpunkt (1)"));
    EXPECT_EQ(a2->text(0, nullptr), QStringLiteral("Gipfel"));
    EXPECT_EQ(b2->text(1, nullptr), QStringLiteral("Hütte"));
    // Two decimals in the file cost at most 5 mm, below 1e-7 degrees, so the tolerance is mostly
    // there for the approximate datum shift.
    EXPECT_NEAR(a2->geoPosition().x, kCornerLon, 3e-7);
    EXPECT_NEAR(a2->geoPosition().y, kCornerLat, 3e-7);
    EXPECT_NEAR(b2->geoPosition().x, 7.4, 3e-7);
    EXPECT_NEAR(b2->geoPosition().y, 49.6, 3e-7);
    for (int target : {0, 1}) {
        EXPECT_FLOAT_EQ(a2->textColor(target, nullptr).b, 0.75f);
        EXPECT_FLOAT_EQ(a2->borderColor(target, nullptr).g, 0.2f);
        EXPECT_FLOAT_EQ(a2->frameColor(target, nullptr).r, 0.4f);
        EXPECT_DOUBLE_EQ(a2->backAlpha(target, nullptr), 0.5);
        EXPECT_DOUBLE_EQ(a2->distance(target, nullptr), 120.0);
        EXPECT_DOUBLE_EQ(a2->signHeight(target, nullptr), 340.0);
    }
    EXPECT_FLOAT_EQ(a2->arrowColor(nullptr).r, 0.3f);
}

TEST_F(SignFilesTest, SectionsInByteOrderOfTheirNames) {
    QByteArray file;
    for (int i = 0; i < 12; ++i)
        file += "[Sign" + QByteArray::number(i) + "]\nText = s" + QByteArray::number(i) +
                "\nP.x = 100\nP.y = 100\n";
    // Only sections that begin with "Sign" in exactly this case count, so Schild1 and sign1 yield
    // no object. Sign12 sorts after Sign11 and before Sign2, loses the blanks around its text and
    // is accepted without a position.
    file += "[Schild1]\nText = x\n[sign1]\nText = y\n[Sign12]\nText =   blanks  \n\nKACHELKOORD\n0\n0\n";
    prompt_.act = chooseRow(0);
    ASSERT_TRUE(ImportFacade::instance()->import(4, write("order.sgn", file)));
    QStringList texts;
    for (LCGeoObject* o : gom()->objects()) texts << dynamic_cast<POI*>(o)->text(0, nullptr);
    EXPECT_EQ(texts.join(u' '), QStringLiteral("s0 s1 s10 s11 blanks s2 s3 s4 s5 s6 s7 s8 s9"));
    auto* first = dynamic_cast<POI*>(gom()->object(0));
    EXPECT_FLOAT_EQ(first->textColor(0, nullptr).r, 1.0f) << "no colour keys: white";
    EXPECT_FLOAT_EQ(first->frameColor(0, nullptr).g, 1.0f);
    // A missing distance is read as 0 and does not cause an error.
    EXPECT_DOUBLE_EQ(first->distance(1, nullptr), 0.0);
}

TEST_F(SignFilesTest, FilesWithoutUsableTileOrSignsFailWith21) {
    const QByteArray sign = "[Sign0]\nText = a\nP.x = 1\nP.y = 1\n\n";
    // KACHELKOORD has to stand alone on its line, with column and row on the two lines after it,
    // and the last such block counts: 0 and -2 spoil a file whose first block was good. The sign
    // outside the zone has the easting 3375000 + 700000 = 4075000, in zone 4.
    const std::vector<iotest::ReaderCase> cases = {
        {"KACHELKOORD as the last line", sign + "KACHELKOORD", 21, ""},
        {"KACHELKOORD with its line end last", sign + "KACHELKOORD\n", 21, ""},
        {"no KACHELKOORD", sign, 21, ""},
        {"negative column", sign + "KACHELKOORD\n-1\n5\n", 21, ""},
        {"a later tile line overrides", sign + "KACHELKOORD\n5\n5\nKACHELKOORD\n0\n-2\n", 21, ""},
        {"KACHELKOORD not alone on its line", sign + "KACHELKOORD 5 5\n", 21, ""},
        {"a sign outside the edition's zone", "[Sign0]\nP.x = 700000\n\nKACHELKOORD\n0\n0\n", 21, ""},
        {"numbers that are none read as 0", sign + "KACHELKOORD\nx\ny\n", 0, "P Textpunkt | a"},
        {"CR LF", "[Sign0]\r\nText = a\r\n\r\nKACHELKOORD\r\n0\r\n0\r\n", 0, "P Textpunkt | a"},
    };
    prompt_.act = chooseRow(0);
    runReaderCases(
        cases, [] { return std::make_unique<SGNFormat>(); }, "case.sgn",
        [] { return iotest::describeObjects().join(u'\n'); }, 0);
    // The tile is checked before the chooser opens. The first six cases fail without a question;
    // the sign outside the zone, the numbers that are none and the CR LF file reach it.
    EXPECT_EQ(prompt_.runs, 3) << "only files with a tile ask for the edition";

    // Starts from an empty list, so that the count at the end shows that the cancelled import
    // added nothing.
    gom()->clear();
    SGNFormat format;
    EXPECT_FALSE(format.import(path("missing.sgn")));
    EXPECT_EQ(format.errorCode, 21);

    prompt_.act = [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); };
    EXPECT_FALSE(format.import(write("ok.sgn", sign + "KACHELKOORD\n0\n0\n")));
    // Cancelling has its own code, 50, which tells it apart from the 21 of an unusable file.
    EXPECT_EQ(format.errorCode, 50);
    EXPECT_EQ(objectCount(), 0);
}

TEST_F(SignFilesTest, ExportErrors) {
    // The errors follow the order of the steps: nothing selected gives 10, no point in the
    // selection 11, a cancelled chooser 50 and a file that cannot be opened 20.
    SGNFormat format;
    EXPECT_FALSE(format.exportAll(path("none.sgn")));
    EXPECT_EQ(format.errorCode, 10);
    geotest::makeLine(2)->setSelected(true);
    EXPECT_FALSE(format.exportAll(path("line.sgn")));
    EXPECT_EQ(format.errorCode, 11);
    EXPECT_EQ(prompt_.runs, 0) << "a selection without a point asks nothing";

    // The line stays selected as well; one point in the selection is enough to get as far as the
    // chooser.
    textPoint(7.4, 49.6, QStringLiteral("a"));
    prompt_.act = [](QDialog& d) {
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("button_Cancel")), Qt::LeftButton);
    };
    EXPECT_FALSE(format.exportAll(path("cancel.sgn")));
    EXPECT_EQ(format.errorCode, 50);
    // The file is created only after the choice, so cancelling leaves none behind.
    EXPECT_FALSE(QFileInfo::exists(path("cancel.sgn")));
    prompt_.act = chooseRow(0);
    EXPECT_FALSE(format.exportAll(path("no/folder.sgn")));
    EXPECT_EQ(format.errorCode, 20);
    // Object 1 is the text point, after the line at 0. This format does not export single objects,
    // and the refusal sets no error code.
    EXPECT_FALSE(ExportFacade::instance()->exportObject(8, path("object.sgn"), gom()->object(1)));
    EXPECT_EQ(ExportFacade::instance()->lastError(), 0);
}

TEST_F(SignFilesTest, LineBreaksInTextsForgeNoLines) {
    // Written as it is, this text would start a section of its own and come back as an extra sign.
    // Each CR and each LF becomes a blank instead, so "Hallo" is followed by two blanks and
    // "[Sign9]" by one.
    textPoint(7.4, 49.6, QStringLiteral("Hallo\r\n[Sign9]\nText = böse"));
    auto* marker = new POI(2, 2);
    marker->setGeoPosition(P2D(7.41, 49.61));
    // The marker is exported with its name as the text of the sign, so the name needs the same
    // treatment; it comes back as a text point reading "Mark er".
    marker->setName(QStringLiteral("Mark\ner"));
    gom()->addObject(marker);
    marker->setSelected(true);
    prompt_.act = chooseRow(0);
    ASSERT_TRUE(ExportFacade::instance()->exportAll(8, path("forged.sgn")));
    gom()->clear();
    ASSERT_TRUE(ImportFacade::instance()->import(4, path("forged.sgn")));
    EXPECT_EQ(iotest::describeObjects(),
              QStringList({"P Textpunkt | Hallo  [Sign9] Text = böse", "P Textpunkt (1) | Mark er"}));
}

}  // namespace
