#include "GPSModels/GPSModels.h"
#include "LCGeoObj/ProjectManager.h"
#include "UtilsLib/XML_File.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "tests/support/TestData.h"
#include "app/Prompt.h"
#include "app/WinAbout.h"
#include "gui/GPS/WinGPSMaus.h"
#include "gui/GPS/WinGPS_Assistent.h"
#include "gui/ObjectManager/WinObject.h"
#include "gui/TiravelGUI/RibbonTable.h"
#include "gui/Profile/WinProfile.h"
#include "gui/Views/WMinCamera.h"
#include "gui/Views/Win2D.h"
#include "gui/Views/Win3D.h"
#include "gui/TiravelGUI/WinAssistant.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "gui/Views/Viewer2D.h"
#include "gui/Views/WGlidora.h"
#include "gui/Printing/WPrintPath.h"
#include "gui/Printing/WPrintPoster.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/MainWindowTestSupport.h"
#include "tests/gui/View2DTestSupport.h"
#include "tools/demodata/DemoData.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QMetaMethod>
#include <QSet>
#include <QShortcut>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTabBar>
#include <QTest>
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "coords/CoordManager.h"

#include <memory>

namespace {

using test::makeWindow;
using test::TestProduct;
class MainWindow : public test::MainWindowTest {};

TEST(WinBrevant, EveryCommandSlotIsDeclared) { EXPECT_EQ(WinBrevant::missingSlots(), QStringList()); }

TEST_F(MainWindow, StartState) {
    TestProduct product;
    auto w = makeWindow();
    EXPECT_EQ(WinBrevant::instance(), w.get());
    EXPECT_EQ(w->size(), QSize(1060, 807));
    EXPECT_EQ(w->Ribbon->count(), 7);
    EXPECT_EQ(w->Ribbon->indexOf(w->tab_Routing), -1);
    EXPECT_EQ(w->Ribbon->tabText(w->Ribbon->currentIndex()), "  &Datei  ");
    EXPECT_EQ(w->toolBox->tabText(w->toolBox->currentIndex()), "Objektliste");
    EXPECT_TRUE(w->is2DActive());
    QStringList checked;
    for (LCButton* b : w->findChildren<LCButton*>())
        if (b->isChecked()) checked << b->objectName();
    checked.sort();
    EXPECT_EQ(checked, QStringList({"tb_look_scale_grid", "tb_look_scale_scalebar"}));
    EXPECT_EQ(w->Ribbon->tabBar()->objectName(), "RibbonTabBar");
    EXPECT_FALSE(w->Ribbon->styleSheet().isEmpty());
    EXPECT_TRUE(w->groupBox_file_container->isHidden());
    EXPECT_TRUE(w->groupBox_help_debug->isHidden());
    EXPECT_FALSE(w->ActionPavorin2->isVisible());
    EXPECT_FALSE(w->SupportUpdateAction->isVisible());     // no update definition
    EXPECT_FALSE(w->tb_file_product_switch->isEnabled());  // one product
    EXPECT_TRUE(w->productMenu()->actions().isEmpty());
    EXPECT_EQ(w->difficultyMenu()->actions().size(), 4);
    EXPECT_EQ(w->win3D()->parentWidget(), w->Fenster3D);
    EXPECT_EQ(w->objectManager()->propertyPanel()->parentWidget(), w->page_Eigenschaften);
    EXPECT_TRUE(w->objectManager()->usePointDigiModusAction->isChecked());
    ASSERT_NE(w->aboutBox(), nullptr);
    EXPECT_TRUE(w->aboutBox()->isHidden());
}

// The side tabs show their whole texts (arrows scroll them when they do not
// fit), and the live GPS window is a window of its own, not a child lying
// over the ribbon.
TEST_F(MainWindow, SideTabsAndTheLiveGpsWindow) {
    TestProduct product;
    auto w = makeWindow();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    const QTabBar* bar = w->toolBox->tabBar();
    const QFontMetrics metrics(bar->font());
    ASSERT_GT(bar->count(), 5);
    for (int i = 0; i < bar->count(); ++i) {
        const QString text = bar->tabText(i);
        EXPECT_GE(bar->tabRect(i).height(), metrics.horizontalAdvance(text)) << text.toStdString();
    }
    QWidget* live = w->gpsMouse();
    ASSERT_NE(live, nullptr);
    EXPECT_FALSE(live->isVisible());
    w->slotLiveGPS(true);
    EXPECT_TRUE(live->isVisible());
    EXPECT_TRUE(live->isWindow());
    w->slotLiveGPS(false);
    EXPECT_FALSE(live->isVisible());
}

// The program's logo reaches the windows that show it: the camera dialog and
// the tutorial assistant; the print windows get their own pictures.
TEST_F(MainWindow, TheLogoReachesTheToolWindows) {
    TestProduct product;
    auto w = makeWindow();
    QPixmap logo(16, 16);
    logo.fill(Qt::red);
    w->setIcon(logo);
    for (QWidget* window : std::initializer_list<QWidget*>{w->cameraDialog(), w->assistant()}) {
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowIcon().pixmap(16).toImage().pixel(8, 8), qRgb(255, 0, 0))
            << window->metaObject()->className();
    }
    for (QWidget* window : std::initializer_list<QWidget*>{w->printPathWindow(), w->printPosterWindow()}) {
        ASSERT_NE(window, nullptr);
        // Their own picture, not the logo they would take from the main window.
        EXPECT_NE(window->windowIcon().pixmap(16).toImage().pixel(8, 8), qRgb(255, 0, 0))
            << window->metaObject()->className();
    }
}

