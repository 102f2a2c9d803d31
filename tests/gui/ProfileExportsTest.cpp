// The profile window's exports, each read back: chart images by their
// suffix, the number list's bytes, the clipboard, and the printed chart and
// overview as PDF (poppler's tools).
#include "gui/Profile/WinProfile.h"
#include "gui/Profile/WinProfileSelektor.h"

#include "LCGeoObj/Profile/ProfileData.h"
#include "app/ConfigManager.h"
#include "app/Prompt.h"
#include "gui/Printing/SharedPrinter.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/ObjectManagerSupport.h"
#include "tests/gui/PdfCheck.h"
#include "tests/gui/ProfileTestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QImageReader>
#include <QPrinter>
#include <QTemporaryDir>

#include <memory>

using profile_test::addLine;

namespace {

// Tests add their lines first and then call open(), because the window collects its lines there.
// TearDown() runs before the members are destroyed, so the window is still alive while the project
// is reset. After that the window goes before the folder, being declared later.
class ProfileExportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Widgets, the clipboard and pixmaps need a QApplication, so it has to exist before
        // anything else is set up.
        test::ensureApplication();
        geotest::useDemoArea();
        objmgr_test::resetProject();
        ConfigManager* c = ConfigManager::instance();
        // The configuration is a singleton that outlives a test, so the values the exports depend
        // on are set here. With the height as the only visible series, slotSave() in the first
        // test has no series to ask for.
        c->setHpTime(false);
        c->setHpPace(false);
        c->setHpVisible(ProfileHeight);
        // A fatal failure here makes gtest skip the test body, so no export runs without a folder
        // to write to.
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        // The PDF test installs the address of a printer on its own stack. That printer is gone by
        // now, so the shared pointer must not keep it.
        sharedprinter::install(nullptr);
        objmgr_test::resetProject();
    }
    // The window with its lines on the settings tab: exports build the charts first.
    void open() {
        window = std::make_unique<WinProfile>();
        window->fillLines();
        window->updateSeriesBoxes();
        window->tabWidget->setCurrentIndex(1);
    }

    QTemporaryDir dir;
    std::unique_ptr<WinProfile> window;
};

// RecordingPrompt takes the place of the dialogs: answers are queued before a slot is called, and
// boxes() lists what was asked, in order.
TEST_F(ProfileExportsTest, ChartImagesTakeTheirFormatFromTheSuffix) {
    addLine({.name = "Tour"});
    open();
    RecordingPrompt prompt;
    // The suffix is compared without regard to case. A missing suffix ("g") or an unsupported one
    // ("h.gif") gives a BMP, and the file keeps the name as typed.
    const struct {
        const char* name;
        const char* format;
    } cases[] = {{"a.png", "png"},  {"b.PNG", "png"}, {"c.JPG", "jpeg"}, {"d.jpeg", "jpeg"},
                 {"e.jpe", "jpeg"}, {"f.bmp", "bmp"}, {"g", "bmp"},      {"h.gif", "bmp"}};
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.name);
        prompt.answerFiles({path});
        window->slotSave();
        QImageReader reader(path);
        // The reader would otherwise go by the suffix first, which says nothing about the bytes:
        // h.gif holds a BMP.
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), QByteArray(c.format)) << c.name;
        EXPECT_EQ(reader.size(), QSize(1024, 768)) << c.name;
    }
    EXPECT_EQ(prompt.lastFilter(), "Windows-Bitmap (*.bmp);;JPEG-Bild (*.jpg);;PNG-Bild (*.png)");
    ASSERT_EQ(prompt.boxes().size(), 8);  // only the file choosers: one series, no question
    // Each starts where the last one was saved.
    EXPECT_EQ(prompt.boxes()[1].text, dir.filePath("a.png"));
    // The chart: a white page with the red curve on it.
    const QImage chart(dir.filePath("a.png"));
    EXPECT_EQ(chart.pixelColor(0, 0), QColor(Qt::white));
    // One pixel in the exact pen colour is enough, and both loops stop at it.
    bool red = false;
    for (int y = 0; y < chart.height() && !red; ++y)
        for (int x = 0; x < chart.width() && !red; ++x) red = chart.pixelColor(x, y) == QColor(255, 0, 10);
    EXPECT_TRUE(red);

    // Into a folder that does not exist: the warning, no file.
    prompt.clear();
    prompt.answerFiles({dir.filePath("fehlt/x.png")});
    window->slotSave();
    // The file chooser comes first, then the warning.
    ASSERT_EQ(prompt.boxes().size(), 2);
    EXPECT_EQ(prompt.boxes()[1].text, "Diagramm konnte nicht gespeichert werden!");
    EXPECT_FALSE(QFile::exists(dir.filePath("fehlt/x.png")));

    // Several series: the user picks one; cancelling ends the export.
    window->setVisibleSeriesMask(ProfileHeight | ProfileSlope);
    prompt.clear();
    // No answer is queued, which the prompt treats as cancelling: the series question stays the
    // only box and no file chooser follows.
    window->slotSave();
    EXPECT_EQ(prompt.lastItems(), QStringList({"Höhenprofil", "Steigungsprofil"}));
    EXPECT_EQ(prompt.boxes().size(), 1);
    // The answers match the order of the dialogs, the series first and the file second.
    prompt.answerItem("Steigungsprofil");
    prompt.answerFiles({dir.filePath("slope.png")});
    window->slotSave();
    EXPECT_TRUE(QFile::exists(dir.filePath("slope.png")));
    // The overview image.
    prompt.answerFiles({dir.filePath("overview.jpg")});
    window->slotExportData();
    QImageReader overview(dir.filePath("overview.jpg"));
    EXPECT_EQ(overview.format(), "jpeg");
    EXPECT_EQ(overview.size(), QSize(1030, 540));
}

