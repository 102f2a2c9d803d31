/*
 * Builds the main window's form into a plain QMainWindow and compares it with the ribbon tables.
 * The fixture runs setupUi anew for each test, so a test can show the window without affecting the
 * next one. Fixed counts and names pin down the tables themselves; the walks over the tables then
 * look up each widget by its name and check place, text, key, flags and icon. A row added to or
 * removed from a table therefore needs a new count in the size test as well.
 */
#include "gui/TiravelGUI/RibbonTable.h"
#include "gui/TiravelGUI/Ui_GUI_Tiravel.h"
#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QMap>
#include <QShortcut>

namespace {

class FormTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so app has to stay in front of window: its
    // initialiser calls ensureApplication through the comma operator and then yields nullptr. Qt
    // aborts when a widget is constructed before the QApplication.
    FormTest() : app((test::ensureApplication(), nullptr)) { form.setupUi(&window); }
    std::nullptr_t app;
    QMainWindow window;
    Ui::GUI_Tiravel form;
};

TEST_F(FormTest, TableSizes) {
    EXPECT_EQ(ribbon::tabs().size(), 8u);
    EXPECT_EQ(ribbon::groups().size(), 34u);
    EXPECT_EQ(ribbon::buttons().size(), 108u);
    EXPECT_EQ(ribbon::toolBoxPages().size(), 8u);
    EXPECT_EQ(ribbon::actions().size(), 42u);
    int connected = 0;
    // The comparison adds 0 or 1 per row, so three of the 108 buttons have no slot.
    for (const auto& b : ribbon::buttons()) connected += b.slot != nullptr;
    EXPECT_EQ(connected, 105);
}

TEST_F(FormTest, StateRightAfterSetUp) {
    EXPECT_EQ(window.objectName(), "GUI_Tiravel");
    EXPECT_EQ(window.size(), QSize(1060, 807));
    EXPECT_EQ(window.minimumSize(), QSize(640, 450));
    EXPECT_EQ(window.windowTitle(), "VisTaro V5");
    EXPECT_EQ(form.Ribbon->count(), 8);
    EXPECT_EQ(form.Ribbon->tabText(form.Ribbon->currentIndex()), "  &Objekte  ");
    EXPECT_EQ(form.widgetStack->currentWidget(), form.Fenster2D);
    EXPECT_EQ(form.toolBox->tabText(form.toolBox->currentIndex()), "Tourenliste");
    EXPECT_EQ(form.toolBox->tabPosition(), QTabWidget::East);
    EXPECT_EQ(form.resizeTools->maximumWidth(), 8);
    // Collects the buttons of all tabs, also those on pages not in front. They come in the order
    // of the widget tree, so the names are sorted before they are compared.
    QStringList checked;
    for (LCButton* b : window.findChildren<LCButton*>())
        if (b->isChecked()) checked << b->objectName();
    checked.sort();
    EXPECT_EQ(checked, QStringList({"tb_look_scale_grid", "tb_look_scale_scalebar"}));
}

// One walk over the table: every group sits in its tab, every button in its
// group with its text, key, toggle flags and an icon that exists.
TEST_F(FormTest, EveryButtonAsTheTableSays) {
    const auto tabs = ribbon::tabs();
    // The row number is also the tab index: reordering the table means reordering the ribbon.
    for (int t = 0; t < int(tabs.size()); ++t) {
        QWidget* page = form.formPage(tabs[t].page);
        ASSERT_NE(page, nullptr) << tabs[t].page;
        EXPECT_EQ(form.Ribbon->indexOf(page), t);
        EXPECT_EQ(form.Ribbon->tabText(t), QString::fromUtf8(tabs[t].title));
    }
    for (const auto& g : ribbon::groups()) {
        LCGroup* group = form.ribbonGroup(g.name);
        ASSERT_NE(group, nullptr) << g.name;
        // g.tab is a position in the tab table and serves directly as widget index, because both
        // have the same order.
        EXPECT_EQ(group->parentWidget(), form.Ribbon->widget(g.tab)) << g.name;
        EXPECT_EQ(group->title(), QString::fromUtf8(g.title));
    }
    for (const auto& b : ribbon::buttons()) {
        SCOPED_TRACE(b.name);
        LCButton* button = form.ribbonButton(b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->parentWidget(), form.ribbonGroup(b.group));
        EXPECT_EQ(button->fullText(), QString::fromUtf8(b.text));
        EXPECT_EQ(button->isCheckable(), bool(b.flags & ribbon::Checkable));
        EXPECT_EQ(button->isChecked(), bool(b.flags & ribbon::Checked));
        EXPECT_EQ(button->autoExclusive(), bool(b.flags & ribbon::Exclusive));
        // Checked in both directions: a row without the Popup flag must not open its menu at once
        // either.
        EXPECT_EQ(button->popupMode() == QToolButton::InstantPopup, bool(b.flags & ribbon::Popup));
        if (b.key) {
            ASSERT_NE(button->buttonShortcut(), nullptr);
            EXPECT_EQ(button->buttonShortcut()->key(), QKeySequence(b.key));
            // The shortcut belongs to the window, not to the button. Qt ignores a shortcut whose
            // parent widget is hidden, so a key owned by a button would be dead while another tab
            // is in front.
            EXPECT_EQ(button->buttonShortcut()->parent(), &window);
        } else {
            EXPECT_EQ(button->buttonShortcut(), nullptr);
        }
        if (b.icon) {
            EXPECT_TRUE(QFile::exists(QString::fromUtf8(b.icon)));
            EXPECT_FALSE(button->icon().isNull());
        }
        EXPECT_FALSE(button->toolTip().isEmpty());
    }
    EXPECT_EQ(form.tb_look_map_switch->fullTitle(), "Zwischen 2D und 3D umschalten");
    EXPECT_EQ(form.tb_look_tour_profile->fullTitle(), QString::fromUtf8("Höhenprofil"));
    EXPECT_EQ(form.tb_help_debug_getID->iconSize(), form.tb_help_debug_menu->iconSize());
    EXPECT_EQ(form.tb_file_project_new->iconSize(), QSize(32, 32));
    // The umlaut file is found under its exact (decomposed) bytes.
    EXPECT_TRUE(QFile::exists(
        QString::fromUtf8(":/Korvan_Icons/KorvanGUI/Icon/tourenvorschla\xc3\x8c\xcb\x86ge_32.png")));
}

