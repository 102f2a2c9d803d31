// The profile window's workbook read back with openpyxl (python3-openpyxl):
// its sheet, header row, rows of the distance or time steps and the values of
// the lines that take part in each row. Skips itself without openpyxl.
#include "gui/Profile/WinProfile.h"
#include "gui/Profile/WinProfileSelektor.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Profile/ProfileData.h"
#include "app/ConfigManager.h"
#include "app/Prompt.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/gui/ProfileTestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

using profile_test::addLine;

namespace {

QApplication* app() {
    static int argc = 1;
    static char name[] = "test_gui_peer";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = qApp ? nullptr : new QApplication(argc, argv);
    (void)instance;
    return static_cast<QApplication*>(qApp);
}

// The sheets as {name: [[cell, ...], ...]} with empty cells as null.
const char kDump[] = R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
print(json.dumps({s.title: [list(r) for r in s.iter_rows(values_only=True)] for s in book.worksheets}))
)";

// The system's python, where the Debian package puts openpyxl.
QString python() {
    return QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

bool haveOpenpyxl() {
    QProcess p;
    p.start(python(), {"-c", "import openpyxl"});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QJsonObject readBook(const QString& path) {
    QProcess p;
    p.start(python(), {"-c", kDump, path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

class ProfileWorkbookPeer : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        if (!haveOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
        geotest::useDemoArea();
        GeoObjectManager::instance()->clear();
        ConfigManager::instance()->setHpTime(false);
        ConfigManager::instance()->setHpPace(false);
        ConfigManager::instance()->setHpVisible(ProfileHeight | ProfileSpeed);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { GeoObjectManager::instance()->clear(); }
    QTemporaryDir dir;
};

TEST_F(ProfileWorkbookPeer, RowsOfTheLongestLineAndColumnsWhereLinesReach) {
    // 1.0 km and 2.5 km at 10 km/h (100 m in 36 s).
    addLine({.name = "Kurz", .points = 11, .secondsPerStep = 36.0});
    addLine({.name = "Lang", .points = 26, .secondsPerStep = 36.0});
    WinProfile window;
    window.fillLines();
    window.updateSeriesBoxes();
    RecordingPrompt prompt;
    prompt.answerItem("Höhenprofil");
    prompt.answerFiles({dir.filePath("Diagramm")});
    window.slotSaveExcel();
    EXPECT_EQ(prompt.lastFilter(), "Excel-Arbeitsmappe (*.xlsx);;Alle Dateien (*.*)");
    const QJsonObject book = readBook(dir.filePath("Diagramm.xlsx"));
    ASSERT_TRUE(book.contains("Werte")) << QJsonDocument(book).toJson().toStdString();
    const QJsonArray rows = book["Werte"].toArray();
    ASSERT_EQ(rows.size(), 1 + 84);  // x = 0.00 ... 2.49 in steps of 0.03
    EXPECT_EQ(rows[0].toArray(), QJsonArray({"[Strecke (km)]", "[Kurz: Hoehe (m)]", "[Lang: Hoehe (m)]"}));
    EXPECT_EQ(rows[1].toArray()[0].toDouble(), 0.0);
    EXPECT_EQ(rows[84].toArray()[0].toDouble(), 2.49);
    EXPECT_EQ(rows[1].toArray()[1].toDouble(), 500.0);
    for (int j = 0; j < 84; ++j) {
        const QJsonArray row = rows[j + 1].toArray();
        const double x = row[0].toDouble();
        EXPECT_EQ(row[1].isNull(), x > 1.0) << x;  // the short line ends at 1.0 km
        EXPECT_FALSE(row[2].isNull()) << x;
    }
    // The heights rise 2 m per 100 m: one decimal, as written.
    EXPECT_NEAR(rows[51].toArray()[2].toDouble(), 500.0 + 2.0 * 15.0, 0.051);

    // Pace: 10 km/h gives 6.0 minutes per kilometre.
    window.radio_pace->setChecked(true);
    prompt.answerItem("Geschwindigkeitsprofil");
    prompt.answerFiles({dir.filePath("Pace.XLSX")});
    window.slotSaveExcel();
    const QJsonArray pace = readBook(dir.filePath("Pace.XLSX"))["Werte"].toArray();
    ASSERT_EQ(pace.size(), 85);
    EXPECT_EQ(pace[0].toArray()[1].toString(), "[Kurz: Geschwindigkeit (Min/km)]");
    EXPECT_EQ(pace[10].toArray()[1].toDouble(), 6.0);
    EXPECT_EQ(pace[60].toArray()[2].toDouble(), 6.0);

    // On the time axis: minutes in steps of 0.05; 2.5 km at 10 km/h take 15 min.
    window.radioZeit->setChecked(true);
    prompt.answerItem("Geschwindigkeitsprofil");
    prompt.answerFiles({dir.filePath("Zeit.xlsx")});
    window.slotSaveExcel();
    const QJsonArray time = readBook(dir.filePath("Zeit.xlsx"))["Werte"].toArray();
    ASSERT_EQ(time.size(), 1 + 300);  // 15 / 0.05 in single precision: 299.99..., rows 0 to 299
    EXPECT_EQ(time[0].toArray()[0].toString(), "[Dauer (Min)]");
    EXPECT_TRUE(time[200].toArray()[1].isNull());  // 9.95 minutes: past the short line's 6
}

TEST_F(ProfileWorkbookPeer, AFailedWriteLeavesTheOldFile) {
    addLine({.name = "Kurz"});
    WinProfile window;
    window.fillLines();
    window.updateSeriesBoxes();
    window.setVisibleSeriesMask(ProfileHeight);
    const QString path = dir.filePath("alt.xlsx");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("alte Daten");
    }
    RecordingPrompt prompt;
    prompt.answerFiles({dir.filePath("fehlt/neu.xlsx")});
    window.slotSaveExcel();
    ASSERT_EQ(prompt.boxes().size(), 2);
    EXPECT_EQ(prompt.boxes()[1].text, "Datei konnte nicht gespeichert werden!");
    // A good write replaces the old file whole and leaves no temporary file.
    prompt.answerFiles({path});
    window.slotSaveExcel();
    EXPECT_EQ(readBook(path)["Werte"].toArray().size(), 1 + 34);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"alt.xlsx"}));
}

}  // namespace
