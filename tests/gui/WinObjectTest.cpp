// The object manager window: its form, the device submenus by product
// flags, the context menu and the keys by state, the information box.

#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "app/Prompt.h"
#include "gui/ObjectManager/WinObject.h"
#include "gui/Routing/WinRouting.h"
#include "routing/RoutingEngine.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/ObjectManagerSupport.h"
#include "tests/gui/RoutingTestSupport.h"

#include <QKeyEvent>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

using namespace objmgr_test;

namespace {

// Separators are tested first and become "|". An action that opens a submenu is listed under the
// object name of its QMenu, and a plain action under its own, so one expected list can hold
// commands and submenus alike.
QStringList entries(const QList<QAction*>& actions) {
    QStringList names;
    for (QAction* a : actions)
        names << (a->isSeparator() ? QStringLiteral("|")
                  : a->menu()      ? a->menu()->objectName()
                                   : a->objectName());
    return names;
}

// The objects, the routing engine and the current product live outside the fixture, so state left
// by one test would reach the next. SetUp and TearDown therefore both reset the project, and a
// test builds what it needs before or after makeWindow().
class ObjMgrWindow : public ::testing::Test {
protected:
    // The application object has to exist before the first widget is constructed, as Qt aborts
    // otherwise.
    void SetUp() override {
        test::ensureApplication();
        resetProject();
    }
    // The route goes first, while routedLine is still alive, because the engine is a singleton
    // that outlasts the fixture. The window is destroyed before the project is emptied. The
    // routing panel stays until the fixture itself is destroyed.
    void TearDown() override {
        RoutingEngine::instance()->clearRoute();
        w.reset();
        resetProject();
    }
    // The window with a routing panel of its own, as the main window gives it.
    void makeWindow() {
        // The assignment constructs the new window before it deletes the one held so far. Tests
        // that call this in a loop reset w at the end of a round, so that two windows never exist
        // side by side.
        w = std::make_unique<WinObject>();
        routing = std::make_unique<WinRouting>();
        // The window gets a raw pointer and the fixture keeps ownership, so the panel has to live
        // as long as the window.
        w->setRoutingPanel(routing.get());
    }
    // A route of two points on a routed line of its own.
    void routeWithFlag(bool startSelected) { test::routeWithFlag(routedLine, startSelected); }
    // Needs a window. Callers use the result without a null check, so the name must belong to an
    // item already in the tree.
    QTreeWidgetItem* item(const QString& name) { return itemNamed(w->objectTree, name); }
    // Asks the object manager and not the tree, so it works without a window. The projects built
    // here give their objects distinct names, which makes the lookup unambiguous.
    LCGeoObject* object(const QString& name) { return GeoObjectManager::instance()->findObjectByName(name); }

