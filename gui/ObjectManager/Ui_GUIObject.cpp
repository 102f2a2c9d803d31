/*
 * Builds the object manager's form from constant tables: one row per action, and one entry list
 * per tool bar, menu and device submenu. setupUi first creates the actions and stores each in its
 * member, then builds the tree, tool bars and menus, whose entry lists are resolved by name
 * through formAction. It ends with retranslateUi, which reads the same tables again for the texts
 * and shortcuts. Tables and widget arrays are matched purely by index, so their orders must agree.
 * The window owns the actions, and menus and tool bars only refer to them.
 */
#include "gui/ObjectManager/Ui_GUIObject.h"

#include "gui/ObjectManager/ObjectListView.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// Ui_GUIObject has no tr of its own, so this function looks texts up in the "GUIObject" context.
// The source text is the lookup key: changing a German text in the tables detaches its
// translation. Without a translation the source text itself comes back, read as UTF-8.
QString tr(const char* text) { return QCoreApplication::translate("GUIObject", text); }

// Bits that are combined per row, so every value must be a separate power of two. Checkable |
// AppShortcut, for example, is 1 + 8 = 9. A row with 0 gives an enabled, visible, non-checkable
// action whose shortcut, if it has one, keeps Qt's default context, the window.
enum ActionFlag : unsigned {
    Checkable = 1,
    Disabled = 2,
    // An invisible action is still added to its menu and tool bar, so showing it later needs only
    // setVisible(true).
    Invisible = 4,
    AppShortcut = 8,      // application-wide key
    WidgetShortcut = 16,  // key only while the widget has focus
    NoWhatsThis = 32,     // no what's-this text although a tool tip is set
    WhatsThisText = 64,   // what's-this text = the action's text
    StatusTip = 128,      // the what's-this text is also the status tip
};

// One row holds what setupUi and retranslateUi need for one action. The language-independent parts
// (name, icon, state) are applied once, while the texts and the shortcut are applied on every
// retranslation.
struct FormAction {
    // A pointer to member rather than a QAction pointer: the table is constant and shared, and the
    // action is found in whichever form object it is applied to.
    QAction* Ui_GUIObject::*member;
    // Becomes the object name and is the key that the menu and tool bar tables use, so renaming a
    // member means changing its entries there too.
    const char* name;
    // Untranslated source text. An "&" marks the menu mnemonic, and trailing dots are cut for the
    // icon text.
    const char* text;
    const char* toolTip;   // null: none
    const char* shortcut;  // null: none
    const char* icon;      // file under :/Tiravel_Icons/Tiravel_Icons/, null: none
    unsigned flags;
};

// Writes the first two fields of a row from one word, so member and name cannot drift apart:
// A(lockAllAction) gives &Ui_GUIObject::lockAllAction, "lockAllAction". It is undefined again
// after the table because such a short macro name could clash with other code.
#define A(member) &Ui_GUIObject::member, #member

