// The map print dialog's form and preview without OpenGL, and what the print
// windows paint besides the map: the attribution line, grey pictures and
// pictures scaled onto the page in chunks.

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>

#include "app/Prompt.h"
#include "gui/Printing/PrintPainting.h"
#include "gui/Printing/PrintPreviewLabels.h"
#include "gui/Printing/SharedPrinter.h"
#include "gui/Printing/WinPrintDialog.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/PdfCheck.h"

#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// A printer of the tests' own: A4 PDF at 300 dpi, portrait.
QPrinter& testPrinter() {
    static QPrinter* printer = [] {
        auto* p = new QPrinter(QPrinter::PrinterResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(QStringLiteral("/dev/null"));
        p->setResolution(300);
        p->setPageSize(QPageSize(QPageSize::A4));
        p->setPageMargins(QMarginsF(6, 6, 6, 6), QPageLayout::Millimeter);
        return p;
    }();
    return *printer;
}

class PrintDialogForm : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        sharedprinter::install(&testPrinter());
        testPrinter().setPageOrientation(QPageLayout::Portrait);
        dialog = WinPrintDialog::instance();
        dialog->resize(593, 652);
        // Shown, so that the preview has its size; the modal runs are answered.
        dialog->show();
    }
    void TearDown() override {
        dialog->hide();
        sharedprinter::install(nullptr);
    }
    QStringList scaleTexts() const {
        QStringList out;
        for (int i = 0; i < dialog->comboScale->count(); ++i) out << dialog->comboScale->itemText(i);
        return out;
    }
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button) {
        // The dialog reads positions 4 pixels left and up of the event's.
        const QPoint at = p + QPoint(4, 4);
        QMouseEvent e(type, QPointF(at), QPointF(at), button, button == Qt::NoButton ? Qt::NoButton : Qt::MouseButtons(button),
                      Qt::NoModifier);
        dialog->slotMouseMove(&e);
    }
    WinPrintDialog* dialog = nullptr;
    RecordingPrompt prompt;  // rejects the modal run: the tests drive the dialog
};

TEST_F(PrintDialogForm, MapModeOffersTheScalesThatFit) {
    const QImage picture(640, 480, QImage::Format_RGB32);
    dialog->openForMap(picture, true, BBox2D(P2D(500000, 5000000), P2D(504000, 5003000)));
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].kind, RecordingPrompt::DialogBox);
    EXPECT_TRUE(dialog->mapMode());
    EXPECT_TRUE(dialog->checkRatio->isChecked());
    EXPECT_FALSE(dialog->checkRatio->isEnabled());
    EXPECT_FALSE(dialog->groupScaling->isHidden());
    // A4 with 6 mm margins: 198 x 285 mm printable; 4 x 3 km
    // fits up to 1:25 000 (160 mm), not at 1:20 000 (200 mm).
    EXPECT_EQ(scaleTexts(), (QStringList{"- Keine Auswahl -", "1:  500 000", "1:  250 000", "1:  200 000",
                                         "1:  100 000", "1:   50 000", "1:   25 000"}));
    // New pictures are 256 mm wide, centred, then held on the page.
    EXPECT_LE(dialog->placement().width, dialog->printableWidth());
    const printlayout::Placement before = dialog->placement();
    dialog->comboScale->setCurrentIndex(6);
    dialog->slotSetScale(6);
    EXPECT_NEAR(dialog->placement().width, 160, 1e-9);
    EXPECT_NEAR(dialog->placement().height, 120, 1e-9);
    EXPECT_NEAR(dialog->placement().left, before.left, 1e-9);
    EXPECT_NEAR(dialog->placement().top, before.top, 1e-9);

    // Too large even at 1:500 000 (200 mm are 100 km): only "- Keine Auswahl -".
    dialog->openForMap(picture, true, BBox2D(P2D(0, 0), P2D(200000, 150000)));
    EXPECT_EQ(scaleTexts(), QStringList{"- Keine Auswahl -"});
}

