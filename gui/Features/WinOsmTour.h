#pragma once
// The page of the OpenStreetMap cycle and hiking routes: a tree of the
// routes by category, which can follow the area of the 2D view, and a search
// over the route names. Picking a route marks it on the 2D map; its context
// menu zooms onto it or turns it into lines of the project (every joined
// part, or only the longest chain of every connected part).

#include <QListWidgetItem>
#include <QObject>
#include <QTreeWidget>
#include <QWidget>

#include <memory>
#include <vector>

#include "features/OsmItem.h"
#include "geometry/core/BBox2D.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolBox;
class WinOsmTourData;

// Clicking the selected route again deselects it; the right button neither
// selects nor reaches the tree.
class DeselectableTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// One entry of the search result list.
class ListItem : public QListWidgetItem {
public:
    ListItem(OsmItem* route, const QIcon& icon, const QString& text)
        : QListWidgetItem(icon, text), route(route) {}
    OsmItem* route;
};

class WinOsmTourData : public QObject {
    Q_OBJECT
public:
    WinOsmTourData();
    ~WinOsmTourData() override;

    void setupUi(QWidget* parent);
    void loadTourData(QWidget* parent);
    void saveTourData();
    void createBiggest(const QString& name);
    // Every joined part of the marked route into lines named name; false
    // when there was no part.
    bool createLines(const QString& name);

    QCheckBox* regionCheck = nullptr;
    QLabel* treeInfo = nullptr;
    QLabel* searchInfo = nullptr;
    QToolBox* toolBox = nullptr;
    DeselectableTreeWidget* tree = nullptr;
    QLineEdit* searchEdit = nullptr;
    QListWidget* results = nullptr;
    OsmItem *cycleRoot = nullptr, *cycleLocal = nullptr, *cycleRegional = nullptr, *cycleSupra = nullptr;
    OsmItem *hikingRoot = nullptr, *hikingLocal = nullptr, *hikingRegional = nullptr, *hikingSupra = nullptr;
    std::vector<OsmItem*> routes;
    QWidget* parentWidget = nullptr;
    bool ready = false;
    bool lastRegionFilter = false;
    BBox2D lastRegion;

public slots:
    void slotInputChanged(const QString& text);
    void slotCurrentItemChanged(QListWidgetItem* current, QListWidgetItem* previous);
    void slotContextMenu(const QPoint& pos);
    void slotCreateLines();
    void slotZoomOnTour();
    void slotCreateBiggest();
    void slotCurrentTabChanged(int index);

private:
    OsmItem* currentListRoute() const;
};

class WinOsmTour : public QWidget {
    Q_OBJECT
public:
    explicit WinOsmTour(QWidget* parent = nullptr);
    ~WinOsmTour() override;

    // Every idle tick: the region filter follows the 2D view.
    void idleUpdate();
    // The idle update of every page (the program's idle port).
    static void idleUpdateAll();

    WinOsmTourData* data() const { return data_; }

public slots:
    void slotCurrentChanged();
    void slotContextMenu(const QPoint& pos);
    void slotCreateLines();
    void slotZoomOnTour();
    void slotCreateBiggest();

private:
    OsmItem* currentNode() const;
    WinOsmTourData* data_;
};

// The menu of a route (shared by the tree and the result list); receiver
// gets the three slots.
void showRouteMenu(QWidget* from, const QPoint& pos, QObject* receiver);