// Every button of the table is connected to its slot through the signal its
// slot takes; the two menu-only buttons stay unconnected.
TEST_F(MainWindow, RibbonButtonsAndLinks) {
    TestProduct product;
    auto w = makeWindow();
    w->tb_orient_move2d_zoomin->setChecked(true);
    EXPECT_TRUE(w->win2D()->AZoom->isChecked());
    w->win2D()->ADistance->setChecked(true);
    EXPECT_TRUE(w->tb_orient_measure_length->isChecked());
    w->tb_look_map_light->setEnabled(false);
    w->win3D()->ALight->setChecked(true);
    EXPECT_FALSE(w->win3D()->ALight->isChecked());

    // Disconnecting succeeds exactly for the connections that were made.
    int connected = 0;
    for (const auto& b : ribbon::buttons()) {
        LCButton* button = w->ribbonButton(b.name);
        if (!b.slot) {
            EXPECT_FALSE(QObject::disconnect(button, nullptr, w.get(), nullptr)) << b.name;
            continue;
        }
        const QByteArray slot = QByteArray("1") + QMetaObject::normalizedSignature(b.slot);
        const bool takesBool = slot.endsWith("(bool)");
        EXPECT_TRUE(QObject::disconnect(button, takesBool ? SIGNAL(toggled(bool)) : SIGNAL(clicked()),
                                        w.get(), slot.constData()))
            << b.name;
        ++connected;
    }
    EXPECT_EQ(connected, 105);
}

// A form action's key works only when no ribbon key or tab mnemonic owns it.
TEST_F(MainWindow, FormActionKeysHaveOneOwner) {
    TestProduct product;
    auto w = makeWindow();
    QStringList active;
    for (QAction* a : w->activeFormActions()) active << a->objectName();
    for (const char* name : {"ASaveWins", "ALoadWins", "actionProjectProperties"})
        EXPECT_TRUE(active.contains(name)) << name;
    for (const char* name : {"loadProject_Action", "AHelp", "AObject", "AOptions", "actionRouting", "AVector",
                             "ActionPavorin2", "ACopyShortcut"})
        EXPECT_FALSE(active.contains(name)) << name;
    for (QAction* a : w->activeFormActions())
        for (const auto& b : ribbon::buttons())
            EXPECT_TRUE(!b.key || a->shortcut() != QKeySequence(b.key)) << a->objectName().toStdString();
}

TEST_F(MainWindow, SearchPagesGoByPage) {
    const struct {
        const char* keys;
        bool classic, v5, vector, osm;
    } cases[] = {
        {"<SEARCHVERSION>2</SEARCHVERSION>", true, false, true, true},
        {"<SEARCHVERSION>5</SEARCHVERSION><HASVECTORLAYER>False</HASVECTORLAYER>", false, true, false, true},
        {"<SEARCHVERSION>7</SEARCHVERSION><HASOSMTOURLIST>False</HASOSMTOURLIST>", false, true, true, false},
        {"<SEARCHVERSION>3</SEARCHVERSION>", false, false, true, true},
    };
    for (const auto& c : cases) {
        TestProduct product(c.keys);
        auto w = makeWindow();
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(w->toolBox->indexOf(w->page_Suchen) >= 0, c.classic);
        EXPECT_EQ(w->toolBox->indexOf(w->page_SuchenV5) >= 0, c.v5);
        EXPECT_EQ(w->toolBox->isTabEnabled(w->toolBox->indexOf(w->page_Vektor)), c.vector);
        EXPECT_EQ(w->toolBox->isTabEnabled(w->toolBox->indexOf(w->page_OsmTour)), c.osm);
        EXPECT_EQ(w->tb_look_content_vector->isEnabled(), c.vector);
    }
}

TEST_F(MainWindow, ProductVariants) {
    {
        TestProduct product(
            "<MODE3D>False</MODE3D><GLIDORALITE>True</GLIDORALITE><TUTORIALASSISTANT>False</"
            "TUTORIALASSISTANT>");
        auto w = makeWindow();
        EXPECT_FALSE(w->tb_look_map_switch->isEnabled());
        EXPECT_EQ(w->win3D()->parentWidget(), nullptr);
        EXPECT_TRUE(w->win3D()->isHidden());
        EXPECT_FALSE(w->tb_look_tour_flight->isEnabled());
        EXPECT_FALSE(w->AMobile->isVisible());
        EXPECT_FALSE(w->AMobile->isEnabled());
        EXPECT_FALSE(w->actionAssistent->isEnabled());
        EXPECT_TRUE(w->tb_help_software_assist->isHidden());
        EXPECT_FALSE(w->Internet_TourenportalAction->isVisible());
    }
    {
        TestProduct product(
            "<UPDATE_DEFINITION>update.xml</UPDATE_DEFINITION><HELPFILEPRODUCT>info.chm</HELPFILEPRODUCT>");
        auto w = makeWindow();
        EXPECT_TRUE(w->SupportUpdateAction->isVisible());
        EXPECT_TRUE(w->AHelpProduct->isVisible());
        EXPECT_TRUE(w->tb_look_map_switch->isEnabled());
    }
}

TEST_F(MainWindow, RoutingButtonsShowTheRoutedLine) {
    TestProduct product;
    auto w = makeWindow();
    RouteOptions mtb;
    mtb.type = 4;
    mtb.difficulty = 2;
    mtb.slope = true;
    w->updateRoutingButtons(&mtb);
    EXPECT_TRUE(w->tb_route_type_mtb->isChecked());
    EXPECT_FALSE(w->tb_route_type_touring->isChecked());
    EXPECT_TRUE(w->tb_route_option_slope->isChecked());
    EXPECT_FALSE(w->tb_route_option_traffic->isChecked());
    EXPECT_TRUE(w->difficultyMenu()->actions()[2]->isChecked());
    EXPECT_FALSE(w->tb_route_option_apply->isEnabled());
    w->routeOptions().traffic = true;  // changed since the last route
    w->updateRoutingButtons(nullptr);
    EXPECT_TRUE(w->tb_route_option_traffic->isChecked());
    EXPECT_TRUE(w->tb_route_option_apply->isEnabled());
    RouteOptions touring;
    touring.type = 7;
    w->updateRoutingButtons(&touring);
    EXPECT_TRUE(w->tb_route_type_touring->isChecked());
    EXPECT_FALSE(w->tb_route_type_mtb->isChecked());
}

