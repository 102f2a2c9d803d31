// The device and app selector: its pages and target buttons, "Zurück" and
// the keys, the Garmin flag, and every action reaching its object-manager
// command (maps: the export dialog with the target and mode of the command)
// after hiding the window and unchecking the main window's action.
#include "gui/MobileExport/WinMobileSelect.h"
#include "gui/ObjectManager/WinObject.h"
#include "tests/gui/MobileExportDialogSupport.h"
#include "tests/gui/ObjectManagerSupport.h"
#include "tests/services/FakePhone.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QToolButton>

#include <cmath>

using namespace exporttest;

namespace {

class SelectTest : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        objmgr_test::resetProject();
        owned_ = std::make_unique<QAction>();
        owned_->setCheckable(true);
        select_ = std::make_unique<WinMobileSelect>();
        select_->setMobileAction(owned_.get());
        WinMobileDeviceExportDialog::setInstance(dialog_.get());
        // The phone links search on the loopback, never by broadcast.
        Connection::setInstance(phoneNet_.link.get());
    }
    void TearDown() override {
        select_.reset();
        objects_.reset();
        Connection::setInstance(nullptr);
        owned_.reset();
        WinMobileDeviceExportDialog::setInstance(nullptr);
        ExportTest::TearDown();
    }
    // The enabled target buttons as their bits.
    int enabledBits() const {
        int bits = 0;
        const struct {
            QToolButton* b;
            int bit;
        } buttons[] = {
            {select_->buttonIPhone, 0x2000}, {select_->buttonPDA, 0x1},     {select_->buttonLowrance, 0x20},
            {select_->buttonFalk, 0x2},      {select_->buttonIBEX, 0x1000}, {select_->buttonAndroid, 0x4000},
            {select_->buttonTeasi, 0x10000}, {select_->buttonXPlova, 0x40}, {select_->buttonMyNav, 0x400},
            {select_->buttonNavad, 0x8000},  {select_->buttonGPS, 0x100}};
        for (const auto& b : buttons)
            if (b.b->isEnabled()) bits |= b.bit;
        return bits;
    }
    void open() {
        select_->show();
        owned_->setChecked(true);
    }
    // The main window's mobile action (made after the application).
    std::unique_ptr<QAction> owned_;
    std::unique_ptr<WinMobileSelect> select_;
    std::unique_ptr<WinObject> objects_;
    phonetest::FakeNetwork phoneNet_;
};

}  // namespace

TEST_F(SelectTest, PagesAndBack) {
    EXPECT_TRUE(select_->deviceChoiceShown());
    EXPECT_TRUE(select_->stackedWidget->isHidden());
    EXPECT_TRUE(select_->line_2->isHidden());
    EXPECT_EQ(enabledBits(), 0x1f563);
    const struct {
        QToolButton* button;
        int bit, page;
    } rows[] = {{select_->buttonPDA, 0x1, 0},        {select_->buttonFalk, 0x2, 1},
                {select_->buttonLowrance, 0x20, 2},  {select_->buttonXPlova, 0x40, 3},
                {select_->buttonGPS, 0x100, 4},      {select_->buttonMyNav, 0x400, 5},
                {select_->buttonIBEX, 0x1000, 6},    {select_->buttonNavad, 0x8000, 7},
                {select_->buttonAndroid, 0x4000, 8}, {select_->buttonTeasi, 0x10000, 9}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.button->objectName().toStdString());
        open();
        r.button->click();
        EXPECT_FALSE(select_->deviceChoiceShown());
        EXPECT_EQ(enabledBits(), r.bit);
        EXPECT_FALSE(select_->stackedWidget->isHidden());
        EXPECT_FALSE(select_->line_2->isHidden());
        EXPECT_EQ(select_->stackedWidget->currentIndex(), r.page);
        // "Zurück": the device choice again, the window still open ...
        select_->buttonClose->click();
        EXPECT_TRUE(select_->deviceChoiceShown());
        EXPECT_EQ(enabledBits(), 0x1f563);
        EXPECT_TRUE(select_->stackedWidget->isHidden());
        EXPECT_TRUE(select_->isVisible());
        EXPECT_TRUE(owned_->isChecked());
        // ... and a second time it closes.
        select_->buttonClose->click();
        EXPECT_FALSE(select_->isVisible());
        EXPECT_FALSE(owned_->isChecked());
    }

    // Escape is "Zurück"; other keys do nothing.
    open();
    select_->slotFalk();
    for (int key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_A, Qt::Key_Backspace}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(select_.get(), &press);
        EXPECT_TRUE(press.isAccepted());
        EXPECT_FALSE(select_->deviceChoiceShown());
        EXPECT_TRUE(select_->isVisible());
    }
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(select_.get(), &escape);
    EXPECT_TRUE(select_->deviceChoiceShown());
    EXPECT_TRUE(select_->isVisible());
    QCoreApplication::sendEvent(select_.get(), &escape);
    EXPECT_FALSE(select_->isVisible());
    EXPECT_FALSE(owned_->isChecked());
}

