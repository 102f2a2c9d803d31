// The main window's bookmarks ("Favoriten"): storing the current 2D or 3D
// view under a name, the bookmark entries of the ribbon's bookmark menu,
// jumping to a bookmark, the bookmark editor, and zooming the 2D map to a
// geographic rectangle.
//
// A 2D bookmark stores the 2D camera either as longitude and latitude
// (products with GEOBOOKMARKS) or in global map coordinates (local position
// plus the 2D origin); z is the camera height in both.

#include "gui/TiravelGUI/WinBrevant.h"

#include "app/Product.h"
#include "app/Prompt.h"
#include "app/UserDatabase.h"
#include "app/VersionControl.h"
#include "coords/CoordManager.h"
#include "geometry/core/BBox2D.h"
#include "gui/KorvanGUI/WinEditBookmarks.h"
#include "gui/Views/Win2D.h"
#include "gui/Views/Win3D.h"
#include "gui/Views/Viewer2D.h"
#include "gui/Views/WGlidora.h"
#include "render/DispOpenGL.h"

#include <QMenu>

#include <algorithm>

namespace {

// Older records of products without GEOBOOKMARKS were told apart by this
// bound alone: x above it meant global map coordinates.
constexpr double kGlobalBookmarkX = 1000000.0;
// The data set's corners grow by this share of their larger side before a
// point counts as lying outside them.
constexpr double kCornerMargin = 0.1;

// The current 2D data set's global corners; false when unknown.
bool dataSetCorners(const Product& p, double& minX, double& minY, double& maxX, double& maxY) {
    const DataSet2D* ds = p.getDataSet2D(p.getCurrentDataSet2D());
    if (!ds) ds = p.getDataSet2D(0);
    if (ds && ds->coordROX > ds->coordLUX && ds->coordROY > ds->coordLUY) {
        minX = ds->coordLUX, minY = ds->coordLUY, maxX = ds->coordROX, maxY = ds->coordROY;
        return true;
    }
    if (p.getCoordROX() > p.getCoordLUX() && p.getCoordROY() > p.getCoordLUY()) {
        minX = p.getCoordLUX(), minY = p.getCoordLUY(), maxX = p.getCoordROX(), maxY = p.getCoordROY();
        return true;
    }
    return false;
}

}  // namespace

UserDatabase* WinBrevant::bookmarkDatabase() const {
    return bookmarkDb_ ? bookmarkDb_ : UserDatabase::instance();
}

