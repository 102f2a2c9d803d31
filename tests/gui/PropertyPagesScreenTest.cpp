// The line and area pages on the demo project's tour and forest, the
// line-list page on its lines and the point-list page on three of its points
// (needs a display): their widget trees as stated, and each tab's picture compared
// with a reference (at most 1 % of the pixels off by more than 8 in a
// channel). The pictures are saved beside the test; GLIDORA_WRITE_REFERENCES
// writes the references anew.

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ObjectContainer.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/ProjectManager.h"
#include "app/Prompt.h"
#include "gui/Properties/WinPOIListProperties.h"
#include "gui/Properties/WinPathListProperties.h"
#include "gui/Properties/WinPathProperties.h"
#include "gui/Properties/WinPolygonProperties.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/View2DTestSupport.h"
#include "tests/support/TestData.h"
#include "tools/demodata/DemoData.h"

#include <optional>

#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Returns a share from 0.0 to 1.0. A missing reference also gives 1.0: it loads as a null image of
// size 0 x 0 and fails the size check.
double strictlyDiffering(const QImage& shot, const QString& name) {
    const QImage picture = shot.convertToFormat(QImage::Format_RGB32);
    if (test::keepPictures()) picture.save(QString::fromStdString(test::keptPath(name.toStdString())));
    const QString referenceFile = QStringLiteral(GLIDORA_TEST_DATA_DIR "/gui/") + name;
    // Writing mode compares nothing: 0.0 stays under the callers' limit of 0.01, while a failed
    // save gives 1.0 and so fails the test.
    if (qEnvironmentVariableIsSet("GLIDORA_WRITE_REFERENCES")) return picture.save(referenceFile) ? 0.0 : 1.0;
    const QImage reference = QImage(referenceFile).convertToFormat(QImage::Format_RGB32);
    if (reference.size() != picture.size()) return 1.0;
    qint64 off = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y), q = reference.pixel(x, y);
            // A pixel counts once however many of its channels are off, and a difference of
            // exactly 8 still passes: red 100 against 108 counts as equal, against 109 as off.
            if (std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 ||
                std::abs(qBlue(p) - qBlue(q)) > 8)
                ++off;
        }
    // At a device pixel ratio of 1, a page of 268 x 300 has 80400 pixels: 804 differing ones give
    // 0.01, which the callers' EXPECT_LT rejects, and 803 pass.
    return double(off) / (double(picture.width()) * picture.height());
}

// The named widgets below a page, depth first, with their classes.
QStringList widgetTree(const QWidget* page) {
    QStringList out;
    for (const QWidget* w : page->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        // Leaves out unnamed widgets and the inner parts Qt names itself, such as the
        // qt_spinbox_lineedit of a spin box.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
        // metaObject() gives the run-time class, so a WinSpinBox is told apart from the QSpinBox
        // it derives from.
        out << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + name;
    }
    // Sorted by class, then name, so the result does not depend on the order in which a form
    // creates its widgets.
    out.sort();
    return out;
}

// The object of that name, also inside folders.
LCGeoObject* findNamed(const QList<LCGeoObject*>& objects, const QString& name) {
    for (LCGeoObject* o : objects) {
        // The first match wins: an object is tested before its children, and a folder is searched
        // to the bottom before its next sibling.
        if (o->name() == name) return o;
        if (auto* folder = dynamic_cast<ObjectContainer*>(o))
            if (LCGeoObject* found = findNamed(folder->children(), name)) return found;
    }
    return nullptr;
}

LCGeoObject* demoItem(const QString& name) {
    return findNamed(GeoObjectManager::instance()->objects(), name);
}

// Gives nullptr for an unknown name as well as for an object that is not a Path, since
// dynamic_cast passes a null pointer through. The points below are fetched with demoItem()
// instead.
Path* demoObject(const QString& name) { return dynamic_cast<Path*>(demoItem(name)); }

void showPage(QWidget& page, int height) {
    // The size belongs to the reference pictures: with another one strictlyDiffering() returns 1.0
    // without looking at a pixel.
    page.resize(268, height);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
}

// The tab's index goes into the file name: the stem "linepage" with three tabs is compared with
// linepage0.png to linepage2.png. Adding or reordering tabs therefore needs new references.
template <class Page>
void compareTabs(Page& page, QTabWidget* tabs, const QString& stem) {
    showPage(page, 300);
    for (int tab = 0; tab < tabs->count(); ++tab) {
        SCOPED_TRACE(tab);
        tabs->setCurrentIndex(tab);
        // Lets the layout and repaint events posted by the tab change run before the page is
        // grabbed.
        QApplication::processEvents();
        EXPECT_LT(strictlyDiffering(page.grab().toImage(), stem + QString::number(tab) + ".png"), 0.01);
    }
}

