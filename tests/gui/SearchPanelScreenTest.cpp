// Pictures of the search panels on the demo town, compared with their
// references (at most 1% of the pixels off by more than 16 in a channel):
// the V5 panel with place results and its open popup, and the V2 panel with
// place results. The pictures are saved beside the test; GLIDORA_WRITE_REFERENCES
// writes the references anew.
#include "gui/Search/WinSearchV2.h"
#include "gui/Search/WinSearchV5.h"

#include "app/UserDatabase.h"
#include "tests/gui/SearchTestSupport.h"
#include "tests/support/TempHome.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kTolerance = 16;
constexpr double kShare = 0.01;

class SearchPanelScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::useOwnUserDatabase(); }
    void SetUp() override { ASSERT_TRUE(test::useSearchTown()); }
};

TEST_F(SearchPanelScreen, V5WithResultsAndItsPopup) {
    WinSearchV5 panel;
    panel.setFixedSize(298, 500);
    panel.move(20, 20);
    panel.show();
    panel.leCityName->setText(QStringLiteral("Glidorf"));
    panel.popup()->hide();
    panel.slotSearchHouse();
    ASSERT_TRUE(test::waitFor([&] { return !panel.isSearching(); }));
    panel.leCityName->setFocus();
    panel.leCityName->clear();
    QTest::keyClicks(panel.leCityName, QStringLiteral("Glid"));
    WinFastSearchPopup* popup = panel.popup();
    ASSERT_TRUE(test::waitFor([&] { return popup->isVisible() && popup->entryCount() == 4; }));
    QCoreApplication::processEvents();
    EXPECT_LE(
        test::differingFromReference(panel.grab().toImage(), QStringLiteral("search_v5.png"), kTolerance),
        kShare);
    EXPECT_LE(test::differingFromReference(popup->grab().toImage(), QStringLiteral("search_v5_popup.png"),
                                           kTolerance),
              kShare);
}

TEST_F(SearchPanelScreen, V2WithResults) {
    WinSearchV2 panel;
    panel.setFixedSize(280, 500);
    panel.show();
    panel.leSearchText->setText(QStringLiteral("Glid"));
    panel.cbSearchIn->setCurrentIndex(0);
    panel.slotSearchCity();
    ASSERT_TRUE(test::waitFor([&] { return !panel.isBusy() && panel.pbSearchCity->isEnabled(); }));
    QCoreApplication::processEvents();
    EXPECT_LE(
        test::differingFromReference(panel.grab().toImage(), QStringLiteral("search_v2.png"), kTolerance),
        kShare);
}

}  // namespace
