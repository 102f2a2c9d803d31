// The main window's commands on its two views: the 2D/3D switch of the view
// stack, the picture and camera commands of the ribbon that go to the shown
// view, the data-set choice of the map menu and the redraw relays.

#include "gui/TiravelGUI/WinBrevant.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "coords/CoordManager.h"
#include "LCGeoObj/POI.h"
#include "gui/Widgets/GuiHelpers.h"
#include "gui/KorvanGUI/RibbonWidgets.h"
#include "gui/Views/Win2D.h"
#include "gui/Views/Win3D.h"
#include "gui/Views/Viewer2D.h"
#include "gui/Views/WGlidora.h"

#include <QMenu>

// Brings tab idx1 to the front unless idx1 or the alternative idx2 is already there.
// checkRibbon(1, 2) stays on tab 2 but goes from tab 0 to tab 1. An idx1 outside the ribbon's tabs
// changes nothing.
void WinBrevant::checkRibbon(int idx1, int idx2) {
    if (idx1 < 0 || idx1 >= Ribbon->count()) return;
    const int current = Ribbon->currentIndex();
    if (current != idx1 && current != idx2) Ribbon->setCurrentIndex(idx1);
}

// The central switch between the views: slot2D() and slot3D() come through here too, so a disabled
// switch button blocks them as well.
void WinBrevant::slot_look_map_switch() {
    if (!tb_look_map_switch->isEnabled()) return;
    // Page 0 of the stack is the 2D view and page 1 the 3D view, hence 1 while 2D is active.
    widgetStack->setCurrentIndex(is2DActive() ? 1 : 0);
    const QString icons = QStringLiteral(":/Korvan_Icons/KorvanGUI/Icon/");
    // Asked after the page change, so this is the view now shown. The switch button gets the icon
    // of the other view, the one a further press leads to, and the placing button gets the text
    // for the new direction.
    if (is3DActive()) {
        tb_look_map_switch->setIcon(QIcon(icons + QStringLiteral("2D_32.png")));
        tb_orient_place_3Dto2D->setIcon(QIcon(icons + QStringLiteral("2D3D_32.png")));
        tb_orient_place_3Dto2D->setText(tr("3D wie 2D\n"));
    } else {
        tb_look_map_switch->setIcon(QIcon(icons + QStringLiteral("3D_32.png")));
        tb_orient_place_3Dto2D->setIcon(QIcon(icons + QStringLiteral("3D2D_32.png")));
        tb_orient_place_3Dto2D->setText(tr("2D wie 3D\n"));
    }
    // slot_Map_Selected() sends its index to the view shown at that moment, so the menu has to be
    // rebuilt to match the new view.
    buildMapMenu();
    updateRibbonState();
}

void WinBrevant::slot2D(bool on) {
    // The switch only toggles, so it runs just when the wish differs from the present state:
    // slot2D(true) in the 2D view does nothing, slot2D(false) there goes to 3D.
    if (on != is2DActive()) slot_look_map_switch();
}

void WinBrevant::slot3D(bool on) {
    if (on != is3DActive()) slot_look_map_switch();
}

void WinBrevant::slotUpdate2D() { win2D_->slotUpdate(); }

void WinBrevant::slotUpdate3D() { win3D_->slotUpdate(); }

// Only raises a flag in the object manager, whereas slotUpdate2D() calls the view directly.
void WinBrevant::slotIdleUpdate2D() { GeoObjectManager::instance()->redraw2D = true; }

void WinBrevant::slotIdleUpdate3D() { GeoObjectManager::instance()->redraw3D = true; }

// Needs an existing 3D view; showSearchMarker() relies on this too.
P3D WinBrevant::convertGKtoGL(P2D p) { return win3D_->view()->map2DTo3D(p); }

// Creates the marker on the first call and keeps it in searchMarker_; later calls move it and set
// its visibility. Products without the search marker leave before anything is created.
void WinBrevant::showSearchMarker(double lon, double lat, bool visible) {
    const Product* product = Product::current();
    if (!product || !product->hasSearchPoi()) return;
    if (!searchMarker_) {
        // Picture signs in both views; the pictures belong to the program.
        searchMarker_ = std::make_unique<POI>(0, 0);
        searchMarker_->setPicFileName(0, programDataFile(QStringLiteral("select.tif")));
        searchMarker_->setPicFileName(1, programDataFile(QStringLiteral("pfeil.tif")));
        searchMarker_->setBorderType(2, 0);
        searchMarker_->setArrowType(0);
        searchMarker_->setSignHeight(1, 10);
        GeoObjectManager* objects = GeoObjectManager::instance();
        // Belongs to the one-time set-up: outside this block each search would add the drawables
        // to both views again.
        searchMarker_->addDrawables(objects->display2D(), objects->display3D());
    }
    // Two conversions: longitude and latitude become a 2D map point, and the 3D view turns that
    // into a scene position with a height.
    const P2D map = CoordManager::instance()->convertGeoTo2D(lon, lat, true);
    const P3D scene = convertGKtoGL(map);
    searchMarker_->setPosition3D(scene.x, scene.y, scene.z);
    searchMarker_->setVisible(visible);
}

