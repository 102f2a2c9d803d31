// The layer choosers. Vector layers: the tree from the feature data's
// category list, the VECTORSETTINGS text both ways, and what reaches the
// feature layer (the program's feature manager on a small feature product). Map layers: the list from the map
// catalogue (a tile service of the test's own), the first second with every layer off,
// the stored state after it, check marks and the drag that reorders.
#include "gui/TiravelGUI/WinMaplayer.h"
#include "gui/TiravelGUI/WinVectorSelector.h"
#include "tests/gui/GuiTestSupport.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "app/ConfigManager.h"
#include "features/Feature.h"
#include "features/FeatureManager.h"
#include "UtilsLib/SQLiteConnection.h"
#include "tests/support/TestData.h"
#include "app/Product.h"
#include "app/mapservices/MapTileService.h"

#include <gtest/gtest.h>
#include <QListWidget>
#include <QSignalSpy>
#include <QTreeWidgetItemIterator>

#include <QDir>

#include <algorithm>
#include <set>
#include <map>

namespace {

// ------------------------------------------------------------ vector layers

void writeFeatureConfig(const std::string& folder, const std::string& text) {
    QDir().mkpath(QString::fromStdString(folder + "/features"));
    test::writeFile(folder + "/features/features.cfg", text);
}

// A feature product with two categories of points of interest, made the
// program's feature data for a test.
class FeatureProduct {
public:
    FeatureProduct() {
        writeFeatureConfig(dir.path(), "BBOX\n0 0 1000 1000\n");
        FeatureManager builder(false);
        builder.createDatabase(QString::fromStdString(dir.path() + "/Features/FeatureData.dbc"));
        builder.connection()->execute(
            "INSERT INTO POICategory VALUES (1, 1, 0, 'Gastronomie', 'essen.png'), (2, 1, 101, 'Restaurant', "
            "'restaurant.png'), (3, 1, 102, 'Caf\xE9', 'cafe.png'), (4, 2, 0, 'Unterkunft', 'bett.png'), "
            "(5, 2, 201, 'Hotel', 'hotel.png')");
        builder.closeDatabase();
    }
    test::TempDir dir;
};

// Switches the program's feature data to a folder (a product switch).
void useFeatureData(const std::string& folder) {
    FeatureManager::instance()->setDataFolder(QString::fromStdString(folder));
    FeatureManager::instance()->reload();
}

class ChoosersVector : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        ConfigManager::instance()->setDefaults();
        useFeatureData(product.dir.path());
        GeoObjectManager::instance()->redraw2D = false;
    }
    void TearDown() override { useFeatureData(empty.path()); }

    static std::vector<int> streetIdsInOrder(const WinVectorSelector& w) {
        std::vector<int> ids;
        for (QTreeWidgetItemIterator it(w.twSelectorList); *it; ++it) {
            auto* item = static_cast<TreeWidgetItemVectorElement*>(*it);
            if (item->kind == TreeWidgetItemVectorElement::StreetType) ids.push_back(item->id);
        }
        return ids;
    }
    // Whether the feature layer draws streets of the type.
    static bool streetShown(int type) {
        FeatureHighway street;
        street.setType(type);
        return FeatureManager::instance()->isFeatureVisible(&street);
    }
    static bool poiShown(int subType) { return FeatureManager::instance()->isPOITypeVisible(subType); }

    FeatureProduct product;
    test::TempDir empty;
};

TEST_F(ChoosersVector, WithoutFeatureDataTheTreeIsEmptyAndTextsChangeNothing) {
    useFeatureData(empty.path());
    WinVectorSelector w;
    EXPECT_EQ(w.twSelectorList->topLevelItemCount(), 0);
    for (const char* text : {"", "101;2,3;1;0;", "101;2;1"}) w.updateTree(QString::fromLatin1(text));
    EXPECT_EQ(w.settingsText(), ";;0;0;");
    EXPECT_EQ(ConfigManager::instance()->getVectorSettings(), "") << "nothing stored";
}