TEST_F(ProfileExportsTest, NumberListBytesOnTheClipboardAndInTheFile) {
    addLine({.name = "Tour", .points = 4, .step = 15.0, .height = [](int i) { return 400.0 + 3.3 * i; }});
    addLine({.name = "Zweite"});
    open();
    RecordingPrompt prompt;
    prompt.answerItem("Tour");
    prompt.answerItem("Höhenprofil");
    window->slotCopyASCII();
    ASSERT_EQ(prompt.boxes().size(), 2);
    EXPECT_EQ(prompt.boxes()[0].title, "Bitte wählen Sie die Strecke");
    EXPECT_EQ(prompt.lastItems(), QStringList({"Höhenprofil", "Steigungsprofil", "Geschwindigkeitsprofil"}));
    const QString copied = QApplication::clipboard()->text();

    // The first line added, "Tour", is also the one chosen in the prompt.
    ProfileData* data = window->lines()[0]->profileData();
    // The caller owns both arrays, hence the array form of unique_ptr, which releases them with
    // delete[].
    const std::unique_ptr<double[]> x(data->getAxisValues(false, false));
    const std::unique_ptr<double[]> y(data->getSeriesValues(ProfileHeight, false, false));
    ASSERT_TRUE(x && y);
    QString expected = "km\tHoehe (m)\r\n";
    for (int i = 0; i < data->getPointCount(); ++i)
        expected += QString::asprintf("%.2f\t%.1f\r\n", x[i], y[i]);
    EXPECT_EQ(copied.toStdString(), expected.toStdString());
    // The expected text comes from the same ProfileData as the export, so a wrong value there
    // would agree on both sides. This literal piece does not depend on it. The second point lies
    // about 0.015 km along and prints as 0.01, its height is 400 + 3.3 = 403.3.
    EXPECT_TRUE(copied.contains("0.00\t400.0\r\n0.01\t403.3\r\n")) << copied.toStdString();

    // A .txt suffix in any case is kept as typed; a name without one gets ".txt" appended.
    const struct {
        const char* typed;
        const char* written;
    } names[] = {{"werte.TXT", "werte.TXT"}, {"liste", "liste.txt"}};
    for (const auto& n : names) {
        prompt.answerItem("Tour");
        prompt.answerItem("Höhenprofil");
        prompt.answerFiles({dir.filePath(n.typed)});
        window->slotSaveASCII();
        // Opened without QIODevice::Text, so the \r\n line ends are compared as they are stored.
        QFile file(dir.filePath(n.written));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << n.written;
        EXPECT_EQ(file.readAll(), expected.toLatin1());
    }
    // An existing file is replaced whole.
    QFile::remove(dir.filePath("liste.txt"));
    {
        // The inner block closes and flushes this file before the export opens the same path.
        QFile old(dir.filePath("liste.txt"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Far longer than the list, so bytes left over from the old content would show up in the
        // comparison.
        old.write(QByteArray(100000, 'x'));
    }
    prompt.answerItem("Tour");
    prompt.answerItem("Höhenprofil");
    prompt.answerFiles({dir.filePath("liste")});
    window->slotSaveASCII();
    QFile replaced(dir.filePath("liste.txt"));
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    EXPECT_EQ(replaced.readAll(), expected.toLatin1());
    // The choice cancelled: nothing asked further.
    prompt.clear();
    window->slotSaveASCII();
    EXPECT_EQ(prompt.boxes().size(), 1);
}

// The two pictures differ in size, so the second check fails if slotCopyData() leaves the chart on
// the clipboard.
TEST_F(ProfileExportsTest, ChartAndOverviewOnTheClipboard) {
    addLine({.name = "Tour"});
    open();
    window->slotCopy();
    EXPECT_EQ(QApplication::clipboard()->pixmap().size(), QSize(1024, 768));
    window->slotCopyData();
    EXPECT_EQ(QApplication::clipboard()->pixmap().size(), QSize(1030, 540));
}

TEST_F(ProfileExportsTest, PrintedChartAndOverviewAsPdf) {
    // The test is skipped only if both probes fail: running the tool gives a null result and
    // "which" finds no path.
    if (test::run("pdftotext", {"-v"}).isNull() && test::run("which", {"pdftotext"}).isEmpty())
        GTEST_SKIP() << "no pdftotext";
    addLine({.name = "Gratweg Nord"});
    open();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setColorMode(QPrinter::Color);
    // The window prints through this shared printer, so the test can redirect the output file
    // between prints and look at the settings afterwards.
    sharedprinter::install(&printer);
    RecordingPrompt prompt;

    const QString chart = dir.filePath("chart.pdf");
    printer.setOutputFileName(chart);
    prompt.answerDialog(QDialog::Accepted);
    window->slotPrint();
    EXPECT_EQ(test::pdfPages(chart), 1);
    const QString text = test::run("pdftotext", {chart, "-"});
    EXPECT_TRUE(text.contains("Höhenpro")) << text.toStdString();  // "fi" may come as a ligature
    EXPECT_TRUE(text.contains("Zurückgelegte Strecke"));
    EXPECT_TRUE(text.contains("Gratweg Nord"));  // the legend
    // pdfinfo reads the document's metadata, which is not part of the page text that pdftotext
    // returns.
    EXPECT_TRUE(test::run("pdfinfo", {chart}).contains("Lumicarta GmbH"));
    const QImage page = test::pdfPage(chart, 1, 50, dir.filePath("chart"));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(page.width(), page.height());  // landscape
    int coloured = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // A pixel counts as coloured when two of its channels differ by more than 8: (120,
            // 125, 121) still passes as grey, (120, 130, 121) does not.
            coloured += std::max({std::abs(c.red() - c.green()), std::abs(c.green() - c.blue()),
                                  std::abs(c.red() - c.blue())}) > 8;
        }
    EXPECT_EQ(coloured, 0);  // grey scale
    // A blank page would pass the grey check too, so there must be something printed.
    EXPECT_FALSE(test::inkBox(page).isEmpty());
    // The printer keeps its own settings for other windows.
    EXPECT_EQ(printer.colorMode(), QPrinter::Color);
    // Qt starts a HighResolution printer at 1200 dpi for PDF, and that value must be back after
    // printing.
    EXPECT_EQ(printer.resolution(), 1200);

    const QString overview = dir.filePath("overview.pdf");
    printer.setOutputFileName(overview);
    prompt.answerDialog(QDialog::Accepted);
    window->slotPrintData();
    const QString overviewText = test::run("pdftotext", {overview, "-"});
    EXPECT_TRUE(overviewText.contains("Gratweg Nord")) << overviewText.toStdString();
    // The decimal sign follows the default locale, for example 1,000 in German and 1.000 in
    // English.
    EXPECT_TRUE(overviewText.contains(QLocale().toString(1.0, 'f', 3)));  // the length in km

    // A print dialog cancelled writes nothing.
    const QString none = dir.filePath("none.pdf");
    printer.setOutputFileName(none);
    // The queued dialog answers are used up, so this print dialog counts as cancelled.
    window->slotPrintData();
    EXPECT_FALSE(QFile::exists(none));
}

}  // namespace
