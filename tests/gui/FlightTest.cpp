// The flight along a line: FlightManager's steps with a fake 3D view and a
// fake clock, and the dialog's controls around it.
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/ViewHooks.h"
#include "coords/CoordManager.h"
#include "gui/KorvanGUI/FlightManager.h"
#include "gui/KorvanGUI/WinPathFlight.h"
#include "render/Camera.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include <cmath>
#include <functional>
#include <initializer_list>

namespace {

class FakeFlightView : public FlightView {
public:
    Camera* camera() override { return withCamera ? &cam : nullptr; }
    double terrainHeightAt2D(const P2D&) override { return lineGround; }
    double terrainHeightAt3D(const P2D&) override { return eyeGround; }
    void cameraChanged(const Camera& c) override {
        ++cameraReports;
        reported = c;
    }
    void updateView() override { ++updates; }

    Camera cam{P3D(-1000.0, 0.0, 500.0), P3D(0.0, 0.0, 0.0), V3D(0.0, 0.0, 1.0), 45.0, 45.0, 800.0, 600.0};
    bool withCamera = true;
    double lineGround = 0.0;
    double eyeGround = 0.0;
    int cameraReports = 0;
    int updates = 0;
    Camera reported;
};

class Flight : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        geotest::useDemoArea();
        gom()->clear();
        auto view = std::make_unique<FakeFlightView>();
        fake = view.get();
        manager()->setView(std::move(view));
        manager()->setClock([this] { return clock; });
        manager()->setActive(false);
        manager()->doCameraFlight(nullptr);  // clears the started flag
        manager()->setSpeed(7);
        manager()->setHeight(23);
        manager()->setConstantHeight(false);
        manager()->setEndless(false);
        manager()->setLine(nullptr);
    }
    void TearDown() override {
        manager()->setActive(false);
        manager()->doCameraFlight(nullptr);
        manager()->setLine(nullptr);
        manager()->setView(nullptr);
        manager()->setClock({});
        gom()->clear();
    }

    static FlightManager* manager() { return FlightManager::instance(); }
    static GeoObjectManager* gom() { return GeoObjectManager::instance(); }

    // A line through the points (2D map positions), added to the project.
    static Path* addLine(const QString& name, std::initializer_list<P2D> points) {
        auto* path = new Path();
        path->setName(name);
        for (const P2D& p : points) {
            PathPoint point;
            point.set2DPosition(p.x, p.y);
            path->addPoint(point, true);
        }
        gom()->addObject(path);
        return path;
    }

    // Starts a flight on the line at its first point.
    void fly(Path* path) {
        manager()->setLine(path);
        manager()->setPositionPercent(0);
        manager()->setActive(true);
    }
    // Stops the flight, lets an idle tick clear it and starts it again at the
    // line's start, with the first tick (which measures no time) done.
    void restart(Path* path) {
        manager()->setActive(false);
        tick();
        fly(path);
        tick();
    }
    void tick(int ms = 0) {
        clock = clock.addMSecs(ms);
        manager()->doCameraFlight(manager()->line());
    }

    FakeFlightView* fake = nullptr;
    QTime clock{10, 0};
};

TEST_F(Flight, FirstTickMeasuresNoTimeThenTheCameraFollowsTheLine) {
    Path* path = addLine("Lang", {P2D(0, 0), P2D(10000, 0)});
    fake->lineGround = 100.0;
    fake->eyeGround = 40.0;
    fly(path);
    QSignalSpy position(manager(), &FlightManager::sigSetPosition);

    tick();
    EXPECT_DOUBLE_EQ(manager()->distance(), 0.0);
    EXPECT_EQ(fake->cameraReports, 0);
    EXPECT_EQ(fake->cam.EyePos, P3D(-1000.0, 0.0, 500.0));
    EXPECT_EQ(position.count(), 0);
    EXPECT_EQ(fake->updates, 1);

    // Speed 7: (7 / 100 * 59 + 1) * 20 = 102.6 units/s; 50 ms give 5.13.
    tick(50);
    EXPECT_NEAR(manager()->distance(), 5.13, 1e-9);
    // The line point goes from the 2D map through geographic coordinates to
    // the 3D model: the way there and back in one zone costs about 1 cm.
    constexpr double kRoundTrip = 0.02;
    const P3D c = manager()->linePoint();
    EXPECT_NEAR(c.x, 5.13, kRoundTrip);
    EXPECT_NEAR(c.y, 0.0, kRoundTrip);
    EXPECT_DOUBLE_EQ(c.z, 100.0);
    // Worked by hand: n = (1005.13, 0, -400) / |...| = (0.92913, 0, -0.36975);
    // eye = C - 1200 n at ground 40 + (23 + 20) * 10; point of interest = eye
    // + n + half the old view vector (1000, 0, -500).
    EXPECT_NEAR(fake->cam.EyePos.x, -1109.825201511, kRoundTrip);
    EXPECT_NEAR(fake->cam.EyePos.y, 0.0, kRoundTrip);
    EXPECT_NEAR(fake->cam.EyePos.z, 470.0, 1e-9);
    EXPECT_NEAR(fake->cam.Poi.x, -608.896072176, kRoundTrip);
    EXPECT_NEAR(fake->cam.Poi.z, 219.630245109, kRoundTrip);
    EXPECT_EQ(fake->cam.up, V3D(0.0, 0.0, 1.0));
    EXPECT_EQ(fake->cameraReports, 1);
    EXPECT_EQ(fake->reported.EyePos, fake->cam.EyePos);
    ASSERT_EQ(position.count(), 1);
    EXPECT_EQ(position.at(0).at(0).toInt(), 0);
    EXPECT_EQ(fake->updates, 2);
}