TEST_F(SelectTest, ShowAndCloseSignals) {
    QList<bool> seen;
    QObject::connect(select_.get(), &WinMobileSelect::sigShow, [&](bool on) { seen << on; });
    QObject::connect(select_.get(), &WinMobileSelect::sigClose, [&](bool on) { seen << on; });
    select_->show();
    select_->close();
    EXPECT_EQ(seen, (QList<bool>{true, false}));
}

// The Garmin map export is offered only with the product's flag; the
// Garmin tour buttons always.
TEST_F(SelectTest, GarminFlag) {
    select_->showDeviceChoice();
    EXPECT_FALSE(select_->b_Garmin_Map2Mobile->isEnabled());
    EXPECT_TRUE(select_->b_Garmin_Export->isEnabled());
    EXPECT_TRUE(select_->b_Garmin_Import->isEnabled());
    useProduct("<GARMINGPSMAPEXPORT>True</GARMINGPSMAPEXPORT>");
    select_->showDeviceChoice();
    EXPECT_TRUE(select_->b_Garmin_Map2Mobile->isEnabled());
}

// Every action hides the window and unchecks the action first; the map
// actions open the export dialog with their target and mode.
TEST_F(SelectTest, ActionsReachTheirCommands) {
    ScriptedPrompt prompt;
    useProduct("<GARMINGPSMAPEXPORT>True</GARMINGPSMAPEXPORT>");
    objects_ = std::make_unique<WinObject>();
    select_->setObjectManager(objects_.get());
    device();
    select_->showDeviceChoice();
    bool hiddenFirst = true;
    prompt.onExec = [&](QDialog&) {
        hiddenFirst = hiddenFirst && !select_->isVisible() && !owned_->isChecked();
        return int(QDialog::Rejected);
    };
    WinMobileSelect* s = select_.get();
    const struct {
        QToolButton* button;
        int target, mode;
    } maps[] = {
        {s->b_LC2Go_Map2PDA, 1, 2},       {s->b_LC2Go_Map2PC, 1, 1},        {s->b_Falk_Map2Mobile, 2, 2},
        {s->b_Falk_Map2PC, 2, 1},         {s->b_Lowrance_Map2Mobile, 6, 3}, {s->b_Lowrance_Map2PC, 6, 1},
        {s->b_Xplova_Map2Mobile, 5, 2},   {s->b_Xplova_Map2PC, 5, 1},       {s->b_MyNav_Map2Mobile, 9, 2},
        {s->b_MyNav_Map2MobileUSB, 9, 3}, {s->b_MyNav_Map2PC, 9, 1},        {s->b_Garmin_Map2Mobile, 7, 3},
        {s->b_IBEX_Map2Mobile, 10, 3},    {s->b_IBEX_Map2PC, 10, 1},        {s->b_Navad_Map2Mobile, 13, 3},
        {s->b_Teasi_Map2Mobile, 14, 3},   {s->b_Android_Map2PC, 12, 1},
    };
    for (const auto& m : maps) {
        SCOPED_TRACE(m.button->objectName().toStdString());
        dialog_->setupForTarget(0, 0);
        open();
        m.button->click();
        EXPECT_FALSE(select_->isVisible());
        EXPECT_FALSE(owned_->isChecked());
        EXPECT_EQ(dialog_->targetCode(), m.target);
        EXPECT_EQ(dialog_->exportMode(), m.mode);
    }
    EXPECT_TRUE(hiddenFirst);

    // The other actions: the tour transfers answer the empty selection, the
    // phone links start at once (iPhone without a page).
    prompt.clear();
    for (QToolButton* b :
         {s->b_Falk_Export, s->b_Lowrance_Export, s->b_Xplova_Export, s->b_Garmin_Export, s->b_IBEX_Export,
          s->b_Teasi_Export, s->b_Navad_Export, s->b_LC2Go, s->b_Falk_Import, s->b_Lowrance_Import,
          s->b_Xplova_Import, s->b_Garmin_Import, s->b_IBEX_Import, s->b_Navad_Import, s->b_Teasi_Import,
          s->b_GPS_AssistentGarmin, s->b_Android_WLAN, s->buttonIPhone}) {
        SCOPED_TRACE(b->objectName().toStdString());
        open();
        b->click();
        EXPECT_FALSE(select_->isVisible());
        EXPECT_FALSE(owned_->isChecked());
    }
    EXPECT_TRUE(prompt.texts().contains("Es wurden keine Objekte für den Export ausgewählt / selektiert."));
    EXPECT_TRUE(
        prompt.texts().contains("Es wurde kein Garmin-GPS gefunden.\nÜberprüfen Sie die Verbindung zwischen "
                                "Gerät und PC\noder nutzen Sie den "
                                "manuellen GPX-Import."));
    // Both phone link dialogs were opened on their search page.
    for (WinAndroidIPhoneConnect* phone : {objects_->iPhoneConnect(), objects_->androidConnect()}) {
        EXPECT_TRUE(phone->isVisible());
        EXPECT_EQ(phone->stackedWidget->currentIndex(), WinAndroidIPhoneConnect::SearchPage);
        phone->hide();
    }
}

