// The training command: the main window's side of the bridge to the
// training software's library.
#include "gui/TiravelGUI/WinBrevant.h"

#include <QApplication>

#include "app/Prompt.h"
#include "app/WinStartInfo.h"
#include "gui/Views/Win2D.h"
#include "gui/Views/Win3D.h"
#include "gui/Views/Viewer2D.h"
#include "gui/Views/WGlidora.h"
#include "render/DispOpenGL.h"
#include "services/VelmarFacade2.h"

namespace {

// The windows as the bridge uses them.
class MainWindowVelmarHost : public VelmarHost {
public:
    explicit MainWindowVelmarHost(WinBrevant* main) : main_(main) {}
    // Deregisters only while the bridge still points here. A second setUpTrainingBridge() builds a
    // new host before the old one is destroyed, so the old one clears its own registration and
    // setHost() then enters the new one. Without the test, a host that dies late would remove its
    // successor.
    ~MainWindowVelmarHost() override {
        if (VelmarFacade2::instance()->host() == this) VelmarFacade2::instance()->setHost(nullptr);
    }

    void* applicationHandle() override { return QCoreApplication::instance(); }
    void* window2DHandle() override { return main_->win2D(); }
    void* window3DHandle() override { return main_->win3D(); }
    void setMainWindowVisible(bool on) override { main_->setVisible(on); }
    void return2DView() override {
        // The status bar and the overlays are what hideViewDecorations() takes away, so they are
        // put back after the view itself is restored.
        main_->restore2DView();
        main_->win2D()->applyStatusBarOption();
        main_->win2D()->setOverlaysVisible(true);
    }
    void return3DView() override {
        main_->restore3DView();
        main_->win3D()->showStatusBar();
        main_->win3D()->setOverlaysVisible(true);
    }
    void hideViewDecorations() override {
        main_->win2D()->hideStatusBar();
        main_->win2D()->setOverlaysVisible(false);
        main_->win3D()->hideStatusBar();
        main_->win3D()->setOverlaysVisible(false);
    }
    void update2D() override { main_->win2D()->slotUpdate(); }
    void update3D() override { main_->win3D()->slotUpdate(); }
    void zoom2DTo(const BBox2D& box) override {
        if (Viewer2D* v = main_->win2D()->view())
            v->zoomToRegion(box.min.x, box.min.y, box.max.x, box.max.y, false);
    }
    void set3DCamera(const Camera& camera) override {
        if (WGlidora* v = main_->win3D()->view()) v->slotSetCamera(camera);
    }
    P3D map2DTo3D(const P2D& point) override {
        WGlidora* v = main_->win3D()->view();
        // Without a 3D view the map point passes through at height 0: (3, 4) becomes (3, 4, 0).
        return v ? v->map2DTo3D(point) : P3D(point.x, point.y, 0.0);
    }
    DispManager* display3D() override { return WGlidora::display3D(); }
    void set3DPainting(bool on) override {
        if (WGlidora* v = main_->win3D()->view()) v->setPaintingEnabled(on);
    }
    // There is no translator to hand over, so callers of this one get null.
    QTranslator* programTranslator() override { return nullptr; }

private:
    WinBrevant* main_;
};

}  // namespace

void WinBrevant::setUpTrainingBridge() {
    velmarHost_ = std::make_unique<MainWindowVelmarHost>(this);
    VelmarFacade2* bridge = VelmarFacade2::instance();
    // The bridge gets a plain pointer while velmarHost_ keeps the ownership. The host is entered
    // before loadLibrary() so that it is already there when the library comes up.
    bridge->setHost(velmarHost_.get());
    // The products carry no demo-edition flag: the full edition's mode.
    bridge->loadLibrary(1);
    // Asked after loadLibrary(), so the command shows only when the bridge then reports an
    // installation.
    ActionPavorin2->setVisible(bridge->isInstalled());
}

void WinBrevant::slotPavorin2() {
    VelmarFacade2* bridge = VelmarFacade2::instance();
    // The slot checks the installation itself instead of relying on the action being hidden.
    if (!bridge->isInstalled()) return;
    if (bridge->isIncompatible()) {
        Prompt::critical(
            this, QStringLiteral("VELMAR SILVANE"),
            tr("Die installierte VELMAR SILVANE Version ist nicht kompatibel.\nBitte installieren "
               "Sie die neuesten Updates."));
        return;
    }
    if (WinStartInfo* info = WinStartInfo::instance()) info->hide();
    bridge->start();
}
