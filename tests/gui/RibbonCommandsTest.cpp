// The ribbon's commands and the main window's relays, on the main window with
// its tool windows (a call a window cannot carry out is noted on it).
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathEditLogic.h"
#include "app/ConfigManager.h"
#include "app/Prompt.h"
#include "coords/CoordManager.h"
#include "gui/GPS/WinGPS_Assistent.h"
#include "gui/KorvanGUI/RibbonWidgets.h"
#include "gui/MobileExport/WinMobileDeviceExportDialog.h"
#include "gui/MobileExport/WinMobileSelect.h"
#include "gui/ObjectManager/WinObject.h"
#include "gui/Photos/WinDiashow.h"
#include "gui/Profile/WinProfile.h"
#include "gui/Services/TourList.h"
#include "gui/Services/WinCloudLogin.h"
#include "gui/TiravelGUI/ToolWindowCalls.h"
#include "gui/Views/Win2D.h"
#include "gui/Views/Win3D.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "gui/Views/Viewer2D.h"
#include "gui/Routing/WinRouting.h"
#include "routing/RoutingEngine.h"
#include "services/CloudConnection.h"
#include "tests/gui/CloudTestSupport.h"
#include "tests/gui/MainWindowTestSupport.h"
#include "tests/gui/RoutingTestSupport.h"
#include "tests/services/CloudServicePaths.h"
#include "tests/support/LoopbackServer.h"
#include "tiles/HttpsClient.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QShortcut>
#include <QSignalSpy>
#include <QTabBar>

namespace {

using test::makeWindow;
using test::TestProduct;
// Neither fixture adds anything to MainWindowTest. They only give the tests two suite names, so
// the commands and the relays can be run apart with a filter such as RibbonRelays.*.
class RibbonCommands : public test::MainWindowTest {};
class RibbonRelays : public test::MainWindowTest {};

// These are object names, not menu texts, and Effects looks the actions up by them. It also
// reports a triggered action under the same string, so the effect column of the command table has
// to spell it exactly like this.
const char* const kObjectActions[] = {
    "fileImportAction",
    "fileExportAction",
    "datei_Projekt_Container_expand_Action",
    "datei_Projekt_Container_packing_Action",
    "createTextPointAction",
    "createImagePointAction",
    "createMarkerPointAction",
    "createAnnotationAction",
    "createLineAction",
    "createPolygonAction",
    "editUndoAction",
    "editDeleteObjectAction",
    "editCopyObjectAction",
    "fileConvertPOIAction",
    "editFocus2DAction",
    "editFocus3DAction",
};

// What the commands leave on the tool windows: the calls noted on the tool
// windows ("WinRouting: slotDeleteSelectedPoint", "line page: slotFilter")
// and the object manager's triggered actions ("fileImportAction").
class Effects {
public:
    // A missing action is reported by name and skipped, so the others are still watched. The
    // lambdas keep `this`, so the object must stay where it is and outlive the last trigger.
    // Keeping `name` is fine, as it points to a string literal.
    explicit Effects(WinBrevant& w) : w_(w) {
        for (const char* name : kObjectActions) {
            QAction* a = w.objectManager()->findChild<QAction*>(name);
            EXPECT_NE(a, nullptr) << name;
            if (!a) continue;
            actions_ << a;
            QObject::connect(a, &QAction::triggered,
                             [this, name] { triggered_ << QString::fromLatin1(name); });
        }
    }
    // As the object manager does for a selection that allows them.
    void enableActions() {
        // A disabled QAction emits nothing when it is triggered. Without this step a command that
        // does reach its action would leave no trace here.
        for (QAction* a : actions_) a->setEnabled(true);
    }
    // Joins two sources: the actions this object saw triggered, in the order they fired, and the
    // calls noted on the window's children, in the order findChildren yields them. Callers
    // therefore test with contains() or for an empty list, not for positions.
    QStringList all() const {
        QStringList out = triggered_;
        const QWidget* linePage = w_.objectManager()->propertyPanel()->winPathProperties;
        for (QObject* o : w_.findChildren<QObject*>()) {
            // The line page is recognised by its pointer and gets a fixed label, so its entries
            // read "line page: ..." whatever object name it carries. Other objects are listed
            // under their own names.
            const QString name = o == linePage ? QStringLiteral("line page") : o->objectName();
            for (const QString& call : toolWindowCalls(o)) out << name + ": " + call;
        }
        return out;
    }
    // Both stores have to be emptied, since all() reads both: the list kept here and the notes
    // kept on the child objects. Clearing just one would carry calls of one table row into the
    // next.
    void clear() {
        triggered_.clear();
        for (QObject* o : w_.findChildren<QObject*>()) clearToolWindowCalls(o);
    }

private:
    WinBrevant& w_;
    // Holds just the actions that were found, so enableActions() needs no null check.
    QList<QAction*> actions_;
    QStringList triggered_;
};

}  // namespace

