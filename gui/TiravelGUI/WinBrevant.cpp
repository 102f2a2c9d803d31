/*
 * Builds the main window of the program and keeps its ribbon, menus, keys and tool windows in step
 * with the two map views. The constructor first checks that the slots named in the ribbon tables
 * exist, then makes the form, the views and the tool windows, and only then wires buttons, menus
 * and shortcuts, because each stage uses objects of the one before. Commands run from ribbon
 * buttons and form actions into slots found by name. State flows back through updateRibbonState(),
 * updateRoutingButtons() and the two bit-mask setters, which enable or check the buttons. Hooks
 * handed to the settings, the views and the printing code refer to this window, so the destructor
 * takes them back.
 */
#include "gui/TiravelGUI/WinBrevant.h"
#include "LCGeoObj/POI.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/LCGeoObject.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathEditLogic.h"
#include "LCGeoObj/ProjectManager.h"
#include "LCGeoObj/ViewHooks.h"
#include "UtilsLib/QtUndoStack.h"
#include "UtilsLib/XML_File.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "app/UserDatabase.h"
#include "app/VersionControl.h"
#include "app/WinAbout.h"
#include "app/WinOptions.h"
#include "app/WinUpdater.h"
#include "features/FeatureManager.h"
#include "features/TourMarker.h"
#include "gui/Features/WinOsmTour.h"
#include "gui/GPS/WinGPSMaus.h"
#include "gui/GPS/WinGPS_Assistent.h"
#include "gui/Widgets/GuiHelpers.h"
#include "gui/KorvanGUI/RibbonWidgets.h"
#include "gui/KorvanGUI/WinPathFlight.h"
#include "gui/MobileExport/WinMobileDeviceExportDialog.h"
#include "gui/Printing/SharedPrinter.h"
#include "gui/Views/ViewPictures.h"
#include "gui/MobileExport/WinMobileSelect.h"
#include "gui/ObjectManager/WinObject.h"
#include "gui/Photos/WinDiashow.h"
#include "gui/Routing/WinRouting.h"
#include "gui/Search/WinSearchV2.h"
#include "gui/Search/WinSearchV5.h"
#include "gui/Services/TourList.h"
#include "gui/Services/WinCloudLogin.h"
#include "gui/TiravelGUI/RibbonTable.h"
#include "gui/Views/WMinCamera.h"
#include "gui/Views/Win2D.h"
#include "gui/Views/Win3D.h"
#include "gui/TiravelGUI/WinMaplayer.h"
#include "gui/TiravelGUI/WinVectorSelector.h"
#include "gui/Views/Viewer2D.h"
#include "gui/Views/WGlidora.h"
#include "gui/Views/WSunlight.h"
#include "routing/RoutingEngine.h"
#include "routing/RoutingOptions.h"
#include "services/VelmarFacade2.h"

#include <QApplication>
#include <QBitmap>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QPrinter>
#include <QSet>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <cstdio>

namespace {

// The window that instance() returns. It is set once the form exists and cleared by the
// destructor, but only if it still names the window being destroyed, so a second window that took
// over the pointer keeps it.
WinBrevant* gMainWindow = nullptr;

// With these flags a tool window stays a window of its own, with a title bar, even though the main
// window is its Qt parent and deletes it.
const Qt::WindowFlags kDialog = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;

// The tab mnemonics of the ribbon titles (Alt+D, Alt+A, ...).
QSet<QKeySequence> ribbonKeys() {
    // Besides the mnemonics the set takes the shortcut of each ribbon button that has one, so a
    // single lookup tells whether the ribbon owns a key.
    QSet<QKeySequence> keys;
    for (const ribbon::RibbonButton& b : ribbon::buttons())
        if (b.key) keys.insert(QKeySequence(QString::fromLatin1(b.key)));
    for (const ribbon::RibbonTab& t : ribbon::tabs()) {
        const QString title = QString::fromUtf8(t.title);
        const qsizetype amp = title.indexOf(QLatin1Char('&'));
        // The ampersand needs a character after it: "&Routing" has it at position 0 and gives
        // Alt+R, while a title without one, or with one at its very end, adds no key.
        if (amp >= 0 && amp + 1 < title.size())
            keys.insert(QKeySequence(QStringLiteral("Alt+") + title.at(amp + 1).toUpper()));
    }
    return keys;
}

// indexOfSlot() finds only the normalised spelling of a signature, so a table text such as "f(
// const QString & )" has to become "f(QString)" before the lookup.
QString signatureOf(const char* slot) { return QString::fromLatin1(QMetaObject::normalizedSignature(slot)); }

}  // namespace

// ---------------------------------------------------------------------------

WinBrevant* WinBrevant::instance() { return gMainWindow; }