    // The order of these three members matters: they are destroyed in reverse, so a window still
    // present goes before the panel it points to, and the panel before the line that carries the
    // route.
    Path routedLine{Path::kRouting};
    std::unique_ptr<WinRouting> routing;
    std::unique_ptr<WinObject> w;
};

TEST_F(ObjMgrWindow, FormActionsMenusAndToolBars) {
    makeWindow();
    EXPECT_EQ(w->objectName(), "GUIObject");
    EXPECT_EQ(w->windowTitle(), "Objekt-Manager");
    EXPECT_EQ(w->minimumSize(), QSize(280, 300));
    EXPECT_EQ(w->objectTree->headerItem()->text(0), "Objektliste");
    EXPECT_EQ(w->objectTree->iconSize(), QSize(30, 20));

    // Bits that combine in the state column. 0 stands for an enabled, visible action that cannot
    // be checked; Off | Hidden, which is 6, for one that is both disabled and invisible.
    enum { Chk = 1, Off = 2, Hidden = 4 };
    // An empty toolTip means that the tool tip is not compared. An empty key or whatsThis is
    // compared and demands that the action has none.
    const struct {
        const char* name;
        const char* text;
        const char* toolTip;
        const char* key;
        bool icon;
        int state;
        Qt::ShortcutContext context;
        const char* whatsThis;
    } actions[] = {
        {"createTextPointAction", "Textpunkt", "Textpunkt erstellen (Strg+T)", "Ctrl+T", true, Chk,
         Qt::ApplicationShortcut, "Textpunkt erstellen"},
        {"usePointDigiModusAction", "Aktiviere Mehrfachmodus",
         "Der Mehrfachmodus bietet Ihnen die Möglichkeit schnell mehrere Objekte eines Typs zu erstellen. "
         "(Strg+0)",
         "Ctrl+0", true, Chk, Qt::ApplicationShortcut,
         "Der Mehrfachmodus bietet Ihnen die Möglichkeit schnell mehrere Objekte eines Typs zu erstellen."},
        {"fileImportAction", "Daten &importieren...", "Daten importieren (Strg+I)", "Ctrl+I", false, 0,
         Qt::ApplicationShortcut, ""},
        {"fileConvertPOIAction", "Konvertiere Objekt ... ", "Konvertiere Objekt (Strg+G)", "Alt+U", true, Off,
         Qt::ApplicationShortcut, "Konvertiere Objekt ... "},
        {"editDeleteObjectAction", "Objekt löschen", "Objekt löschen (Umschalt+Entf)", "Shift+Del", true, Off,
         Qt::ApplicationShortcut, "Objekt löschen"},
        {"fileCloseObjectManagerAction", "Objekt-Manager schließen", "Objekt-Manager schließen (Strg+W)",
         "Ctrl+W", false, 0, Qt::WindowShortcut, ""},
        {"editUndoAction", "Rückgängig", "Rückgängig (Strg+Z)", "Ctrl+Z", true, 0, Qt::WindowShortcut,
         "Rückgängig"},
        {"editRedoAction", "Wiederherstellen", "", "Ctrl+Y", true, Off | Hidden, Qt::WindowShortcut, ""},
        {"lockAllAction", "Alle sperren", "", "", true, Off, Qt::WindowShortcut, ""},
        {"loadProject_Action", "Projekt öffnen...", "Projekt öffnen (Strg+O)", "Ctrl+O", true, 0,
         Qt::WidgetShortcut, ""},
        {"saveProjectAs_Action", "Projekt speichern &unter...", "Projekt speichern unter (Strg+U)", "Ctrl+U",
         false, 0, Qt::WidgetShortcut, ""},
        {"actionObjekteigenschaften", "Objekteigenschaften", "", "", true, Chk, Qt::WindowShortcut, ""},
        {"actionCreateFolder", "Kategorie erstellen", "Kategorie erstellen (AltGr+O)", "Ctrl+Alt+O", true, 0,
         Qt::ApplicationShortcut, "Kategorie erstellen"},
        {"action_GeorefPic", "Georeferenzierte Bilder importieren...", "", "Ctrl+Alt+I", false, 0,
         Qt::ApplicationShortcut, ""},
        {"actionExportMaptoGarminGPSDevice", "Kartenexport zum mobilen Gerät", "", "", false, 0,
         Qt::WindowShortcut, ""},
        {"actionCiclo_Import", "Ciclo-Import", "", "", false, 0, Qt::WindowShortcut, ""},
    };
    for (const auto& a : actions) {
        SCOPED_TRACE(a.name);
        QAction* action = w->formAction(QString::fromLatin1(a.name));
        // Stops the test on an unknown name, as the lines below dereference the action.
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->parent(), w.get());
        EXPECT_EQ(action->property("name").toString(), a.name);
        EXPECT_EQ(action->text(), QString::fromUtf8(a.text));
        // Only three dots at the very end are cut off. "Daten &importieren..." gives "Daten
        // &importieren", with the ampersand kept, while "Konvertiere Objekt ... " ends in a space
        // and so stays whole.
        QString iconText = QString::fromUtf8(a.text);
        if (iconText.endsWith("...")) iconText.chop(3);
        EXPECT_EQ(action->iconText(), iconText);
        // Without a tool tip of its own, a QAction returns one derived from its text, so an empty
        // string would not match here.
        if (*a.toolTip) {
            EXPECT_EQ(action->toolTip(), QString::fromUtf8(a.toolTip));
        }
        // An empty string makes an empty key sequence, which equals the shortcut of an action that
        // has none.
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(a.key)));
        EXPECT_EQ(!action->icon().isNull(), a.icon);
        EXPECT_EQ(action->isCheckable(), bool(a.state & Chk));
        EXPECT_EQ(action->isEnabled(), !(a.state & Off));
        // This is the action's own flag, so it can be read although the window is never shown.
        EXPECT_EQ(action->isVisible(), !(a.state & Hidden));
        EXPECT_EQ(action->shortcutContext(), a.context);
        EXPECT_EQ(action->whatsThis(), QString::fromUtf8(a.whatsThis));
    }
    EXPECT_EQ(w->usePointDigiModusAction->statusTip(), w->usePointDigiModusAction->whatsThis());

    const struct {
        // Held as QWidget so that tool bars and menus fit in one table; both offer actions().
        QWidget* owner;
        QString title;
        QStringList entries;
    } lists[] = {
        {w->CreateToolbar,
         "Objekte erzeugen",
         {"createImagePointAction", "createTextPointAction", "createMarkerPointAction",
          "createAnnotationAction", "|", "usePointDigiModusAction", "|", "createLineAction",
          "createPolygonAction", "|", "actionCreateFolder", "|", "actionObjekteigenschaften"}},
        {w->EditToolbar,
         "Objekte bearbeiten",
         {"editUndoAction", "editRedoAction", "editCopyObjectAction", "fileConvertPOIAction",
          "editFocus2DAction", "editFocus3DAction", "editDeleteObjectAction", "|", "actionShowLocr"}},
        {w->Datei,
         "&Datei",
         {"fileImportAction", "fileExportAction", "action_GeorefPic", "actionTourExportVantaPulsorII", "|",
          "loadProject_Action", "loadAddProjectAction", "datei_Projekt_Container_expand_Action", "|",
          "saveProject_Action", "saveProjectAs_Action", "datei_Projekt_Container_packing_Action", "|",
          "fileCloseObjectManagerAction"}},
        {w->Bearbeiten,
         "&Bearbeiten",
         {"editUndoAction", "editRedoAction", "|", "editCopyObjectAction", "editDeleteObjectAction", "|",
          "fileConvertPOIAction", "|", "editFocus2DAction", "editFocus3DAction", "|", "lockAllAction",
          "unlockAllAction", "hideAllAction", "showAllAction"}},
        {w->Erstellen,
         "&Erstellen",
         {"createImagePointAction", "createTextPointAction", "createMarkerPointAction",
          "createAnnotationAction", "usePointDigiModusAction", "|", "createLineAction", "createPolygonAction",
          "|", "actionCreateFolder", "|", "bearingAction", "actionCircle"}},
        {w->menuMobileDevice,
         "&Mobiles Gerät",
         {"menuLumicarta2Go", "menuFalkRoamly", "menuNavigon", "menuMyGuide", "menuFalkCrossover",
          "menuLowrance", "menuGarminGPS", "menuMando"}},
        {w->menuLumicarta2Go,
         "Lumicarta2Go",
         {"actionExportMapToPC", "actionExportMapToMobileDevice", "|",
          "actionExchangeFilesWithMobileDevice"}},
        {w->menuFalkCrossover,
         "Xplova",
         {"actionExportFalkCrossoverMaptoPC", "actionExportMaptoFalkCrossoverDevice", "|",
          "actionImportFalkCrossoverTour", "actionExportFalkCrossoverTour"}},
        {w->menuGarminGPS, "Garmin", {"actionExportMaptoGarminGPSDevice"}},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.title.toStdString());
        EXPECT_EQ(entries(l.owner->actions()), l.entries);
        // The cast yields null for a tool bar, whose caption is its window title. A menu keeps its
        // caption in title() instead.
        auto* menu = qobject_cast<QMenu*>(l.owner);
        EXPECT_EQ(menu ? menu->title() : l.owner->windowTitle(), l.title);
    }
    // The menu bar's actions all open menus, so entries() returns the menus' object names.
    EXPECT_EQ(entries(w->MenuBarEditor->actions()),
              QStringList({"Datei", "Bearbeiten", "Erstellen", "menuMobileDevice"}));
    EXPECT_FALSE(w->CreateToolbar->isFloatable());
    // A break before the edit tool bar puts it on a row of its own, below the creation tool bar.
    EXPECT_TRUE(w->toolBarBreak(w->EditToolbar));
}