// Every action in the order the form creates them.
const FormAction kActions[] = {
    {A(createTextPointAction), "Textpunkt", "Textpunkt erstellen (Strg+T)", "Ctrl+T", "textschild.png",
     Checkable | AppShortcut},
    {A(createImagePointAction), "Bildpunkt", "Bildpunkt erstellen (Strg+B)", "Ctrl+B", "bild_auf3d.png",
     Checkable | AppShortcut},
    {A(createMarkerPointAction), "Markierung", "Markierung erstellen (Strg+M)", "Ctrl+M", "marker.png",
     Checkable | AppShortcut},
    {A(createAnnotationAction), "Beschriftung", "Beschriftung erstellen (Strg+R)", "Ctrl+R",
     "text_auf_2d.png", Checkable | AppShortcut},
    {A(usePointDigiModusAction), "Aktiviere Mehrfachmodus",
     "Der Mehrfachmodus bietet Ihnen die Möglichkeit schnell mehrere Objekte eines Typs zu erstellen. "
     "(Strg+0)",
     "Ctrl+0", "punkt_setzen_mehrfach.png", Checkable | AppShortcut | StatusTip},
    {A(fileImportAction), "Daten &importieren...", "Daten importieren (Strg+I)", "Ctrl+I", nullptr,
     AppShortcut | NoWhatsThis},
    {A(fileExportAction), "Daten &exportieren...", "Daten exportieren (Strg+E)", "Ctrl+E", nullptr,
     AppShortcut | NoWhatsThis},
    {A(createLineAction), "Linie", "Linie erstellen (Strg+L)", "Ctrl+L", "draw_line.png", AppShortcut},
    {A(createPolygonAction), "Fläche", "Fläche erstellen (Strg+F)", "Ctrl+F", "draw_poly.png", AppShortcut},
    {A(fileConvertPOIAction), "Konvertiere Objekt ... ", "Konvertiere Objekt (Strg+G)", "Alt+U",
     "Obejkt_konvertieren.png", Disabled | AppShortcut | WhatsThisText},
    {A(editCopyObjectAction), "Objekt duplizieren", "Objekt duplizieren (Strg+D)", "Ctrl+D", "copy.png",
     Disabled | AppShortcut},
    {A(editDeleteObjectAction), "Objekt löschen", "Objekt löschen (Umschalt+Entf)", "Shift+Del",
     "papierkorb.png", Disabled | AppShortcut},
    {A(editFocus2DAction), "Objekt in 2D-Ansicht zeigen", "Objekt in 2D-Ansicht zeigen (Strg+2)", "Ctrl+2",
     "2D_modus.png", Disabled | AppShortcut},
    {A(editFocus3DAction), "Objekt in 3D-Ansicht zeigen", "Objekt in 3D-Ansicht zeigen (Strg+3)", "Ctrl+3",
     "3D_modus.png", Disabled | AppShortcut},
    {A(fileCloseObjectManagerAction), "Objekt-Manager schließen", "Objekt-Manager schließen (Strg+W)",
     "Ctrl+W", nullptr, NoWhatsThis},
    {A(editUndoAction), "Rückgängig", "Rückgängig (Strg+Z)", "Ctrl+Z", "undo.png", 0},
    {A(editRedoAction), "Wiederherstellen", nullptr, "Ctrl+Y", "redo.png", Disabled | Invisible},
    {A(lockAllAction), "Alle sperren", nullptr, nullptr, "locked.png", Disabled},
    {A(hideAllAction), "Alle ausblenden", nullptr, nullptr, "unsichtbar.png", Disabled},
    {A(unlockAllAction), "Alle entsperren", nullptr, nullptr, "unlocked.png", Disabled},
    {A(showAllAction), "Alle einblenden", nullptr, nullptr, "sichtbar.png", Disabled},
    {A(loadProject_Action), "Projekt öffnen...", "Projekt öffnen (Strg+O)", "Ctrl+O", "openproject.png",
     WidgetShortcut | NoWhatsThis},
    {A(loadAddProjectAction), "Projekt &hinzuladen...", "Projekt hinzuladen (Strg+H)", "Ctrl+H", nullptr,
     WidgetShortcut | NoWhatsThis},
    {A(saveProject_Action), "Projekt &speichern", "Projekt speichern (Strg+S)", "Ctrl+S", "save.png",
     WidgetShortcut | NoWhatsThis},
    {A(saveProjectAs_Action), "Projekt speichern &unter...", "Projekt speichern unter (Strg+U)", "Ctrl+U",
     nullptr, WidgetShortcut | NoWhatsThis},
    {A(datei_Projekt_Container_packing_Action), "Projekt-Container erstellen...", nullptr, nullptr, nullptr,
     0},
    {A(datei_Projekt_Container_expand_Action), "Projekt-Container entpacken...", nullptr, nullptr, nullptr,
     0},
    {A(actionObjekteigenschaften), "Objekteigenschaften", nullptr, nullptr, "objekteigenschaften.png",
     Checkable},
    {A(actionCreateFolder), "Kategorie erstellen", "Kategorie erstellen (AltGr+O)", "Ctrl+Alt+O",
     "createFolder.png", AppShortcut},
    {A(actionTourExportVantaPulsorII), "Tourexport für VANTA PULSOR II...", nullptr, nullptr, nullptr, 0},
    {A(bearingAction), "Textpunkt, von POI aus angepeilt", nullptr, nullptr, nullptr, 0},
    {A(actionCircle), "Kreisfläche um POI", nullptr, nullptr, nullptr, 0},
    {A(actionShowLocr), "Bildübertragung zu Locr", nullptr, nullptr, "locr.png", 0},
    {A(action_GeorefPic), "Georeferenzierte Bilder importieren...", nullptr, "Ctrl+Alt+I", nullptr,
     AppShortcut},
    // Device actions.
    {A(actionExportMapToPC), "Kartenexport zum PC", nullptr, nullptr, nullptr, 0},
    {A(actionExportFalkMaptoPC), "Kartenexport zum PC", nullptr, nullptr, nullptr, 0},
    {A(actionExportFalkCrossoverMaptoPC), "Kartenexport zum PC", nullptr, nullptr, nullptr, 0},
    {A(actionExportMandoMaptoPC), "Kartenexport zum PC", nullptr, nullptr, nullptr, 0},
    {A(actionExportLowranceMaptoPC), "Kartenexport zum PC", nullptr, nullptr, nullptr, 0},
    {A(actionExportMapToMobileDevice), "Kartenexport zum mobilen Gerät", nullptr, nullptr, nullptr, 0},
    {A(actionExportMaptoFalkDevice), "Kartenexport zum mobilen Gerät", nullptr, nullptr, nullptr, 0},
    {A(actionExportMaptoFalkCrossoverDevice), "Kartenexport zum mobilen Gerät", nullptr, nullptr, nullptr, 0},
    {A(actionExportMaptoGarminGPSDevice), "Kartenexport zum mobilen Gerät", nullptr, nullptr, nullptr, 0},
    {A(actionExportMaptoMandoDevice), "Kartenexport zum mobilen Gerät", nullptr, nullptr, nullptr, 0},
    {A(actionExportMaptoLowranceDevice), "Kartenexport zum mobilen Gerät", nullptr, nullptr, nullptr, 0},
    {A(actionExchangeFilesWithMobileDevice), "Dateien mit mobilem Gerät tauschen", nullptr, nullptr, nullptr,
     0},
    {A(actionExportNavigonMaptoPC), "Kartenexport zum Wechseldatenträger", nullptr, nullptr, nullptr, 0},
    {A(actionExportMyGuideMaptoPC), "Kartenexport zum Wechseldatenträger", nullptr, nullptr, nullptr, 0},
    {A(actionImportFalkTour), "Tour importieren", nullptr, nullptr, nullptr, 0},
    {A(actionImportNavigonTour), "Tour importieren", nullptr, nullptr, nullptr, 0},
    {A(actionImportMyGuideTour), "Tour importieren", nullptr, nullptr, nullptr, 0},
    {A(actionImportFalkCrossoverTour), "Tour importieren", nullptr, nullptr, nullptr, 0},
    {A(actionImportMandoTour), "Tour importieren", nullptr, nullptr, nullptr, 0},
    {A(actionImportLowranceTour), "Tour importieren", nullptr, nullptr, nullptr, 0},
    {A(actionExportFalkTour), "Tour(en) exportieren", nullptr, nullptr, nullptr, 0},
    {A(actionExportNavigonTour), "Tour(en) exportieren", nullptr, nullptr, nullptr, 0},
    {A(actionExportMyGuideTour), "Tour(en) exportieren", nullptr, nullptr, nullptr, 0},
    {A(actionExportFalkCrossoverTour), "Tour(en) exportieren", nullptr, nullptr, nullptr, 0},
    {A(actionExportMandoTour), "Tour(en) exportieren", nullptr, nullptr, nullptr, 0},
    {A(actionExportLowranceTour), "Tour(en) exportieren", nullptr, nullptr, nullptr, 0},
    // Actions no menu, tool bar or connection uses.
    {A(pdaMapAction), "Kartenexport", nullptr, nullptr, nullptr, 0},
    {A(pdaPthAction), "Projekte mit PDA austauschen", nullptr, nullptr, nullptr, 0},
    {A(pda_Hilfe_zu_den_PDA_Funktionen_Action), "Hilfe zu den PDA-Funktionen", nullptr, nullptr, nullptr, 0},
    {A(dateiProjekt_ladenAction), "Projekt laden", nullptr, nullptr, nullptr, 0},
    {A(Action), "Projekt &hinzuladen", nullptr, nullptr, nullptr, 0},
    {A(dateiProjekt_speichernAction), "Projekt speichern", nullptr, nullptr, nullptr, 0},
    {A(dateiProjekt_speichern_unterAction), "Projekt speichern unter", nullptr, nullptr, nullptr, 0},
    {A(falkKartenexportAction), "Kartenexport PND", nullptr, nullptr, nullptr, 0},
    {A(falkLinie_exportieren), "Tour exportieren", nullptr, nullptr, nullptr, 0},
    {A(falkLinie_importierenAction), "Tour importieren", nullptr, nullptr, nullptr, 0},
    {A(falkKartenexportPCAction), "Kartenexport PC", nullptr, nullptr, nullptr, 0},
    {A(actionExportSelectedObjects), "Ausgewählte Objekte übertragen", nullptr, nullptr, nullptr, 0},
    {A(actionCiclo_Import), "Ciclo-Import", nullptr, nullptr, nullptr, 0},
    {A(actionFalk_Crossover), "Xplova", nullptr, nullptr, nullptr, 0},
    {A(actionGarminGPS), "Garmin", nullptr, nullptr, nullptr, 0},
    {A(actionMando), "Mando", nullptr, nullptr, nullptr, 0},
    {A(actionLowrance), "Lowrance", nullptr, nullptr, nullptr, 0},
};
#undef A

