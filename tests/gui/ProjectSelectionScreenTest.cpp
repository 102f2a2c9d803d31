// The dialog "Projekt auswählen" on the demo installation with its prepared
// tours: the tree passes over the backup copy, the upper-case suffix and the
// text file; a tour's page shows with its picture and enables "Öffnen"; the
// dialog is compared with a reference picture within a tolerance (saved
// beside the test as "projectselection.png"; GLIDORA_WRITE_REFERENCES writes
// the reference anew). The dialog needs no GL and runs on any platform;
// loading a tour by double click needs the main window and so a display.

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/LCGeoObject.h"
#include "LCGeoObj/ProjectManager.h"
#include "View2DTestSupport.h"
#include "app/Prompt.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "gui/TiravelGUI/WinSelectProjectFile.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/MainWindowTestSupport.h"
#include "tools/demodata/DemoData.h"
#include "tools/demodata/DemoTours.h"

#include <QDir>
#include <QPixmap>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

QStringList childTexts(const QTreeWidgetItem* item) {
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i) out << item->child(i)->text(0);
    return out;
}

// The demo installation with its tours; its folder, empty on failure.
QString demoWithTours() {
    if (!test::prepareDemo()) return QString();
    const QString folder = test::DemoProduct::instance().folder();
    QString error;
    EXPECT_TRUE(demo::writeTourProjects(folder, demo::Options(), &error)) << error.toStdString();
    return error.isEmpty() ? folder : QString();
}

// Fills the dialog's tree as the program does: without a global product
// the tree starts at the working folder, the installation folder.
void fillFrom(const QString& folder, const std::function<void()>& fill) {
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder);
    fill();
    QDir::setCurrent(before);
}

// The folder "Alpen" of the installation's tree after checking the tree:
// the installation, its tour folder's one sub-folder, the two tours.
QTreeWidgetItem* alpineFolder(const WinSelectProjectFile& dialog) {
    EXPECT_EQ(dialog.twProjectTree->topLevelItemCount(), 1) << "the demo product has no data folders";
    QTreeWidgetItem* root = dialog.twProjectTree->topLevelItem(0);
    if (!root) return nullptr;
    EXPECT_EQ(root->text(0), "demo");
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(childTexts(root), QStringList({"Alpen"}));
    QTreeWidgetItem* alpen = root->childCount() == 1 ? root->child(0) : nullptr;
    if (!alpen) return nullptr;
    EXPECT_FALSE(alpen->isExpanded());
    EXPECT_EQ(childTexts(alpen), QStringList({"Almrunde.vxt", "Gratweg.vxt"}))
        << "no backup, no upper-case suffix, no text, page or picture";
    return alpen->childCount() == 2 ? alpen : nullptr;
}

// Waits until the tree has drawn its expanding animation to the end (the
// tree draws the rows below an expanding item only then); false after 2 s.
bool animationEnds(QTreeWidget* tree) {
    // The view's state is protected: reached through a member pointer
    // named by a derived class.
    struct View : QTreeWidget {
        static bool animating(const QAbstractItemView* view) {
            return (view->*(&View::state))() == AnimatingState;
        }
    };
    for (int i = 0; i < 200 && View::animating(tree); ++i) QTest::qWait(10);
    return !View::animating(tree);
}

using test::PinnedFont;

