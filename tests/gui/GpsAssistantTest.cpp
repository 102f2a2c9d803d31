// The GPS transfer assistant against a scripted device model: the page flow,
// the choices offered from the selection and the model, the model choice and
// its settings, the imports into the project and the transfers to the
// device with their name rules and questions.

#include "GPSModels/NMEAGPS.h"
#include "LCGeoObj/PathPoint.h"
#include "UtilsLib/XML_File.h"
#include "gui/GPS/GpsTransfers.h"
#include "gui/GPS/WinGPS_Assistent.h"
#include "tests/gui/GpsTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QTemporaryDir>

#include <QSignalSpy>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include <malloc.h>


using gpstest::addLine;
using gpstest::addPoint;
using gpstest::FakeGPSModel;
using gpstest::gom;

namespace {

// Fixture for tests against one scripted device: a test sets the fields of `model` (tracks, sends,
// fail and so on), calls slots of `gps` directly or clicks its buttons, and then checks the page,
// the message boxes, the project and what the model recorded as sent. The device name given to
// make() is all that tells a "Garmin" from a "Magellan" here, since the same fake class stands
// behind both.
class Assistant : public gpstest::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        make(QStringLiteral("Garmin GPS"));
    }
    // Replaces the assistant together with its model, so pointers to widgets or to the model taken
    // before a call must not be used after it. The project is left alone: objects added earlier
    // are still there, which is why the tests that call it in a loop also clear the object
    // manager.
    void make(const QString& name) {
        std::vector<std::unique_ptr<GPSModels>> list;
        auto fake = std::make_unique<FakeGPSModel>(name);
        // The raw pointer has to be taken before the move below, which leaves `fake` null.
        model = fake.get();
        list.push_back(std::move(fake));
        gps = std::make_unique<WinGPS_Assistent>(nullptr, "WinGPS_Assistent", true, std::move(list));
    }
    int page() const { return gps->GPSAssistent_stack->currentIndex(); }
    // Names of the latest transfer only. back() needs at least one recorded transfer, so the
    // callers first assert the size of sentTracks.
    QStringList sentTrackNames() const {
        QStringList out;
        for (const GPSTrack& t : model->sentTracks.back()) out << t.name;
        return out;
    }
    QStringList sentWaypointNames() const {
        QStringList out;
        for (const GPSWaypoint& w : model->sentWaypoints.back()) out << w.name();
        return out;
    }

    // Borrowed: the object belongs to the list handed to the assistant in make(), so it is valid
    // just as long as `gps` holds that assistant.
    FakeGPSModel* model = nullptr;
    std::unique_ptr<WinGPS_Assistent> gps;
};

}  // namespace

// Checks the bare form as setupUi() leaves it, without the assistant's own start-up.
TEST(GpsAssistantForm, BuildsItsPagesUnchecked) {
    test::ensureApplication();
    QDialog dialog;
    Ui::GUI_GPS_Assistent form;
    form.setupUi(&dialog);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("GUI_GPS_Assistent"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("GPS Assistent"));
    EXPECT_EQ(form.GPSAssistent_stack->count(), 13);
    // The form by itself stands on page 8, "NotFound"; it is the assistant that starts on page 0,
    // as the next test shows.
    EXPECT_EQ(form.GPSAssistent_stack->currentIndex(), 8);
    // The order counts, not just the set of names: the tests address pages by number, for instance
    // 5 for "ExportTracks" and 11 for "DoneTrue". Inserting a page in the middle shifts all the
    // numbers after it.
    const QStringList pages = {
        "Device",      "ImportExport",    "ImportTracks", "ImportRouten", "ImportWegpunkte", "ExportTracks",
        "ExportRoute", "ExportWegpunkte", "NotFound",     "Seite",        "Seite_2",         "DoneTrue",
        "page"};
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_EQ(form.GPSAssistent_stack->widget(i)->objectName(), pages[i]);
    // No choice may be preset, because the continue slots take "nothing checked" as a case of its
    // own and then keep the connection or the page.
    for (const QRadioButton* radio : dialog.findChildren<QRadioButton*>())
        EXPECT_FALSE(radio->isChecked()) << radio->objectName().toStdString();
    // Row and port number differ by one: row 15 is COM16.
    EXPECT_EQ(form.combo_SerialPort->count(), 16);
    EXPECT_EQ(form.combo_SerialPort->itemText(15), QStringLiteral("COM16"));
    EXPECT_EQ(form.combo_SerialBaud->count(), 10);
    EXPECT_EQ(form.combo_SerialBaud->itemText(0), QStringLiteral("300"));
    EXPECT_EQ(form.combo_SerialBaud->itemText(9), QStringLiteral("115200"));
    // Setting the texts a second time must rename the existing rows and not append new ones, so
    // both counts stay as they were.
    form.retranslateUi(&dialog);
    EXPECT_EQ(form.combo_SerialPort->count(), 16);
    EXPECT_EQ(form.combo_SerialBaud->count(), 10);
    EXPECT_EQ(form.radio_ExportPointE->toolTip(), QStringLiteral("Ein Punktobjekt muss ausgewählt sein!"));
}

TEST_F(Assistant, StartsOnTheDevicePageWithTheModelsLimits) {
    EXPECT_EQ(page(), 0);
    EXPECT_TRUE(gps->isModal());
    EXPECT_EQ(gps->objectName(), QStringLiteral("WinGPS_Assistent"));
    EXPECT_EQ(gps->lblDevice->text(), QStringLiteral("Garmin GPS:"));
    EXPECT_EQ(gps->combo_GPSType->count(), 0);
    EXPECT_FALSE(gps->liveReceiver()->isTracking());
    // Filled at once, so that no transfer takes an empty field as 0.
    EXPECT_EQ(gps->edit_MaxTrackPoint->text(), QStringLiteral("500"));
    EXPECT_EQ(gps->edit_MaxRoutePointE->text(), QStringLiteral("100"));
}