// A menu or tool bar: its entries by object name; "|" is a separator.
struct Entries {
    // Becomes the object name of the menu or tool bar.
    const char* name;
    // Source text that retranslateUi passes through tr; setupUi does not set it.
    const char* title;
    // An initializer_list does not own its strings; it refers to an array that lives as long as
    // the table constant it was written in. An Entries value built locally and returned from a
    // function would be left with a dangling list.
    std::initializer_list<const char*> entries;
};

// Index 0 must stay the create bar and index 1 the edit bar: setupUi pairs the rows with its bars
// array, and retranslateUi takes the titles by fixed index.
const Entries kToolBars[] = {
    {"CreateToolbar",
     "Objekte erzeugen",
     {"createImagePointAction", "createTextPointAction", "createMarkerPointAction", "createAnnotationAction",
      "|", "usePointDigiModusAction", "|", "createLineAction", "createPolygonAction", "|",
      "actionCreateFolder", "|", "actionObjekteigenschaften"}},
    {"EditToolbar",
     "Objekte bearbeiten",
     {"editUndoAction", "editRedoAction", "editCopyObjectAction", "fileConvertPOIAction", "editFocus2DAction",
      "editFocus3DAction", "editDeleteObjectAction", "|", "actionShowLocr"}},
};

// The row order is the order in the menu bar and must match the menus arrays in both setupUi and
// retranslateUi. The last row has no entries because setupUi fills that menu with the device
// submenus.
const Entries kMenus[] = {
    {"Datei",
     "&Datei",
     {"fileImportAction", "fileExportAction", "action_GeorefPic", "actionTourExportVantaPulsorII", "|",
      "loadProject_Action", "loadAddProjectAction", "datei_Projekt_Container_expand_Action", "|",
      "saveProject_Action", "saveProjectAs_Action", "datei_Projekt_Container_packing_Action", "|",
      "fileCloseObjectManagerAction"}},
    {"Bearbeiten",
     "&Bearbeiten",
     {"editUndoAction", "editRedoAction", "|", "editCopyObjectAction", "editDeleteObjectAction", "|",
      "fileConvertPOIAction", "|", "editFocus2DAction", "editFocus3DAction", "|", "lockAllAction",
      "unlockAllAction", "hideAllAction", "showAllAction"}},
    {"Erstellen",
     "&Erstellen",
     {"createImagePointAction", "createTextPointAction", "createMarkerPointAction", "createAnnotationAction",
      "usePointDigiModusAction", "|", "createLineAction", "createPolygonAction", "|", "actionCreateFolder",
      "|", "bearingAction", "actionCircle"}},
    {"menuMobileDevice", "&Mobiles Gerät", {}},
};