// Every command does nothing while its button is disabled, else it brings its
// tab up (-1: the tab stays) and reaches its window. The key Del of the point
// deletion still removes the routing panel's selected route point.
TEST_F(RibbonCommands, ActOnlyWhileEnabledOnTheirTab) {
    // The product is set up before the window and, being declared first, is destroyed after it.
    // The search version given here goes with the place search row, which expects page_SuchenV5.
    TestProduct product("<SEARCHVERSION>5</SEARCHVERSION>");
    RecordingPrompt prompt;
    auto w = makeWindow();
    using Slot = void (WinBrevant::*)();
    // Each row is run twice, first with the button disabled and then enabled. The slot is a
    // pointer to a member, so it can be called without a click. That matters for the disabled run,
    // since Qt swallows a click on a disabled button.
    const struct {
        LCButton* button;
        Slot slot;
        // The tab index expected after the enabled run. -1 means the command must leave the
        // current tab alone. The routing command is an exception handled in the loop, because its
        // tab does not exist until the command adds it.
        int tab;
        const char* effect;  // null: nothing to see on the tool windows
        // Null means the page is not checked after the enabled run, not that it has to stay the
        // same. The disabled run checks the page for every row.
        QWidget* page;       // the tool box's page afterwards, or null
    } rows[] = {
        {w->tb_file_project_new, &WinBrevant::slot_file_project_new, 0, nullptr, nullptr},
        {w->tb_file_project_open, &WinBrevant::slot_file_project_open, 0, nullptr, nullptr},
        {w->tb_file_project_add, &WinBrevant::slot_file_project_add, 0, nullptr, nullptr},
        {w->tb_file_project_save, &WinBrevant::slot_file_project_save, 0, nullptr, nullptr},
        {w->tb_file_project_saveas, &WinBrevant::slot_file_project_saveas, 0, nullptr, nullptr},
        {w->tb_file_project_text, &WinBrevant::slot_file_project_text, 0, nullptr, nullptr},
        {w->tb_file_collection_open, &WinBrevant::slot_file_collection_open, 0, nullptr, nullptr},
        {w->tb_file_collection_osmlist, &WinBrevant::slot_file_collection_osmlist, 0, nullptr,
         w->page_OsmTour},
        {w->tb_file_formats_import, &WinBrevant::slot_file_formats_import, 5, "fileImportAction", nullptr},
        {w->tb_file_formats_export, &WinBrevant::slot_file_formats_export, 5, "fileExportAction", nullptr},
        {w->tb_file_container_unpack, &WinBrevant::slot_file_container_unpack, 0,
         "datei_Projekt_Container_expand_Action", nullptr},
        {w->tb_file_container_pack, &WinBrevant::slot_file_container_pack, 0,
         "datei_Projekt_Container_packing_Action", nullptr},
        {w->tb_file_product_DVD, &WinBrevant::slot_file_product_DVD, 0, nullptr, nullptr},
        {w->tb_look_content_vector, &WinBrevant::slot_look_content_vector, 1, nullptr, w->page_Vektor},
        {w->tb_look_scale_grid, &WinBrevant::slot_look_scale_grid, 1, nullptr, nullptr},
        {w->tb_look_scale_scalebar, &WinBrevant::slot_look_scale_scalebar, 1, nullptr, nullptr},
        {w->tb_look_tour_flight, &WinBrevant::slot_look_tour_flight, 1, nullptr, nullptr},
        {w->tb_look_tour_dia, &WinBrevant::slot_look_tour_dia, 1, nullptr, nullptr},
        {w->tb_look_tour_profile, &WinBrevant::slot_look_tour_profile, -1, nullptr, nullptr},
        {w->tb_orient_move2d_zoomin, &WinBrevant::slot_orient_move2d_zoomin, 2, nullptr, nullptr},
        {w->tb_orient_move2d_zoomout, &WinBrevant::slot_orient_move2d_zoomout, 2, nullptr, nullptr},
        {w->tb_orient_move2d_pan, &WinBrevant::slot_orient_move2d_pan, 2, nullptr, nullptr},
        {w->tb_orient_measure_length, &WinBrevant::slot_orient_measure_length, 2, nullptr, nullptr},
        {w->tb_orient_measure_area, &WinBrevant::slot_orient_measure_area, 2, nullptr, nullptr},
        {w->tb_orient_move2d_zoomselected, &WinBrevant::slot_orient_move2d_zoomselected, 2, nullptr, nullptr},
        {w->tb_orient_place_search, &WinBrevant::slot_orient_place_search, 2, nullptr, w->page_SuchenV5},
        {w->tb_create_object_routing, &WinBrevant::slot_create_object_routing, 3, nullptr, w->page_Routing},
        {w->tb_create_object_textpoi, &WinBrevant::slot_create_object_textpoi, 3, "createTextPointAction",
         w->page_Objekte},
        {w->tb_create_object_picpoi, &WinBrevant::slot_create_object_picpoi, 3, "createImagePointAction",
         w->page_Objekte},
        {w->tb_create_object_marker, &WinBrevant::slot_create_object_marker, 3, "createMarkerPointAction",
         w->page_Objekte},
        {w->tb_create_object_annotation, &WinBrevant::slot_create_object_annotation, 3,
         "createAnnotationAction", w->page_Objekte},
        {w->tb_create_object_line, &WinBrevant::slot_create_object_line, 4, "createLineAction",
         w->page_Objekte},
        {w->tb_create_object_polygon, &WinBrevant::slot_create_object_polygon, 4, "createPolygonAction",
         w->page_Objekte},
        {w->tb_create_edit_undo, &WinBrevant::slot_create_edit_undo, 3, "editUndoAction", nullptr},
        {w->tb_create_edit_delete, &WinBrevant::slot_create_edit_delete, 3, "editDeleteObjectAction",
         w->page_Objekte},
        {w->tb_create_edit_duplicate, &WinBrevant::slot_create_edit_duplicate, 3, "editCopyObjectAction",
         w->page_Objekte},
        {w->tb_create_edit_convert, &WinBrevant::slot_create_edit_convert, 3, "fileConvertPOIAction",
         w->page_Objekte},
        {w->tb_create_edit_zoom, &WinBrevant::slot_create_edit_zoom, 3, "editFocus2DAction", nullptr},
        {w->tb_create_special_circle, &WinBrevant::slot_create_special_circle, 3, nullptr, w->page_Objekte},
        {w->tb_create_special_poi, &WinBrevant::slot_create_special_poi, 3, nullptr, w->page_Objekte},
        {w->tb_line_points_start, &WinBrevant::slot_line_points_start, 4, nullptr, nullptr},
        {w->tb_line_points_before, &WinBrevant::slot_line_points_before, 4, nullptr, nullptr},
        {w->tb_line_points_after, &WinBrevant::slot_line_points_after, 4, nullptr, nullptr},
        {w->tb_line_points_end, &WinBrevant::slot_line_points_end, 4, nullptr, nullptr},
        {w->tb_line_attributes_tunnel, &WinBrevant::slot_line_attributes_tunnel, 4, nullptr, nullptr},
        {w->tb_line_attributes_deltunnel, &WinBrevant::slot_line_attributes_deltunnel, 4, nullptr, nullptr},
        // The line page carries its commands out (PathPropertiesWindowTest).
        {w->tb_line_attributes_addPOI, &WinBrevant::slot_line_attributes_addPOI, 4, nullptr, nullptr},
        {w->tb_line_edit_reverse, &WinBrevant::slot_line_edit_reverse, 4, nullptr, nullptr},
        {w->tb_line_edit_split, &WinBrevant::slot_line_edit_split, 4, nullptr, nullptr},
        {w->tb_line_edit_reduce, &WinBrevant::slot_line_edit_reduce, 4, nullptr, nullptr},
        {w->tb_line_edit_filter, &WinBrevant::slot_line_edit_filter, 4, nullptr, nullptr},
        {w->tb_line_edit_delheights, &WinBrevant::slot_line_edit_delheights, 4, nullptr, nullptr},
        {w->tb_line_edit_raster, &WinBrevant::slot_line_edit_raster, 4, nullptr, nullptr},
        {w->tb_line_analyse_edit, &WinBrevant::slot_line_analyse_edit, 4, nullptr, nullptr},
        // The line tab's profile button runs the view tab's command, which
        // goes by the view tab's button.
        {w->tb_look_tour_profile, &WinBrevant::slot_line_analyse_profile, -1, nullptr, nullptr},
        // The selector shows itself (RibbonRelays.ToolWindowSwitches).
        {w->tb_transfer_mobile_devices, &WinBrevant::slot_transfer_mobile_devices, 5, nullptr, nullptr},
        {w->tb_transfer_mobile_devices_live, &WinBrevant::slot_transfer_mobile_devices_live, 5, nullptr,
         nullptr},
        {w->tb_transfer_files_export, &WinBrevant::slot_transfer_files_export, 5, "fileExportAction",
         nullptr},
        {w->tb_transfer_files_import, &WinBrevant::slot_transfer_files_import, 5, "fileImportAction",
         nullptr},
        {w->tb_transfer_files_geopic, &WinBrevant::slot_transfer_files_geopic, 5, nullptr, nullptr},
        {w->tb_transfer_import_georef, &WinBrevant::slot_transfer_import_georef, 5, nullptr, nullptr},
    };
    Effects effects(*w);
    // The start tab for each row. No row names 6 as its target, so a command that switches tabs is
    // bound to show, and one marked -1 has to end here.
    const int helpTab = 6;
    // The button and its group (a disabled group disables its buttons).
    auto enable = [&w](QWidget* button) {
        // A Qt widget counts as enabled only if its ancestors are too, so the walk goes from the
        // button up to the window, which is left out. The button has to lie inside the window, or
        // the walk would run past the last parent to null.
        for (QWidget* up = button; up != w.get(); up = up->parentWidget()) up->setEnabled(true);
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.button->objectName().toStdString());
        w->Ribbon->setCurrentIndex(helpTab);
        // No row expects page_Eigenschaften afterwards, so starting from it makes any page change
        // visible, in the disabled run as well as in the enabled one.
        w->toolBox->setCurrentWidget(w->page_Eigenschaften);
        effects.clear();
        // The slot is called directly on purpose: what is tested is the slot's own look at its
        // button. Such a call can come from elsewhere, as the line tab's profile command shows,
        // which depends on the view tab's button.
        r.button->setEnabled(false);
        ((*w).*r.slot)();
        EXPECT_EQ(w->Ribbon->currentIndex(), helpTab);
        EXPECT_EQ(effects.all(), QStringList());
        EXPECT_EQ(w->toolBox->currentWidget(), w->page_Eigenschaften);

        // The button is enabled again just before the second run, and the object manager's actions
        // with it. The recorded effects need no clearing in between, since they were just found
        // empty.
        enable(r.button);
        effects.enableActions();
        ((*w).*r.slot)();
        // The route command brings up the routing tab, which it adds.
        const int tab = r.button == w->tb_create_object_routing ? w->Ribbon->indexOf(w->tab_Routing)
                        : r.tab < 0                             ? helpTab
                                                                : r.tab;
        EXPECT_EQ(w->Ribbon->currentIndex(), tab);
        if (r.effect) {
            // Looks for the expected entry among all that was recorded, because a command may
            // cause further calls on the tool windows. The full list is printed if the entry is
            // missing.
            EXPECT_TRUE(effects.all().contains(r.effect)) << effects.all().join(" | ").toStdString();
        }
        if (r.page) {
            EXPECT_EQ(w->toolBox->currentWidget(), r.page);
        }
    }

    // Del with the button disabled: only the route point of the selected
    // flag goes.
    RoutingEngine* engine = RoutingEngine::instance();
    // The engine is a singleton that outlasts this test, while the routed line is a local object.
    // The route is therefore cleared at the end of the test, while the line still exists.
    Path routed(Path::kRouting);
    // The second argument says whether the route's flag is selected. The helper lays a route of
    // two points: with a selected flag one is removed and 1 remains, without one the later call
    // leaves both, so 2.
    test::routeWithFlag(routed, true);
    w->Ribbon->setCurrentIndex(helpTab);
    effects.clear();
    w->tb_line_points_delete->setEnabled(false);
    // The shortcut's signal is emitted directly, so it arrives even though the button is disabled.
    // That is the case under test: the key must still remove the route point, yet neither switch
    // the tab nor reach a tool window.
    emit w->tb_line_points_delete->buttonShortcut()->activated();
    EXPECT_EQ(effects.all(), QStringList());
    EXPECT_EQ(engine->pointCount(), 1);
    EXPECT_EQ(w->Ribbon->currentIndex(), helpTab);
    // Enabled, without a selected flag: the route stays. (Changes of the
    // routed line refresh the ribbon's states: the button is enabled after.)
    engine->clearRoute();
    test::routeWithFlag(routed, false);
    enable(w->tb_line_points_delete);
    w->slot_line_points_delete();
    // With the button enabled the command brings up its tab, even though there is no selected flag
    // and no route point goes.
    EXPECT_EQ(w->Ribbon->currentIndex(), 4);
    EXPECT_EQ(engine->pointCount(), 2);
    engine->clearRoute();
}

