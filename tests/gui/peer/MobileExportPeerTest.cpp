// The map export dialog's files against outside programs: the tour files of
// the line export and of the object export after a map, read back by
// GPSBabel (counts, positions within 1e-6 degrees), and the phone app's
// database of a mode-1 export opened by sqlite3. Each test is skipped when
// its program is not installed.
#include "gui/MobileExport/WinMobileExportDirectoryTrees.h"
#include "tests/gui/MobileExportDialogSupport.h"

#include <QProcess>
#include <QStandardPaths>

#include <cmath>

using namespace exporttest;

namespace {

// What a program prints to standard output; empty on failure.
QByteArray run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000) || p.exitCode() != 0) return QByteArray();
    return p.readAllStandardOutput();
}

// The track points of a GPX file as gpsbabel's unicsv gives them.
std::vector<P2D> babelTrack(const QString& gpx) {
    std::vector<P2D> out;
    QList<QByteArray> lines =
        run("gpsbabel", {"-t", "-i", "gpx", "-f", gpx, "-o", "unicsv", "-F", "-"}).split('\n');
    if (lines.isEmpty()) return out;
    const QList<QByteArray> head = lines.takeFirst().trimmed().split(',');
    const qsizetype lat = head.indexOf("Latitude"), lon = head.indexOf("Longitude");
    if (lat < 0 || lon < 0) return out;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> cells = line.trimmed().split(',');
        if (cells.size() > std::max(lat, lon)) out.emplace_back(cells[lon].toDouble(), cells[lat].toDouble());
    }
    return out;
}

class ExportPeer : public ExportTest {
protected:
    void expectTrack(const QString& file, const std::vector<P2D>& lonLat) {
        SCOPED_TRACE(file.toStdString());
        const std::vector<P2D> read = babelTrack(file);
        ASSERT_EQ(read.size(), lonLat.size());
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_NEAR(read[i].x, lonLat[i].x, 1e-6) << i;
            EXPECT_NEAR(read[i].y, lonLat[i].y, 1e-6) << i;
        }
    }
};

}  // namespace

TEST_F(ExportPeer, TourFilesReadByGpsbabel) {
    if (QStandardPaths::findExecutable("gpsbabel").isEmpty()) GTEST_SKIP() << "gpsbabel is not installed";
    RecordingPrompt prompt;
    const std::vector<P2D> a{{9.001, 48.751}, {9.0025, 48.7521}, {9.004, 48.7535}};
    const std::vector<P2D> b{
        {9.01, 48.76}, {9.011, 48.761}, {9.0123456, 48.7612345}, {9.013, 48.762}, {9.014, 48.76}};
    line("Nordrunde", a, true, true);
    line("../Süd", b, true, true);
    const QString out = root_ + "/tracks";
    QDir().mkpath(out);
    ASSERT_TRUE(dialog_->exportSelectedLines(out, 0, true));
    expectTrack(out + "/Nordrunde.gpx", a);
    const QStringList files = QDir(out).entryList({"*.gpx"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(files.size(), 2);
    for (const QString& f : files)
        if (f != "Nordrunde.gpx") expectTrack(out + "/" + f, b);

    // The tour files written after a map of format 16 (the lines of the view).
    view_ = BBox2D(P2D(-1e7, -1e7), P2D(1e7, 1e7));
    const QString pnd = root_ + "/pnd";
    QDir().mkpath(pnd);
    ScriptedPrompt run;
    run.onExec = [&](QDialog&) {
        dialog_->chooseLineComboBox->setCurrentIndex(0);
        dialog_->exportObjectsCheckBox->setChecked(true);
        dialog_->filenameLineEdit->setText("Karte");
        dialog_->directoryTreeWidget->setTargetPath(pnd);
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(dialog_->startExport(2, 1, 0));
    expectTrack(pnd + "/Nordrunde.gpx", a);
}

TEST_F(ExportPeer, PhoneAppDatabaseOpensInSqlite3) {
    if (QStandardPaths::findExecutable("sqlite3").isEmpty()) GTEST_SKIP() << "sqlite3 is not installed";
    ScriptedPrompt prompt;
    dialog_->setEngineRun(nullptr);
    const QString out = root_ + "/android";
    QDir().mkpath(out);
    prompt.onExec = [&](QDialog&) {
        dialog_->directoryTreeWidget->setTargetPath(out);
        dialog_->cbVectorLayer->setChecked(false);
        return int(QDialog::Accepted);
    };
    // 4000 m x 1000 m at 10 m per pixel: 400 x 100 pixels, two tiles of 256.
    // The file has the name the dialog offers ("Karte").
    ASSERT_TRUE(dialog_->startExport(12, 1, 0));
    const QString db = out + "/Karte.db";
    ASSERT_TRUE(QFileInfo::exists(db));
    EXPECT_EQ(run("sqlite3", {db, "PRAGMA integrity_check;"}).trimmed(), "ok");
    EXPECT_EQ(run("sqlite3", {db, "SELECT count(*) FROM tiles;"}).trimmed(), "2");
    EXPECT_EQ(run("sqlite3", {db, "SELECT tile_column, tile_row FROM tiles ORDER BY tile_column;"}).trimmed(),
              "0|0\n1|0");
    EXPECT_EQ(run("sqlite3", {db, "SELECT value FROM metadata WHERE name = 'name';"}).trimmed(), "Demo");
    EXPECT_EQ(run("sqlite3", {db, "SELECT value FROM metadata WHERE name = 'format';"}).trimmed(), "png");
    EXPECT_EQ(run("sqlite3", {db, "SELECT hex(substr(tile_data, 1, 8)) FROM tiles LIMIT 1;"}).trimmed(),
              "89504E470D0A1A0A");
}