// One long walk in which each part starts from the page the part before left behind, so steps
// can't be reordered freely.
TEST_F(Assistant, PageFlow) {
    // 2 stands for the serial connection and 1 for USB. Presetting 2 makes it visible that leaving
    // page 0 with neither radio checked writes nothing to the model.
    model->connectionType = 2;
    gps->slotContinue1();  // nothing checked: the connection stays
    EXPECT_EQ(model->connectionType, 2);
    EXPECT_EQ(page(), 1);
    gps->slotContinue2();  // nothing checked: nothing happens
    EXPECT_EQ(page(), 1);

    // Ties each choice of page 1 to the page it opens, to that page's continue button and to the
    // slot that leads back to page 1.
    const struct {
        QRadioButton* radio;
        int page;
        QPushButton* next;
        void (WinGPS_Assistent::*back)();
    } table[] = {
        {gps->radio_ImportTrack, 2, gps->button_Continue_3, &WinGPS_Assistent::slotBack2},
        {gps->radio_ImportRoute, 3, gps->button_Continue_4, &WinGPS_Assistent::slotBack3},
        {gps->radio_ImportPoint, 4, gps->button_Continue_5, &WinGPS_Assistent::slotBack4},
        {gps->radio_ExportTrack, 5, gps->button_Continue_6, &WinGPS_Assistent::slotBack5},
        {gps->radio_ExportRoute, 6, gps->button_Continue_7, &WinGPS_Assistent::slotBack6},
        {gps->radio_ExportPoint, 7, gps->button_Continue_8, &WinGPS_Assistent::slotBack7},
    };
    for (const auto& row : table) {
        // Nothing is selected in the project, so slotContinue1() left the export choices disabled;
        // they are opened by hand to walk through all six rows alike.
        row.radio->setEnabled(true);
        row.radio->setChecked(true);
        // Switched on beforehand so that the check after slotContinue2() proves that entering the
        // page switches it off. Otherwise a button that was off all along would pass as well.
        row.next->setEnabled(true);
        gps->slotContinue2();
        EXPECT_EQ(page(), row.page);
        EXPECT_FALSE(row.next->isEnabled());
        (gps.get()->*row.back)();
        EXPECT_EQ(page(), 1);
    }
    EXPECT_EQ(gps->line_WPstart->text(), QStringLiteral("WP"));
    gps->slotBack1();
    EXPECT_EQ(page(), 0);

    gps->radio_USBConnect->setChecked(true);
    gps->slotContinue1();
    EXPECT_EQ(model->connectionType, 1);
    gps->button_Continue_6->setEnabled(true);  // as after a transfer
    // click() does nothing on a disabled button, so the line before is needed for the page to
    // change at all.
    gps->button_Continue_6->click();
    EXPECT_EQ(page(), 11);

    // The file pages lead back to page 8.
    gps->slotBack9();
    EXPECT_EQ(page(), 8);
    gps->slotBack10();
    EXPECT_EQ(page(), 8);
    gps->slotBack8();
    EXPECT_EQ(page(), 0);

    // Cancel on any page and End hide, return to page 0 and close.
    gps->show();
    // Created after show(), so it records just the two closings below.
    QSignalSpy closed(gps.get(), &WinGPS_Assistent::sigClose);
    gps->GPSAssistent_stack->setCurrentIndex(5);
    gps->button_Cancel_6->click();
    EXPECT_FALSE(gps->isVisible());
    EXPECT_EQ(page(), 0);
    // An assertion, not an expectation, because front() on an empty list in the next line would be
    // undefined.
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed.front().front().toBool(), false);
    gps->GPSAssistent_stack->setCurrentIndex(11);
    gps->button_End->click();
    EXPECT_EQ(page(), 0);
    // The cancel above has already hidden the window, yet End emits the signal once more, which
    // makes two in total.
    EXPECT_EQ(closed.size(), 2);
}

TEST_F(Assistant, ShowingEmitsShow) {
    QSignalSpy shown(gps.get(), &WinGPS_Assistent::sigShow);
    gps->show();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.front().front().toBool());
}

// An export choice needs two things at once: a fitting object in the project and a model that can
// receive. A line opens tracks and routes, a point opens waypoints, and with sends off even both
// together open nothing. Imports stay open in every row.
TEST_F(Assistant, ExportChoicesFollowSelectionAndModel) {
    const struct {
        bool line, point, sends;
        bool tracks, points;
    } table[] = {
        {false, false, true, false, false}, {true, false, true, true, false},
        {false, true, true, false, true},   {true, true, true, true, true},
        {true, true, false, false, false},
    };
    for (const auto& row : table) {
        gom()->clear();
        if (row.line) addLine(QStringLiteral("Weg"));
        if (row.point) addPoint(QStringLiteral("Hütte"));
        model->sends = row.sends;
        // The choices are worked out on leaving page 0, so the objects and the model's abilities
        // must be set before this call.
        gps->slotContinue1();
        EXPECT_EQ(gps->radio_ExportTrack->isEnabled(), row.tracks);
        EXPECT_EQ(gps->radio_ExportTrackE->isEnabled(), row.tracks);
        EXPECT_EQ(gps->radio_ExportRoute->isEnabled(), row.tracks);
        EXPECT_EQ(gps->radio_ExportRouteE->isEnabled(), row.tracks);
        EXPECT_EQ(gps->radio_ExportPoint->isEnabled(), row.points);
        EXPECT_EQ(gps->radio_ExportGeoE->isEnabled(), row.points);
        EXPECT_TRUE(gps->radio_ImportTrack->isEnabled());
    }
}

// First all abilities off at once, then counting and single loading back on, then a device that
// fails.
TEST_F(Assistant, EnablingFollowsTheModel) {
    model->counts = model->single = model->sends = model->usb = false;
    gps->updateEnabledControls();
    EXPECT_FALSE(gps->group_TrackInfo->isEnabled());
    EXPECT_FALSE(gps->button_UpdateWaypoints->isEnabled());
    EXPECT_FALSE(gps->combo_ChooseTrack->isEnabled());
    EXPECT_FALSE(gps->button_ExportRoute->isEnabled());
    EXPECT_FALSE(gps->radio_USBConnect->isEnabled());
    EXPECT_TRUE(gps->radio_SerialConnect->isEnabled());
    // Loading everything stays possible on a device that can neither count its tracks nor hand out
    // a single one.
    EXPECT_TRUE(gps->button_LoadAllTracks->isEnabled());

    model->counts = model->single = true;
    // The second track has an empty name and is listed by a placeholder whose number counts from
    // 1: row 1 becomes "* Track 2 *".
    model->tracks = {gpstest::track("Morgen", 2), gpstest::track(QString(), 2)};
    model->names = false;
    gps->slotUpdateTrackInfo();
    EXPECT_EQ(gps->text_TrackAnz->text(), QStringLiteral("2"));
    ASSERT_EQ(gps->combo_ChooseTrack->count(), 2);
    EXPECT_EQ(gps->combo_ChooseTrack->itemText(1), QStringLiteral("* Track 2 *"));
    EXPECT_TRUE(gps->button_LoadTrack->isEnabled());
    // Only the track list was refreshed, so there is still no route to choose and its button stays
    // off.
    EXPECT_FALSE(gps->button_LoadRoute->isEnabled());

    // A failed count shows 0, an empty list and the model's text.
    model->fail = true;
    model->error = QStringLiteral("Gerät antwortet nicht.");
    gps->slotUpdateTrackInfo();
    EXPECT_EQ(gps->text_TrackAnz->text(), QStringLiteral("0"));
    EXPECT_EQ(gps->combo_ChooseTrack->count(), 0);
    EXPECT_FALSE(gps->button_LoadTrack->isEnabled());
    // With no text from the model the next failure falls back to the general "Kein GPS gefunden.".
    // The two boxes compared below are thus the track failure with the model's own text and the
    // waypoint failure without one.
    model->error.clear();
    gps->slotUpdateWaypointInfo();
    EXPECT_EQ(boxTexts(), QStringList({"Gerät antwortet nicht.", "Kein GPS gefunden."}));
    EXPECT_EQ(prompt.boxes().front().title, QStringLiteral("Fehler"));
}