// Import and export leave the "Datei" tab in front when started from it.
TEST_F(RibbonCommands, ImportAndExportStayOnTheFileTab) {
    TestProduct product;
    RecordingPrompt prompt;  // the object manager's file choosers are cancelled
    auto w = makeWindow();
    using Slot = void (WinBrevant::*)();
    const Slot commands[] = {&WinBrevant::slot_file_formats_import, &WinBrevant::slot_file_formats_export,
                             &WinBrevant::slot_transfer_files_import,
                             &WinBrevant::slot_transfer_files_export};
    // Starting on 0 the ribbon stays there, from other tabs it goes to 5. The moves from 3 and 6
    // also prove that the commands really ran: an idle command would pass the first and third
    // pair, but not these two.
    const struct { int from, to; } moves[] = {{0, 0}, {3, 5}, {5, 5}, {6, 5}};
    for (Slot slot : commands)
        for (const auto& m : moves) {
            w->Ribbon->setCurrentIndex(m.from);
            ((*w).*slot)();
            EXPECT_EQ(w->Ribbon->currentIndex(), m.to) << "from " << m.from;
        }
}

// Each route type: switching to it unchecks the old type first (its slot
// gets false and must not act), then the new one acts; clicking the checked
// type again leaves it checked.
TEST_F(RibbonCommands, RouteTypes) {
    TestProduct product;
    auto w = makeWindow();
    // What the routing controller was given.
    RoutingEngine* engine = RoutingEngine::instance();
    // Collects the button names with + or - in the order the signals arrive, so the test can check
    // not just which buttons changed but that the old one was released before the new one was set.
    QStringList toggles;
    for (LCButton* b : {w->tb_route_type_pedestrian, w->tb_route_type_hiking, w->tb_route_type_touring,
                        w->tb_route_type_racing, w->tb_route_type_mtb, w->tb_route_type_car})
        QObject::connect(b, &QAbstractButton::toggled,
                         [&toggles, b](bool on) { toggles << b->objectName() + (on ? "+" : "-"); });
    // The same button can stand for two types, depending on the network. Touring gives type 2
    // offline, which waits for Apply with the option buttons usable, but type 7 online, which goes
    // to the engine at once with OnlineType 1.
    const struct {
        LCButton* button;
        void (WinBrevant::*slot)(bool);
        bool onlineOnly;
        int type;
        // True for the online types: their choice reaches the engine with the click, and Apply
        // stays disabled. For the offline types the engine gets nothing until Apply is pressed.
        bool appliedAtOnce;
        bool optionsEnabled;  // the three option buttons (when not applied at once)
        int onlineType;       // the "OnlineType" parameter of the types applied at once
    } rows[] = {
        {w->tb_route_type_pedestrian, &WinBrevant::slot_route_type_pedestrian, true, 6, true, false, 2},
        {w->tb_route_type_hiking, &WinBrevant::slot_route_type_hiking, false, 1, false, false, 0},
        {w->tb_route_type_touring, &WinBrevant::slot_route_type_touring, false, 2, false, true, 0},
        {w->tb_route_type_touring, &WinBrevant::slot_route_type_touring, true, 7, true, false, 1},
        {w->tb_route_type_racing, &WinBrevant::slot_route_type_racing, false, 3, false, true, 0},
        {w->tb_route_type_mtb, &WinBrevant::slot_route_type_mtb, false, 4, false, true, 0},
        {w->tb_route_type_car, &WinBrevant::slot_route_type_car, true, 5, true, false, 3},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.button->objectName().toStdString() + (r.onlineOnly ? " online" : ""));
        // The first argument switches the offline network, the second the online one. Just one of
        // them is on in each row, which decides the type a button stands for.
        w->setRoutingNetwork(!r.onlineOnly, r.onlineOnly);
        RouteOptions start;
        // The start type must differ from the row's type, or the click would change nothing. It is
        // 4 (mountain bike), except in the row for type 4 itself, which starts from 1 (hiking).
        // `old` is the button that belongs to the start type.
        start.type = r.type == 4 ? 1 : 4;
        LCButton* old = r.type == 4 ? w->tb_route_type_hiking : w->tb_route_type_mtb;
        w->updateRoutingButtons(&start);
        // Cleared after updateRoutingButtons(), because setting the start type can itself toggle
        // buttons. From here on just the effects of the click are recorded.
        engine->clearParameters();
        toggles.clear();

        r.button->click();
        // Comparing the whole list checks the order and the number of signals: exactly one release
        // of the old button, then one setting of the new one, with no third button touched.
        EXPECT_EQ(toggles, QStringList({old->objectName() + "-", r.button->objectName() + "+"}));
        EXPECT_EQ(w->routeOptions().type, r.type);
        EXPECT_FALSE(old->isChecked());
        EXPECT_TRUE(r.button->isChecked());
        if (r.appliedAtOnce) {
            EXPECT_EQ(engine->parameters["OnlineType"], r.onlineType);
            EXPECT_FALSE(w->tb_route_option_apply->isEnabled());
        } else {
            EXPECT_TRUE(engine->parameters.empty());
            EXPECT_TRUE(w->tb_route_option_apply->isEnabled());
            // The three option buttons belong to the profiles that use them. Hiking waits for
            // Apply like the other offline types, but offers none of these options.
            EXPECT_EQ(w->tb_route_option_traffic->isEnabled(), r.optionsEnabled);
            EXPECT_EQ(w->tb_route_option_long_distance->isEnabled(), r.optionsEnabled);
            EXPECT_EQ(w->tb_route_option_only_cycleways->isEnabled(), r.optionsEnabled);
        }

        // Unchecking the checked type: it stays checked and nothing happens.
        engine->clearParameters();
        // Two ways to the same case: the click goes through the button, and the direct call hands
        // the slot the `false` it would get from being unchecked. Neither may change the type or
        // send a parameter.
        r.button->click();
        ((*w).*r.slot)(false);
        EXPECT_TRUE(r.button->isChecked());
        EXPECT_EQ(w->routeOptions().type, r.type);
        EXPECT_TRUE(engine->parameters.empty());
    }
}

