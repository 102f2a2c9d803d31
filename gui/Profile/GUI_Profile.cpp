/*
 * Builds the form of a profile window and routes the signals of its controls to virtual slots,
 * leaving the behaviour to derived classes. A signal enters a lambda, which calls the slot by
 * virtual dispatch, so an override runs without any connect of its own. Most slots have a base
 * body that only logs its own signature, which shows in the log when a call was not overridden.
 * The speed fields have a second route: an event filter turns loss of focus into the same call
 * that the Return key makes.
 */
#include "gui/Profile/GUI_Profile.h"

#include <QEvent>
#include <QtDebug>

GUI_Profile::GUI_Profile(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags) {
    // Has to come first, because it creates the actions and widgets connected below. Signals
    // raised while the form is being filled do not reach these slots, as nothing is connected yet.
    setupUi(this);
    // Virtual slots: the window's overrides are reached through these.
    connect(datei_Save_Bitmap_Action, &QAction::triggered, this, [this] { slotSave(); });
    // Passing this as context ends each connection together with the window. While this
    // constructor runs the derived part does not exist yet, so a signal raised here would reach
    // the base body and not the override.
    connect(datei_Export_Data_Action, &QAction::triggered, this, [this] { slotExportData(); });
    connect(export_Save_Excel_Action, &QAction::triggered, this, [this] { slotSaveExcel(); });
    connect(datei_Save_ASCII_Action, &QAction::triggered, this, [this] { slotSaveASCII(); });
    connect(datei_Close_Action, &QAction::triggered, this, [this] { slotClose(); });
    connect(bearbeiten_Copy_Action, &QAction::triggered, this, [this] { slotCopy(); });
    connect(bearbeiten_Copy_Data_Action, &QAction::triggered, this, [this] { slotCopyData(); });
    connect(bearbeiten_Copy_ASCII_Action, &QAction::triggered, this, [this] { slotCopyASCII(); });
    connect(drucken_Print_Action, &QAction::triggered, this, [this] { slotPrint(); });
    connect(drucken_Print_Data_Action, &QAction::triggered, this, [this] { slotPrintData(); });
    connect(drucken_Legende_Common_Action, &QAction::triggered, this, [this] { slotShowLegend(); });
    connect(drucken_Printer_Settings_Action, &QAction::triggered, this, [this] { slotPrinterSettings(); });
    // The clicked signal follows a user's click or a call of click(), not setChecked, so code may
    // change a checkable button without running its slot.
    connect(buttonOff, &QAbstractButton::clicked, this, [this] { slotAllOff(); });
    connect(buttonOn, &QAbstractButton::clicked, this, [this] { slot12On(); });
    connect(buttonColorDistr, &QAbstractButton::clicked, this, [this] { slotColorDistr(); });
    connect(buttonAllWidth, &QAbstractButton::clicked, this, [this] { slotWidthAll(); });
    connect(buttonAllMarker, &QAbstractButton::clicked, this, [this] { slotMarkerAll(); });
    // The lambda drops the checked state that clicked delivers, so an override has to read the box
    // itself. The same holds for the next one.
    connect(checkOnlyOneData, &QAbstractButton::clicked, this, [this] { slotCheckOnlyOneData(); });
    connect(checkOnlyOneAccel, &QAbstractButton::clicked, this, [this] { slotCheckOnlyOneAccel(); });
    connect(buttonNewProfile, &QAbstractButton::clicked, this, [this] { slotNewProfile(); });
    connect(buttonChangeProfile, &QAbstractButton::clicked, this, [this] { slotChangeProfile(); });
    connect(buttonDelProfile, &QAbstractButton::clicked, this, [this] { slotDelProfile(); });
    connect(buttonZoom, &QAbstractButton::clicked, this, [this] { slotZoomOn(); });
    connect(buttonMarker, &QAbstractButton::clicked, this, [this] { slotMarkerOn(); });
    connect(buttonShow2D, &QAbstractButton::clicked, this, [this] { slot2DViewOn(); });
    connect(buttonMarkPos, &QAbstractButton::clicked, this, [this] { slotMarkActPos(); });
    // Unlike clicked, toggled also fires when code changes the box. A derived window that presets
    // these six boxes therefore runs the slots, unless it blocks the signals meanwhile.
    connect(checkHoehen, &QAbstractButton::toggled, this, [this](bool on) { slotShowHoehen(on); });
    connect(checkSteigung, &QAbstractButton::toggled, this, [this](bool on) { slotShowSteig(on); });
    connect(checkSpeed, &QAbstractButton::toggled, this, [this](bool on) { slotShowGeschw(on); });
    connect(checkPuls, &QAbstractButton::toggled, this, [this](bool on) { slotShowPuls(on); });
    connect(checkWatt, &QAbstractButton::toggled, this, [this](bool on) { slotShowLeistung(on); });
    connect(checkRPM, &QAbstractButton::toggled, this, [this](bool on) { slotShowRPM(on); });
    // When one radio button of a group replaces another, both emit toggled, one with false and one
    // with true. A change of selection can therefore call two slots, and an override should act on
    // the value it is given.
    connect(radioWeg, &QAbstractButton::toggled, this, [this](bool on) { slotRadioWeg(on); });
    connect(radioZeit, &QAbstractButton::toggled, this, [this](bool on) { slotRadioZeit(on); });
    connect(radio_KMH, &QAbstractButton::toggled, this, [this](bool on) { slotRadioKMH(on); });
    connect(radio_pace, &QAbstractButton::toggled, this, [this](bool on) { slotRadioPace(on); });
    // Dragging emits sliderMoved and, with Qt's default tracking, valueChanged as well, so
    // slotFilter can run twice for the same value. Keyboard steps and setValue come through
    // valueChanged alone. An override has to accept repeated values.
    connect(sliderFilter, &QAbstractSlider::sliderMoved, this, [this](int value) { slotFilter(value); });
    connect(sliderFilter, &QAbstractSlider::valueChanged, this, [this](int value) { slotFilter(value); });
    // Fires on each edit and also on setText. Typing 12 delivers 1 first and then 12, so an
    // override sees unfinished and empty text.
    connect(edit_ebene, &QLineEdit::textChanged, this, [this](const QString& text) { slotSpeedEbene(text); });
    // Marks the end of an entry. QLineEdit emits it only when a validator or input mask, if set,
    // accepts the text; the route through loss of focus has no such check.
    connect(edit_ebene, &QLineEdit::returnPressed, this, [this] { slotSpeedEbeneIn(); });
    edit_ebene->installEventFilter(this);  // focus lost
    // The remaining speed fields repeat the pattern. A further field needs four things: both
    // connections, the event filter, and its own branch in eventFilter.
    connect(edit_5steig, &QLineEdit::textChanged, this,
            [this](const QString& text) { slotSpeedSteig5(text); });
    connect(edit_5steig, &QLineEdit::returnPressed, this, [this] { slotSpeedSteig5In(); });
    edit_5steig->installEventFilter(this);  // focus lost
    connect(edit_10steig, &QLineEdit::textChanged, this,
            [this](const QString& text) { slotSpeedSteig10(text); });
    connect(edit_10steig, &QLineEdit::returnPressed, this, [this] { slotSpeedSteig10In(); });
    edit_10steig->installEventFilter(this);  // focus lost
    connect(edit_5fall, &QLineEdit::textChanged, this, [this](const QString& text) { slotSpeedFall5(text); });
    connect(edit_5fall, &QLineEdit::returnPressed, this, [this] { slotSpeedFall5In(); });
    edit_5fall->installEventFilter(this);  // focus lost
    connect(edit_10fall, &QLineEdit::textChanged, this,
            [this](const QString& text) { slotSpeedFall10(text); });
    connect(edit_10fall, &QLineEdit::returnPressed, this, [this] { slotSpeedFall10In(); });
    edit_10fall->installEventFilter(this);  // focus lost
    // Emitted only for a choice by the user, also when the current entry is chosen again, so
    // filling the list from code does not select a profile. The slot gets the text and not the
    // index, so entries with equal text look the same to it.
    connect(combo_Profile, &QComboBox::textActivated, this,
            [this](const QString& text) { slotSelectProfil(text); });
    connect(comboCurves, &QComboBox::textActivated, this,
            [this](const QString& text) { slotPathSelected(text); });
    // The index is turned into the page widget, so overrides compare pages and do not depend on
    // the order of tabs. Qt reports -1 when no tab is left, and widget(-1) is null.
    connect(tabWidget, &QTabWidget::currentChanged, this,
            [this](int index) { slotTabChanged(tabWidget->widget(index)); });
}

