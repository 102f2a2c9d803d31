// The tabbed GPS manager: its three device models, the model choice and
// its settings, the enabling from the model, drops of object names, the
// transfers it shares with the assistant and the live receiver's area.

#include "GPSModels/NMEAGPS.h"
#include "LCGeoObj/PathPoint.h"
#include "UtilsLib/XML_File.h"
#include "gui/GPS/WinGPS.h"
#include "tests/gui/GpsTestSupport.h"

#include <QButtonGroup>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>

using gpstest::addLine;
using gpstest::addPoint;
using gpstest::FakeGPSModel;
using gpstest::gom;

namespace {

// Fixture with one WinGPS window over FakeGPSModel objects. A test sets up what the fake should
// answer, calls the window's slots and then reads what the fake was sent. SetUp() builds a window
// with a single "Garmin GPS"; a test that needs other models calls make() again.
class Manager : public gpstest::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        make({QStringLiteral("Garmin GPS")});
    }
    // Replaces the window and all its fakes. `names` must not be empty, because front() is taken
    // below. The old window lives until the new one is built, but pointers into its models are
    // useless afterwards.
    void make(const QStringList& names) {
        std::vector<std::pair<std::unique_ptr<GPSModels>, QString>> list;
        fakes.clear();
        for (const QString& name : names) {
            auto fake = std::make_unique<FakeGPSModel>(name);
            // The plain pointer has to be taken before the move on the next line, which empties
            // `fake`.
            fakes.push_back(fake.get());
            // The row text is the first word of the device name: "Garmin GPS" is listed as
            // "Garmin".
            list.emplace_back(std::move(fake), name.section(QLatin1Char(' '), 0, 0));
        }
        model = fakes.front();
        gps = std::make_unique<WinGPS>(nullptr, "WinGPS", Qt::WindowFlags(), std::move(list));
    }
    // A drop of `text` on the current page.
    void drop(const QString& text) {
        // Both events go straight to the window and are handled before sendEvent() returns, so
        // `data` may live on the stack. The drop follows only if the enter event was accepted. A
        // failed ASSERT leaves just this helper, and the calling test runs on.
        QMimeData data;
        data.setText(text);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(gps.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(gps.get(), &event);
    }
    // Names of the latest track transfer. There must have been one, since back() of an empty list
    // is undefined; callers check the size of sentTracks first.
    QStringList sentTrackNames() const {
        QStringList out;
        for (const GPSTrack& t : model->sentTracks.back()) out << t.name;
        return out;
    }

    // Not owned: the window holds the models, so these pointers last only until the next make() or
    // the end of the window. `model` is the first of them.
    std::vector<FakeGPSModel*> fakes;
    FakeGPSModel* model = nullptr;
    std::unique_ptr<WinGPS> gps;
};

// Qt takes a plain function as message handler, which can't carry state, so the previous handler
// and the collected texts sit at namespace scope.
QtMessageHandler previousHandler = nullptr;
QStringList warnings;
// Keeps warnings and drops all other messages; nothing is passed on to the previous handler while
// this one is installed.
void recordWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg) warnings << text;
}

}  // namespace

