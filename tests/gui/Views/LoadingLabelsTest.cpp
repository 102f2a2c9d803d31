// The status bar of a map window at start: "Lade Daten" and "Detaildaten
// fehlen" beside each other and beside the status message, each text whole,
// however narrow the window (its picture is kept with GLIDORA_KEEP_PICTURES).

#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTest>

#include "gui/Views/LoadingLabels.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/TestData.h"

namespace {

// The pixel columns of `image` in which some pixel is darker than the
// background: where text is drawn.
std::vector<bool> inkColumns(const QImage& image) {
    std::vector<bool> ink(std::size_t(image.width()), false);
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height() && !ink[std::size_t(x)]; ++y)
            ink[std::size_t(x)] = qGray(image.pixel(x, y)) < 128;
    return ink;
}

TEST(LoadingLabels, TextsStandWholeBesideEachOtherAtStart) {
    test::ensureApplication();
    for (const int width : {770, 520, 330}) {
        SCOPED_TRACE(width);
        QMainWindow window;
        window.resize(width, 200);
        QStatusBar* bar = window.statusBar();
        LoadingLabels labels("Win2D");
        // As the 2D window starts: both blank, then both shown at once.
        labels.update(bar, true, false, false);
        const QString message = QStringLiteral("    Kartenbasis: GK 3");
        bar->showMessage(message);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        labels.update(bar, true, true, true);
        bar->showMessage(message);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        QLabel* loading = labels.loadingLabel();
        QLabel* missing = labels.missingLabel();
        ASSERT_NE(loading, nullptr);
        ASSERT_NE(missing, nullptr);
        EXPECT_EQ(loading->text(), QStringLiteral("Lade Daten"));
        EXPECT_EQ(missing->text(), QStringLiteral("Detaildaten fehlen"));
        const QRect a = loading->geometry(), b = missing->geometry();
        EXPECT_FALSE(a.intersects(b)) << a.x() << "+" << a.width() << " " << b.x() << "+" << b.width();
        for (const QLabel* l : {loading, missing})
            EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << l->text().toStdString();
        EXPECT_LE(a.right(), bar->width());
        EXPECT_LE(b.right(), bar->width());

        // The picture: the two texts drawn whole inside their own labels,
        // with background between them.
        const QImage picture = bar->grab().toImage();
        if (test::keepPictures())
            picture.save(QString::fromStdString(test::keptPath("status-bar-" + std::to_string(width) + ".png")));
        const std::vector<bool> ink = inkColumns(picture);
        auto inkedIn = [&](int from, int to) {
            int n = 0;
            for (int x = std::max(from, 0); x <= to && x < int(ink.size()); ++x) n += ink[std::size_t(x)] ? 1 : 0;
            return n;
        };
        for (const QLabel* l : {loading, missing}) {
            const QRect r = l->geometry();
            const int text = l->fontMetrics().horizontalAdvance(l->text());
            const int left = r.left() + (r.width() - text) / 2;
            EXPECT_GT(inkedIn(left, left + text), text / 3) << l->text().toStdString();
            // Blank margins left and right of the text, inside the label.
            EXPECT_EQ(inkedIn(r.left() + 1, left - 2), 0) << l->text().toStdString();
            EXPECT_EQ(inkedIn(left + text + 2, r.right() - 1), 0) << l->text().toStdString();
        }
    }
}

}  // namespace
