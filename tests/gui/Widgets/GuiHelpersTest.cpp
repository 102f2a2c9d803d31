/*
 * Pins down the shared widget helpers, one behaviour per test: the wait cursor, file extensions,
 * coordinate texts, raw bytes turned into images, stamped text, and the signals of EnhWidget. The
 * tests that touch cursors, pixmaps or widgets call test::ensureApplication() first, while the
 * text tests do without. The override cursor belongs to the whole application, so its test starts
 * from none and ends with none.
 */
#include "gui/Widgets/EnhDialog.h"
#include "gui/Widgets/GuiHelpers.h"
#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QKeyEvent>
#include <QSignalSpy>

namespace {

TEST(WaitCursor, IsAFlagNotACount) {
    test::ensureApplication();
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    // Without a preceding set, unset leaves someone else's override alone.
    QApplication::setOverrideCursor(Qt::CrossCursor);
    unsetWaitCursor();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    // Takes the test's own cross cursor off again, so the checks below see only what the helpers
    // set.
    QApplication::restoreOverrideCursor();

    setWaitCursor();
    // Qt stacks override cursors, so a second push would need a second restore. One unset below
    // must already clear the cursor.
    setWaitCursor();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    unsetWaitCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    unsetWaitCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(EnsureFileExtension, ComparesTheEndWithoutCase) {
    // The path keeps its own spelling when the ending matches (.VXT). Only the very end counts, so
    // .vxt.bak gets another .vxt.
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"C:/Touren/Harz.VXT", "C:/Touren/Harz.VXT"},
        {"C:/Touren/Harz", "C:/Touren/Harz.vxt"},
        {"C:/Touren/Harz.vxt.bak", "C:/Touren/Harz.vxt.bak.vxt"},
        {"", ".vxt"},
    };
    for (const auto& c : cases) {
        // The helper changes the string in place, so each case works on a fresh copy.
        QString path = QString::fromUtf8(c.path);
        ensureFileExtension(path, ".vxt");
        EXPECT_EQ(path, QString::fromUtf8(c.expected)) << c.path;
    }
}

TEST(CoordinateTexts, AnglesAsFlooredDegreesMinutesSeconds) {
    EXPECT_EQ(formatDegreesMinutesSeconds(7.5), QString::fromUtf8("7°30'0''"));
    // The added 1e-9 degrees keeps a rounding error in the sum from falling just below 30 seconds,
    // which flooring would show as 29''.
    EXPECT_EQ(formatDegreesMinutesSeconds(51.0 + 15.0 / 60 + 30.0 / 3600 + 1e-9),
              QString::fromUtf8("51°15'30''"));
    QString a, b;
    // Metric values are cut, not rounded: 3512345.9 gives 3512345.
    formatCoordinateTexts(a, b, 3512345.9, 5712345.2, 1, 3);
    EXPECT_EQ(a, "3512345");
    EXPECT_EQ(b, "5712345");
}

TEST(RgbBuffer, PixelsComeFromTheirBytesAndShortBuffersAreRefused) {
    test::ensureApplication();
    // Two by two pixels, four bytes each (the fourth is ignored).
    const unsigned char data[] = {255, 0, 0, 9, 0, 255, 0, 9, 0, 0, 255, 9, 10, 20, 30, 9};
    const QImage image = rgbBufferToImage(data, sizeof data, 2, 2, 4);
    ASSERT_EQ(image.size(), QSize(2, 2));
    EXPECT_EQ(image.pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(image.pixel(1, 0), qRgba(0, 255, 0, 255));
    EXPECT_EQ(image.pixel(0, 1), qRgba(0, 0, 255, 255));
    EXPECT_EQ(image.pixel(1, 1), qRgba(10, 20, 30, 255));
    // 2 x 2 pixels of 4 bytes need 16 bytes; 15 must give a null image.
    EXPECT_TRUE(rgbBufferToImage(data, sizeof data - 1, 2, 2, 4).isNull());
    // The buffer is long enough here, but two bytes cannot hold red, green and blue.
    EXPECT_TRUE(rgbBufferToImage(data, sizeof data, 2, 2, 2).isNull());
}

TEST(AttributionStamp, EmptyTextLeavesThePicture) {
    test::ensureApplication();
    QPixmap picture(40, 30);
    picture.fill(Qt::darkGreen);
    EXPECT_EQ(renderTextPixmap(picture, QString()).toImage(), picture.toImage());
    const QImage stamped = renderTextPixmap(picture, "© Glidora").toImage();
    EXPECT_NE(stamped, picture.toImage());
    EXPECT_EQ(stamped.pixelColor(39, 0), QColor(Qt::darkGreen));  // top right untouched
}

// Records the key presses that reach it.
class KeyParent : public QWidget {
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

TEST(EnhWidget, KeyReachesSignalAndParentHideIsReportedUnlessMinimised) {
    test::ensureApplication();
    KeyParent parent;
    auto* child = new EnhWidget(&parent);
    QSignalSpy keys(child, &EnhWidget::sigKeyEvent);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(child, &press);
    EXPECT_EQ(keys.count(), 1);
    // The child reports the key and still lets it through to its parent.
    EXPECT_EQ(parent.keys, 1);

    EnhWidget window;
    QSignalSpy hides(&window, &EnhWidget::sigWidgetHide);
    QSignalSpy resizes(&window, &EnhWidget::sigWidgetResize);
    window.show();
    window.resize(120, 80);
    window.hide();
    EXPECT_EQ(hides.count(), 1);
    // The number of resize events may vary by platform, so only the last size is checked.
    ASSERT_GE(resizes.count(), 1);
    EXPECT_EQ(resizes.last().at(0).toSize(), QSize(120, 80));
    window.setWindowState(Qt::WindowMinimized);
    // The window is already hidden, so another hide() would send nothing. The event is sent by
    // hand, and the count must stay at 1.
    QHideEvent hide;
    QApplication::sendEvent(&window, &hide);
    EXPECT_EQ(hides.count(), 1);
}

}  // namespace