bool GUI_Profile::eventFilter(QObject* watched, QEvent* event) {
    // Focus is also lost when another window becomes active or a context menu opens, not only when
    // the user goes to another field. After Return the same text is reported again on leaving, so
    // the slots called here must bear repetition.
    if (event->type() == QEvent::FocusOut) {
        // The fields are distinct objects, so at most one of these comparisons holds for an event.
        if (watched == edit_ebene) slotSpeedEbeneIn();
        if (watched == edit_5steig) slotSpeedSteig5In();
        if (watched == edit_10steig) slotSpeedSteig10In();
        if (watched == edit_5fall) slotSpeedFall5In();
        if (watched == edit_10fall) slotSpeedFall10In();
    }
    // Passes the event on in all cases. Returning true instead would keep the field from handling
    // its own loss of focus.
    return QMainWindow::eventFilter(watched, event);
}

// The base bodies from here on change no state. Overrides need not call them, and doing so would
// only add a warning to the log.
void GUI_Profile::slotAllOff() { qWarning("GUI_Profile::slotAllOff(): Not implemented yet"); }
void GUI_Profile::slot12On() { qWarning("GUI_Profile::slot12On(): Not implemented yet"); }
// The argument is the new state of the box, so one slot handles both showing and hiding.
void GUI_Profile::slotShowHoehen(bool) { qWarning("GUI_Profile::slotShowHoehen(bool): Not implemented yet"); }
void GUI_Profile::slotShowSteig(bool) { qWarning("GUI_Profile::slotShowSteig(bool): Not implemented yet"); }
void GUI_Profile::slotShowGeschw(bool) { qWarning("GUI_Profile::slotShowGeschw(bool): Not implemented yet"); }
void GUI_Profile::slotShowPuls(bool) { qWarning("GUI_Profile::slotShowPuls(bool): Not implemented yet"); }
void GUI_Profile::slotShowLeistung(bool) {
    qWarning("GUI_Profile::slotShowLeistung(bool): Not implemented yet");
}
void GUI_Profile::slotShowRPM(bool) { qWarning("GUI_Profile::slotShowRPM(bool): Not implemented yet"); }
// Called with false as well, when the button loses its selection.
void GUI_Profile::slotRadioWeg(bool) { qWarning("GUI_Profile::slotRadioWeg(bool): Not implemented yet"); }
void GUI_Profile::slotRadioZeit(bool) { qWarning("GUI_Profile::slotRadioZeit(bool): Not implemented yet"); }
void GUI_Profile::slotRadioKMH(bool) { qWarning("GUI_Profile::slotRadioKMH(bool): Not implemented yet"); }
void GUI_Profile::slotRadioPace(bool) { qWarning("GUI_Profile::slotRadioPace(bool): Not implemented yet"); }
// Receives the slider's plain integer position, so any conversion to a filter width belongs in the
// override.
void GUI_Profile::slotFilter(int) { qWarning("GUI_Profile::slotFilter(int): Not implemented yet"); }
// The variants with a text argument follow the typing; those ending in In are called when an entry
// is finished.
void GUI_Profile::slotSpeedEbene(const QString&) {
    qWarning("GUI_Profile::slotSpeedEbene(const QString&): Not implemented yet");
}
void GUI_Profile::slotSpeedSteig5(const QString&) {
    qWarning("GUI_Profile::slotSpeedSteig5(const QString&): Not implemented yet");
}
void GUI_Profile::slotSpeedSteig10(const QString&) {
    qWarning("GUI_Profile::slotSpeedSteig10(const QString&): Not implemented yet");
}
void GUI_Profile::slotSpeedFall5(const QString&) {
    qWarning("GUI_Profile::slotSpeedFall5(const QString&): Not implemented yet");
}
void GUI_Profile::slotSpeedFall10(const QString&) {
    qWarning("GUI_Profile::slotSpeedFall10(const QString&): Not implemented yet");
}
void GUI_Profile::slotSelectProfil(const QString&) {
    qWarning("GUI_Profile::slotSelectProfil(const QString&): Not implemented yet");
}
void GUI_Profile::slotCopy() { qWarning("GUI_Profile::slotCopy(): Not implemented yet"); }
void GUI_Profile::slotCopyASCII() { qWarning("GUI_Profile::slotCopyASCII(): Not implemented yet"); }
void GUI_Profile::slotClose() { qWarning("GUI_Profile::slotClose(): Not implemented yet"); }
void GUI_Profile::slotSave() { qWarning("GUI_Profile::slotSave(): Not implemented yet"); }
void GUI_Profile::slotSaveASCII() { qWarning("GUI_Profile::slotSaveASCII(): Not implemented yet"); }
void GUI_Profile::slotPrint() { qWarning("GUI_Profile::slotPrint(): Not implemented yet"); }
void GUI_Profile::slotPrintData() { qWarning("GUI_Profile::slotPrintData(): Not implemented yet"); }
void GUI_Profile::slotPrinterSettings() {
    qWarning("GUI_Profile::slotPrinterSettings(): Not implemented yet");
}
void GUI_Profile::slotSaveExcel() { qWarning("GUI_Profile::slotSaveExcel(): Not implemented yet"); }
void GUI_Profile::slotShowLegend() { qWarning("GUI_Profile::slotShowLegend(): Not implemented yet"); }
void GUI_Profile::slotColorDistr() { qWarning("GUI_Profile::slotColorDistr(): Not implemented yet"); }
// The page can be null when the last tab has been removed, so an override has to check it before
// use.
void GUI_Profile::slotTabChanged(QWidget*) {
    qWarning("GUI_Profile::slotTabChanged(QWidget*): Not implemented yet");
}
// The variants ending in In get no text, because loss of focus delivers none. An override reads
// the field itself.
void GUI_Profile::slotSpeedEbeneIn() { qWarning("GUI_Profile::slotSpeedEbeneIn(): Not implemented yet"); }
void GUI_Profile::slotSpeedSteig5In() { qWarning("GUI_Profile::slotSpeedSteig5In(): Not implemented yet"); }
void GUI_Profile::slotSpeedSteig10In() { qWarning("GUI_Profile::slotSpeedSteig10In(): Not implemented yet"); }
void GUI_Profile::slotSpeedFall5In() { qWarning("GUI_Profile::slotSpeedFall5In(): Not implemented yet"); }
void GUI_Profile::slotSpeedFall10In() { qWarning("GUI_Profile::slotSpeedFall10In(): Not implemented yet"); }
void GUI_Profile::slotZoomOn() { qWarning("GUI_Profile::slotZoomOn(): Not implemented yet"); }
void GUI_Profile::slotMarkerOn() { qWarning("GUI_Profile::slotMarkerOn(): Not implemented yet"); }
void GUI_Profile::slot2DViewOn() { qWarning("GUI_Profile::slot2DViewOn(): Not implemented yet"); }
void GUI_Profile::slotPathSelected(const QString&) {
    qWarning("GUI_Profile::slotPathSelected(const QString&): Not implemented yet");
}
void GUI_Profile::slotNewProfile() { qWarning("GUI_Profile::slotNewProfile(): Not implemented yet"); }
void GUI_Profile::slotChangeProfile() { qWarning("GUI_Profile::slotChangeProfile(): Not implemented yet"); }
void GUI_Profile::slotDelProfile() { qWarning("GUI_Profile::slotDelProfile(): Not implemented yet"); }
void GUI_Profile::slotCenter() { qWarning("GUI_Profile::slotCenter(): Not implemented yet"); }
void GUI_Profile::slotExportData() { qWarning("GUI_Profile::slotExportData(): Not implemented yet"); }
void GUI_Profile::slotCopyData() { qWarning("GUI_Profile::slotCopyData(): Not implemented yet"); }
void GUI_Profile::slotWidthAll() { qWarning("GUI_Profile::slotWidthAll(): Not implemented yet"); }
void GUI_Profile::slotMarkerAll() { qWarning("GUI_Profile::slotMarkerAll(): Not implemented yet"); }
void GUI_Profile::slotCheckOnlyOneData() {
    qWarning("GUI_Profile::slotCheckOnlyOneData(): Not implemented yet");
}
void GUI_Profile::slotCheckOnlyOneAccel() {
    qWarning("GUI_Profile::slotCheckOnlyOneAccel(): Not implemented yet");
}
void GUI_Profile::slotMarkActPos() { qWarning("GUI_Profile::slotMarkActPos(): Not implemented yet"); }

// Sets the form's translatable texts again in the current language. Texts that code has since put
// on the same widgets are overwritten and must be set anew afterwards. If the form gives a speed
// field a default text, this also fires textChanged.
void GUI_Profile::languageChange() { retranslateUi(this); }
