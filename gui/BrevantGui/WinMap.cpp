/*
 * Reads the sheet descriptions at construction but their pictures only at the first paint. init
 * fills sheets_ and drops the grid and road tabs when they have no sheet; paintEvent then calls
 * showSheets, which loads the pictures once and passes each sheet of a known kind to its widget.
 * folder_ and sheets_ belong together, since picture and archive names are resolved against
 * folder_.
 */
#include "gui/BrevantGui/WinMap.h"

#include <QtDebug>

#include "app/Paths.h"
#include "app/Product.h"

WinMap::WinMap(QWidget* parent, const char* name, Qt::WindowFlags flags) : GUI_Map(parent, name, flags) {
    init(productSheetFolder());
}

WinMap::WinMap(const QString& sheetFolder, QWidget* parent) : GUI_Map(parent) { init(sheetFolder); }

QString WinMap::productSheetFolder() {
    const Product* product = Product::current();
    if (!product || product->getOverviewMapDir().isEmpty()) return QString();
    const QString base = product->getBaseDir();
    const QString folder = (base.isEmpty() ? QStringLiteral(".\\") : base) + product->getOverviewMapDir();
    // A relative folder lies below the installation, never below the working
    // folder of the process.
    return resolvePath(folder, product->getInstallDir());
}

void WinMap::init(const QString& folder) {
    tabWidget->removeTab(tabWidget->indexOf(tab1));
    tabWidget->removeTab(tabWidget->indexOf(tab2));
    connect(lblRelief, &SurveyMap::sigShowDetailPic, this, &WinMap::slotShowDetailPic);
    folder_ = folder;
    if (!folder.isEmpty()) sheets_ = readMapSheets(folder);
    bool grid = false, roads = false;
    for (const MapSheet& s : sheets_) {
        grid = grid || s.kind == 1;
        roads = roads || s.kind == 2;
    }
    if (!grid) tabWidget->removeTab(tabWidget->indexOf(TabPage));
    if (!roads) tabWidget->removeTab(tabWidget->indexOf(TabPage1));
}

// Null for other kinds: readMapSheet accepts any whole number as the kind, so callers have to
// check.
SurveyMap* WinMap::pictureOf(int kind) const {
    switch (kind) {
        case 0:
            return lblRelief;
        case 1:
            return lblSheetLines;
        case 2:
            return lblRoads;
        default:
            return nullptr;
    }
}

void WinMap::loadPictures() {
    // Set whatever the outcome, so a picture that cannot be read is not tried again at each paint;
    // its pixmap is then null.
    picturesLoaded_ = true;
    QStringList regions;
    if (const Product* product = Product::current())
        for (const RegionEntry& r : product->getRegions())
            if (r.present) regions << r.name;
    for (MapSheet& s : sheets_) {
        QImage picture(sheetFilePath(folder_, s.picture));
        if (!picture.isNull() && !s.regionArchive.isEmpty())
            markRegions(picture, readRegionMasks(sheetFilePath(folder_, s.regionArchive), regions), s.tint);
        s.pixmap = QPixmap::fromImage(picture);
    }
}

void WinMap::showSheets() {
    if (!picturesLoaded_) loadPictures();
    // Sheets of one kind share a widget, so the last one in sheets_ stays visible.
    for (const MapSheet& s : sheets_)
        if (SurveyMap* picture = pictureOf(s.kind)) picture->setSheet(s);
}

void WinMap::paintEvent(QPaintEvent* e) {
    showSheets();
    GUI_Map::paintEvent(e);
}

void WinMap::slotInstalled(bool) { qWarning("WinMap::slotInstalled(bool) not yet implemented!"); }
void WinMap::slot3D(bool) { qWarning("WinMap::slot3D(bool) not yet implemented!"); }
void WinMap::slot2D(bool) { qWarning("WinMap::slot2D(bool) not yet implemented!"); }
void WinMap::slotPath(bool) { qWarning("WinMap::slotPath(bool) not yet implemented!"); }
void WinMap::slotJump(bool) { qWarning("WinMap::slotJump(bool) not yet implemented!"); }
void WinMap::slotSearch(bool) { qWarning("WinMap::slotSearch(bool) not yet implemented!"); }
void WinMap::slotTabChanged(QWidget*) { qWarning("WinMap::slotTabChanged(QWidget*) not yet implemented!"); }

void WinMap::slotShowDetailPic(double x, double y, int level) {
    for (const MapSheet& s : sheets_) {
        // A request at level 2 looks for sheets of level 3 whose box holds the point, borders
        // included. The loop goes on after a match, so the last one is shown.
        if (s.level != level + 1 || !s.contains(x, y)) continue;
        // The copy takes the pixmap, which is loaded here without the region tint; the entry in
        // sheets_ keeps its own.
        MapSheet detail = s;
        detail.pixmap = QPixmap(sheetFilePath(folder_, s.picture));
        lblDetail->setSheet(detail);
    }
}

void WinMap::slotRepaint() { repaint(); }

void WinMap::slotCameraChanged(Camera camera) {
    for (SurveyMap* picture : {lblRelief, lblSheetLines, lblRoads}) picture->slotCameraChanged(camera);
}
