/*
 * Adds the GPX route flag, the marked length and the switches for map editing to what LinePage
 * does for a line. The overrides of fillTabs() and updateLengthDisplay() run the base version
 * first and then fill their own widgets.
 */
#include "gui/Properties/WinPathProperties.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathEditLogic.h"
#include "app/Product.h"

WinPathProperties::WinPathProperties(QWidget* parent, Qt::WindowFlags f) : LinePage(parent, f, false) {
    setupUi(this);
    setUpPage(formOf(*this));
    const Product* product = Product::current();
    // Removed before currentChanged is connected, so the removal cannot call slotFillCurrentTab().
    // removeTab() takes the page out without deleting it, so its widgets stay valid.
    if (product && !product->isMode3D()) pathTab->removeTab(pathTab->indexOf(tabExport));
    connect(pathTab, &QTabWidget::currentChanged, this, &WinPathProperties::slotFillCurrentTab);
    connect(checkGPXRoute, &QCheckBox::stateChanged, this, &WinPathProperties::slotGPXRouteClicked);
}

WinPathProperties::~WinPathProperties() = default;

void WinPathProperties::endEditModes() { PathEditLogic::instance()->slotDeactivateAll(); }

void WinPathProperties::activatePathCreation(bool on) { PathEditLogic::instance()->slotAddPointAtEnd(on); }

void WinPathProperties::fillTabs(int index) {
    LinePage::fillTabs(index);
    Path* path = line();
    if (index < 0 || !path) return;
    edits_.filling = true;
    checkGPXRoute->setChecked(path->exportAsGPXRoute());
    edits_.filling = false;
}

void WinPathProperties::updateLengthDisplay() {
    LinePage::updateLengthDisplay();
    if (Path* path = line()) {
        const LengthText marked = lengthText(path->markedLength());
        selectionLengthValue->setText(marked.value);
        selectionLengthUnit->setText(marked.unit);
    }
}

void WinPathProperties::slotGPXRouteClicked(int state) {
    Path* path = line();
    if (!path) return;
    const bool on = state == Qt::Checked;
    // Filling the box from the path can also lead here; the values then agree, and neither the
    // path nor the object list is marked as modified.
    if (on == path->exportAsGPXRoute()) return;
    path->setExportAsGPXRoute(on);
    path->setModified(true);
    GeoObjectManager::instance()->setModified(true);
}
