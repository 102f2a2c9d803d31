// A line's entry in the profile window: series boxes by what the line has,
// colour, width and marker choices, and the curves it draws.
#include "gui/Profile/ProfileCurve.h"
#include "gui/Profile/WinProfileSelektor.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/Profile/ProfileData.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/ObjectManagerSupport.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include <qcustomplot.h>

namespace {

// 100 km south of the demo area, away from any height model: only the
// heights given.
constexpr double kLineY = -100000.0;

// Builds a straight line heading east with a node every 100 m, each 10 m higher than the last: n =
// 5 gives 400 m of length and heights from 500 to 540. The manager holds the line after addObject,
// and the tests keep using the returned pointer without deleting it.
Path* heightsOnlyLine(int n = 5) {
    auto* line = new Path(Path::kLine);
    line->setName("Gratweg");
    for (int i = 0; i < n; ++i) {
        PathPoint p;
        p.set2DPosition(100.0 * i, kLineY);
        p.setHeight(500.0 + 10.0 * i);
        line->addPoint(p, true);
    }
    GeoObjectManager::instance()->addObject(line);
    return line;
}

// Objects live in the GeoObjectManager singleton, so the project is reset before and after each
// test; otherwise a line or point added by one test would still be there in the next. The
// application has to exist before any widget is constructed.
class ProfileSelektorTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        geotest::useDemoArea();
        objmgr_test::resetProject();
    }
    void TearDown() override { objmgr_test::resetProject(); }
};

TEST_F(ProfileSelektorTest, FormTextsAndDefaults) {
    WinProfileSelektor entry;
    EXPECT_EQ(entry.windowTitle(), "Pfadauswahl");
    EXPECT_EQ(entry.size(), QSize(644, 183));
    // Twelve colours plus the entry for no colour at position 0, so position 12 holds colour index
    // 11.
    EXPECT_EQ(entry.comboColor->count(), 13);
    EXPECT_EQ(entry.comboColor->itemText(12), "Helllila");
    EXPECT_EQ(entry.comboWidth->itemText(4), "5 Punkte");
    EXPECT_EQ(entry.comboMarker->itemText(2), "Kreis");
    EXPECT_EQ(entry.checkSteigung->text(), QString::fromUtf8("Steigungsprofil"));
    EXPECT_EQ(entry.textSteigMin->toolTip(), "Minimale Steigung in Steigungsprozenten");
    EXPECT_TRUE(entry.checkHoehen->isChecked());
    EXPECT_FALSE(entry.isShown());
    // With no colour chosen the entry counts as not shown, and colour() gives an invalid QColor
    // instead of some default.
    EXPECT_FALSE(entry.colour().isValid());
}