TEST_F(PrintDialogForm, ImageModeHidesTheScales) {
    QImage picture(1000, 500, QImage::Format_RGB32);
    picture.fill(Qt::red);
    dialog->openForImage(picture, true);
    EXPECT_FALSE(dialog->mapMode());
    EXPECT_TRUE(dialog->groupScaling->isHidden());
    EXPECT_TRUE(dialog->extendButton->isHidden());
    EXPECT_TRUE(dialog->checkRatio->isEnabled());
    EXPECT_FALSE(dialog->checkRatio->isChecked());
    // 256 mm wide is clamped to the printable width; the height keeps int(256 x 0.5).
    EXPECT_NEAR(dialog->placement().height, 128, 1e-9);
    dialog->slotMax();
    EXPECT_NEAR(dialog->placement().width, dialog->printableWidth(), 1e-9);
    EXPECT_NEAR(dialog->placement().height, int(dialog->printableWidth() * 0.5), 1e-9);
    EXPECT_NEAR(dialog->placement().top, (dialog->printableHeight() - dialog->placement().height) / 2, 1e-9);
}

TEST_F(PrintDialogForm, ImageModePrintsThePictureWhereItIsPlaced) {
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) GTEST_SKIP() << "no poppler-utils";
    QTemporaryDir dir;
    const QString pdf = dir.filePath("picture.pdf");
    testPrinter().setOutputFileName(pdf);
    QImage picture(1600, 900, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    dialog->openForImage(picture, false);
    dialog->setPlacement({30, 40, 120, 67.5});
    dialog->refresh();
    const printlayout::Placement placed = dialog->placement();
    dialog->slotPrint();
    testPrinter().setOutputFileName(QStringLiteral("/dev/null"));
    ASSERT_EQ(test::pdfPages(pdf), 1);
    const QRect ink = test::inkBox(test::pdfPage(pdf, 1, 100, dir.filePath("page")));
    const double mm = 25.4 / 100;
    EXPECT_NEAR(ink.left() * mm, 6 + placed.left, 0.6);
    EXPECT_NEAR(ink.top() * mm, 6 + placed.top, 0.6);
    EXPECT_NEAR(ink.width() * mm, placed.width, 0.6);
    EXPECT_NEAR(ink.height() * mm, placed.height, 0.6);
}

TEST_F(PrintDialogForm, MouseMovesAndResizesThePicture) {
    const QImage picture(640, 480, QImage::Format_RGB32);
    dialog->openForMap(picture, true, BBox2D(P2D(0, 0), P2D(4000, 3000)));
    dialog->comboScale->setCurrentIndex(6);
    dialog->slotSetScale(6);
    dialog->slotCenter();
    const double a = dialog->previewScale();
    ASSERT_GT(a, 0.5);
    QRect r = dialog->pictureRect();
    const QPoint centre = r.center();
    // Moving: drag mode 1, offsets change by the pixels / A, the scale stays.
    mouse(QEvent::MouseMove, centre, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, centre, Qt::LeftButton);
    EXPECT_EQ(dialog->currentDragMode(), 1);
    const printlayout::Placement before = dialog->placement();
    mouse(QEvent::MouseMove, centre + QPoint(10, 5), Qt::NoButton);
    EXPECT_NEAR(dialog->placement().left, before.left + 10 / a, 1e-9);
    EXPECT_NEAR(dialog->placement().top, before.top + 5 / a, 1e-9);
    EXPECT_NEAR(dialog->placement().width, 160, 1e-9);
    mouse(QEvent::MouseButtonRelease, centre + QPoint(10, 5), Qt::LeftButton);
    EXPECT_EQ(dialog->currentDragMode(), 0);
    EXPECT_EQ(dialog->comboScale->currentIndex(), 6);

    // The right edge: mode 5; with the fixed ratio the height follows, the
    // picture stays centred vertically, and the scale choice is dropped.
    r = dialog->pictureRect();
    const QPoint edge(r.left() + (r.right() + 1 - r.left()), r.center().y());
    mouse(QEvent::MouseButtonPress, edge, Qt::LeftButton);
    EXPECT_EQ(dialog->currentDragMode(), 5);
    const printlayout::Placement wide = dialog->placement();
    mouse(QEvent::MouseMove, edge - QPoint(20, 0), Qt::NoButton);
    mouse(QEvent::MouseButtonRelease, edge - QPoint(20, 0), Qt::LeftButton);
    EXPECT_EQ(dialog->comboScale->currentIndex(), 0);
    const printlayout::Placement narrow = dialog->placement();
    EXPECT_NEAR(narrow.width, wide.width - 20 / a, 1e-9);
    EXPECT_NEAR(narrow.width / narrow.height, 4.0 / 3.0, 1e-9);
    EXPECT_NEAR(narrow.top + narrow.height / 2, wide.top + wide.height / 2, 1e-9);
}

