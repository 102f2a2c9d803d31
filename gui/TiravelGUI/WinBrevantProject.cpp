// Project handling of the main window: new, open, add, save, save as and
// close, the recent-project menu, the project properties and browser, the
// product switch, data discs and the stop sequence that ends the program.

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ProjectManager.h"
#include "LCGeoObj/ViewHooks.h"
#include "UtilsLib/QtUndoStack.h"
#include "UtilsLib/XML_File.h"
#include "features/FeatureManager.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "app/UserDatabase.h"
#include "app/VersionControl.h"
#include "app/WinOptions.h"
#include "app/startup/StartupPorts.h"
#include "gui/Widgets/GuiHelpers.h"
#include "gui/KorvanGUI/WinPathFlight.h"
#include "gui/ObjectManager/WinObject.h"
#include "gui/Routing/WinRouting.h"
#include "gui/Views/Win2D.h"
#include "gui/Views/Win3D.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "gui/TiravelGUI/WinProjectPropertiesDialog.h"
#include "gui/TiravelGUI/WinSelectProjectFile.h"
#include "routing/RoutingEngine.h"
#include "routing/RoutingOptions.h"
#include "tiles/MapCatalog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include <cstdio>

namespace {

// The function-local static exists from the first call on, so setExitFunction can be used at any
// point of the start. It is empty until then, and finishProgram takes an empty function as the
// sign to call endProcess itself.
std::function<void(int)>& exitFunction() {
    static std::function<void(int)> exit;
    return exit;
}

// The file name of a new, not yet saved project.
QString newProjectFileName() { return QCoreApplication::translate("ProjectManager", "Neu.vxt"); }

// Only the part behind the last dot counts, in any letter case: "Tour.alt.VXT" has the suffix
// "vxt" and passes.
bool isProjectFile(const QString& file) { return QFileInfo(file).suffix().toLower() == QLatin1String("vxt"); }

// The routing panel drops its routed line and ends routing.
void endRouting(WinRouting* routing) {
    routing->loadRoutedPath(nullptr);
    routing->slotEndRouting();
}

}  // namespace

// --- Title, undo, file dialogs -------------------------------------------------

void WinBrevant::rebuildTitle() {
    // titlePrefix_ comes from the product (slotSwitchProduct), the suffix from the project, so
    // this has to run after a change of either one.
    setWindowTitle(titlePrefix_ + ProjectManager::instance()->windowTitleSuffix());
}

// Called once the project's contents have been replaced, extended or dropped, so that no undo step
// reaches back over that change.
void WinBrevant::clearUndoStack() {
    if (QtUndoStack* undo = QtUndoStack::instance()) undo->clear();
}

void WinBrevant::initLastProjectPath() {
    // The flag is set even if both lookups below give nothing. Later calls return here, so a path
    // remembered by a file dialog is not overwritten by the configured folder.
    if (lastPathInitialised_) return;
    lastPathInitialised_ = true;
    lastProjectPath_ = ConfigManager::instance()->getProjectDir();
    if (lastProjectPath_.isEmpty())
        if (const Product* p = Product::current()) lastProjectPath_ = p->getProjectBase();
}

QString WinBrevant::projectDialogStart() {
    initLastProjectPath();
    // The remembered path may be a folder or a file. For a file it is enough that its folder still
    // exists: with "D:/Touren/Harz.vxt" the dialog starts there even after Harz.vxt was deleted.
    const QFileInfo last(lastProjectPath_);
    if (!lastProjectPath_.isEmpty() && (last.isDir() || last.absoluteDir().exists()))
        return lastProjectPath_;
    // A dialog given a folder that is not there opens wherever the last
    // file dialog was (a device's folder, say): the project folder takes
    // its place, and the product's own one is made when it is missing.
    const QString configured = ConfigManager::instance()->getProjectDir();
    if (QFileInfo(configured).isDir()) return configured;
    const Product* p = Product::current();
    const QString base = p ? p->getProjectBase() : QString();
    // mkpath also succeeds when the folder already exists, so this covers both cases.
    if (!base.isEmpty() && QDir().mkpath(base)) return base;
    return lastProjectPath_;
}

