/*
 * Ends the program in a fixed order: question about the project, saving of views, layout and
 * settings, closing of the tile database, exit. CloseGuard starts this sequence from the window's
 * close event and turns a cancelled one into a refused close.
 */
#include "glidora/StopSequence.h"

#include "LCGeoObj/ProjectManager.h"
#include "app/ConfigManager.h"
#include "app/Prompt.h"
#include "app/WinOptions.h"
#include "app/mapservices/RemoteTiles.h"
#include "app/startup/StartupPorts.h"

#include <QCloseEvent>
#include <QCoreApplication>

namespace stopping {

int askSaveProject(QWidget* parent) {
    ProjectManager* project = ProjectManager::instance();
    if (project->fileName().isEmpty()) return 0;
    // An unmodified project, or one without objects, goes on without a question.
    if (!project->isModified() || project->objectCount() <= 0) return 1;
    const QMessageBox::StandardButton answer = Prompt::question(
        parent, QCoreApplication::translate("WinBrevant", "Projekt schließen"),
        QCoreApplication::translate("WinBrevant",
                                    "Das aktuelle Projekt wurde verändert,\naber noch nicht gesichert.\nWollen "
                                    "Sie die Änderungen jetzt speichern?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) return project->saveProject() ? 1 : 0;
    if (answer == QMessageBox::No) return 1;
    return 2;
}

bool run(QWidget* parent, OptionsPorts& views, const std::function<void()>& saveWindowLayout,
         StartupPorts& ports) {
    // Only 2 stops the sequence, and it does so before anything is stored or closed.
    if (askSaveProject(parent) == 2) return false;
    ConfigManager* config = ConfigManager::instance();
    if (config->getAutoSaveConfig()) {
        if (config->getAutoSaveView()) {
            WinOptions::storeStartView3D(views);
            WinOptions::storeStartView2D(views);
        }
        if (saveWindowLayout) saveWindowLayout();
        config->save(true);
    }
    // Must come before exitProcess, which normally does not return; it also runs when automatic
    // saving is off.
    RemoteTileCacheManager::instance().closeDatabase();
    ports.exitProcess(0);
    return true;
}

}  // namespace stopping

CloseGuard::CloseGuard(QWidget* window, OptionsPorts& views, std::function<void()> saveWindowLayout,
                       StartupPorts& ports)
    : QObject(window), window_(window), views_(views), saveWindowLayout_(std::move(saveWindowLayout)),
      ports_(ports) {
    // The guard is a child of the window, while views and ports are held by reference and must
    // outlive it.
    if (window) window->installEventFilter(this);
}

bool CloseGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Close) {
        if (!stopping::run(window_, views_, saveWindowLayout_, ports_)) {
            // Returning true keeps the event from the window, so the ignored close leaves it open.
            event->ignore();
            return true;
        }
        event->accept();
    }
    return QObject::eventFilter(watched, event);
}
