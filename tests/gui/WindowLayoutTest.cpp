#include "LCGeoObj/GeoObjectManager.h"
#include "gui/Views/Win2D.h"
#include "gui/Views/Win3D.h"
#include "tests/gui/MainWindowTestSupport.h"

#include "tests/support/TestData.h"

#include <QDockWidget>
#include <QFile>
#include <QStatusBar>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QToolBar>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray layoutFile(const QByteArray& mainWin, const QByteArray& workspace = QByteArray()) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<Root FileFormat=\"WindowLayout\">\n <MainWin>" +
           mainWin + "</MainWin>\n" + workspace + "</Root>\n";
}

// A window with a named tool bar, whose visibility the saved state carries.
struct Window {
    Window() {
        bar = w.addToolBar(QStringLiteral("Werkzeuge"));
        bar->setObjectName(QStringLiteral("werkzeuge"));
    }
    QMainWindow w;
    QToolBar* bar;
};

}  // namespace

TEST(WindowLayout, LeftEdgeComesBackFromASecondScreen) {
    const struct {
        int x, screens, width, expected;
    } cases[] = {
        {2000, 1, 1920, 80}, {2000, 2, 1920, 2000}, {1919, 1, 1920, 1919},
        {1920, 1, 1920, 0},  {4000, 1, 1920, 2080},  // once only
        {-50, 1, 1920, -50},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WinBrevant::layoutLeftEdge(c.x, c.screens, c.width), c.expected) << c.x << " " << c.screens;
}

// Save and load keep the geometry to the pixel and the tool bar's state; the
// values are written as whole numbers with ten decimals.
TEST(WindowLayout, RoundTripIsPixelExact) {
    test::ensureGLApplication();
    QTemporaryDir dir;
    const QString file = dir.filePath("layout.xml");
    Window a;
    a.w.setGeometry(123, 77, 901, 655);
    a.w.show();
    a.bar->hide();
    const QRect saved = a.w.geometry();
    ASSERT_TRUE(WinBrevant::saveLayout(&a.w, file));
    const QByteArray text = readAll(file);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\" ?>")) << text.constData();
    EXPECT_TRUE(text.contains(QStringLiteral("<Pos X=\"%1.0000000000\" Y=\"%2.0000000000\"/>")
                                  .arg(saved.x())
                                  .arg(saved.y())
                                  .toUtf8()))
        << text.constData();
    EXPECT_TRUE(text.contains("<Visible>True</Visible>"));
    EXPECT_TRUE(text.contains("<Workspace><![CDATA[000000ff"));  // QMainWindow's state marker, in hex

    Window b;
    b.w.setGeometry(5, 5, 300, 200);
    ASSERT_TRUE(WinBrevant::loadLayout(&b.w, file));
    EXPECT_EQ(b.w.geometry(), saved);
    EXPECT_TRUE(b.w.isVisible());
    EXPECT_TRUE(b.bar->isHidden());
}

TEST(WindowLayout, MissingValuesAndBrokenParts) {
    test::ensureGLApplication();
    QTemporaryDir dir;
    const QString file = dir.filePath("layout.xml");
    {
        // Only MainWin: a visible, normal window at 11, 30 with 1267 x 870.
        writeFile(file, layoutFile(""));
        Window w;
        ASSERT_TRUE(WinBrevant::loadLayout(&w.w, file));
        EXPECT_EQ(w.w.geometry(), QRect(11, 30, 1267, 870));
        EXPECT_TRUE(w.w.isVisible());
        EXPECT_FALSE(w.w.isMaximized());
    }
    {
        // Hidden, fractions truncated, a broken state left alone.
        writeFile(file, layoutFile("<Visible>False</Visible><Pos X=\"40.9\" Y=\"50.2\"/>"
                                   "<Size X=\"400.7\" Y=\"300.0\"/>",
                                   "<Workspace><![CDATA[zz00]]></Workspace>"));
        Window w;
        w.w.show();
        ASSERT_TRUE(WinBrevant::loadLayout(&w.w, file));
        EXPECT_EQ(w.w.geometry(), QRect(40, 50, 400, 300));
        EXPECT_FALSE(w.w.isVisible());
        EXPECT_FALSE(w.bar->isHidden());
    }
    // Unreadable: not XML, no MainWin.
    for (const QByteArray& bad :
         {QByteArray("<Root FileFormat=\"WindowLayout\"><MainWin>"), QByteArray("nonsense"),
          QByteArray("<Root FileFormat=\"WindowLayout\"><Workspace/></Root>")}) {
        writeFile(file, bad);
        Window w;
        w.w.setGeometry(1, 2, 300, 200);
        EXPECT_FALSE(WinBrevant::loadLayout(&w.w, file)) << bad.constData();
        EXPECT_EQ(w.w.geometry(), QRect(1, 2, 300, 200));
    }
}

