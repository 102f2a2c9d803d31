// The sun position panel: its start values, edits and init text, the sun
// position of a date and time, and where the panel writes it.
#include "gui/Views/WSunlight.h"
#include "render/DispOpenGL.h"
#include "render/Light.h"
#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <string>

namespace {

class FakeSunView : public SunLightView {
public:
    DispManager* display() override { return &disp; }
    void updateView() override { ++updates; }

    DispOpenGL disp;
    int updates = 0;
};

class Sunlight : public ::testing::Test {
protected:
    void SetUp() override {
        auto view = std::make_unique<FakeSunView>();
        fake = view.get();
        fake->disp.setSunLight(&sun);
        panel.buildUi(std::move(view), &light);
    }

    QLineEdit* edit(const char* name) const { return panel.findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QScrollBar* bar(const char* name) const {
        return panel.findChild<QScrollBar*>(QString::fromLatin1(name));
    }
    // Types the text into the field and presses Return.
    void enter(const char* field, const QString& text) {
        QLineEdit* e = edit(field);
        e->setText(text);
        QTest::keyClick(e, Qt::Key_Return);
    }

    QApplication* app = test::ensureApplication();  // before the panel
    GLOmniLight sun;
    QDateTime light{QDate(QDate::currentDate().year(), 3, 21), QTime(15, 0)};
    WSunlight panel;
    FakeSunView* fake = nullptr;
};

// Positions worked out with python3 (math.sin/cos, pi = 3.141592654) from the
// formula: a = ((h * 60 + m) / 1440 + 1 - 0.023333333333333334) * 2 pi;
// d = whole days since 21 March 12:00 (of the year before for earlier dates),
// n = days of the year; e = (90 - (sin(d / (n + 0.25) * 2 pi) * 23.5 + 49)) /
// 360 * 2 pi; x = 1e13 sin a, y = 1e13 sin e cos a - 423908435.77787197,
// z = -1e13 cos e cos a.
TEST_F(Sunlight, PositionFollowsDateAndTimeOfDay) {
    const struct {
        QDateTime when;
        double x, y, z;
    } cases[] = {
        // d = 92, n = 365
        {QDateTime(QDate(2026, 6, 21), QTime(12, 0)), 1460830273639.3091, -2975493812683.9712,
         9434772598025.6426},
        // 1 March counts from 21 March of the year before: d = 346, n = 366
        {QDateTime(QDate(2024, 3, 1), QTime(12, 0)), 1460830273639.3091, -7466628403291.5176,
         6490128300165.9424},
        // d = 345, n = 365
        {QDateTime(QDate(2023, 3, 1), QTime(12, 0)), 1460830273639.3091, -7469008079344.6982,
         6487389721118.0098},
        // four hours before the reference: d = 0, not -1
        {QDateTime(QDate(2025, 3, 21), QTime(8, 0)), 9297764854926.127, -2415538281069.9116,
         2778271273579.4126},
        // d = 364: the evening before the reference
        {QDateTime(QDate(2025, 3, 20), QTime(23, 59)), -1503981375101.5337, 6551089526527.6729,
         -7403763349462.292},
        // d = 278
        {QDateTime(QDate(2025, 12, 24), QTime(18, 30)), -9998766325041.7988, -142128058751.17566,
         67763640645.532684},
    };
    for (const auto& c : cases) {
        const SunPosition p = computeSunPosition(c.when);
        const std::string at = c.when.toString(Qt::ISODate).toStdString();
        EXPECT_NEAR(p.x, c.x, 1.0) << at;
        EXPECT_NEAR(p.y, c.y, 1.0) << at;
        EXPECT_NEAR(p.z, c.z, 1.0) << at;
    }
}

TEST_F(Sunlight, StartsAtMidsummerNoonWithoutRedrawing) {
    const int year = QDate::currentDate().year();
    EXPECT_EQ(light, QDateTime(QDate(year, 6, 21), QTime(12, 0)));
    EXPECT_EQ(edit("editMonth")->text(), "6");
    EXPECT_EQ(edit("editDay")->text(), "21");
    EXPECT_EQ(edit("editHour")->text(), "12");
    EXPECT_EQ(edit("editMinute")->text(), "0");
    EXPECT_EQ(bar("SD")->value(), QDate::isLeapYear(year) ? 173 : 172);
    EXPECT_EQ(bar("SD")->maximum(), QDate::isLeapYear(year) ? 366 : 365);
    EXPECT_EQ(bar("ST")->value(), 720);
    EXPECT_EQ(bar("ST")->maximum(), 1439);
    EXPECT_EQ(panel.initString(), "6 21 12 0");
    EXPECT_EQ(fake->updates, 0);
}

TEST_F(Sunlight, TheSunLightIsLookedUpThroughTheDisplayOnEveryRefresh) {
    light = QDateTime(QDate(2026, 6, 21), QTime(12, 0));
    panel.updateDisplay(true);
    EXPECT_FLOAT_EQ(sun.position[0], static_cast<float>(1460830273639.3091));
    EXPECT_FLOAT_EQ(sun.position[1], static_cast<float>(-2975493812683.9712));
    EXPECT_FLOAT_EQ(sun.position[2], static_cast<float>(9434772598025.6426));
    EXPECT_FLOAT_EQ(sun.position[3], 1.0f);
    EXPECT_EQ(fake->updates, 1);

    // The scene is read again with a new sun light: the panel places that one.
    GLOmniLight next;
    fake->disp.setSunLight(&next);
    const float before[3] = {sun.position[0], sun.position[1], sun.position[2]};
    bar("ST")->setValue(18 * 60 + 30);
    EXPECT_EQ(light.time(), QTime(18, 30));
    EXPECT_FLOAT_EQ(sun.position[0], before[0]);
    EXPECT_FLOAT_EQ(sun.position[1], before[1]);
    EXPECT_FLOAT_EQ(sun.position[2], before[2]);
    const SunPosition p = computeSunPosition(light);
    EXPECT_FLOAT_EQ(next.position[0], static_cast<float>(p.x));
    EXPECT_FLOAT_EQ(next.position[2], static_cast<float>(p.z));
    EXPECT_EQ(fake->updates, 2);

    // Without a sun light nothing is written, and nothing breaks.
    fake->disp.removeLights();
    bar("SD")->setValue(1);
    EXPECT_EQ(light.date(), QDate(2026, 1, 1));
    EXPECT_EQ(fake->updates, 3);
}

TEST_F(Sunlight, FieldsTakeOnlyValidNumbers) {
    const QDateTime start = light;
    const struct {
        const char* field;
        const char* text;
    } refused[] = {
        {"editMonth", "13"}, {"editMonth", "0"}, {"editMonth", "Mai"}, {"editDay", "32"},
        {"editHour", "24"},  {"editHour", "-1"}, {"editMinute", "60"},
    };
    for (const auto& r : refused) {
        enter(r.field, QString::fromLatin1(r.text));
        EXPECT_EQ(edit(r.field)->selectedText(), QString::fromLatin1(r.text)) << r.field << " " << r.text;
        EXPECT_EQ(light, start) << r.field << " " << r.text;
    }
    EXPECT_EQ(fake->updates, 0);

    // 21 February exists; 30 February does not and changes nothing.
    enter("editMonth", "2");
    EXPECT_EQ(light.date().month(), 2);
    enter("editDay", "30");
    EXPECT_EQ(light.date().day(), 21);
    EXPECT_EQ(fake->updates, 1);

    enter("editHour", "7");
    enter("editMinute", "45");
    EXPECT_EQ(light.time(), QTime(7, 45));
    EXPECT_EQ(bar("ST")->value(), 7 * 60 + 45);
    EXPECT_EQ(fake->updates, 3);

    panel.findChild<QPushButton*>("buttonNrmDate")->click();
    panel.findChild<QPushButton*>("buttonNrmTime")->click();
    EXPECT_EQ(light, start);
}

TEST_F(Sunlight, InitTextIsReadOrReportedByCode) {
    const QDateTime start = light;
    const struct {
        const char* text;
        const char* code;
    } failures[] = {
        {"12", "11"},          {"x 24 18 30", "12"}, {"12 24", "21"},
        {"12 40 18 30", "22"}, {"12 24 18", "31"},   {"12 24 25 10", "32"},
        {"12 24 18 61", "4"},  {"2 30 12 0", "5"},   {"12 24 24 0", "5"},
    };
    for (const auto& f : failures) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(panel.setFromInitString(QString::fromLatin1(f.text))) << f.text;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, std::string("(Code ") + f.code + ") WSunLight couldn't interpret Init-File-String.\n")
            << f.text;
        EXPECT_EQ(light, start) << f.text;
    }

    EXPECT_TRUE(panel.setFromInitString("  12   24 18\t30 "));
    EXPECT_EQ(light, QDateTime(QDate(QDate::currentDate().year(), 12, 24), QTime(18, 30)));
    EXPECT_EQ(panel.initString(), "12 24 18 30");
    EXPECT_EQ(fake->updates, 1);
}

}  // namespace