// Uses the constructor without a model list, which sets up the real models: Garmin at index 0 and
// Navibe at index 1. The numbers in this test rely on that order.
TEST(GpsAssistantModels, SelectModelAndSettings) {
    test::ensureApplication();
    WinGPS_Assistent gps(nullptr, "WinGPS_Assistent", true);
    ASSERT_EQ(gps.models().size(), 2u);
    // Both pointers are borrowed from the assistant and used to change settings behind the form's
    // back further down.
    GPSModels* garmin = gps.models()[0].get();
    GPSModels* navibe = gps.models()[1].get();
    EXPECT_EQ(gps.currentModel(), garmin);

    // The serial port and speed follow the serial choice: greyed out with it
    // for a Garmin unit on a drive, open for the Navibe unit on its port.
    gps.selectModel(QStringLiteral("Garmin GPS"));
    EXPECT_FALSE(gps.radio_SerialConnect->isEnabled());
    EXPECT_FALSE(gps.combo_SerialPort->isEnabled());
    EXPECT_FALSE(gps.combo_SerialBaud->isEnabled());
    gps.selectModel(QStringLiteral("Navibe GPS"));
    EXPECT_EQ(gps.currentModel(), navibe);
    EXPECT_EQ(gps.lblDevice->text(), QStringLiteral("Navibe GPS"));
    EXPECT_FALSE(gps.radio_USBConnect->isEnabled());
    EXPECT_TRUE(gps.radio_SerialConnect->isEnabled());
    EXPECT_TRUE(gps.combo_SerialPort->isEnabled());
    EXPECT_TRUE(gps.combo_SerialBaud->isEnabled());
    // The fields show numbers in the notation of the locale, where a thousand may carry a group
    // separator, so the expected text has to go through QLocale too.
    EXPECT_EQ(gps.edit_MaxTrackPoint->text(), QLocale().toString(navibe->maxTrackPoints));
    EXPECT_EQ(gps.edit_MaxRoutePoint->text(), QLocale().toString(navibe->maxRoutePoints));
    // A name that no held model bears leaves both the current model and the label untouched.
    gps.selectModel(QStringLiteral("Magellan GPS"));
    EXPECT_EQ(gps.currentModel(), navibe);
    EXPECT_EQ(gps.lblDevice->text(), QStringLiteral("Navibe GPS"));

    // A baud rate of 57600 shows its row; port 2 shows COM2.
    navibe->baud = 57600;
    navibe->port = 2;
    navibe->connectionType = 2;
    navibe->maxTrackPoints = 777;
    // The values above were written straight into the model. Choosing its row again is what brings
    // them into the fields; row 1 is the Navibe model.
    gps.slotTypeChanged(1);
    EXPECT_EQ(gps.combo_SerialBaud->currentText(), QStringLiteral("57600"));
    EXPECT_EQ(gps.combo_SerialPort->currentText(), QStringLiteral("COM2"));
    EXPECT_TRUE(gps.radio_SerialConnect->isChecked());

    // Round trip: the settings are written below a "GPS" element, closed to a string, opened again
    // from that string and read by a fresh assistant. The limit of 777 and the speed of 57600 set
    // above are the values to find again.
    XML_File root;
    ASSERT_TRUE(root.openForSaveToString(QStringLiteral("Test")));
    gps.writeSettings(root.addElement(QStringLiteral("GPS")));
    XML_File read;
    ASSERT_TRUE(read.openForLoadFromString(root.closeToString(), QStringLiteral("Test")));

    WinGPS_Assistent other(nullptr, "other", true);
    EXPECT_TRUE(other.readSettings(read.getElement(QStringLiteral("GPS"), true)));
    EXPECT_EQ(other.currentModel()->deviceName(), QStringLiteral("Navibe GPS"));
    EXPECT_EQ(other.models()[1]->maxTrackPoints, 777);
    EXPECT_EQ(other.models()[1]->baud, 57600);
    EXPECT_EQ(other.combo_SerialBaud->currentText(), QStringLiteral("57600"));

    // "NumModels" 0: nothing read. An entry of a device the assistant does
    // not hold is skipped and the rest is read.
    XML_File root2;
    ASSERT_TRUE(root2.openForSaveToString(QStringLiteral("Test")));
    XML_File gpsElement = root2.addElement(QStringLiteral("GPS"));
    gpsElement.writeString(QStringLiteral("Selected_Model"), QStringLiteral("Garmin GPS"));
    gpsElement.writeInt(QStringLiteral("NumModels"), 0);
    WinGPS_Assistent third(nullptr, "third", true);
    // Kept so that the end of the test can show that the skipped entry's limit of 11 did not land
    // on this model.
    const int navibeLimit = third.models()[1]->maxTrackPoints;
    // The file names Garmin as the selected model, so starting from Navibe reveals whether the
    // selection was applied.
    third.selectModel(QStringLiteral("Navibe GPS"));
    // Ends the writing, reads the text back and returns its "GPS" element. The document is static
    // so that it still exists when the caller uses the element, and it is emptied first because
    // the lambda runs twice. After a call root2 is closed and must be opened anew before more is
    // written.
    const auto reread = [&root2] {
        static XML_File in;
        in = XML_File();
        const QString text = root2.closeToString();
        EXPECT_TRUE(in.openForLoadFromString(text, QStringLiteral("Test")));
        return in.getElement(QStringLiteral("GPS"), true);
    };
    // The count is decisive: with 0 the call reports false and even the selected model written
    // next to it is ignored.
    EXPECT_FALSE(third.readSettings(reread()));
    EXPECT_EQ(third.currentModel()->deviceName(), QStringLiteral("Navibe GPS"));

    ASSERT_TRUE(root2.openForSaveToString(QStringLiteral("Test")));
    gpsElement = root2.addElement(QStringLiteral("GPS"));
    gpsElement.writeString(QStringLiteral("Selected_Model"), QStringLiteral("Garmin GPS"));
    gpsElement.writeInt(QStringLiteral("NumModels"), 2);
    // Entries are matched by their "Type", not by their position. The unknown device sits at index
    // 0 and is passed over; the Garmin entry at index 1 still reaches models()[0], which gets
    // 1234.
    XML_File magellan = gpsElement.addListElement(QStringLiteral("Model"), 0);
    magellan.writeString(QStringLiteral("Type"), QStringLiteral("Magellan GPS"));
    magellan.writeInt(QStringLiteral("MaxTrackPoints"), 11);
    XML_File garminEntry = gpsElement.addListElement(QStringLiteral("Model"), 1);
    garminEntry.writeString(QStringLiteral("Type"), QStringLiteral("Garmin GPS"));
    garminEntry.writeInt(QStringLiteral("MaxTrackPoints"), 1234);
    EXPECT_TRUE(third.readSettings(reread()));
    EXPECT_EQ(third.models()[0]->maxTrackPoints, 1234);
    // The file has no entry for Navibe, so its limit stays as it was.
    EXPECT_EQ(third.models()[1]->maxTrackPoints, navibeLimit);
    EXPECT_EQ(third.currentModel()->deviceName(), QStringLiteral("Garmin GPS"));
}

// The rows build on each other: the first stores 800, the four bad texts after it must leave 800
// in place, and "1" shows the smallest value that is taken.
TEST_F(Assistant, LimitFieldsKeepTheirValueOnBadText) {
    const struct {
        const char* text;
        int stored;
    } table[] = {{"800", 800}, {"-5", 800}, {"abc", 800}, {"", 800}, {"0", 800}, {"1", 1}};
    for (const auto& row : table) {
        // setText() does not ask the line edit's validator, so this reaches the slot with texts a
        // user couldn't type, and the slot has to refuse them itself.
        gps->edit_MaxTrackPoint->setText(QString::fromUtf8(row.text));
        gps->slotMaxTrackPointsChanged();
        EXPECT_EQ(model->maxTrackPoints, row.stored) << row.text;
        // The field is set back to the stored number, so a refused text doesn't stay visible.
        EXPECT_EQ(gps->edit_MaxTrackPoint->text(), QLocale().toString(row.stored)) << row.text;
    }
    // The validator takes no number below 1.
    int pos = 0;
    QString text = QStringLiteral("-5");
    EXPECT_EQ(gps->edit_MaxRoutePoint->validator()->validate(text, pos), QValidator::Invalid);
}

// --- Imports -------------------------------------------------------------------------------