TEST_F(FormTest, ActionsAndPages) {
    for (const auto& a : ribbon::actions()) {
        SCOPED_TRACE(a.name);
        QAction* action = form.formAction(a.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->parent(), &window);
        if (a.text) {
            EXPECT_EQ(action->text(), QString::fromUtf8(a.text));
        }
        // Without a tooltip of its own an action shows its text, less the mnemonic mark and the
        // dots: "&Name..." would give "Name".
        EXPECT_EQ(action->toolTip(),
                  a.toolTip ? QString::fromUtf8(a.toolTip) : action->text().remove('&').remove("..."));
        EXPECT_EQ(action->shortcut(), a.key ? QKeySequence(a.key) : QKeySequence());
        EXPECT_EQ(action->isCheckable(), bool(a.flags & ribbon::Checkable));
        EXPECT_EQ(action->shortcutContext(),
                  (a.flags & ribbon::AppShortcut) ? Qt::ApplicationShortcut : Qt::WindowShortcut);
        EXPECT_TRUE(!a.icon || QFile::exists(QString::fromUtf8(a.icon)));
    }
    EXPECT_EQ(form.fileExitAction->whatsThis(), "Beendet das Programm");
    const auto pages = ribbon::toolBoxPages();
    for (int i = 0; i < int(pages.size()); ++i) {
        EXPECT_EQ(form.toolBox->widget(i), form.formPage(pages[i].name));
        EXPECT_EQ(form.toolBox->tabText(i), QString::fromUtf8(pages[i].title));
        EXPECT_TRUE(QFile::exists(QString::fromUtf8(pages[i].icon))) << pages[i].icon;
    }
}

TEST_F(FormTest, OnlyTwoRibbonKeysHaveTwoOwners) {
    // Going through QKeySequence gives equal keys one spelling. QMap iterates in key order, so the
    // shared keys come out sorted, while each owner list keeps the order of the table.
    QMap<QString, QStringList> owners;
    for (const auto& b : ribbon::buttons())
        if (b.key) owners[QKeySequence(b.key).toString()] << b.name;
    QStringList shared;
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        if (it.value().size() > 1) shared << it.key();
    EXPECT_EQ(shared, QStringList({"Alt+P", "Ctrl+Alt+A"}));
    EXPECT_EQ(owners["Ctrl+Alt+A"], QStringList({"tb_orient_move2d_zoomselected", "tb_create_edit_zoom"}));
    EXPECT_EQ(owners["Alt+P"], QStringList({"tb_look_tour_profile", "tb_line_analyse_profile"}));
}

TEST_F(FormTest, ButtonsOfAGroupShareTheirHeight) {
    window.show();
    for (const auto& g : ribbon::groups()) {
        if (QLatin1String(g.name) == QLatin1String("groupBox_help_debug")) continue;
        // -1 means that no button has been seen yet; the first one sets the height the rest of its
        // group must match. A group without buttons passes.
        int height = -1;
        for (LCButton* b : form.ribbonGroup(g.name)->findChildren<LCButton*>()) {
            if (height < 0) height = b->sizeHint().height();
            EXPECT_EQ(b->sizeHint().height(), height) << b->objectName().toStdString();
        }
    }
}

}  // namespace
