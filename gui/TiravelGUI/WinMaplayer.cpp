/*
 * Keeps three places in step: the check marks and row order of the list, the visibility and order
 * in the map catalog, and the stored settings. The constructor fills the list with all layers off,
 * and the timer later brings the stored check marks back. From then on a change of a check mark
 * runs through itemChanged() and a drag through slotOrderChanged(); both write the settings and
 * the catalog and ask for a redraw by signalUpdateTexture().
 */
#include "gui/TiravelGUI/WinMaplayer.h"

#include <QListWidgetItem>

#include "app/ConfigManager.h"
#include "app/Product.h"
#include "tiles/MapCatalog.h"

namespace {

const QString kService = QString::fromLatin1(Product::kMapService2D);

// Settings hold titles in the local 8-bit encoding. applyStoredOrder() decodes them the same way;
// if the two differed, titles with umlauts would no longer match.
std::string settingsName(const QString& title) { return title.toLocal8Bit().toStdString(); }

}  // namespace

WinMaplayer::WinMaplayer(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    setupUi(this);
    restore_.setSingleShot(true);
    restore_.setInterval(kRestoreDelayMs);
    connect(&restore_, &QTimer::timeout, this, &WinMaplayer::slotUpdateLayers);

    // With an empty catalog neither the timer nor the connections are set up, and the panel stays
    // empty.
    if (mapcatalog::maps(kService).empty()) return;
    applyStoredOrder();
    emit signalUpdateTexture();
    for (const MapCatalogEntry& map : mapcatalog::maps(kService)) {
        if (map.unlisted) continue;
        auto* item = new QListWidgetItem(map.title, listWidget);
        // Items carry no drop flag, so a dragged layer lands between rows and cannot be dropped
        // onto another one.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable |
                       Qt::ItemIsDragEnabled);
        item->setCheckState(Qt::Unchecked);
        mapcatalog::setVisible(kService, map.title, false);
        inserted_ << map.title;
    }
    restore_.start();
    // Connected only after the filling: the setCheckState() calls above would otherwise record
    // every listed layer as unchecked in the settings and wipe out the stored choice.
    connect(listWidget, &QListWidget::itemChanged, this, &WinMaplayer::itemChanged);
    listWidget->setDragDropMode(QAbstractItemView::InternalMove);
    listWidget->setDefaultDropAction(Qt::MoveAction);
    connect(listWidget->model(), &QAbstractItemModel::rowsMoved, this, &WinMaplayer::slotOrderChanged);
}

QStringList WinMaplayer::layerTitles() const {
    QStringList titles;
    for (int i = 0; i < listWidget->count(); ++i) titles << listWidget->item(i)->text();
    return titles;
}

// An empty stored order leaves the catalog as it is and returns false.
bool WinMaplayer::applyStoredOrder() {
    QStringList order;
    for (const std::string& name : ConfigManager::instance()->getMapLayers())
        order << QString::fromLocal8Bit(name.c_str());
    return !order.isEmpty() && mapcatalog::setMapOrder(kService, order);
}

void WinMaplayer::slotUpdateLayers() {
    const ConfigManager* settings = ConfigManager::instance();
    for (int i = 0; i < listWidget->count(); ++i) {
        QListWidgetItem* item = listWidget->item(i);
        if (!inserted_.contains(item->text())) continue;
        // The settings list the unchecked layers, so a layer they do not know comes up checked.
        const bool on = !settings->isMapLayerUnchecked(settingsName(item->text()));
        // A real change of the mark triggers itemChanged(), which updates the catalog and signals;
        // this slot need not do so itself.
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

void WinMaplayer::itemChanged(QListWidgetItem* item) {
    if (!item) return;
    const bool on = item->checkState() == Qt::Checked;
    ConfigManager* settings = ConfigManager::instance();
    if (on)
        settings->removeUncheckedMapLayer(settingsName(item->text()));
    else
        settings->addUncheckedMapLayer(settingsName(item->text()));
    // setVisible() tells whether anything changed, which spares redraws when the catalog already
    // had this state.
    if (mapcatalog::setVisible(kService, item->text(), on)) emit signalUpdateTexture();
}

void WinMaplayer::slotOrderChanged() {
    const QStringList titles = layerTitles();
    std::vector<std::string> order;
    for (const QString& t : titles) order.push_back(settingsName(t));
    ConfigManager::instance()->setMapLayers(order);
    mapcatalog::setMapOrder(kService, titles);
    emit signalUpdateTexture();
}

// Leaves the list as built and carries its check marks over to the catalog, for those titles that
// the catalog now offers.
void WinMaplayer::slotSwitchProduct() {
    applyStoredOrder();
    QStringList offered;
    for (const MapCatalogEntry& map : mapcatalog::maps(kService))
        if (!map.unlisted) offered << map.title;
    bool changed = false;
    for (int i = 0; i < listWidget->count(); ++i) {
        QListWidgetItem* item = listWidget->item(i);
        if (!offered.contains(item->text())) continue;
        // setVisible() must stand left of the ||. The other way round, the first change would
        // short-circuit the rest: of three layers to be switched, only the first would be.
        changed = mapcatalog::setVisible(kService, item->text(), item->checkState() == Qt::Checked) || changed;
    }
    if (changed) emit signalUpdateTexture();
}
