#include "gui/Properties/WinRoutingPathProperties.h"

#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathEditLogic.h"
#include "gui/Routing/WinRouting.h"
#include "gui/Widgets/MainWindowAccess.h"

#include <QLocale>

WinRoutingPathProperties::WinRoutingPathProperties(QWidget* parent, Qt::WindowFlags f)
    : LinePage(parent, f, true) {
    setupUi(this);
    // The tab widget's page changes stay unconnected.
    setUpPage(formOf(*this));
}

void WinRoutingPathProperties::endEditModes() {
    PathEditLogic* logic = PathEditLogic::instance();
    logic->slotAddPointAtBegin(false);
    logic->slotAddPointAtEnd(false);
    logic->slotAddPointBeforeCurrent(false);
    logic->slotAddPointAfterCurrent(false);
    if (MainWindowAccess* main = MainWindowAccess::current()) main->activatePicking(false);
}

void WinRoutingPathProperties::activatePathCreation(bool on) {
    // The routing panel leaves the add modes and takes the next clicks for
    // its first route-point row.
    if (routing_) routing_->slotAddPoint(0, true, !on);
}

void WinRoutingPathProperties::refillAfterLock() {
    // The link controls and add modes at once; the look controls follow the
    // lock when the line is shown next.
    edits_.filling = true;
    fillGeneralTab();
    edits_.filling = false;
}

void WinRoutingPathProperties::updateLengthDisplay() {
    LinePage::updateLengthDisplay();
    if (Path* path = line()) routingPointsCount->setText(QLocale().toString(path->routingPointCount()));
}