TEST(PrintPainting, AttributionLine) {
    test::ensureApplication();
    QImage image(600, 120, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 0));
    const QImage blank = image;
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPointSize(12);
    painter.setFont(font);
    // Too narrow even at 5 points: nothing.
    EXPECT_FALSE(printpaint::drawAttributionLine(painter, 0, 100, 20, 3, QStringLiteral("© Kartendaten Glidora")));
    EXPECT_EQ(image, blank);
    EXPECT_TRUE(printpaint::drawAttributionLine(painter, 0, 100, 600, 3, QStringLiteral("© Kartendaten Glidora")));
    EXPECT_EQ(painter.font().pointSize(), 12);
    painter.end();
    // White text on a black halo, starting 10 pixels in, its baseline 20 pixels up.
    int white = 0, black = 0, leftOf = 0, below = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (c == blank.pixel(x, y)) continue;
            if (c == qRgb(255, 255, 255)) ++white;
            if (c == qRgb(0, 0, 0)) ++black;
            if (x < 9) ++leftOf;
            if (y > 100 - 19 + 8) ++below;  // descenders of 12 pt at 96 dpi stay within 8 pixels
        }
    EXPECT_GT(white, 50);
    EXPECT_GT(black, 50);
    EXPECT_EQ(leftOf, 0);
    EXPECT_EQ(below, 0);
}

TEST(PrintPainting, GreyPictures) {
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(200, 100, 50, 128));
    image.setPixel(1, 0, qRgba(0, 0, 255, 255));
    printpaint::toGreyImage(image);
    // qGray: (11 r + 16 g + 5 b) / 32.
    EXPECT_EQ(image.pixel(0, 0), qRgba(126, 126, 126, 255));
    EXPECT_EQ(image.pixel(1, 0), qRgba(39, 39, 39, 255));
}

TEST(PrintPainting, ChunkedScalingMatchesOneScaling) {
    test::ensureApplication();
    QImage source(700, 500, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) source.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) / 5 % 256));
    struct Case {
        int w, h;
    } cases[] = {{2100, 1500}, {300, 200}, {1400, 1700}};
    for (const Case& c : cases) {
        QImage page(c.w + 40, c.h + 40, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        ASSERT_TRUE(printpaint::drawImageByTiles(painter, source, 20, 30, c.w, c.h, nullptr));
        painter.end();
        const QImage whole = source.scaled(c.w, c.h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Chunks meet without gaps: every pixel of the target is painted and
        // close to the picture scaled in one piece.
        long long far = 0;
        for (int y = 0; y < c.h; y += 3)
            for (int x = 0; x < c.w; x += 3) {
                const QRgb a = page.pixel(x + 20, y + 30), b = whole.pixel(x, y);
                if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 24)
                    ++far;
            }
        EXPECT_LT(far, (c.w / 3) * (c.h / 3) / 50) << c.w << " x " << c.h;
        EXPECT_EQ(page.pixel(19, 29), qRgb(255, 255, 255));
        EXPECT_EQ(page.pixel(20 + c.w, 30 + c.h), qRgb(255, 255, 255));
    }
    // A cancel stops the drawing.
    QProgressDialog progress;
    progress.cancel();
    QImage page(2200, 1600, QImage::Format_RGB32);
    QPainter painter(&page);
    EXPECT_FALSE(printpaint::drawImageByTiles(painter, source, 0, 0, 2100, 1500, &progress));
}

}  // namespace
