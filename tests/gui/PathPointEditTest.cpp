// "Linienpunkte editieren": the point table of a line, driven as a line's
// property page drives it (the object manager's point reports relayed).
#include "gui/ObjectManager/WinPathPointEdit.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/ObjectManagerSupport.h"
#include "tests/support/GermanLocale.h"

#include <QCoreApplication>
#include <QLocale>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QScreen>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double kCm5 = 0.05;

// A point at a position of the 2D model (the demo area: Gauss-Krüger zone 3,
// origin 3500000 / 5400000, so (100, 200) is Rechts 3500100, Hoch 5400200).
PathPoint at(double x, double y) {
    PathPoint p;
    p.set2DPosition(x, y);
    return p;
}

class PathPointEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        geotest::useDemoArea();
        CoordManager::instance()->setDisplaySystem(csGK, 0);
        objmgr_test::resetProject();
        GeoObjectManager* gom = GeoObjectManager::instance();
        QObject::connect(gom, &GeoObjectManager::sigPathPointChanged, &table,
                         &WinPathPointEdit::slotUpdatePath);
        QObject::connect(gom, &GeoObjectManager::sigDeletingPath, &table,
                         &WinPathPointEdit::slotDeletingPath);
    }
    void TearDown() override {
        objmgr_test::resetProject();
        CoordManager::instance()->reset();
    }

    // A line named "Tour" in the project, its points at x = 0, 100, 200, ...
    // and y = 200 unless given.
    Path* line(std::vector<PathPoint> points = {}) {
        if (points.empty())
            for (int i = 0; i < 6; ++i) points.push_back(at(100.0 * i, 200.0));
        auto* path = new Path(Path::kLine);
        for (const PathPoint& p : points) path->addPoint(p, true);
        path->setName("Tour");
        GeoObjectManager::instance()->addObject(path);
        return path;
    }

    // The column headers joined with "|".
    std::string headers() const {
        QStringList out;
        for (int c = 0; c < table.tableWidget->columnCount(); ++c)
            out << table.tableWidget->horizontalHeaderItem(c)->text();
        return out.join('|').toStdString();
    }
    // One row's texts joined with "|".
    std::string row(int r) const {
        QStringList cells;
        for (int c = 0; c < table.tableWidget->columnCount(); ++c) {
            const QTableWidgetItem* item = table.tableWidget->item(r, c);
            cells << (item ? item->text() : QStringLiteral("<none>"));
        }
        return cells.join('|').toStdString();
    }
    QTableWidgetItem* cell(int r, int c) const { return table.tableWidget->item(r, c); }
    int steps() const { return objmgr_test::undoStack()->stack()->count(); }

    QApplication* app = test::ensureApplication();  // before the window
    WinPathPointEdit table;
};

