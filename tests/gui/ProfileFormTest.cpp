// The height profile window's form: its texts, and every widget and action
// reaching its slot, whose base form only warns.
#include "gui/Profile/GUI_Profile.h"
#include "gui/Profile/GUI_ProfileSelektor.h"
#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QMenuBar>
#include <QTest>

namespace {

// A Qt message handler is a plain function and cannot capture anything, so the list it fills is
// reached through this pointer. It is null except while warningsOf() runs.
QStringList* g_warnings = nullptr;

// Messages of other types are dropped while this handler is installed; they are not passed on to
// the previous one.
void recordWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg && g_warnings) g_warnings->append(text);
}

// The warnings written while `action` runs.
template <typename Action>
QStringList warningsOf(Action action) {
    QStringList warnings;
    // The list is in place before the handler is installed and is released only after the previous
    // handler is back. Calls must not be nested, since the inner one would leave the pointer null
    // for the rest of the outer action.
    g_warnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
    action();
    qInstallMessageHandler(previous);
    g_warnings = nullptr;
    return warnings;
}

// The signature has to be spelled exactly as in the form's warning, because the tests compare
// whole strings: "slotFilter(int)" becomes "GUI_Profile::slotFilter(int): Not implemented yet".
QString notImplemented(const char* signature) {
    return QStringLiteral("GUI_Profile::%1: Not implemented yet").arg(QLatin1String(signature));
}

TEST(ProfileForm, TextsMenusAndTabs) {
    test::ensureApplication();
    GUI_Profile form;
    EXPECT_EQ(form.objectName(), "GUI_Profile");
    EXPECT_EQ(form.windowTitle(), "Profile");
    EXPECT_EQ(form.size(), QSize(704, 650));
    ASSERT_EQ(form.tabWidget->count(), 3);
    EXPECT_EQ(form.tabWidget->tabText(0), "Auswahl");
    EXPECT_EQ(form.tabWidget->tabText(1), "Einstellungen");
    EXPECT_EQ(form.tabWidget->tabText(2), "Diagramme");
    const QList<QAction*> menus = form.MenuBarEditor->actions();
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0]->text(), "&Datei");
    EXPECT_EQ(menus[2]->text(), "Drucke&n");
    // The count of 7 includes separators, such as the one at index 2.
    EXPECT_EQ(menus[0]->menu()->actions().size(), 7);
    EXPECT_TRUE(menus[0]->menu()->actions()[2]->isSeparator());
    EXPECT_EQ(form.datei_Close_Action->shortcut(), QKeySequence("Ctrl+W"));
    EXPECT_EQ(form.bearbeiten_Copy_Action->shortcut(), QKeySequence("Ctrl+C"));
    EXPECT_EQ(form.drucken_Print_Action->shortcut(), QKeySequence("Ctrl+P"));
    EXPECT_TRUE(form.drucken_Legende_Common_Action->isChecked());
    // Without an icon text of its own, an action derives one from its text by stripping mnemonics
    // and dots; here the two must be identical.
    EXPECT_EQ(form.datei_Export_Data_Action->iconText(), form.datei_Export_Data_Action->text());
    EXPECT_EQ(form.combo_Profile->count(), 14);
    EXPECT_EQ(form.combo_Profile->itemText(13), QString::fromUtf8("Ski Langläufer Profi"));
    EXPECT_EQ(form.edit_10fall->text(), "16.0");
    EXPECT_EQ(form.textKat8->text(), "Bisherige Tourdauer : ");
    EXPECT_EQ(form.textV12_8->text(), "00:00");
    EXPECT_EQ(form.textV3_1->text(), "000.0");
    EXPECT_EQ(form.textPfadName12->text(), QString::fromUtf8("Pfad-Name für Kurve 12"));
    EXPECT_EQ(form.widgetStack1->count(), 3);
    EXPECT_TRUE(form.buttonMarker->isChecked());
    EXPECT_FALSE(form.buttonZoom->isChecked());
    // The slot test below relies on this start state: checking radioZeit there makes radioWeg give
    // way.
    EXPECT_TRUE(form.radioWeg->isChecked());
    EXPECT_TRUE(form.radio_KMH->isChecked());
    EXPECT_TRUE(form.checkHoehen->isChecked());
    // QMainWindow::statusBar() creates an empty bar if none was set, so equality shows that the
    // form's own bar is installed in the window.
    EXPECT_EQ(form.QMainWindow::statusBar(), form.profileStatusBar);
}

