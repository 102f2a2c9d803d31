// The line page and the routed-line page alike: showing a line changes
// nothing, each edit is one undo step, recorded heights go only on OK,
// rasterising takes the height model's heights, the look becomes the default
// of the page's kind in the saved settings. Then what the routed-line page
// does of its own: its general tab, its edit modes, and route points through
// the routing panel; and the line page's export tab with the product's 3D
// mode.

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathEditLogic.h"
#include "LCGeoObj/PathPoint.h"
#include "app/ConfigManager.h"
#include "coords/CoordManager.h"
#include "gui/Properties/LinePageTools.h"
#include "gui/Properties/WinPathProperties.h"
#include "gui/Properties/WinRoutingPathProperties.h"
#include "tests/gui/ObjCmdTestSupport.h"
#include "tests/gui/ProductTestSupport.h"
#include "tests/gui/ScriptedPrompt.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

using objcmdtest::ScriptedPrompt;

template <class Page>
struct Kind;
template <>
struct Kind<WinPathProperties> {
    static constexpr int kind = Path::kLine;
    static constexpr bool routed = false;
};
template <>
struct Kind<WinRoutingPathProperties> {
    static constexpr int kind = Path::kRouting;
    static constexpr bool routed = true;
};

template <class Page>
class LinePages : public objcmdtest::PageTest<Page> {
protected:
    Path* add(const std::vector<P2D>& positions) {
        return this->addPath(Kind<Page>::kind, positions, QStringLiteral("Weg"));
    }
};

using PageTypes = ::testing::Types<WinPathProperties, WinRoutingPathProperties>;
TYPED_TEST_SUITE(LinePages, PageTypes);

TYPED_TEST(LinePages, ShowingWritesNothingBackAndEachEditIsOneStep) {
    Path* line = this->add({{0, 0}, {100, 0}});
    line->setPathColor(0, RGBAColor(0.2f, 0.4f, 0.6f, 1.0f));
    line->setPathColor(1, RGBAColor(0.9f, 0.1f, 0.1f, 1.0f));
    line->setAlpha(2, 0.333f);
    line->setPathWidthFactor(3.0);
    line->setModified(false);
    this->gom()->clearModified();
    QSignalSpy updates(this->page.get(), SIGNAL(sigUpdate()));
    this->page->setObject(line);
    this->page->setObject(line);
    EXPECT_EQ(this->steps(), 0);
    EXPECT_EQ(updates.count(), 0);
    EXPECT_FALSE(line->isModified());
    bool ok = false;
    EXPECT_FLOAT_EQ(line->pathColor(1, &ok).r, 0.9f);
    EXPECT_FLOAT_EQ(line->alpha(1, &ok), 0.333f);
    EXPECT_DOUBLE_EQ(line->pathWidthFactor(), 3.0);
    EXPECT_EQ(this->page->transparencySpinBox->value(), 67);
    EXPECT_EQ(this->page->sliderPathWidth->value(), 100);

    // One step per edit, each announced.
    this->page->sliderPathWidth->setValue(137);
    EXPECT_DOUBLE_EQ(line->pathWidthFactor(), 1.37);
    this->page->transparencySpinBox->setValue(25);
    EXPECT_FLOAT_EQ(line->alpha(0, &ok), 0.75f);
    EXPECT_FLOAT_EQ(line->alpha(1, &ok), 0.75f);
    this->page->markingColorPickFrame->setColor(QColor(255, 255, 255));
    EXPECT_FLOAT_EQ(line->markingColor(1, &ok).g, 1.0f);
    EXPECT_EQ(this->steps(), 3);
    EXPECT_EQ(updates.count(), 3);
    this->undo->undo();
    this->undo->undo();
    line = static_cast<Path*>(this->gom()->findObjectById(line->id()));
    ASSERT_TRUE(line);
    EXPECT_FLOAT_EQ(line->alpha(0, &ok), 0.333f);
    EXPECT_DOUBLE_EQ(line->pathWidthFactor(), 1.37);
}