TEST_F(Flight, ElapsedTimeIsLimitedAndMidnightCountsAsTenMilliseconds) {
    Path* path = addLine("Lang", {P2D(0, 0), P2D(100000, 0)});
    const struct {
        QTime last;
        int ms;
        int speed;
        double advance;
    } cases[] = {
        {QTime(10, 0), 3000, 7, 102.6},          // a stall counts as one second
        {QTime(10, 0), 1000, 99, 1188.2},        // (0.99 * 59 + 1) * 20
        {QTime(23, 59, 59, 990), 30, 7, 1.026},  // past midnight: 10 ms
        // At speed 0 a 10 ms tick of a mouse flight still moves 0.2 units.
        {QTime(10, 0), 10, 0, 0.2},
    };
    for (const auto& c : cases) {
        clock = c.last;
        manager()->setSpeed(c.speed);
        restart(path);
        tick(c.ms);
        EXPECT_NEAR(manager()->distance(), c.advance, 1e-9) << c.ms << " ms at speed " << c.speed;
    }

    // Ten short ticks at speed 0 add up instead of being cut away one by one.
    for (int i = 0; i < 9; ++i) tick(10);
    EXPECT_NEAR(manager()->distance(), 2.0, 1e-9);
}

TEST_F(Flight, ConstantHeightKeepsTheBaseAltitudeUnlessTheGroundIsHigher) {
    Path* path = addLine("Lang", {P2D(0, 0), P2D(100000, 0)});
    // Height value 23: 0.6 * (23 + 30) * 50 = 1590, h = (23 + 20) * 10 = 430.
    const struct {
        bool constant;
        double ground;
        double eyeZ;
    } cases[] = {
        {true, 0.0, 1590.0}, {true, 1000.0, 1590.0},  {true, 2000.0, 2430.0},
        {false, 0.0, 430.0}, {false, 2000.0, 2430.0},
    };
    const Camera start = fake->cam;
    for (const auto& c : cases) {
        manager()->setConstantHeight(c.constant);
        fake->eyeGround = c.ground;
        fake->cam = start;
        restart(path);
        tick(50);
        EXPECT_NEAR(fake->cam.EyePos.z, c.eyeZ, 1e-9) << c.constant << " over " << c.ground;
        // The look-back distance, 1900 with constant height and 1200 without,
        // along the unit vector from the old eye (-1000, 0, 500) down to the
        // line point (5.13, 0, 0): its horizontal part is 1005.13 / 1122.63.
        const P3D line = manager()->linePoint();
        EXPECT_NEAR(line.x - fake->cam.EyePos.x,
                    (c.constant ? 1900.0 : 1200.0) * 1005.13 / std::hypot(1005.13, 500.0), 0.02);
    }
}

TEST_F(Flight, EndlessFlightWrapsToTheStartWithoutMovingTheCamera) {
    Path* path = addLine("Kurz", {P2D(0, 0), P2D(60, 0), P2D(60, 40)});  // 100 long
    manager()->setEndless(true);
    fly(path);
    manager()->setPositionPercent(99);
    QSignalSpy position(manager(), &FlightManager::sigSetPosition);
    QSignalSpy ended(manager(), &FlightManager::sigDeactivateFlight);
    tick();
    tick(50);  // 99 + 5.13 is past the end
    EXPECT_DOUBLE_EQ(manager()->distance(), 0.0);
    ASSERT_EQ(position.count(), 1);
    EXPECT_EQ(position.at(0).at(0).toInt(), 0);
    EXPECT_EQ(ended.count(), 0);
    EXPECT_EQ(fake->cameraReports, 0);
    EXPECT_EQ(fake->updates, 2);

    // From the start again, on the second segment after 62.2 units.
    tick(606);  // 0.606 * 102.6 = 62.1756
    EXPECT_NEAR(manager()->linePoint().x, 60.0, 0.02);
    EXPECT_NEAR(manager()->linePoint().y, 2.1756, 0.02);
    EXPECT_EQ(position.last().at(0).toInt(), 62);
}