// Triggers each difficulty in the menu and checks that the option, the button's icon, the menu's
// check mark and the Apply button all follow the same level.
TEST_F(RibbonCommands, DifficultyShowsItsIcon) {
    TestProduct product;
    auto w = makeWindow();
    RouteOptions routed;
    // Level 1 is what the routed line was computed with. It stays the reference throughout, since
    // the test never presses Apply.
    routed.difficulty = 1;
    w->updateRoutingButtons(&routed);
    const QList<QAction*> levels = w->difficultyMenu()->actions();
    // The loop below indexes the list with levels up to 3, so the test stops here if the menu has
    // another size.
    ASSERT_EQ(levels.size(), 4);
    // In this order each step is a real change, beginning with 1 to 3. It ends on the routed
    // line's own level, so Apply, enabled by the three steps before, has to become disabled again.
    for (int level : {3, 0, 2, 1}) {
        SCOPED_TRACE(level);
        levels[level]->trigger();
        EXPECT_EQ(w->routeOptions().difficulty, level);
        // QIcon has no comparison of its own, so both icons are drawn at the same size and
        // compared pixel by pixel.
        const QImage shown = w->tb_route_option_difficulty->icon().pixmap(32).toImage();
        for (int other = 0; other < 4; ++other) {
            const QImage icon =
                QIcon(QString(":/Korvan_Icons/KorvanGUI/Icon/schwierigkeit%1_32.png").arg(other))
                    .pixmap(32)
                    .toImage();
            // A resource that cannot be loaded gives a null image. The comparison below would then
            // say nothing about the button, so the test stops.
            ASSERT_FALSE(icon.isNull());
            // Checks both directions: the level's own icon has to match and the three others must
            // not. This also requires the four pictures to differ from each other.
            EXPECT_EQ(shown == icon, other == level) << "icon " << other;
            EXPECT_EQ(levels[other]->isChecked(), other == level);
        }
        // Apply is offered only for a difficulty other than the routed line's.
        EXPECT_EQ(w->tb_route_option_apply->isEnabled(), level != 1);
    }
}

TEST_F(RibbonCommands, ViewSwitchIconsAndTexts) {
    TestProduct product;
    auto w = makeWindow();
    // A click on a disabled button does nothing, so the rest of the test makes sense only if the
    // switch is enabled.
    ASSERT_TRUE(w->tb_look_map_switch->isEnabled());
    auto image = [](const QIcon& icon) { return icon.pixmap(32).toImage(); };
    auto resource = [&](const char* name) {
        return image(QIcon(QString(":/Korvan_Icons/KorvanGUI/Icon/") + name));
    };
    // Tab 4 holds neither of the two buttons checked here, so if the switch brought up the view
    // tab or the orientation tab, it would show.
    w->Ribbon->setCurrentIndex(4);
    w->tb_look_map_switch->click();
    EXPECT_TRUE(w->is3DActive());
    // The switch shows the view it leads to, not the current one: the 2D icon while 3D is active,
    // and the 3D icon after going back. The line break at the end of the other button's text
    // belongs to the expected text.
    EXPECT_EQ(image(w->tb_look_map_switch->icon()), resource("2D_32.png"));
    EXPECT_EQ(image(w->tb_orient_place_3Dto2D->icon()), resource("2D3D_32.png"));
    EXPECT_EQ(w->tb_orient_place_3Dto2D->text(), "3D wie 2D\n");
    EXPECT_EQ(w->Ribbon->currentIndex(), 4);  // no tab switch
    w->tb_look_map_switch->click();
    EXPECT_TRUE(w->is2DActive());
    EXPECT_EQ(image(w->tb_look_map_switch->icon()), resource("3D_32.png"));
    EXPECT_EQ(image(w->tb_orient_place_3Dto2D->icon()), resource("3D2D_32.png"));
    EXPECT_EQ(w->tb_orient_place_3Dto2D->text(), "2D wie 3D\n");
    // Disabled (a product without 3D): nothing switches.
    w->tb_look_map_switch->setEnabled(false);
    // Called directly, because a click on the disabled button would not get as far as the slot,
    // and the slot's own check would go untested.
    w->slot_look_map_switch();
    EXPECT_TRUE(w->is2DActive());
}

