/*
 * Lets the user pick a grid from a list and converts coordinates with it. A grid is built anew for
 * each conversion from the list's current row and the stored tile, so setPart() must come before
 * converting.
 */
#include "LCGeoObj/ImportExport/WinBundesland.h"

#include "app/Prompt.h"

WinBundesland::WinBundesland(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : Gui_Bundesland(parent, name, modal, flags) {}

WinBundesland::~WinBundesland() = default;

SignGrid WinBundesland::grid() const {
    SignGrid g;
    // This row is the list entry; row_ is the tile's.
    g.setRow(combo_Land->currentIndex());
    g.setPart(column_, row_);
    return g;
}

bool WinBundesland::slotGetBundesland() {
    show();
    const int result = Prompt::exec(*this);
    hide();
    return result == QDialog::Accepted;
}

void WinBundesland::setPart(int x, int y) {
    column_ = x;
    row_ = y;
}

bool WinBundesland::Sign2Geo(double x, double y, double& l, double& b) { return grid().sign2Geo(x, y, l, b); }

bool WinBundesland::Geo2Sign(double l, double b, double& x, double& y) { return grid().geo2Sign(l, b, x, y); }

void WinBundesland::slot_ButtonOK() { accept(); }

void WinBundesland::slot_ButtonCancel() { reject(); }

void WinBundesland::slot_LandChanged(int) {}