TEST_F(Assistant, ImportsAllTracks) {
    // Puts the name "Morgen" into the project beforehand so that the imported track of the same
    // name collides with it.
    addLine(QStringLiteral("Morgen"), 2, false);
    // "Leer" has no points and is left out, so the project ends with three objects: the old line,
    // "Morgen" under a new name and "Abend".
    model->tracks = {gpstest::track("Morgen", 3), gpstest::track("Leer", 0), gpstest::track("Abend", 2)};
    QSignalSpy changed(gom(), &GeoObjectManager::sigObjectListChanged);
    gps->slotLoadAllTracks();
    EXPECT_EQ(page(), 11);
    // One signal for the whole import, not one for each line.
    EXPECT_EQ(changed.size(), 1);
    const QList<LCGeoObject*> all = gom()->allObjects();
    ASSERT_EQ(all.size(), 3);
    EXPECT_NE(all[1]->name(), QStringLiteral("Morgen"));  // made unique
    EXPECT_TRUE(all[1]->name().startsWith(QStringLiteral("Morgen")));
    EXPECT_EQ(all[2]->name(), QStringLiteral("Abend"));
    EXPECT_TRUE(all[1]->isLocked() && all[2]->isLocked());
    EXPECT_EQ(static_cast<Path*>(all[1])->pointCount(), 3);
    // An import of tracks leaves no undo step, unlike the import of waypoints, which leaves one
    // for each.
    EXPECT_FALSE(undo->canUndo());

    // A failed import adds nothing and stays; so does one of a device
    // without tracks, which says so.
    gps->GPSAssistent_stack->setCurrentIndex(2);
    model->fail = true;
    gps->slotLoadAllTracks();
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(gom()->allObjects().size(), 3);
    model->fail = false;
    // A device whose only track is empty counts as one without tracks.
    model->tracks = {gpstest::track("Leer", 0)};
    // Drops what the failed import reported, so that the comparison below sees only the message of
    // the next call.
    prompt.clear();
    gps->slotLoadAllTracks();
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(boxTexts(), QStringList{"Es wurden keine Tracks auf dem Gerät gefunden."});
    EXPECT_EQ(gom()->allObjects().size(), 3);
}

TEST_F(Assistant, ALongImportShowsItsProgressAndCanBeCancelled) {
    // The delay is a static shared by the whole test program, so it is saved here and put back
    // after the transfer.
    const int delay = GpsTransfers::progressDelayMs;
    // With no delay the dialog is there from the start; a scripted transfer could otherwise be
    // over before it appears.
    GpsTransfers::progressDelayMs = 0;
    model->tracks = {gpstest::track("Tour", 3)};
    model->steps = 100;
    int shown = 0;
    // The user cancels in the progress dialog at the 40th step.
    model->onStep = [&](int i) {
        // Looked up anew at each step because the dialog exists only for the duration of the
        // transfer, as a child of the assistant.
        auto* dialog = gps->findChild<QProgressDialog*>();
        if (dialog && dialog->isVisible()) ++shown;
        if (dialog && i == 40) dialog->cancel();
    };
    gps->GPSAssistent_stack->setCurrentIndex(2);
    gps->slotLoadAllTracks();
    GpsTransfers::progressDelayMs = delay;
    // Step 40 is still counted, since the counter rises before cancel() is called in the same
    // step. A higher number would mean that the transfer ran on after the cancel.
    EXPECT_EQ(shown, 40);
    EXPECT_EQ(page(), 2);
    EXPECT_TRUE(gom()->allObjects().isEmpty());
    EXPECT_EQ(boxTexts(), QStringList{"Die Übertragung wurde abgebrochen."});
    // The dialog has to be gone when the slot returns, not merely hidden, or the lookup by type in
    // a later transfer could find the old one.
    EXPECT_EQ(gps->findChild<QProgressDialog*>(), nullptr);
}

TEST_F(Assistant, ImportsOneTrack) {
    // The list of tracks has not been filled yet, so there is no choice and the slot only asks for
    // one.
    gps->slotLoadTrack();
    EXPECT_EQ(boxTexts(), QStringList{"Sie müssen zunächst einen Track auswählen!"});
    model->tracks = {gpstest::track("Erster", 2), gpstest::track("Zweiter", 4)};
    gps->slotUpdateTrackInfo();
    // The two tracks differ in their number of points, so the 4 points checked below prove that
    // the second was fetched.
    gps->combo_ChooseTrack->setCurrentIndex(1);
    gps->GPSAssistent_stack->setCurrentIndex(2);
    gps->slotLoadTrack();
    ASSERT_EQ(gom()->allObjects().size(), 1);
    auto* line = static_cast<Path*>(gom()->allObjects().front());
    EXPECT_EQ(line->name(), QStringLiteral("Track"));
    EXPECT_EQ(line->pointCount(), 4);
    EXPECT_TRUE(line->isLocked());
    // Loading a single track stays on its page, so that another can be chosen, whereas loading all
    // of them goes on to page 11.
    EXPECT_EQ(page(), 2);
}

TEST_F(Assistant, ImportsRoutesWithTheirWaypointTexts) {
    // The braces matter: with round brackets after QString this line would declare a function. The
    // empty name leads to the line being called "Route".
    GPSRoute route(QString{});
    route.addWaypoint(GPSWaypoint(QStringLiteral("WP001"), 9.50, 48.50));
    route.addWaypoint(GPSWaypoint(QStringLiteral("Hütte"), 9.51, 48.51));
    // A waypoint with a comment. It becomes a point of the line in each row of the table but never
    // a text object, not even with radio_WPall.
    GPSWaypoint commented(QStringLiteral("Quelle"), 9.52, 48.52);
    commented.setComment(QStringLiteral("frisch"));
    route.addWaypoint(commented);
    model->routes = {route};

    // The custom choice leaves out waypoints whose name starts with the prefix: with "WP" the
    // point "WP001" drops out and "Hütte" remains. An empty prefix is the start of any name, so
    // nothing remains.
    const struct {
        QRadioButton* radio;
        const char* prefix;
        QStringList texts;
    } table[] = {
        {gps->radio_WPcustom, "WP", {"Hütte"}},
        {gps->radio_WPcustom, "", {}},
        {gps->radio_WPall, "WP", {"WP001", "Hütte"}},
        {gps->radio_WPnone, "WP", {}},
    };
    for (const auto& row : table) {
        gom()->clear();
        row.radio->setChecked(true);
        gps->line_WPstart->setText(QString::fromUtf8(row.prefix));
        gps->slotLoadAllRoutes();
        EXPECT_EQ(page(), 11);
        const QList<LCGeoObject*> all = gom()->allObjects();
        ASSERT_GE(all.size(), 1);
        // The line comes first in the list and its texts follow, which is why the loop below
        // starts at index 1.
        auto* line = static_cast<Path*>(all.front());
        EXPECT_EQ(line->name(), QStringLiteral("Route"));
        EXPECT_TRUE(line->isLocked());
        ASSERT_EQ(line->pointCount(), 3);
        QStringList texts;
        for (LCGeoObject* o : all.mid(1)) {
            auto* text = static_cast<POI*>(o);
            texts << text->name();
            EXPECT_TRUE(text->isLocked());
            EXPECT_EQ(text->drawType2D(), 1);
            // The link runs both ways: the text lists the line's id among its linked paths, and
            // the line's point carries the id of the text. Both ends are checked, since either
            // could be set without the other.
            EXPECT_EQ(text->linkedPaths().count(line->id()), 1u);
            // Finds the line's point that belongs to the text: "WP001" is waypoint 0 and "Hütte"
            // is waypoint 1.
            const int i = texts.last() == QStringLiteral("WP001") ? 0 : 1;
            EXPECT_EQ(line->point(i)->linkId(), text->id());
            EXPECT_NEAR(text->position2D().x, line->point(i)->get2DPosition().x, 1e-9);
        }
        EXPECT_EQ(texts, row.texts);
        // 0 means that no object is linked; the commented waypoint has no text in any row.
        EXPECT_EQ(line->point(2)->linkId(), 0u);
    }
}

