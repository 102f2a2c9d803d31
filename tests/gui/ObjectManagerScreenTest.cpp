// The object manager in the main window on the demo project (needs a
// display): every kind of object with its icon, folders and a locked item,
// compared with a reference picture within a tolerance. The picture is saved
// beside the test ("objectmanager.png"); GLIDORA_WRITE_REFERENCES writes the
// reference anew.

#include "View2DTestSupport.h"
#include "app/ConfigManager.h"
#include "app/Prompt.h"
#include "gui/ObjectManager/WinObject.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/ObjectManagerSupport.h"
#include "tools/demodata/DemoData.h"

#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(ObjMgrScreen, DemoProjectInTheMainWindow) {
    test::ensureGLApplication();
    if (!test::haveDisplay()) GTEST_SKIP() << "no display";
    RecordingPrompt prompt;
    ASSERT_TRUE(test::prepareDemo());
    const QString folder = test::DemoProduct::instance().folder();
    // The demo project of the object manager (the test's demo product is
    // written without its geo objects).
    QString error;
    ASSERT_TRUE(demo::writeGeoObjects(folder, demo::Options(), &error) &&
                demo::writeObjectManagerProject(folder, demo::Options(), &error))
        << error.toStdString();
    test::DemoProduct::instance().activate(0);
    ConfigManager* config = ConfigManager::instance();
    ASSERT_TRUE(config->readFile(folder + "/" + demo::kDefaultSettingsStem + ".xml", false));
    config->setShowTutorialOnStart(false);
    const QFont previous = QApplication::font();
    QFont pinned(QStringLiteral("DejaVu Sans"));
    pinned.setPixelSize(12);
    QApplication::setFont(pinned);
    {
        WinBrevant w("Glidora Demo", "scene", "scene.cfg");
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        ASSERT_TRUE(w.loadProject(folder + "/" + demo::kObjectManagerProject));
        EXPECT_TRUE(prompt.boxes().isEmpty()) << prompt.boxes().front().text.toStdString();
        WinObject* objects = w.objectManager();
        ASSERT_NE(objects, nullptr);
        EXPECT_EQ(objects->parentWidget()->parentWidget(), w.page_Objekte);
        EXPECT_TRUE(objects->menuBar()->isHidden());
        objects->objectTree->rebuild();
        objects->objectTree->expandAll();
        objects->objectTree->clearSelection();
        objects->objectTree->setCurrentItem(nullptr);

        // Every kind is there with an icon, and the locked area shows the lock.
        QSet<QString> kinds;
        for (QTreeWidgetItem* item : objects->objectTree->allItems()) {
            LCGeoObject* o = ObjectListView::objectOfItem(item);
            ASSERT_NE(o, nullptr);
            EXPECT_FALSE(item->icon(0).isNull()) << item->text(0).toStdString();
            QString kind = QString::number(o->geoObjectType());
            if (auto* p = dynamic_cast<POI*>(o)) kind += QString::number(p->drawType2D());
            if (auto* p = dynamic_cast<Path*>(o)) kind += QString::number(p->pathDrawType());
            kinds << kind + (o->isLocked() ? "+" : "");
        }
        EXPECT_EQ(kinds, QSet<QString>({"00", "01", "02", "03", "15", "16+", "17", "2"}));
        QApplication::processEvents();

        EXPECT_LT(
            test::differingFromReference(objects->grab().toImage(), QStringLiteral("objectmanager.png")),
            0.02);
    }
    QApplication::setFont(previous);
}

}  // namespace
