// The cycle-computer dialog on Qt's offscreen platform: its file choice, the
// three ways a training is applied to a line, and the undo step. Lines are
// geotest::makeLine lines (points 100 m apart); expected values are worked
// out by hand from the training's records.
#include <QListWidget>
#include <QPushButton>

#include "LCGeoObj/ImportExport/CicloHac.h"
#include "LCGeoObj/ImportExport/WinCicloHac.h"
#include "UtilsLib/QtUndoStack.h"
#include "app/Prompt.h"
#include "tests/LCGeoObj/ImportExport/ImportExportTestSupport.h"
#include "tools/hac4/Hac4Writer.h"

#include <QUndoStack>

namespace {

using hac4::block;
using hac4::sample;

const QDateTime kStart(QDate(2008, 6, 1), QTime(8, 30));

// Layout 2, 20 s samples, start pulse 100 with a pulse step of +1 (2 beats)
// per sample, start altitude 400 m rising 1 m per sample, cadence 90; 50 m
// per sample (2400 m) or none.
QByteArray trainingFile(bool withDistance, hac4::Start start = {6, 1, 8, 30, 3, 400, 100}) {
    hac4::Image image(2);
    hac4::Training t;
    t.start = start;
    t.full.assign(8, block(sample(withDistance ? 5 : 0, 1, 1)));
    t.byte2 = 90;
    hac4::appendTraining(image, t);
    return QByteArray::fromStdString(image.bytes());
}

class WinCicloHacTest : public iotest::FormatTest {
protected:
    // Loads the file through the dialog's button, as the user does.
    void load(WinCicloHac& dialog, const QStringList& files) {
        prompt.answerFiles(files);
        dialog.pushButtonCicloLoad->click();
    }
    // Loads the file and confirms the dialog.
    void applyFile(Path* line, const QString& file) {
        WinCicloHac dialog;
        dialog.line = line;
        load(dialog, {file});
        ASSERT_EQ(dialog.listWidgetCicloSelect->count(), 1);
        prompt.answerDialog(QDialog::Accepted);
        EXPECT_EQ(dialog.run(), QDialog::Accepted);
        EXPECT_EQ(dialog.reader, nullptr);
    }
    RecordingPrompt prompt;
};

TEST_F(WinCicloHacTest, TheFormAndTheFileChoice) {
    WinCicloHac dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ciclo Import"));
    EXPECT_EQ(dialog.size(), QSize(287, 283));
    EXPECT_EQ(dialog.pushButtonCicloLoad->text(), QStringLiteral("Ciclosport-Datei laden ..."));

    const QString one = write("eins.dat", trainingFile(true));
    load(dialog, {one});
    ASSERT_EQ(dialog.listWidgetCicloSelect->count(), 1);
    EXPECT_EQ(dialog.listWidgetCicloSelect->currentRow(), 0);
    EXPECT_EQ(dialog.listWidgetCicloSelect->item(0)->text(), dialog.reader->startTimeText(0));
    ASSERT_FALSE(prompt.boxes().isEmpty());
    EXPECT_EQ(prompt.boxes().back().kind, RecordingPrompt::OpenFileBox);
    EXPECT_EQ(prompt.boxes().back().title, QStringLiteral("Ciclosport-Dateiimport"));

    // Two files, or none, change nothing.
    CicloHac* reader = dialog.reader;
    load(dialog, {one, one});
    load(dialog, {});
    EXPECT_EQ(dialog.reader, reader);
    EXPECT_EQ(dialog.listWidgetCicloSelect->count(), 1);

    // A file without trainings empties the list; confirming changes nothing.
    Path* line = geotest::makeLine(3);
    line->setModified(false);
    dialog.line = line;
    load(dialog, {write("leer.dat", QByteArray("AFRO\x02"))});
    EXPECT_EQ(dialog.listWidgetCicloSelect->count(), 0);
    prompt.answerDialog(QDialog::Accepted);
    EXPECT_EQ(dialog.run(), QDialog::Accepted);
    EXPECT_FALSE(line->anyPointHasPulse());
    EXPECT_EQ(undoCount(), 0);
    EXPECT_FALSE(line->isModified());
}

TEST_F(WinCicloHacTest, CancelOrNoLineChangesNothing) {
    const QString file = write("t.dat", trainingFile(true));
    Path* line = geotest::makeLine(5);
    {
        WinCicloHac dialog;
        dialog.line = line;
        load(dialog, {file});
        prompt.answerDialog(QDialog::Rejected);
        EXPECT_EQ(dialog.run(), QDialog::Rejected);
        EXPECT_EQ(dialog.reader, nullptr);
    }
    {
        WinCicloHac dialog;  // as the object manager opens it
        load(dialog, {file});
        prompt.answerDialog(QDialog::Accepted);
        EXPECT_EQ(dialog.run(), QDialog::Accepted);
    }
    EXPECT_FALSE(line->anyPointHasPulse());
    EXPECT_FALSE(line->anyPointHasHeight());
    EXPECT_EQ(undoCount(), 0);
}

TEST_F(WinCicloHacTest, ByDistanceWritesPulseCadenceAndHeightAsFarAsTheTrainingGoes) {
    Path* line = geotest::makeLine(30);  // 0 .. 2900 m, the training 2400 m
    for (int k = 0; k < line->pointCount(); ++k) line->point(k)->setHeight(7.0);
    line->point(10)->setSpeed(3.0);
    line->setModified(false);

    applyFile(line, write("t.dat", trainingFile(true)));

    // Point k lies at 100 k m, sample 2 k: pulse 100 + 4 k, height 400 + 2 k;
    // the cadence of the start sample is 0.
    const struct {
        int point;
        bool written;
        double pulse, rpm, height;
    } expected[] = {{0, true, 100, 0, 400},   {1, true, 104, 90, 402}, {10, true, 140, 90, 420},
                    {24, true, 196, 90, 448}, {25, false, 0, 0, 7},    {29, false, 0, 0, 7}};
    for (const auto& e : expected) {
        const LinkedPathPoint* p = line->point(e.point);
        EXPECT_EQ(p->hasPulse(), e.written) << e.point;
        EXPECT_EQ(p->hasRPM(), e.written) << e.point;
        if (e.written) {
            EXPECT_EQ(p->pulse(), e.pulse) << e.point;
            EXPECT_EQ(p->rpm(), e.rpm) << e.point;
        }
        EXPECT_EQ(p->height(), e.height) << e.point;
    }
    // No speed is written.
    EXPECT_EQ(line->point(10)->speed(), 3.0);
    EXPECT_FALSE(line->point(11)->hasSpeed());

    // One undo step brings the line back; the line is modified.
    EXPECT_TRUE(line->isModified());
    ASSERT_EQ(undoCount(), 1);
    undo()->stack()->undo();
    EXPECT_FALSE(line->anyPointHasPulse());
    EXPECT_EQ(line->point(10)->height(), 7.0);
    undo()->stack()->redo();
    EXPECT_EQ(line->point(10)->pulse(), 140.0);
}

TEST_F(WinCicloHacTest, WithoutDistanceByTheLinesTimes) {
    Path* line = geotest::makeLine(5);
    const QDateTime t0(QDate(2026, 5, 1), QTime(10, 0));
    const int seconds[] = {0, 100, 480, 960, 1000};
    for (int k = 0; k < 5; ++k) line->point(k)->setDateTime(t0.addSecs(seconds[k]));

    applyFile(line, write("t.dat", trainingFile(false)));

    // Pulse at t: 100 + t / 10; beyond 960 s nothing.
    const double pulses[] = {100, 110, 148, 196};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(line->point(k)->pulse(), pulses[k]) << k;
    EXPECT_FALSE(line->point(4)->hasPulse());
    EXPECT_FALSE(line->anyPointHasHeight());
    EXPECT_FALSE(line->anyPointHasRPM());
    EXPECT_EQ(line->point(2)->getDateTime(), t0.addSecs(480));
    EXPECT_EQ(undoCount(), 1);
}

TEST_F(WinCicloHacTest, WithoutDistanceOrTimesSpreadOverTheLine) {
    Path* line = geotest::makeLine(5);  // 400 m, the training 960 s

    applyFile(line, write("t.dat", trainingFile(false)));

    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(line->point(k)->getDateTime(), kStart.addSecs(240 * k)) << k;
        // The local clock, as the project file stores it.
        EXPECT_EQ(line->point(k)->getDateTime().time(), QTime(8, 30).addSecs(240 * k)) << k;
        EXPECT_EQ(line->point(k)->pulse(), 100 + 24 * k) << k;
    }
    EXPECT_FALSE(line->anyPointHasHeight());
    ASSERT_EQ(undoCount(), 1);
    undo()->stack()->undo();
    EXPECT_FALSE(line->anyPointHasTime());
}

TEST_F(WinCicloHacTest, SpreadAcrossTheStartOfSummerTime) {
    // 30 March 2008, 01:50 in Berlin: the clocks jump from 02:00 to 03:00
    // during the training.
    Path* line = geotest::makeLine(5);
    applyFile(line, write("t.dat", trainingFile(false, {3, 30, 1, 50, 3, 0, 100})));
    const QDateTime start(QDate(2008, 3, 30), QTime(1, 50));
    const QTime clock[] = {QTime(1, 50), QTime(1, 54), QTime(1, 58), QTime(3, 2), QTime(3, 6)};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(line->point(k)->getDateTime(), start.addSecs(240 * k)) << k;
        EXPECT_EQ(line->point(k)->getDateTime().time(), clock[k]) << k;
    }
}

}  // namespace