TEST_F(MainWindow, RoutingTabComesWithRouting) {
    TestProduct product;
    auto w = makeWindow();
    w->setRoutingNetwork(false, false);
    w->showRoutingTab();  // no local network parameters, not online-only
    EXPECT_EQ(w->Ribbon->indexOf(w->tab_Routing), -1);
    w->setRoutingNetwork(true, false);
    w->showRoutingTab();
    EXPECT_EQ(w->Ribbon->indexOf(w->tab_Routing), 7);
    EXPECT_EQ(w->Ribbon->tabText(7), "&Routing");
    EXPECT_TRUE(w->tb_route_type_pedestrian->isHidden());
    EXPECT_FALSE(w->tb_route_type_mtb->isHidden());
    EXPECT_EQ(w->hideRoutingTab(), 7);
    EXPECT_EQ(w->hideRoutingTab(), -1);
}

// With nothing selected "3D Flug" is disabled, and in 2D so is
// "Beleuchtung": their keys (F6, Alt+N) change nothing, not even through the
// link to the 3D window's light action.
TEST_F(MainWindow, KeysOfDisabledToggleButtonsDoNothing) {
    TestProduct product;
    auto w = makeWindow();
    w->updateRibbonState(RibbonSelection{});
    ASSERT_FALSE(w->tb_look_tour_flight->isEnabled());
    ASSERT_FALSE(w->tb_look_map_light->isEnabled());
    emit w->tb_look_tour_flight->buttonShortcut()->activated();
    emit w->tb_look_map_light->buttonShortcut()->activated();
    EXPECT_FALSE(w->tb_look_tour_flight->isChecked());
    EXPECT_FALSE(w->tb_look_map_light->isChecked());
    EXPECT_FALSE(w->win3D()->ALight->isChecked());
    // A plain button still reports its key while disabled.
    ASSERT_FALSE(w->tb_line_points_delete->isEnabled());
    QSignalSpy clicked(w->tb_line_points_delete, &QAbstractButton::clicked);
    emit w->tb_line_points_delete->buttonShortcut()->activated();
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(MainWindow, PickingSelectionAndKeys) {
    TestProduct product;
    auto w = makeWindow();
    w->setPickingMode(true);
    EXPECT_TRUE(w->isPickingMode());
    EXPECT_EQ(w->win2D()->mouseMode(), 9);
    w->setPickingMode(false);
    EXPECT_EQ(w->win2D()->mouseMode(), -1);
    // Selection reaches both views.
    for (bool on : {true, false}) {
        w->setSelectionMode(on);
        EXPECT_EQ(w->isSelectionMode(), on);
        EXPECT_EQ(w->win2D()->isSelectionActive(), on);
        EXPECT_EQ(w->win3D()->view()->selectionActive(), on);
    }

    // Escape and Delete go to the object manager; other keys travel on.
    struct KeyCounter : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress) ++count;
            return false;
        }
    } toObjects;
    w->objectManager()->installEventFilter(&toObjects);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &escape);
    EXPECT_TRUE(escape.isAccepted());
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &del);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(w.get(), &other);
    EXPECT_FALSE(other.isAccepted());
    EXPECT_EQ(toObjects.count, 2);

    // Hiding the main window stops the views from reporting their visibility.
    w->show();
    EXPECT_TRUE(w->win2D()->reportsVisibility());
    w->hide();
    EXPECT_FALSE(w->win2D()->reportsVisibility());
}

TEST_F(MainWindow, LoadProject) {
    TestProduct product;
    auto w = makeWindow();
    RecordingPrompt prompt;
    // Nothing chosen: nothing happens.
    EXPECT_FALSE(w->loadProject(QString()));
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].kind, RecordingPrompt::OpenFileBox);
    EXPECT_EQ(prompt.boxes()[0].title, "Projekt Laden: Wählen Sie bitte die Projektdatei");
    prompt.clear();

    // A broken file: the warning, no wait cursor left, an empty project.
    QTemporaryDir dir;
    const QString broken = dir.filePath("kaputt.vxt");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<Root FileFormat=\"Project\"><Objects count=\"");
    f.close();
    EXPECT_FALSE(w->loadProject(broken));
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].title, "Projekt laden");
    EXPECT_EQ(prompt.boxes()[0].text,
              "Fehler beim Laden des Projektes!\nDatei " + QDir::toNativeSeparators(broken) +
                  " kann nicht gelesen werden: Zeile 1: Die Datei endet im Element „Root“ vorzeitig; sie ist "
                  "unvollständig.");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A saved project loads and names the window.
    const QString good = dir.filePath("Harz.vxt");
    ProjectManager::instance()->newProject("Harz");
    ASSERT_TRUE(ProjectManager::instance()->saveProjectAs(good, 2.0));
    prompt.answerFiles({good});
    EXPECT_TRUE(w->loadProject(QString()));
    EXPECT_EQ(w->windowTitle(), "Testkarte" + ProjectManager::instance()->windowTitleSuffix());
    EXPECT_EQ(w->toolBox->currentWidget(), w->page_Objekte);

    // A saved project cut off in the middle and a file that is no XML at all:
    // the message, the reader's reason in the line below, the file untouched.
    QFile saved(good);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray whole = saved.readAll();
    saved.close();
    const struct {
        const char* name;
        QByteArray bytes;
        QString reason;
    } refused[] = {
        {"halb.vxt", whole.left(whole.indexOf("</Header>")),
         QStringLiteral("Die Datei endet im Element „Header“ vorzeitig; sie ist unvollständig.")},
        {"bild.vxt", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         QStringLiteral("Zeile 1, Spalte 1: Die Datei ist kein gültiges XML.")},
    };
    for (const auto& r : refused) {
        const QString file = dir.filePath(r.name);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(r.bytes);
        out.close();
        prompt.clear();
        EXPECT_FALSE(w->loadProject(file));
        ASSERT_EQ(prompt.boxes().size(), 1) << r.name;
        const QStringList lines = prompt.boxes()[0].text.split('\n');
        ASSERT_EQ(lines.size(), 2) << prompt.boxes()[0].text.toStdString();
        EXPECT_EQ(lines[0], "Fehler beim Laden des Projektes!");
        EXPECT_TRUE(lines[1].startsWith("Datei " + QDir::toNativeSeparators(file) + " kann nicht gelesen werden: "))
            << lines[1].toStdString();
        EXPECT_TRUE(lines[1].endsWith(r.reason)) << lines[1].toStdString();
        EXPECT_EQ(test::readFile(file.toStdString()), r.bytes.toStdString()) << r.name;
    }

    // Loading over an open project ends the object manager's point creation.
    w->objectManager()->createTextPointAction->setChecked(true);
    EXPECT_TRUE(w->loadProject(good));
    EXPECT_FALSE(w->objectManager()->createTextPointAction->isChecked());
}