// "Startansicht": the stored start views by the kind of bookmarks; in 3D
// the 3D window's own start view.
TEST_F(RibbonCommands, HomeGoesToTheStoredStartView) {
    ConfigManager* config = ConfigManager::instance();
    // The start views live in the shared configuration. They are kept here and written back after
    // the last row, so later tests find them as they were.
    const P3D keptView = config->getStartView2D(), keptGeo = config->getStartView2DGeo();
    // Names where the 2D camera has to end up: Home is the view's own home position, Local the
    // stored map position, Geo the stored geographic one converted to the map, and Unmoved the
    // place it was at before.
    enum Expect { Home, Local, Geo, Unmoved };
    // The rows show the order of choice. With geographic bookmarks the geographic view wins,
    // unless it is all zero, when the map view is used. If that is zero as well, the view goes to
    // its own home. In 3D the 2D camera stays put.
    const struct {
        bool geoBookmarks;
        bool shown3D;
        P3D startView, startGeo;
        Expect expect;
    } rows[] = {
        {false, false, P3D(0, 0, 0), P3D(0, 0, 0), Home},
        {false, false, P3D(100, 200, 3000), P3D(10.5, 51.2, 800), Local},  // geographic one unused
        {true, false, P3D(100, 200, 3000), P3D(10.5, 51.2, 800), Geo},
        {true, false, P3D(100, 200, 3000), P3D(0, 0, 0), Local},
        {false, true, P3D(100, 200, 3000), P3D(0, 0, 0), Unmoved},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(int(&r - rows));
        // The kind of bookmarks is a property of the product, so product and window are built anew
        // for each row.
        TestProduct product(r.geoBookmarks ? "<GEOBOOKMARKS>True</GEOBOOKMARKS>" : "");
        auto w = makeWindow();
        Viewer2D* view = w->win2D()->view();
        // The rows give positions relative to this origin. For 100 the stored value is origin.x +
        // 100, and the camera has to arrive at 100 again. A zero is stored as plain zero without
        // the origin, because it stands for "no start view".
        const P2D origin = CoordManager::instance()->origin2D;
        // The start view is stored in global map coordinates.
        config->setStartView2D(P3D(r.startView.x == 0 ? 0 : origin.x + r.startView.x,
                                   r.startView.y == 0 ? 0 : origin.y + r.startView.y, r.startView.z));
        config->setStartView2DGeo(r.startGeo);
        // A place none of the expected positions comes near, so a camera that was not moved cannot
        // be mistaken for one that was.
        const P3D away(123456, 654321, 4321);
        view->setCameraPosition(away);
        P3D home = away;
        // The home position is not known as a number, so the view is asked to go there and its
        // position is read. The camera is then sent away again, and the test stops if home and
        // away are equal, since arriving would prove nothing.
        if (r.expect == Home) {
            view->home();
            home = view->getCameraPosition();
            view->setCameraPosition(away);
            ASSERT_FALSE(home == away);
        }
        if (r.shown3D) w->slot3D(true);
        w->Ribbon->setCurrentIndex(0);
        w->slot_orient_place_home();
        // The tab comes up in every row, also in 3D, where the 2D camera does not move.
        EXPECT_EQ(w->Ribbon->currentIndex(), 2);
        const P3D at = view->getCameraPosition();
        switch (r.expect) {
            case Home:
                EXPECT_EQ(at, home);
                break;
            case Local:
                EXPECT_NEAR(at.x, 100, 1e-6);
                EXPECT_NEAR(at.y, 200, 1e-6);
                EXPECT_NEAR(at.z, 3000, 1e-6);
                break;
            case Geo: {
                // Unlike the stored map position, the converted point is compared with the camera
                // as it is, without the origin. Just the height, 800, is taken over from the
                // stored value directly.
                const P2D p = CoordManager::instance()->convertGeoTo2D(10.5, 51.2, true);
                EXPECT_NEAR(at.x, p.x, 1e-6);
                EXPECT_NEAR(at.y, p.y, 1e-6);
                EXPECT_NEAR(at.z, 800, 1e-6);
                break;
            }
            case Unmoved:
                EXPECT_EQ(at, away);
                break;
        }
        // A disabled button leaves the camera alone.
        view->setCameraPosition(away);
        w->tb_orient_place_home->setEnabled(false);
        w->slot_orient_place_home();
        EXPECT_EQ(view->getCameraPosition(), away);
    }
    config->setStartView2D(keptView);
    config->setStartView2DGeo(keptGeo);
}

namespace {

// Global because a Qt message handler is a plain function pointer and cannot carry a reference to
// a local list.
QStringList gMessages;
void collectMessage(QtMsgType, const QMessageLogContext&, const QString& text) { gMessages << text; }

using cloudpaths::kLogin;

// The e-mail addresses of the logins the service saw.
QStringList loginsOf(const apptest::LoopbackServer& server) {
    // Requests and records run in step, so the index of a login path also finds its body. A login
    // with an empty address adds an empty string, which keeps one entry for each login.
    QStringList out;
    for (int i = 0; i < server.requests().size(); ++i)
        if (server.requests()[i] == kLogin) {
            const QByteArray body = server.records()[i].body;
            // The searched text is 9 characters long, so adding 9 leads to the first character of
            // the address. The address then runs up to the next quotation mark.
            const int at = body.indexOf("\"email\":\"") + 9;
            out << QString::fromUtf8(body.mid(at, body.indexOf('"', at) - at));
        }
    return out;
}

}  // namespace

