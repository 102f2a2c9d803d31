// The navigation console: the drag each button sends, the 100 ms repetition
// while a button is held (the test fires the timer itself) and key events
// that leave the console as signals without moving anything.
#include "gui/Views/WControl.h"
#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// The button tests press and release by emitting the QToolButton signals directly and read the
// outcome from a QSignalSpy on sigMoveCam. dragOf turns a recorded emission into a Drag, so
// displacement, mouse button and Shift can be compared field by field, while Alt and Control are
// checked apart. The repetition test fires the console's timer by hand, so it does not wait for
// real time. The last test sends events to the widget itself and uses the same kind of spy to show
// that no drag follows.
struct Drag {
    double x, y, button;
    int shift;
};

// The mouse button travels in the z of the P3D: the RotDown case {0, 400, 1, 1} is 400 pixels in y
// with button 1 and Shift set.
Drag dragOf(const QList<QVariant>& args) {
    const P3D d = args.at(0).value<P3D>();
    return {d.x, d.y, d.z, args.at(1).toInt()};
}

TEST(ConsoleWControl, EachButtonSendsItsDragOnce) {
    test::ensureApplication();
    WControl console;
    // Step 200: turns drag 400 pixels with the left button (up and down with
    // Shift), shifts 200 with the middle button, drives 200 with the left.
    const struct {
        int code;
        const char* tooltip;
        Drag drag;
    } cases[] = {
        {WControl::RotDown, "Nach Unten drehen", {0, 400, 1, 1}},
        {WControl::RotUp, "Nach Oben drehen", {0, -400, 1, 1}},
        {WControl::RotLeft, "Nach Links drehen", {-400, 0, 1, 0}},
        {WControl::RotRight, "Nach Rechts drehen", {400, 0, 1, 0}},
        {WControl::TransDown, "Nach Unten verschieben", {0, 200, 2, 0}},
        {WControl::TransUp, "Nach Oben verschieben", {0, -200, 2, 0}},
        {WControl::TransLeft, "Nach Links verschieben", {-200, 0, 2, 0}},
        {WControl::TransRight, "Nach Rechts verschieben", {200, 0, 2, 0}},
        {WControl::MoveFWD, "Vorwärts bewegen", {0, -200, 1, 0}},
        {WControl::MoveBack, "Zurück bewegen", {0, 200, 1, 0}},
    };
    for (const auto& c : cases) {
        // A new spy for each case starts at zero, so entry 0 is this button's drag and not that of
        // the case before.
        QSignalSpy moves(&console, &WControl::sigMoveCam);
        QToolButton* button = console.button(c.code);
        ASSERT_NE(button, nullptr) << c.code;
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.tooltip));
        emit button->pressed();
        ASSERT_EQ(moves.count(), 1) << c.tooltip;
        const Drag d = dragOf(moves.at(0));
        EXPECT_EQ(d.x, c.drag.x) << c.tooltip;
        EXPECT_EQ(d.y, c.drag.y) << c.tooltip;
        EXPECT_EQ(d.button, c.drag.button) << c.tooltip;
        EXPECT_EQ(d.shift, c.drag.shift) << c.tooltip;
        EXPECT_EQ(moves.at(0).at(2).toInt(), 0) << "Alt";
        EXPECT_EQ(moves.at(0).at(3).toInt(), 0) << "Control";
        EXPECT_EQ(console.moveCode(), c.code);
        // moveCode holds the button's code only while it is down, so the release returns the
        // console to idle before the next case.
        emit button->released();
        EXPECT_EQ(console.moveCode(), 0);
    }
}

TEST(ConsoleWControl, HeldButtonRepeatsEvery100msUntilReleased) {
    test::ensureApplication();
    WControl console;
    QSignalSpy moves(&console, &WControl::sigMoveCam);
    QTimer* timer = console.repeatTimer();
    emit console.button(WControl::MoveFWD)->pressed();
    EXPECT_EQ(moves.count(), 1) << "the press moves at once";
    EXPECT_TRUE(timer->isActive());
    // A single-shot timer stops after firing, so the repetition goes on only if each tick starts
    // it again.
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 100);
    // Held for 350 ms: the ticks at 100, 200 and 300 ms.
    for (int tick = 1; tick <= 3; ++tick) {
        test::fireTimer(timer);
        // The press is already counted: after tick 3 the spy holds 1 + 3 = 4 drags.
        EXPECT_EQ(moves.count(), 1 + tick);
        EXPECT_TRUE(timer->isActive()) << "each tick starts the next";
    }
    for (int i = 1; i < moves.count(); ++i) EXPECT_EQ(dragOf(moves.at(i)).y, -200.0);
    // Released before the tick at 400 ms: that tick finds no button and stops.
    emit console.button(WControl::MoveFWD)->released();
    test::fireTimer(timer);
    EXPECT_EQ(moves.count(), 4);
    EXPECT_FALSE(timer->isActive());
}

TEST(ConsoleWControl, KeysLeaveAsSignalsAndMoveNothing) {
    test::ensureApplication();
    WControl console;
    QSignalSpy moves(&console, &WControl::sigMoveCam);
    QSignalSpy keys(&console, &WControl::sigKeyEvent);
    QSignalSpy accels(&console, &WControl::sigAccelEvent);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(&console, &press);
    QCoreApplication::sendEvent(&console, &release);
    EXPECT_EQ(keys.count(), 2);
    EXPECT_EQ(moves.count(), 0);
    // This is a plain QEvent carrying only its type, so a handler must not treat it as a
    // QShortcutEvent.
    QEvent shortcut(QEvent::Shortcut);
    QCoreApplication::sendEvent(&console, &shortcut);
    EXPECT_EQ(accels.count(), 1);
    EXPECT_EQ(moves.count(), 0);
    EXPECT_EQ(console.valueLabel(2)->text(), "0 m");
    console.setPositionTexts("a", "b", "1200 m", "350 m", "90°");
    // Labels count from 0, so index 3 shows the fourth text.
    EXPECT_EQ(console.valueLabel(3)->text(), "350 m");
}

}  // namespace