TEST_F(PathPointEditTest, FormAndColumnsByTheValuesThePointsCarry) {
    EXPECT_EQ(table.windowTitle(), "Linienpunkte editieren");
    EXPECT_EQ(table.size(), QSize(258, 515));
    EXPECT_EQ(table.path(), nullptr);

    // No values: just the two coordinates, headed by the display system's labels.
    Path* plain = line({at(100, 200), at(150, 250)});
    table.setPath(plain);
    EXPECT_EQ(headers(), "Rechts: |Hoch:   ");
    EXPECT_EQ(row(0), "3500100|5400200");
    EXPECT_EQ(row(1), "3500150|5400250");
    EXPECT_EQ(table.column(WinPathPointEdit::kHeight), -1);

    // Heights on some points only: "---" for the others.
    PathPoint high = at(100, 200);
    high.setHeight(812.5);
    Path* some = line({high, at(150, 250)});
    table.setPath(some);
    EXPECT_EQ(headers(), "Rechts: |Hoch:   |Höhe");
    EXPECT_EQ(row(0), "3500100|5400200|812.5");
    EXPECT_EQ(row(1), "3500150|5400250|---");
    table.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return table.tableWidget->horizontalScrollBar()->maximum() == 0; }))
        << "the height column shows whole";
    table.hide();

    // Every kind of value, in the table's order, six significant digits.
    PathPoint full = at(100, 200);
    full.setHeight(1234.5678);
    full.setDateTime(QDateTime(QDate(2026, 8, 3), QTime(9, 5, 7)));
    full.setInclination(-7.25);
    full.setSpeed(12.0);
    full.setPulse(1.5e7);
    full.setWatt(0.000123456789);
    full.setRPM(88.0);
    PathPoint bare = at(150, 250);
    bare.setDateTime(QDateTime());
    table.setPath(line({full, bare}));
    EXPECT_EQ(headers(), "Rechts: |Hoch:   |Höhe|Zeit|Steigung|Geschwindigkeit|Puls|Leistung|Trittfrequenz");
    EXPECT_EQ(row(0), "3500100|5400200|1234.57|9:05:07, Montag, 3.8.2026|-7.25|12|1.5e+07|0.000123457|88");
    EXPECT_EQ(row(1), "3500150|5400250|---|---|---|---|---|---|---");
    // The window widens to its columns, as far as the screen allows: every
    // value shows whole, unscrolled.
    table.show();
    QTableWidget* t = table.tableWidget;
    const int screenWidth = table.screen()->availableGeometry().width();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return table.width() > 258 && (t->horizontalScrollBar()->maximum() == 0 || table.width() == screenWidth);
    })) << table.width();
    table.hide();

    // The coordinates of a built table can be typed over, the values cannot.
    EXPECT_TRUE(cell(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(cell(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(cell(0, 2)->flags(), Qt::ItemIsSelectable);
    EXPECT_EQ(cell(1, 3)->flags(), Qt::ItemIsSelectable);

    // The same line again rebuilds nothing unless forced; no line leaves the
    // table as it is.
    Path* current = table.path();
    current->point(0)->setHeight(1.0);
    table.setPath(current);
    EXPECT_EQ(cell(0, 2)->text().toStdString(), "1234.57");
    table.setPath(current, true);
    EXPECT_EQ(cell(0, 2)->text().toStdString(), "1");
    table.setPath(nullptr);
    EXPECT_EQ(table.path(), nullptr);
    EXPECT_EQ(table.tableWidget->rowCount(), 2);
}

TEST_F(PathPointEditTest, LockedLineKeepsItsCoordinatesUntilUnlocked) {
    PathPoint high = at(150, 250);
    high.setHeight(400.0);
    Path* tour = line({at(100, 200), high});
    tour->setLocked(true);
    table.setPath(tour);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(cell(r, c)->flags(), Qt::ItemIsSelectable) << r << c;

    tour->setLocked(false);
    table.updateEditable();
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(cell(r, c)->flags(), Qt::ItemIsEditable | Qt::ItemIsEnabled) << r << c;
    tour->setLocked(true);
    table.updateEditable();
    EXPECT_EQ(cell(1, 1)->flags(), Qt::ItemIsSelectable);

    // A new row's value cells are editable, but the locked line takes no edit.
    high.set2DPosition(300, 200);
    tour->addPoint(high);
    ASSERT_EQ(table.tableWidget->rowCount(), 3);
    ASSERT_TRUE(cell(2, 2)->flags() & Qt::ItemIsEditable);
    cell(2, 2)->setText("500");
    EXPECT_EQ(tour->point(2)->height(), 400.0);
    EXPECT_EQ(cell(2, 2)->text().toStdString(), "400");
    EXPECT_EQ(steps(), 0);
}

TEST_F(PathPointEditTest, TypedCoordinatesMoveThePointAsOneStepPerPoint) {
    Path* tour = line();
    table.setPath(tour);
    QSignalSpy views(&table, &WinPathPointEdit::sigUpdateView);

    // Texts that do not read as coordinates come back and change nothing.
    for (const char* bad : {"abc", "", "99999999999"}) {
        cell(1, 0)->setText(bad);
        EXPECT_EQ(row(1), "3500100|5400200") << bad;
        EXPECT_EQ(steps(), 0) << bad;
    }
    EXPECT_EQ(views.count(), 0);

    // The display's grid and the 2D model differ by centimetres on the way
    // through WGS84 (two datum shifts); positions are compared to 5 cm.
    cell(1, 0)->setText("3500150");
    EXPECT_NEAR(tour->pointPosition(1).x, 150.0, kCm5);
    EXPECT_NEAR(tour->pointPosition(1).y, 200.0, kCm5);
    EXPECT_EQ(row(1), "3500150|5400200");
    ASSERT_EQ(steps(), 1);
    EXPECT_EQ(objmgr_test::undoStack()->stack()->command(0)->text().toStdString(),
              "Tour: Punktposition verändert");
    EXPECT_EQ(views.count(), 1);

    // The second coordinate of the same point joins that step.
    cell(1, 1)->setText("5400260.5");
    EXPECT_NEAR(tour->pointPosition(1).x, 150.0, kCm5);
    EXPECT_NEAR(tour->pointPosition(1).y, 260.5, kCm5);
    EXPECT_EQ(steps(), 1);

    // One undo takes both back.
    objmgr_test::undoStack()->undo();
    table.setPath(tour, true);
    EXPECT_NEAR(tour->pointPosition(1).x, 100.0, kCm5);
    EXPECT_NEAR(tour->pointPosition(1).y, 200.0, kCm5);
    EXPECT_EQ(row(1), "3500100|5400200");

    // Another point is another step.
    cell(1, 0)->setText("3500110");
    cell(2, 0)->setText("3500210");
    EXPECT_EQ(steps(), 2);
    EXPECT_NEAR(tour->pointPosition(2).x, 210.0, kCm5);
}

TEST_F(PathPointEditTest, ValuesOfNewRowsAreReadBackInTheirShownForm) {
    PathPoint timed = at(150, 250);
    timed.setHeight(455.5);
    timed.setDateTime(QDateTime(QDate(2026, 8, 3), QTime(9, 5, 7), Qt::UTC));
    Path* tour = line({at(100, 200), timed});
    table.setPath(tour);
    EXPECT_EQ(row(0), "3500100|5400200|---|---");
    timed.set2DPosition(200.4, 199.7);  // shown rounded to metres
    tour->addPoint(timed);              // reported with -1: the table grows by a row
    ASSERT_EQ(table.tableWidget->rowCount(), 3);
    EXPECT_EQ(row(2), "3500200|5400200|455.5|9:05:07, Montag, 3.8.2026");

    cell(2, 2)->setText("1e3x");
    EXPECT_EQ(cell(2, 2)->text().toStdString(), "455.5");
    cell(2, 2)->setText("nan");
    EXPECT_EQ(cell(2, 2)->text().toStdString(), "455.5");
    cell(2, 3)->setText("9:05:07 Montag 3.8.2026");
    EXPECT_EQ(cell(2, 3)->text().toStdString(), "9:05:07, Montag, 3.8.2026");

    cell(2, 2)->setText("812.25");
    cell(2, 3)->setText("23:59:01, Freitag, 31.12.2027");
    EXPECT_EQ(tour->point(2)->height(), 812.25);
    EXPECT_EQ(tour->point(2)->getDateTime(), QDateTime(QDate(2027, 12, 31), QTime(23, 59, 1), Qt::UTC));
    EXPECT_EQ(row(2), "3500200|5400200|812.25|23:59:01, Freitag, 31.12.2027");
    // The value edits are moves of the point to where it is, not to its
    // rounded texts; one step.
    EXPECT_NEAR(tour->pointPosition(2).x, 200.4, 1e-6);
    EXPECT_NEAR(tour->pointPosition(2).y, 199.7, 1e-6);
    ASSERT_EQ(steps(), 1);
    objmgr_test::undoStack()->undo();
    EXPECT_EQ(tour->point(2)->height(), 455.5);
    EXPECT_EQ(tour->point(2)->getDateTime(), timed.getDateTime());
}

TEST_F(PathPointEditTest, SelectedRowsMarkTheirPoints) {
    Path* tour = line();
    table.setPath(tour);
    tour->setSelectedPoint(0, true);
    tour->setSelectedPoint(5, false);
    QSignalSpy views(&table, &WinPathPointEdit::sigUpdateView);

    // Rows 0 and 5 show the marks; a drag over rows 2 to 4 replaces them.
    ASSERT_EQ(table.tableWidget->selectedRanges().size(), 2);
    QAbstractItemModel* model = table.tableWidget->model();
    table.tableWidget->selectionModel()->select(QItemSelection(model->index(2, 0), model->index(4, 1)),
                                                QItemSelectionModel::ClearAndSelect);
    std::vector<int> marked;
    for (int i = 0; i < tour->pointCount(); ++i)
        if (tour->point(i)->isMarked()) marked.push_back(i);
    EXPECT_EQ(marked, std::vector<int>({2, 3, 4}));
    EXPECT_EQ(tour->selectedPoint(), 4);
    EXPECT_GE(views.count(), 1);
    // The table keeps the rows the user chose.
    const QList<QTableWidgetSelectionRange> ranges = table.tableWidget->selectedRanges();
    ASSERT_EQ(ranges.size(), 1);
    EXPECT_EQ(ranges[0].topRow(), 2);
    EXPECT_EQ(ranges[0].bottomRow(), 4);

    // Points marked elsewhere (the map) select their rows.
    tour->setSelectedPoint(1, true);
    ASSERT_EQ(table.tableWidget->selectedRanges().size(), 1);
    EXPECT_EQ(table.tableWidget->selectedRanges()[0].topRow(), 1);
    EXPECT_EQ(table.tableWidget->selectedRanges()[0].bottomRow(), 1);
    EXPECT_EQ(tour->selectedPoint(), 1);
}

TEST_F(PathPointEditTest, RefreshesFollowTheLine) {
    Path* tour = line();
    table.setPath(tour);

    // Points removed in a batch and reported with -1: as many rows as points.
    tour->removePointNoUpdate(4);
    tour->removePointNoUpdate(1);
    tour->pointsChanged();
    ASSERT_EQ(table.tableWidget->rowCount(), 4);
    const char* xs[] = {"3500000", "3500200", "3500300", "3500500"};
    for (int r = 0; r < 4; ++r) EXPECT_EQ(row(r), std::string(xs[r]) + "|5400200") << r;

    // A report about a point the line does not have changes nothing.
    table.slotUpdatePath(17);
    EXPECT_EQ(table.tableWidget->rowCount(), 4);

    // A changed display system rewrites every coordinate; the headers stay
    // until the next build.
    // Oracle: cs2cs from Gauss-Krüger zone 3 on DHDN
    // (+towgs84=582,105,414,1.04,0.35,-3.08,8.3) to WGS84: Rechts 3500200,
    // 3500300, 3500500 at Hoch 5400200 are 9.001695601, 9.003055168 and
    // 9.005774301 east, 48.73933968 .. 48.73933953 north.
    CoordManager::instance()->setDisplaySystem(csGEO, 2);
    table.slotOptionsChanged();
    EXPECT_EQ(row(1), "9.001696°|48.739340°");
    EXPECT_EQ(row(2), "9.003055°|48.739340°");
    EXPECT_EQ(row(3), "9.005774°|48.739340°");
    EXPECT_EQ(headers(), "Rechts: |Hoch:   ");
    table.setPath(tour, true);
    EXPECT_EQ(headers(), "Länge:  |Breite: ");

    // The line being deleted is dropped; its rows stay until the next line.
    GeoObjectManager::instance()->notifyDeletingPath(tour);
    EXPECT_EQ(table.path(), nullptr);
    tour->removePoint(0);
    EXPECT_EQ(table.tableWidget->rowCount(), 4);

    QSignalSpy closed(&table, &WinPathPointEdit::sigWidgetClosed);
    table.show();
    EXPECT_TRUE(table.close());
    EXPECT_EQ(closed.count(), 1);
}

// The time column's text, written and read back with German day names
// whatever the program's locale. Oracle: hand-written texts.
TEST(PathPointTimeText, RoundTripInBothLocales) {
    struct Case {
        QDateTime time;
        const char* text;
    };
    const Case cases[] = {
        {QDateTime(QDate(2026, 8, 3), QTime(9, 5, 7)), "9:05:07, Montag, 3.8.2026"},
        {QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)), "23:59:59, Donnerstag, 31.12.2026"},
        {QDateTime(QDate(2024, 2, 29), QTime(0, 0, 0)), "0:00:00, Donnerstag, 29.2.2024"},
        {QDateTime(QDate(2000, 1, 2), QTime(12, 30, 0)), "12:30:00, Sonntag, 2.1.2000"},
        {QDateTime(QDate(2025, 3, 15), QTime(7, 8, 9)), "7:08:09, Samstag, 15.3.2025"},
    };
    // Accepted variants and texts that are no time of that form.
    const std::pair<const char*, std::optional<QDateTime>> read[] = {
        {" 9:05:07 ,montag,  03.08.2026 ", QDateTime(QDate(2026, 8, 3), QTime(9, 5, 7))},
        {"9:05:07, 3.8.2026", QDateTime(QDate(2026, 8, 3), QTime(9, 5, 7))},
        {"9:05:07, Dienstag, 3.8.2026", QDateTime(QDate(2026, 8, 3), QTime(9, 5, 7))},
        {"", std::nullopt},
        {"9:05:07", std::nullopt},
        {"9:05, Montag, 3.8.2026", std::nullopt},
        {"24:00:00, Montag, 3.8.2026", std::nullopt},
        {"9:60:07, Montag, 3.8.2026", std::nullopt},
        {"9:05:07, Monday, 3.8.2026", std::nullopt},
        {"9:05:07, Montag, 29.2.2026", std::nullopt},
        {"9:05:07, Montag, 3.8.26", std::nullopt},
        {"9:05:07, Montag, Montag, 3.8.2026", std::nullopt},
        {"Mon Aug 3 09:05:07 2026", std::nullopt},
        {"-9:05:07, Montag, 3.8.2026", std::nullopt},
    };
    auto check = [&](const char* where) {
        for (const Case& c : cases) {
            EXPECT_EQ(PathPoint::timeText(c.time), QString::fromUtf8(c.text)) << where;
            EXPECT_EQ(PathPoint::timeFromText(QString::fromUtf8(c.text)), c.time) << where << c.text;
        }
        for (const auto& [text, expected] : read) {
            const QDateTime t = PathPoint::timeFromText(QString::fromUtf8(text));
            if (expected)
                EXPECT_EQ(t, *expected) << where << text;
            else
                EXPECT_FALSE(t.isValid()) << where << text;
        }
        // The result keeps the kind of time it replaces.
        const QDateTime utc = PathPoint::timeFromText("9:05:07, Montag, 3.8.2026",
                                                      QDateTime(QDate(2020, 1, 1), QTime(), Qt::UTC));
        EXPECT_EQ(utc, QDateTime(QDate(2026, 8, 3), QTime(9, 5, 7), Qt::UTC)) << where;
        EXPECT_EQ(PathPoint::timeText(QDateTime()), QString()) << where;
    };

    const QLocale before;
    QLocale::setDefault(QLocale::c());
    check("C");
    {
        test::GermanLocale german;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        check("de_DE");
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    check("en_US");
    QLocale::setDefault(before);
}

}  // namespace