TYPED_TEST(LinePages, RecordedHeightsGoOnlyOnOk) {
    ScriptedPrompt prompt;
    Path* line = this->add({{0, 0}, {100, 0}});
    for (int i = 0; i < 2; ++i) line->point(i)->setHeight(400 + i);
    this->page->setObject(line);
    for (QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Ok}) {
        SCOPED_TRACE(answer);
        prompt.answer = answer;
        this->page->slotDelHeight();
        const bool cleared = answer == QMessageBox::Ok;
        EXPECT_EQ(line->point(0)->hasHeight(), !cleared);
        EXPECT_EQ(this->steps(), cleared ? 1 : 0);
    }
    EXPECT_EQ(prompt.titles,
              QStringList({QStringLiteral("GPS-Höhen entfernen."), QStringLiteral("GPS-Höhen entfernen.")}));
    this->undo->undo();
    line = static_cast<Path*>(this->gom()->findObjectById(line->id()));
    ASSERT_TRUE(line);
    EXPECT_DOUBLE_EQ(line->point(1)->height(), 401);
}

TYPED_TEST(LinePages, RasterisingTakesTheHeightModelsHeights) {
    // A tilted plane h = 0.5 x - 0.25 y over map positions with the origin.
    LinePageTools::setHeightLookup([](const P2D& p) { return 0.5 * p.x - 0.25 * p.y; });
    P2D origin(0, 0);
    CoordManager::instance()->addOriginInPlace(origin);
    Path* line = this->add({{0, 0}, {0, 100}, {70, 100}});
    this->page->setObject(line);
    this->page->slotRaster();
    LinePageTools::setHeightLookup({});
    // 4 points into the first segment, 3 into the second.
    ASSERT_EQ(line->pointCount(), 10);
    const double ys[] = {0, 20, 40, 60, 80, 100, 100, 100, 100, 100};
    const double xs[] = {0, 0, 0, 0, 0, 0, 17.5, 35, 52.5, 70};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(line->pointPosition(i).x, xs[i], 1e-9);
        EXPECT_NEAR(line->pointPosition(i).y, ys[i], 1e-9);
        EXPECT_TRUE(line->point(i)->hasHeight());
        EXPECT_NEAR(line->point(i)->height(), 0.5 * (xs[i] + origin.x) - 0.25 * (ys[i] + origin.y), 1e-6);
    }
    EXPECT_EQ(this->steps(), 1);
}

TYPED_TEST(LinePages, DefaultLookIsSavedForTheKind) {
    // The settings file of a product; a failed save would warn.
    ScriptedPrompt prompt;
    test::TestProduct product(
        QStringLiteral("<CFGUSERFILE>Einstellungen</CFGUSERFILE><USERCONFIGRELATIVEPATH>Glidora/Test</"
                       "USERCONFIGRELATIVEPATH>"));
    ConfigManager* config = ConfigManager::instance();
    ASSERT_FALSE(config->userFilePath().isEmpty());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(config->userFilePath()).path()));
    config->setPathAlpha(1.0);
    config->setRoutingPathAlpha(1.0);
    config->setPathWidth(1.0);
    config->setRoutingPathWidth(1.0);
    Path* line = this->add({{0, 0}, {100, 0}});
    line->setAlpha(2, 0.5f);
    line->setPathWidthFactor(1.5);
    line->setPathColor(2, RGBAColor(0, 0, 1, 1));
    line->setPointColor(2, RGBAColor(0, 1, 0, 1));
    line->setMarkingColor(2, RGBAColor(1, 1, 0, 1));
    this->page->setObject(line);
    this->page->slotDefine();
    EXPECT_EQ(this->steps(), 0);
    EXPECT_TRUE(prompt.titles.isEmpty());
    // Read back from the file the page saved.
    ConfigManager saved;
    ASSERT_TRUE(saved.readFile(config->userFilePath(), false));
    const bool routed = Kind<TypeParam>::routed;
    EXPECT_DOUBLE_EQ(routed ? saved.getRoutingPathAlpha() : saved.getPathAlpha(), 0.5);
    EXPECT_DOUBLE_EQ(routed ? saved.getPathAlpha() : saved.getRoutingPathAlpha(), 1.0);
    EXPECT_DOUBLE_EQ(routed ? saved.getRoutingPathWidth() : saved.getPathWidth(), 1.5);
    EXPECT_EQ(routed ? saved.getRoutingPathColor1() : saved.getPathColor1(), QColor(0, 0, 255));
    EXPECT_EQ(routed ? saved.getRoutingPathColor2() : saved.getPathColor2(), QColor(0, 255, 0));
    EXPECT_EQ(routed ? saved.getRoutingPathColor3() : saved.getPathColor3(), QColor(255, 255, 0));
}

