/*
 * Pins down the text, tooltip and shortcut rules of LCButton, the hover look of LCGroup, and how
 * Link2ToggleAction mirrors a toggle between a button and an action. Widths are checked as exact
 * pixel numbers, which a font with one-pixel characters makes possible. Input comes from direct
 * slot calls and from events sent synchronously, so no event loop has to run between a step and
 * its check. An application must exist before the first widget is built.
 */
#include "gui/KorvanGUI/RibbonWidgets.h"
#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QEnterEvent>
#include <QShortcut>
#include <QSignalSpy>

namespace {

// A font in which every character of a line advances exactly one pixel, so
// that a line of n characters is n pixels wide.
QFont onePixelFont() {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(10);
    const qreal advance = QFontMetricsF(font).horizontalAdvance(QLatin1Char('x'));
    // Absolute spacing is added to the glyph's own advance, so advance + (1 - advance) = 1; the
    // spacing is negative for glyphs wider than a pixel. Only 'x' is measured, so with a
    // proportional substitute font other letters would miss the one pixel; the strings below
    // therefore consist of 'x' alone.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0 - advance);
    return font;
}

TEST(LCButton, WidthFitsTheWiderLine) {
    test::ensureApplication();
    LCButton button;
    button.setFont(onePixelFont());
    const QFontMetrics fm(button.font());
    const QString w20(20, 'x'), w50(50, 'x'), w70(70, 'x');
    // Stops here if the font does not give one pixel per character, since the widths expected
    // below would then mean nothing.
    ASSERT_EQ(fm.horizontalAdvance(w20), 20);
    ASSERT_EQ(fm.horizontalAdvance(w50), 50);
    ASSERT_EQ(fm.horizontalAdvance(w70), 70);

    // Without text the width is 0; the minimum of 44 applies only once there is some: 20 + 12 = 32
    // is raised to 44, while 70 + 12 = 82 stands.
    EXPECT_EQ(button.preferredWidth(), 0);
    button.setText(w20);
    EXPECT_EQ(button.preferredWidth(), 44);
    EXPECT_EQ(button.sizeHint().width(), 44);
    button.setText(w50 + "\n" + w70);
    EXPECT_EQ(button.preferredWidth(), 82);
    button.setText(w70 + "\n" + w50);
    EXPECT_EQ(button.preferredWidth(), 82);
    // The empty second line adds nothing: 50 + 12 = 62.
    button.setText(w50 + "\n");
    EXPECT_EQ(button.preferredWidth(), 62);
}

TEST(LCButton, NarrowButtonShowsDotsAndKeepsItsTextForTheTooltip) {
    test::ensureApplication();
    QWidget parent;
    auto* button = new LCButton(&parent);
    button->setText("Koordinaten-\ngitter");
    parent.show();
    const int w = button->preferredWidth();
    // Up to 8 pixels may be missing before the text gives way; the ninth brings the dots.
    button->resize(w - 8, 60);
    EXPECT_EQ(button->text(), "Koordinaten-\ngitter");
    button->resize(w - 9, 60);
    EXPECT_EQ(button->text(), "...\n");
    EXPECT_TRUE(button->isShortened());
    // Still measured from the full text, not from the dots; otherwise the button would ask for too
    // little room to get its text back.
    EXPECT_EQ(button->preferredWidth(), w);
    EXPECT_TRUE(button->toolTipText().startsWith("<B>Koordinatengitter</B><BR>"));
    button->resize(w, 60);
    EXPECT_EQ(button->text(), "Koordinaten-\ngitter");
}

TEST(LCButton, TooltipHeadingAndGermanKeyNames) {
    // A hyphen before the line break goes when a small letter follows and stays before a capital,
    // including "Ü". Without a hyphen the break becomes a blank, even at the end, and "&&" shrinks
    // to a single "&".
    const struct {
        const char* text;
        const char* heading;
    } headings[] = {
        {"Hinzu-\nladen", "Hinzuladen"},
        {"Maßstabs-\nbalken", "Maßstabsbalken"},
        {"Online-\nSupportdatenbank", "Online-Supportdatenbank"},
        {"Text-\nÜbersicht", "Text-Übersicht"},
        {"Straßen\n&& POI", "Straßen & POI"},
        {"Speichern\n", "Speichern "},
    };
    for (const auto& h : headings)
        EXPECT_EQ(LCButton::headingOf(QString::fromUtf8(h.text)), QString::fromUtf8(h.heading)) << h.text;

    // The names are HTML-escaped because they go into a rich-text tooltip. Ctrl and Alt together
    // become AltGr; in "Ctrl+Alt++" the last plus is the key itself, not a separator.
    const struct {
        const char* key;
        const char* german;
    } keys[] = {
        {"Ctrl+Alt+S", "&lt;AltGr&gt;+&lt;S&gt;"},
        {"Ctrl+S", "&lt;Strg&gt;+&lt;S&gt;"},
        {"Shift+Del", "&lt;Umschalt&gt;+&lt;Entf&gt;"},
        {"Alt+Return", "&lt;Alt&gt;+&lt;Eingabetaste&gt;"},
        {"Ctrl+Home", "&lt;Strg&gt;+&lt;Pos1&gt;"},
        {"Ctrl+End", "&lt;Strg&gt;+&lt;Ende&gt;"},
        {"Ctrl+Alt++", "&lt;AltGr&gt;+&lt;Plus&gt;"},
        {"Ctrl+-", "&lt;Strg&gt;+&lt;Minus&gt;"},
        {"F4", "&lt;F4&gt;"},
    };
    for (const auto& k : keys)
        EXPECT_EQ(LCButton::germanKeyText(QKeySequence(QString::fromLatin1(k.key))),
                  QString::fromLatin1(k.german))
            << k.key;

    // The loops above use static members only; the widgets from here on need the application.
    test::ensureApplication();
    QWidget window;
    auto* button = new LCButton(&window);
    button->setText("Entfernung\n");
    button->setToolTip("Misst eine Strecke.");
    button->setShortcut(QKeySequence("Ctrl+Alt+S"));
    EXPECT_EQ(button->buttonShortcut()->parent(), &window);
    EXPECT_EQ(button->buttonShortcut()->context(), Qt::ApplicationShortcut);
    // The blank after "Entfernung" is the trailing line break of the button's text.
    EXPECT_EQ(
        button->toolTipText(),
        "Schnelltaste: <B>&lt;AltGr&gt;+&lt;S&gt;</B><BR><BR><B>Entfernung </B><BR><BR>Misst eine Strecke.");
    button->setFullTitle(QString::fromUtf8("Höhenprofil"));
    // With a complete HTML page the shortcut and heading go inside, right after the opening body
    // tag and its attributes, and a single break follows the heading instead of two.
    button->setToolTip("<html><body style=\"x\"><p>Text</p></body></html>");
    EXPECT_EQ(button->toolTipText(),
              QString::fromUtf8("<html><body style=\"x\">Schnelltaste: <B>&lt;AltGr&gt;+&lt;S&gt;</B><BR><BR>"
                                "<B>Höhenprofil</B><BR><p>Text</p></body></html>"));
    // A new key is set on the existing shortcut object, so this pointer stays valid and reports F6
    // afterwards.
    QShortcut* first = button->buttonShortcut();
    button->setShortcut(QKeySequence("F6"));
    EXPECT_EQ(button->buttonShortcut(), first);
    EXPECT_EQ(first->key(), QKeySequence("F6"));
}

// The key of a disabled toggle button does nothing; plain buttons still
// report it, enabled or not.
TEST(LCButton, KeyActsAsAClickExceptOnADisabledToggle) {
    test::ensureApplication();
    const struct {
        bool checkable, enabled;
        bool checkedAfter;
        int clicks;
    } cases[] = {
        {true, true, true, 1},
        {true, false, false, 0},
        {false, true, false, 1},
        {false, false, false, 1},
    };
    for (const auto& c : cases) {
        LCButton button;
        button.setCheckable(c.checkable);
        button.setEnabled(c.enabled);
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        button.slotKeyTriggered();
        EXPECT_EQ(button.isChecked(), c.checkedAfter) << c.checkable << c.enabled;
        ASSERT_EQ(clicked.count(), c.clicks) << c.checkable << c.enabled;
        if (c.clicks) {
            // The signal carries false even in the first case, where the button ends up checked,
            // so a receiver has to ask the button for its state.
            EXPECT_FALSE(clicked[0][0].toBool());
        }
    }
}

TEST(LCGroup, FlatWhileHovered) {
    test::ensureApplication();
    LCGroup group("Karte");
    EXPECT_TRUE(group.testAttribute(Qt::WA_Hover));
    EXPECT_TRUE(group.hasMouseTracking());
    // sendEvent delivers at once and does not take ownership, so the events can live on the stack.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&group, &enter);
    EXPECT_TRUE(group.isFlat());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&group, &leave);
    EXPECT_FALSE(group.isFlat());
}