TEST_F(ChoosersVector, TreeOrderAndKinds) {
    WinVectorSelector w;
    QStringList groups;
    for (int i = 0; i < w.twSelectorList->topLevelItemCount(); ++i)
        groups << w.twSelectorList->topLevelItem(i)->text(0);
    EXPECT_EQ(groups, QStringList({"Wanderwege / -touren (OSM)", "Radtouren / -wege (OSM)",
                                   "TAVO-Radwegenetze", "Straßen", "POI", "Textschilder"}));
    EXPECT_EQ(streetIdsInOrder(w),
              std::vector<int>({16, 15, 14, 19, 18, 17, 9, 11, 12, 2, 1, 3, 4, 5, 10, 13, 6}));
    QTreeWidgetItem* poi = w.group("POI");
    ASSERT_EQ(poi->childCount(), 2);
    EXPECT_EQ(poi->child(0)->text(0), "Gastronomie");
    EXPECT_EQ(poi->child(0)->child(1)->text(0), "Café");
    EXPECT_EQ(static_cast<TreeWidgetItemVectorElement*>(poi->child(0)->child(1))->id, 102);
    EXPECT_EQ(static_cast<TreeWidgetItemVectorElement*>(poi->child(1))->kind,
              TreeWidgetItemVectorElement::Group);
    for (int id : {101, 102, 201}) EXPECT_FALSE(poiShown(id)) << "building reports nothing";
    for (int id : streetIdsInOrder(w)) EXPECT_FALSE(streetShown(id)) << id;
}

TEST_F(ChoosersVector, CheckingTheStreetGroupStoresItsIdsInTreeOrder) {
    WinVectorSelector w;
    w.group("Straßen")->setCheckState(0, Qt::Checked);
    EXPECT_EQ(ConfigManager::instance()->getVectorSettings(), ";2,1,3,4,5,10,13,6;0;0;");
    EXPECT_TRUE(ConfigManager::instance()->isChanged());
    EXPECT_TRUE(GeoObjectManager::instance()->redraw2D);
    for (int id : streetIdsInOrder(w))
        EXPECT_EQ(streetShown(id), (std::set<int>{2, 1, 3, 4, 5, 10, 13, 6}.count(id) == 1)) << id;
    w.group("Textschilder")->child(0)->setCheckState(0, Qt::Checked);  // city names
    EXPECT_EQ(ConfigManager::instance()->getVectorSettings(), ";2,1,3,4,5,10,13,6;1;0;");
    EXPECT_TRUE(FeatureManager::instance()->cityNamesVisible());
    EXPECT_EQ(w.group("Textschilder")->checkState(0), Qt::PartiallyChecked);
}

TEST_F(ChoosersVector, SettingsTextSetsTheMarksWithoutStoringIt) {
    struct Case {
        const char* text;
        const char* expected;  // the text the marks give back
    };
    const Case cases[] = {
        {"101,201;2,3;1;0;", "101,201;2,3;1;0;"},
        {";;0;1;", ";;0;1;"},
        {"201, 999;16;0;0", "201;16;0;0;"},  // unknown ids and blanks pass
        {"101;x,19;1;1;", "101;19;1;1;"},
        {"101;2;1", "101;19;1;1;"},  // fewer than four fields: the marks stay
    };
    WinVectorSelector w;
    for (const Case& c : cases) {
        ConfigManager::instance()->setVectorSettings(QStringLiteral("stored"));
        w.updateTree(QString::fromLatin1(c.text));
        EXPECT_EQ(w.settingsText(), QString::fromLatin1(c.expected)) << c.text;
        EXPECT_EQ(ConfigManager::instance()->getVectorSettings(), "stored") << c.text;
    }
    // The marks reached the feature layer all the same (the last text that
    // had four fields).
    EXPECT_TRUE(poiShown(101));
    EXPECT_FALSE(poiShown(201));
    EXPECT_TRUE(streetShown(19));
    EXPECT_FALSE(streetShown(16));
    EXPECT_TRUE(FeatureManager::instance()->cityNamesVisible());
    EXPECT_TRUE(FeatureManager::instance()->streetNamesVisible());
}