// Uses no fixture, as it looks at the window with the models it makes for itself. The application
// object must exist before the first widget is built.
TEST(GpsManagerForm, HasItsThreeModelsAndTheFormsDefaults) {
    test::ensureApplication();
    WinGPS gps(nullptr, "WinGPS");
    EXPECT_EQ(gps.windowTitle(), QStringLiteral("GPS-Manager"));
    EXPECT_TRUE(gps.acceptDrops());
    ASSERT_EQ(gps.models().size(), 3u);
    // `names` are the device names the models report, `rows` the shorter texts of the combo box,
    // in the same order.
    const char* names[] = {"Garmin GPS", "Suunto GPS", "Magellan GPS"};
    const char* rows[] = {"Garmin", "Suunto", "Magellan"};
    ASSERT_EQ(gps.combo_GPSType->count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(gps.models()[size_t(i)]->deviceName(), QString::fromLatin1(names[i]));
        EXPECT_EQ(gps.combo_GPSType->itemText(i), QString::fromLatin1(rows[i]));
    }
    EXPECT_EQ(gps.currentModel(), gps.models()[0].get());
    EXPECT_EQ(gps.combo_GPSType->currentIndex(), 0);
    EXPECT_EQ(gps.tabwidget->count(), 5);
    EXPECT_EQ(gps.tabwidget->tabText(3), QStringLiteral("Online-GPS"));
    EXPECT_EQ(gps.combo_TrackingPath->count(), 1);
    EXPECT_EQ(gps.combo_TrackingPath->itemText(0), QStringLiteral("-"));
    EXPECT_EQ(gps.combo_TrackingIntervall->currentIndex(), 3);
    EXPECT_FALSE(gps.liveReceiver()->isTracking());
    EXPECT_TRUE(gps.button_StartTracking->isEnabled());
    EXPECT_FALSE(gps.button_EndTracking->isEnabled());
    // The connection settings keep the form's defaults until a model is
    // chosen; the limit fields show the model's numbers.
    EXPECT_EQ(gps.combo_SerialBaud->currentText(), QStringLiteral("4800"));
    EXPECT_TRUE(gps.radio_USBConnect->isChecked());
    EXPECT_EQ(gps.edit_MaxTrackPoint->text(), QLocale().toString(gps.models()[0]->maxTrackPoints));
    // The button ids are the connection numbers a model stores; serial is 2, which the table in
    // the next test relies on.
    EXPECT_EQ(gps.connectionButtons()->id(gps.radio_SerialConnect), 2);

    // The form alone only reports its slots.
    GUI_GPS form;
    // The list is shared by the whole program, so it is emptied before recording starts.
    warnings.clear();
    previousHandler = qInstallMessageHandler(recordWarning);
    form.button_LoadTrack->click();
    form.slotTabChanged(nullptr);
    // The old handler goes back before the check, so that later messages take their usual way
    // again.
    qInstallMessageHandler(previousHandler);
    EXPECT_EQ(warnings, QStringList({"GUI_GPS::slotLoadTrack(): Not implemented yet",
                                     "GUI_GPS::slotTabChanged(QWidget*): Not implemented yet"}));
}

TEST_F(Manager, ModelChoiceShowsItsSettings) {
    make({QStringLiteral("Garmin GPS"), QStringLiteral("Suunto GPS"), QStringLiteral("Magellan GPS")});
    // The order of the rows matters, because one window serves all three. Connection 2 checks
    // serial and 0 checks automatic; 7 matches no radio, so the third row still finds automatic
    // checked from the second. A speed of 57600 shows as "300".
    const struct {
        int port, baud, connection;
        const char* portText;
        const char* baudText;
        QRadioButton* WinGPS::*radio;
    } table[] = {
        {3, 57600, 2, "Com 3", "300", &WinGPS::radio_SerialConnect},  // no row of that speed
        {1, 9600, 0, "Com 1", "9600", &WinGPS::radio_AutoConnect},
        {16, 115200, 7, "Com 16", "115200", &WinGPS::radio_AutoConnect},  // 7 leaves the radios
    };
    for (const auto& row : table) {
        FakeGPSModel* suunto = fakes[1];
        suunto->port = row.port;
        suunto->baud = row.baud;
        suunto->connectionType = row.connection;
        suunto->maxTrackPoints = 321;
        // A leftover entry, to show that choosing a model empties the track list.
        gps->combo_ChooseTrack->addItem(QStringLiteral("alt"));
        // In the second and third pass model 1 is already the current one, yet its new numbers
        // must still reach the fields.
        gps->slotTypeChanged(1);
        EXPECT_EQ(gps->currentModel(), suunto);
        EXPECT_EQ(gps->combo_GPSType->currentIndex(), 1);
        EXPECT_EQ(gps->combo_ChooseTrack->count(), 0);
        EXPECT_EQ(gps->combo_SerialPort->currentText(), QString::fromLatin1(row.portText));
        EXPECT_EQ(gps->combo_SerialBaud->currentText(), QString::fromLatin1(row.baudText));
        // The parentheses are needed: a call binds tighter than ->*.
        EXPECT_TRUE((gps.get()->*row.radio)->isChecked()) << row.baud;
        EXPECT_EQ(gps->edit_MaxTrackPoint->text(), QStringLiteral("321"));
    }
    // Connection ids 0 to 2 are stored, others are not.
    gps->slotConnectionChanged(1);
    EXPECT_EQ(fakes[1]->connectionType, 1);
    gps->slotConnectionChanged(5);
    EXPECT_EQ(fakes[1]->connectionType, 1);
    // Port and speed reach the model.
    gps->slotPortChanged(4);
    // Rows count from 0 and ports from 1, so row 4 gives port 5. The last table row had left port
    // 16 and 115200 baud, so both values here are real changes.
    EXPECT_EQ(fakes[1]->port, 5);
    gps->combo_SerialBaud->setCurrentIndex(5);
    gps->slotBaudChanged(5);
    EXPECT_EQ(fakes[1]->baud, 9600);
}