TEST(Link2ToggleAction, KeepsButtonAndActionInStep) {
    test::ensureApplication();
    LCButton button;
    // Both sides must be checkable, since setChecked does nothing on a button or action that is
    // not.
    button.setCheckable(true);
    QAction action;
    action.setCheckable(true);
    // Declared after the button and the action, so the link is destroyed before either of them.
    Link2ToggleAction link(&button, &action);
    QSignalSpy toggled(&link, &Link2ToggleAction::sigToggled);
    QSignalSpy changed(&link, &Link2ToggleAction::sigChanged);

    button.setChecked(true);  // from the button: mirrored silently
    EXPECT_TRUE(action.isChecked());
    EXPECT_EQ(toggled.count(), 0);

    action.setChecked(false);  // from the action: mirrored with both signals
    EXPECT_FALSE(button.isChecked());
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_FALSE(toggled[0][0].toBool());
    EXPECT_EQ(changed.count(), 1);

    // The action's change is taken back to the button's unchecked state, and sigToggled stays at
    // its count of 1 from the step before.
    button.setEnabled(false);  // a disabled button holds the action back
    action.setChecked(true);
    EXPECT_FALSE(action.isChecked());
    EXPECT_FALSE(button.isChecked());
    EXPECT_EQ(toggled.count(), 1);
}

}  // namespace