// The order of the steps below is binding. The form comes before its actions are connected, the
// views before the tool windows and ribbon links that use them, and the menus before the code that
// fills them or listens to them.
WinBrevant::WinBrevant(const QString& titlePrefix, const QString& scenePath, const QString& sceneConfig,
                       QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QMainWindow(parent, flags), scenePath_(scenePath), sceneConfig_(sceneConfig) {
    if (name) setObjectName(QString::fromLatin1(name));
    // A table name without a slot would later give the index -1 and a button or command that does
    // nothing. Ending the program here, with the full list of names, makes such a mismatch show at
    // the first start.
    const QStringList missing = missingSlots();
    if (!missing.isEmpty())
        qFatal("WinBrevant lacks the command slots: %s", qPrintable(missing.join(QStringLiteral(", "))));

    setupUi(this);
    connectFormActions();

    const Product* product = Product::current();
    // Published this early so that code called by the rest of the constructor can find the window
    // through instance(). At this point the views and tool windows are not built yet.
    gMainWindow = this;
    MainWindowAccess::setCurrent(this);
    if (product && !product->getUpdateDefinition().isEmpty())
        updater_ = new WinUpdater(this, kDialog);
    else
        SupportUpdateAction->setVisible(false);

    // The 3D window; without 3D mode a hidden one without parent, so that
    // every caller still finds one.
    const bool mode3D = product && product->isMode3D();
    if (mode3D) {
        win3D_ = new Win3D(scenePath_, sceneConfig_, Fenster3D, "Win3D");
        placeView(win3D_, Fenster3D);
        tb_look_map_switch->setEnabled(true);
    } else {
        // Ownership differs between the branches. With 3D mode the frame is the Qt parent and
        // deletes the window; here ownedWin3D_ does, because setParent(nullptr) below takes the
        // window out of the frame again. win3D_ is a plain pointer to it in both cases.
        ownedWin3D_ = std::make_unique<Win3D>(scenePath_, sceneConfig_);
        win3D_ = ownedWin3D_.get();
        placeView(win3D_, Fenster3D);
        win3D_->setParent(nullptr);
        tb_look_map_switch->setEnabled(false);
        win3D_->hide();
        win3D_->setReportVisibility(false);
    }
    A3D->setChecked(false);
    connect(win3D_->view(), &WGlidora::sig3DPointPicked, this, &WinBrevant::slotGetPickedPoint3D);
    connect(win3D_->view(), &WGlidora::sigGetSelectedDrawable3D, this,
            &WinBrevant::slotGetSelectedDrawables3D);

    win2D_ = new Win2D(Fenster2D);
    placeView(win2D_, Fenster2D);
    A2D->setChecked(true);
    connect(win2D_, &Win2D::sig2DPointPicked, this, &WinBrevant::slotGetPickedPoint2D);
    // The line editor's add modes switch picking in both views.
    ViewHooks::current().activatePicking = [this](bool on) { slotActivatePicking(on); };
    connect(win2D_, &Win2D::sigGetSelectedDrawables2D, this, &WinBrevant::slotGetSelectedDrawables2D);

    // The training command shows only with an installed training library.
    setUpTrainingBridge();
    HarnickFAQAction->setVisible(false);

    // Has to follow the creation of win3D_, whose view and light action it connects.
    createToolWindows();

    picking_ = selection_ = false;
    titlePrefix_ = titlePrefix;
    // Runs before setUpMenus(), so whatever it calls must manage without the recent, map, bookmark
    // and difficulty menus.
    slotNewProject();
    if (QtUndoStack* undo = QtUndoStack::instance(this)) undo->setUndoLimit(25);
    about_ = new WinAbout(this);
    about_->setWindowIcon(windowIcon());

    // Tool windows among each other.
    WinObject* objects = objectManager_;
    WinRouting* routing = routing_;
    WinDiashow* diashow = diashow_;
    // Connections written with SIGNAL and SLOT are matched as text at run time. After a rename
    // they still compile, but Qt only prints a warning and leaves the connection out, so search
    // for these strings when changing a name.
    connect(objects, SIGNAL(sigPathActive(bool)), win3D_, SLOT(slotPathActive(bool)));
    connect(objects, SIGNAL(sigPathActive(bool)), win2D_, SLOT(slotPathActive(bool)));
    connect(win2D_, SIGNAL(sigPoiPositionChanged()), objects, SLOT(slotPoiPositionChanged()));
    connect(win2D_, &Win2D::sigPoiPositionChanged, routing, &WinRouting::slotPoiPositionChanged);
    // The line pages announce changes of their point count to the slide show.
    for (int index : {WinObjectProperties::PageLine, WinObjectProperties::PageRoutingPath})
        if (QWidget* page = propertyPageWidget(objects->propertyPanel(), index))
            if (page->metaObject()->indexOfSignal("sigNumWaypointsChanged()") >= 0)
                connect(page, SIGNAL(sigNumWaypointsChanged()), diashow, SLOT(slotPathListChanged()));
    connect(GeoObjectManager::instance(), &GeoObjectManager::sigDeletingPath, diashow,
            &WinDiashow::slotPathDeleted);
    connect(win3D_, SIGNAL(sigElevationChanged()), objects, SLOT(slotElevationChanged()));
    connect(win2D_, SIGNAL(sigActButtonPressed()), objects, SLOT(slotResetSubWindowPicking()));
    connect(VersionControl::instance(), &VersionControl::sigPreSwitchProduct, routing,
            &WinRouting::slotClickedEndRouting);

    // The help file name may be null or an empty text; either one hides the command.
    AHelpProduct->setVisible(product && product->getHelpFileProduct() && *product->getHelpFileProduct());
    statusBar()->hide();

    // Product menu.
    productMenu_ = new QMenu(this);
    VersionControl* switcher = VersionControl::instance();
    // With a single product the menu stays empty and its button is disabled. The menu object is
    // still needed, since setUpMenus() attaches it to the button in both cases.
    if (switcher->getNumProducts() > 1) {
        for (int i = 0; i < switcher->getNumProducts(); ++i) {
            QAction* a = productMenu_->addAction(switcher->getProductName(i));
            a->setCheckable(true);
            a->setChecked(i == switcher->currentIndex());
            // Entry i of this list belongs to product i of the switcher, so the loop must not skip
            // a product.
            productActions_.append(a);
        }
        connect(productMenu_, &QMenu::triggered, this, &WinBrevant::slotSelectProduct);
    } else {
        tb_file_product_switch->setEnabled(false);
    }

    QFile style(QStringLiteral(":/Korvan_Styles/style.css"));
    if (style.open(QIODevice::ReadOnly)) Ribbon->setStyleSheet(QString::fromUtf8(style.readAll()));
    ASmartmap->setVisible(false);

    connect(win3D_->view(), &WGlidora::sigFullscreenMode, this, &WinBrevant::slotFullscreen3D);
    connect(win2D_->view(), &Viewer2D::sigFullscreenMode, this, &WinBrevant::slotFullscreen2D);
    connect(win3D_->actionFullscreen, SIGNAL(triggered(bool)), this, SLOT(slotFullscreen3D(bool)));
    connect(win2D_->actionFullscreen, SIGNAL(triggered(bool)), this, SLOT(slotFullscreen2D(bool)));
    connect(GeoObjectManager::instance(), SIGNAL(sigDeletingGeoObj(LCGeoObject*)), win2D_,
            SLOT(slotObjectDeleted(LCGeoObject*)));
    ACopyShortcut->setVisible(false);

    if (ConfigManager::instance()->getShowTutorialOnStart()) slotAssistant();
    slot2D(true);

    // Up to here a changed button runs no slot of the ribbon table. From this call on setChecked()
    // does reach the slots that take a flag, so later start-up code has to allow for that.
    connectRibbonButtons();
    setUpMenus();
    updateRibbonState();

    // recentMenu_ exists only since setUpMenus(), so neither this connection nor the filling of
    // the menu can move further up.
    connect(recentMenu_, &QMenu::triggered, this, &WinBrevant::slotMenuTriggered);
    updateRecentProjects();
    connect(GeoObjectManager::instance(), &GeoObjectManager::sigPathPointChanged, this,
            &WinBrevant::slotPointChanged);

    // setChecked() runs directly connected slots before it returns. They therefore see
    // startupGuard_ set and can tell this automatic change at the start from a click by the user.
    startupGuard_ = true;
    if (ConfigManager::instance()->getCloudAutoLogin()) tb_transfer_online_cloud->setChecked(true);
    startupGuard_ = false;

    applyProductButtons();
    // The settings file's window part is this window's tool-window sections.
    ConfigManager::setWindowSettingsHooks([this](XML_File& section) { return readWindowSettings(section); },
                                          [this](XML_File& section) { writeWindowSettings(section); });
    connect(win2D_, SIGNAL(sigSwitchGlobalProduct(bool)), this, SLOT(slotSwitchGlobalProduct(bool)));
    // Has to come after the form actions were hidden or disabled, because it skips those, and
    // before leaveKeysToRibbon(), which counts the actions added here among the keys already
    // taken.
    activateFreeActionKeys();
    // The view windows' keys that the ribbon or this window owns stay theirs.
    leaveKeysToRibbon(win2D_);
    leaveKeysToRibbon(win3D_);
}

// Takes back what outside code holds of this window. The child windows still exist during this
// body, as Qt deletes them only later, in the destructor of the base class, and signals they send
// then must not reach this object.
WinBrevant::~WinBrevant() {
    // The printer and the page-strip window go with this window: nothing may
    // reach them afterwards.
    sharedprinter::uninstall(this);
    // Reads the shared record, clears its one entry for the line window and stores it again, so
    // that the other entries keep their values.
    if (printPath_) {
        viewpictures::PrintDialog left = viewpictures::printDialog();
        left.openForLine = nullptr;
        viewpictures::setPrintDialog(left);
    }
    // The slide show's dialog reports its hiding, which the closing of this
    // window causes: not to a window that is no longer one.
    if (diashow_) diashow_->disconnect(this);
    MainWindowAccess::clearCurrent(this);
    // The settings and picking hooks captured `this`. They are cleared only while this window is
    // still the published one; if a later window has taken its place, the hooks are that window's
    // and must stay.
    if (gMainWindow == this) {
        gMainWindow = nullptr;
        ConfigManager::setWindowSettingsHooks({}, {});
        ViewHooks::current().activatePicking = nullptr;
    }
}

// Goes through the table of form actions, hides what the current product does not offer and
// connects the rest by slot name. Rows without a signal are passed over and keep the state they
// have in the form.
void WinBrevant::connectFormActions() {
    const Product* product = Product::current();
    const bool lite = product && product->isGlidoraLite();
    for (const ribbon::FormAction& a : ribbon::actions()) {
        if (a.signal == ribbon::ActionSignal::None) continue;
        QAction* action = formAction(QString::fromLatin1(a.name));
        const QString name = QString::fromLatin1(a.name);
        // Actions not named below stay offered. With no product, `lite` is false, so the three
        // actions of the first case are offered too, while the DVD, tour and assistant commands
        // are not.
        bool offered = true;
        if (name == QLatin1String("AMobile") || name == QLatin1String("SupportUpdateAction") ||
            name == QLatin1String("Internet_TourenportalAction"))
            offered = !lite;
        else if (name == QLatin1String("actionDVD_aktualisieren"))
            offered = product && product->readsDataFromDvd();
        else if (name == QLatin1String("actionBrowseProjects"))
            offered = product && product->hasRecommendedTours();
        else if (name == QLatin1String("actionAssistent"))
            offered = product && product->hasTutorialAssistant();
        // The row ends here, so the action gets no connection, and activateFreeActionKeys() later
        // leaves its key alone because the action is hidden and disabled.
        if (!offered) {
            action->setVisible(false);
            action->setEnabled(false);
            continue;
        }
        // triggered(bool) feeds both the toggle slots and the plain ones.
        const QByteArray slot =
            QByteArray(a.slot) + (a.signal == ribbon::ActionSignal::Triggered ? "(bool)" : "()");
        // The lookup cannot give -1, since missingSlots() has tested the very same text: a row
        // with slot "slotF" is looked up as "slotF(bool)" for Triggered and as "slotF()"
        // otherwise.
        connect(action, QMetaMethod::fromSignal(&QAction::triggered), this,
                metaObject()->method(metaObject()->indexOfSlot(slot.constData())));
    }
}

// The signatures have to be put together exactly as connectFormActions() and
// connectRibbonButtons() do it, or a slot could pass this check and still not be found there.
// Action rows without a signal are checked as well, in their "()" form.
QStringList WinBrevant::missingSlots() {
    QStringList wanted = requiredSlots();
    for (const ribbon::RibbonButton& b : ribbon::buttons())
        if (b.slot) wanted << signatureOf(b.slot);
    for (const ribbon::FormAction& a : ribbon::actions())
        if (a.slot)
            wanted << QString::fromLatin1(a.slot) + (a.signal == ribbon::ActionSignal::Triggered
                                                         ? QStringLiteral("(bool)")
                                                         : QStringLiteral("()"));
    // A slot used by several rows is reported once, at the place of its first mention.
    QStringList missing;
    for (const QString& s : wanted)
        if (staticMetaObject.indexOfSlot(s.toLatin1().constData()) < 0 && !missing.contains(s)) missing << s;
    return missing;
}

// Makes `view` fill `frame` and may be called repeatedly for the same pair. Changing the parent
// hides a widget, so a caller that places a view already on screen has to show it again.
void WinBrevant::placeView(QWidget* view, QWidget* frame) {
    // The view windows are main windows, which Qt makes windows of their own
    // even with a parent: in the frame they are plain child widgets.
    view->setParent(frame, Qt::Widget);
    // A widget takes only one layout; Qt would refuse the new one while the old one is there.
    // Deleting a layout does not delete the widgets in it, and deleting null on the first call
    // does nothing.
    delete frame->layout();
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view);
}