// A window with docks in every arrangement a state holds: alone, tabbed,
// floating, plus a tool bar.
struct DockedWindow {
    DockedWindow() {
        for (const char* name : {"links", "rechtsA", "rechtsB", "frei"}) {
            auto* d = new QDockWidget(QString::fromLatin1(name));
            d->setObjectName(QString::fromLatin1(name));
            docks << d;
        }
        w.addDockWidget(Qt::LeftDockWidgetArea, docks[0]);
        w.addDockWidget(Qt::RightDockWidgetArea, docks[1]);
        w.tabifyDockWidget(docks[1], docks[2]);
        w.addDockWidget(Qt::BottomDockWidgetArea, docks[3]);
        w.addToolBar(QStringLiteral("Werkzeuge"))->setObjectName(QStringLiteral("werkzeuge"));
    }
    QMainWindow w;
    QList<QDockWidget*> docks;
};

// Saved states are checked before QMainWindow reads them: every state it
// writes comes back, one whose dock area lies outside the four areas (it
// wrote outside QMainWindow's table) is left alone.
TEST(WindowLayout, DockStatesAreCheckedBeforeTheyAreRestored) {
    test::ensureGLApplication();
    QTemporaryDir dir;
    const QString file = dir.filePath("layout.xml");
    DockedWindow a;
    a.w.setGeometry(100, 100, 900, 700);
    a.w.show();
    a.w.removeDockWidget(a.docks[0]);
    a.w.addDockWidget(Qt::TopDockWidgetArea, a.docks[0]);
    a.docks[3]->setFloating(true);
    ASSERT_TRUE(WinBrevant::saveLayout(&a.w, file));

    DockedWindow b;
    ASSERT_TRUE(WinBrevant::loadLayout(&b.w, file));
    EXPECT_EQ(b.w.dockWidgetArea(b.docks[0]), Qt::TopDockWidgetArea);
    EXPECT_EQ(b.w.tabifiedDockWidgets(b.docks[1]), QList<QDockWidget*>{b.docks[2]});
    EXPECT_TRUE(b.docks[3]->isFloating());

    DockedWindow c;
    ASSERT_TRUE(WinBrevant::loadLayout(&c.w, QString::fromStdString(test::dataPath("gui/dock-area-out-of-range.xml"))));
    EXPECT_TRUE(c.w.isMaximized());  // the rest of the file is read
    EXPECT_EQ(c.w.dockWidgetArea(c.docks[0]), Qt::LeftDockWidgetArea);
    EXPECT_FALSE(c.docks[3]->isFloating());
}

// A broken user file is replaced by the default; a missing one is created
// (with its folder); without a default a broken file is kept as it is.
TEST(WindowLayout, UserFileFallsBackToTheDefault) {
    test::ensureGLApplication();
    QTemporaryDir dir;
    const QString def = dir.filePath("NormLayout.xml");
    const QByteArray defaultText = layoutFile("<Pos X=\"60\" Y=\"70\"/><Size X=\"500\" Y=\"400\"/>");
    writeFile(def, defaultText);

    const QString user = dir.filePath("user/config/WindowLayout.xml");
    {
        Window w;
        WinBrevant::loadWins(&w.w, user, def);
        EXPECT_EQ(readAll(user), defaultText);
        EXPECT_EQ(w.w.geometry(), QRect(60, 70, 500, 400));
    }
    {
        writeFile(user, "<Root FileFormat=\"WindowLayout\"><MainWin><Pos X=");
        Window w;
        WinBrevant::loadWins(&w.w, user, def);
        EXPECT_EQ(readAll(user), defaultText);
        EXPECT_EQ(w.w.geometry(), QRect(60, 70, 500, 400));
    }
    {
        const QByteArray broken = "not a layout";
        writeFile(user, broken);
        Window w;
        w.w.setGeometry(1, 2, 300, 200);
        WinBrevant::loadWins(&w.w, user, dir.filePath("missing.xml"));
        EXPECT_EQ(readAll(user), broken);
        EXPECT_EQ(w.w.geometry(), QRect(1, 2, 300, 200));
    }
    {
        // Saving creates the folder; a later load reads it back.
        const QString other = dir.filePath("neu/ordner/WindowLayout.xml");
        Window a;
        a.w.setGeometry(200, 100, 640, 480);
        WinBrevant::saveWins(&a.w, other);
        Window b;
        WinBrevant::loadWins(&b.w, other, def);
        EXPECT_EQ(b.w.geometry(), QRect(200, 100, 640, 480));
    }
}

