#pragma once
// The property page of a line: name, link, lock, look (line, point and
// marking colour, transparency, width), the GPX route flag, the point count
// and lengths, points added by clicks in the 2D map, deleting marked points,
// a text point at the selected point, and the line tools (point editor,
// simplification, filter, splitting, heights, rasterising, geotagging). What
// it shares with the routed-line page is LinePage's.

#include "gui/Properties/LinePage.h"

#include "ui_GUI_PathProperties.h"

class WinPathProperties : public LinePage, public Ui::GUI_PathProperties {
    Q_OBJECT
public:
    explicit WinPathProperties(QWidget* parent = nullptr, Qt::WindowFlags f = {});
    ~WinPathProperties() override;

public slots:
    // Clicks in the map append points.
    void activatePathCreation(bool on) override;
    void slotGPXRouteClicked(int state);

protected:
    void endEditModes() override;
    void fillTabs(int index) override;
    void updateLengthDisplay() override;
};