TEST_F(Assistant, ImportsWaypointsAsOneUndoStepEach) {
    // The middle waypoint has no name and arrives as "WP".
    model->waypoints = {GPSWaypoint(QStringLiteral("A"), 9.5, 48.5), GPSWaypoint(QString(), 9.6, 48.6),
                        GPSWaypoint(QStringLiteral("C"), 9.7, 48.7)};
    gps->slotLoadAllWaypoints();
    EXPECT_EQ(page(), 11);
    QList<LCGeoObject*> all = gom()->allObjects();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[1]->name(), QStringLiteral("WP"));
    EXPECT_TRUE(all[2]->isLocked());
    EXPECT_EQ(undo->stack()->count(), 3);
    // One undo takes back only the last waypoint, "C"; the other two stay.
    undo->undo();
    all = gom()->allObjects();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0]->name(), QStringLiteral("A"));
    EXPECT_EQ(all[1]->name(), QStringLiteral("WP"));
}

// --- Transfers to the device ---------------------------------------------------------------

TEST(GpsNameRules, NamesForTheUnits) {
    // Whether a character is invalid depends on the device, but the replacement doesn't: for
    // "Navibe GPS" the space in "Kapelle St" is no reason to ask, yet replaceInvalidChars() would
    // still turn it into a hyphen. Letters, digits, "-" and "+" pass in these rows, while a space,
    // an umlaut, "_" and "." each become one "-".
    const struct {
        const char* device;
        const char* name;
        bool invalid;
        const char* replaced;
    } table[] = {
        {"Garmin GPS", "Radweg-Nord+2", false, "Radweg-Nord+2"},
        {"Garmin GPS", "", false, ""},
        {"Garmin GPS", "Kapelle St", true, "Kapelle-St"},
        {"Garmin GPS", "Mühle", true, "M-hle"},
        {"Garmin GPS", "a_b.c", true, "a-b-c"},
        {"Magellan GPS", "Ufer weg", true, "Ufer-weg"},
        {"Suunto GPS", "Ost", false, "Ost"},
        {"Navibe GPS", "Kapelle St", false, "Kapelle-St"},
    };
    for (const auto& row : table) {
        // Decoded as UTF-8 so that "ü" is a single character. Read as Latin-1 its two bytes would
        // give two hyphens instead of the one in "M-hle".
        const QString name = QString::fromUtf8(row.name);
        EXPECT_EQ(GpsTransfers::hasInvalidChars(QString::fromLatin1(row.device), name), row.invalid)
            << row.name;
        EXPECT_EQ(GpsTransfers::replaceInvalidChars(name), QString::fromUtf8(row.replaced)) << row.name;
    }
    EXPECT_EQ(GpsTransfers::maxWaypointNameLength(QStringLiteral("Magellan GPS")), 8);
    EXPECT_EQ(GpsTransfers::maxWaypointNameLength(QStringLiteral("Garmin GPS")), 10);
}

TEST_F(Assistant, TrackNamesAreCutAndMadeDistinct) {
    for (const char* name :
         {"Radweg-Nord", "Radweg-Nord", "Radweg-Nord", "Feldweg", "Feldweg", "Sehr-langer-Weg-1"})
        addLine(QString::fromLatin1(name));
    gps->GPSAssistent_stack->setCurrentIndex(5);
    gps->button_Continue_6->setEnabled(false);
    gps->slotExportTrack();
    ASSERT_EQ(model->sentTracks.size(), 1u);
    // The limit is 13 characters, suffix included: the second "Radweg-Nord" is shortened to 10
    // characters to make room for "-A0". The letter runs on over all duplicates of a transfer and
    // does not restart for another name, so the second "Feldweg" gets C after A and B were used.
    EXPECT_EQ(sentTrackNames(), QStringList({"Radweg-Nord", "Radweg-Nor-A0", "Radweg-Nor-B0", "Feldweg",
                                             "Feldweg-C0", "Sehr-langer-W"}));
    EXPECT_TRUE(gps->button_Continue_6->isEnabled());
    // The cut is said.
    EXPECT_EQ(boxTexts(),
              QStringList{"Die von Ihnen ausgewählten Tracks wurden erfolgreich zum GPS übertragen.\nLängere Namen "
                          "wurden auf 13 Zeichen gekürzt, mehr nimmt das Gerät nicht an."});
    // The project keeps its names.
    EXPECT_EQ(gom()->allObjects()[1]->name(), QStringLiteral("Radweg-Nord"));

    // A device that keeps whole names gets them, and no note.
    model->wholeNames = true;
    model->sentTracks.clear();
    prompt.clear();
    gps->slotExportTrack();
    ASSERT_EQ(model->sentTracks.size(), 1u);
    // Without the limit the suffix is appended to the full name, giving 14 characters for
    // "Radweg-Nord-A0". The letters begin at A again because this is a new transfer.
    EXPECT_EQ(sentTrackNames(), QStringList({"Radweg-Nord", "Radweg-Nord-A0", "Radweg-Nord-B0", "Feldweg",
                                             "Feldweg-C0", "Sehr-langer-Weg-1"}));
    EXPECT_EQ(boxTexts(),
              QStringList{"Die von Ihnen ausgewählten Tracks wurden erfolgreich zum GPS übertragen."});
}

// A line of 800 points against a limit of 500. A device that can split is offered three answers:
// Yes sends with the points distributed, No sends without, Cancel sends nothing. One that can't
// split is offered only Yes and Cancel, and its Yes switches the distribution off.
TEST_F(Assistant, OverLongTracks) {
    addLine(QStringLiteral("Lang"), 800);
    gps->edit_MaxTrackPoint->setText(QStringLiteral("500"));
    const struct {
        bool split;
        QMessageBox::StandardButton answer;
        bool sent;
        bool distribute;
    } table[] = {
        {true, QMessageBox::Yes, true, true},      {true, QMessageBox::No, true, false},
        {true, QMessageBox::Cancel, false, true},  {false, QMessageBox::Yes, true, false},
        {false, QMessageBox::Cancel, false, true},
    };
    for (const auto& row : table) {
        model->split = row.split;
        // Preset to true in each row, so that false afterwards comes from the answer and not from
        // the row before. A cancel leaves it as it was.
        model->distributeTrackPoints = true;
        model->sentTracks.clear();
        prompt.clear();
        prompt.answer(row.answer);
        gps->button_Continue_6->setEnabled(false);
        gps->slotExportTrack();
        EXPECT_TRUE(gps->tooLong());
        // The question and then the outcome. The assertion guards the access to the second box
        // further down.
        ASSERT_GE(prompt.boxes().size(), 2);
        EXPECT_EQ(prompt.boxes()[0].title, QStringLiteral("Maximale Anzahl Trackpunkte wird überschritten"));
        EXPECT_EQ(prompt.boxes()[0].buttons, row.split
                                                 ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                                                 : QMessageBox::Yes | QMessageBox::Cancel);
        EXPECT_EQ(model->sentTracks.size(), row.sent ? 1u : 0u);
        EXPECT_EQ(gps->button_Continue_6->isEnabled(), row.sent);
        EXPECT_EQ(model->distributeTrackPoints, row.distribute);
        if (!row.sent) EXPECT_EQ(prompt.boxes()[1].title, QStringLiteral("Übertragung abgebrochen"));
    }
    // An empty field keeps the model's limit: no question for a short line.
    gom()->clear();
    addLine(QStringLiteral("Kurz"), 20);
    // Were the empty text taken as 0, even a line of 20 points would be too long. Since the limit
    // stays 500, tooLong() goes back to false and the only box is the report of success.
    gps->edit_MaxTrackPoint->clear();
    prompt.clear();
    gps->slotExportTrack();
    EXPECT_FALSE(gps->tooLong());
    EXPECT_EQ(model->maxTrackPoints, 500);
    EXPECT_EQ(prompt.boxes().size(), 1);
}