// On the demo product: a loaded project's objects come into the 2D view,
// which zooms onto them rather than showing the whole map.
TEST_F(MainWindow, LoadedObjectsComeIntoView) {
    test::useDemoCoordinates3D();
    auto w = makeWindow();
    RecordingPrompt prompt;
    QTemporaryDir dir;
    const QString file = dir.filePath("Zwei Punkte.vxt");
    ProjectManager::instance()->newProject("Zwei Punkte");
    for (const P2D& at : {P2D(2000.0, 6000.0), P2D(3000.0, 6500.0)}) {
        auto* point = new POI(1, 1);
        GeoObjectManager::instance()->addObjectNamed(point, QStringLiteral("Punkt"));
        point->setPosition2D(at);
    }
    ASSERT_TRUE(ProjectManager::instance()->saveProjectAs(file, 2.0));
    ProjectManager::instance()->reset();
    Viewer2D* view = w->win2D()->view();
    ASSERT_NE(view, nullptr);
    view->home();
    const double homeHeight = view->getCameraPosition().z;
    EXPECT_TRUE(w->loadProject(file));
    ASSERT_EQ(GeoObjectManager::instance()->objects().size(), 2);
    // The camera over the middle of the points' box (the window is not on
    // screen, so its camera tells what it shows), far lower than the home
    // view's.
    BBox2D loaded;
    for (LCGeoObject* o : GeoObjectManager::instance()->objects()) loaded.add(static_cast<POI*>(o)->position2D());
    const P3D eye = view->getCameraPosition();
    EXPECT_NEAR(eye.x, (loaded.min.x + loaded.max.x) / 2, 1.0);
    EXPECT_NEAR(eye.y, (loaded.min.y + loaded.max.y) / 2, 50.0);
    EXPECT_LT(eye.z, homeHeight / 4);
    ProjectManager::instance()->reset();
}

// The object list keeps no display of the views once the window is gone:
// objects added afterwards (a later window's project, the demo generator)
// would be handed to freed displays.
TEST_F(MainWindow, ObjectListForgetsTheViewsOfAClosedWindow) {
    GeoObjectManager* gom = GeoObjectManager::instance();
    {
        const auto w = test::makeWindow();
        EXPECT_NE(gom->display2D(), nullptr);
        EXPECT_NE(gom->display3D(), nullptr);
    }
    EXPECT_EQ(gom->display2D(), nullptr);
    EXPECT_EQ(gom->display3D(), nullptr);
}

TEST(WinBrevant, ToolBoxWidthFollowsTheFont) {
    EXPECT_EQ(WinBrevant::toolBoxWidthFor(16), 390);
    EXPECT_EQ(WinBrevant::toolBoxWidthFor(13), 390);
    EXPECT_EQ(WinBrevant::toolBoxWidthFor(12), 360);
    EXPECT_EQ(WinBrevant::toolBoxWidthFor(24), 480);
}

TEST_F(MainWindow, GripBarHidesAndShowsTheToolBox) {
    TestProduct product;
    auto w = makeWindow();
    w->show();
    ASSERT_TRUE(w->toolBox->isVisible());
    w->resizeTools->click();
    EXPECT_FALSE(w->toolBox->isVisible());
    w->resizeTools->click();
    EXPECT_TRUE(w->toolBox->isVisible());
}