// Never creates the marker, so it has no effect before the first showSearchMarker(). Both views
// are asked to redraw, since the marker is drawn in each.
void WinBrevant::setSearchMarkerVisible(bool on) {
    if (!searchMarker_) return;
    searchMarker_->setVisible(on);
    win3D_->view()->updateView();
    if (Viewer2D* view = Viewer2D::instance()) view->repaint();
}

// The common start of a ribbon command: nothing while its button is
// disabled, else its tab comes to the front.
bool WinBrevant::startCommand(QAbstractButton* button, int tab) {
    if (!button->isEnabled()) return false;
    checkRibbon(tab);
    return true;
}

void WinBrevant::slot_look_export_screenshot() {
    if (!startCommand(tb_look_export_screenshot, 1)) return;
    is2DActive() ? win2D_->slotSave() : win3D_->slotSave();
}

void WinBrevant::slot_look_export_copy() {
    if (!startCommand(tb_look_export_copy, 1)) return;
    is2DActive() ? win2D_->slotCopy() : win3D_->slotCopy();
}

void WinBrevant::slot_orient_cam3d_birdview() {
    if (startCommand(tb_orient_cam3d_birdview, 2)) win3D_->slotBirdView();
}

void WinBrevant::slot_orient_cam3d_straight() {
    if (startCommand(tb_orient_cam3d_straight, 2)) win3D_->slotStraight();
}

void WinBrevant::slot_orient_cam3d_left() {
    if (startCommand(tb_orient_cam3d_left, 2)) win3D_->slotLeft();
}

void WinBrevant::slot_orient_cam3d_right() {
    if (startCommand(tb_orient_cam3d_right, 2)) win3D_->slotRight();
}

void WinBrevant::slot_orient_place_3Dto2D() {
    if (!startCommand(tb_orient_place_3Dto2D, 2)) return;
    // Each view takes over the other's place, as the button text set in slot_look_map_switch()
    // says.
    is2DActive() ? win2D_->slot3D2D() : win3D_->slot2D3D();
}

// In 3D the whole scene is shown. In 2D the start position is looked up in steps: the geographic
// start view if the product has geographic bookmarks, then the start view in map coordinates, and
// home() for products without such bookmarks when none is stored.
void WinBrevant::slot_orient_place_home() {
    if (!startCommand(tb_orient_place_home, 2)) return;
    if (is3DActive()) {
        win3D_->slotViewAll();
        return;
    }
    Viewer2D* view = win2D_->view();
    const Product* product = Product::current();
    const bool geoBookmarks = product && product->hasGeoBookmarks();
    ConfigManager* config = ConfigManager::instance();
    CoordManager* coords = CoordManager::instance();
    if (geoBookmarks) {
        const P3D geo = config->getStartView2DGeo();
        // All zeros count as "no start view stored". Otherwise x is the longitude, y the latitude,
        // and z goes to the camera unconverted.
        if (geo != P3D(0, 0, 0)) {
            const P2D p = coords->convertGeoTo2D(geo.x, geo.y, true);
            view->setCameraPosition(P3D(p.x, p.y, geo.z));
            return;
        }
    }
    const P3D start = config->getStartView2D();
    if (start == P3D(0, 0, 0) && !geoBookmarks) {
        view->home();
        return;
    }
    // The stored start is in full map coordinates while the camera works relative to origin2D.
    // With the origin at (4000, 6000), a start of (5000, 7000, 900) gives the camera (1000, 1000,
    // 900).
    view->setCameraPosition(P3D(start.x - coords->origin2D.x, start.y - coords->origin2D.y, start.z));
}

void WinBrevant::slot_Map_Selected(QAction* action) {
    // The position in mapActions_ is the data-set index given to the view. An action that is not
    // in the list gives -1 and is ignored.
    const qsizetype index = mapActions_.lastIndexOf(action);
    if (index < 0) return;
    if (is2DActive())
        win2D_->slotSelectDatabasis(int(index));
    else
        win3D_->slotSelectDatabasis(int(index));
    buildMapMenu();
}
