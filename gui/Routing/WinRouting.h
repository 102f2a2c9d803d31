#pragma once
// The routing panel: the route points of the routed line the routing
// controller holds, one row each plus an empty row for a new point. A row
// shows the point's flag, its name with search-as-you-type and its distance
// from the start; "+" and "++" take one or several points from clicks in
// the 2D map before that row; rows move by drag and drop and by the context
// menu. While a local route is computed a progress dialog shows the segment
// and offers cancelling.
//
// Everything runs on the GUI thread. A computation processes events while
// it waits: clicks, drops and menu commands that arrive meanwhile are
// refused while the controller is busy, and a cancel or a product switch
// ends the wait.

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

#include "LCGeoObj/LCGUID.h"
#include "geometry/core/Points.h"
#include "search/SearchRecords.h"
#include "ui_GUI_Routing.h"
#include "ui_GUI_RoutingItem.h"

class Path;
class QMenu;
class QMimeData;
class QProgressDialog;
class QScrollArea;
class RoutePoint;
class WinFastSearchPopup;
class WinRouting;
class WinRoutingOptions;

// The MIME type of a dragged row: "<panel token>:<point index>" as text.
inline constexpr char kRoutingRowMime[] = "application/x-glidora-routing-row";

class WinRoutingItem : public QWidget, public Ui_GUI_RoutingItem {
    Q_OBJECT
public:
    WinRoutingItem(WinRouting* panel, QWidget* parent);

    void update(const RoutePoint& point, int index, double distance);
    void setAsNewRow(int index);
    int index() const { return index_; }
    // Whether this row shows an existing point (not the new-point row).
    bool isPointRow() const;
    // Binds the panel menu's four point actions to this row (tests and the
    // context menu).
    void bindPointActions();

signals:
    void sigNeedRefreshRoutingItems();
    void sigAddPoint(int index, bool continues, bool disable);
    void sigNameChanged(int index, const QString& text);

private slots:
    void slotMoveUpClicked();
    void slotMoveDownClicked();
    void slotRemoveClicked();
    void slotZoomOnPoint();
    void slotNameEdited(const QString& text);
    void slotAddPoint();
    void slotAddContinuesPoints();
    void slotNameChanged(const QString& text);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void unbindPointActions();

    WinRouting* panel_;
    int index_ = -1;
    bool suppressNameSignal_ = false;
};

class WinRoutingItems : public QWidget {
    Q_OBJECT
public:
    WinRoutingItems(WinRouting* panel, QWidget* parent = nullptr);
    ~WinRoutingItems() override;

    void syncRows(int n);
    void setItemData(const RoutePoint& point, int index, double distance);
    void setNameEditsVisible(bool on);
    int rowCount() const { return int(rows_.size()); }
    WinRoutingItem* row(int i) const;
    WinFastSearchPopup* popup() const { return popup_.get(); }
    int activeRow() const { return activeRow_; }
    // Drops a pending name search (a product switch).
    void cancelSearch();

signals:
    void sigRefreshView();
    void sigNameSelected();

public slots:
    void slotNameChanged(int index, const QString& text);
    void slotSelectName();

private slots:
    void slotFocusChanged(QWidget* old, QWidget* now);

protected:
    void customEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    WinRouting* panel_;
    int activeRow_ = -1;
    unsigned requestId_ = 0;
    std::vector<WinRoutingItem*> rows_;
    std::unique_ptr<FastSearchResultList> results_;
    std::unique_ptr<WinFastSearchPopup> popup_;
};

class WinRouting : public QWidget, public Ui_GUI_Routing {
    Q_OBJECT
public:
    explicit WinRouting(QWidget* parent = nullptr);
    ~WinRouting() override;

    void loadRoutedPath(Path* path);
    void showRoutingOptions();
    void endPointPicking(bool resetObjectTools);

    // Whether the next click in the 2D map becomes a route point.
    bool isTakingPoint() const { return pickActive_; }
    bool isContinuousPicking() const { return continuousPicking_; }
    int insertIndex() const { return insertIndex_; }
    // The controller holds a routed line with a selected flag marker.
    bool hasSelectedFlagPoint() const;
    void removeSelectedPoint() { slotDeleteSelectedPoint(); }

    WinRoutingItems* items() const { return items_; }
    WinRoutingOptions* options() const { return options_; }
    QProgressDialog* progressDialog() const { return progressDialog_; }
    QMenu* contextMenu() const { return contextMenu_; }
    QScrollArea* scrollArea() const { return scrollArea_; }
    QFrame* creditFrame() const { return frCredit; }
    // The drag data of a row and the point index a drop carries: -1 unless
    // it comes from this panel (its token, which no other panel or program
    // knows) and names an existing point.
    QMimeData* rowDragData(int index) const;
    int droppedRow(const QMimeData* data) const;

public slots:
    void slotEndRouting();
    void slotClickedEndRouting();
    void slotClickedClearRouting();
    void slotSetRoutingEnabled(bool enabled);
    void slotPreSwitchProduct();
    void slotSwitchProduct();
    void slotDeleteSelectedPoint();
    void slotAddPoint(int index, bool continues, bool disable);
    void slotRefreshView();

    // (Public for the main window's and the tests' direct calls.)
    void slotProcess2DPickPoint(P2D point2D);
    void slotPoiPositionChanged();

private slots:
    void slotShowRoutingOptions(bool on);
    void slotShowRoutingOptions_Menu();
    void slotProgressCanceled();
    void slotNameSelected();
    void slotZoomOnPath();
    void slotDeletingPath(Path* p);
    void slotUndoOccured(LCGUID g);

protected:
    void customEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void releaseButtons();
    void makeOptions();

    WinRoutingItems* items_ = nullptr;
    QProgressDialog* progressDialog_ = nullptr;
    int maxProgress_ = 0;
    QScrollArea* scrollArea_ = nullptr;
    QMenu* contextMenu_ = nullptr;
    bool ready_ = false;
    WinRoutingOptions* options_ = nullptr;
    int insertIndex_ = 0;
    bool continuousPicking_ = false;
    bool pickActive_ = false;
    quint64 dragToken_ = 0;
};
