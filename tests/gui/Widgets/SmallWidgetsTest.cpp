/*
 * Operates the small widgets as a user would, by clicks, keys and closing, and checks results,
 * signals and visibility. RecordingPrompt takes the place of the modal boxes: a test queues an
 * answer before the step that opens a box, and each box uses one up. A colour box without a queued
 * answer counts as cancelled. The recorded boxes then show how often and with what kind the user
 * would have been asked.
 */
#include "app/Prompt.h"
#include "gui/Widgets/SmallWidgets.h"
#include "gui/Widgets/YesAllDialog.h"
#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

TEST(YesAllDialog, ButtonsGiveTheirCodesAndEscapeSaysNo) {
    test::ensureApplication();
    YesAllDialog probe("Bild überschreiben?");
    EXPECT_EQ(probe.windowTitle(), "Information");
    EXPECT_EQ(probe.size(), QSize(300, 150));
    EXPECT_EQ(probe.questionLabel->text(), QString::fromUtf8("Bild überschreiben?"));
    const struct {
        // A pointer to member names the button before any dialog exists, so each row can be
        // applied to a fresh dialog.
        QPushButton* Ui::YesAllDialog::*button;
        const char* text;
        int code;
    } buttons[] = {{&Ui::YesAllDialog::yesButton, "Ja", 0},
                   {&Ui::YesAllDialog::yesAllButton, "Ja, alle", 1},
                   {&Ui::YesAllDialog::noButton, "Nein", 2},
                   {&Ui::YesAllDialog::noAllButton, "Nein, alle", 3}};
    for (const auto& b : buttons) {
        // A click closes the dialog and leaves its result behind, so every button gets its own.
        YesAllDialog dialog("Frage");
        dialog.show();
        EXPECT_EQ((dialog.*b.button)->text(), b.text);
        (dialog.*b.button)->click();
        EXPECT_EQ(dialog.result(), b.code) << b.text;
        EXPECT_FALSE(dialog.isVisible());
    }
    {
        YesAllDialog dialog("Frage");
        dialog.show();
        // QDialog's own rejection ends with 0, which is the code of "Ja" here. Escape and the
        // close button must therefore give No instead.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), YesAllDialog::No);
    }
    {
        YesAllDialog dialog("Frage");
        dialog.show();
        dialog.close();  // the title bar's close button
        EXPECT_EQ(dialog.result(), YesAllDialog::No);
    }
    {
        RecordingPrompt prompt;
        prompt.answerDialog(YesAllDialog::YesAll);
        YesAllDialog dialog("Frage");
        EXPECT_EQ(Prompt::exec(dialog), YesAllDialog::YesAll);
        ASSERT_EQ(prompt.boxes().size(), 1);
        EXPECT_EQ(prompt.boxes()[0].kind, RecordingPrompt::DialogBox);
    }
}

// The frame shows its colour through the Window role of its palette, so the shown colour can
// differ from color().
QColor background(const QColorPickFrame& f) { return f.palette().color(QPalette::Window); }