// Uses the bare base form, whose slots answer with a warning that names them; a warning with the
// right signature therefore proves the connection.
TEST(ProfileForm, EveryWidgetReachesItsSlot) {
    test::ensureApplication();
    GUI_Profile form;
    // The actions run in this order on one form, so state carries over from case to case. Several
    // signal only on a change: the slider has to move to 5, the text to become "7.0" and the tab
    // to leave index 0. returnPressed and textActivated are emitted directly, because they stand
    // for user input and setting a value from code does not raise them.
    const struct {
        std::function<void()> act;
        const char* slot;
    } cases[] = {
        {[&] { form.datei_Save_Bitmap_Action->trigger(); }, "slotSave()"},
        {[&] { form.datei_Export_Data_Action->trigger(); }, "slotExportData()"},
        {[&] { form.export_Save_Excel_Action->trigger(); }, "slotSaveExcel()"},
        {[&] { form.datei_Save_ASCII_Action->trigger(); }, "slotSaveASCII()"},
        {[&] { form.datei_Close_Action->trigger(); }, "slotClose()"},
        {[&] { form.bearbeiten_Copy_Action->trigger(); }, "slotCopy()"},
        {[&] { form.bearbeiten_Copy_Data_Action->trigger(); }, "slotCopyData()"},
        {[&] { form.bearbeiten_Copy_ASCII_Action->trigger(); }, "slotCopyASCII()"},
        {[&] { form.drucken_Print_Action->trigger(); }, "slotPrint()"},
        {[&] { form.drucken_Print_Data_Action->trigger(); }, "slotPrintData()"},
        {[&] { form.drucken_Legende_Common_Action->trigger(); }, "slotShowLegend()"},
        {[&] { form.drucken_Printer_Settings_Action->trigger(); }, "slotPrinterSettings()"},
        {[&] { form.buttonOff->click(); }, "slotAllOff()"},
        {[&] { form.buttonOn->click(); }, "slot12On()"},
        {[&] { form.buttonColorDistr->click(); }, "slotColorDistr()"},
        {[&] { form.buttonAllWidth->click(); }, "slotWidthAll()"},
        {[&] { form.buttonAllMarker->click(); }, "slotMarkerAll()"},
        {[&] { form.checkSteigung->click(); }, "slotShowSteig(bool)"},
        {[&] { form.checkRPM->click(); }, "slotShowRPM(bool)"},
        {[&] { form.checkOnlyOneAccel->click(); }, "slotCheckOnlyOneAccel()"},
        {[&] { form.sliderFilter->setValue(5); }, "slotFilter(int)"},
        {[&] { form.edit_5steig->setText("7.0"); }, "slotSpeedSteig5(const QString&)"},
        {[&] { emit form.edit_10steig->returnPressed(); }, "slotSpeedSteig10In()"},
        {[&] { emit form.combo_Profile->textActivated("Wanderer"); }, "slotSelectProfil(const QString&)"},
        {[&] { form.buttonZoom->click(); }, "slotZoomOn()"},
        {[&] { form.buttonMarkPos->click(); }, "slotMarkActPos()"},
        {[&] { form.tabWidget->setCurrentIndex(2); }, "slotTabChanged(QWidget*)"},
    };
    for (const auto& c : cases) {
        const QStringList warnings = warningsOf(c.act);
        // Looks for the slot among the warnings instead of comparing the whole list, since one
        // action may reach more than one slot.
        EXPECT_TRUE(warnings.contains(notImplemented(c.slot)))
            << c.slot << ": " << warnings.join("|").toStdString();
    }
    // A radio button that gives way reports too, with its new state.
    const QStringList both = warningsOf([&] { form.radioZeit->setChecked(true); });
    EXPECT_TRUE(both.contains(notImplemented("slotRadioWeg(bool)")));
    EXPECT_TRUE(both.contains(notImplemented("slotRadioZeit(bool)")));
}

TEST(ProfileForm, EntryFormWarnsForItsColourSlot) {
    test::ensureApplication();
    GUI_ProfileSelektor form;
    const QStringList warnings = warningsOf([&] { emit form.comboColor->textActivated("Rot"); });
    // Compared as a whole list: the colour slot must warn once and nothing else may.
    EXPECT_EQ(warnings, QStringList{"GUI_ProfileSelektor::slotColor(const QString&): Not implemented yet"});
    // The series boxes are not connected in the form.
    EXPECT_TRUE(warningsOf([&] { form.checkPuls->click(); }).isEmpty());
}

}  // namespace