// Gives 30 pixels of width for each pixel of font height up to 13; of the height above that only
// three tenths count, cut to a whole number. A height of 13 gives 390, and a height of 20 gives
// int(2.1 + 13) = 15 and so 450, not 600.
int WinBrevant::toolBoxWidthFor(int h) {
    if (h > 13) h = int((h - 13) * 0.3 + 13);
    return 30 * h;
}

// Creates the tool windows in the order of their links: the object manager before the routing
// panel, the GPS mouse and the tour list that are tied to it, and the options before the vector
// selector that listens to them.
void WinBrevant::createToolWindows() {
    const Product* product = Product::current();
    createPrintWindows();
    options_ = new WinOptions(this);

    const int width = toolBoxWidthFor(fontMetrics().height());
    // Equal minimum and maximum fix the width, so the splitters and layouts around the tool box
    // cannot stretch or squeeze it.
    toolBox->setMinimumWidth(width);
    toolBox->setMaximumWidth(width);

    auto* splitter = new QSplitter(Qt::Vertical, page_Objekte);
    auto* splitterLayout = new QVBoxLayout(page_Objekte);
    splitterLayout->setContentsMargins(0, 0, 0, 0);
    splitterLayout->addWidget(splitter);
    // Starts without a parent as a tool window; addWidget() turns it into a child of the splitter,
    // which then owns it.
    objectManager_ = new WinObject(nullptr, Qt::Tool);
    splitter->addWidget(objectManager_);
    // Only the bars are hidden. The actions of the object manager stay in use, and setUpMenus()
    // connects several of them to the ribbon.
    objectManager_->menuBar()->hide();
    objectManager_->CreateToolbar->hide();
    objectManager_->EditToolbar->hide();
    objectManager_->show();
    auto* propertiesLayout = new QVBoxLayout(page_Eigenschaften);
    propertiesLayout->setContentsMargins(0, 0, 0, 0);
    // The panel comes from the object manager but is shown on another page: the layout makes it a
    // child of page_Eigenschaften, which deletes it from then on.
    propertiesLayout->addWidget(objectManager_->propertyPanel());
    // Both search panels; the product's search version keeps one page.
    searchV2_ = new WinSearchV2;
    searchV5_ = new WinSearchV5;
    for (auto [panel, page] :
         {std::pair<QWidget*, QWidget*>{searchV2_, page_Suchen}, {searchV5_, page_SuchenV5}}) {
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(panel);
    }
    {
        auto* layout = new QVBoxLayout(page_OsmTour);
        layout->setContentsMargins(0, 0, 0, 0);
        osmTour_ = new WinOsmTour(page_OsmTour);
        layout->addWidget(osmTour_);
    }
    // Version 2, also taken when there is no product, keeps page_Suchen; 5 or higher keeps
    // page_SuchenV5. removeTab() does not delete the page, so both panels stay usable for the
    // settings and the product switch whichever tab is shown.
    const int searchVersion = product ? product->getSearchVersion() : 2;
    if (searchVersion < 5) toolBox->removeTab(toolBox->indexOf(page_SuchenV5));
    if (searchVersion != 2) toolBox->removeTab(toolBox->indexOf(page_Suchen));
    {
        // The routing panel is the only widget of its page; the object
        // manager calls it directly.
        auto* layout = new QHBoxLayout(page_Routing);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        routing_ = new WinRouting(page_Routing);
        layout->addWidget(routing_);
        objectManager_->setRoutingPanel(routing_);
        // Sets the two flags that showRoutingTab() goes by. The tab itself does not change here.
        setRoutingNetwork(routingNetworkFeatures(false), RoutingEngine::instance()->isOnlineOnly());
    }

    gpsAssistant_ = new WinGPS_Assistent(this, "WinGPS_Assistent", true);
    gpsAssistant_->setWindowIcon(windowIcon());
    gpsAssistant_->setReduceLinesOnExport(product && product->reducesLineGpsExport());
    gpsAssistant_->hide();
    connect(gpsAssistant_, &WinGPS_Assistent::sigClose, this, &WinBrevant::slotGPS);
    connect(gpsAssistant_, &WinGPS_Assistent::sigShow, this, &WinBrevant::slotGPS);
    // A window of its own (a dialog), never a child lying over the ribbon.
    gpsMouse_ = new WinGPSMaus(this, kDialog);
    gpsMouse_->hide();
    connect(gpsMouse_, &WinGPSMaus::sigNewLine, this, &WinBrevant::addGeoObject);
    connect(gpsMouse_, &WinGPSMaus::sigSelectionChanged, objectManager_,
            &WinObject::slotSelectionChangedExternal);
    mobileSelect_ = new WinMobileSelect(this, kDialog);
    mobileSelect_->setWindowIcon(windowIcon());
    mobileSelect_->setMobileAction(AMobile);
    mobileSelect_->hide();
    connect(mobileSelect_, &WinMobileSelect::sigClose, this, &WinBrevant::slotMobile);
    connect(mobileSelect_, &WinMobileSelect::sigShow, this, &WinBrevant::slotMobile);
    makeAssistant();
    // The layer choosers fill their tool-box pages.
    auto fillPage = [](QWidget* panel, QWidget* page) {
        auto* layout = new QHBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(panel);
    };
    // Made without a parent, like mapLayers_ below; fillPage() hands each of them to its page
    // through the layout, and the page deletes it.
    vectorSelector_ = new WinVectorSelector();
    fillPage(vectorSelector_, page_Vektor);
    mapLayers_ = new WinMaplayer();
    fillPage(mapLayers_, page_Map);
    connect(mapLayers_, &WinMaplayer::signalUpdateTexture, this, &WinBrevant::slotCollapseQuadtree2D);
    connect(VersionControl::instance(), &VersionControl::sigSwitchProduct, mapLayers_,
            &WinMaplayer::slotSwitchProduct);
    connect(VersionControl::instance(), &VersionControl::sigSwitchProduct, vectorSelector_,
            &WinVectorSelector::slotSwitchProduct);
    // The tree is brought up to the new settings before they are applied to the features, so the
    // two calls must keep this order. As vectorSelector_ is the context object, Qt drops the
    // lambda when that widget is deleted.
    connect(options_, &WinOptions::sigApplyOptions, vectorSelector_, [this] {
        vectorSelector_->updateTree(ConfigManager::instance()->getVectorSettings());
        vectorSelector_->applyToFeatures();
    });
    cameraDialog_ = new WMinCamera(this);
    cameraDialog_->setWindowIcon(windowIcon());
    cameraDialog_->hide();
    cloudLogin_ = new WinCloudLogin(this);
    cloudLogin_->hide();
    // The list is fetched from the object manager, not created here. As the second widget of the
    // vertical splitter it lies below the object list, and it stays hidden at the start.
    cloudTours_ = objectManager_->tourList();
    splitter->addWidget(cloudTours_);
    cloudTours_->hide();
    // The one map export dialog of the program, also the object manager's.
    mobileExport_ = new WinMobileDeviceExportDialog(this, kDialog);
    mobileExport_->hide();
    WinMobileDeviceExportDialog::setInstance(mobileExport_);
    connect(options_, &WinOptions::sigApplyOptions, this, &WinBrevant::slotApplyOptions);
    connect(win3D_->view(), &WGlidora::sigCameraChanged, this, &WinBrevant::slotAktPosition);
    connect(win3D_->view(), &WGlidora::sigCameraChanged, win3D_, &Win3D::slotAktPosition);
    // The sun position: the light's date and time start on 21 March, 15:00
    // of this year (the panel sets its standard date and time when built);
    // the panel reaches the published 3D display and view at every refresh.
    sunlight_ = new WSunlight(this, "wSunlight", kDialog);
    sunlight_->setObjectName(QStringLiteral("wSunlight"));
    sunlight_->setWindowTitle(tr("Sonnenstand"));
    sunlight_->setWindowIcon(windowIcon());
    sunlight_->hide();
    lightTime_ = QDateTime(QDate(QDate::currentDate().year(), 3, 21), QTime(15, 0));
    // Passes the address of lightTime_, so the panel can work on the same value as this window.
    // That is why the member gets its date and time first.
    sunlight_->buildUi(nullptr, nullptr, &lightTime_);
    connect(sunlight_, &EnhWidget::sigWidgetHide, this, &WinBrevant::slotHideLightWin);
    connect(win3D_->ALight, &QAction::toggled, this, &WinBrevant::slotLightWinToggled);
    pathFlight_ = new WinPathFlight(this, kDialog);
    pathFlight_->hide();
    connect(pathFlight_, &WinPathFlight::sigClosed, this, &WinBrevant::slotPathFlightClosed);
    diashow_ = new WinDiashow(this, kDialog);
    diashow_->hide();
    connect(diashow_, &WinDiashow::sigClosed, this, &WinBrevant::slotDiashowClosed);
    makeBookmarkEditor();
}