TEST_F(ChoosersVector, ProductSwitchRebuildsAndAppliesTheStoredState) {
    WinVectorSelector w;
    ConfigManager::instance()->setVectorSettings(QStringLiteral("102;3;0;1;"));
    // States the stored text turns off.
    FeatureManager* features = FeatureManager::instance();
    features->setPOITypeVisible(101, true);
    features->setStreetTypeVisible(2, true);
    features->setCityNamesVisible(true);
    GeoObjectManager::instance()->redraw2D = false;
    w.slotSwitchProduct();
    EXPECT_EQ(w.settingsText(), "102;3;0;1;");
    // Every item's state went to the feature layer, on or off.
    for (int id : streetIdsInOrder(w)) EXPECT_EQ(streetShown(id), id == 3) << id;
    EXPECT_TRUE(poiShown(102));
    EXPECT_FALSE(poiShown(101));
    EXPECT_FALSE(poiShown(201));
    EXPECT_TRUE(features->streetNamesVisible());
    EXPECT_FALSE(features->cityNamesVisible());
    EXPECT_TRUE(GeoObjectManager::instance()->redraw2D);
}

// --------------------------------------------------------------- map layers

// The 2D tile service of the product, with maps of the given titles.
class TestTileService {
public:
    struct Map {
        const char* title;
        bool unlisted;
    };
    explicit TestTileService(std::initializer_list<Map> maps) { reset(maps); }
    ~TestTileService() { MapTileServiceManager::instance().removeService(kService); }
    TestTileService(const TestTileService&) = delete;
    TestTileService& operator=(const TestTileService&) = delete;

    // A new service in its place (as after a product switch).
    void reset(std::initializer_list<Map> maps) {
        service_ = std::make_shared<MapTileService>();
        for (const Map& m : maps) {
            Maptype t;
            t.setKey(std::string("key") + m.title);
            t.setTitle(m.title);
            t.setListed(!m.unlisted);
            service_->addMap(t);
        }
        MapTileServiceManager::instance().removeService(kService);
        EXPECT_TRUE(MapTileServiceManager::instance().registerService(kService, service_));
    }
    QStringList order() const {
        QStringList titles;
        for (const auto& map : service_->getMaps()) titles << QString::fromStdString(map->getTitle());
        return titles;
    }
    bool visible(const char* title) const {
        const auto map = service_->getMapByName(title);
        return map && map->isVisible();
    }

private:
    static constexpr const char* kService = Product::kMapService2D;
    std::shared_ptr<MapTileService> service_;
};

class ChoosersMapLayers : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        ConfigManager::instance()->setDefaults();
        // "Grenzen" is kept out of the list; "Luftbild" was unchecked.
        catalog = std::make_unique<TestTileService>(std::initializer_list<TestTileService::Map>{
            {"Topokarte", false}, {"Grenzen", true}, {"Luftbild", false}, {"Wanderkarte", false}});
        ConfigManager::instance()->addUncheckedMapLayer("Luftbild");
        ConfigManager::instance()->setMapLayers({"Wanderkarte", "Topokarte"});
    }
    void TearDown() override { catalog.reset(); }

    static QStringList checkedTitles(const WinMaplayer& w) {
        QStringList titles;
        for (int i = 0; i < w.listWidget->count(); ++i)
            if (w.listWidget->item(i)->checkState() == Qt::Checked) titles << w.listWidget->item(i)->text();
        return titles;
    }

    std::unique_ptr<TestTileService> catalog;
};

TEST_F(ChoosersMapLayers, AllOffForTheFirstSecondThenTheStoredState) {
    WinMaplayer w;
    EXPECT_EQ(catalog->order(), QStringList({"Wanderkarte", "Topokarte", "Grenzen", "Luftbild"}));
    EXPECT_EQ(w.layerTitles(), QStringList({"Wanderkarte", "Topokarte", "Luftbild"}));
    EXPECT_TRUE(checkedTitles(w).isEmpty());
    for (const char* t : {"Wanderkarte", "Topokarte", "Luftbild"}) EXPECT_FALSE(catalog->visible(t)) << t;
    EXPECT_TRUE(catalog->visible("Grenzen")) << "a map outside the list is left alone";
    EXPECT_TRUE(w.restoreTimer()->isActive());
    EXPECT_EQ(w.restoreTimer()->interval(), 1000);

    QSignalSpy texture(&w, &WinMaplayer::signalUpdateTexture);
    test::fireTimer(w.restoreTimer());
    EXPECT_EQ(checkedTitles(w), QStringList({"Wanderkarte", "Topokarte"}));
    EXPECT_TRUE(catalog->visible("Wanderkarte"));
    EXPECT_TRUE(catalog->visible("Topokarte"));
    EXPECT_FALSE(catalog->visible("Luftbild"));
    EXPECT_EQ(texture.count(), 2) << "one redraw per layer switched on";
}