TEST_F(Assistant, MagellanKeepsOnlyTheFirstTrack) {
    // The assistant from SetUp() holds a "Garmin GPS"; the rule for a single track hangs on the
    // name given here.
    make(QStringLiteral("Magellan GPS"));
    addLine(QStringLiteral("Erste"));
    addLine(QStringLiteral("Zweite"));
    gps->slotExportTrack();
    ASSERT_EQ(model->sentTracks.size(), 1u);
    EXPECT_EQ(sentTrackNames(), QStringList{"Erste"});
    // The notice comes before any other box, and the transfer goes on with the first line.
    EXPECT_EQ(boxTexts().front(),
              QStringLiteral(
                  "Es wird nur die erste Linie exportiert, da das Gerät nur einen Track speichern kann."));
}

// Two refusals are told apart: nothing is selected, or something is but of the wrong kind. Either
// way nothing is sent and the page stays.
TEST_F(Assistant, SelectionChecksOfTheTransfers) {
    const struct {
        void (WinGPS_Assistent::*slot)();
        bool point;
        const char* text;
    } table[] = {
        {&WinGPS_Assistent::slotExportTrack, false,
         "Sie müssen zunächst Linien auswählen, die exportiert werden sollen."},
        {&WinGPS_Assistent::slotExportTrack, true,
         "Es müssen Linien selektiert sein, die als Wegpunkte exportiert werden können!"},
        {&WinGPS_Assistent::slotExportRoute, true,
         "Es müssen Linien selektiert sein, die als Wegpunkte exportiert werden können!"},
        {&WinGPS_Assistent::slotExportWaypoints, false,
         "Sie müssen zunächst Punkte auswählen, die exportiert werden sollen."},
        {&WinGPS_Assistent::slotExportTrackE, true,
         "Es müssen Linien selektiert sein, die als Wegpunkte exportiert werden können!"},
    };
    for (const auto& row : table) {
        gom()->clear();
        prompt.clear();
        if (row.point) addPoint(QStringLiteral("P"));
        // An arbitrary place to stand on, so that a page turned by a refused export would show.
        gps->GPSAssistent_stack->setCurrentIndex(9);
        (gps.get()->*row.slot)();
        EXPECT_EQ(boxTexts(), QStringList{QString::fromUtf8(row.text)});
        EXPECT_TRUE(model->sentTracks.empty() && model->sentRoutes.empty() && model->sentWaypoints.empty());
        EXPECT_EQ(page(), 9);
    }
    gom()->clear();
    addLine(QStringLiteral("L"));
    prompt.clear();
    gps->slotExportWaypoints();
    EXPECT_EQ(
        boxTexts(),
        QStringList{"Es müssen Punktobjekte selektiert sein, die als Wegpunkte exportiert werden können!"});
}

// Waypoints of a route are called "WP" plus a number, with a letter for the route in between when
// more than one object is in play. The third row shows that objects are counted, not lines: one
// line and one point already give "WPa1".
TEST_F(Assistant, RouteLetters) {
    const struct {
        int lines;
        bool point;
        QStringList firstWaypoints;
    } table[] = {
        {1, false, {"WP1"}},
        {2, false, {"WPa1", "WPb1"}},
        {1, true, {"WPa1"}},
    };
    for (const auto& row : table) {
        gom()->clear();
        model->sentRoutes.clear();
        for (int i = 0; i < row.lines; ++i) addLine(QStringLiteral("Route%1").arg(i), 3);
        if (row.point) addPoint(QStringLiteral("P"));
        gps->slotExportRoute();
        // All routes go out in a single transfer, so one record holds both lines of the second
        // row.
        ASSERT_EQ(model->sentRoutes.size(), 1u);
        QStringList first;
        for (const GPSRoute& r : model->sentRoutes.front()) first << r.points.front().name();
        EXPECT_EQ(first, row.firstWaypoints);
    }
}

// The choice is the index of a button: 0 "Ja", 1 "Nein", 2 "Zeichen ersetzen", and -1 for none of
// them, after which no further box follows. Names are also cut to 10 characters: "Kapelle St.
// Anna" is sent as "Kapelle St" after 0 and as "Kapelle-St" after 2.
TEST_F(Assistant, CharacterQuestion) {
    const struct {
        const char* device;
        const char* name;
        int choice;  // -2: no question
        const char* sent;
        const char* info;
    } table[] = {
        {"Garmin GPS", "Kapelle St. Anna", 2, "Kapelle-St",
         "Die von Ihnen ausgewählten Wegpunkte wurden erfolgreich zum GPS übertragen.\nLängere Namen wurden auf 10 Zeichen "
         "gekürzt, mehr nimmt das Gerät nicht an."},
        {"Garmin GPS", "Kapelle St. Anna", 0, "Kapelle St",
         "Die von Ihnen ausgewählten Wegpunkte wurden erfolgreich zum GPS übertragen.\nLängere Namen wurden auf 10 Zeichen "
         "gekürzt, mehr nimmt das Gerät nicht an."},
        {"Garmin GPS", "Mühle", 2, "M-hle",
         "Die von Ihnen ausgewählten Wegpunkte wurden erfolgreich zum GPS übertragen."},
        {"Garmin GPS", "Mühle", 1, nullptr,
         "Die Übertragung der ausgewählten Linien zum GPS wurde abgebrochen."},
        {"Garmin GPS", "Mühle", -1, nullptr, nullptr},
        {"Navibe GPS", "Kapelle St. Anna", -2, "Kapelle St",
         "Die von Ihnen ausgewählten Wegpunkte wurden erfolgreich zum GPS übertragen.\nLängere Namen wurden auf 10 Zeichen "
         "gekürzt, mehr nimmt das Gerät nicht an."},
    };
    for (const auto& row : table) {
        make(QString::fromLatin1(row.device));
        gom()->clear();
        prompt.clear();
        addPoint(QString::fromUtf8(row.name));
        gps->button_Continue_8->setEnabled(false);
        // Rows without a question get no answer, as none is to be asked for.
        if (row.choice >= -1) prompt.answerChoice(row.choice);
        gps->slotExportWaypoints();
        QStringList expected;
        if (row.choice >= -1) {
            EXPECT_EQ(prompt.boxes().front().title, QStringLiteral("Achtung")) << row.name;
            EXPECT_EQ(prompt.lastButtons(), QStringList({"Ja", "Nein", "Zeichen ersetzen"}));
            // The wording of the question is taken over as it came and not checked here; the route
            // test below compares it in full.
            expected << prompt.boxes().front().text;
        }
        if (row.info) expected << QString::fromUtf8(row.info);
        // Compares the complete sequence of boxes, so an additional or a missing one fails too.
        EXPECT_EQ(boxTexts(), expected) << row.name << " " << row.choice;
        if (row.sent) {
            ASSERT_EQ(model->sentWaypoints.size(), 1u);
            EXPECT_EQ(sentWaypointNames(), QStringList{QString::fromUtf8(row.sent)});
            EXPECT_TRUE(gps->button_Continue_8->isEnabled());
        } else {
            EXPECT_TRUE(model->sentWaypoints.empty());
            // A transfer given up at the question leaves the way forward closed, in contrast to
            // one that was tried and failed.
            EXPECT_FALSE(gps->button_Continue_8->isEnabled());
        }
    }
}