// Wires the ribbon in two ways. The buttons in `links` are tied to an action of a view by a link
// object, while the rows of the ribbon table are connected straight to slots of this window. Both
// views must exist by now.
void WinBrevant::connectRibbonButtons() {
    const struct {
        LCButton* button;
        QAction* action;
    } links[] = {
        {tb_orient_move2d_zoomin, win2D_->AZoom}, {tb_orient_move2d_zoomout, win2D_->AZoomOut},
        {tb_orient_move2d_pan, win2D_->APan},     {tb_orient_measure_length, win2D_->ADistance},
        {tb_orient_measure_area, win2D_->AArea},  {tb_look_map_light, win3D_->ALight},
        {tb_look_content_photos, win2D_->actionShowPhotoLayer},
    };
    // The link objects have to outlive this function, so links_ keeps them until the window is
    // destroyed.
    for (const auto& l : links) links_.push_back(std::make_unique<Link2ToggleAction>(l.button, l.action));

    const QMetaMethod clicked = QMetaMethod::fromSignal(&QAbstractButton::clicked);
    const QMetaMethod toggled = QMetaMethod::fromSignal(&QAbstractButton::toggled);
    for (const ribbon::RibbonButton& b : ribbon::buttons()) {
        if (!b.slot) continue;
        const QString slot = signatureOf(b.slot);
        // The parameter count picks the signal. A slot with one parameter follows toggled and so
        // also runs when the program changes the button with setChecked(). A slot without
        // parameters follows clicked, which setChecked() does not emit.
        const QMetaMethod method =
            metaObject()->method(metaObject()->indexOfSlot(slot.toLatin1().constData()));
        LCButton* button = ribbonButton(QString::fromLatin1(b.name));
        // clicked(bool) would hand its flag to a slot without arguments only
        // through the string form; the argument-less slot takes clicked().
        if (method.parameterCount() == 1)
            connect(button, toggled, this, method);
        else
            connect(button, clicked, this, method);
    }
}