void WinBrevant::makeBookmarkEditor() {
    bookmarkEditor_ = new WinEditBookmarks([this] { return bookmarkDatabase(); }, this,
                                           Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    bookmarkEditor_->hide();
    connect(bookmarkEditor_, &WinEditBookmarks::sigLookAt, this, &WinBrevant::slot_lookAtBookmark);
}

// Global map coordinates are recognised by where they lie: inside the data
// set's global corners (with a margin) the origin is taken off, anywhere else
// the point already is local. Eastings without a zone (UTM, Swiss and
// Luxembourg grids) stay below 1,000,000 and are still global.
P3D WinBrevant::bookmarkEyeToLocal(const P3D& eye) {
    const CoordManager* coords = CoordManager::instance();
    const Product* p = Product::current();
    double minX, minY, maxX, maxY;
    if (p && dataSetCorners(*p, minX, minY, maxX, maxY)) {
        const double margin = kCornerMargin * std::max(maxX - minX, maxY - minY);
        const bool global = eye.x >= minX - margin && eye.x <= maxX + margin && eye.y >= minY - margin &&
                            eye.y <= maxY + margin;
        return global ? coords->subtractOrigin3D(eye) : eye;
    }
    return eye.x > kGlobalBookmarkX ? coords->subtractOrigin3D(eye) : eye;
}

void WinBrevant::slot_Add_Bookmark() {
    bool ok = false;
    const QString name = Prompt::current().inputText(
        this, tr("Favoriten"), tr("Name:"), tr("Favorit %1").arg(qulonglong(bookmarks_.size() + 1)), &ok);
    if (!ok) return;
    UserDatabase* db = bookmarkDatabase();
    if (!db) return;
    if (is2DActive()) {
        const P3D camera = win2D_->view()->getCameraPosition();
        const Product* p = Product::current();
        const CoordManager* coords = CoordManager::instance();
        P3D eye;
        if (p && p->hasGeoBookmarks()) {
            const P2D geo = coords->convert2DToGeo(camera.x, camera.y, true);
            eye = P3D(geo.x, geo.y, camera.z);
        } else {
            eye = coords->addOrigin3D(camera);
        }
        Bookmark b(eye, P3D(0, 0, 0), name, Bookmark::Map2D);
        db->addBookmark(&b);
    } else {
        DispOpenGL* display = win3D_->view()->display();
        if (!display) return;
        Bookmark b(display->camera.EyePos, display->camera.Poi, name, Bookmark::View3D);
        db->addBookmark(&b);
    }
}

void WinBrevant::slot_Edit_Bookmarks() {
    if (bookmarkEditor_) bookmarkEditor_->refresh();
}

void WinBrevant::slot_Update_Bookmarks() {
    bookmarks_.clear();
    if (UserDatabase* db = bookmarkDatabase())
        for (Bookmark* b : db->getBookmarks()) bookmarks_.emplace_back(b);
    // The two fixed entries and the separator stay.
    const QList<QAction*> entries = bookmarkMenu_->actions();
    for (qsizetype i = 3; i < entries.size(); ++i) {
        bookmarkMenu_->removeAction(entries[i]);
        delete entries[i];
    }
    const QString icons = QStringLiteral(":/Korvan_Icons/KorvanGUI/Icon/");
    for (const auto& b : bookmarks_) {
        QAction* a = bookmarkMenu_->addAction(
            QIcon(icons + (b->getTarget() == Bookmark::Map2D ? QStringLiteral("2D_32.png")
                                                             : QStringLiteral("3D_32.png"))),
            b->getName());
        b->setAction(a);
    }
}

void WinBrevant::slot_Bookmark_selected(QAction* action) {
    if (!action || bookmarks_.empty()) return;
    // The list may be read anew while a bookmark is shown: walk a copy.
    std::vector<Bookmark*> chosen;
    for (const auto& b : bookmarks_)
        if (b->getAction() == action) chosen.push_back(b.get());
    for (Bookmark* b : chosen) slot_lookAtBookmark(b);
}

void WinBrevant::slot_lookAtBookmark(Bookmark* b) {
    if (!b) return;
    if (b->getTarget() == Bookmark::Map2D) {
        ensure2D();
        Product* p = Product::current();
        const P3D eye = b->getEye();
        P3D local;
        if (p && p->hasGeoBookmarks()) {
            if (p->isVirtualMap()) p->recenterVirtualMap(P2D(eye.x, eye.y));
            const P2D m = CoordManager::instance()->convertGeoTo2D(eye.x, eye.y, true);
            local = P3D(m.x, m.y, eye.z);
        } else {
            local = bookmarkEyeToLocal(eye);
        }
        win2D_->view()->setCameraPosition(local);
        win2D_->slotUpdate();
        return;
    }
    ensure3D();
    WGlidora* view = win3D_->view();
    DispOpenGL* display = view->display();
    if (!display) return;
    Camera camera = display->camera;
    camera.setEye(b->getEye());
    camera.setPOI(b->getPoi());
    display->setCamera(camera);
    view->slotSetCamera(camera);
    view->cameraChanged(camera);
}

void WinBrevant::slot_orient_place_bookmarks() {}

// The corners are WGS84 longitude and latitude.
void WinBrevant::slotFocusOn(P2D upperLeft, P2D lowerRight) {
    if (!win2D_) return;
    const CoordManager* coords = CoordManager::instance();
    VersionControl* versions = VersionControl::instance();
    Product* product = Product::current();
    if (versions && product && versions->hasGlobalProduct()) {
        if (const DataSet2D* ds = product->getDataSet2D(0)) {
            const BBox2D area(coords->subtractOrigin(P2D(ds->coordLUX, ds->coordLUY)),
                              coords->subtractOrigin(P2D(ds->coordROX, ds->coordROY)));
            const BBox2D wanted(coords->convertGeoTo2D(upperLeft.x, upperLeft.y, true),
                                coords->convertGeoTo2D(lowerRight.x, lowerRight.y, true));
            const int global = versions->getGlobalProductIndex();
            if (!area.contains(wanted) && global >= 0 && global < productActions_.size())
                productActions_[global]->trigger();
        }
    }
    product = Product::current();
    if (product && product->isVirtualMap())
        product->recenterVirtualMap(P2D((upperLeft.x + lowerRight.x) / 2, (upperLeft.y + lowerRight.y) / 2));
    win2D_->focusOn(coords->convertGeoTo2D(upperLeft.x, upperLeft.y, true),
                    coords->convertGeoTo2D(lowerRight.x, lowerRight.y, true));
}