TEST_F(Flight, LinesThatCannotBeFlownLeaveEverythingAlone) {
    Path* single = addLine("Punkt", {P2D(10, 10)});
    fly(single);
    for (int ms : {0, 50, 500}) tick(ms);
    EXPECT_FALSE(manager()->isStarted());
    EXPECT_EQ(fake->cameraReports, 0);
    EXPECT_EQ(fake->updates, 0);

    // A line of length 0 has ended before it began (and divides by nothing).
    QSignalSpy ended(manager(), &FlightManager::sigDeactivateFlight);
    QSignalSpy position(manager(), &FlightManager::sigSetPosition);
    fly(addLine("Stelle", {P2D(10, 10), P2D(10, 10)}));
    tick();
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(position.count(), 0);
    EXPECT_EQ(fake->cameraReports, 0);

    // A deleted line is no longer the manager's.
    Path* path = addLine("Weg", {P2D(0, 0), P2D(1000, 0)});
    fly(path);
    tick();
    delete gom()->removeObject(path);
    EXPECT_EQ(manager()->line(), nullptr);
    tick(50);
    EXPECT_EQ(fake->cameraReports, 0);
}

class FlightDialog : public Flight {
protected:
    void SetUp() override {
        Flight::SetUp();
        path = addLine("Weg", {P2D(0, 0), P2D(10000, 0)});
        short_ = addLine("Kurz", {P2D(0, 0), P2D(333, 0)});
        dialog = std::make_unique<WinPathFlight>();
        dialog->slotPathChanged(0);
        manager()->setPositionPercent(0);
    }
    void TearDown() override {
        dialog.reset();
        Flight::TearDown();
    }

    Path* path = nullptr;
    Path* short_ = nullptr;
    std::unique_ptr<WinPathFlight> dialog;
};

TEST_F(FlightDialog, ListsTheProjectsLinesAndPrefersASelectedOne) {
    ASSERT_EQ(dialog->comboPath->count(), 2);
    EXPECT_EQ(dialog->comboPath->itemText(0), "Weg");
    EXPECT_EQ(dialog->comboPath->itemText(1), "Kurz");
    EXPECT_EQ(dialog->chosenLine(), path);

    short_->setSelected(true);
    dialog->fillLineList(true);
    EXPECT_EQ(dialog->comboPath->currentText(), "Kurz");
    EXPECT_EQ(dialog->chosenLine(), short_);
    EXPECT_EQ(manager()->line(), short_);
    short_->setSelected(false);

    // Without preferring the selection the current choice stays.
    path->setSelected(true);
    dialog->slotPathListChanged();
    EXPECT_EQ(dialog->chosenLine(), short_);
    path->setSelected(false);
}

TEST_F(FlightDialog, OpensBesideItsParentWithTheSelectedLine) {
    QWidget parent;
    parent.move(100, 200);
    WinPathFlight beside(&parent, Qt::Dialog);
    short_->setSelected(true);
    beside.showAtParent();
    EXPECT_TRUE(beside.isVisible());
    EXPECT_EQ(beside.pos(), QPoint(110, 209));
    EXPECT_EQ(beside.comboPath->currentText(), "Kurz");
    EXPECT_EQ(beside.chosenLine(), short_);
    short_->setSelected(false);
}

TEST_F(FlightDialog, TheEndOfTheLineStopsTheFlight) {
    dialog->comboPath->setCurrentIndex(1);
    dialog->slotPathChanged(1);
    dialog->flyButton->click();
    ASSERT_TRUE(manager()->isActive());
    EXPECT_FALSE(dialog->comboPath->isEnabled());
    EXPECT_EQ(manager()->line(), short_);

    dialog->positionSlider->setValue(99);
    EXPECT_NEAR(manager()->distance(), 329.67, 1e-9);
    tick();
    tick(50);  // 329.67 + 5.13 is past 333
    EXPECT_FALSE(dialog->flyButton->isChecked());
    EXPECT_FALSE(manager()->isActive());
    EXPECT_EQ(dialog->positionSlider->value(), 0);
    EXPECT_DOUBLE_EQ(manager()->distance(), 0.0);
    EXPECT_TRUE(dialog->comboPath->isEnabled());
    tick(50);
    EXPECT_FALSE(manager()->isStarted());
}