// The enabled states for the kinds of selection (2D shown).
TEST_F(MainWindow, RibbonStateTruthTable) {
    TestProduct product;
    auto w = makeWindow();
    struct Row {
        const char* what;
        RibbonSelection s;
        QStringList enabled, disabled;
    };
    const RibbonSelection none{};
    RibbonSelection line{1, 1, 1, 5, 0, false, false};
    RibbonSelection lineOnePoint{1, 1, 1, 5, 1, false, true};
    RibbonSelection lockedLine{1, 1, 1, 5, 2, true, false};
    RibbonSelection area{1, 0, 1, 3, 0, false, false};
    RibbonSelection routed{1, 1, 1, 7, 1, false, false};
    RibbonSelection point{1, 1, 0, 0, 0, false, false};
    RibbonSelection two{2, 2, -1, 0, 0, false, false};
    const Row rows[] = {
        {"nothing",
         none,
         {"groupBox_orient_move2d", "groupBox_look_scale"},
         {"tb_look_map_light", "groupBox_orient_cam3d", "tb_create_edit_delete", "tb_create_edit_zoom",
          "tb_create_edit_undo", "groupBox_line_points", "tb_line_analyse_edit", "tb_look_tour_flight"}},
        {"line",
         line,
         {"tb_look_tour_flight", "tb_look_tour_dia", "tb_look_print_line", "tb_create_edit_convert",
          "tb_line_points_start", "tb_line_points_end", "groupBox_line_attribut", "tb_line_edit_reduce",
          "groupBox_line_edit", "tb_line_analyse_edit", "tb_create_edit_delete"},
         {"tb_line_points_after", "tb_line_points_before", "tb_line_points_delete", "tb_line_edit_split",
          "tb_create_special_circle"}},
        {"line, one marked point",
         lineOnePoint,
         {"tb_line_points_after", "tb_line_points_before", "tb_line_points_delete", "tb_line_edit_split",
          "tb_line_attributes_deltunnel", "tb_create_edit_undo"},
         {"tb_line_attributes_tunnel"}},
        {"locked line",
         lockedLine,
         {"tb_line_analyse_edit", "tb_create_edit_duplicate"},
         {"groupBox_line_points", "groupBox_line_edit", "tb_line_points_start", "tb_line_points_delete",
          "tb_line_attributes_tunnel", "tb_line_edit_split", "tb_create_edit_convert",
          "groupBox_line_attribut"}},
        {"area",
         area,
         {"tb_line_points_after", "groupBox_line_points", "tb_line_analyse_edit"},
         {"tb_line_points_start", "tb_line_points_before", "tb_line_edit_split", "tb_look_tour_dia",
          "tb_look_tour_flight", "tb_create_edit_delete"}},
        // Splitting a routed line is allowed by its own rule but its group
        // (line or area only) keeps it off.
        {"routed line",
         routed,
         {"tb_look_tour_flight", "tb_look_print_line"},
         {"tb_look_tour_dia", "tb_line_analyse_edit", "groupBox_line_points", "tb_line_edit_split"}},
        {"point", point, {"tb_create_special_circle", "tb_create_special_poi"}, {"tb_line_analyse_edit"}},
        {"two objects",
         two,
         {"tb_create_edit_zoom", "tb_orient_move2d_zoomselected", "tb_create_edit_delete"},
         {"tb_create_edit_duplicate", "tb_create_edit_convert", "tb_create_special_circle"}},
    };
    for (const Row& r : rows) {
        w->updateRibbonState(r.s);
        for (const QString& n : r.enabled)
            EXPECT_TRUE(w->findChild<QWidget*>(n)->isEnabled()) << r.what << ": " << n.toStdString();
        for (const QString& n : r.disabled)
            EXPECT_FALSE(w->findChild<QWidget*>(n)->isEnabled()) << r.what << ": " << n.toStdString();
    }
}

TEST_F(MainWindow, SettingsSectionsSurviveTheirPlaceholders) {
    TestProduct product;
    auto w = makeWindow();
    // A GPS element the assistant cannot use ("NumModels" 0) leaves it as it
    // is, and the sections after it are read all the same.
    const QString in =
        "<MainWindow><GPS><Selected_Model>Navibe GPS</Selected_Model><NumModels>0</NumModels></GPS>"
        "<SEARCH><EventDisplay>3D</EventDisplay><Radius3DPosition>7</Radius3DPosition></SEARCH>"
        "<PATHS><DIR>C:/Touren</DIR></PATHS></MainWindow>";
    XML_File read;
    ASSERT_TRUE(read.openForLoadFromString("<Root FileFormat=\"Settings\">" + in + "</Root>", "Settings"));
    ASSERT_TRUE(w->readWindowSettings(read.getElement("MainWindow")));
    read.close();
    EXPECT_EQ(w->gpsAssistant()->currentModel()->deviceName(), QStringLiteral("Garmin GPS"));

    w->gpsAssistant()->selectModel(QStringLiteral("Navibe GPS"));
    w->gpsAssistant()->currentModel()->port = 2;
    XML_File write;
    ASSERT_TRUE(write.openForSaveToString("Settings"));
    w->writeWindowSettings(write.addElement("MainWindow"));
    const QString out = write.closeToString();
    // The search panel reads and writes its section itself; the export
    // dialog keeps its format choice in "PDA" (no list yet: -1).
    for (const char* part : {"<EventDisplay>3D</EventDisplay>", "<Radius3DPosition>7</Radius3DPosition>",
                             "<DIR>C:/Touren</DIR>", "<PDA>", "<EXPORTFORMAT>-1</EXPORTFORMAT>", "Navibe GPS"})
        EXPECT_TRUE(out.contains(part)) << part << "\n" << out.toStdString();
    EXPECT_LT(out.indexOf("<GPS>"), out.indexOf("<SEARCH>"));

    // The written settings choose the model and its port again.
    auto again = makeWindow();
    XML_File back;
    ASSERT_TRUE(back.openForLoadFromString(out, "Settings"));
    ASSERT_TRUE(again->readWindowSettings(back.getElement("MainWindow")));
    EXPECT_EQ(again->gpsAssistant()->currentModel()->deviceName(), QStringLiteral("Navibe GPS"));
    EXPECT_EQ(again->gpsAssistant()->combo_SerialPort->currentText(), QStringLiteral("COM2"));

    XML_File missing;
    ASSERT_TRUE(
        missing.openForLoadFromString("<Root FileFormat=\"Settings\"><MainWindow/></Root>", "Settings"));
    EXPECT_FALSE(w->readWindowSettings(missing.getElement("Nothing")));
}

}  // namespace