// The fake's flags are plain fields that tell the window nothing, so updateEnabledControls() has
// to be called after they change.
TEST_F(Manager, EnablingFollowsTheModel) {
    model->counts = false;
    model->sends = false;
    model->usb = false;
    model->serial = false;
    gps->updateEnabledControls();
    EXPECT_FALSE(gps->group_TrackInfo->isEnabled());
    EXPECT_FALSE(gps->button_ExportRoute->isEnabled());
    EXPECT_FALSE(gps->radio_USBConnect->isEnabled());
    EXPECT_FALSE(gps->frameSerial->isEnabled());
    // Compared with the model's own answer instead of a fixed value; the import page at index 0
    // stays enabled even with every flag off.
    EXPECT_EQ(gps->tabwidget->isTabEnabled(3), model->supportsTracking());
    EXPECT_TRUE(gps->tabwidget->isTabEnabled(0));

    model->counts = true;
    // The second track has no name, so its row shows its position counted from 1: "* Track 2 *".
    model->tracks = {gpstest::track(QStringLiteral("Eins"), 2), gpstest::track(QString(), 2)};
    // Loading one track needs a filled list, so the button stays off until slotUpdateTrackInfo()
    // has run.
    EXPECT_FALSE(gps->button_LoadTrack->isEnabled());
    gps->slotUpdateTrackInfo();
    EXPECT_EQ(gps->text_TrackAnz->text(), QStringLiteral("2"));
    EXPECT_EQ(gps->combo_ChooseTrack->itemText(1), QStringLiteral("* Track 2 *"));
    EXPECT_TRUE(gps->button_LoadTrack->isEnabled());
    // A failed count shows 0 and the model's text.
    model->fail = true;
    model->error = QStringLiteral("Keine Antwort");
    gps->slotUpdateRouteInfo();
    EXPECT_EQ(gps->text_RouteAnz->text(), QStringLiteral("0"));
    // The whole list of boxes is compared, which also shows that the successful track count before
    // it opened none.
    EXPECT_EQ(boxTexts(), QStringList{"Keine Antwort"});
}

TEST_F(Manager, ImportsStayInTheWindow) {
    // "Leer" has no points and must be left out of the import, while "Tour" with three is added.
    model->tracks = {gpstest::track(QStringLiteral("Leer"), 0), gpstest::track(QStringLiteral("Tour"), 3)};
    // A device holding only empty routes has none to import: it says so.
    model->routes = {GPSRoute(QString())};
    gps->slotLoadAllRoutes();
    EXPECT_EQ(boxTexts(), QStringList{"Es wurden keine Routen auf dem Gerät gefunden."});
    EXPECT_TRUE(gom()->allObjects().isEmpty());
    // Boxes pile up in the prompt. After this clear, the single text expected further down also
    // proves that both successful imports stayed silent.
    prompt.clear();
    // One waypoint makes the same route importable. As it has no name, its line is called "Route".
    model->routes.front().addWaypoint(GPSWaypoint(QString(), 9.5, 48.5));
    gps->slotLoadAllTracks();
    gps->slotLoadAllRoutes();
    QStringList names;
    for (const LCGeoObject* o : gom()->allObjects()) {
        names << o->name();
        EXPECT_TRUE(o->isLocked());
    }
    EXPECT_EQ(names, QStringList({"Tour", "Route"}));
    // No row chosen: a warning, nothing added.
    gps->slotLoadTrack();
    EXPECT_EQ(boxTexts(), QStringList{"Sie müssen zunächst einen Track auswählen!"});
    EXPECT_EQ(gom()->allObjects().size(), 2);
}

