#include "gui/ObjectManager/WinLockButton.h"
#include "gui/Properties/ValueWidgets.h"
#include "gui/Properties/WinSliderEx.h"
#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QIcon>
#include <QLineEdit>
#include <QSignalSpy>

namespace {

// Records the slider's four signals as one text per emission.
struct SliderLog {
    explicit SliderLog(WinSliderEx& s) {
        QObject::connect(&s, &WinSliderEx::sliderPressed, [this] { calls << "pressed"; });
        QObject::connect(&s, &WinSliderEx::sliderMoved,
                         [this](int v) { calls << QString("moved %1").arg(v); });
        QObject::connect(&s, &WinSliderEx::valueChanged,
                         [this](int v) { calls << QString("value %1").arg(v); });
        QObject::connect(&s, &WinSliderEx::sliderReleased, [this] { calls << "released"; });
    }
    QStringList calls;
};

std::unique_ptr<WinSliderEx> slider150(bool log, int min, int max) {
    auto s = std::make_unique<WinSliderEx>();
    s->resize(150, 22);
    // The order the forms use.
    if (log) s->setProperty("logScale", true);
    s->setProperty("max", max);
    s->setProperty("min", min);
    return s;
}

TEST(SliderEx, UserMovesMapThroughTheWidthAndSnapBack) {
    test::ensureApplication();
    // Expected values worked by hand from x = (1 - d) t^2 + d t, d = width / range.
    const struct {
        const char* name;
        bool log;
        int min, max;
        int position;   // moved to by the user
        int value;      // the value it gives
        int snappedTo;  // where the slider ends
    } cases[] = {
        {"log 1..5000, first step", true, 1, 5000, 1, 3, 0},  // d = 0.030006
        {"log 1..5000, last but one", true, 1, 5000, 98, 4901, 97},
        {"log 1..5000, end", true, 1, 5000, 99, 5000, 99},
        {"linear 0..1000", false, 0, 1000, 1, 10, 0},
        {"linear 0..1000, middle", false, 0, 1000, 50, 505, 49},
        // Width equal to the range: the log mapping is the linear one.
        {"log, width = range", true, 1, 151, 1, 2, 0},
        {"log, width = range, middle", true, 1, 151, 50, 76, 49},
        // An empty range gives its only value everywhere.
        {"log, equal bounds", true, 7, 7, 50, 7, 50},
        {"linear, equal bounds", false, 7, 7, 50, 7, 50},
    };
    for (const auto& c : cases) {
        auto s = slider150(c.log, c.min, c.max);
        ASSERT_EQ(s->width(), 150);
        s->slider->setValue(c.position);
        EXPECT_EQ(s->value(), c.value) << c.name;
        EXPECT_EQ(s->spinBox->value(), c.value) << c.name;
        EXPECT_EQ(s->slider->value(), c.snappedTo) << c.name;
        EXPECT_EQ(s->valueAt(c.position), c.value) << c.name;
    }
}

TEST(SliderEx, ValuesMapToPositions) {
    test::ensureApplication();
    const struct {
        bool log;
        int min, max, value, position;
    } cases[] = {
        {false, 0, 1000, 5, 0}, {false, 0, 1000, 1000, 99}, {true, 1, 5000, 3, 0}, {true, 1, 5000, 4901, 97},
        {true, 1, 151, 76, 49}, {true, 1, 5000, 1, 0},      {true, 7, 7, 7, 0},
    };
    for (const auto& c : cases) {
        auto s = slider150(c.log, c.min, c.max);
        EXPECT_EQ(s->positionOf(c.value), c.position) << c.min << ".." << c.max << " " << c.value;
        s->setValue(c.value);
        EXPECT_EQ(s->value(), c.value);
        EXPECT_EQ(s->slider->value(), c.position);
    }
}

TEST(SliderEx, EachValueIsOneCompleteDragAndIsClamped) {
    test::ensureApplication();
    auto s = slider150(false, 10, 200);
    EXPECT_EQ(s->value(), 10);
    SliderLog log(*s);
    s->setValue(5);  // already the minimum
    EXPECT_TRUE(log.calls.isEmpty());
    s->setValue(500);
    s->setValue(500);
    EXPECT_EQ(log.calls, QStringList({"pressed", "moved 200", "value 200", "released"}));
    EXPECT_EQ(s->spinBox->value(), 200);
    EXPECT_EQ(s->slider->value(), 99);

    // The user's spin box entry and slider move are each one drag.
    log.calls.clear();
    s->spinBox->setValue(105);
    EXPECT_EQ(log.calls, QStringList({"pressed", "moved 105", "value 105", "released"}));
    EXPECT_EQ(s->slider->value(), 49);  // 95 * 99 / 190
    log.calls.clear();
    s->slider->setValue(98);  // 98 * 190 / 99 + 10 = 198
    EXPECT_EQ(log.calls, QStringList({"pressed", "moved 198", "value 198", "released"}));
    EXPECT_EQ(s->spinBox->value(), 198);

    // A narrower range clamps the value.
    s->setRange(10, 100);
    EXPECT_EQ(s->value(), 100);
    EXPECT_EQ(s->spinBox->maximum(), 100);
}

TEST(SliderEx, PropertyNamesAreExact) {
    test::ensureApplication();
    WinSliderEx s;
    EXPECT_EQ(s.minimum(), 0);
    EXPECT_EQ(s.maximum(), 99);
    EXPECT_FALSE(s.setProperty("Max", 500));
    EXPECT_FALSE(s.setProperty("maximum", 500));
    EXPECT_EQ(s.maximum(), 99);
    EXPECT_TRUE(s.setProperty("max", 500));
    EXPECT_TRUE(s.setProperty("min", 20));
    EXPECT_TRUE(s.setProperty("ival", 300));
    EXPECT_TRUE(s.setProperty("logScale", true));
    EXPECT_EQ(s.maximum(), 500);
    EXPECT_EQ(s.minimum(), 20);
    EXPECT_TRUE(s.logScale());
    // A maximum below the minimum is raised to it.
    EXPECT_TRUE(s.setProperty("max", 5));
    EXPECT_EQ(s.maximum(), 20);
    EXPECT_EQ(s.value(), 20);
}

TEST(MixedBoxes, SpinBoxShowsEmptyUntilTheFirstStep) {
    test::ensureApplication();
    WinSpinBox box;
    box.setRange(0, 100);
    box.setSuffix(" %");
    box.setValue(40);
    box.setMixed();  // as a page does while filling
    box.setMixed();
    QList<int> seen;  // what a page connected after the box receives
    QObject::connect(&box, &QSpinBox::valueChanged, [&](int v) {
        if (!box.isMixed()) seen << v;
    });
    EXPECT_TRUE(box.isMixed());
    EXPECT_EQ(box.minimum(), -1);  // lowered once only
    EXPECT_EQ(box.text(), " ");
    box.stepUp();
    EXPECT_FALSE(box.isMixed());
    EXPECT_EQ(box.minimum(), 0);
    EXPECT_EQ(box.value(), 0);
    EXPECT_EQ(box.text(), "0 %");
    EXPECT_EQ(seen, QList<int>({0}));
}

TEST(MixedBoxes, ComboBoxKeepsTheChosenEntry) {
    test::ensureApplication();
    WinComboBox box;
    box.addItems({"Kreis", "Quadrat", "Dreieck"});
    box.setCurrentIndex(1);
    box.setMixed();
    box.setMixed();
    EXPECT_EQ(box.count(), 4);
    EXPECT_EQ(box.currentText(), " ");
    // The user picks "Dreieck", index 3 counting the blank.
    emit box.activated(3);
    EXPECT_FALSE(box.isMixed());
    EXPECT_EQ(box.count(), 3);
    EXPECT_EQ(box.currentIndex(), 2);
    EXPECT_EQ(box.currentText(), "Dreieck");
}

TEST(LockButton, MixedUntilToggled) {
    test::ensureApplication();
    WinLockButton button;
    button.setCheckable(true);
    const QImage mixed =
        QIcon(QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/mixed_locked.png")).pixmap(16).toImage();
    ASSERT_FALSE(mixed.isNull());
    QSignalSpy toggled(&button, &QPushButton::toggled);
    button.setChecked(true);
    button.setDown(true);
    button.setMixed();
    EXPECT_TRUE(button.isMixed());
    EXPECT_FALSE(button.isDown());
    EXPECT_FALSE(button.isChecked());
    EXPECT_EQ(toggled.count(), 1);  // only the first setChecked
    EXPECT_EQ(button.icon().pixmap(16).toImage(), mixed);
    // A click on a mixed button locks.
    button.click();
    EXPECT_TRUE(button.isChecked());
    EXPECT_FALSE(button.isMixed());
    EXPECT_NE(button.icon().pixmap(16).toImage(), mixed);
}

}  // namespace