TEST_F(ProfileSelektorTest, BoxesFollowTheSeriesOfTheLineAndOnlyTheseAreDrawn) {
    // Heights only: the profile derives slopes, speeds and time stamps from
    // them; pulse, power and cadence stay absent.
    WinProfileSelektor entry;
    // Both boxes are set against what the line will offer, so the checks below show that setLine
    // overwrites earlier ticks: pulse must end unticked, and speed must follow the data.
    entry.checkPuls->setChecked(true);
    entry.checkSpeed->setChecked(false);
    entry.setLine(heightsOnlyLine(), 0.0);
    const ProfileData* data = entry.profileData();
    ASSERT_TRUE(data->hasHeights());
    EXPECT_EQ(entry.textName->text(), "Gratweg");
    // Slopes and speeds are derived, so their expected state is read from the profile itself; the
    // other four are fixed by the line having heights and nothing else.
    const struct {
        const QCheckBox* box;
        bool has;
    } boxes[] = {{entry.checkHoehen, true},
                 {entry.checkSteigung, data->hasSlopes()},
                 {entry.checkSpeed, data->hasSpeeds()},
                 {entry.checkPuls, false},
                 {entry.checkWatt, false},
                 {entry.checkRPM, false}};
    // A box must be enabled and ticked together: an offered series starts ticked, and an absent
    // one can't stay ticked behind a disabled box.
    for (const auto& b : boxes) {
        EXPECT_EQ(b.box->isEnabled(), b.has) << b.box->objectName().toStdString();
        EXPECT_EQ(b.box->isChecked(), b.has) << b.box->objectName().toStdString();
    }
    EXPECT_EQ(entry.selectedSeries(), data->getAvailableSeries());
    EXPECT_TRUE(entry.hasSeries(ProfileHeight, false));
    EXPECT_FALSE(entry.hasSeries(ProfilePulse | ProfilePower | ProfileCadence, false));
    // A series unticked by the user is not drawn.
    entry.checkSteigung->setChecked(false);
    EXPECT_FALSE(entry.hasSeries(ProfileSlope, false));

    // The array order is fixed: height, slope, speed, pulse, power, cadence. An entry adds its
    // curve for a series to the plot at that position.
    QCustomPlot plots[6];
    QCustomPlot* ptrs[6] = {&plots[0], &plots[1], &plots[2], &plots[3], &plots[4], &plots[5]};
    entry.setColourIndex(0);
    // The last argument asks for the slope fill, which is expected on the height curve.
    entry.attachCurves(ptrs, false, false, true);
    ASSERT_EQ(plots[0].graphCount(), 1);
    auto* curve = qobject_cast<ProfileCurve*>(plots[0].graph(0));
    ASSERT_NE(curve, nullptr);
    EXPECT_TRUE(curve->slopeFill());
    EXPECT_EQ(curve->name(), "Gratweg");
    EXPECT_EQ(curve->pen().color(), QColor(255, 0, 10));
    EXPECT_EQ(curve->data()->size(), data->getPointCount());
    // The last of five nodes lies at 4 * 100 m with height 500 + 4 * 10 = 540. Its key is 0.4
    // because the distance axis counts in kilometres while the line is given in metres.
    EXPECT_NEAR(curve->data()->at(curve->data()->size() - 1)->value, 540.0, 1e-9);
    EXPECT_NEAR(curve->data()->at(curve->data()->size() - 1)->key, 0.4, 1e-9);
    EXPECT_EQ(plots[1].graphCount(), 0);  // unticked
    EXPECT_EQ(plots[2].graphCount(), data->hasSpeeds() ? 1 : 0);
    for (int i = 3; i < 6; ++i) EXPECT_EQ(plots[i].graphCount(), 0);
    if (data->hasSpeeds()) {
        // The speed curve is not filled, whatever the flag.
        auto* speed = qobject_cast<ProfileCurve*>(plots[2].graph(0));
        ASSERT_NE(speed, nullptr);
        EXPECT_FALSE(speed->slopeFill());
    }

    // Without a line nothing is offered on either axis.
    WinProfileSelektor empty;
    EXPECT_EQ(empty.availableSeries(false), 0);
    EXPECT_EQ(empty.availableSeries(true), 0);
    EXPECT_EQ(empty.usableSeries(true), 0);
}

TEST_F(ProfileSelektorTest, ColourWidthAndMarkerChoices) {
    WinProfileSelektor entry;
    // The rows build on each other, as the entry keeps its state. The combo position is the colour
    // index plus one: 5 gives 6. The indices 12 and -2 lie outside -1 to 11 and leave 6 standing,
    // then -1 selects position 0.
    const struct { int set, combo; } colours[] = {{5, 6}, {12, 6}, {-2, 6}, {-1, 0}, {11, 12}, {0, 1}};
    for (const auto& c : colours) {
        entry.setColourIndex(c.set);
        EXPECT_EQ(entry.comboColor->currentIndex(), c.combo) << c.set;
    }
    // The last row of the table left colour 0 selected, which is this red.
    EXPECT_EQ(entry.colour(), QColor(255, 0, 10));
    entry.setColourIndex(11);
    EXPECT_EQ(entry.comboColor->currentText(), "Helllila");
    EXPECT_EQ(entry.colour(), QColor(255, 100, 255));
    EXPECT_EQ(entry.colourIndex(), 11);
    entry.setColourIndex(-1);
    EXPECT_EQ(entry.colourIndex(), -1);
    EXPECT_FALSE(entry.isShown());

    // Widths run from 1 to 5, and a value beyond either end shows the nearest one: 0 and -3 give
    // one point, 9 gives five.
    const struct {
        int set;
        const char* text;
    } widths[] = {{0, "1 Punkt"}, {-3, "1 Punkt"}, {3, "3 Punkte"}, {5, "5 Punkte"}, {9, "5 Punkte"}};
    for (const auto& w : widths) {
        entry.setCurveWidth(w.set);
        EXPECT_EQ(entry.comboWidth->currentText(), w.text) << w.set;
    }

    // A colour picked by the user is reported with its index.
    QSignalSpy changed(&entry, &WinProfileSelektor::sigColorChanged);
    entry.comboColor->setCurrentIndex(3);
    // QComboBox emits textActivated only when the user picks an item, not on setCurrentIndex, so
    // the test emits it itself. Position 3 is then reported as colour index 2.
    emit entry.comboColor->textActivated(entry.comboColor->currentText());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<WinProfileSelektor*>(), &entry);
    EXPECT_EQ(changed[0][1].toInt(), 2);
}