TEST_F(Manager, SettingsOfTheThreeModels) {
    test::ensureApplication();
    // This local window hides the fixture's `gps` on purpose: the test needs the window's own
    // three models, not a fake.
    WinGPS gps(nullptr, "WinGPS");
    // Set before the choice, because slotTypeChanged() copies the model's limit into the edit
    // field; model and field then agree when the settings are written.
    gps.models()[1]->maxTrackPoints = 4321;
    gps.slotTypeChanged(1);
    XML_File root;
    ASSERT_TRUE(root.openForSaveToString(QStringLiteral("Test")));
    gps.writeSettings(root.addElement(QStringLiteral("GPS")));
    const QString written = root.closeToString();

    XML_File in;
    // The root name given here must be the one used for saving.
    ASSERT_TRUE(in.openForLoadFromString(written, QStringLiteral("Test")));
    WinGPS other(nullptr, "other");
    EXPECT_TRUE(other.readSettings(in.getElement(QStringLiteral("GPS"), true)));
    EXPECT_EQ(other.currentModel(), other.models()[1].get());
    EXPECT_EQ(other.models()[1]->maxTrackPoints, 4321);
    EXPECT_EQ(other.combo_GPSType->currentIndex(), 1);

    // "NumModels" 3 with a Navibe entry, which this window does not hold:
    // false, the entries before it stay read.
    XML_File root2;
    ASSERT_TRUE(root2.openForSaveToString(QStringLiteral("Test")));
    XML_File element = root2.addElement(QStringLiteral("GPS"));
    // The selection names a model the window does have, but reading stops at the unknown entry, so
    // the first model is still current at the end.
    element.writeString(QStringLiteral("Selected_Model"), QStringLiteral("Suunto GPS"));
    element.writeInt(QStringLiteral("NumModels"), 3);
    const char* types[] = {"Garmin GPS", "Navibe GPS", "Magellan GPS"};
    for (int i = 0; i < 3; ++i) {
        XML_File entry = element.addListElement(QStringLiteral("Model"), i);
        entry.writeString(QStringLiteral("Type"), QString::fromLatin1(types[i]));
        // The limits are 900, 901 and 902. Only 900 arrives, as the second entry stops the reading
        // before the third.
        entry.writeInt(QStringLiteral("MaxTrackPoints"), 900 + i);
    }
    XML_File in2;
    ASSERT_TRUE(in2.openForLoadFromString(root2.closeToString(), QStringLiteral("Test")));
    WinGPS third(nullptr, "third");
    // Taken before the read, to prove that the Magellan limit was left alone.
    const int magellanLimit = third.models()[2]->maxTrackPoints;
    EXPECT_FALSE(third.readSettings(in2.getElement(QStringLiteral("GPS"), true)));
    EXPECT_EQ(third.models()[0]->maxTrackPoints, 900);
    EXPECT_EQ(third.models()[2]->maxTrackPoints, magellanLimit);
    EXPECT_EQ(third.currentModel(), third.models()[0].get());
}

// --- Transfers and drops -------------------------------------------------------------------