// Each page lives in a block of its own, so it is destroyed before the last lines clear the
// objects it was given.
TEST(PropertyPagesScreen, PagesOnTheDemoProject) {
    test::ensureGLApplication();
    if (!test::haveDisplay()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(test::openDemoProject());
    // An optional, so that it can end before the test's scope does. It is made ahead of the first
    // page, so that the pages are built and drawn under it.
    std::optional<test::PinnedFont> font(std::in_place);

    Path* tour = demoObject(QStringLiteral("Rundtour Hochwald"));
    Path* forest = demoObject(QStringLiteral("Waldgebiet Nord"));
    ASSERT_TRUE(tour && forest);
    {
        WinPathProperties page;
        page.setObject(tour);
        EXPECT_EQ(page.pathTab->count(), 3);
        const QStringList tree = widgetTree(&page);
        // The names are a required subset: further widgets do not fail this loop, though they may
        // change the pictures.
        for (const char* w :
             {"WinLockButton lockButton", "QLineEdit nameLineEdit", "QLineEdit linkLineEdit",
              "QPushButton linkPushButton", "QPushButton pushButton12", "QLabel countWaypointValue",
              "QLabel pathLengthValue", "QLabel selectionLengthValue", "QSpinBox transparencySpinBox",
              "QColorPickFrame pathColorPickFrame", "QSlider sliderPathWidth",
              "QColorPickFrame waypointColorPickFrame", "QColorPickFrame markingColorPickFrame",
              "QPushButton bDefStandard", "QCheckBox checkGPXRoute"})
            EXPECT_TRUE(tree.contains(QString::fromLatin1(w))) << w;
        compareTabs(page, page.pathTab, QStringLiteral("linepage"));
    }
    {
        WinPolygonProperties page;
        page.setObject(forest);
        const QStringList tree = widgetTree(&page);
        for (const char* w : {"WinLockButton lockButton", "QLineEdit nameLineEdit", "QPushButton pushButton6",
                              "QLabel polyAreaValue", "QLabel polyPerimeterValue",
                              "QSpinBox transparencySpinBox", "QColorPickFrame polyColorPickFrame",
                              "QSlider sliderPolyBorderWidth", "QPushButton bDefStandard"})
            EXPECT_TRUE(tree.contains(QString::fromLatin1(w))) << w;
        // The tab count is not stated for this page: compareTabs() takes what polyTab holds, and a
        // tab without a reference picture counts as 1.0.
        compareTabs(page, page.polyTab, QStringLiteral("areapage"));
    }
    {
        // The tour, the forest and the route: widths on one scale, mixed
        // colours.
        WinPathListProperties page;
        page.setObjects({tour, forest, demoObject(QStringLiteral("Route zum Gipfel"))});
        // transparencySpinBox is a WinSpinBox here but a plain QSpinBox on the two pages above:
        // with several objects it may have to show a mixed value.
        const QStringList tree = widgetTree(&page);
        for (const char* w :
             {"WinLockButton lockButton", "WinSpinBox transparencySpinBox",
              "QColorPickFrame pathColorPickFrame", "WinSpinBox spinWidth",
              "QColorPickFrame waypointColorPickFrame", "QColorPickFrame markingColorPickFrame",
              "QLabel typeValueLabel", "QLabel label"})
            EXPECT_TRUE(tree.contains(QString::fromLatin1(w))) << w;
        showPage(page, 220);
        EXPECT_LT(strictlyDiffering(page.grab().toImage(), QStringLiteral("linelistpage.png")), 0.01);
    }
    {
        // A picture point, a text point and a marker: the groups their kinds
        // leave open.
        std::vector<LCGeoObject*> points;
        for (const char* name : {"Aussicht Nordhang", "Hütte am Sattel", "Treffpunkt"}) {
            // fromUtf8 because of the umlaut in "Hütte am Sattel"; the widget names are plain
            // ASCII, for which fromLatin1 is enough.
            LCGeoObject* o = demoItem(QString::fromUtf8(name));
            ASSERT_TRUE(o) << name;
            points.push_back(o);
        }
        WinPOIListProperties page;
        page.setObjects(points);
        const QStringList tree = widgetTree(&page);
        for (const char* w : {"WinLockButton lockButton", "WinSpinBox transparencySpinBox",
                              "QColorPickFrame backColorPickFrame", "WinComboBox borderTypeComboBox",
                              "QColorPickFrame borderColorPickFrame", "WinComboBox markerTypeComboBox",
                              "WinComboBox arrowTypeComboBox", "QColorPickFrame arrowColorPickFrame",
                              "WinSpinBox spinBoxHeight", "WinSpinBox spinBox2D", "WinSpinBox spinBox3D"})
            EXPECT_TRUE(tree.contains(QString::fromLatin1(w))) << w;
        showPage(page, 400);
        EXPECT_LT(strictlyDiffering(page.grab().toImage(), QStringLiteral("pointlistpage.png")), 0.01);
    }
    // Both managers are shared by the whole test process, so the demo project is taken out again
    // for the tests that follow.
    font.reset();
    ProjectManager::instance()->reset();
    GeoObjectManager::instance()->clear();
}

}  // namespace