TEST_F(ChoosersMapLayers, CheckMarksSwitchLayersAndKeepTheUncheckedListOnce) {
    WinMaplayer w;
    test::fireTimer(w.restoreTimer());
    QSignalSpy texture(&w, &WinMaplayer::signalUpdateTexture);
    QListWidgetItem* topo = w.listWidget->item(1);
    ASSERT_EQ(topo->text(), "Topokarte");
    topo->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(catalog->visible("Topokarte"));
    EXPECT_EQ(texture.count(), 1);
    w.itemChanged(topo);  // unchecked a second time
    EXPECT_EQ(texture.count(), 1) << "no visibility change, no redraw";
    const std::vector<std::string> unchecked = ConfigManager::instance()->getUncheckedMapLayers();
    EXPECT_EQ(std::count(unchecked.begin(), unchecked.end(), "Topokarte"), 1);
    w.listWidget->item(2)->setCheckState(Qt::Checked);  // Luftbild
    EXPECT_TRUE(catalog->visible("Luftbild"));
    EXPECT_FALSE(ConfigManager::instance()->isMapLayerUnchecked("Luftbild"));
}

TEST_F(ChoosersMapLayers, ADragStoresTheOrderAndRedraws) {
    WinMaplayer w;
    QSignalSpy texture(&w, &WinMaplayer::signalUpdateTexture);
    // Luftbild dragged to the top.
    ASSERT_TRUE(w.listWidget->model()->moveRow(QModelIndex(), 2, QModelIndex(), 0));
    EXPECT_EQ(w.layerTitles(), QStringList({"Luftbild", "Wanderkarte", "Topokarte"}));
    EXPECT_EQ(ConfigManager::instance()->getMapLayers(),
              std::vector<std::string>({"Luftbild", "Wanderkarte", "Topokarte"}));
    EXPECT_EQ(catalog->order(), QStringList({"Luftbild", "Wanderkarte", "Topokarte", "Grenzen"}));
    EXPECT_EQ(texture.count(), 1);
}

TEST_F(ChoosersMapLayers, ProductSwitchReordersAndAppliesTheMarks) {
    WinMaplayer w;
    test::fireTimer(w.restoreTimer());
    // The new product's service: the maps in another order, all shown, and
    // one the list does not know.
    catalog->reset({{"Luftbild", false}, {"Topokarte", false}, {"Neu", false}});
    QSignalSpy texture(&w, &WinMaplayer::signalUpdateTexture);
    w.slotSwitchProduct();
    EXPECT_EQ(catalog->order(), QStringList({"Topokarte", "Luftbild", "Neu"}));
    EXPECT_FALSE(catalog->visible("Luftbild"));
    EXPECT_TRUE(catalog->visible("Topokarte"));
    EXPECT_TRUE(catalog->visible("Neu"));
    EXPECT_EQ(texture.count(), 1);
    EXPECT_EQ(w.layerTitles(), QStringList({"Wanderkarte", "Topokarte", "Luftbild"})) << "the list is kept";
}

TEST(ChoosersMapLayersEmpty, WithoutATileServiceTheListStaysEmpty) {
    test::ensureApplication();
    MapTileServiceManager::instance().removeService(Product::kMapService2D);
    WinMaplayer w;
    EXPECT_EQ(w.listWidget->count(), 0);
    EXPECT_FALSE(w.restoreTimer()->isActive());
    w.slotSwitchProduct();
    EXPECT_EQ(w.listWidget->count(), 0);
}

}  // namespace