TEST(QColorPickFrame, ChoosingTheShownColourChangesNothingUnlessUndefined) {
    test::ensureApplication();
    RecordingPrompt prompt;
    QColorPickFrame frame;
    frame.resize(30, 20);
    // Before the first setColor() the frame shows this default tint, while color() is still
    // invalid.
    EXPECT_EQ(background(frame), QColor(170, 170, 255));
    EXPECT_FALSE(frame.color().isValid());
    QSignalSpy changed(&frame, &QColorPickFrame::sigColorChanged);

    // Setting a colour from code signals each time but does not mark the frame as changed; only a
    // choice by the user does.
    frame.setColor(Qt::red);
    frame.setColor(Qt::red);  // the same colour still reports
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(frame.isChanged());

    prompt.answerColor(Qt::red);  // the colour already shown
    QTest::mouseClick(&frame, Qt::LeftButton);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(frame.isChanged());

    // The one queued answer was used by the click before, so this box is cancelled and red stays.
    QTest::mouseClick(&frame, Qt::LeftButton);  // cancelled
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(frame.color(), QColor(Qt::red));

    prompt.answerColor(Qt::blue);
    QTest::mouseClick(&frame, Qt::LeftButton);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_TRUE(frame.isChanged());
    EXPECT_EQ(frame.color(), QColor(Qt::blue));
    EXPECT_EQ(frame.previousColor(), QColor(Qt::red));
    EXPECT_EQ(background(frame), QColor(Qt::blue));

    // An undefined frame has no single colour to compare with, so choosing the blue it last held
    // counts as a change: the signal count goes from 3 to 4.
    frame.setUndefined();
    EXPECT_FALSE(frame.isChanged());
    prompt.answerColor(Qt::blue);  // same colour, but the frame stood for several
    QTest::mouseClick(&frame, Qt::LeftButton);
    EXPECT_EQ(changed.count(), 4);
    EXPECT_TRUE(frame.isChanged());
    EXPECT_FALSE(frame.isUndefined());
    // Four clicks, four boxes: the cancelled choice and the repeated colours asked the user too.
    EXPECT_EQ(prompt.boxes().size(), 4);

    // The undefined state paints hatched grey.
    frame.setUndefined();
    const QImage shot = frame.grab().toImage();
    // Grey has equal red and blue parts, whereas a leftover blue fill would give 0 and 255.
    EXPECT_EQ(shot.pixelColor(15, 10).red(), shot.pixelColor(15, 10).blue());
}

TEST(LCComboBox, AnnouncesItsPopupFirst) {
    test::ensureApplication();
    LCComboBox box(nullptr, "box");
    box.addItem("a");
    // Starts as true so that the test also fails when the signal never comes.
    bool openWhenAnnounced = true;
    // The slot runs inside showPopup() and notes whether the list is open at that moment.
    QObject::connect(&box, &LCComboBox::sigPopup, [&] { openWhenAnnounced = box.view()->isVisible(); });
    box.show();
    box.showPopup();
    EXPECT_FALSE(openWhenAnnounced);
    box.hidePopup();
}

// The legend shows a picture of any format Qt reads (the demo's is a PNG);
// an unreadable file shows no window.
TEST(WLegend, ShowsPicturesOfAnyFormatAndNoWindowForAnUnreadableFile) {
    test::ensureApplication();
    QTemporaryDir dir;
    QImage picture(30, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    for (const char* format : {"png", "bmp"}) {
        const QString file = dir.filePath(QStringLiteral("legende.") + QLatin1String(format));
        ASSERT_TRUE(picture.save(file, format));
        // Declared before the legend so that it is destroyed after it; a parent that went first
        // would delete a child living on the stack.
        QWidget main;
        WLegend legend(&main, "Legende", file);
        // Despite its parent the legend is a window of its own, and it stays hidden until
        // showLegend().
        EXPECT_TRUE(legend.isWindow());
        EXPECT_FALSE(legend.isVisible());
        EXPECT_EQ(legend.windowTitle(), "Legende");
        EXPECT_EQ(legend.size(), QSize(770, 500));
        EXPECT_TRUE(legend.showLegend()) << format;
        EXPECT_TRUE(legend.isVisible()) << format;
        // The picture limits the window: 30 pixels of width plus 20, and the height of 40 as it
        // is.
        EXPECT_EQ(legend.maximumSize(), QSize(50, 40)) << format;
    }
    QWidget main;
    WLegend legend(&main, "Legende", "/nonexistent/legende.bmp");
    EXPECT_FALSE(legend.showLegend());
    EXPECT_FALSE(legend.isVisible());
}

TEST(LCDockWidget, ReportsCloseAndShow) {
    test::ensureApplication();
    LCDockWidget dock;
    QSignalSpy closed(&dock, &LCDockWidget::sigClose);
    QSignalSpy shown(&dock, &LCDockWidget::sigShow);
    dock.show();
    dock.close();
    // Checked after both steps, so closing must not add a second sigShow.
    ASSERT_EQ(shown.count(), 1);
    EXPECT_TRUE(shown[0][0].toBool());
    ASSERT_EQ(closed.count(), 1);
    EXPECT_FALSE(closed[0][0].toBool());
}

}  // namespace
