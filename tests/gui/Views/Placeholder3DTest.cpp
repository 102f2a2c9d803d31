// The 3D placeholder page: closing reports "hidden" twice; the maker's page
// opens through the desktop (a recording handler stands in for the browser).
#include "gui/Views/Win3DDummy.h"
#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QDesktopServices>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace {

// Mouse clicks drive the page, and the effects are recorded outside it: a QSignalSpy collects
// visibilityChanged, and UrlRecorder collects the addresses QDesktopServices passes to it. The
// handler is found by its slot name "open", which is why the class needs Q_OBJECT and the moc
// include at the end.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

TEST(Placeholder3DPage, CloseHidesAndReportsFalseTwice) {
    test::ensureApplication();
    Win3DDummy page;
    QSignalSpy visibility(&page, &Win3DDummy::visibilityChanged);
    page.show();
    ASSERT_EQ(visibility.count(), 1);
    EXPECT_TRUE(visibility.at(0).at(0).toBool());
    QTest::mouseClick(page.pushButtonClose, Qt::LeftButton);
    EXPECT_FALSE(page.isVisible());
    // One entry came from show(), so the click added two.
    ASSERT_EQ(visibility.count(), 3);
    EXPECT_FALSE(visibility.at(1).at(0).toBool());
    EXPECT_FALSE(visibility.at(2).at(0).toBool());
    EXPECT_EQ(page.size(), QSize(800, 600));
}

TEST(Placeholder3DPage, MakerButtonOpensTheHomePage) {
    test::ensureApplication();
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    Win3DDummy page;
    QTest::mouseClick(page.pushButtonLumicarta, Qt::LeftButton);
    // The registration is application-wide and points at a local object, so it is removed before a
    // failing ASSERT can leave the test.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(recorder.urls.first(), QUrl(Win3DDummy::homePage()));
    EXPECT_EQ(recorder.urls.first().scheme(), "https");
}

}  // namespace

#include "Placeholder3DTest.moc"