// Which device submenus a product shows, and that hidden ones stay
// unconnected.
TEST_F(ObjMgrWindow, DeviceSubmenusFollowTheProductFlags) {
    // Qt offers no public query for a single connection, so this tries to remove it: disconnect()
    // returns true if there was one to remove. Asking destroys the connection, so a slot can be
    // asked about once per window, and the window is of no further use for triggering that action.
    auto connected = [](QAction* a, void (WinObject::*slot)(), WinObject* w) {
        return QObject::disconnect(a, &QAction::triggered, w, slot);
    };
    // Position 3 is MyGuide, 4 Falk Crossover and 6 Garmin. GLIDORALITE removes every submenu but
    // Crossover, which still needs its own flag: with both export flags set only 4 is left. The
    // device menu itself disappears only when GLIDORALITE and NAVIBEGPS come together; NAVIBEGPS
    // alone gives the same result as no keys.
    const struct {
        const char* keys;
        bool menuShown;
        QList<int> shown;  // positions 0 to 7 of the submenus
    } cases[] = {
        {"", true, {0, 1, 2, 5, 7}},
        {"<GARMINGPSMAPEXPORT>True</GARMINGPSMAPEXPORT>", true, {0, 1, 2, 5, 6, 7}},
        {"<GARMINGPSMAPEXPORT>True</GARMINGPSMAPEXPORT><FALKCROSSOVER>True</FALKCROSSOVER>",
         true,
         {0, 1, 2, 4, 5, 6, 7}},
        {"<GLIDORALITE>True</GLIDORALITE><GARMINGPSMAPEXPORT>True</GARMINGPSMAPEXPORT>"
         "<FALKCROSSOVER>True</FALKCROSSOVER>",
         true,
         {4}},
        {"<GLIDORALITE>True</GLIDORALITE>", true, {}},
        {"<GLIDORALITE>True</GLIDORALITE><NAVIBEGPS>True</NAVIBEGPS>", false, {}},
        {"<NAVIBEGPS>True</NAVIBEGPS>", true, {0, 1, 2, 5, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // Has to be in place before makeWindow(), since the flags are expected to have taken
        // effect as soon as the window is constructed.
        ProductWithKeys product(QString::fromLatin1(c.keys));
        makeWindow();
        // A menu's visibility in its parent is held by menuAction(). QMenu::isVisible() would only
        // tell whether the menu is popped up at the moment.
        EXPECT_EQ(w->menuMobileDevice->menuAction()->isVisible(), c.menuShown);
        const QList<QMenu*> menus = w->deviceMenus();
        for (int i = 0; i < 8; ++i) EXPECT_EQ(menus[i]->menuAction()->isVisible(), c.shown.contains(i)) << i;
        EXPECT_FALSE(menus[3]->menuAction()->isEnabled());  // MyGuide, never
        const bool lite = QString(c.keys).contains("GLIDORALITE");
        // Position 6 decides both the submenu's visibility and the connection. With GLIDORALITE
        // and GARMINGPSMAPEXPORT together the action is therefore expected to be unconnected,
        // although the export flag is set.
        EXPECT_EQ(connected(w->actionExportMaptoGarminGPSDevice, &WinObject::slotExportMapToGarminGPSDevice,
                            w.get()),
                  c.shown.contains(6));
        // This connection and the next depend on GLIDORALITE alone, and the export flags make no
        // difference to them.
        EXPECT_EQ(connected(w->actionExportMapToPC, &WinObject::slotLC2GoExportMapToPC, w.get()), !lite);
        EXPECT_EQ(connected(w->actionExportMyGuideTour, &WinObject::slotExportLinesToRemovableDrive, w.get()),
                  !lite);
        EXPECT_EQ(connected(w->actionImportFalkCrossoverTour,
                            &WinObject::slotImportLineFromFalkCrossoverDevice, w.get()),
                  c.shown.contains(4));
        // The window goes while its product still exists; the product ends with this round of the
        // loop.
        w.reset();
    }
}

TEST_F(ObjMgrWindow, ProductSwitchAppliesTheGarminRuleAgain) {
    // No keys at all, so the Garmin submenu starts out hidden and its later appearance can only
    // come from the switch.
    auto product = std::make_unique<ProductWithKeys>();
    makeWindow();
    EXPECT_FALSE(w->menuGarminGPS->menuAction()->isVisible());
    product.reset();  // the old one clears the current product as it goes
    // Assigning without the reset above would construct the new product first and then delete the
    // old one, whose destructor would leave no current product for slotSwitchProduct() to read.
    product = std::make_unique<ProductWithKeys>("<GARMINGPSMAPEXPORT>True</GARMINGPSMAPEXPORT>");
    w->slotSwitchProduct();
    w->slotSwitchProduct();  // connected once only
    EXPECT_TRUE(w->menuGarminGPS->menuAction()->isVisible());
    auto* garmin = w->actionExportMaptoGarminGPSDevice;
    EXPECT_TRUE(QObject::disconnect(garmin, &QAction::triggered, w.get(),
                                    &WinObject::slotExportMapToGarminGPSDevice));
    EXPECT_FALSE(QObject::disconnect(garmin, &QAction::triggered, w.get(),
                                     &WinObject::slotExportMapToGarminGPSDevice));
    product.reset();
    // The rule works in both directions: a submenu shown for the previous product has to be hidden
    // again in the same window.
    product = std::make_unique<ProductWithKeys>("<GLIDORALITE>True</GLIDORALITE>");
    w->slotSwitchProduct();
    EXPECT_FALSE(w->menuGarminGPS->menuAction()->isVisible());
}

TEST_F(ObjMgrWindow, PhotoUploadOnlyWithItsHome) {
    for (bool home : {false, true}) {
        // Visibility and connection are expected to change together: with no LOCRHOME the action
        // is hidden and has no slot behind it.
        ProductWithKeys product(home ? "<LOCRHOME>https://photos.example/</LOCRHOME>" : "");
        makeWindow();
        EXPECT_EQ(w->actionShowLocr->isVisible(), home);
        EXPECT_EQ(
            QObject::disconnect(w->actionShowLocr, &QAction::triggered, w.get(), &WinObject::slotShowLocr),
            home);
        w.reset();
    }
}

// The context menu's entries by state ("(aus)": disabled, "|": separator).
TEST_F(ObjMgrWindow, ContextMenuByState) {
    // Declared outside the loop so that it outlives the windows of all cases. The 3D entry
    // expected for a single object is checked under this flag.
    ProductWithKeys product("<MODE3D>True</MODE3D>");
    // These four close the menu in every case, even with nothing selected or an empty tree.
    const QStringList forSelected = {
        "Selektierte(s) Objekt(e) sperren", "Selektierte(s) Objekt(e) entsperren",
        "Selektierte(s) Objekt(e) ausblenden", "Selektierte(s) Objekt(e) einblenden"};
    // Starts with its own separator, because the whole group is absent when the tree is empty, and
    // the menu must not end in a stray line then.
    const QStringList forAll = {"|", "Alle Objekte sperren", "Alle Objekte entsperren",
                                "Alle Objekte ausblenden", "Alle Objekte einblenden"};
    // The entries follow the number and kind of the objects. The 3D entry appears for exactly one
    // object and is gone with two. The height profile appears for the routing path and for the
    // pair with the line, but not for a text point. Locking disables the routing and conversion
    // entries without removing them, and leaves deletion enabled.
    const struct {
        const char* what;
        const char* project;
        QStringList selected;
        const char* current;
        bool lockCurrent;
        QStringList expected;
    } cases[] = {
        {"empty tree",
         "",
         {},
         nullptr,
         false,
         QStringList{"Zeige Objekt(e) in 2D", "Objekt(e) löschen", "Ordner erstellen", "|"} + forSelected},
        {"one text point",
         "T:t L:l",
         {"t"},
         "t",
         false,
         QStringList{"Zeige Objekt(e) in 2D", "Zeige Objekt in 3D", "Objekt(e) löschen", "Objekt umwandeln",
                     "Objekt duplizieren", "|", "Ordner erstellen", "|"} +
             forSelected + forAll},
        {"locked routing path",
         "R:r",
         {"r"},
         "r",
         true,
         QStringList{"Routing bearbeiten (aus)", "Zeige Objekt(e) in 2D", "Zeige Objekt in 3D",
                     "Objekt(e) löschen", "Objekt umwandeln (aus)", "Objekt duplizieren", "Höhenprofil", "|",
                     "Ordner erstellen", "|"} +
             forSelected + forAll},
        {"two objects",
         "T:t L:l",
         {"t", "l"},
         "l",
         false,
         QStringList{"Zeige Objekt(e) in 2D", "Objekt(e) löschen", "Objekt umwandeln", "Objekt duplizieren",
                     "Höhenprofil", "|", "Ordner erstellen", "|"} +
             forSelected + forAll},
        {"nothing selected in a full tree",
         "T:t",
         {},
         nullptr,
         false,
         QStringList{"Zeige Objekt(e) in 2D", "Objekt(e) löschen", "Ordner erstellen", "|"} + forSelected +
             forAll},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetProject();
        build(QString::fromLatin1(c.project));
        makeWindow();
        // The project is built before the window, so the tree is filled here, ahead of the item()
        // calls that rely on its entries.
        w->objectTree->rebuild();
        for (const QString& n : c.selected) item(n)->setSelected(true);
        if (c.current) {
            object(c.current)->setLocked(c.lockCurrent);
            w->setCurrentObject(object(c.current));
        }
        // Filled directly, so that no popup opens and waits for input.
        w->fillContextMenu();
        QStringList shown;
        for (QAction* a : w->contextMenu()->actions()) {
            if (a->isSeparator())
                shown << "|";
            else
                shown << a->text() + (a->isEnabled() ? "" : " (aus)");
            // The keys belong to the form's actions. The same sequence on a second active action
            // would make it ambiguous in Qt, and neither would be triggered directly.
            EXPECT_TRUE(a->shortcut().isEmpty());
        }
        EXPECT_EQ(shown, c.expected);
        w.reset();
    }
}

// The window's keys by state: what reaches the pages and the routing panel.
TEST_F(ObjMgrWindow, KeysByState) {
    // Delete reaches a page only for a single unlocked line or area; a routing path, a locked line
    // or three selected objects leave the key unaccepted. With one object and a selected flag the
    // route point is removed, yet the key still counts as not accepted. Ctrl+Enter needs only a
    // current object, not a selection, and ignores the keypad modifier, whereas an added Shift
    // turns it off.
    const struct {
        const char* what;
        QStringList selected;
        const char* current;
        bool locked;
        bool flagPoint;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool accepted;
        QStringList line, area, routing;  // calls on the line page, the area page and the routing panel
    } cases[] = {
        {"Delete on a line",
         {"l"},
         "l",
         false,
         false,
         Qt::Key_Delete,
         Qt::NoModifier,
         true,
         {"slotDeleteSelectedWaypoint"},
         {},
         {}},
        {"Alt+Delete on an area",
         {"f"},
         "f",
         false,
         false,
         Qt::Key_Delete,
         Qt::AltModifier,
         true,
         {},
         {"slotDeleteSelectedWaypoint"},
         {}},
        {"Delete on a routing path",
         {"r"},
         "r",
         false,
         false,
         Qt::Key_Delete,
         Qt::NoModifier,
         false,
         {},
         {},
         {}},
        {"Delete on a locked line",
         {"l"},
         "l",
         true,
         false,
         Qt::Key_Delete,
         Qt::NoModifier,
         false,
         {},
         {},
         {}},
        {"Delete with three selected",
         {"l", "f", "t"},
         "l",
         false,
         true,
         Qt::Key_Delete,
         Qt::NoModifier,
         false,
         {},
         {},
         {}},
        {"Delete with a flag point",
         {"t"},
         "t",
         false,
         true,
         Qt::Key_Delete,
         Qt::NoModifier,
         false,
         {},
         {},
         {"removeSelectedPoint"}},
        {"Ctrl+Enter on a line",
         {},
         "l",
         false,
         false,
         Qt::Key_Enter,
         Qt::ControlModifier | Qt::KeypadModifier,
         true,
         {"slotLabelSelectedWaypoint"},
         {},
         {}},
        {"Ctrl+Enter on an area",
         {"f"},
         "f",
         false,
         false,
         Qt::Key_Enter,
         Qt::ControlModifier,
         true,
         {},
         {"slotLabelSelectedWaypoint"},
         {}},
        {"Ctrl+Shift+Enter",
         {},
         "l",
         false,
         false,
         Qt::Key_Enter,
         Qt::ControlModifier | Qt::ShiftModifier,
         false,
         {},
         {},
         {}},
        // Selecting all runs the selection handler, which clears the line pages' new-object flag.
        {"Ctrl+A",
         {},
         nullptr,
         false,
         false,
         Qt::Key_A,
         Qt::ControlModifier,
         true,
         {"clearNewObjectFlag"},
         {"clearNewObjectFlag"},
         {}},
        {"Ctrl+Shift+A",
         {},
         nullptr,
         false,
         false,
         Qt::Key_A,
         Qt::ControlModifier | Qt::ShiftModifier,
         false,
         {},
         {},
         {}},
        {"Shift+Delete",
         {"l", "f", "t"},
         "l",
         false,
         false,
         Qt::Key_Delete,
         Qt::ShiftModifier,
         true,
         {},
         {},
         {}},
        {"B", {}, "l", false, false, Qt::Key_B, Qt::NoModifier, false, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetProject();
        build("L:l F:f R:r T:t");
        makeWindow();
        // Selects through the objects and not through tree items, so no rebuild is needed here.
        for (const QString& n : c.selected) object(n)->setSelected(true);
        if (c.current) {
            object(c.current)->setLocked(c.locked);
            w->setCurrentObject(object(c.current));
        }
        // A route exists in every case, with its start flag selected only where flagPoint is set.
        // The case with three selected objects thus shows that a selected flag alone is not enough
        // for Delete to remove its point.
        routeWithFlag(c.flagPoint);
        for (int page : {WinObjectProperties::PageLine, WinObjectProperties::PageArea})
            propertyPage(w->propertyPanel(), page)->clearCalls();
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
        // sendEvent() delivers at once and straight to the window, so neither focus nor a visible
        // window is needed. It does not take ownership, so the event on the stack can still be
        // asked whether it was accepted.
        QApplication::sendEvent(w.get(), &e);
        EXPECT_EQ(e.isAccepted(), c.accepted);
        EXPECT_EQ(propertyPage(w->propertyPanel(), WinObjectProperties::PageLine)->calls(), c.line);
        EXPECT_EQ(propertyPage(w->propertyPanel(), WinObjectProperties::PageArea)->calls(), c.area);
        // The selected flag's point is removed from the route.
        EXPECT_EQ(RoutingEngine::instance()->pointCount(), c.routing.contains("removeSelectedPoint") ? 1 : 2);
        RoutingEngine::instance()->clearRoute();
        w.reset();
    }
}

// Escape ends route-point entry only while the routing panel is the current
// tool page and is not taking a picked point.
TEST_F(ObjMgrWindow, EscapeEndsRoutingPicking) {
    // One window and panel serve all three cases, so each round has to leave them without a route
    // and without point entry.
    makeWindow();
    const struct {
        bool routingCurrent, taking;
        bool endsRouting;
    } cases[] = {// Unchecking the creation actions always ends the routing panel's point picking.
                 {true, false, true},
                 {true, true, false},
                 {false, false, false}};
    for (const auto& c : cases) {
        // The callback reads the case through a reference, so it is set anew in each round, before
        // the key is sent.
        w->setRoutingPageCurrent([&c] { return c.routingCurrent; });
        // No flag is selected, so what happens to the route can only come from the Escape key.
        routeWithFlag(false);
        // Brings the panel's rows in line with the new route before a point is requested at
        // position 1.
        routing->slotRefreshView();
        // The last argument is the reverse of the state wanted: false leaves the panel taking a
        // point, true does not. The assertion below makes sure that the case really starts that
        // way.
        routing->slotAddPoint(1, false, c.taking ? false : true);
        ASSERT_EQ(routing->isTakingPoint(), c.taking);
        // Shift is held on purpose: Escape is expected to work with a modifier as well.
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier);
        QApplication::sendEvent(w.get(), &e);
        EXPECT_TRUE(e.isAccepted());
        EXPECT_FALSE(routing->isTakingPoint());
        for (int i = 0; i < routing->items()->rowCount(); ++i)
            EXPECT_FALSE(routing->items()->row(i)->pbAddPoint->isChecked()) << i;
        // Ending the routing forgets the route.
        EXPECT_EQ(RoutingEngine::instance()->pointCount(), c.endsRouting ? 0 : 2);
        RoutingEngine::instance()->clearRoute();
    }
}

TEST_F(ObjMgrWindow, InformationBoxCountsTheObjects) {
    ProductWithKeys product("<PRODNAME>Testkarte</PRODNAME><FEATURES>False</FEATURES>");
    // Stands in for the message box and records it, so the test does not block on a dialog waiting
    // for OK.
    RecordingPrompt prompt;
    for (const char* project : {"", "L:a D:F ( T:b )"}) {
        resetProject();
        build(project);
        makeWindow();
        // The recorder serves both rounds. Without this the second round would find two boxes
        // where one is expected.
        prompt.clear();
        QKeyEvent e(QEvent::KeyPress, Qt::Key_ScrollLock, Qt::ControlModifier | Qt::ShiftModifier);
        QApplication::sendEvent(w.get(), &e);
        EXPECT_TRUE(e.isAccepted());
        // Has to stop the test on failure, since front() on an empty list is undefined.
        ASSERT_EQ(prompt.boxes().size(), 1);
        const RecordingPrompt::Box& box = prompt.boxes().front();
        EXPECT_EQ(box.kind, Prompt::Information);
        EXPECT_EQ(box.title, "Interne Programminfos");
        EXPECT_EQ(box.buttons, QMessageBox::Ok);
        const QStringList lines = box.text.split('\n');
        ASSERT_EQ(lines.size(), 9);  // eight lines, each ended
        EXPECT_EQ(lines[0], "Produkt: Testkarte");
        // Only the label is compared here, as the path behind it depends on the machine; the same
        // goes for the user data path and the OpenGL version.
        EXPECT_TRUE(lines[1].startsWith("Glidora-Pfad: "));
        EXPECT_TRUE(lines[2].startsWith("User-Daten-Pfad: "));
        EXPECT_EQ(lines[3], "Registry-Key des Produktes: SOFTWARE\\Test\\P");
        // The folder and the object inside it count as well.
        EXPECT_EQ(lines[4], QString("Anzahl Objekte im ObjektManager: %1").arg(*project ? 3 : 0));
        EXPECT_TRUE(lines[5].startsWith("OpenGL-Version gemeldet: "));
        EXPECT_EQ(lines[6], "Verwendet keine Features.");
        EXPECT_EQ(lines[7], "Datensätze in 2D: 0   und in 3D : 0");
        EXPECT_EQ(lines[8], "");
        w.reset();
    }
}

TEST_F(ObjMgrWindow, CreateMenuOffersBearingAndCircleForOnePoint) {
    build("T:t L:l");
    makeWindow();
    w->objectTree->rebuild();
    // Both actions need exactly one selected object, and it has to be a point. The last case shows
    // that a current point without a selection does not suffice, the third that a second selected
    // object disables them again.
    const struct {
        QStringList selected;
        const char* current;
        bool enabled;
    } cases[] = {{{"t"}, "t", true}, {{"l"}, "l", false}, {{"t", "l"}, "t", false}, {{}, "t", false}};
    for (const auto& c : cases) {
        // The window is shared by the cases, so selections would add up: after "t", selecting "l"
        // would leave two objects selected.
        w->objectTree->clearSelection();
        for (const QString& n : c.selected) item(n)->setSelected(true);
        w->setCurrentObject(object(c.current));
        // Called directly in place of opening the menu. The enabled states are brought up to date
        // here, so reading them earlier could return those of the previous case.
        w->slotErstellenShow();
        EXPECT_EQ(w->bearingAction->isEnabled(), c.enabled);
        EXPECT_EQ(w->actionCircle->isEnabled(), c.enabled);
    }
}

}  // namespace