// Three of the four nodes are linked to a point object of a different draw type, which decides
// whether the label is missing, the object's name or its sign text.
TEST_F(ProfileSelektorTest, LabelsFromLinkedPointsAndNodeMarkers) {
    Path* line = heightsOnlyLine(4);
    const struct {
        int drawType;
        const char* name;
        const char* sign;  // null: no sign text
    } points[] = {{0, "Bild", "Bildtext"}, {2, "Hütte", "Schild"}, {1, "Quelle", "Brunnen"}};
    for (int k = 0; k < 3; ++k) {
        auto* poi = new POI(points[k].drawType, 0);
        poi->setName(QString::fromUtf8(points[k].name));
        if (points[k].sign) poi->setText(0, points[k].sign);
        GeoObjectManager::instance()->addObject(poi);
        // The link is stored as the id of the point object. With k + 1 the first node stays
        // unlinked, and the objects sit at 100, 200 and 300 m.
        line->point(k + 1)->setLinkId(poi->id());
    }
    WinProfileSelektor entry;
    entry.setLine(line, 0.0);
    entry.setColourIndex(2);
    entry.setCurveWidth(3);
    entry.setMarkerType(2);  // "Kreis"
    QCustomPlot plots[6];
    QCustomPlot* ptrs[6] = {&plots[0], &plots[1], &plots[2], &plots[3], &plots[4], &plots[5]};
    entry.attachCurves(ptrs, false, false, false);
    // Choosing a marker adds a second graph to the height plot: the curve comes first, the node
    // markers after it.
    ASSERT_EQ(plots[0].graphCount(), 2);
    auto* curve = qobject_cast<ProfileCurve*>(plots[0].graph(0));
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->labels().size(), 2);
    // The picture gives none, the marker its name, the text point its sign.
    EXPECT_EQ(curve->labels()[0].text, QString::fromUtf8("Hütte"));
    // Three links give two labels. The picture at 100 m is skipped, so the first label belongs to
    // the node at 200 m, which is 0.2 on the kilometre axis.
    EXPECT_NEAR(curve->labels()[0].x, 0.2, 1e-9);
    EXPECT_EQ(curve->labels()[1].text, "Brunnen");
    EXPECT_NEAR(curve->labels()[1].x, 0.3, 1e-9);

    const QCPGraph* nodes = plots[0].graph(1);
    // This graph draws no connecting line, just a hollow circle for each of the four nodes in the
    // colour of the entry.
    EXPECT_EQ(nodes->lineStyle(), QCPGraph::lsNone);
    EXPECT_EQ(nodes->scatterStyle().shape(), QCPScatterStyle::ssCircle);
    EXPECT_EQ(nodes->scatterStyle().size(), 9.0);
    EXPECT_EQ(nodes->scatterStyle().brush().style(), Qt::NoBrush);
    EXPECT_EQ(nodes->scatterStyle().pen().color(), QColor(0, 0, 255));
    EXPECT_EQ(nodes->data()->size(), 4);
    EXPECT_EQ(curve->pen().width(), 3);
    EXPECT_EQ(curve->pen().capStyle(), Qt::SquareCap);
    EXPECT_EQ(curve->pen().joinStyle(), Qt::BevelJoin);
}

}  // namespace
