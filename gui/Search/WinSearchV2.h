#pragma once
// The search panel of the older search generation: places and points of
// interest, exact addresses and coordinates through SearchEngine, with the
// restriction and category popups (WinSearchOptions, WinExtSearchWidget).
// Its choices live in the "SEARCH" element of the window settings.

#include "ui_GUI_SearchV2.h"

#include "UtilsLib/XML_File.h"
#include "gui/Search/SearchPanelSupport.h"
#include "search/SearchRecords.h"

#include <QTreeWidgetItem>
#include <QWidget>

class QMenu;
class WinExtSearchWidget;
class WinSearchOptions;

class TreeWidgetItemSearchResult : public QTreeWidgetItem {
public:
    enum Type { Place = 1, Poi = 2, Street = 3 };
    using QTreeWidgetItem::QTreeWidgetItem;
    ~TreeWidgetItemSearchResult() override;

    int type = 0;
    double x = 0.0;
    double y = 0.0;
    int id = 0;
    int houseNumber = -1;
};

class WinSearchV2 : public QWidget, public Ui_GUI_SearchV2 {
    Q_OBJECT
public:
    explicit WinSearchV2(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~WinSearchV2() override;

    void writeSettings(XML_File element) const;
    // False when EventDisplay is missing.
    bool readSettings(XML_File element);
    void showResultAt(double x, double y, const QString& label);
    void createTextPoint(double x, double y, const QString& label);
    void addLastResult(int type, int id, int houseNumber, double x, double y, const QString& label);
    // A new record of the popups' choices and the "Suchen in" kind; the
    // caller hands it to the engine or frees it.
    SearchParameters* buildSearchParameters() const;

    int requestId() const { return requestId_; }
    bool isBusy() const { return busy_; }
    WinSearchOptions* options() const { return options_; }
    WinExtSearchWidget* filterWidget() const { return filterWidget_; }
    QMenu* resultMenu() const { return resultMenu_; }
    const searchpanel::History& history() const { return history_; }
    // The label of a result row.
    static QString rowLabel(const QTreeWidgetItem* row);

signals:
    void sigNeedRefreshRoutingItems();

public slots:
    void slotLastResultsActivated(int index);
    void slotSearchCity();
    void slotShowResult();
    void slotResultDoubleClicked(QTreeWidgetItem* row, int column);
    void slotSearchHouse();
    void slotShowCoord();
    void slotPageChanged(int index);
    void slotShowMarker(bool on);
    void refreshResultList();
    void slotExtShowSearchOptions(bool on);
    void slotShowSearchOptions(bool on);
    void slotSwitchProduct();

private slots:
    void slotCreatePOI();
    void slotSetRouteStart();
    void slotSetRouteEnd();
    void slotSetRouteBetween();

protected:
    void customEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void setPlaceControls(bool on);
    void setStreetControls(bool on);
    // Collects the finished search of the page; false when there is none.
    bool collect();
    void showMessage(const QString& text);
    void routePoint(searchpanel::RoutePoint which);
    // The place texts as the older engine takes them: "ß" as "SS", upper
    // case, Latin-1.
    static QByteArray engineText(const QString& text);

    searchpanel::History history_;
    int requestId_ = 0;
    bool busy_ = false;
    // The page that started the running search (0 places, 1 streets).
    int searchPage_ = 0;
    WinSearchOptions* options_ = nullptr;
    WinExtSearchWidget* filterWidget_ = nullptr;
    QMenu* resultMenu_ = nullptr;
    QAction* actionTextPoint_ = nullptr;
    QAction* actionStart_ = nullptr;
    QAction* actionVia_ = nullptr;
    QAction* actionEnd_ = nullptr;
};