TEST_F(Manager, TransfersFollowTheNameRules) {
    for (int i = 0; i < 3; ++i) addLine(QStringLiteral("Rundweg-Nordost"));
    gps->slotExportTrack();
    ASSERT_EQ(model->sentTracks.size(), 1u);
    // Track names hold 13 characters. "Rundweg-Nordost" has 15 and is cut to "Rundweg-Nordo"; each
    // repeat keeps 10 characters and gets a three-character ending, "-A0" and then "-B0".
    EXPECT_EQ(sentTrackNames(), QStringList({"Rundweg-Nordo", "Rundweg-No-A0", "Rundweg-No-B0"}));

    // Magellan: the one-track warning, then only the first line; waypoints
    // are cut to 8 characters.
    make({QStringLiteral("Magellan GPS")});
    // make() brought a new fake with no transfers recorded, but the three lines are still in the
    // project, so there is more than one to choose from.
    prompt.clear();
    gps->slotExportTrack();
    ASSERT_EQ(model->sentTracks.size(), 1u);
    EXPECT_EQ(model->sentTracks.back().size(), 1u);
    EXPECT_EQ(boxTexts().front(),
              QStringLiteral(
                  "Es wird nur die erste Linie exportiert, da das Gerät nur einen Track speichern kann."));
    gom()->clear();
    addPoint(QStringLiteral("Gipfelkreuz"));
    addPoint(QStringLiteral("Gipfelkreuz"));
    gps->slotExportWaypoints();
    ASSERT_EQ(model->sentWaypoints.size(), 1u);
    EXPECT_EQ(model->sentWaypoints.back()[0].name(), QStringLiteral("Gipfelkr"));
    // The limit of 8 covers the ending too: 5 characters of the name plus "-AA".
    EXPECT_EQ(model->sentWaypoints.back()[1].name(), QStringLiteral("Gipfe-AA"));
    EXPECT_EQ(gps->maxWaypointNameLength(), 8);

    // Routes are not thinned here: one line of unnamed points, route letter 0.
    gom()->clear();
    addLine(QStringLiteral("Weg 1"), 3);
    // The answer has to be in place before the export, which runs to its end within one call.
    prompt.answerChoice(2);
    gps->slotExportRoute();
    ASSERT_EQ(model->sentRoutes.size(), 1u);
    // The space in "Weg 1" becomes a hyphen.
    EXPECT_EQ(model->sentRoutes.back().front().name, QStringLiteral("Weg-1"));
    EXPECT_EQ(model->sentRoutes.back().front().points.size(), 3u);
    EXPECT_EQ(model->sentRoutes.back().front().points[0].name(), QStringLiteral("WP1"));
}