// The submenus of "&Mobiles Gerät" in their order.
const Entries kDeviceMenus[] = {
    {"menuLumicarta2Go",
     "Lumicarta2Go",
     {"actionExportMapToPC", "actionExportMapToMobileDevice", "|", "actionExchangeFilesWithMobileDevice"}},
    {"menuFalkRoamly",
     "Falk Roamly",
     {"actionExportFalkMaptoPC", "actionExportMaptoFalkDevice", "|", "actionImportFalkTour",
      "actionExportFalkTour"}},
    {"menuNavigon",
     "Navigon",
     {"actionExportNavigonMaptoPC", "actionImportNavigonTour", "actionExportNavigonTour"}},
    {"menuMyGuide",
     "MyGuide",
     {"actionExportMyGuideMaptoPC", "actionImportMyGuideTour", "actionExportMyGuideTour"}},
    {"menuFalkCrossover",
     "Xplova",
     {"actionExportFalkCrossoverMaptoPC", "actionExportMaptoFalkCrossoverDevice", "|",
      "actionImportFalkCrossoverTour", "actionExportFalkCrossoverTour"}},
    {"menuLowrance",
     "Lowrance",
     {"actionExportLowranceMaptoPC", "actionExportMaptoLowranceDevice", "|", "actionImportLowranceTour",
      "actionExportLowranceTour"}},
    {"menuGarminGPS", "Garmin", {"actionExportMaptoGarminGPSDevice"}},
    {"menuMando",
     "Mando",
     {"actionExportMandoMaptoPC", "actionExportMaptoMandoDevice", "|", "actionImportMandoTour",
      "actionExportMandoTour"}},
};