// The suffix counts towards the limit, 10 characters for Garmin and 8 for Magellan: the second
// "Aussichtsturm" becomes 7 characters plus "-AA", the second "Gipfel" 5 plus "-AA". Names are
// compared as they are after the cut.
TEST_F(Assistant, WaypointNamesAreMadeDistinct) {
    const struct {
        const char* device;
        QStringList names;
        QStringList sent;
    } table[] = {
        {"Garmin GPS", {"Brunnen", "Brunnen", "Brunnen"}, {"Brunnen", "Brunnen-AA", "Brunnen-AB"}},
        {"Garmin GPS", {"Aussichtsturm", "Aussichtsturm"}, {"Aussichtst", "Aussich-AA"}},
        {"Garmin GPS", {"Hof", "Hof"}, {"Hof", "Hof-AA"}},
        {"Magellan GPS", {"Gipfel", "Gipfel"}, {"Gipfel", "Gipfe-AA"}},
    };
    for (const auto& row : table) {
        make(QString::fromLatin1(row.device));
        gom()->clear();
        for (const QString& n : row.names) addPoint(n);
        gps->slotExportWaypoints();
        ASSERT_EQ(model->sentWaypoints.size(), 1u);
        EXPECT_EQ(sentWaypointNames(), row.sent);
    }
    make(QStringLiteral("Garmin GPS"));
    gom()->clear();
    // The first keeps its name, so the suffixes start at index 1 with AA. Index 26 is the 26th
    // suffix, AZ, and index 27 carries over to BA.
    for (int i = 0; i < 28; ++i) addPoint(QStringLiteral("Brunnen"));
    gps->slotExportWaypoints();
    EXPECT_EQ(sentWaypointNames().last(), QStringLiteral("Brunnen-BA"));
    EXPECT_EQ(sentWaypointNames().at(26), QStringLiteral("Brunnen-AZ"));
}

TEST_F(Assistant, RouteQuestionReplacesTheNamesOfAllItsRoutes) {
    addLine(QStringLiteral("Über Berg"), 3);
    // Button 2, "Zeichen ersetzen": both the "Ü" and the space turn into hyphens, which gives
    // "-ber-Berg", while the question still quotes the name as it stands in the project.
    prompt.answerChoice(2);
    gps->slotExportRoute();
    ASSERT_EQ(model->sentRoutes.size(), 1u);
    EXPECT_EQ(model->sentRoutes.front().front().name, QStringLiteral("-ber-Berg"));
    EXPECT_EQ(prompt.boxes().front().text,
              QStringLiteral(
                  "Die Route \"Über Berg\" enthält Zeichen die einige GPS Geräte nicht akzeptieren.\nWollen "
                  "Sie trotzdem fortfahren?"));
}

TEST_F(Assistant, FailedSendReportsAndEnablesContinue) {
    addPoint(QStringLiteral("P"));
    // No error text is set, so the general message appears. The continue button is enabled
    // although nothing arrived, so the user can still leave the page.
    model->fail = true;
    gps->slotExportWaypoints();
    EXPECT_EQ(boxTexts(), QStringList{"Kein GPS gefunden."});
    EXPECT_TRUE(gps->button_Continue_8->isEnabled());
}

// --- Tracking ------------------------------------------------------------------------------

TEST_F(Assistant, PollIntervals) {
    // The timer is found by its type, as a child of the receiver; the test has no other access to
    // it.
    auto* timer = gps->liveReceiver()->findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    // Rows of the interval list with their milliseconds. Row 12 and -1 lie outside the list and
    // give one second.
    const struct { int row, ms; } table[] = {{0, 250}, {3, 1000}, {11, 60000}, {12, 1000}, {-1, 1000}};
    for (const auto& row : table) {
        gps->slotTrackIntervallChanged(row.row);
        EXPECT_EQ(timer->interval(), row.ms) << row.row;
    }
}

TEST_F(Assistant, TrackingAddsPointsToTheChosenLines) {
    gps->slotTrackPathOpened(0);
    EXPECT_EQ(gps->combo_TrackingPath->count(), 0);  // no objects: unchanged
    // Two lines share a name on purpose. The list shows one row for each line, three in all, but
    // the choice of "Live" works by name, so a reported position goes to both.
    Path* a = addLine(QStringLiteral("Live"), 1, false);
    Path* b = addLine(QStringLiteral("Live"), 1, false);
    addLine(QStringLiteral("Andere"), 1, false);
    gps->slotTrackPathOpened(2);
    EXPECT_EQ(gps->combo_TrackingPath->count(), 3);
    gps->combo_TrackingPath->setCurrentIndex(0);
    gps->check_AddTrackPoints->setChecked(true);
    QSignalSpy changed(gom(), &GeoObjectManager::sigObjectListChanged);
    // Called by name through the meta-object, so a renamed slot or a changed parameter is noticed
    // only when the test runs. Within one thread the call is direct, so the points are there on
    // the next line.
    QMetaObject::invokeMethod(gps.get(), "slotTracking", Q_ARG(double, 9.6), Q_ARG(double, 48.6));
    EXPECT_EQ(a->pointCount(), 2);
    EXPECT_EQ(b->pointCount(), 2);
    // Two points were added but the list is announced once.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_NEAR(a->point(1)->geoPosition().x, 9.6, 1e-9);
}

// The bounds the main window passes become the live receiver's area: a fix
// inside it reaches the tracking line, on the port chosen on page 0.
TEST_F(Assistant, TrackingReportsInsideTheGivenBounds) {
    gpstest::Pty pty;
    ASSERT_TRUE(pty.ok());
    Path* line = addLine(QStringLiteral("Live"), 1, false);
    gps->slotTrackPathOpened(0);
    gps->check_AddTrackPoints->setChecked(true);
    gps->combo_SerialBaud->setCurrentIndex(4);
    gps->slotBaudChanged(4);
    gps->slotPortChanged(0);
    // A short interval, so that the waiting below ends soon.
    gps->liveReceiver()->setPollInterval(20);
    // Longitude 11 to 12 and latitude 48 to 49, given as corners with x before y. It is set before
    // tracking starts, so that it applies to the first report.
    gps->emptyBoxSetter(BBox2D(P2D(11, 48), P2D(12, 49)));
    gps->slotStartTracking();
    ASSERT_TRUE(gps->liveReceiver()->isTracking());
    // NMEA writes degrees and minutes without a separator: 4807.038 is 48 degrees 7.038 minutes
    // and 01131.000 is 11 degrees 31 minutes. That makes about 48.1173 north and 11.5167 east,
    // inside the bounds above.
    const QByteArray gga = gpstest::withSum("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    ASSERT_TRUE(gpstest::eventually([&] {
        // Sent again on each try, so the test does not depend on the receiver already listening at
        // the first one. The line starts with one point, so the second is the reported one.
        pty.send(gga);
        return line->pointCount() >= 2;
    }));
    gps->slotEndTracking();
    EXPECT_FALSE(gps->liveReceiver()->isTracking());
    EXPECT_NEAR(line->point(1)->geoPosition().x, 11.0 + 31.0 / 60.0, 1e-9);
    EXPECT_NEAR(line->point(1)->geoPosition().y, 48.0 + 7.038 / 60.0, 1e-9);
}