namespace {

// The share of pixels whose colour differs by more than a small amount.
using test::differingShare;

// The window as people see it, with a pinned font, saved beside the test
// ("mainwindow.png") and compared with the reference picture (written anew
// with GLIDORA_WRITE_REFERENCES).
TEST_F(MainWindow, ScreenshotMatchesTheReference) {
    TestProduct product("<SEARCHVERSION>2</SEARCHVERSION><MODE3D>True</MODE3D>");
    test::ensureApplication();
    const QFont previous = QApplication::font();
    QFont pinned(QStringLiteral("DejaVu Sans"));
    pinned.setPixelSize(12);
    QApplication::setFont(pinned);
    {
        auto w = makeWindow();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        // The map view draws its first frame (the empty product's background).
        w->win2D()->slotUpdate();
        QApplication::processEvents();
        const QImage shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shot.size(), QSize(1060, 807));
        if (test::keepPictures()) shot.save(QString::fromStdString(test::keptPath("mainwindow.png")));
        if (qEnvironmentVariableIsSet("GLIDORA_WRITE_REFERENCES")) {
            shot.save(QString::fromUtf8(GLIDORA_TEST_DATA_DIR "/gui/mainwindow.png"));
            QApplication::setFont(previous);
            GTEST_SKIP() << "reference written";
        }
        const QImage reference(QString::fromUtf8(GLIDORA_TEST_DATA_DIR "/gui/mainwindow.png"));
        ASSERT_FALSE(reference.isNull());
        EXPECT_LT(differingShare(shot, reference.convertToFormat(QImage::Format_RGB32)), 0.02);
    }
    QApplication::setFont(previous);
}

}  // namespace

#include <QTest>

#include "gui/Views/WGlidora.h"
#include "render/DispOpenGL.h"
#include "tests/support/TestData.h"

