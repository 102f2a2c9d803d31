// The marker, picture-point and text-point pages in the main window, on the
// demo project's three points selected in the object manager (needs a
// display): the widget tree of each page exactly as its reference, and each
// tab's picture within 1 % of pixels off by more than 8 in a channel. The
// demo points' map coordinates are whole metres, which read alike in every
// locale, so both locales share the references ("pointpage_<page>.tree",
// "pointpage_<page><tab>.png"). The pictures are saved beside the test;
// GLIDORA_WRITE_REFERENCES writes the references anew.

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ProjectManager.h"
#include "app/Prompt.h"
#include "gui/ObjectManager/ObjectListView.h"
#include "gui/ObjectManager/WinObject.h"
#include "gui/Properties/WinMarkerProperties.h"
#include "gui/Properties/WinObjectProperties.h"
#include "gui/Properties/WinPicPoiProperties.h"
#include "gui/Properties/WinTextPoiProperties.h"
#include "tests/gui/MainWindowTestSupport.h"

#include <QFile>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString reference(const QString& name) { return QStringLiteral(GLIDORA_TEST_DATA_DIR "/gui/") + name; }
bool writingReferences() { return qEnvironmentVariableIsSet("GLIDORA_WRITE_REFERENCES"); }

void compareTree(const QWidget* page, const QString& name) {
    const QString tree = test::widgetTree(page);
    QFile f(reference(name));
    if (writingReferences()) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tree.toUtf8());
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    EXPECT_EQ(tree.toStdString(), QString::fromUtf8(f.readAll()).toStdString());
}

class PointPagesScreen : public test::MainWindowTest {};

TEST_F(PointPagesScreen, DemoPointsInTheMainWindow) {
    RecordingPrompt prompt;
    test::PinnedFont font;
    {
        std::unique_ptr<WinBrevant> window = test::makeWindow();
        ASSERT_TRUE(test::openDemoProject());
        window->resize(1200, 900);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        WinObject* objects = window->objectManager();
        WinObjectProperties* panel = objects->propertyPanel();
        ASSERT_TRUE(panel && window->page_Eigenschaften->isAncestorOf(panel));
        window->toolBox->setCurrentWidget(window->page_Eigenschaften);
        const struct {
            const char* object;
            const char* stem;
            int page;
            QWidget* widget;
            QTabWidget* tabs;
        } cases[] = {
            {"Treffpunkt", "marker", WinObjectProperties::PageMarker, panel->winMarkerProperties,
             panel->winMarkerProperties->markerPOITab},
            {"Aussicht Nordhang", "picture", WinObjectProperties::PagePicturePoint,
             panel->winPicPoiProperties, panel->winPicPoiProperties->picPOITab},
            {"Hütte am Sattel", "text", WinObjectProperties::PageTextPoint, panel->winTextPoiProperties,
             panel->winTextPoiProperties->textPOITab},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.stem);
            LCGeoObject* point = GeoObjectManager::instance()->findObjectByName(QString::fromUtf8(c.object));
            ASSERT_TRUE(point);
            c.tabs->setCurrentIndex(0);
            objects->objectTree->setCurrentItem(objects->objectTree->findItemOfObject(point));
            ASSERT_EQ(panel->widgetStack->currentIndex(), c.page);
            ASSERT_TRUE(QTest::qWaitFor([&] { return c.widget->isVisible(); }));
            for (int tab = 0; tab < c.tabs->count(); ++tab) {
                SCOPED_TRACE(tab);
                c.tabs->setCurrentIndex(tab);
                QApplication::processEvents();
                const QString stem = QStringLiteral("pointpage_%1").arg(QString::fromLatin1(c.stem));
                if (tab == 0) compareTree(c.widget, stem + QStringLiteral(".tree"));
                EXPECT_LT(test::differingFromReference(c.widget->grab().toImage(),
                                                       stem + QStringLiteral("%1.png").arg(tab), 8),
                          0.01);
            }
        }
        // Showing the points changed nothing.
        EXPECT_FALSE(GeoObjectManager::instance()->isModified());
    }
    ProjectManager::instance()->reset();
    GeoObjectManager::instance()->clear();
}

}  // namespace