using WindowLayoutMain = test::DemoMainWindow;

// Full screen and back keeps the other view as it was; a second request for
// the same state does nothing.
TEST_F(WindowLayoutMain, FullScreenKeepsTheOtherView) {
    auto w = makeWindow();
    w->show();
    Win2D* win2D = w->win2D();
    Win3D* win3D = w->win3D();
    for (bool hide3D : {false, true}) {
        SCOPED_TRACE(hide3D);
        // The 3D window beside the 2D one: shown, or hidden on purpose.
        win3D->setVisible(!hide3D);
        w->widgetStack->setCurrentIndex(1);
        w->widgetStack->setCurrentIndex(0);
        const bool visibleBefore = win3D->isVisible();
        w->slotFullscreen2D(true);
        EXPECT_TRUE(w->isFullscreen2D());
        EXPECT_TRUE(win2D->isWindow());
        EXPECT_TRUE(win2D->isFullScreen());
        EXPECT_TRUE(win2D->actionFullscreen->isChecked());
        w->slotFullscreen2D(true);  // nothing
        EXPECT_TRUE(win2D->isFullScreen());
        w->slotFullscreen2D(false);
        EXPECT_FALSE(w->isFullscreen2D());
        EXPECT_FALSE(win2D->isWindow());
        EXPECT_EQ(win2D->parentWidget(), w->Fenster2D);
        EXPECT_FALSE(win2D->actionFullscreen->isChecked());
        EXPECT_EQ(win3D->isVisible(), visibleBefore);
        EXPECT_EQ(win3D->isHidden(), hide3D);
    }
    // The 3D view likewise, from the ribbon's command.
    win3D->show();
    w->slot_look_map_switch();
    ASSERT_TRUE(w->is3DActive());
    w->slot_look_map_fullscreen();
    EXPECT_TRUE(w->isFullscreen3D());
    EXPECT_TRUE(win3D->isWindow());
    EXPECT_EQ(w->Ribbon->currentIndex(), 1);
    win3D->actionFullscreen->trigger();  // the window's own key switches back
    EXPECT_FALSE(w->isFullscreen3D());
    EXPECT_EQ(win3D->parentWidget(), w->Fenster3D);
    EXPECT_FALSE(win2D->isWindow());
}

// Leaving full screen draws the map at its place again at once, without
// waiting for the pointer to move over it.
TEST_F(WindowLayoutMain, LeavingFullScreenRedrawsTheMapAtOnce) {
    auto w = makeWindow();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->slotFullscreen2D(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->win2D()));
    // A drawing of the map clears the flag.
    GeoObjectManager::instance()->redraw2D = true;
    w->slotFullscreen2D(false);
    EXPECT_FALSE(GeoObjectManager::instance()->redraw2D);
}

// The settings reach both views before the signal goes out, once.
TEST_F(WindowLayoutMain, ApplyOptionsReachesTheViews) {
    auto w = makeWindow();
    w->show();
    ConfigManager* config = ConfigManager::instance();
    const bool shown = config->getMap2DShowState();
    int emitted = 0;
    bool barAtSignal = false;
    QObject::connect(w.get(), &WinBrevant::sigApplyOptions, [&] {
        ++emitted;
        barAtSignal = w->win2D()->statusBar()->isVisible();
    });
    config->setMap2DShowState(true);
    w->slotApplyOptions();
    EXPECT_EQ(emitted, 1);
    EXPECT_TRUE(barAtSignal);
    config->setMap2DShowState(false);
    w->slotApplyOptions();
    EXPECT_EQ(emitted, 2);
    EXPECT_FALSE(w->win2D()->statusBar()->isVisible());
    config->setMap2DShowState(shown);
}
