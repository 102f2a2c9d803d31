// The search panels in the main window on the demo product: the ribbon's
// place search opens the current panel's page, a shown result moves the 2D
// and the 3D view to it, a street or place taken from the popup is shown
// whole at a scale with street names and marked.
#include "gui/Search/WinSearchV5.h"

#include "gui/Widgets/GuiHelpers.h"
#include "gui/Views/CameraJumps.h"
#include "gui/Views/WGlidora.h"
#include "render/DispOpenGL.h"
#include "render/search/SearchMarkManager.h"
#include "tools/featuredb/FeatureDbBuilder.h"
#include "tests/gui/MainWindowTestSupport.h"
#include "tests/gui/SearchTestSupport.h"

#include <QTest>

#include <cmath>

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

// The cell level the vector layer loads for a 2D view: the first whose
// cells are no wider than the view's wider side, at most the finest.
int loadedLevel(const BBox2D& view) {
    const FeatureManager* features = FeatureManager::instance();
    const double root = features->bbox().width(), e = std::max(view.width(), view.height());
    int level = 1;
    while (root / std::pow(2.0, level) > e) ++level;
    return std::min(level, features->defaultLevel());
}

TEST_F(SearchPanelWindow, PopupChoiceShowsTheStreetOrPlaceWithStreetNames) {
    auto w = test::makeWindow();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    ASSERT_TRUE(test::useSearchTown());
    w->slot_orient_place_search();
    WinSearchV5* panel = w->searchV5();
    panel->refreshResultList();
    ASSERT_TRUE(w->is2DActive());
    SearchMarkManager* marks = SearchMarkManager::instance();
    WinFastSearchPopup* popup = panel->popup();

    // The Lindenallee's nodes in the town's OSM file.
    featuredb::OsmData data;
    QString error;
    ASSERT_TRUE(featuredb::readOsmFile(test::SearchTown::get().folder() + QLatin1Char('/') +
                                           QLatin1String(demo::kFeatureOsm),
                                       data, &error))
        << error.toStdString();
    const CoordManager* cm = CoordManager::instance();
    BBox2D street;
    for (const featuredb::OsmWay& way : data.ways) {
        const auto name = way.tags.find("name");
        if (name == way.tags.end() || name->second != "Lindenallee") continue;
        for (std::int64_t ref : way.nodes) {
            const featuredb::OsmNode& n = data.nodes.at(ref);
            street.add(cm->convertGeoTo2D(n.lon, n.lat, true));
        }
    }
    ASSERT_GT(street.width() + street.height(), 100.0);

    // One click on the suggestion takes it.
    panel->leStreetname->setFocus();
    QTest::keyClicks(panel->leStreetname, QStringLiteral("Lindena"));
    ASSERT_TRUE(test::waitFor([&] { return popup->isVisible() && popup->entryCount() > 0; }));
    QTest::mouseClick(popup->entry(0), Qt::LeftButton);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(panel->leStreetname->text(), QStringLiteral("Lindenallee"));
    EXPECT_FALSE(marks->streetMarks.empty());
    BBox2D shown = get2DViewRect();
    EXPECT_TRUE(shown.contains(street)) << shown.min.x << " " << shown.min.y << " " << shown.max.x << " "
                                        << shown.max.y;
    EXPECT_GE(loadedLevel(shown), FeatureManager::instance()->streetNameLevel());

    // Return in the place field takes the first suggestion: the place is
    // shown around its addresses and streets, with street names.
    panel->leCityName->setFocus();
    QTest::keyClicks(panel->leCityName, QStringLiteral("Klein"));
    ASSERT_TRUE(test::waitFor([&] { return popup->isVisible() && popup->entryCount() > 0; }));
    const QString first = popup->entry(0)->plainText();
    QTest::keyClick(panel->leCityName, Qt::Key_Return);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(panel->leCityName->text(), first);
    ASSERT_EQ(marks->placeMarks.size(), 1u);
    EXPECT_TRUE(marks->streetMarks.empty());
    const P2D place = cm->convertGeoTo2D(marks->placeMarks[0].longitude, marks->placeMarks[0].latitude, true);
    shown = get2DViewRect();
    EXPECT_TRUE(shown.contains(place));
    EXPECT_GE(loadedLevel(shown), FeatureManager::instance()->streetNameLevel());
    marks->clearPlaceMarks();
    marks->clearStreetMarks();
}

}  // namespace
