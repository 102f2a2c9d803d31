// The search panels in the main window on the demo product: the ribbon's
// place search opens the current panel's page, a shown result moves the 2D
// and the 3D view to it.
#include "gui/Search/WinSearchV5.h"

#include "gui/Widgets/GuiHelpers.h"
#include "gui/Views/WGlidora.h"
#include "render/DispOpenGL.h"
#include "tests/gui/MainWindowTestSupport.h"
#include "tests/gui/SearchTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class SearchPanelWindow : public test::MainWindowTest {};

TEST_F(SearchPanelWindow, PlaceSearchOpensThePanelAndShowsResultsInBothViews) {
    auto w = test::makeWindow();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    ASSERT_EQ(Product::current()->getSearchVersion(), 5);
    w->slot_orient_place_search();
    EXPECT_EQ(w->toolBox->currentWidget(), w->page_SuchenV5);
    EXPECT_EQ(w->toolBox->indexOf(w->page_Suchen), -1);

    ASSERT_TRUE(test::useSearchTown());
    WinSearchV5* panel = w->searchV5();
    panel->refreshResultList();
    panel->leCityName->setText(QStringLiteral("Kleinöd"));
    panel->popup()->hide();
    panel->slotSearchHouse();
    ASSERT_TRUE(test::waitFor([&] { return !panel->isSearching(); }));
    ASSERT_EQ(panel->lvSearchResult->topLevelItemCount(), 1);
    const auto* row = static_cast<TreeWidgetItemSearchResultV5*>(panel->lvSearchResult->topLevelItem(0));
    const CoordManager* cm = CoordManager::instance();

    ASSERT_TRUE(w->is2DActive());
    panel->slotResultDoubleClicked(panel->lvSearchResult->topLevelItem(0), 0);
    const P2D map = cm->convertGeoTo2D(row->x, row->y, true);
    const BBox2D shown = get2DViewRect();
    EXPECT_NEAR((shown.min.x + shown.max.x) / 2, map.x, 50.0);
    EXPECT_NEAR((shown.min.y + shown.max.y) / 2, map.y, 50.0);

    w->slot3D(true);
    ASSERT_TRUE(w->is3DActive());
    panel->slotResultDoubleClicked(panel->lvSearchResult->topLevelItem(0), 0);
    const P2D scene = cm->convertGeoTo3D(row->x, row->y);
    ASSERT_NE(WGlidora::display3D(), nullptr);
    const P3D eye = WGlidora::display3D()->camera.EyePos;
    // The camera looks at the place from 500 units south and 750 above.
    EXPECT_NEAR(eye.x, scene.x, 1.0);
    EXPECT_NEAR(eye.y, scene.y - 500.0, 1.0);
    EXPECT_NEAR(eye.z, w->convertGKtoGL(map).z + 750.0, 1.0);
    w->slot2D(true);
}

}  // namespace