TEST_F(FlightDialog, ThePositionSliderFollowsTheFlightInWholePercent) {
    dialog->flyButton->click();
    tick();
    tick(1000);  // 102.6 of 10000: 1 %
    EXPECT_EQ(dialog->positionSlider->value(), 1);
    // The slider's change set the position back to exactly 1 %.
    EXPECT_DOUBLE_EQ(manager()->distance(), 100.0);

    // Moving the slider by hand jumps there.
    dialog->positionSlider->setValue(50);
    EXPECT_DOUBLE_EQ(manager()->distance(), 5000.0);
    tick(50);
    EXPECT_NEAR(manager()->linePoint().x, 5005.13, 0.02);
    EXPECT_EQ(dialog->positionSlider->value(), 50);

    // On a 333 long line at speed 0, 1 % is 3.33: a short tick stays at 1 %
    // instead of falling back to the start.
    dialog->slotDeactivateFlight();
    dialog->comboPath->setCurrentIndex(1);
    dialog->slotPathChanged(1);
    dialog->speedSlider->setValue(0);
    dialog->flyButton->click();
    dialog->positionSlider->setValue(1);
    tick();
    tick(10);
    EXPECT_NEAR(manager()->distance(), 3.53, 1e-9);
    EXPECT_EQ(dialog->positionSlider->value(), 1);
}

TEST_F(FlightDialog, ControlsSetTheManager) {
    dialog->heightSlider->setValue(40);
    dialog->cbConstantHeight->setChecked(true);
    dialog->cbContinue->setChecked(true);
    EXPECT_EQ(manager()->height(), 40);
    EXPECT_DOUBLE_EQ(manager()->baseAltitude(), 3500.0);
    EXPECT_DOUBLE_EQ(manager()->heightAboveGround(), 600.0);
    EXPECT_TRUE(manager()->constantHeight());
    EXPECT_TRUE(manager()->endless());
    dialog->cbConstantHeight->setChecked(false);
    EXPECT_FALSE(manager()->constantHeight());

    // Hiding the dialog stops the flight and reports it.
    QSignalSpy closed(dialog.get(), &WinPathFlight::sigClosed);
    dialog->show();
    dialog->flyButton->click();
    ASSERT_TRUE(manager()->isActive());
    dialog->hide();
    EXPECT_FALSE(manager()->isActive());
    EXPECT_FALSE(dialog->flyButton->isChecked());
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(Flight, StartingWithoutAnyLineDoesNothing) {
    WinPathFlight dialog;
    EXPECT_EQ(dialog.comboPath->count(), 0);
    EXPECT_EQ(dialog.chosenLine(), nullptr);
    dialog.flyButton->click();
    EXPECT_FALSE(manager()->isActive());
    EXPECT_EQ(manager()->line(), nullptr);
    EXPECT_TRUE(dialog.comboPath->isEnabled());
    tick();
    tick(50);
    EXPECT_EQ(fake->updates, 0);
}

}  // namespace

namespace {

// The program's seam without a 3D view: no camera; heights through the view
// hook, a 3D model position first brought to the 2D map. The 3D origin lies
// 1000 east and 2000 north of the 2D one, so map = model + (1000, 2000).
TEST(FlightViewOfTheProgram, AsksTheViewHookInMapCoordinates) {
    geotest::useDemoArea();
    CoordManager* cm = CoordManager::instance();
    cm->origin3D = P2D(geotest::kWest + 1000.0, geotest::kSouth + 2000.0);
    ViewHooks::current().map2DTo3DPoint = [](const P2D& p) { return P3D(0.0, 0.0, p.x + p.y / 10000.0); };
    const std::unique_ptr<FlightView> view = makeGlidoraFlightView();
    EXPECT_EQ(view->camera(), nullptr);
    EXPECT_DOUBLE_EQ(view->terrainHeightAt2D(P2D(300.0, 5000.0)), 300.5);
    EXPECT_NEAR(view->terrainHeightAt3D(P2D(300.0, 5000.0)), 1300.7, 0.02);
    ViewHooks::current().map2DTo3DPoint = nullptr;
    EXPECT_DOUBLE_EQ(view->terrainHeightAt2D(P2D(300.0, 5000.0)), 0.0);
    view->updateView();  // no view: nothing to do
    geotest::useDemoArea();
}

}  // namespace
