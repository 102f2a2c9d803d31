#pragma once
// The property page of a routed line: like the line page (LinePage) with the
// number of routing points in place of the marked length, no export tab, the
// defaults of new routed lines, and route points added through the routing
// panel (activatePathCreation). Switching tabs refills nothing; a lock
// refills only the general tab.

#include "gui/Properties/LinePage.h"
#include "gui/Routing/WinRouting.h"

#include "ui_GUI_RoutingPathProperties.h"

#include <QPointer>

class WinRoutingPathProperties : public LinePage, public Ui::GUI_RoutingPathProperties {
    Q_OBJECT
public:
    explicit WinRoutingPathProperties(QWidget* parent = nullptr, Qt::WindowFlags f = {});

    // The routing panel that takes route points (the object manager's).
    void setRoutingPanel(WinRouting* panel) { routing_ = panel; }

public slots:
    // The routing panel takes the next clicks as route points (true) or
    // stops (false); works without a line.
    void activatePathCreation(bool on) override;

protected:
    // The four add modes off, one by one, then the main window's picking.
    void endEditModes() override;
    void refillAfterLock() override;
    void updateLengthDisplay() override;

private:
    QPointer<WinRouting> routing_;
};