namespace {

// The window on the generated demo product with its default settings.
TEST_F(MainWindow, OnTheDemoProduct) {
    const QString settings = test::DemoProduct::instance().folder() + QLatin1Char('/') +
                             QLatin1String(demo::kDefaultSettingsStem) + QStringLiteral(".xml");
    ConfigManager* config = ConfigManager::instance();
    config->setMap2DGrid(0);
    config->setMap2DMassstab(0);
    ASSERT_TRUE(config->readFile(settings, false));
    {
        WinBrevant w("Glidora Demo", "scene", "scene.cfg");
        EXPECT_EQ(w.size(), QSize(1060, 807));
        EXPECT_EQ(w.Ribbon->count(), 7);
        EXPECT_EQ(w.Ribbon->tabText(w.Ribbon->currentIndex()), "  &Datei  ");
        EXPECT_EQ(w.toolBox->tabText(w.toolBox->currentIndex()), "Objektliste");
        QStringList checked;
        for (LCButton* b : w.findChildren<LCButton*>())
            if (b->isChecked()) checked << b->objectName();
        checked.sort();
        EXPECT_EQ(checked, QStringList({"tb_look_scale_grid", "tb_look_scale_scalebar"}));
        EXPECT_TRUE(w.tb_look_map_switch->isEnabled());
        EXPECT_TRUE(w.tb_help_map_legend->isEnabled());
        // The demo product searches with the current panel.
        EXPECT_TRUE(w.toolBox->indexOf(w.page_SuchenV5) >= 0);
        EXPECT_FALSE(w.tb_help_software_assist->isHidden());
        // The 3D window built the demo product's own scene.
        EXPECT_EQ(w.win3D()->parentWidget(), w.Fenster3D);
        EXPECT_EQ(WGlidora::instance(), w.win3D()->view());
        EXPECT_NE(w.win3D()->view()->terrainMediator(), nullptr);
        // The window part of the settings file reaches the window's sections.
        EXPECT_TRUE(config->readFile(settings, true));
    }
}

// Alt+Return turns the view stack to the 3D window, which shows the demo
// hills from the start view of the settings; the picture is compared with
// its reference (view3d_window.png). Alt+Return again returns to 2D.
TEST_F(MainWindow, AltReturnShowsTheDemoHillsIn3D) {
    const QString settings = test::DemoProduct::instance().folder() + QLatin1Char('/') +
                             QLatin1String(demo::kDefaultSettingsStem) + QStringLiteral(".xml");
    ConfigManager* config = ConfigManager::instance();
    ASSERT_TRUE(config->readFile(settings, false));
    config->setMap2DGrid(0);
    config->setMap2DLink2D3D(0);
    WinBrevant w("Glidora Demo", "scene", "scene.cfg");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Other test programs may share the display and take the focus: the
    // window is made the application's active one for its keys.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(w.is2DActive());
    QTest::keyClick(&w, Qt::Key_Return, Qt::AltModifier);
    ASSERT_TRUE(w.is3DActive());
    EXPECT_EQ(w.tb_orient_place_3Dto2D->fullText(), "3D wie 2D\n");
    EXPECT_TRUE(w.groupBox_orient_cam3d->isEnabled());
    EXPECT_FALSE(w.groupBox_orient_move2d->isEnabled());

    WGlidora* view = w.win3D()->view();
    ASSERT_TRUE(view->isVisible());
    w.win3D()->slotViewAll();
    // Paint like the idle loop until the terrain has loaded.
    test::settle3D(view);
    EXPECT_FALSE(view->needsRepaint());
    view->showGadgets(false);
    const QImage picture = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    view->showGadgets(true);
    const QString path = QString::fromStdString(test::dataPath("gui/view3d_window.png"));
    if (qEnvironmentVariableIsSet("GLIDORA_WRITE_REFERENCES")) {
        picture.save(path);
        GTEST_SKIP() << "reference written";
    }
    const QImage reference(path);
    ASSERT_FALSE(reference.isNull());
    EXPECT_LT(differingShare(picture, reference.convertToFormat(QImage::Format_RGB32)), 0.02);

    // In 3D the map menu offers the 3D data sets; choosing one switches the
    // 3D window to it.
    QStringList names;
    for (QAction* a : w.mapMenu()->actions()) names << a->text();
    EXPECT_EQ(names, QStringList({"Demogelände", "Demogelände im Nebel"}));
    w.mapMenu()->actions()[1]->trigger();
    EXPECT_EQ(w.win3D()->currentDataSet(), 1);
    EXPECT_TRUE(w.mapMenu()->actions()[1]->isChecked());
    EXPECT_FALSE(w.mapMenu()->actions()[0]->isChecked());

    QApplication::setActiveWindow(&w);
    QTest::keyClick(&w, Qt::Key_Return, Qt::AltModifier);
    EXPECT_TRUE(w.is2DActive());
    EXPECT_EQ(w.tb_orient_place_3Dto2D->fullText(), "2D wie 3D\n");
}

TEST_F(MainWindow, SearchMarkerInBothViews) {
    auto w = makeWindow();
    Product* product = Product::current();
    ASSERT_NE(product, nullptr);
    // Without the product's search point nothing is made.
    product->setSearchPoi(false);
    w->showSearchMarker(9.0, 48.0, true);
    EXPECT_EQ(w->searchMarker(), nullptr);
    w->setSearchMarkerVisible(true);  // no marker: nothing happens
    product->setSearchPoi(true);
    // The product's coordinate systems, as start-up sets them.
    CoordManager* coords = CoordManager::instance();
    coords->system2D = product->getCoordSystem();
    coords->zone2D = product->getGKZone();
    coords->system3D = product->getCoordSystem3D();
    coords->zone3D = product->getGKZone3D();

    // A place on the demo hills (map coordinates relative to the 2D origin).
    const P2D local(demo::kAreaWest + 4000 - coords->origin2D.x,
                    demo::kAreaSouth + 6000 - coords->origin2D.y);
    const P2D geo = coords->convert2DToGeo(local.x, local.y, true);
    w->showSearchMarker(geo.x, geo.y, true);
    POI* marker = w->searchMarker();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(GeoObjectManager::instance()->count(), 0);  // not one of the project's objects
    // At the 3D scene point of that map position (the 3D round trip keeps
    // the place within a few centimetres).
    EXPECT_NEAR(marker->geoPosition().x, geo.x, 1e-6);
    EXPECT_NEAR(marker->geoPosition().y, geo.y, 1e-6);
    const P3D scene = w->convertGKtoGL(local);
    EXPECT_NEAR(marker->position3D().z, scene.z, 1e-6);
    EXPECT_TRUE(marker->drawable2D()->visible);
    EXPECT_TRUE(marker->picFileName(0, nullptr).endsWith("select.tif"));
    EXPECT_TRUE(marker->picFileName(1, nullptr).endsWith("pfeil.tif"));
    w->setSearchMarkerVisible(false);
    EXPECT_FALSE(marker->drawable2D()->visible);
    // A second search moves the same marker.
    w->showSearchMarker(geo.x, geo.y, true);
    EXPECT_EQ(w->searchMarker(), marker);
    EXPECT_TRUE(marker->drawable3D()->visible);
}

// The 2D map takes the focus on a click and on Tab and answers its keys:
// arrows pan, Page Up/Down and Ctrl+Up/Down zoom, Home/End go to the zoom
// limits, Ctrl+Right/Left step through the points of the one selected line
// (with Shift the marked range grows and shrinks again).
TEST_F(MainWindow, MapKeysMoveAndZoomTheMap) {
    ConfigManager::instance()->setShowTutorialOnStart(false);
    WinBrevant w("Glidora Demo", "scene", "scene.cfg");
    ASSERT_TRUE(test::openDemoProject());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(w.is2DActive());
    Viewer2D* view = w.win2D()->view();
    view->setCameraPosition(P3D(5000, 5000, 3000));

    // Tab from the widget before the map in the focus chain reaches it.
    QWidget* before = view->previousInFocusChain();
    while (before != view && !(before->isVisible() && before->isEnabled() && (before->focusPolicy() & Qt::TabFocus)))
        before = before->previousInFocusChain();
    ASSERT_NE(before, view);
    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_TRUE(view->hasFocus()) << "focus on " << QApplication::focusWidget()->objectName().toStdString();
    // A click into the map takes the focus too.
    w.setFocus();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(view->width() / 2, view->height() / 2));
    ASSERT_TRUE(view->hasFocus());
    view->setCameraPosition(P3D(5000, 5000, 3000));

    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int dx, dy, dz;  // sign of the eye's change
    };
    const Case cases[] = {
        {"Up", Qt::Key_Up, Qt::NoModifier, 0, 1, 0},
        {"Down", Qt::Key_Down, Qt::NoModifier, 0, -1, 0},
        {"Right", Qt::Key_Right, Qt::NoModifier, 1, 0, 0},
        {"Left", Qt::Key_Left, Qt::NoModifier, -1, 0, 0},
        {"Shift+Right", Qt::Key_Right, Qt::ShiftModifier, 1, 0, 0},
        {"Page Up", Qt::Key_PageUp, Qt::NoModifier, 0, 0, -1},
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier, 0, 0, 1},
        {"Ctrl+Up", Qt::Key_Up, Qt::ControlModifier, 0, 0, -1},
        {"Ctrl+Down", Qt::Key_Down, Qt::ControlModifier, 0, 0, 1},
        {"Home", Qt::Key_Home, Qt::NoModifier, 0, 0, -1},
        {"End", Qt::Key_End, Qt::NoModifier, 0, 0, 1},
    };
    auto sign = [](double d) { return std::abs(d) < 1e-6 ? 0 : (d > 0 ? 1 : -1); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->setCameraPosition(P3D(5000, 5000, 3000));
        const P3D before = view->getCameraPosition();
        QTest::keyClick(view, c.key, c.mods);
        const P3D after = view->getCameraPosition();
        EXPECT_EQ(sign(after.x - before.x), c.dx);
        EXPECT_EQ(sign(after.y - before.y), c.dy);
        EXPECT_EQ(sign(after.z - before.z), c.dz);
    }

    Path* line = nullptr;
    for (LCGeoObject* o : GeoObjectManager::instance()->objects())
        if (auto* p = dynamic_cast<Path*>(o); p && !line && p->pointCount() >= 3) line = p;
    ASSERT_NE(line, nullptr);
    GeoObjectManager::instance()->setAllSelected(false);
    line->setSelected(true);
    line->setSelectedPoint(0, true);
    QTest::keyClick(view, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(line->selectedPoint(), 1);
    EXPECT_EQ(line->markedPointCount(), 1);
    QTest::keyClick(view, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(line->selectedPoint(), 2);
    EXPECT_EQ(line->markedPointCount(), 2);
    QTest::keyClick(view, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(line->selectedPoint(), 1);
    EXPECT_EQ(line->markedPointCount(), 1) << "back over a marked point the range shrinks";
    QTest::keyClick(view, Qt::Key_Left, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(line->selectedPoint(), 0) << "the first point stays";
    ProjectManager::instance()->reset();
}

// A keyboard user reaches the ribbon's commands: Tab goes from the tab bar
// into the current tab's buttons and through all of them; Space and Return
// run the focused command.
TEST_F(MainWindow, RibbonCommandsAreReachedWithTheKeyboard) {
    auto w = makeWindow();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QApplication::setActiveWindow(w.get());
    QWidget* page = w->Ribbon->currentWidget();
    QList<LCButton*> buttons;
    for (LCButton* b : page->findChildren<LCButton*>())
        if (b->isVisibleTo(page) && b->isEnabled()) buttons << b;
    ASSERT_GE(buttons.size(), 2);
    QTabBar* bar = w->Ribbon->tabBar();
    bar->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(bar->hasFocus());
    QSet<LCButton*> reached;
    QWidget* focus = bar;
    for (int i = 0; i < 200 && reached.size() < buttons.size(); ++i) {
        QTest::keyClick(focus, Qt::Key_Tab);
        focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (auto* b = qobject_cast<LCButton*>(focus); b && buttons.contains(b)) reached.insert(b);
        else if (!reached.isEmpty()) break;  // left the tab
    }
    EXPECT_EQ(reached.size(), buttons.size());

    LCButton* first = buttons.front();
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(int(key));
        first->setFocus(Qt::TabFocusReason);
        // The click is what counts here, not the command behind it.
        QObject::disconnect(first, &QAbstractButton::clicked, nullptr, nullptr);
        QSignalSpy spy(first, &QAbstractButton::clicked);
        QTest::keyClick(first, key);
        EXPECT_EQ(spy.count(), 1);
    }
}

// Looking changes nothing: the demo project, opened and then only looked
// at (2D to 3D and back, a pan and a zoom in the map, the height profile
// opened and closed), ends without the save question.
TEST_F(MainWindow, LookingLeavesTheDemoProjectUnchanged) {
    const QString settings = test::DemoProduct::instance().folder() + QLatin1Char('/') +
                             QLatin1String(demo::kDefaultSettingsStem) + QStringLiteral(".xml");
    ASSERT_TRUE(ConfigManager::instance()->readFile(settings, false));
    ConfigManager::instance()->setShowTutorialOnStart(false);
    std::vector<int> exits;
    WinBrevant::setExitFunction([&exits](int code) { exits.push_back(code); });
    auto w = std::make_unique<WinBrevant>("Glidora Demo", "scene", "scene.cfg");
    const QString folder = test::DemoProduct::instance().folder();
    QString error;
    ASSERT_TRUE(demo::writeGeoObjects(folder, demo::Options(), &error)) << error.toStdString();
    geotest::useDemoArea();
    ProjectManager* pm = ProjectManager::instance();
    {
        RecordingPrompt prompt;
        ASSERT_TRUE(w->loadProject(folder + "/" + demo::kDemoProject));
    }
    ASSERT_GT(pm->objectCount(), 5);
    ASSERT_FALSE(pm->isModified());
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QApplication::setActiveWindow(w.get());
    QTest::keyClick(w.get(), Qt::Key_Return, Qt::AltModifier);
    ASSERT_TRUE(w->is3DActive());
    // The 3D view draws until the terrain has loaded: the points' signs
    // stand on it then.
    test::settle3D(w->win3D()->view());
    QApplication::setActiveWindow(w.get());
    QTest::keyClick(w.get(), Qt::Key_Return, Qt::AltModifier);
    ASSERT_TRUE(w->is2DActive());
    EXPECT_FALSE(pm->isModified()) << "after 2D -> 3D -> 2D";

    Viewer2D* view = w->win2D()->view();
    const QPointF from(view->width() / 2.0, view->height() / 2.0), to = from + QPointF(40, 25);
    auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, at, view->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &e);
    };
    const P3D eye = view->getCameraPosition();
    mouse(QEvent::MouseButtonPress, from, Qt::MiddleButton, Qt::MiddleButton);
    mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::MiddleButton);
    mouse(QEvent::MouseButtonRelease, to, Qt::MiddleButton, Qt::NoButton);
    mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::NoButton);
    EXPECT_NE(view->getCameraPosition().x, eye.x) << "the map was panned";
    const P3D panned = view->getCameraPosition();
    QWheelEvent wheel(to, view->mapToGlobal(to), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &wheel);
    EXPECT_NE(view->getCameraPosition().z, panned.z) << "the map was zoomed";
    EXPECT_FALSE(pm->isModified()) << "after pan and zoom";

    w->win2D()->slotWinProfile();
    ASSERT_TRUE(WinProfile::instance()->isVisible());
    WinProfile::instance()->close();
    EXPECT_FALSE(pm->isModified()) << "after the height profile";

    RecordingPrompt prompt;
    prompt.answer(QMessageBox::Cancel);
    w->close();
    EXPECT_TRUE(prompt.boxes().isEmpty()) << "no save question";
    EXPECT_EQ(exits, std::vector<int>{0});
    w.reset();
    WinBrevant::setExitFunction(nullptr);
    pm->reset();
}

}  // namespace