// Adds the entries to a menu or tool bar in list order. The actions must already exist in the
// form: a name that formAction cannot resolve, be it misspelt or not yet created, is left out
// without any message.
void fillWith(QWidget* target, const Entries& e, const Ui_GUIObject& form) {
    for (const char* entry : e.entries) {
        if (QLatin1String(entry) == QLatin1String("|")) {
            // QWidget has addAction but no addSeparator, so the target is cast to its real type
            // for separators only.
            if (auto* m = qobject_cast<QMenu*>(target))
                m->addSeparator();
            else if (auto* t = qobject_cast<QToolBar*>(target))
                t->addSeparator();
        } else if (QAction* a = form.formAction(QString::fromLatin1(entry))) {
            // addAction does not take ownership, so one action can sit in several places.
            // editUndoAction is both in the edit tool bar and in the "Bearbeiten" menu, and
            // enabling or disabling it changes both at once.
            target->addAction(a);
        }
    }
}

// Works on its own copy and cuts three dots only at the very end: "Projekt öffnen..." becomes
// "Projekt öffnen". An "&" inside the text is kept.
QString withoutEllipsis(QString text) {
    if (text.endsWith(QLatin1String("..."))) text.chop(3);
    return text;
}

// The tool tip without its bracketed key hint.
QString withoutKeyHint(const QString& toolTip) {
    // Static, so the pattern is compiled once. It takes one bracket pair at the end of the text
    // together with the blanks before it: "Textpunkt erstellen (Strg+T)" becomes "Textpunkt
    // erstellen". Brackets further inside stay, and a text without a hint comes back unchanged.
    static const QRegularExpression hint(QStringLiteral("\\s*\\([^()]*\\)$"));
    QString t = toolTip;
    t.remove(hint);
    return t;
}

}  // namespace

// Q_INIT_RESOURCE declares an external function and therefore must not be used inside a namespace,
// which is why this helper stands outside the anonymous one. The call makes sure the icons are
// registered even when the resources are linked from a static library.
static void initObjectManagerResources() { Q_INIT_RESOURCE(gui); }