namespace {

// gdalinfo's JSON report of a file, empty when it cannot open it.
QJsonObject gdalinfo(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("gdalinfo"), {QStringLiteral("-json"), file});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

}  // namespace

// The Garmin page on a unit laid out like the demo's: a folder that is no
// drive of the volume list, found by GLIDORA_GARMIN_MOUNTS as the GPS
// windows find it. The tours go to its "Garmin/GPX", the import starts
// there, and the custom map lands as a KMZ in "Garmin/CustomMaps" that
// GDAL opens as a geo-referenced raster.
TEST_F(SelectTest, GarminPageOnTheUnit) {
    if (QStandardPaths::findExecutable(QStringLiteral("gdalinfo")).isEmpty()) GTEST_SKIP() << "gdalinfo is missing";
    ScriptedPrompt prompt;
    useProduct("<GARMINGPSMAPEXPORT>True</GARMINGPSMAPEXPORT>");
    objects_ = std::make_unique<WinObject>();
    select_->setObjectManager(objects_.get());
    select_->showDeviceChoice();
    dialog_->setEngineRun(nullptr);
    const QString unit = root_ + "/garmin-unit";
    ASSERT_TRUE(QDir().mkpath(unit + "/Garmin/GPX/Current"));
    ASSERT_TRUE(QDir().mkpath(unit + "/Garmin/NewFiles"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(test::dataPath("GPSModels/garmin-ride.gpx")),
                            unit + "/Garmin/GPX/Current/Current.gpx"));
    test::writeFile((unit + "/Garmin/GarminDevice.xml").toStdString(),
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Device "
                    "xmlns=\"http://www.garmin.com/xmlschemas/GarminDevice/v2\"><Model><Description>Glidora "
                    "Demo</Description></Model></Device>");
    qputenv("GLIDORA_GARMIN_MOUNTS", unit.toLocal8Bit());
    line("Eichberg-Runde", {P2D(100, 100), P2D(900, 400), P2D(1800, 200)}, true);

    // "Ausgewählte Touren übertragen"
    open();
    select_->buttonGPS->click();
    select_->b_Garmin_Export->click();
    EXPECT_EQ(prompt.texts().value(0), "Die Tour(en) wurde(n) erfolgreich exportiert.");
    EXPECT_TRUE(QFileInfo(unit + "/Garmin/GPX/Eichberg-Runde.gpx").isFile());

    // "Touren auslesen": the file choice opens in the unit's GPX folder.
    prompt.clear();
    prompt.answerFiles({unit + "/Garmin/GPX/Current/Current.gpx"});
    const int before = gom()->count();
    open();
    select_->buttonGPS->click();
    select_->b_Garmin_Import->click();
    ASSERT_FALSE(prompt.boxes().isEmpty());
    EXPECT_EQ(prompt.boxes()[0].kind, RecordingPrompt::OpenFileBox);
    EXPECT_EQ(prompt.boxes()[0].text, unit + "/Garmin/GPX");
    EXPECT_GT(gom()->count(), before);

    // "Karte zu Garmin GPS exportieren": the terms, then the map on the unit.
    prompt.clear();
    prompt.onExec = [this](QDialog&) {
        dialog_->filenameLineEdit->setText("Eichberg");
        return int(QDialog::Accepted);
    };
    prompt.answer(QMessageBox::Yes);
    open();
    select_->buttonGPS->click();
    select_->b_Garmin_Map2Mobile->click();
    const QString kmz = unit + "/Garmin/CustomMaps/Eichberg.kmz";
    ASSERT_TRUE(QFileInfo(kmz).isFile()) << prompt.texts().join('|').toStdString();
    EXPECT_EQ(prompt.texts().value(1), "Der Kartenexport war erfolgreich.");
    // GDAL mosaics the archive's overlays in WGS84; they cover the 4 km by
    // 1 km of the view (metres per degree on the sphere, within 3 %).
    const QJsonObject info = gdalinfo(kmz);
    EXPECT_TRUE(info.value("coordinateSystem").toObject().value("wkt").toString().contains("WGS 84"));
    const QJsonArray gt = info.value("geoTransform").toArray();
    const QJsonArray size = info.value("size").toArray();
    ASSERT_EQ(gt.size(), 6);
    ASSERT_EQ(size.size(), 2);
    const double lonSpan = gt[1].toDouble() * size[0].toDouble(), latSpan = -gt[5].toDouble() * size[1].toDouble();
    const double north = gt[3].toDouble(), metresPerDegree = 6371008.8 * M_PI / 180.0;
    const double south = north - latSpan;
    EXPECT_NEAR(lonSpan * metresPerDegree * std::cos((north + south) / 2 * M_PI / 180.0), 4000.0, 120.0);
    EXPECT_NEAR(latSpan * metresPerDegree, 1000.0, 30.0);
}
