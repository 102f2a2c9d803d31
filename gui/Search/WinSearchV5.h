#pragma once
// The search panel of the current search generation: places and addresses
// (page "Adresse", with the search-as-you-type popup), points of interest by
// category and name ("POIs") and coordinates ("Koordinaten"). Requests go to
// SearchEngineV6, whose worker answers with a posted event; the panel
// collects the result in customEvent. Without a search database the address
// page asks the online geocoding service instead and the POI page is off.

#include "ui_GUI_SearchV5.h"

#include "gui/Search/SearchPanelSupport.h"
#include "gui/Search/SearchResultModel.h"
#include "gui/Search/WinFastSearchPopup.h"
#include "render/streets/StreetShape.h"

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <vector>

class LCEvent;
class LCLocation;
class QMenu;
class QTreeWidget;

class WinSearchV5 : public QWidget, public Ui_GUI_SearchV5 {
    Q_OBJECT
public:
    struct OnlineResult {
        double longitude = 0.0;
        double latitude = 0.0;
        QString address;
    };
    // The longest an online address search waits for its answer, and the
    // most answers it lists.
    static constexpr int OnlineTimeoutMs = 30000;
    static constexpr int MaxOnlineResults = 100;

    explicit WinSearchV5(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    // The answers of the geocoding service as listed: at most
    // MaxOnlineResults, positions that are not finite or outside the
    // globe left out.
    static std::vector<OnlineResult> onlineResultsOf(const std::vector<LCLocation>& locations);
    ~WinSearchV5() override;

    WinFastSearchPopup* popup() const { return popup_.get(); }
    QMenu* contextMenu() const { return contextMenu_; }
    unsigned requestId() const { return requestId_; }
    bool isSearching() const { return searching_; }
    int placeId() const { return placeId_; }
    int streetId() const { return streetId_; }
    const std::vector<OnlineResult>& onlineResults() const { return onlineResults_; }
    static bool isOnlineSearchRunning() { return onlineRunning_.load(std::memory_order_acquire); }
    // Tests shorten the online wait.
    static void setOnlineTimeout(int ms) { onlineTimeoutMs_ = ms; }
    QTreeWidget* categoryTree() const { return categoryTree_; }
    const searchpanel::History& history() const { return history_; }
    // The rows of the result list (lvSearchResult's model).
    SearchResultModel* resultModel() const { return resultModel_; }
    // The display name of a row (remembered results, view labels, text
    // points); empty for a message row or none.
    QString displayName(const SearchResultRow* row) const;

    void showPosition(double lon, double lat, const QString& name);
    void createTextPoint(double lon, double lat, const QString& name);
    void createLine(const StreetShape& shape, const QString& name);
    void addLastResult(int kind, int id, int houseNumber, const QString& name, double lon, double lat);

public slots:
    void slotLastResultsActivated(int index);
    void slotSearchCity();
    void slotShowResult();
    void slotShowSelection();
    void slotResultDoubleClicked(const QModelIndex& index);
    void slotSearchHouse();
    void slotShowCoord();
    void slotPageChanged(int index);
    void slotShowMarker(bool on);
    void refreshResultList();
    void slotSwitchProduct();
    void slotStreetNameChanged(const QString& text);
    void slotCityNameChanged(const QString& text);
    void slotPOISearchCityChanged(const QString& text);
    void slotPOICatCurrentIndexChanged(int index);

protected slots:
    void slotCreatePOI();
    void slotCreatePath();
    void slotSetRouteStart();
    void slotSetRouteEnd();
    void slotSetRouteBetween();
    void slotFocusChanged(QWidget* old, QWidget* now);

signals:
    void sigNeedRefreshRoutingItems();

protected:
    void customEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    static bool isOffline();
    void applyAvailability();
    // Takes the popup's highlighted entry into its line edit; true when the
    // popup was open (no search starts then).
    bool takePopupChoice();
    // Moves the map to a street or place taken from the popup (the street's
    // drawn pieces, the place's extent) at a scale with street names, and
    // marks it as the search mark.
    void showPopupChoice(bool street, int id, const QString& name);
    // A street (by its name) marked and shown whole: its pieces that lie
    // together nearest a point (grid coordinates), or nearest the 2D view's
    // centre without one; false when the feature data has none.
    bool showStreet(const QString& street, const P2D* nearGrid, const QString& label);
    // A place of the search database (its row id) marked at its position
    // and shown with its area; false when the row is unknown.
    bool showPlace(int id, const QString& name);
    // A result row shown: a street row's street, a place row's place, else
    // its position.
    void showRow(const SearchResultRow* row, const QString& name);
    // The controls a full search disabled, enabled again; the button reads
    // "Suchen".
    void endSearching(bool addressPage);
    void cancelSearch(bool addressPage);
    void startFastSearch(WinFastSearchLineEdit* owner, const QString& text);
    void showFastAnswer(WinFastSearchLineEdit* owner, QWidget* page);
    void showMessageRow(const QString& text);
    // The list emptied, its selection first (the marks go with it).
    void clearList();
    // The list showing these rows under these headers, in their order.
    void showRows(const QStringList& headers, SearchResultRows rows);
    // A text of a row of the list.
    QString text(const SearchResultRow* row, int column) const { return resultModel_->text(*row, column); }
    // The row of a view index, null for a message row or none.
    const SearchResultRow* resultRow(const QModelIndex& index) const;
    // The selected rows that stand for a position, in the order the
    // selection holds them.
    std::vector<const SearchResultRow*> selectedRows() const;
    // Fetches and shows a finished request of the type; false when the
    // engine has no result of that id.
    bool collect(int type, unsigned id);
    // Shows rows of a finished search with their count, sorted by the
    // first column.
    void finishList(const QStringList& headers, SearchResultRows rows, int count);
    // Whether the popup under the line edit would leave the screen.
    bool opensUpwards(const QWidget* owner) const;
    void searchAddressOnline();
    // The service's answers, on its worker thread: they reach the GUI
    // thread by a queued call.
    void onGeoCodeFinished(LCEvent& event, unsigned request);
    void onGeoCodeFailed(LCEvent& event, unsigned request);
    // The online wait ended: the answer taken when it belongs to the
    // request still waited for.
    void endOnlineWait(unsigned request, std::vector<OnlineResult> results);
    void abandonOnlineSearch();
    void fillPOICategories();
    QString selectedPOICategories() const;
    void markRow(const SearchResultRow* row);
    void clearMarks();
    void routePoint(searchpanel::RoutePoint which);

    unsigned requestId_ = 0;
    bool searching_ = false;
    // The full search's request type of the page that started it.
    bool addressSearch_ = false;
    int fullType_ = 0;
    searchpanel::History history_;
    std::vector<OnlineResult> onlineResults_;
    QMenu* contextMenu_ = nullptr;
    SearchResultModel* resultModel_ = nullptr;
    std::unique_ptr<WinFastSearchPopup> popup_;
    bool accepting_ = false;
    int placeId_ = -1;
    int streetId_ = -1;
    WinFastSearchLineEdit* popupOwner_ = nullptr;
    // Owned by the category combo box, whose drop-down view it is.
    QTreeWidget* categoryTree_ = nullptr;
    // The online request waited for (0: none) and its wait.
    unsigned onlineRequest_ = 0;
    unsigned onlineCounter_ = 0;
    QPointer<QObject> onlineWait_;

    static std::atomic<bool> onlineRunning_;
    static int onlineTimeoutMs_;
};