// Builds the drop-down menus of the ribbon and connects the tool box, the ribbon tabs and the
// actions of the views and the object manager. It needs the tool windows, both views and
// productMenu_.
void WinBrevant::setUpMenus() {
    // The first tab and page are chosen before the currentChanged connections below are made, so
    // this choice runs neither of their slots.
    Ribbon->setCurrentIndex(0);
    toolBox->setCurrentWidget(page_Objekte);

    recentMenu_ = new QMenu(this);
    recentMenu_->addAction(QIcon(QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/neues_projekt.png")),
                           tr("Neues / leeres Projekt"));
    recentMenu_->addSeparator();
    tb_file_project_last->setMenu(recentMenu_);
    tb_file_project_last->setPopupMode(QToolButton::InstantPopup);

    mapMenu_ = new QMenu(this);
    tb_look_map_select->setMenu(mapMenu_);
    tb_look_map_select->setPopupMode(QToolButton::InstantPopup);

    bookmarkMenu_ = new QMenu(this);
    tb_orient_place_bookmarks->setMenu(bookmarkMenu_);
    tb_orient_place_bookmarks->setPopupMode(QToolButton::InstantPopup);
    connect(bookmarkMenu_, &QMenu::aboutToShow, this, &WinBrevant::slot_Update_Bookmarks);
    QAction* add =
        bookmarkMenu_->addAction(tr("Aktuelle Ansicht speichern"), this, &WinBrevant::slot_Add_Bookmark);
    // The key appears twice on purpose. WidgetShortcut ties the menu entry's own key to the focus
    // of the menu, so there it mainly shows the text, while the QShortcut below works in the whole
    // program. Two shortcuts live in the same place would be ambiguous to Qt, and neither would be
    // activated.
    add->setShortcut(QKeySequence(QStringLiteral("F10")));
    add->setShortcutContext(Qt::WidgetShortcut);
    auto* addKey = new QShortcut(QKeySequence(QStringLiteral("F10")), this);
    addKey->setContext(Qt::ApplicationShortcut);
    connect(addKey, &QShortcut::activated, this, &WinBrevant::slot_Add_Bookmark);
    QAction* edit = bookmarkMenu_->addAction(tr("Liste bearbeiten"), this, &WinBrevant::slot_Edit_Bookmarks);
    edit->setShortcut(QKeySequence(QStringLiteral("Shift+F10")));
    edit->setShortcutContext(Qt::WidgetShortcut);
    auto* editKey = new QShortcut(QKeySequence(QStringLiteral("Shift+F10")), this);
    editKey->setContext(Qt::ApplicationShortcut);
    connect(editKey, &QShortcut::activated, this, &WinBrevant::slot_Edit_Bookmarks);
    bookmarkMenu_->addSeparator();
    // The menu reports every entry chosen in it, so slot_Bookmark_selected also gets the two fixed
    // entries above, which have slots of their own, and has to tell them from bookmarks.
    connect(bookmarkMenu_, &QMenu::triggered, this, &WinBrevant::slot_Bookmark_selected);

    debugMenu_ = new QMenu(this);
    tb_help_debug_menu->setMenu(debugMenu_);
    tb_file_product_switch->setMenu(productMenu_);
    tb_file_product_switch->setPopupMode(QToolButton::InstantPopup);

    difficultyMenu_ = new QMenu(this);
    tb_route_option_difficulty->setMenu(difficultyMenu_);
    tb_route_option_difficulty->setPopupMode(QToolButton::InstantPopup);
    // The position of a row is its difficulty number: updateRoutingButtons() checks entry i when
    // the difficulty is i. Rows must therefore not be reordered, nor a new one put between them,
    // without changing the numbers everywhere else.
    const struct {
        const char* text;
        void (WinBrevant::*slot)();
    } levels[] = {{"Nicht berücksichtigen", &WinBrevant::slot_route_option_difficulty_dontcare},
                  {"Leicht", &WinBrevant::slot_route_option_difficulty_easy},
                  {"Mittel", &WinBrevant::slot_route_option_difficulty_medium},
                  {"Schwer", &WinBrevant::slot_route_option_difficulty_hard}};
    for (const auto& l : levels) difficultyMenu_->addAction(tr(l.text), this, l.slot)->setCheckable(true);

    const QString icons = QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/");
    // Each cursor is a bitmap with a mask that must have the same size; its hot spot is the pixel
    // 13, 13.
    rightCursor_ = QCursor(QBitmap(icons + QStringLiteral("CursorRechts.png")),
                           QBitmap(icons + QStringLiteral("CursorRechtsMaske.png")), 13, 13);
    leftCursor_ = QCursor(QBitmap(icons + QStringLiteral("CursorLinks.png")),
                          QBitmap(icons + QStringLiteral("CursorLinksMaske.png")), 13, 13);
    resizeTools->setCursor(rightCursor_);

    // The slot gets the page instead of its index, because the removal of a search page shifts the
    // positions. If no page is current, i is -1 and the slot gets null.
    connect(toolBox, &QTabWidget::currentChanged, this,
            [this](int i) { slotToolboxCurrentChanged(toolBox->widget(i)); });
    connect(resizeTools, &QPushButton::clicked, this, &WinBrevant::slot_Scaler);
    connect(Ribbon, &QTabWidget::currentChanged, this, &WinBrevant::slot_Ribbon_Changed);
    WinObject* objects = objectManager_;
    connect(objects, &WinObject::sigPathActive, this, &WinBrevant::slot_Path_Selected);
    objects->usePointDigiModusAction->setChecked(true);
    connect(objects->createTextPointAction, &QAction::toggled, this, &WinBrevant::slot_textpoi_changed);
    connect(objects->createImagePointAction, &QAction::toggled, this, &WinBrevant::slot_picpoi_changed);
    connect(objects->createMarkerPointAction, &QAction::toggled, this, &WinBrevant::slot_markerpoi_changed);
    connect(objects->createAnnotationAction, &QAction::toggled, this, &WinBrevant::slot_annotation_changed);
    // changed() is sent for a new text, a new enabled state and a new check state alike and does
    // not say which, so the slots connected here and in the next loop have to read the state of
    // the actions themselves.
    for (QAction* a : {win2D_->actionAddPointAfterCurrentPos, win2D_->actionAddPointBeforeCurrentPos,
                       win2D_->actionAddPointAtBegin, win2D_->actionAddPointAtEnd})
        connect(a, &QAction::changed, this, &WinBrevant::slot_lineActionChanged);
    for (QAction* a :
         {win2D_->APan, win2D_->AZoom, win2D_->ADistance, win2D_->AArea, win2D_->AZoomOut, win2D_->ASelect})
        connect(a, &QAction::changed, this, &WinBrevant::slot_modeActionChanged);

    connect(PathEditLogic::instance(), &PathEditLogic::signalUpdate, this, &WinBrevant::slot_lpiupdate);
    connect(GeoObjectManager::instance(), &GeoObjectManager::sigPathPointChanged, this,
            &WinBrevant::slot_PathPointChanged);

    buildMapMenu();
    connect(mapMenu_, &QMenu::triggered, this, &WinBrevant::slot_Map_Selected);

    ConfigManager* config = ConfigManager::instance();
    tb_look_scale_grid->setChecked(config->getMap2DGrid() != 0);
    tb_look_scale_scalebar->setChecked(config->getMap2DMassstab() != 0);
    Ribbon->tabBar()->setObjectName(QStringLiteral("RibbonTabBar"));
    groupBox_file_container->hide();

    // The form contains the routing tab from the beginning; it is taken out here until
    // showRoutingTab() adds it.
    hideRoutingTab();
}

// Sets what depends on the product alone. The tests on the product start with `p &&`, so without
// one these buttons and pages end up disabled or hidden.
void WinBrevant::applyProductButtons() {
    const Product* p = Product::current();
    tb_help_map_legend->setEnabled(p && p->hasLegend());
    tb_file_collection_open->setEnabled(p && p->hasFileCollection());
    tb_orient_place_3Dto2D->setEnabled(p && p->isMode3D());
    tb_look_tour_flight->setEnabled(p && p->isMode3D());
    const bool vector = p && p->hasVectorLayer();
    tb_look_content_vector->setEnabled(vector);
    // The photo layer only where the product has a photo service.
    tb_look_content_photos->setVisible(p && p->hasPhotoLayer());
    tb_look_content_photos->setEnabled(p && p->hasPhotoLayer());
    // Pages are looked up by widget since their positions depend on the search version.
    toolBox->setTabEnabled(toolBox->indexOf(page_Vektor), vector);
    toolBox->setTabEnabled(toolBox->indexOf(page_OsmTour), p && p->hasOsmTourList());
    // No route is marked while no feature database is open.
    FeatureManager* features = FeatureManager::instance();
    features->tourMarker()->setSuppressed(features->connection() == nullptr);
    tb_help_software_assist->setVisible(p && p->hasTutorialAssistant());
    groupBox_help_debug->hide();
    groupBox_help_debug->setEnabled(false);
}

// Each key has one owner: a form action's key works only when no ribbon
// button and no ribbon tab mnemonic has it.
void WinBrevant::activateFreeActionKeys() {
    const QSet<QKeySequence> taken = ribbonKeys();
    for (const ribbon::FormAction& a : ribbon::actions()) {
        // The table entry only tells that the row has a key. The comparison below uses the
        // shortcut the action really carries.
        if (!a.key) continue;
        QAction* action = formAction(QString::fromLatin1(a.name));
        if (!action->isVisible() || !action->isEnabled()) continue;
        // A shortcut of a QAction works only when the action belongs to a widget. Adding it to
        // this window is what switches the key on, even if no menu or tool bar shows the action.
        if (!taken.contains(action->shortcut())) addAction(action);
    }
}

// The same key on two live actions is ambiguous to Qt and triggers neither, so the view gives way.
// removeAction() only detaches the action and does not delete it: ribbon buttons linked to it keep
// working, only the key in the view is gone.
void WinBrevant::leaveKeysToRibbon(QWidget* view) {
    QSet<QKeySequence> taken = ribbonKeys();
    // Actions without a shortcut put the empty sequence into the set. The loop below therefore
    // tests for an empty shortcut first; otherwise one such action of this window would strip the
    // view of all its actions without a key.
    for (QAction* a : actions()) taken.insert(a->shortcut());
    // actions() returns a list of its own, so removing entries from the view does not disturb the
    // loop.
    for (QAction* a : view->actions())
        if (!a->shortcut().isEmpty() && taken.contains(a->shortcut())) view->removeAction(a);
}

// --- Views -------------------------------------------------------------------

bool WinBrevant::is2DActive() const { return widgetStack->currentIndex() == 0; }
// Page 0 of widgetStack shows the 2D view and page 1 the 3D view. When the stack is on another
// page or empty, both questions are answered with false.
bool WinBrevant::is3DActive() const { return widgetStack->currentIndex() == 1; }

// The test is essential, not just a shortcut: ensure2D() and ensure3D() call the same slot, which
// is not told which view is wanted.
void WinBrevant::ensure2D() {
    if (!is2DActive()) slot_look_map_switch();
}

void WinBrevant::ensure3D() {
    if (!is3DActive()) slot_look_map_switch();
}

// isHidden() asks for a widget's own hidden state, not whether it can be seen. A 3D window on the
// covered page of the stack therefore still counts as visible, while the parentless one of a start
// without 3D mode does not as long as it stays hidden.
bool WinBrevant::isViewVisible() const { return !win3D_->isHidden() && !isHidden(); }

// Changes both views and picking_ together. Setting one of them alone would let the flag and the
// behaviour of the mouse drift apart.
void WinBrevant::setPickingMode(bool on) {
    win2D_->setMouseMode(on ? 9 : -1);
    win3D_->setPickMode(on);
    picking_ = on;
}

void WinBrevant::setSelectionMode(bool on) {
    win2D_->setSelection(on);
    // Without a 3D view the 2D view and the flag are still switched.
    if (WGlidora* view = win3D_->view()) view->setSelectionActive(on);
    selection_ = on;
}

void WinBrevant::restore2DView() {
    win2D_->show();
    placeView(win2D_, Fenster2D);
    win2D_->move(0, 0);
    // placeView() changes the parent, which hides the widget, so this second show() is the one
    // that brings the view back.
    win2D_->show();
}

void WinBrevant::restore3DView() {
    win3D_->show();
    placeView(win3D_, Fenster3D);
    win3D_->move(0, 0);
    win3D_->show();
}

// --- Settings ----------------------------------------------------------------

bool WinBrevant::readWindowSettings(XML_File section) {
    if (!section.isValid()) return false;
    // A missing or foreign GPS element leaves the assistant as it is and the
    // other sections are read all the same.
    gpsAssistant_->readSettings(section.getElement(QStringLiteral("GPS"), true));
    // Unlike the other sections this one can fail the whole read: the result is then false and the
    // PDA and PATHS sections are not read, while the GPS settings have already been taken over.
    if (!searchV2_->readSettings(section.getElement(QStringLiteral("SEARCH"), true))) return false;
    XML_File pda = section.getElement(QStringLiteral("PDA"), true);
    if (pda.isValid()) mobileExport_->loadSettings(pda);
    XML_File paths = section.getElement(QStringLiteral("PATHS"), true);
    if (paths.isValid()) {
        // Every read starts a new document, as a QDomDocument takes only one root element.
        // importNode() with true makes a deep copy owned by pathsDocument_, so the kept element
        // does not depend on the document of the settings file.
        pathsDocument_ = QDomDocument();
        pathsSettings_ = pathsDocument_.importNode(paths.domElement(), true).toElement();
        pathsDocument_.appendChild(pathsSettings_);
    }
    return true;
}

// Writes the same four sections that readWindowSettings() reads, so an element renamed in one
// method must be renamed in the other.
void WinBrevant::writeWindowSettings(XML_File section) {
    gpsAssistant_->writeSettings(section.addElement(QStringLiteral("GPS")));
    searchV2_->writeSettings(section.addElement(QStringLiteral("SEARCH")));
    mobileExport_->saveSettings(section.addElement(QStringLiteral("PDA")));
    XML_File paths = section.addElement(QStringLiteral("PATHS"));
    QDomElement target = paths.domElement();
    // Puts back the children kept at the last read. They belong to another document and have to be
    // imported first. If nothing was read, pathsSettings_ is null, its first child is null too,
    // and PATHS stays empty.
    for (QDomNode n = pathsSettings_.firstChild(); !n.isNull(); n = n.nextSibling())
        target.appendChild(target.ownerDocument().importNode(n, true));
}

// --- Product switch, routing tab ----------------------------------------------

void WinBrevant::connectProductSwitch() {
    // Qt calls directly connected slots in the order of their connection. Among those made here,
    // the views hear of a switch first, then the settings, then this window, and after it the
    // options, search and routing panels. Moving a line changes that order.
    VersionControl* s = VersionControl::instance();
    // The feature data have followed the product already (the product layer
    // reloads them through its feature port); the windows then read them.
    for (QObject* o : {static_cast<QObject*>(win2D_), static_cast<QObject*>(win3D_)}) {
        connect(s, SIGNAL(sigSwitchProduct()), o, SLOT(slotSwitchProduct()));
        connect(s, SIGNAL(sigPreSwitchProduct()), o, SLOT(slotPreSwitchProduct()));
    }
    connect(s, &VersionControl::sigSwitchProduct, ConfigManager::instance(),
            &ConfigManager::slotSwitchProduct);
    connect(s, &VersionControl::sigPreSwitchProduct, ConfigManager::instance(),
            &ConfigManager::slotPreSwitchProduct);
    connect(s, &VersionControl::sigSwitchProduct, this, &WinBrevant::slotSwitchProduct);
    connect(s, &VersionControl::sigSwitchProduct, options_, &WinOptions::slotSwitchProduct);
    connect(s, &VersionControl::sigSwitchProduct, searchV2_, &WinSearchV2::slotSwitchProduct);
    connect(s, &VersionControl::sigSwitchProduct, searchV5_, &WinSearchV5::slotSwitchProduct);
    connect(s, &VersionControl::sigSwitchProduct, routing_, &WinRouting::slotSwitchProduct);
    connect(s, &VersionControl::sigPreSwitchProduct, routing_, &WinRouting::slotPreSwitchProduct);
    actionAutomatische_Fensteranordnung->setChecked(ConfigManager::instance()->getAutoArrange());
    // The product of the start opened its feature data before this window.
    reportDamagedFeatureData();
}

void WinBrevant::refreshDataSources() {
    Product* product = Product::current();
    // With no product, or when the scan returns false, the method ends before the views throw away
    // the tiles they have loaded.
    if (!product || !product->scanDataFolders()) return;
    for (const RegionEntry& region : product->getRegions())
        std::printf("%s\n", QFile::encodeName(region.dataFolder).constData());
    // The folders are written as bytes in the encoding of the file system. Flushing hands them on
    // at once, even if the output is a pipe with a large buffer.
    std::fflush(stdout);
    // The sources are activated before the trees are reset, so that the views load again from the
    // new folders and not from the old ones.
    product->activateDataSources();
    // Tiles of a medium that went away must not be drawn from memory, and
    // those of a new one must be read: both views load their trees afresh.
    if (Viewer2D* view = win2D_->view()) {
        view->resetQuadTree(true);
        view->invalidateMapFile();
    }
    if (WGlidora* view = win3D_->view()) {
        view->resetQuadTree();
        view->releaseResources();
    }
}

void WinBrevant::importFile(const QString& file) {
    if (objectManager_) objectManager_->importFile(file);
}

void WinBrevant::updateRoutingButtons(const RouteOptions* routedLine) {
    // Given a line, both the shown and the applied options become those of the line, so the apply
    // button at the end is disabled. Given null, the buttons are only redrawn from routeOptions_.
    if (routedLine) routeOptions_ = appliedRouteOptions_ = *routedLine;
    const RouteOptions& o = routeOptions_;
    tb_route_type_pedestrian->setChecked(o.type == 6);
    tb_route_type_hiking->setChecked(o.type == 1);
    // Types 2 and 7 share one button, so its check state alone does not tell which of the two is
    // set.
    tb_route_type_touring->setChecked(o.type == 2 || o.type == 7);
    tb_route_type_racing->setChecked(o.type == 3);
    tb_route_type_mtb->setChecked(o.type == 4);
    tb_route_type_car->setChecked(o.type == 5);
    tb_route_option_long_distance->setChecked(o.longDistance);
    tb_route_option_traffic->setChecked(o.traffic);
    tb_route_option_only_cycleways->setChecked(o.cyclewaysOnly);
    tb_route_option_slope->setChecked(o.slope);
    const QList<QAction*> levels = difficultyMenu_->actions();
    // Exactly one entry is checked for a difficulty from 0 to 3, and none for a number outside
    // that range.
    for (qsizetype i = 0; i < levels.size(); ++i) levels[i]->setChecked(i == o.difficulty);
    // The number goes into the file name: difficulty 2 loads schwierigkeit2_32.png, so a new level
    // needs an icon of its own in the resources.
    tb_route_option_difficulty->setIcon(
        QIcon(QStringLiteral(":/Korvan_Icons/KorvanGUI/Icon/schwierigkeit%1_32.png").arg(o.difficulty)));
    // Enabled only while the choice differs from what was last applied: after a line with type 1,
    // choosing type 3 enables it, and going back to type 1 disables it again.
    tb_route_option_apply->setEnabled(!(routeOptions_ == appliedRouteOptions_));
}

void WinBrevant::updateRoutingButtonsFrom(const Path* routedLine) {
    if (!routedLine) {
        updateRoutingButtons(nullptr);
        return;
    }
    // A local record is enough, because updateRoutingButtons() copies it and keeps no pointer to
    // it.
    const RouteOptions options = toRouteOptions(RoutingOptions::fromPath(routedLine));
    updateRoutingButtons(&options);
}

// Mirror image of toRouteOptions(), and a new option has to be added to both. The names differ:
// type is profile, longDistance is network, cyclewaysOnly is type0 and slope is height.
RoutingOptions WinBrevant::toRoutingOptions(const RouteOptions& ribbon) {
    RoutingOptions o;
    o.profile = ribbon.type;
    o.difficulty = ribbon.difficulty;
    o.network = ribbon.longDistance;
    o.traffic = ribbon.traffic;
    o.type0 = ribbon.cyclewaysOnly;
    o.height = ribbon.slope;
    return o;
}

RouteOptions WinBrevant::toRouteOptions(const RoutingOptions& record) {
    RouteOptions o;
    o.type = record.profile;
    o.difficulty = record.difficulty;
    o.longDistance = record.network;
    o.traffic = record.traffic;
    o.cyclewaysOnly = record.type0;
    o.slope = record.height;
    return o;
}

// Only stores the two flags. A tab that is already shown keeps its buttons until the next call of
// showRoutingTab().
void WinBrevant::setRoutingNetwork(bool hasParameters, bool onlineOnly) {
    routingHasParameters_ = hasParameters;
    routingOnlineOnly_ = onlineOnly;
}

int WinBrevant::hideRoutingTab() {
    // Returns the position the tab had, or -1 if it was not in the ribbon, so calling it twice
    // does no harm.
    const int index = Ribbon->indexOf(tab_Routing);
    if (index < 0) return -1;
    // Holds back painting so that the change of tab and the removal appear as one step.
    Ribbon->setUpdatesEnabled(false);
    // Ending a route goes back to the tab it was started from, not to the
    // neighbour of the routing tab.
    if (Ribbon->currentWidget() == tab_Routing)
        Ribbon->setCurrentWidget(tabBeforeRouting_ && Ribbon->indexOf(tabBeforeRouting_) >= 0
                                     ? tabBeforeRouting_.data()
                                     : tab_Erstellen);
    // removeTab() does not delete the page, so showRoutingTab() can add the same tab_Routing with
    // all its buttons again.
    Ribbon->removeTab(index);
    Ribbon->setUpdatesEnabled(true);
    return index;
}

void WinBrevant::showRoutingTab() {
    // With neither flag set there is nothing to choose, and a tab that is missing stays missing.
    if (!routingHasParameters_ && !routingOnlineOnly_) return;
    // The tab is added at the end of the ribbon and is not selected here. If it is already there,
    // only the visibility of its buttons is refreshed.
    if (Ribbon->indexOf(tab_Routing) < 0) {
        Ribbon->setUpdatesEnabled(false);
        Ribbon->addTab(tab_Routing, tr("&Routing"));
        Ribbon->setUpdatesEnabled(true);
    }
    // Online only without parameters shows the pedestrian and car buttons and hides hiking,
    // racing, mountain bike and the options; with parameters but not online only it is the other
    // way round. The touring button is left alone in both cases.
    tb_route_type_pedestrian->setVisible(routingOnlineOnly_);
    tb_route_type_car->setVisible(routingOnlineOnly_);
    for (QWidget* w : std::initializer_list<QWidget*>{tb_route_type_hiking, tb_route_type_racing,
                                                      tb_route_type_mtb, groupBox_route_options})
        w->setVisible(routingHasParameters_);
}

// --- Ribbon state -------------------------------------------------------------

void WinBrevant::updateRibbonState() {
    // Collects the facts about the selection and leaves all decisions to the overload below. A set
    // selectionSource_ replaces the query completely, so it has to supply canUndo as well.
    RibbonSelection s;
    if (selectionSource_) {
        s = selectionSource_();
    } else {
        const QList<LCGeoObject*> selected = GeoObjectManager::instance()->selectedObjects();
        s.selected = s.listSelected = int(selected.size());
        // Type, lock and marked points make sense for a single object only. With none or several
        // they keep their defaults, and the other overload does not look at them then.
        if (selected.size() == 1) {
            const LCGeoObject* object = selected.first();
            s.type = object->geoObjectType();
            s.locked = object->isLocked();
            if (const auto* path = dynamic_cast<const Path*>(object)) {
                s.drawType = path->pathDrawType();
                s.markedPoints = path->markedPointCount();
            }
        }
        if (QtUndoStack* undo = QtUndoStack::instance()) s.canUndo = undo->canUndo();
    }
    updateRibbonState(s);
}

// Decides from the given selection, the page shown and the product alone, so it can be called at
// any time and gives the same buttons for the same input.
void WinBrevant::updateRibbonState(const RibbonSelection& s) {
    const bool shown2D = is2DActive();
    const bool shown3D = is3DActive();
    const bool one = s.selected == 1;
    const bool path = one && s.type == 1;
    const bool line = path && s.drawType == 5;
    const bool routed = path && s.drawType == 7;
    // What is left over: a path drawn neither as 5 (line) nor as 7 (routed) counts as an area. For
    // a selection that is not one single path all three are false.
    const bool area = path && !line && !routed;
    const bool lineOrArea = line || area;
    const bool point = one && s.type == 0;
    const bool locked = one && s.locked;
    // k is above 0 only for a single path, so tests on k below need no separate test of the type.
    // An unlocked line with one marked point has k = 1: inserting before and after, deleting and
    // splitting are enabled, while setting a tunnel, which needs k > 1, is not.
    const int k = path ? s.markedPoints : 0;
    const Product* p = Product::current();

    tb_look_map_light->setEnabled(shown3D);
    groupBox_orient_cam3d->setEnabled(shown3D);
    for (QWidget* w :
         std::initializer_list<QWidget*>{groupBox_look_content, groupBox_look_scale, tb_look_print_poster,
                                         groupBox_orient_move2d, groupBox_orient_measure})
        w->setEnabled(shown2D);
    tb_look_tour_flight->setEnabled((line || routed) && p && p->isMode3D());
    tb_look_tour_dia->setEnabled(line);
    tb_transfer_import_georef->setEnabled(line);
    tb_look_print_line->setEnabled(shown2D && (line || routed));
    tb_orient_move2d_zoomselected->setEnabled(s.selected > 0);
    tb_create_edit_zoom->setEnabled(s.selected > 0);
    // Deleting goes by listSelected and zooming by selected. The two are equal when the object
    // manager is asked, but a selectionSource_ can give different numbers.
    tb_create_edit_delete->setEnabled(s.listSelected > 0);
    tb_create_edit_duplicate->setEnabled(one);
    tb_create_edit_convert->setEnabled(one && !locked);
    tb_create_edit_undo->setEnabled(s.canUndo);
    tb_create_special_circle->setEnabled(point);
    tb_create_special_poi->setEnabled(point);
    // In Qt a disabled group box also disables the buttons in it, whatever their own setting. A
    // button inside one works only if both the group and its own line here allow it.
    groupBox_line_points->setEnabled(lineOrArea && !locked);
    groupBox_line_edit->setEnabled(lineOrArea && !locked);
    for (QWidget* w : std::initializer_list<QWidget*>{
             tb_line_points_start, tb_line_points_end, groupBox_line_attribut, tb_line_edit_reduce,
             tb_line_edit_filter, tb_line_edit_delheights, tb_line_edit_raster})
        w->setEnabled(line && !locked);
    // For an area the button works without a marked point; a line or a routed path needs exactly
    // one.
    tb_line_points_after->setEnabled((area || k == 1) && !locked);
    tb_line_points_before->setEnabled(k == 1 && !locked);
    tb_line_points_delete->setEnabled(k > 0 && !locked);
    tb_line_attributes_deltunnel->setEnabled(k > 0 && !locked);
    tb_line_attributes_tunnel->setEnabled(k > 1 && !locked);
    tb_line_edit_split->setEnabled(!area && k == 1 && !locked);
    tb_line_analyse_edit->setEnabled(lineOrArea);
}

// Fills the menu with the data sets of the view now shown, so it has to be called again after the
// view or the product has changed. Without a product the menu is left empty.
void WinBrevant::buildMapMenu() {
    mapMenu_->clear();
    // Clearing the menu deletes the actions it owns, so the list of pointers to them must be
    // emptied along with it.
    mapActions_.clear();
    const Product* p = Product::current();
    if (!p) return;
    const bool twoD = is2DActive();
    const int count = twoD ? p->getNumDataSets2D() : p->getNumDataSets3D();
    const int current = twoD ? p->getCurrentDataSet2D() : p->getCurrentDataSet3D();
    for (int i = 0; i < count; ++i) {
        const QString name = twoD ? p->getDataFolder2D(i) : p->getDataFolder3D(i);
        // Data sets without a name get no entry, yet position i in mapActions_ must stay data set
        // i, so gaps are filled with null. For the names "A", "" and "B" the list becomes A, null,
        // B. Users of the list have to expect null, and an end that is shorter than the number of
        // data sets.
        if (name.isEmpty()) continue;
        while (mapActions_.size() < i) mapActions_.append(nullptr);
        // Looks the folder name up in the translations; if there is none, tr() gives the name back
        // as it is.
        QAction* a = mapMenu_->addAction(tr(name.toUtf8().constData()));
        mapActions_.append(a);
        a->setCheckable(true);
        a->setChecked(i == current);
    }
}

// Bit i stands for button i of the list, so the order of the list is part of the meaning of
// `bits`. The value 5 (1 + 4) checks zooming in and panning and releases the other three; 0
// releases all five.
void WinBrevant::setOrientButtons(int bits) {
    LCButton* buttons[] = {tb_orient_move2d_zoomin, tb_orient_move2d_zoomout, tb_orient_move2d_pan,
                           tb_orient_measure_length, tb_orient_measure_area};
    for (int i = 0; i < 5; ++i) buttons[i]->setChecked(bits & (1 << i));
}

// Works like setOrientButtons() with four buttons: 2 checks the picture point alone, 8 the
// annotation alone.
void WinBrevant::setCreateButtons(int bits) {
    LCButton* buttons[] = {tb_create_object_textpoi, tb_create_object_picpoi, tb_create_object_marker,
                           tb_create_object_annotation};
    for (int i = 0; i < 4; ++i) buttons[i]->setChecked(bits & (1 << i));
}

// --- Events -------------------------------------------------------------------

void WinBrevant::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Delete) {
        // Accepted before the test of the flag, so that a key coming back from the object manager
        // stops here instead of travelling on to a parent of this window.
        event->accept();
        // The object manager sits inside this window: a key it leaves
        // unhandled travels back up to here and must not be sent again.
        if (forwardingKey_) return;
        if (WinObject* objects = objectManager_) {
            // sendEvent() returns only after the event has been handled, including its way back up
            // through the parents, so the flag covers exactly this one delivery.
            forwardingKey_ = true;
            QApplication::sendEvent(objects, event);
            forwardingKey_ = false;
        }
        return;
    }
    // Other keys are marked as unhandled, so Qt can pass them on to a parent.
    event->ignore();
}

// Nothing to do here: Qt adjusts the layouts on a resize without the help of this handler.
void WinBrevant::resizeEvent(QResizeEvent*) {}

void WinBrevant::showEvent(QShowEvent* event) {
    win2D_->setReportVisibility(true);
    // The stand-alone 3D window of a start without 3D mode never reports its visibility. With 3D
    // mode ownedWin3D_ is empty, so the pointers differ and reporting is switched on.
    if (win3D_ != ownedWin3D_.get()) win3D_->setReportVisibility(true);
    QMainWindow::showEvent(event);
}

void WinBrevant::hideEvent(QHideEvent* event) {
    win2D_->setReportVisibility(false);
    // Needs no such test as in showEvent(), because reporting is already off for the stand-alone
    // window.
    win3D_->setReportVisibility(false);
    QMainWindow::hideEvent(event);
}
