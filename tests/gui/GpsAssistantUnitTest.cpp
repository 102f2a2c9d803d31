// The GPS assistant of the main window as a user meets it on the demo
// settings, against the Navibe emulator program on a pseudo terminal at COM2
// (as `make gps-demo` runs it): the first page names the chosen unit, the
// import page counts the unit's two tracks as it opens, they are imported, a line sent as its route reads back from
// the unit, and with the emulator stopped the transfer says why it failed.
#include "GPSModels/GPSModels.h"
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathPoint.h"
#include "UtilsLib/XML_File.h"
#include "app/Prompt.h"
#include "gui/GPS/WinGPS_Assistent.h"
#include "tests/gui/MainWindowTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

namespace {

class GpsAssistantUnit : public test::MainWindowTest {};

GeoObjectManager* gom() { return GeoObjectManager::instance(); }

QList<Path*> lines() {
    QList<Path*> out;
    for (LCGeoObject* o : gom()->allObjects())
        if (auto* p = dynamic_cast<Path*>(o)) out << p;
    return out;
}

}  // namespace

#ifdef NAVIBE_EMU_PROGRAM
TEST_F(GpsAssistantUnit, TheDemoSettingsReachTheNavibeUnit) {
    auto w = test::makeWindow();
    ASSERT_TRUE(test::openDemoProject());
    auto* tour = dynamic_cast<Path*>(gom()->findObjectByName(QStringLiteral("Rundtour Hochwald")));
    ASSERT_TRUE(tour);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString log = dir.filePath(QStringLiteral("Demo Hochwald.log"));
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(demo::nmeaRecording(*tour));
    }
    const QString link = dir.filePath(QStringLiteral("gps-navibe"));
    QProcess emu;
    emu.start(QStringLiteral(NAVIBE_EMU_PROGRAM),
              {QStringLiteral("--file"), log, QStringLiteral("--marks"), QStringLiteral("0,18"),
               QStringLiteral("--route"), QStringLiteral("20"), QStringLiteral("--waypoints"), QStringLiteral("3"),
               link});
    ASSERT_TRUE(emu.waitForStarted(20000));
    ASSERT_TRUE(emu.waitForReadyRead(20000));
    ASSERT_EQ(emu.readLine().trimmed(), QByteArray("ready"));
    qputenv("GLIDORA_SERIAL_PORTS", ("2=" + link).toLocal8Bit());

    // The window part of the demo's default settings, as the program reads it.
    XML_File settings;
    ASSERT_TRUE(settings.openForLoad(test::DemoProduct::instance().folder() + "/" + demo::kDefaultSettingsStem + ".xml",
                                     QStringLiteral("Glidora-Config-File")));
    w->readWindowSettings(settings.getElement(QStringLiteral("WINDOW_SETTINGS")));
    settings.close();
    WinGPS_Assistent* gps = w->gpsAssistant();
    ASSERT_TRUE(gps);
    RecordingPrompt prompt;

    // Page 0 names the unit the settings chose and its port.
    EXPECT_EQ(gps->lblDevice->text(), QStringLiteral("Navibe GPS"));
    EXPECT_EQ(gps->currentModel()->deviceName(), QStringLiteral("Navibe GPS"));
    EXPECT_EQ(gps->combo_SerialPort->currentText(), QStringLiteral("COM2"));

    // All tracks: the two of the unit, locked.
    const int before = int(lines().size());
    gps->button_Continue->click();
    gps->radio_ImportTrack->setChecked(true);
    gps->button_Continue_2->click();
    ASSERT_EQ(gps->GPSAssistent_stack->currentIndex(), 2);
    // The page shows the unit's count as it opens; "Aktualisieren" asks again.
    EXPECT_EQ(gps->text_TrackAnz->text(), QStringLiteral("2"));
    EXPECT_TRUE(gps->button_UpdateTracks->isEnabled());
    gps->text_TrackAnz->clear();
    gps->button_UpdateTracks->click();
    EXPECT_EQ(gps->text_TrackAnz->text(), QStringLiteral("2"));
    EXPECT_TRUE(prompt.boxes().isEmpty()) << prompt.boxes().value(0).text.toStdString();
    gps->button_LoadAllTracks->click();
    EXPECT_TRUE(prompt.boxes().isEmpty()) << prompt.boxes().value(0).text.toStdString();
    EXPECT_EQ(gps->GPSAssistent_stack->currentIndex(), 11);
    const QList<Path*> imported = lines().mid(before);
    ASSERT_EQ(imported.size(), 2);
    EXPECT_EQ(imported[0]->pointCount() + imported[1]->pointCount(), tour->pointCount());
    EXPECT_EQ(imported[0]->pointCount(), 18);
    for (Path* line : imported) EXPECT_TRUE(line->isLocked());

    // The tour sent as the unit's route reads back from it.
    gps->button_End->click();
    for (LCGeoObject* o : gom()->selectedObjects()) o->setSelected(false);
    tour->setSelected(true);
    gps->button_Continue->click();
    ASSERT_TRUE(gps->radio_ExportRoute->isEnabled());
    gps->radio_ExportRoute->setChecked(true);
    gps->button_Continue_2->click();
    ASSERT_EQ(gps->GPSAssistent_stack->currentIndex(), 6);
    gps->button_ExportRoute->click();
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].title, QStringLiteral("Übertragung erfolgreich"));
    prompt.clear();
    gps->button_Back_6->click();
    gps->radio_ImportRoute->setChecked(true);
    gps->button_Continue_2->click();
    gps->radio_WPnone->setChecked(true);
    const int beforeRoute = int(lines().size());
    gps->button_LoadAllRoutes->click();
    EXPECT_TRUE(prompt.boxes().isEmpty()) << prompt.boxes().value(0).text.toStdString();
    ASSERT_EQ(lines().size(), beforeRoute + 1);
    const Path* route = lines().back();
    ASSERT_GE(route->pointCount(), 2);
    // Every point of the route lies on the tour (six significant digits).
    for (int i = 0; i < route->pointCount(); ++i) {
        double best = 1e9;
        for (int k = 0; k < tour->pointCount(); ++k)
            best = std::min(best, std::hypot(route->point(i)->longitude() - tour->point(k)->longitude(),
                                             route->point(i)->latitude() - tour->point(k)->latitude()));
        EXPECT_LT(best, 1e-4) << i;
    }
    EXPECT_NEAR(route->point(0)->latitude(), tour->point(0)->latitude(), 1e-4);

    // The unit gone: the import says why and adds nothing.
    emu.terminate();
    ASSERT_TRUE(emu.waitForFinished(20000));
    gps->button_End->click();
    gps->button_Continue->click();
    gps->radio_ImportTrack->setChecked(true);
    // The count as the page opens says it first, the import again.
    gps->button_Continue_2->click();
    const int beforeFailure = int(lines().size());
    gps->button_LoadAllTracks->click();
    ASSERT_EQ(prompt.boxes().size(), 2);
    for (const auto& box : prompt.boxes()) {
        EXPECT_EQ(box.title, QStringLiteral("Fehler"));
        EXPECT_EQ(box.text, QStringLiteral("Die Schnittstelle COM2 (%1) kann nicht geöffnet werden.").arg(link));
    }
    EXPECT_EQ(gps->text_TrackAnz->text(), QStringLiteral("0"));
    EXPECT_EQ(lines().size(), beforeFailure);
    EXPECT_EQ(gps->GPSAssistent_stack->currentIndex(), 2);
    qunsetenv("GLIDORA_SERIAL_PORTS");
}
#endif