// Meant to run once per form object: it creates every widget anew and overwrites the members. The
// order matters, since fillWith needs the finished actions and retranslateUi needs the finished
// widgets.
void Ui_GUIObject::setupUi(QMainWindow* window) {
    initObjectManagerResources();
    // A name the caller has already given the window is kept.
    if (window->objectName().isEmpty()) window->setObjectName(QStringLiteral("GUIObject"));
    window->resize(319, 300);
    window->setMinimumSize(280, 300);
    window->setMaximumSize(16777215, 16777215);
    QSizePolicy policy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    // Replacing the policy would lose the window's height-for-width setting, so it is carried over
    // from the old one.
    policy.setHeightForWidth(window->sizePolicy().hasHeightForWidth());
    window->setSizePolicy(policy);
    window->setWindowIcon(QIcon(QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/objektmanager.png")));

    const QString iconDir = QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/");
    // The window is the parent and deletes the actions. Texts and shortcuts are still missing
    // after this loop and come with retranslateUi.
    for (const FormAction& f : kActions) {
        auto* a = new QAction(window);
        a->setObjectName(QString::fromLatin1(f.name));
        // QAction declares no property called "name", so this adds a dynamic one holding the same
        // string as the object name.
        a->setProperty("name", QString::fromLatin1(f.name));
        a->setCheckable(f.flags & Checkable);
        a->setEnabled(!(f.flags & Disabled));
        a->setVisible(!(f.flags & Invisible));
        // Without either flag the context stays Qt::WindowShortcut, as for editUndoAction. No row
        // sets both flags; if one did, the second line would win.
        if (f.flags & AppShortcut) a->setShortcutContext(Qt::ApplicationShortcut);
        if (f.flags & WidgetShortcut) a->setShortcutContext(Qt::WidgetShortcut);
        if (f.icon) a->setIcon(QIcon(iconDir + QString::fromLatin1(f.icon)));
        // Stores the action in the member its row names. Until this has happened, formAction
        // returns null for that name.
        this->*(f.member) = a;
    }

    widget = new QWidget(window);
    widget->setObjectName(QStringLiteral("widget"));
    gridLayout = new QGridLayout(widget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    objectTree = new ObjectListView(widget);
    objectTree->setObjectName(QStringLiteral("objectTree"));
    // Starts from the tree's own palette so that only the highlight brushes differ. A selection
    // looks the same in the active and the disabled state and turns lighter when the window is
    // inactive.
    QPalette palette = objectTree->palette();
    palette.setBrush(QPalette::Active, QPalette::Highlight, QBrush(QColor(94, 129, 188), Qt::SolidPattern));
    palette.setBrush(QPalette::Disabled, QPalette::Highlight, QBrush(QColor(94, 129, 188), Qt::SolidPattern));
    palette.setBrush(QPalette::Inactive, QPalette::Highlight,
                     QBrush(QColor(127, 176, 255), Qt::SolidPattern));
    objectTree->setPalette(palette);
    // Renaming starts with a double click or the platform's edit key. A single click or plain
    // typing does not open the editor.
    objectTree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Tab moves between the items instead of leaving the tree.
    objectTree->setTabKeyNavigation(true);
    objectTree->setDragEnabled(true);
    // The tree accepts only its own items and moves them instead of copying, so dragging is a way
    // to reorder the list, not to bring things in.
    objectTree->setDragDropMode(QAbstractItemView::InternalMove);
    objectTree->setAlternatingRowColors(true);
    objectTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    objectTree->setIconSize(QSize(30, 20));
    objectTree->setIndentation(15);
    objectTree->setWordWrap(true);
    gridLayout->addWidget(objectTree, 0, 0);
    // Hands the ownership of the widget, and with it the layout and the tree, to the window.
    window->setCentralWidget(widget);

    CreateToolbar = new QToolBar(window);
    EditToolbar = new QToolBar(window);
    QToolBar* bars[] = {CreateToolbar, EditToolbar};
    // The bars are already stored in their members here; the loop pairs bars[i] with row i of
    // kToolBars.
    for (int i = 0; i < 2; ++i) {
        // QMainWindow::saveState and restoreState recognise tool bars by object name, so changing
        // a name makes stored layouts lose that bar.
        bars[i]->setObjectName(QString::fromLatin1(kToolBars[i].name));
        // The user can still move the bars to another edge but cannot pull them off as separate
        // windows.
        bars[i]->setFloatable(false);
        fillWith(bars[i], kToolBars[i], *this);
    }
    // The break must stand between the two calls: it puts the edit bar on a second row instead of
    // beside the create bar.
    window->addToolBar(Qt::TopToolBarArea, CreateToolbar);
    window->addToolBarBreak(Qt::TopToolBarArea);
    window->addToolBar(Qt::TopToolBarArea, EditToolbar);

    MenuBarEditor = new QMenuBar(window);
    MenuBarEditor->setObjectName(QStringLiteral("MenuBarEditor"));
    // Addresses of the members, so the loop can create a menu and store it in the form in one
    // step. The order has to match kMenus.
    QMenu** menus[] = {&Datei, &Bearbeiten, &Erstellen, &menuMobileDevice};
    for (int i = 0; i < 4; ++i) {
        *menus[i] = new QMenu(MenuBarEditor);
        (*menus[i])->setObjectName(QString::fromLatin1(kMenus[i].name));
        // A menu appears in the bar through its menuAction, so the creation order is the order on
        // screen. The titles are still empty and follow in retranslateUi.
        MenuBarEditor->addAction((*menus[i])->menuAction());
        fillWith(*menus[i], kMenus[i], *this);
    }
    // Same order as kDeviceMenus and deviceMenus(); a new submenu has to be added at the same
    // place in all three, and the loop's limit of 8 raised.
    QMenu** devices[] = {&menuLumicarta2Go,  &menuFalkRoamly, &menuNavigon,   &menuMyGuide,
                         &menuFalkCrossover, &menuLowrance,   &menuGarminGPS, &menuMando};
    for (int i = 0; i < 8; ++i) {
        *devices[i] = new QMenu(menuMobileDevice);
        (*devices[i])->setObjectName(QString::fromLatin1(kDeviceMenus[i].name));
        // menuMobileDevice was created as the last menu of the previous loop, so this loop cannot
        // run before it.
        menuMobileDevice->addAction((*devices[i])->menuAction());
        fillWith(*devices[i], kDeviceMenus[i], *this);
    }
    window->setMenuBar(MenuBarEditor);

    // Comes last because it dereferences every action, menu and tool bar and the tree.
    retranslateUi(window);
}

// Can be called again after a language change, but not before setupUi, as it uses the members
// without null checks. It leaves the checked, enabled and visible states alone.
void Ui_GUIObject::retranslateUi(QMainWindow* window) {
    window->setWindowTitle(tr("Objekt-Manager"));
    for (const FormAction& f : kActions) {
        QAction* a = this->*(f.member);
        const QString text = tr(f.text);
        a->setText(text);
        // The icon text is what tool buttons show, where the dots of a menu entry are not wanted.
        a->setIconText(withoutEllipsis(text));
        const QString toolTip = f.toolTip ? tr(f.toolTip) : QString();
        // Without a tool tip of its own, an action shows one that Qt derives from its text.
        if (f.toolTip) a->setToolTip(toolTip);
        // Three cases: WhatsThisText takes the action's text, a plain tool tip gives its text
        // without the key hint, and NoWhatsThis or a missing tool tip leaves the string empty, so
        // nothing is set.
        QString whatsThis;
        if (f.flags & WhatsThisText)
            whatsThis = text;
        else if (f.toolTip && !(f.flags & NoWhatsThis))
            whatsThis = withoutKeyHint(toolTip);
        if (!whatsThis.isEmpty()) a->setWhatsThis(whatsThis);
        if (f.flags & StatusTip) a->setStatusTip(whatsThis);
        // The key itself is not translated; only the tool tip spells it in the user's language, as
        // with "Ctrl+T" and "(Strg+T)".
        if (f.shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(f.shortcut)));
    }
    // Must follow the loop, which has just given these two a text. With the text empty,
    // QAction::text() falls back to the icon text set above.
    const QString names[] = {QStringLiteral("falkLinie_exportieren"),
                             QStringLiteral("falkKartenexportPCAction")};
    for (const QString& n : names)  // only their icon texts are set
        if (QAction* a = formAction(n)) a->setText(QString());
    CreateToolbar->setWindowTitle(tr(kToolBars[0].title));
    EditToolbar->setWindowTitle(tr(kToolBars[1].title));
    CreateToolbar->setProperty("label", tr(kToolBars[0].title));
    EditToolbar->setProperty("label", tr(kToolBars[1].title));
    QMenu* menus[] = {Datei, Bearbeiten, Erstellen, menuMobileDevice};
    for (int i = 0; i < 4; ++i) menus[i]->setTitle(tr(kMenus[i].title));
    // Relies on deviceMenus() returning the menus in the row order of kDeviceMenus; otherwise the
    // titles would land on the wrong submenus.
    const QList<QMenu*> devices = deviceMenus();
    for (int i = 0; i < devices.size(); ++i) devices[i]->setTitle(tr(kDeviceMenus[i].title));
    objectTree->setHeaderLabels({tr("Objektliste")});
}

// A linear, case-sensitive search over the table, cheap enough for building menus. The result is
// also null for a known name as long as setupUi has not run.
QAction* Ui_GUIObject::formAction(const QString& name) const {
    for (const FormAction& f : kActions)
        if (QLatin1String(f.name) == name) return this->*(f.member);
    return nullptr;
}

// Returns the members as they are, so before setupUi the list holds eight null pointers.
QList<QMenu*> Ui_GUIObject::deviceMenus() const {
    return {menuLumicarta2Go,  menuFalkRoamly, menuNavigon,   menuMyGuide,
            menuFalkCrossover, menuLowrance,   menuGarminGPS, menuMando};
}
