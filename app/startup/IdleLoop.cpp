/*
 * Drives redrawing and background work from one timer. The constructor checks the 3D display,
 * loads the height model and connects the timer only when both succeeded; a tick then serves the
 * 3D view, the 2D view and the remaining idle jobs through IdlePorts. Heights under the cursor are
 * looked up on a separate thread, which shares the atomic fields of HeightUnderCursor with the
 * tick.
 */
#include "app/startup/IdleLoop.h"

#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "coords/CoordManager.h"

#include <QFile>
#include <QThread>

#include <thread>

QTimer& IdleLoop::timer() {
    static QTimer t;
    return t;
}

IdleLoop::IdleLoop(IdlePorts& ports, const QString& baseFolder, HeightUnderCursor* record)
    : QObject(nullptr), ports_(ports), record_(record) {
    if (!ports_.has3DDisplay()) {
        // Without the 3D view the program cannot run; say so instead of
        // ending without a word.
        Prompt::critical(nullptr, tr("Fehler"),
                         tr("Die 3D-Ansicht konnte nicht angelegt werden. Das Programm wird beendet."));
        return;
    }
    if (!baseFolder.isEmpty()) ports_.setTextureFolder3D(QFile::encodeName(baseFolder).toStdString());
    const Product* product = Product::current();
    const std::string base = QFile::encodeName(baseFolder).toStdString() +
                             (product && product->getHeightBase() ? product->getHeightBase() : "");
    const std::string descriptor = product && product->getHeightMap() ? product->getHeightMap() : "";
    if (!ports_.loadHeightModel(base, descriptor)) {
        Prompt::warning(nullptr, tr("Fehler"), tr("Kann ProfilDaten nicht laden."));
        return;
    }
    connect(&timer(), &QTimer::timeout, this, &IdleLoop::slotIdleAction);
    usable_ = true;
}

void IdleLoop::lookUpHeight(HeightUnderCursor* record, IdlePorts* ports) {
    // The counter acts as a try-lock: the first caller raises it from 0 to 1 and goes on, a second
    // sees 2, takes its own count back and leaves.
    if (record->busy.fetch_add(1) + 1 >= 2) {
        record->busy.fetch_sub(1);
        return;
    }
    const int x = record->x.load();
    const int y = record->y.load();
    const P2D p = CoordManager::instance()->addOrigin(P2D(x, y));
    record->height.store(static_cast<int>(ports->heightAt(p.x, p.y)));
    // Stores the position read at the start, not the present one, so a cursor that moved during
    // the lookup still differs and gets a new lookup.
    record->lastX.store(x);
    record->lastY.store(y);
    record->busy.fetch_sub(1);
}

void IdleLoop::slotIdleAction() {
    if (paused) return;
    ports_.ensureEngines();
    // Interval 0 fires again as soon as pending events are handled; the branch for mouse state 0
    // raises it to kIdleIntervalMs.
    timer().setInterval(0);

    if (ports_.mouseState3D() != 0) {
        if (ports_.rightButton3D()) {
            if (ports_.needsRepaint3D()) {
                ports_.updateView3D();
                ports_.updateDataLoadingLabel3D();
                // Each change refills the count, so that many further redraws follow the last one.
                countdown3D = kExtraRedraws;
            } else if (countdown3D > 0) {
                ports_.updateView3D();
                ports_.updateDataLoadingLabel3D();
                --countdown3D;
            }
        }
        ports_.postRepeatMove3D();
    } else {
        // The mouse branch neither tests nor clears geoChanged3D, so a change flagged meanwhile is
        // still pending here.
        if (ports_.needsRepaint3D() || ports_.geoChanged3D()) {
            ports_.keepCameraAboveGround3D();
            ports_.updateView3D();
            ports_.updateDataLoadingLabel3D();
            ports_.clearGeoChanged3D();
            countdown3D = kExtraRedraws;
        } else if (countdown3D > 0) {
            ports_.keepCameraAboveGround3D();
            ports_.updateView3D();
            ports_.updateDataLoadingLabel3D();
            --countdown3D;
        }
        const ConfigManager* config = ConfigManager::instance();
        const Product* product = Product::current();
        // Needs a new position with x above 0 and no lookup counted as running. A thread that has
        // not raised busy yet can slip past this test; lookUpHeight settles that.
        if (record_ && config->getShowHeight2D() != 0 && product && product->showsHeightIn2D() &&
            (record_->x.load() != record_->lastX.load() || record_->y.load() != record_->lastY.load()) &&
            record_->x.load() > 0 && record_->busy.load() == 0) {
            // The thread is detached, so the record and the ports must outlive it.
            std::thread(&IdleLoop::lookUpHeight, record_, &ports_).detach();
        }
        timer().setInterval(kIdleIntervalMs);
    }

    if (ports_.hasMainWindow()) ports_.updateStatusText2D();
    if (ports_.needsRepaint2D() || ports_.featuresNeedRedraw() || ports_.geoChanged2D()) {
        ports_.processPaint2D();
        ports_.updateDataLoadingLabel2D();
        countdown2D = kExtraRedraws2D;
        ports_.clearGeoChanged2D();
    } else if (countdown2D > 0) {
        ports_.processPaint2D();
        ports_.updateDataLoadingLabel2D();
        --countdown2D;
    }
    ports_.notifyRegionChanged2D();
    ports_.stepFlight();
    // Runs after the 3D block, so changed path segments cost a second updateView3D in a tick that
    // already drew.
    if (ports_.updatePathSegments()) ports_.updateView3D();
    ports_.updateOverlayRegion2D();
    ports_.selectObjectsOfSelectedItems();
    if (sleepMs > 0) QThread::msleep(static_cast<unsigned long>(sleepMs));
    ports_.osmIdleUpdate();
}