class RoutedLinePage : public objcmdtest::PageTest<WinRoutingPathProperties> {};

TEST_F(RoutedLinePage, GeneralTabAndEditModes) {
    Path* line = addPath(Path::kRouting, {{0, 0}, {999.5, 0}}, QStringLiteral("Route"));
    line->addRoutingPoint(RoutingPathPoint());
    line->addRoutingPoint(RoutingPathPoint());
    line->addRoutingPoint(RoutingPathPoint());
    PathEditLogic* logic = PathEditLogic::instance();
    logic->slotAddPointAtBegin(true);
    page->setObject(line);
    // Showing a line switches every add mode off.
    EXPECT_FALSE(logic->addAtBegin() || logic->addAtEnd() || logic->addBeforeCurrent() ||
                 logic->addAfterCurrent());
    EXPECT_EQ(page->typeValueLabel->text(), QStringLiteral("Routing"));
    EXPECT_EQ(page->pathTab->count(), 2);
    EXPECT_EQ(page->routingPointsCount->text(), QStringLiteral("3"));
    QString metres = QStringLiteral("999.500");
    metres.replace(QLatin1Char('.'), QLocale().decimalPoint());
    EXPECT_EQ(page->pathLengthValue->text(), metres);
    EXPECT_EQ(page->pathLengthUnit->text(), QStringLiteral("m"));

    // Clicks add plain points at the end while the page is the pick target.
    logic->slotAddPointAtEnd(true);
    page->slotProcess2DPickPoint(P2D(1000, 0));
    EXPECT_EQ(line->pointCount(), 3);
    EXPECT_EQ(page->countWaypointValue->text(), QStringLiteral("3"));
    EXPECT_EQ(page->pathLengthUnit->text(), QStringLiteral("km"));
    EXPECT_EQ(steps(), 1);
    page->clearNewObjectFlag();
    page->slotProcess2DPickPoint(P2D(1100, 0));
    EXPECT_EQ(line->pointCount(), 3);

    // The lock: stored with the project, no step; the link controls follow
    // at once, the look controls when the line is shown next.
    line->setModified(false);
    gom()->clearModified();
    page->lockButton->click();
    EXPECT_TRUE(line->isLocked());
    EXPECT_TRUE(gom()->isModified());
    EXPECT_EQ(steps(), 1);
    EXPECT_FALSE(page->linkLineEdit->isEnabled());
    EXPECT_TRUE(page->sliderPathWidth->isEnabled());
    page->setObject(line);
    EXPECT_FALSE(page->sliderPathWidth->isEnabled());
}

TEST_F(RoutedLinePage, SwitchingTabsRefillsNothing) {
    Path* line = addPath(Path::kRouting, {{0, 0}, {100, 0}}, QStringLiteral("Route"));
    page->setObject(line);
    line->setName(QStringLiteral("anders"));
    page->pathTab->setCurrentIndex(1);
    page->pathTab->setCurrentIndex(0);
    EXPECT_EQ(page->nameLineEdit->text(), QStringLiteral("Route"));
}

TEST(LinePageTabs, ExportTabOnlyWith3DMode) {
    objcmdtest::home();
    test::ensureApplication();
    const struct {
        const char* keys;
        int lineTabs;
    } cases[] = {{"<MODE3D>True</MODE3D>", 3}, {"<MODE3D>False</MODE3D>", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        test::TestProduct product(QString::fromLatin1(c.keys));
        WinPathProperties line;
        EXPECT_EQ(line.pathTab->count(), c.lineTabs);
        EXPECT_EQ(line.pathTab->indexOf(line.tabExport) >= 0, c.lineTabs == 3);
        WinRoutingPathProperties routed;
        EXPECT_EQ(routed.pathTab->count(), 2);
    }
}

}  // namespace