// The cloud button: a held session, the saved login of the settings, else
// (never at start-up) the login dialog; a failed login leaves the button
// unchecked. The real connection talks to the loopback service; the saved
// password reaches the connection and nothing else.
TEST_F(RibbonCommands, CloudLogin) {
    ConfigManager* config = ConfigManager::instance();
    apptest::LoopbackServer server;
    // Needed before the first request: the connection has to accept the loopback server's
    // certificate. It is undone at the end by clearing the CA certificates.
    test::trustLoopbackForCloud();
    CloudConnection* cloud = CloudConnection::instance();
    const QUrl keptServer = cloud->server();
    cloud->setServer(QUrl(server.origin()));
    // The session ends one hour from now, computed at run time, so it cannot run out during the
    // test.
    const QByteArray accepted = "{\"d\":{\"status\":0,\"session_id\":\"S\",\"expire\":" +
                                QByteArray::number(QDateTime::currentSecsSinceEpoch() + 3600) +
                                ",\"publisher_name\":\"P\"}}";
    // The service reports one changed tour and delivers one tour in the next answer. This is where
    // the single row expected in the tour list comes from.
    server.serve(QStringLiteral("/TourService.asmx/getChanged"),
                 {200, "{\"d\":{\"status\":0,\"tours\":[1]}}"});
    server.serve(QStringLiteral("/TourService.asmx/getTours"),
                 {200, "{\"d\":{\"tours\":[{\"name\":\"Hochwald\"}]}}"});
    // "held" is what the connection already has, "saved" is what the settings hold. The row with a
    // held session gives them different addresses, and just the held one may reach the service,
    // which shows that it takes precedence.
    const struct {
        const char* what;
        bool atStartup;
        QString heldEmail, heldPassword, savedEmail, savedPassword;
        bool serviceAccepts;
        // QDialog::Rejected is 0 and Accepted is 1, so -1 is free to mean that no dialog may
        // appear, and a test for >= 0 tells the cases apart.
        int dialogAnswer;  // -1: not shown
        QStringList logins;
        bool on;
    } rows[] = {
        {"start-up, saved login right",
         true,
         "",
         "",
         "wanda@example.org",
         "Gipfel!2026",
         true,
         -1,
         {"wanda@example.org"},
         true},
        {"start-up, saved login wrong: silent",
         true,
         "",
         "",
         "wanda@example.org",
         "Tal!2025",
         false,
         -1,
         {"wanda@example.org"},
         false},
        {"start-up, nothing saved: silent", true, "", "", "", "", false, -1, {}, false},
        {"click, session held",
         false,
         "wanda@example.org",
         "Gipfel!2026",
         "otto@example.org",
         "Tal!2025",
         true,
         -1,
         {"wanda@example.org"},
         true},
        {"click, saved login wrong, dialog cancelled",
         false,
         "",
         "",
         "wanda@example.org",
         "Tal!2025",
         false,
         QDialog::Rejected,
         {"wanda@example.org"},
         false},
        // The dialog's own login is left out here; the list logs in anew.
        {"click, nothing saved, dialog accepted", false, "", "", "", "", true, QDialog::Accepted, {""}, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        TestProduct product;
        RecordingPrompt prompt;
        // The answer is laid ready before the window exists. It is given just in rows that expect
        // the dialog; in the others a dialog would still be recorded and fail the check below.
        if (r.dialogAnswer >= 0) prompt.answerDialog(r.dialogAnswer);
        server.serve(kLogin,
                     {200, r.serviceAccepts ? accepted
                                            : QByteArray("{\"d\":{\"status\":-1,\"errorMessage\":\"x\"}}")});
        // The server serves all rows and its list of requests keeps growing. This count marks
        // where the current row begins.
        const int before = int(server.requests().size());
        // Clears the session left by the row before, then sets the held and saved logins. All of
        // this has to happen before makeWindow(), because the login at start-up runs while the
        // window is built.
        cloud->clearLogin();
        cloud->setEmail(r.heldEmail);
        cloud->setPassword(r.heldPassword);
        config->setCloudEmail(r.savedEmail);
        config->setCloudPassword(r.savedPassword);
        config->setCloudAutoLogin(r.atStartup);
        gMessages.clear();
        // The handler covers the building of the window and the click, the two places where a
        // login can happen. The previous one is put back right after, before the checks.
        const QtMessageHandler previous = qInstallMessageHandler(collectMessage);
        auto w = makeWindow();
        TourList* tours = w->cloudTourList();
        // Start-up rows click nothing: building the window alone has to bring about the expected
        // result. The others begin on tab 1, so the change to 5 is visible.
        if (!r.atStartup) {
            w->Ribbon->setCurrentIndex(1);
            w->tb_transfer_online_cloud->click();
            EXPECT_EQ(w->Ribbon->currentIndex(), 5);
        }
        qInstallMessageHandler(previous);

        QStringList logins = loginsOf(server);
        int earlier = 0;
        // Counts the logins made before this row, so mid() can cut them off. In the fourth row,
        // for example, the first two rows made one login each and the third none, so the list is
        // compared from position 2.
        for (int i = 0; i < before; ++i) earlier += server.requests()[i] == kLogin ? 1 : 0;
        EXPECT_EQ(logins.mid(earlier), r.logins);
        const bool dialogShown =
            !prompt.boxes().isEmpty() && prompt.boxes().first().kind == RecordingPrompt::DialogBox;
        EXPECT_EQ(dialogShown, r.dialogAnswer >= 0);
        EXPECT_EQ(w->tb_transfer_online_cloud->isChecked(), r.on);
        EXPECT_EQ(!tours->isHidden(), r.on);
        // Without a login the list may have no model at all, which counts as zero rows here.
        EXPECT_EQ(tours->tourModel() ? tours->tourModel()->rowCount() : 0, r.on ? 1 : 0);
        if (r.on) {
            EXPECT_EQ(w->toolBox->currentIndex(), 0);
        }
        // An override cursor set during the login has to be taken back on each way out, the failed
        // and cancelled ones included, or it would stay over the whole application.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // The two fragments are the beginnings of the two passwords in the table, so a message
        // with even that part of one is caught. The messages were collected during start-up and
        // click.
        for (const QString& m : gMessages)
            EXPECT_FALSE(m.contains("Gipfel") || m.contains("Tal!")) << m.toStdString();

        // Off: the tour list goes and the credentials are dropped.
        if (r.on) {
            // The button is checked at this point, so a second click switches the cloud off.
            w->tb_transfer_online_cloud->click();
            EXPECT_TRUE(tours->isHidden());
            EXPECT_TRUE(cloud->getEmail().isEmpty());
            EXPECT_TRUE(cloud->getPassword().isEmpty());
        }
        w.reset();
    }
    // Connection and settings are singletons. They are emptied, and the server and certificates
    // put back, so later tests neither log in at start-up nor talk to this loopback server.
    cloud->setEmail(QString());
    cloud->setPassword(QString());
    cloud->clearLogin();
    cloud->setServer(keptServer);
    HttpsClient::clearCaCertificates();
    config->setCloudEmail(QString());
    config->setCloudPassword(QString());
    config->setCloudAutoLogin(false);
}

// --- Relays --------------------------------------------------------------------

// The five mode buttons show the tool in use: choosing another tool, from
// the ribbon or from the 2D window, takes the mark off the one before.
TEST_F(RibbonRelays, ModeButtonsFollowTheToolInUse) {
    TestProduct product;
    auto w = makeWindow();
    // The test has to stay on this tab, since leaving it would end measuring and uncheck the
    // buttons by itself.
    w->Ribbon->setCurrentIndex(2);
    LCButton* const modes[] = {w->tb_orient_move2d_pan, w->tb_orient_move2d_zoomin,
                               w->tb_orient_measure_length, w->tb_orient_measure_area,
                               w->tb_orient_move2d_zoomout};
    // Checks all five buttons, not just the expected one. With nullptr no button matches, so all
    // of them have to be unchecked.
    const auto checkedOnly = [&](LCButton* on) {
        for (LCButton* b : modes) EXPECT_EQ(b->isChecked(), b == on) << b->objectName().toStdString();
    };
    w->tb_orient_move2d_zoomin->click();
    checkedOnly(w->tb_orient_move2d_zoomin);
    w->tb_orient_measure_length->click();
    checkedOnly(w->tb_orient_measure_length);
    EXPECT_EQ(w->win2D()->tool(), 2);
    w->tb_orient_measure_area->click();
    checkedOnly(w->tb_orient_measure_area);
    // Triggers the 2D window's own action instead of a ribbon button, to show that the marks
    // follow the tool and not the click.
    w->win2D()->APan->trigger();
    checkedOnly(w->tb_orient_move2d_pan);
    EXPECT_EQ(w->win2D()->tool(), 0);
    // A tool none of the buttons stands for (picking a point) clears them all.
    w->win2D()->setPointPickMode(true);
    checkedOnly(nullptr);
    // Ending the point picking leads to the select tool, not back to panning, which was in use
    // before. That is why no button is marked afterwards.
    w->win2D()->setPointPickMode(false);
    checkedOnly(nullptr);
    EXPECT_TRUE(w->win2D()->ASelect->isChecked());
}

// Leaving "Orientieren" ends measuring and returns the 2D window to selecting;
// between two other tabs the select tool is left alone.
TEST_F(RibbonRelays, LeavingTheOrientTabEndsMeasuring) {
    TestProduct product;
    auto w = makeWindow();
    w->Ribbon->setCurrentIndex(2);
    w->tb_orient_measure_length->click();
    // Makes sure that measuring is really on and selecting off. Otherwise the checks after the tab
    // change would hold without anything having happened.
    ASSERT_TRUE(w->win2D()->ADistance->isChecked());
    ASSERT_FALSE(w->win2D()->ASelect->isChecked());
    w->Ribbon->setCurrentIndex(3);
    EXPECT_TRUE(w->win2D()->ASelect->isChecked());
    EXPECT_FALSE(w->win2D()->ADistance->isChecked());
    EXPECT_FALSE(w->tb_orient_measure_length->isChecked());
    EXPECT_EQ(w->win2D()->tool(), -1);
    // Set up after the first tab change, which itself turns selecting on. The spy therefore sees
    // just the move from 3 to 4, which must not trigger the action again.
    QSignalSpy select(w->win2D()->ASelect, &QAction::triggered);
    w->Ribbon->setCurrentIndex(4);
    EXPECT_EQ(select.count(), 0);
    // Leaving "Linie" ends adding points.
    w->Ribbon->setCurrentIndex(4);
    // The adding mode is held by a singleton rather than by the window, so it is switched on there
    // directly and has to be ended by the window's tab change.
    PathEditLogic::instance()->slotAddPointAtEnd(true);
    ASSERT_TRUE(PathEditLogic::instance()->isAddModeActive());
    w->Ribbon->setCurrentIndex(0);
    EXPECT_FALSE(PathEditLogic::instance()->isAddModeActive());
}

TEST_F(RibbonRelays, PicksPassOnlyWhilePickingIsOn) {
    TestProduct product;
    auto w = makeWindow();
    // Gives the views a real size. The point (400, 300) used below then lies within the window's
    // measures, while (-50000, -50000) is far outside.
    w->resize(800, 600);
    w->show();
    QSignalSpy picked2D(w.get(), &WinBrevant::sig2DPointPicked);
    QSignalSpy picked3D(w.get(), &WinBrevant::sig3DPointPicked);
    QSignalSpy selected2D(w.get(), &WinBrevant::sigSelectedDrawables2D);
    QSignalSpy selected3D(w.get(), &WinBrevant::sigSelectedDrawables3D);
    // Picking and selecting have separate switches. Both are turned off explicitly, so the first
    // part does not depend on how the window starts.
    w->slotActivatePicking(false);
    w->slotActivateSelection(false);
    emit w->win2D()->sig2DPointPicked(P2D(10, 20));
    w->slotGetPickedPoint3D(P2D(400, 300));
    w->slotGetSelectedDrawables2D(P2D(10, 20), 100);
    w->slotGetSelectedDrawables3D(P2D(400, 300));
    // Counts cannot be negative, so a sum of 0 means that none of the four signals was sent.
    EXPECT_EQ(picked2D.count() + picked3D.count() + selected2D.count() + selected3D.count(), 0);

    w->slotActivatePicking(true);
    emit w->win2D()->sig2DPointPicked(P2D(10, 20));
    // The next line reads the first recorded signal, so the test stops if there is none.
    ASSERT_EQ(picked2D.count(), 1);
    EXPECT_EQ(picked2D[0][0].value<P2D>(), P2D(10, 20));
    // Far outside the 3D view nothing is hit, and nothing is reported.
    w->slotGetPickedPoint3D(P2D(-50000, -50000));
    EXPECT_EQ(picked3D.count(), 0);
    w->slotActivateSelection(true);
    w->slotGetSelectedDrawables3D(P2D(-50000, -50000));
    EXPECT_EQ(selected3D.count(), 0);
    w->slotActivatePicking(false);
    EXPECT_FALSE(w->isPickingMode());
}

TEST_F(RibbonRelays, CreationButtonsAndCheckMarks) {
    TestProduct product;
    auto w = makeWindow();
    QList<LCButton*> create = {w->tb_create_object_textpoi, w->tb_create_object_picpoi,
                               w->tb_create_object_marker, w->tb_create_object_annotation};
    const struct {
        // The value handed to deselectAllCreate(). It counts from 1, the list from 0: 2 leaves
        // just create[1], the image point, checked. 0, 5 and -1 belong to no button and clear all
        // four.
        int index;
        int checked;  // position in `create`, -1: none
    } rows[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {0, -1}, {5, -1}, {-1, -1}};
    for (const auto& r : rows) {
        // All four are checked beforehand, so each one that should be cleared really has to be
        // changed by the call.
        for (LCButton* b : create) b->setChecked(true);
        w->deselectAllCreate(r.index);
        for (int i = 0; i < create.size(); ++i) EXPECT_EQ(create[i]->isChecked(), i == r.checked) << r.index;
    }

    // The object manager's creation modes, the profile and slide-show
    // windows' closing and the point editor move the check marks.
    QAction* marker = w->objectManager()->createMarkerPointAction;
    // Only the object manager's action is changed. The ribbon button has to follow in both
    // directions without being touched.
    marker->setChecked(true);
    EXPECT_TRUE(w->tb_create_object_marker->isChecked());
    marker->setChecked(false);
    EXPECT_FALSE(w->tb_create_object_marker->isChecked());

    // Both profile buttons run a command that goes by this button, so it must be enabled or the
    // calls below would do nothing.
    w->tb_look_tour_profile->setEnabled(true);
    w->slot_look_tour_profile();
    EXPECT_TRUE(w->tb_look_tour_profile->isChecked());
    EXPECT_TRUE(w->tb_line_analyse_profile->isChecked());
    w->heightProfileWindow()->show();
    // The command works as a switch that goes by whether the window is visible: it shows a hidden
    // profile and hides a visible one. The show() above makes sure that this call takes the hiding
    // branch.
    w->slot_look_tour_profile();  // visible: hides it
    EXPECT_TRUE(w->heightProfileWindow()->isHidden());
    EXPECT_FALSE(w->tb_look_tour_profile->isChecked());
    w->slot_look_tour_profile();
    // The signal is emitted by hand, in place of the user closing the window. Both profile
    // buttons, on the view tab and on the line tab, have to lose their mark.
    emit qobject_cast<WinProfile*>(w->heightProfileWindow())->closed();
    EXPECT_FALSE(w->tb_look_tour_profile->isChecked());
    EXPECT_FALSE(w->tb_line_analyse_profile->isChecked());

    w->tb_look_tour_dia->setChecked(true);
    emit w->diashowWindow()->sigClosed();
    EXPECT_FALSE(w->tb_look_tour_dia->isChecked());
}

// checkRibbon() brings up its first tab, unless the ribbon is already on the second one. From tab
// 3, checkRibbon(5, 0) goes to 5, and from tab 0 it stays on 0.
TEST_F(RibbonRelays, CheckRibbonKeepsTheSecondTab) {
    TestProduct product;
    auto w = makeWindow();
    // Without the routing tab the ribbon has the seven tabs 0 to 6, and each serves as the start
    // once.
    for (int current = 0; current < 7; ++current) {
        w->Ribbon->setCurrentIndex(current);
        // -1 as the second tab matches no current tab, so nothing is kept and the ribbon always
        // goes to 6.
        w->checkRibbon(6, -1);
        EXPECT_EQ(w->Ribbon->currentIndex(), 6) << current;
        w->Ribbon->setCurrentIndex(current);
        w->checkRibbon(5, 0);
        EXPECT_EQ(w->Ribbon->currentIndex(), current == 0 ? 0 : 5) << current;
        // 7 and -1 lie outside the range 0 to 6. Such a call has to leave the ribbon where the one
        // before put it.
        w->checkRibbon(7);  // no routing tab shown: no such tab
        w->checkRibbon(-1);
        EXPECT_EQ(w->Ribbon->currentIndex(), current == 0 ? 0 : 5) << current;
    }
}

// Applying equal options does not compute the route again.
TEST_F(RibbonRelays, EqualRoutingOptionsDoNotReroute) {
    TestProduct product;
    auto w = makeWindow();
    RoutingEngine* engine = RoutingEngine::instance();
    engine->clearParameters();
    RouteOptions routed;
    routed.type = 3;
    w->updateRoutingButtons(&routed);
    // Nothing differs from the routed line, so nothing is sent to the engine, yet the call still
    // reports success.
    EXPECT_TRUE(w->applyRoutingOptions());
    EXPECT_TRUE(engine->parameters.empty());

    // One changed option is enough to enable Apply. Pressing it hands the new values to the
    // engine.
    w->tb_route_option_traffic->click();
    ASSERT_TRUE(w->tb_route_option_apply->isEnabled());
    w->tb_route_option_apply->click();
    // The racing profile with the traffic switch on.
    EXPECT_EQ(engine->parameters["Streckenbeschaffenheit"], 10);
    EXPECT_EQ(engine->parameters["Verkehrsbelastung"], 0);
    EXPECT_FALSE(w->tb_route_option_apply->isEnabled());
    engine->clearParameters();
    // After Apply the new options are those of the routed line. Applying them once more therefore
    // counts as equal and sends nothing, as at the start.
    EXPECT_TRUE(w->applyRoutingOptions());
    EXPECT_TRUE(engine->parameters.empty());
}

// The object list ends routing and takes the routing tab away.
TEST_F(RibbonRelays, ObjectPageEndsRouting) {
    TestProduct product;
    auto w = makeWindow();
    w->setRoutingNetwork(true, false);
    // The command goes by its button, so the button has to be enabled even though the slot is
    // called directly.
    w->tb_create_object_routing->setEnabled(true);
    w->slot_create_object_routing();
    ASSERT_EQ(w->Ribbon->currentWidget(), w->tab_Routing);
    EXPECT_EQ(w->toolBox->currentWidget(), w->page_Routing);
    // The new routed line is the routing panel's.
    EXPECT_NE(RoutingEngine::instance()->path(), nullptr);
    // Changing the tool box page is the only step here. It has to drop the engine's path and
    // remove the tab from the ribbon altogether, which indexOf() shows by returning -1.
    w->toolBox->setCurrentWidget(w->page_Objekte);
    EXPECT_EQ(RoutingEngine::instance()->path(), nullptr);
    EXPECT_EQ(w->Ribbon->indexOf(w->tab_Routing), -1);
}

// "Bearbeitung beenden" takes the routing tab away and leaves the ribbon
// where the route was begun (not on the routing tab's neighbour "Hilfe"),
// or on the tab the user went to meanwhile.
TEST_F(RibbonRelays, EndingARouteKeepsTheRibbonTab) {
    TestProduct product;
    auto w = makeWindow();
    w->setRoutingNetwork(true, false);
    // Null stands for staying on the routing tab until the end. The second round moves to the view
    // tab first. Both use the same window, so the second also shows that a route can be begun
    // again.
    for (QWidget* meanwhile : {static_cast<QWidget*>(nullptr), static_cast<QWidget*>(w->tab_Ansicht)}) {
        SCOPED_TRACE(meanwhile ? "moved to Ansicht" : "on the routing tab");
        w->tb_create_object_routing->setEnabled(true);
        w->slot_create_object_routing();
        ASSERT_EQ(w->Ribbon->currentWidget(), w->tab_Routing);
        if (meanwhile) w->Ribbon->setCurrentWidget(meanwhile);
        ASSERT_NE(w->routingPanel(), nullptr);
        // Enabled by hand, because the click below would do nothing on a disabled button.
        w->routingPanel()->tbEndRouting->setEnabled(true);
        w->routingPanel()->tbEndRouting->click();
        EXPECT_EQ(w->Ribbon->indexOf(w->tab_Routing), -1);
        // When the current tab is removed, Qt picks a neighbour. The window has to override that
        // and return to the tab the routing command belongs to, unless the user had already left
        // for another one.
        EXPECT_EQ(w->Ribbon->currentWidget(), meanwhile ? meanwhile : w->tab_Erstellen);
    }
}

TEST_F(RibbonRelays, ToolWindowSwitches) {
    {
        // The lite edition goes straight to the export dialog: target 2 in
        // mode 2, which without a Windows CE device only warns.
        TestProduct product("<GLIDORALITE>True</GLIDORALITE>");
        RecordingPrompt prompt;
        auto w = makeWindow();
        w->slotMobile(true);
        // Exactly one box, the warning, may appear, and the selector has to stay hidden, since
        // this edition skips it. The inner block ends this product and its window before the
        // normal ones are set up.
        ASSERT_EQ(prompt.boxes().size(), 1);
        EXPECT_EQ(prompt.boxes()[0].text, "Es konnte keine Verbindung zum mobilen Gerät hergestellt werden.");
        EXPECT_TRUE(w->mobileSelect()->isHidden());
    }
    TestProduct product;
    auto w = makeWindow();
    EXPECT_EQ(WinMobileDeviceExportDialog::instance(), w->mobileExportDialog());
    // "Assistent starten" and the mobile action open the selector on its
    // device choice.
    w->tb_transfer_mobile_devices->setEnabled(true);
    w->slot_transfer_mobile_devices();
    EXPECT_FALSE(w->mobileSelect()->isHidden());
    EXPECT_TRUE(w->mobileSelect()->deviceChoiceShown());
    w->slotMobile(false);
    // Leads the selector away from its device choice while it is hidden. Opening it again has to
    // go back to that choice instead of showing the last state.
    w->mobileSelect()->slotFalk();
    w->AMobile->trigger();
    EXPECT_FALSE(w->mobileSelect()->isHidden());
    EXPECT_TRUE(w->mobileSelect()->deviceChoiceShown());
    EXPECT_TRUE(w->AMobile->isChecked());
    w->slotMobile(false);
    EXPECT_TRUE(w->mobileSelect()->isHidden());
    EXPECT_FALSE(w->AMobile->isChecked());

    // The GPS assistant: Alt+G shows it on its first page, Cancel hides it.
    WinGPS_Assistent* gps = w->gpsAssistant();
    ASSERT_NE(gps, nullptr);
    EXPECT_TRUE(gps->isHidden());
    EXPECT_TRUE(gps->isModal());
    // A later page is set while the assistant is still hidden, so the check for page 0 proves that
    // opening it resets the page.
    gps->GPSAssistent_stack->setCurrentIndex(5);
    w->AGPS->trigger();
    EXPECT_FALSE(gps->isHidden());
    EXPECT_TRUE(w->AGPS->isChecked());
    EXPECT_EQ(gps->GPSAssistent_stack->currentIndex(), 0);
    EXPECT_EQ(w->AGPS->shortcut(), QKeySequence(QStringLiteral("Alt+G")));
    // Moves off the first page again, so that the reset on Cancel is seen as well and not just the
    // one on opening.
    gps->GPSAssistent_stack->setCurrentIndex(1);
    gps->button_Cancel_2->click();
    EXPECT_TRUE(gps->isHidden());
    EXPECT_FALSE(w->AGPS->isChecked());
    EXPECT_EQ(gps->GPSAssistent_stack->currentIndex(), 0);
}