QStringList WinBrevant::askProjectFiles(const QString& titlePrefix, bool multiple) {
    const QString start = projectDialogStart();
    const QString filter = QStringLiteral("%1 (*.vxt)").arg(tr("Projektdateien"));
    const QString title = titlePrefix + tr("Wählen Sie bitte die Projektdatei");
    // With multiple selection the list goes back as chosen: neither the extension is completed nor
    // lastProjectPath_ changed. The steps below apply to the single file only.
    if (multiple) return Prompt::current().openFileNames(this, title, start, filter);
    QString file = Prompt::current().openFileName(this, title, start, filter);
    if (file.isEmpty()) return {};
    ensureFileExtension(file, QStringLiteral(".vxt"));
    // A file with another suffix counts like a cancelled dialog. The check comes before the path
    // is remembered, so a refused file does not become the next start folder.
    if (!isProjectFile(file)) return {};
    lastProjectPath_ = file;
    return {file};
}

// --- Save question, close, new -------------------------------------------------

int WinBrevant::askSaveProject() {
    ProjectManager* project = ProjectManager::instance();
    // kNoProject is a result of its own, since callers treat it differently: closeProject has
    // nothing to close and reports 0, while exitApplication carries on.
    if (project->fileName().isEmpty()) return kNoProject;
    // A project without objects is let go without a question, even when it is marked as modified.
    if (!project->isModified() || project->objectCount() <= 0) return kGoOn;
    const QMessageBox::StandardButton answer = Prompt::question(
        this, tr("Projekt schließen"),
        tr("Das aktuelle Projekt wurde verändert,\naber noch nicht gesichert.\nWollen Sie die "
           "Änderungen jetzt speichern?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Only kGoOn lets the caller drop the project. kCancelled and kSaveFailed both stop it; they
    // differ in whether the user backed out or the saving did not happen.
    switch (answer) {
        case QMessageBox::Yes:
            // Declining the format question saves nothing: the project is
            // still modified then, and counts as not saved.
            return saveProject() && !project->isModified() ? kGoOn : kSaveFailed;
        case QMessageBox::No:
            return kGoOn;
        default:
            return kCancelled;
    }
}

int WinBrevant::closeProject() {
    // Returns 1 when the project was closed and 0 otherwise. The 0 also covers the case that no
    // project was open, so callers that merely need an empty state check fileName() first, as
    // newProject does.
    if (askSaveProject() != kGoOn) return 0;
    ProjectManager::instance()->reset();
    rebuildTitle();
    clearUndoStack();
    return 1;
}

bool WinBrevant::newProject() {
    // Without the test for an open project the first project of a session could not be created,
    // because closeProject returns 0 when there is none.
    if (!ProjectManager::instance()->fileName().isEmpty() && closeProject() == 0) return false;
    if (routing_) {
        endRouting(routing_);
        toolBox->setCurrentWidget(page_Objekte);
    }
    ProjectManager::instance()->newProject(tr("Neues Projekt"));
    rebuildTitle();
    // A line page left in point editing would carry that mode into the new project, so it is
    // switched off. propertyPage can give null, and then there is nothing to end.
    if (ObjectPropertyPage* line =
            propertyPage(objectManager_->propertyPanel(), WinObjectProperties::PageLine))
        line->slotEditPoints(false);
    // Cleared here as well, because closeProject, which also clears it, was skipped if no project
    // was open.
    clearUndoStack();
    return true;
}

namespace {

// A refusal and, in the line below, the reader's reason (when it gave one).
QString withReason(const QString& message, const QString& reason) {
    return reason.isEmpty() ? message : message + QLatin1Char('\n') + reason;
}

}  // namespace

bool WinBrevant::loadProject(const QString& name) {
    // An empty name means the user is asked; the recent-project menu passes a path and gets no
    // dialog.
    QString file = name;
    if (file.isEmpty()) {
        const QStringList chosen = askProjectFiles(tr("Projekt Laden: "), false);
        if (chosen.isEmpty()) return false;
        file = chosen.first();
    }
    ProjectManager* project = ProjectManager::instance();
    // Takes the wait cursor away before the message appears, and returns false so that a caller
    // can end with "return refuse()".
    const auto refuse = [this, project] {
        unsetWaitCursor();
        Prompt::warning(this, tr("Projekt laden"),
                        withReason(tr("Fehler beim Laden des Projektes!"), project->lastError()));
        return false;
    };
    // A file that is gone or cannot be read is refused before anything of
    // the open project is closed: it stays as it was, undo steps and
    // unsaved changes with it.
    XML_File root;
    setWaitCursor();
    if (!project->readProjectFile(file, root)) {
        refuse();
        // The file may have vanished since the menu was built; rebuilding the menu takes such an
        // entry out.
        updateRecentProjects();
        return false;
    }
    unsetWaitCursor();
    if (routing_) endRouting(routing_);
    toolBox->setCurrentWidget(page_Objekte);
    // askSaveProject gives kNoProject for an empty file name, which is not kGoOn and would end the
    // loading here; hence the test before it.
    if (!project->fileName().isEmpty()) {
        setPickingMode(false);
        if (objectManager_) objectManager_->slotDisableButtons();
        if (askSaveProject() != kGoOn) return false;
    }

    // The objects of a file that is well-formed but fails in its records
    // are not kept either: the open project comes back.
    GeoObjectManager* objects = GeoObjectManager::instance();
    // All three parts of the old state (objects, their modified flag, the project's own data) must
    // be taken before reset() below, which drops them.
    const GOMMemento before = objects->createMemento();
    const bool objectsModified = objects->isModified();
    const ProjectManager::State state = project->state();
    setWaitCursor();
    project->reset();
    // Takes the contents that readProjectFile already put into root.
    if (!project->openProject(file, root)) {
        objects->restoreMemento(before);
        // Set after the memento, so the flag ends at its earlier value whatever restoring the
        // objects did to it.
        objects->setModified(objectsModified);
        project->restore(state);
        rebuildTitle();
        return refuse();
    }
    // Only now are the old undo steps dropped: on the failure path above they still belong to the
    // project that came back.
    clearUndoStack();
    unsetWaitCursor();
    rebuildTitle();
    if (objectManager_) {
        const QList<LCGeoObject*> all = objects->objects();
        // Brings the loaded objects into view in the 2D map.
        objectManager_->slotFocusObjects2D(GeoObjectVector(all.begin(), all.end()));
    }
    bool known = false;
    UserDatabase* db = UserDatabase::instance();
    // The entries returned by getLastProjects belong to the caller, so each is deleted here, and
    // the loop runs to the end even after a match.
    for (LastProjectEntry* e : db->getLastProjects()) {
        known = known || e->getFileName().toLower() == file.toLower();
        delete e;
    }
    // Compared without regard to letter case, so opening "tour.vxt" adds no second entry beside
    // "Tour.vxt".
    if (!known) {
        LastProjectEntry entry(file);
        db->addLastProject(&entry);
        updateRecentProjects();
    }
    return true;
}

bool WinBrevant::addProjects() {
    const QStringList files = askProjectFiles(tr("Projekt hinzuladen: "), true);
    if (files.isEmpty()) return false;
    setWaitCursor();
    // A file that fails is reported and the loop goes on with the next one. The result is false
    // only if no file was chosen, not if one failed.
    for (const QString& file : files) {
        if (ProjectManager::instance()->addProject(file)) continue;
        // The wait cursor is lifted for the message and set again afterwards, which keeps the set
        // and unset calls paired for the call after the loop.
        unsetWaitCursor();
        Prompt::warning(this, tr("Projekt hinzufügen"),
                        withReason(tr("Fehler beim Hinzuladen des Projektes!"),
                                   ProjectManager::instance()->lastError()));
        setWaitCursor();
    }
    unsetWaitCursor();
    rebuildTitle();
    clearUndoStack();
    return true;
}

// --- Saving --------------------------------------------------------------------

bool WinBrevant::saveProject() {
    ProjectManager* project = ProjectManager::instance();
    const QString file = project->fileName();
    // A new project carries the translated placeholder name "Neu.vxt" and has no place on disk
    // yet, so its first save asks for one. A project really saved under exactly that relative name
    // would be asked as well.
    if (file.isEmpty() || file == newProjectFileName()) return saveProjectAs();
    setWaitCursor();
    if (project->saveProject()) {
        rebuildTitle();
        unsetWaitCursor();
        return true;
    }
    unsetWaitCursor();
    Prompt::warning(this, tr("Projekt speichern"), tr("Projekt konnte nicht gespeichert werden!"));
    return false;
}

bool WinBrevant::saveProjectAs() {
    const QString start = projectDialogStart();
    const QString version1 =
        QStringLiteral("%1 (*.vxt)").arg(QCoreApplication::translate("Filter", "Projektdateien Version 1"));
    const QString version2 =
        QStringLiteral("%1 (*.vxt)").arg(QCoreApplication::translate("Filter", "Projektdateien Version 2"));
    // Both filters have the same pattern *.vxt, so the file name says nothing about the format.
    // The filter text that comes back in selected decides; if the dialog leaves it alone, version
    // 1 is written.
    QString selected = version1;
    QString file = Prompt::current().saveFileNameAndFilter(
        this, tr("Speichern unter: Bitte wählen Sie einen Dateinamen für das Projekt"), start,
        QStringLiteral("%1;;%2").arg(version1, version2), &selected);
    if (file.isEmpty()) return false;
    ensureFileExtension(file, QStringLiteral(".vxt"));
    // completeSuffix is everything behind the first dot, so "Tour.vxt" is remembered before saving
    // and also after a failed attempt, while "Tour.alt.vxt" gives "alt.vxt" and is remembered only
    // after success, further down.
    if (QFileInfo(file).completeSuffix().toLower() == QLatin1String("vxt")) lastProjectPath_ = file;
    const double version = selected == version2 ? 2.0 : 1.0;

    setWaitCursor();
    if (!ProjectManager::instance()->saveProjectAs(file, version)) {
        unsetWaitCursor();
        Prompt::warning(this, tr("Projekt speichern unter"), tr("Projekt konnte nicht gespeichert werden!"));
        return false;
    }
    lastProjectPath_ = file;
    rebuildTitle();
    bool known = false;
    // Compared with the menu's entries, not with the whole database as in loadProject. A file that
    // is further back in the database is therefore added again, and updateRecentProjects filters
    // out the repeat.
    for (const auto& e : recentEntries_) known = known || e->getFileName().toLower() == file.toLower();
    if (!known) {
        LastProjectEntry entry(file);
        UserDatabase::instance()->addLastProject(&entry);
        updateRecentProjects();
    }
    unsetWaitCursor();
    return true;
}

// --- Recent projects -----------------------------------------------------------

void WinBrevant::updateRecentProjects() {
    // The old actions are deleted here, so recentActions_ must be emptied before anything looks
    // into it again. The entries are rebuilt even without a menu, because saveProjectAs compares
    // against them.
    for (QAction* a : std::as_const(recentActions_)) {
        if (recentMenu_) recentMenu_->removeAction(a);
        delete a;
    }
    recentActions_.clear();
    recentEntries_.clear();

    for (LastProjectEntry* e : UserDatabase::instance()->getLastProjects()) recentEntries_.emplace_back(e);
    // Files gone from the disk are not offered (the database keeps them), and
    // a file listed twice (in any letter case) is offered once, the newest.
    for (size_t i = recentEntries_.size(); i-- > 0;) {
        // Running backwards keeps the lower indices valid while entries are erased. An entry goes
        // if an earlier one has the same name: of "A.vxt", "B.vxt", "a.vxt" the third is dropped
        // at i = 2. With an empty list the loop body never runs.
        const QString name = recentEntries_[i]->getFileName();
        bool repeated = false;
        for (size_t j = 0; j < i; ++j)
            repeated = repeated || recentEntries_[j]->getFileName().toLower() == name.toLower();
        if (repeated || !QFileInfo::exists(name))
            recentEntries_.erase(recentEntries_.begin() + static_cast<long>(i));
    }
    // Cut after the filtering, so that missing or repeated files do not use up one of the four
    // places.
    if (recentEntries_.size() > 4) recentEntries_.resize(4);
    if (!recentMenu_) return;
    for (const auto& e : recentEntries_) {
        auto* action = new QAction(QFileInfo(e->getFileName()).fileName(), this);
        // The menu shows the bare file name; the full path travels in the action's data, where
        // slotMenuTriggered and recentProjectFiles read it.
        action->setData(e->getFileName());
        recentMenu_->addAction(action);
        recentActions_.append(action);
    }
}

QStringList WinBrevant::recentProjectFiles() const {
    QStringList files;
    for (const QAction* a : recentActions_) files << a->data().toString();
    return files;
}

// --- Slots of the project commands ------------------------------------------------

void WinBrevant::slotNewProject() {
    // Adding further projects needs an open one: the action is enabled after a successful new,
    // load or save command and disabled in slotCloseProject.
    if (newProject()) loadAddProject_Action->setEnabled(true);
}

void WinBrevant::slotLoadProject() {
    if (loadProject(QString())) loadAddProject_Action->setEnabled(true);
}

void WinBrevant::slotAddProject() { addProjects(); }

void WinBrevant::slotSaveProject() {
    if (saveProject()) loadAddProject_Action->setEnabled(true);
}

void WinBrevant::slotSaveAs() {
    if (saveProjectAs()) loadAddProject_Action->setEnabled(true);
}

void WinBrevant::slotCloseProject() {
    if (closeProject() == 1) loadAddProject_Action->setEnabled(false);
}

void WinBrevant::slotMenuTriggered(QAction* action) {
    if (!action) return;
    // Recent entries are tested first. Only an action that is not one of them can be the menu's
    // first entry, which stands for a new project.
    if (recentActions_.contains(action)) {
        loadProject(action->data().toString());
    } else if (recentMenu_ && !recentMenu_->actions().isEmpty() && action == recentMenu_->actions().first()) {
        slotNewProject();
    }
}

void WinBrevant::slotShowProjectProperties() {
    ProjectManager* project = ProjectManager::instance();
    WinProjectPropertiesDialog dialog(this, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    dialog.setDescription(project->description());
    dialog.setProjectName(project->projectName());
    dialog.setObjectCount(project->objectCount());
    // The dialog works on copies of the values; leaving it in any way other than accepting changes
    // nothing in the project.
    if (Prompt::exec(dialog) != QDialog::Accepted) return;
    project->setDescription(dialog.description());
    project->setProjectName(dialog.projectName());
}

void WinBrevant::slotBrowseProjects() {
    // Created on first use and kept for later calls, with the main window as its parent.
    if (!projectBrowser_)
        projectBrowser_ = new WinSelectProjectFile(
            this, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
    projectBrowser_->browseProjects();
}

// --- Product switch --------------------------------------------------------------

void WinBrevant::slotSelectProduct(QAction* chosen) {
    VersionControl* versions = VersionControl::instance();
    // The position in productActions_ is also the product's index in VersionControl, so both lists
    // must keep the same order. The loop unchecks the other actions, so exactly the chosen one
    // stays checked.
    for (int i = 0; i < productActions_.size(); ++i) {
        QAction* a = productActions_[i];
        if (a != chosen) {
            a->setChecked(false);
            continue;
        }
        // Keeps the 3D view from painting while the product beneath it is being exchanged.
        win3D_->setUpdatesEnabled(false);
        versions->selectProduct(i);
        win3D_->setUpdatesEnabled(true);
        a->setChecked(true);
    }
    // Asked after the loop, because the answer has to describe the product just selected.
    const bool localRouting = RoutingEngine::instance()->hasLocalRoutingData();
    if (!routingHasParameters_ && routing_) routing_->showRoutingOptions();
    // The new product's road network decides about the local profiles.
    setRoutingNetwork(routingNetworkFeatures(true), !localRouting);
    // The tour page and the list button work on local routing data and are locked together when
    // the product has none.
    toolBox->setTabEnabled(toolBox->indexOf(page_OsmTour), localRouting);
    tb_file_collection_osmlist->setEnabled(localRouting);
}

void WinBrevant::reportDamagedFeatureData() {
    const QStringList& damaged = FeatureManager::instance()->damagedDatabases();
    if (damaged.isEmpty()) return;
    Prompt::warning(this, tr("Kartendaten"),
                    damaged.join(QLatin1Char('\n')) +
                        tr("\n\nDie Karte zeigt, was sich lesen lässt; Suche und Routenplanung finden "
                           "ohne diese Daten weniger oder nichts."));
}

void WinBrevant::slotSwitchGlobalProduct(bool on) {
    VersionControl* versions = VersionControl::instance();
    // Switching off selects the current product again. An index outside the list, for instance a
    // negative one, leaves everything as it is.
    const int index = on ? versions->getGlobalProductIndex() : versions->currentIndex();
    if (index < 0 || index >= productActions_.size()) return;
    slotSelectProduct(productActions_[index]);
}

void WinBrevant::slotSwitchProduct() {
    const Product* p = Product::current();
    if (!p) return;
    // After the other windows have followed the switch.
    QMetaObject::invokeMethod(this, &WinBrevant::reportDamagedFeatureData, Qt::QueuedConnection);
    // The help file name is a C string: null and "" both hide the menu entry.
    AHelpProduct->setVisible(p->getHelpFileProduct() && *p->getHelpFileProduct());
    if (p->getUpdateDefinition().isEmpty()) SupportUpdateAction->setVisible(false);

    // Without a name the previous prefix stays. The name is in the system's 8-bit encoding, hence
    // fromLocal8Bit.
    if (p->getNameLang()) titlePrefix_ = QString::fromLocal8Bit(p->getNameLang());
    rebuildTitle();

    ASearch->setEnabled(p->hasFeatures());
    AVector->setEnabled(p->hasFeatures());
    if (!p->hasFeatures()) {
        // Disabling alone would leave a checked action checked, so both are also unchecked.
        ASearch->setChecked(false);
        AVector->setChecked(false);
    }

    // The search page: the one of the product's search version at index 2.
    QWidget* searchPage = p->getSearchVersion() >= 5   ? page_SuchenV5
                          : p->getSearchVersion() == 2 ? page_Suchen
                                                       : nullptr;
    // Version 7 gives page_SuchenV5 and version 2 gives page_Suchen; with 1, 3 or 4 the tabs stay
    // as they are. Both pages are taken out before the insertion, so that a repeated switch never
    // shows two search pages.
    if (searchPage) {
        for (QWidget* page : {page_Suchen, page_SuchenV5})
            if (toolBox->indexOf(page) >= 0) toolBox->removeTab(toolBox->indexOf(page));
        toolBox->insertTab(2, searchPage, QIcon(QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/ortsuche.png")),
                           tr("Suchen"));
    }

    // The recent projects of the product now current.
    UserDatabase::instance()->setProduct(p->getProduct());
    // Has to follow setProduct, since the list is read from the database for the product set
    // there.
    updateRecentProjects();

    // A product without 3D is forced into the 2D view, and the switch between the views is locked
    // so that the user cannot leave it.
    if (!p->isMode3D()) slot2D(true);
    tb_look_map_switch->setEnabled(p->isMode3D());
    applyProductButtons();
    if (!p->isMode3D() && pathFlight_) pathFlight_->hide();
    toolBox->setTabEnabled(toolBox->indexOf(page_Map), p->isCompoundMap() || p->isVirtualMap());
}

// --- Data discs ------------------------------------------------------------------

void WinBrevant::slotMediumInserted(int drive) {
    // The flush brings the line out at once even when the output goes to a buffered file or pipe.
    std::printf("DVD eingelegt: %d\n", drive);
    std::fflush(stdout);
    refreshDataSources();
}

void WinBrevant::slotMediumRemoved(int drive) {
    std::printf("DVD ausgeworfen: %d\n", drive);
    std::fflush(stdout);
    refreshDataSources();
}

bool WinBrevant::askForDataDisc() {
    Product* p = Product::current();
    // False means that no disc was asked for or that the user gave up; true means that at least
    // one region is available.
    if (!p || !p->readsDataFromDvd()) return false;
    refreshDataSources();
    // The sources are read again after each OK, so the question returns until a region turns up or
    // the user cancels.
    while (p->countRegions() == 0) {
        if (Prompt::information(this, tr("Information"),
                                tr("Bitte legen Sie eine Daten-DVD in Ihr DVD-Laufwerk ein."),
                                QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
            return false;
        refreshDataSources();
    }
    return true;
}

void WinBrevant::slotDVDaktualisieren() { askForDataDisc(); }

// --- Stop sequence ---------------------------------------------------------------

void WinBrevant::setExitFunction(std::function<void(int)> exit) { exitFunction() = std::move(exit); }

void WinBrevant::finishProgram(OptionsPorts* views, const std::function<void()>& saveWindowLayout) {
    ConfigManager* config = ConfigManager::instance();
    // The order matters: start views first, then the window layout, and config->save last, so that
    // what was stored before goes to disk with it. With automatic saving off, none of the three
    // happens; the start views additionally need getAutoSaveView and the view ports.
    if (config->getAutoSaveConfig()) {
        if (config->getAutoSaveView() && views) {
            WinOptions::storeStartView3D(*views);
            WinOptions::storeStartView2D(*views);
        }
        if (saveWindowLayout) saveWindowLayout();
        config->save(true);
    }
    // Done whatever the save settings are, and before the process ends below.
    mapcatalog::closeTileCache();
    if (exitFunction())
        exitFunction()(0);
    else
        endProcess(0);
}

int WinBrevant::exitApplication() {
    const int answer = askSaveProject();
    // Only these two answers keep the program running; kNoProject counts as free to leave, unlike
    // in closeProject.
    if (answer == kCancelled || answer == kSaveFailed) return 0;
    finishProgram(viewPorts_, [this] { slotSaveWins(); });
    // Reached only if the exit function returns, which one set through setExitFunction may do.
    return 1;
}

void WinBrevant::slotExit() { exitApplication(); }

void WinBrevant::closeEvent(QCloseEvent* event) {
    event->accept();
    // An ignored close event leaves the window open, which is what a cancelled question or a
    // failed save needs.
    if (exitApplication() == 0) event->ignore();
}
