/*
 * Checks that the installed outline source follows the state of the main database: nothing before
 * it is opened, then the corner points of the saved bundles.
 */
#include "tiles/BundleOutlines.h"

#include "app/mapservices/DunmereHelper.h"
#include "app/mapservices/LCRegistry.h"
#include "app/mapservices/LCTileBundle.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(BundleOutlines, TheInstalledSourceReadsTheMainDatabase) {
    installBundleOutlineSource();
    BundleOutlineSource* source = bundleOutlineSource();
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->hasMainDatabase());
    EXPECT_TRUE(source->bundleOutlines().empty());

    QTemporaryDir dir;
    ASSERT_TRUE(DunmereHelper::init(dir.path().toStdString()));
    auto* db = LCRegistry::instance().getMainDatabase();
    ASSERT_TRUE(LCTileBundle::save(db, LCTileBundle("Demo", {{50.0, 8.0}, {50.5, 8.0}, {50.5, 8.5}})));
    ASSERT_TRUE(LCTileBundle::save(db, LCTileBundle("Empty", {})));
    EXPECT_TRUE(source->hasMainDatabase());
    const auto outlines = source->bundleOutlines();
    // Two bundles are saved, but the one without points yields no outline.
    ASSERT_EQ(outlines.size(), 1u);
    ASSERT_EQ(outlines[0].size(), 3u);
    EXPECT_DOUBLE_EQ(outlines[0][1].latitude, 50.5);
    EXPECT_DOUBLE_EQ(outlines[0][2].longitude, 8.5);
    DunmereHelper::shutdown();
    // The source is global, so it is taken out again for the tests that follow.
    setBundleOutlineSource(nullptr);
}