TEST_F(Manager, DropsSendWhenTheNamesMatchTheSelection) {
    // Each row gives the page, the number of selected objects and the transfers expected. Two
    // names are dropped, so two selected objects send and three do not. Page 4 sends nothing even
    // with two.
    const struct {
        int page, selected;
        size_t tracks, routes, waypoints;
    } table[] = {
        {0, 2, 1, 0, 0}, {0, 3, 0, 0, 0}, {1, 2, 0, 1, 0}, {2, 2, 0, 0, 1}, {4, 2, 0, 0, 0},
    };
    for (const auto& row : table) {
        // Objects and window are renewed for each row, so the transfer counts start at zero.
        gom()->clear();
        make({QStringLiteral("Garmin GPS")});
        for (int i = 0; i < row.selected; ++i) {
            if (row.page == 2)
                addPoint(QStringLiteral("P%1").arg(i));
            else
                addLine(QStringLiteral("L%1").arg(i));
        }
        // The page must be set first, since it decides what the drop sends.
        gps->tabwidget->setCurrentIndex(row.page);
        // The tab at the end does not count as a third name. On page 2 the selected points are P0
        // and P1, and the drop still sends them.
        drop(QStringLiteral("L0\tL1\t"));
        EXPECT_EQ(model->sentTracks.size(), row.tracks) << row.page << " " << row.selected;
        EXPECT_EQ(model->sentRoutes.size(), row.routes) << row.page << " " << row.selected;
        EXPECT_EQ(model->sentWaypoints.size(), row.waypoints) << row.page << " " << row.selected;
    }
    // On "Online-GPS" the drop refreshes the line list and chooses the last
    // entry of the first name.
    gom()->clear();
    addLine(QStringLiteral("Live"), 1, false);
    addLine(QStringLiteral("Andere"), 1, false);
    addLine(QStringLiteral("Live"), 1, false);
    gps->tabwidget->setCurrentIndex(3);
    drop(QStringLiteral("Live\tAndere"));
    // Three lines give three entries, so the "-" of the empty list is gone. "Live" stands in rows
    // 0 and 2, and the later one is chosen.
    EXPECT_EQ(gps->combo_TrackingPath->count(), 3);
    EXPECT_EQ(gps->combo_TrackingPath->currentIndex(), 2);
    // A drag without text is refused.
    QMimeData colour;
    colour.setColorData(QColor(Qt::red));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &colour, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(gps.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

// --- Tracking ------------------------------------------------------------------------------

TEST_F(Manager, PollIntervalsAndLineChoice) {
    // The timer is found by its type among the receiver's children.
    auto* timer = gps->liveReceiver()->findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    // Row 12 comes straight after the 60000 of row 11, so its 1000 shows a fallback and not an
    // interval left unchanged.
    const struct { int row, ms; } table[] = {{0, 250}, {3, 1000}, {11, 60000}, {12, 1000}};
    for (const auto& row : table) {
        gps->slotTrackIntervallChanged(row.row);
        EXPECT_EQ(timer->interval(), row.ms) << row.row;
    }
    // Lines listed in the same order leave the current row.
    addLine(QStringLiteral("Eins"), 1, false);
    addLine(QStringLiteral("Zwei"), 1, false);
    // The first call fills the list and chooses row 1. The second finds the same lines and must
    // not move the row, which was set to 0 in between.
    gps->slotTrackPathOpened(1);
    EXPECT_EQ(gps->combo_TrackingPath->currentIndex(), 1);
    gps->combo_TrackingPath->setCurrentIndex(0);
    gps->slotTrackPathOpened(1);
    EXPECT_EQ(gps->combo_TrackingPath->currentIndex(), 0);
}

// The tracking area decides what the receiver reports: a fix outside it is
// received but not reported, inside it reaches both lines of the chosen name.
TEST_F(Manager, TrackingReportsInsideTheTrackingArea) {
    gpstest::Pty pty;
    ASSERT_TRUE(pty.ok());
    // Two lines share a name, because the choice is made by name and a fix must reach both. Each
    // starts with one point.
    Path* a = addLine(QStringLiteral("Live"), 1, false);
    Path* b = addLine(QStringLiteral("Live"), 1, false);
    gps->slotTrackPathOpened(0);
    gps->check_AddTrackPoints->setChecked(true);
    // Row 0 is port 1. Port, line and area are all set before tracking starts.
    gps->slotPortChanged(0);
    gps->liveReceiver()->setPollInterval(20);
    // The area spans longitude 9 to 10 and latitude 48 to 49. The fix sent below lies at about
    // 11.517, 48.117, so only its longitude is outside.
    gps->setTrackingArea(BBox2D(P2D(9, 48), P2D(10, 49)));
    gps->slotStartTracking();
    ASSERT_TRUE(gps->liveReceiver()->isTracking());
    EXPECT_FALSE(gps->button_StartTracking->isEnabled());
    EXPECT_TRUE(gps->button_EndTracking->isEnabled());
    // NMEA packs degrees and minutes together: 4807.038 is 48 degrees and 7.038 minutes, 01131.000
    // is 11 degrees and 31 minutes.
    const QByteArray gga = gpstest::withSum("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    // The sentence is sent again on every try, until the receiver itself knows a longitude above
    // 11.
    ASSERT_TRUE(gpstest::eventually([&] {
        pty.send(gga);
        double lon = 0, lat = 0;
        return gps->liveReceiver()->receiver().position(&lon, &lat) && lon > 11.0;
    }));
    // The receiver has the fix by now, yet the position reported is none and the line has not
    // grown.
    EXPECT_FALSE(gps->liveReceiver()->currentPosition(nullptr, nullptr));
    EXPECT_EQ(a->pointCount(), 1);

    // The area changes while tracking runs. Nothing more is sent; what has already arrived is
    // enough for a point once the area contains it.
    gps->setTrackingArea(BBox2D(P2D(11, 48), P2D(12, 49)));
    ASSERT_TRUE(gpstest::eventually([&] { return a->pointCount() >= 2; }));
    // Tracking ends before the remaining checks, so the lines no longer grow while they are read.
    gps->slotEndTracking();
    EXPECT_FALSE(gps->liveReceiver()->isTracking());
    EXPECT_TRUE(gps->button_StartTracking->isEnabled());
    EXPECT_GE(b->pointCount(), 2);
    // Point 0 is the one the line began with, so the first received fix is point 1.
    EXPECT_NEAR(a->point(1)->geoPosition().x, 11.0 + 31.0 / 60.0, 1e-9);
    EXPECT_NEAR(a->point(1)->geoPosition().y, 48.0 + 7.038 / 60.0, 1e-9);
}