TEST(ProjectSelectionScreen, DemoToursWithPreviewPage) {
    test::ensureGLApplication();
    const QString folder = demoWithTours();
    ASSERT_FALSE(folder.isEmpty());
    const PinnedFont font;
    WinSelectProjectFile dialog;
    fillFrom(folder, [&dialog] { dialog.fillTree(); });
    QTreeWidgetItem* alpen = alpineFolder(dialog);
    ASSERT_NE(alpen, nullptr);
    EXPECT_FALSE(dialog.pbOpen->isEnabled());
    dialog.resize(950, 600);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    alpen->setExpanded(true);
    ASSERT_TRUE(animationEnds(dialog.twProjectTree));

    // "Öffnen" only with a page; the first tour last, for the picture.
    struct Case {
        QTreeWidgetItem* item;
        bool open;
        const char* pageText;
    };
    const Case cases[] = {
        {alpen->child(1), true, "Hochkopf"},
        {alpen, false, nullptr},
        {alpen->parent(), false, nullptr},
        {alpen->child(0), true, "Obere Alm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item->text(0).toStdString());
        dialog.twProjectTree->setCurrentItem(c.item);
        EXPECT_EQ(dialog.pbOpen->isEnabled(), c.open);
        const QTextDocument* page = dialog.browser()->document();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->isEmpty(), !c.pageText);
        if (c.pageText) {
            EXPECT_TRUE(page->toPlainText().contains(QString::fromUtf8(c.pageText)));
        }
    }
    EXPECT_EQ(dialog.browser()->pagePath(), folder + "/Projekte/Touren/Alpen/Almrunde.htm");
    QApplication::processEvents();

    const QImage shot = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The page's picture is drawn: its sun, a disc of radius 18 (about 1000
    // pixels), in a colour nowhere else in the dialog.
    int sun = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) sun += shot.pixel(x, y) == demo::kTourSunColour;
    EXPECT_GT(sun, 800) << "the preview shows its picture";
    const QVariant picture =
        dialog.browser()->document()->resource(QTextDocument::ImageResource, QUrl("Almrunde.png"));
    EXPECT_EQ(picture.value<QPixmap>().size(), QSize(demo::kTourPictureWidth, demo::kTourPictureHeight))
        << "the picture loads from the page's folder";

    EXPECT_LT(test::differingFromReference(shot, QStringLiteral("projectselection.png")), 0.02);
}

// A double click on a folder only unfolds it; on a tour it loads the project
// through the main window and closes the dialog.
TEST(ProjectSelectionScreen, DoubleClickLoadsADemoTour) {
    test::ensureGLApplication();
    if (!test::haveDisplay()) GTEST_SKIP() << "no display";
    const QString folder = demoWithTours();
    ASSERT_FALSE(folder.isEmpty());
    RecordingPrompt prompt;
    const std::unique_ptr<WinBrevant> window = test::makeWindow();
    fillFrom(folder, [&window] { window->slotBrowseProjects(); });
    WinSelectProjectFile* dialog = window->projectBrowser();
    ASSERT_NE(dialog, nullptr);
    QTreeWidgetItem* alpen = alpineFolder(*dialog);
    ASSERT_NE(alpen, nullptr);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QTreeWidget* tree = dialog->twProjectTree;
    // What a user's double click sends: press and release, then the double
    // click and its release (which a dialog closed by the load does not
    // take; sent anyway, so that the test's mouse holds no button).
    auto doubleClick = [tree](QTreeWidgetItem* item) {
        tree->scrollToItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };

    ProjectManager* pm = ProjectManager::instance();
    const QString before = pm->fileName();
    doubleClick(alpen);
    EXPECT_TRUE(alpen->isExpanded());
    EXPECT_EQ(pm->fileName(), before);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isEnabled());

    doubleClick(alpen->child(1));
    const QString tour = folder + "/Projekte/Touren/Alpen/Gratweg.vxt";
    EXPECT_EQ(pm->fileName(), tour);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    const LCGeoObject* line = GeoObjectManager::instance()->findObjectByName("Gratweg");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->link(), "./Projekte/Touren/Alpen/Gratweg.htm");
    EXPECT_NE(GeoObjectManager::instance()->findObjectByName("Hochkopf"), nullptr);
    ASSERT_EQ(prompt.boxes().size(), 1) << "the dialog's own run, no message";
    EXPECT_EQ(prompt.boxes()[0].kind, RecordingPrompt::DialogBox);
    pm->reset();
}

}  // namespace
