// Pictures of the demo project's slide show in the full-screen 2D view: a
// picture fully faded in and a cross-fade half way, against references.
#include "gui/Photos/WinDiashow.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/ProjectManager.h"
#include "gui/Views/Win2D.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "gui/Views/Viewer2D.h"
#include "photos/Diashow.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/MainWindowTestSupport.h"
#include "tools/demodata/DemoData.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

class DiashowScreen : public test::MainWindowTest {
protected:
    // The show has to stop before its view is destroyed, and the project is emptied after the
    // window has gone.
    void TearDown() override {
        Diashow::instance()->stop();
        window.reset();
        ProjectManager::instance()->reset();
    }
    std::unique_ptr<WinBrevant> window;
};

TEST_F(DiashowScreen, CrossFadeOfTheDemoShow) {
    window = test::makeWindow();
    window->resize(900, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QString folder = test::DemoProduct::instance().folder();
    QString error;
    demo::Options withShow;
    // The demo data is written anew with the slide show switched on, and this must happen before
    // the project is opened, since the line looked up below is read from it.
    withShow.slideShow = true;
    ASSERT_TRUE(demo::writeGeoObjects(folder, withShow, &error)) << error.toStdString();
    test::DemoProduct::instance().activate(0);
    geotest::useDemoArea();
    ASSERT_TRUE(ProjectManager::instance()->openProject(folder + QLatin1Char('/') + demo::kDemoProject));
    Path* line = nullptr;
    for (LCGeoObject* o : GeoObjectManager::instance()->allObjects())
        if (o->geoObjectType() == 1 && o->name() == QString::fromUtf8(demo::kSlideShowLineName))
            line = static_cast<Path*>(o);
    // Fatal, because the line is dereferenced from here on.
    ASSERT_TRUE(line);
    // The signs are drawn once, which gives the pictures their size.
    Viewer2D* view = window->win2D()->view();
    // The region shown is the line's bounding box with a margin of 500 on every side.
    const BBox2D box = line->boundingBox();
    view->zoomToRegion(box.min.x - 500, box.min.y - 500, box.max.x + 500, box.max.y + 500, false);
    view->grabFramebuffer();

    WinDiashow* dialog = window->diashowWindow();
    dialog->showAtParent();
    const int entry = dialog->comboPath->findText(line->name());
    // findText() returns -1 for a missing name, and choosing entry -1 would clear the combo box
    // instead of failing here.
    ASSERT_GE(entry, 0);
    dialog->comboPath->setCurrentIndex(entry);
    dialog->slotPathChanged(entry);
    EXPECT_EQ(dialog->labelNum->text(), QStringLiteral("Die Linie ist mit 4 Bildpunkten verknüpft."));
    dialog->comboStyle->setCurrentIndex(1);  // cross-fade in front of black
    dialog->sliderTransitionSpeed->setValue(0);
    dialog->buttonStart->click();
    Diashow* show = Diashow::instance();
    ASSERT_TRUE(show->isShowing());
    show->togglePause();  // no timer step while the pictures are taken

    struct Shot {
        double progress;
        const char* name;
    } shots[] = {{1.0, "diashow_raised.png"}, {0.5, "diashow_halfway.png"}};
    for (const Shot& s : shots) {
        // The progress is set directly on the first picture, so both shots are independent of
        // timing: 1.0 is fully faded in, 0.5 is half way.
        show->dias[0].setProgress(s.progress);
        const QImage picture = view->grabFramebuffer();
        // A mean difference of up to 3.0 per colour channel is allowed, so slight differences in
        // rendering do not fail the test.
        EXPECT_LE(test::meanChannelDifferenceFromReference(picture, QString::fromLatin1(s.name)), 3.0)
            << s.name;
    }
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(show->isShowing());
}

}  // namespace
