#pragma once
// The federal-state chooser of sign files: asks for the edition whose grid
// a sign file uses and converts between its sign coordinates and WGS84 for
// the tile given with setPart (see SignGrid). Made for one import or export,
// run once through the prompt interface and used for all its conversions;
// the choice is not remembered.

#include "LCGeoObj/ImportExport/Gui_Bundesland.h"
#include "LCGeoObj/ImportExport/SignGrid.h"

class WinBundesland : public Gui_Bundesland {
    Q_OBJECT
public:
    WinBundesland(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                  Qt::WindowFlags flags = {});
    ~WinBundesland() override;

    // The grid of the current row and the stored tile.
    SignGrid grid() const;

public slots:
    // Runs the dialog modally; true when it was accepted.
    bool slotGetBundesland();
    void setPart(int x, int y);
    bool Sign2Geo(double x, double y, double& l, double& b);
    bool Geo2Sign(double l, double b, double& x, double& y);

protected slots:
    void slot_ButtonOK() override;
    void slot_ButtonCancel() override;
    void slot_LandChanged(int row) override;

private:
    int column_ = 0;
    int row_ = 0;
};
