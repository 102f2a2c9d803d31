// Every icon the route page and the POI category trees ask for is found in
// a product's data: the demo town's and the features built from the
// Copenhagen extract (Data (c) OpenStreetMap contributors, ODbL 1.0; skipped
// where it is missing).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <functional>

#include "features/OsmItem.h"
#include "gui/Features/WinOsmTour.h"
#include "gui/Search/SearchPanelSupport.h"
#include "tests/gui/SearchTestSupport.h"
#include "tests/support/CopenhagenExtract.h"
#include "tools/featuredb/FeatureDbBuilder.h"

namespace {

// The texts of the items below `root` (itself included) whose icon shows
// nothing.
QStringList itemsWithoutIcon(const QTreeWidgetItem* root) {
    QStringList out;
    // A named std::function lets the lambda call itself; it holds `out` by reference, so the list
    // fills in tree order, parents before children.
    std::function<void(const QTreeWidgetItem*)> walk = [&](const QTreeWidgetItem* item) {
        // The check asks for a pixmap because a QIcon made from the name of a missing file is not
        // null itself; only the picture it yields is.
        if (item->icon(0).pixmap(16, 16).isNull()) out << item->text(0);
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
    };
    walk(root);
    return out;
}

QStringList treeItemsWithoutIcon(const QTreeWidget& tree) {
    QStringList out;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) out << itemsWithoutIcon(tree.topLevelItem(i));
    return out;
}

// Counts the top-level items as well as everything below them.
int itemCount(const QTreeWidget& tree) {
    int n = 0;
    std::function<void(const QTreeWidgetItem*)> walk = [&](const QTreeWidgetItem* item) {
        ++n;
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i) walk(tree.topLevelItem(i));
    return n;
}

// An ASSERT in here ends only this function, so the calling test still goes on to its next line.
void expectEveryIconFound(const QString& folder, int minRoutes) {
    ASSERT_TRUE(test::useFeatureFolder(folder)) << folder.toStdString();
    {
        WinOsmTour page;
        ASSERT_TRUE(page.data()->ready);
        const QTreeWidget& tree = *page.data()->tree;
        // The two roots and their six categories show their icons; the
        // routes below them show theirs in the search's result list.
        QStringList categories, routes;
        int routeCount = 0;
        // The counts here and for the children are asserted, since topLevelItem() and child()
        // return null past the end and the loops dereference them.
        ASSERT_EQ(tree.topLevelItemCount(), 2);
        for (int i = 0; i < 2; ++i) {
            const QTreeWidgetItem* root = tree.topLevelItem(i);
            if (root->icon(0).pixmap(16, 16).isNull()) categories << root->text(0);
            ASSERT_EQ(root->childCount(), 3);
            for (int j = 0; j < 3; ++j) {
                const QTreeWidgetItem* category = root->child(j);
                if (category->icon(0).pixmap(16, 16).isNull()) categories << category->text(0);
                // routeCount runs on across all six categories, while k restarts in each.
                for (int k = 0; k < category->childCount(); ++k, ++routeCount) {
                    // The cast is unchecked: it relies on a category's children all being OsmItem.
                    // The icon comes from the item's own icon(), not from the tree column.
                    const auto* route = static_cast<const OsmItem*>(category->child(k));
                    if (route->icon().pixmap(16, 16).isNull()) routes << route->text(0);
                }
            }
        }
        // Comparing with an empty list makes a failure print the names of the items concerned.
        EXPECT_EQ(categories, QStringList()) << folder.toStdString();
        EXPECT_EQ(routes, QStringList()) << folder.toStdString();
        // Without a minimum, a page with no routes would pass the icon check; a minimum of 0
        // allows just that.
        EXPECT_GE(routeCount, minRoutes);
    }
    QTreeWidget categories;
    ASSERT_TRUE(searchpanel::fillCategoryTree(&categories, false, QStringLiteral("POI")));
    // A tree of three items or fewer fails here, so a nearly empty one can't pass the icon check
    // below.
    EXPECT_GT(itemCount(categories), 3);
    EXPECT_EQ(treeItemsWithoutIcon(categories), QStringList()) << folder.toStdString();
}

TEST(ProductIcons, RoutePageAndCategoryTreesFindEveryIconOfTheDemoTown) {
    test::SearchTown& town = test::SearchTown::get();
    ASSERT_TRUE(town.error.isEmpty()) << town.error.toStdString();
    expectEveryIconFound(town.folder(), 1);
    // The manager is shared between tests, so the folder set by the helper is taken back.
    FeatureManager::instance()->setDataFolder(QString());
}

TEST(ProductIcons, RoutePageAndCategoryTreesFindEveryIconOfCopenhagen) {
    const QString extract = test::copenhagenExtract();
    if (!QFile::exists(extract)) GTEST_SKIP() << "no extract at " << extract.toStdString();
    featuredb::OsmData data;
    featuredb::BuildOptions build;
    QString error;
    ASSERT_TRUE(featuredb::readOsmFile(extract, data, &error)) << error.toStdString();
    // Fills in the build's coordinate system and zone from the data, so it has to come before
    // buildFeatures().
    ASSERT_TRUE(featuredb::gridForData(data, build.coordSystem, build.zone, &error)) << error.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(featuredb::buildFeatures(data, dir.path(), build, &error)) << error.toStdString();
    expectEveryIconFound(dir.path(), 0);
    // Reset while `dir` still exists; its destructor deletes the folder at the end of the test.
    FeatureManager::instance()->setDataFolder(QString());
}

}  // namespace