namespace {

// A Garmin unit's drive with `files` GPX files of one track of `points`
// points each (a height per point, 100 m apart).
bool makeBigUnit(const QString& unit, int files, int points) {
    if (!QDir().mkpath(unit + "/Garmin/GPX/Archive")) return false;
    QFile device(unit + "/Garmin/GarminDevice.xml");
    if (!device.open(QIODevice::WriteOnly)) return false;
    device.write("<Device/>");
    for (int f = 0; f < files; ++f) {
        // The number is padded to two digits, "00.gpx", "01.gpx", so sorting by name keeps the
        // order of creation.
        QFile gpx(unit + QStringLiteral("/Garmin/GPX/Archive/%1.gpx").arg(f, 2, 10, QLatin1Char('0')));
        if (!gpx.open(QIODevice::WriteOnly)) return false;
        QByteArray text = "<?xml version=\"1.0\"?><gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\">"
                          "<trk><name>Fahrt " + QByteArray::number(f + 1) + "</name><trkseg>\n";
        // One point takes 60 bytes in the format below, so 250,000 points need 15 MB; reserving
        // them at once avoids growing the buffer over and over.
        text.reserve(points * 60);
        // Heights climb from 400 to 699 and start again, which lets the test check a single point
        // by its index. Each file lies 0.01 degrees further east than the one before.
        for (int i = 0; i < points; ++i)
            text += "<trkpt lat=\"" + QByteArray::number(48.0 + i * 1e-5, 'f', 5) + "\" lon=\"" +
                    QByteArray::number(11.0 + f * 1e-2, 'f', 5) + "\"><ele>" + QByteArray::number(400 + i % 300) +
                    "</ele></trkpt>\n";
        text += "</trkseg></trk></gpx>\n";
        // A short write, for instance on a full disk, must fail here and not later as a puzzling
        // number of points.
        if (gpx.write(text) != text.size()) return false;
    }
    return true;
}

// The resident size now and its peak so far, in kB.
long residentKb(const char* key) {
    // Linux reports the values here as lines such as a key, blanks, a number and "kB". The key
    // must be passed with its colon, as it is cut off by its length. Where the file or the key
    // doesn't exist the result is 0, so the figure is fit for a printout but not for a check.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toLong();
    return 0;
}

// A fixture of its own, because Assistant would set up the scripted model and this test needs the
// real Garmin model reading files.
class GarminUnitWindow : public gpstest::ProjectTest {};

}  // namespace

// A unit of 10^6 track points through the assistant: the progress dialog
// shows how far the read is while the window goes on answering (a timer of
// the window fires meanwhile, at every tenth of the bar: while the files are
// parsed and while their lines are made); "Abbrechen" while a file is parsed
// or while the last lines are made ends it with nothing imported. Every
// point arrives as the unit's four lines.
TEST_F(GarminUnitWindow, AMillionPointsWithProgressAndCancel) {
    // Removes the files again when the test ends, about 60 MB for the four of them.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString unit = dir.filePath("GARMIN");
    constexpr int kFiles = 4, kPoints = 250'000;
    ASSERT_TRUE(makeBigUnit(unit, kFiles, kPoints));
    // Set before the assistant is built, so that the Garmin model finds the drive whenever it
    // looks.
    qputenv("GLIDORA_GARMIN_MOUNTS", unit.toLocal8Bit());
    const int delay = GpsTransfers::progressDelayMs;
    GpsTransfers::progressDelayMs = 0;
    WinGPS_Assistent gps(nullptr, "WinGPS_Assistent", true);
    gps.selectModel(QStringLiteral("Garmin GPS"));
    gps.GPSAssistent_stack->setCurrentIndex(2);

    // The ticks of a window timer with the bar's value at each (a timer of
    // no interval: it fires whenever the window answers).
    std::vector<int> seen;
    int cancelAt = -1;
    QTimer watcher;
    // The lambda refers to `gps`, `seen` and `cancelAt`. All three are declared before the timer
    // and therefore outlive it.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* dialog = gps.findChild<QProgressDialog*>();
        if (!dialog || !dialog->isVisible()) return;
        seen.push_back(dialog->value());
        // At or beyond the mark, not exactly on it, since the bar may jump over a value between
        // two ticks.
        if (cancelAt >= 0 && dialog->value() >= cancelAt) dialog->cancel();
    });
    watcher.start(0);

    // Read to its end: the four tracks with all their points (the first
    // large read of the test program, so that its memory shows).
    prompt.clear();
    seen.clear();
    cancelAt = -1;
#ifdef __GLIBC__
    // Gives freed memory back to the system, so that the size measured next does not contain
    // leftovers of earlier tests. The call exists only in glibc.
    malloc_trim(0);
#endif
    const long before = residentKb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    gps.slotLoadAllTracks();
    const qint64 ms = clock.elapsed();
    // VmHWM is the highest size in the whole life of the process, VmRSS the size at the moment.
    // The difference tells something about this read only if no earlier test needed more.
    const long peak = residentKb("VmHWM:");
    EXPECT_TRUE(prompt.boxes().isEmpty()) << prompt.boxes().value(0).text.toStdString();
    ASSERT_EQ(gom()->allObjects().size(), kFiles);
    qint64 points = 0;
    for (LCGeoObject* o : gom()->allObjects()) points += static_cast<Path*>(o)->pointCount();
    EXPECT_EQ(points, qint64(kFiles) * kPoints);
    // The last index is 249,999, whose remainder by 300 is 99, so the height must be 499. This
    // shows that the end of the file arrived, too.
    EXPECT_NEAR(static_cast<Path*>(gom()->allObjects().front())->point(kPoints - 1)->height(), 400 + (kPoints - 1) % 300,
                1e-9);
    // The window answered at every tenth of the bar, and step by step while
    // the last file's lines were made (the bar's last twentieth, whose
    // points took one or two steps to read).
    std::set<int> tenths, last;
    for (const int v : seen) {
        // Values up to 999 fall into tenths 0 to 9. The finished bar at 1000 would open an
        // eleventh group and is therefore counted with the last.
        tenths.insert(std::min(v, 999) / 100);
        // Collects distinct values, so many ticks at a standing bar count once; at least 10
        // different ones are wanted between 951 and 999.
        if (v > 950 && v < 1000) last.insert(v);
    }
    EXPECT_EQ(tenths.size(), 10u) << seen.size() << " ticks";
    EXPECT_GE(last.size(), 10u);
    // For the reader of the test log only, nothing is checked. The sizes come in kB and are
    // divided down to MB.
    std::printf("10^6 points: %lld ms, peak resident %ld MB above the start (%ld MB then), %zu window ticks\n",
                (long long)ms, std::max(0L, peak - before) / 1024, before / 1024, seen.size());

    // Read again, the user presses "Abbrechen" once the bar has passed a
    // mark: while the second file is parsed, and while the last file's lines
    // are made (the last twentieth of the bar). The project keeps what it had.
    for (const int mark : {300, 960}) {
        seen.clear();
        prompt.clear();
        cancelAt = mark;
        gps.slotLoadAllTracks();
        ASSERT_FALSE(seen.empty()) << mark;
        // The last tick saw the bar at the mark or beyond but short of 1000, so the cancel took
        // effect before the end.
        EXPECT_GE(seen.back(), mark);
        EXPECT_LT(seen.back(), 1000) << mark;
        EXPECT_EQ(boxTexts(), QStringList{"Die Übertragung wurde abgebrochen."}) << mark;
        // Still the four lines of the complete read: a cancelled one adds none, not even those of
        // files it had already parsed.
        EXPECT_EQ(gom()->allObjects().size(), kFiles) << mark;
    }

    // The delay and the environment variable both belong to the whole process and would otherwise
    // carry over into the tests that run later.
    GpsTransfers::progressDelayMs = delay;
    qputenv("GLIDORA_GARMIN_MOUNTS", "");
}
