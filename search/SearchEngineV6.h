#pragma once
// SearchEngineV6: the place search of the current generation. Requests from
// the GUI thread are queued and run one after the other on a worker thread
// over the search tables of the feature databases; the requester is told by
// a posted SearchEngineEventV6 and collects the result by calling the same
// entry point again with the request id (a call with id 0 queues, a call
// with another id only collects, once).
//
// Locks, always taken in this order: state (running id, abort), queue
// (queue, pending and cancelled sets, id counter), results (finished list).

#include <QEvent>
#include <QString>

#include "search/ReceiverGuard.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeindex>
#include <unordered_set>
#include <vector>

#include "features/TreeID.h"
#include "geometry/core/BBox2D.h"
#include "search/SearchCells.h"
#include "search/SearchRecords.h"
#include "search/SearchSideIndex.h"

class FeatureManager;
class QObject;
class SQLiteConnection;

// The request record; owned by the queue until the worker has run it.
struct SearchRequestV6 {
    int id = 0;
    int parentId = 0;
    QString text;
    QString text2;
    QString text3;
    int placeId = -1;
    int streetId = -1;
    bool restrict = false;
    BBox2D area;  // 2D-model coordinates
    int type = 0;  // 3..9
    QObject* receiver = nullptr;
    search::ReceiverGuard::Ticket receiverTicket;  // set by the engine
};

// "Search finished": posted to the request's receiver; carries only the
// request type and id.
class SearchEngineEventV6 : public QEvent {
public:
    static constexpr int EventType = QEvent::User + 105;
    SearchEngineEventV6(int requestType, int requestId);
    ~SearchEngineEventV6() override;
    int requestType() const { return requestType_; }
    int requestId() const { return requestId_; }

private:
    int requestType_;
    int requestId_;
};

class SearchEngineV6 {
public:
    enum RequestType {
        SearchCity = 3,
        SearchStreet = 4,
        SearchStreetInCity = 5,
        SearchPOI = 6,
        FastSearchCity = 7,
        FastSearchStreet = 8,
        FastSearchCityAndStreet = 9
    };

    // The engine of the program, over FeatureManager::instance().
    static SearchEngineV6* instance();
    // An engine of its own over a manager (tests).
    explicit SearchEngineV6(FeatureManager* features);
    virtual ~SearchEngineV6();
    SearchEngineV6(const SearchEngineV6&) = delete;
    SearchEngineV6& operator=(const SearchEngineV6&) = delete;

    // Starts the worker when the manager has an open database; without one
    // the queued requests are answered with empty results and their events.
    void start();
    // Asks the worker to leave its loop after the running request and waits.
    void stop();
    bool isRunning() const { return !ended_.load(); }
    // The id of the request whose statement runs now; 0 when none.
    int runningId() const { return runningId_.load(); }

    // --- Entry points (GUI thread) ------------------------------------------
    bool searchCity(unsigned* requestId, const QString& placeText, int placeId, bool restrict, BBox2D area,
                    SearchResultListV6** out, QObject* receiver);
    bool searchStreet(unsigned* requestId, const QString& streetText, int streetId, bool restrict, BBox2D area,
                      StreetSearchResult** out, QObject* receiver);
    bool searchStreetInCity(unsigned* requestId, const QString& placeText, const QString& streetText, int placeId,
                            int streetId, bool restrict, BBox2D area, StreetSearchResult** out, QObject* receiver);
    bool searchPOI(unsigned* requestId, const QString& placeText, int placeId, const QString& poiName,
                   const QString& subtypeList, bool restrict, BBox2D area, PlaceSearchResult** out,
                   QObject* receiver);
    bool fastSearchCity(unsigned* requestId, const QString& placeText, FastPlaceResultList** out, QObject* receiver);
    bool fastSearchStreet(unsigned* requestId, const QString& streetText, int placeId, FastStreetResultList** out,
                          QObject* receiver);
    bool fastSearchCityAndStreet(unsigned* requestId, const QString& placeText, FastSearchResultList** out,
                                 QObject* receiver);

    // False when the request runs now (it is told to abort); true otherwise,
    // a finished result of that id being dropped.
    bool cancel(int requestId);
    bool isPending(int requestId);
    // Hands over the holder of a finished request of the holder's type.
    template <class Holder>
    bool takeResult(int requestId, Holder** out) {
        void* h = takeHolder(requestId, std::type_index(typeid(Holder)));
        if (!h) return false;
        *out = static_cast<Holder*>(h);
        return true;
    }
    int enqueue(SearchRequestV6* request);

    // The side index of the fast searches: built on the worker when it
    // starts (or by the first fast search run without a worker), from a
    // read-only connection of its own; its build time and size are logged.
    // Off, the fast searches run their statements (comparisons, tests).
    void setSideIndexEnabled(bool on) { sideIndexEnabled_.store(on); }
    // The line that reported the last build ("" before one).
    std::string sideIndexReport() const;
    // Builds the index now when it is enabled and not built yet (worker).
    const search::SideIndex* ensureSideIndex();

    // Diagnostic lines of both engines (routine names, statements, rows,
    // queue counts) through the feature diagnostics; off unless switched on.
    static void setDiagnostics(bool on);

    // --- Text splitters (GUI thread and worker) ---------------------------
    // A leading postcode (or postcode prefix, or digits with trailing "X"
    // wildcards) and the place name after it. True when a postcode part was
    // found; from/to are the postcode range. False keeps from, to and the
    // postcode part and gives the whole text as the name.
    static bool parsePlaceText(const QString& text, int& from, int& to, QString& name, QString& postcodePart);
    // "place, street number": true when the text holds a comma.
    static bool parseAddressText(const QString& text, bool& hasPostcode, int& from, int& to, QString& placePart,
                                 QString& postcodePart, bool& hasHouseNumber, QString& streetPart,
                                 int& houseNumber);
    // The street and the house number that ends it; true when a number >= 1
    // was found.
    static bool parseStreetText(const QString& text, QString& street, int& houseNumber);

    // The postcode length of the current product (PLZLEN, 5 by default).
    static int postcodeLength();
    // Overrides the postcode length for the splitters; 0 restores the
    // product's value.
    static void setPostcodeLengthOverride(int length);

    // --- Statement routines (worker) ----------------------------------------
    // Each gives whether it succeeded, the holder it made and whether the
    // receiver is to be told.
    using HolderPtr = std::unique_ptr<void, void (*)(void*)>;
    struct Outcome {
        bool ok = false;
        bool tell = false;
        HolderPtr holder{nullptr, nullptr};
        std::type_index holderType = std::type_index(typeid(void));
    };
    Outcome doSearchCity(const SearchRequestV6& r);
    Outcome doSearchStreet(const SearchRequestV6& r);
    Outcome doSearchStreetInCity(const SearchRequestV6& r);
    Outcome doSearchPOI(const SearchRequestV6& r);
    Outcome doFastSearchCity(const SearchRequestV6& r);
    Outcome doFastSearchStreet(const SearchRequestV6& r);
    Outcome doFastSearchCityAndStreet(const SearchRequestV6& r);

private:
    struct FinishedRequestV6 {
        int id = 0;
        int type = 0;
        HolderPtr holder{nullptr, nullptr};
        std::type_index holderType = std::type_index(typeid(void));
        search::ReceiverGuard::Ticket receiverTicket;
    };

    void run();
    Outcome runRequest(const SearchRequestV6& r);
    bool queueOrCollect(unsigned* requestId, std::unique_ptr<SearchRequestV6> request);
    void* takeHolder(int requestId, std::type_index type);
    // Stores an empty holder of the request's type and posts its event.
    void answerEmpty(const SearchRequestV6& r);
    void finish(const SearchRequestV6& r, Outcome outcome);
    SQLiteConnection* openConnection() const;
    std::string secondDatabaseFile() const;
    // The cells of the default level covering a box in 2D-model coordinates.
    search::CellRect areaCells(const BBox2D& area) const;
    // The street search, in places when inPlaces (the place text first).
    Outcome searchAddresses(const SearchRequestV6& r, bool inPlaces);
    bool aborted() const { return abort_.load(); }

    FeatureManager* features_;
    search::ReceiverGuard receivers_;
    std::mutex queueMutex_;
    // Told of every queued request and of the stop (under queueMutex_).
    std::condition_variable queueChanged_;
    std::mutex resultsMutex_;
    std::mutex stateMutex_;
    std::thread thread_;
    std::atomic<bool> ended_{true};
    std::atomic<bool> stop_{false};
    std::atomic<int> runningId_{0};
    std::atomic<bool> abort_{false};
    int nextId_ = 1;
    std::deque<std::unique_ptr<SearchRequestV6>> queue_;
    std::unordered_set<int> pending_;
    std::unordered_set<int> cancelled_;
    std::vector<FinishedRequestV6> finished_;
    std::unique_ptr<search::SideIndex> sideIndex_;
    bool sideIndexTried_ = false;
    // The place-search database file, taken when the worker starts.
    std::string sideIndexFile_;
    std::atomic<bool> sideIndexEnabled_{true};
    mutable std::mutex reportMutex_;
    std::string sideIndexReport_;
    // Translated category names by subtype, read when the worker starts.
    std::map<int, QString> categoryNames_;
};

namespace search {

// Whether the diagnostic lines of both engines are on
// (SearchEngineV6::setDiagnostics), and one such line, written through the
// feature diagnostics when they are.
bool diagnosticsOn();
void diagnose(const std::string& text);

// Registers "glidora_lower" on the connection: Latin-1 lower case of a
// text's bytes (A-Z and 0xC0-0xDE except 0xD7), deterministic. Returns false
// when the connection has no handle.
bool registerLatin1Lower(SQLiteConnection* connection);

// The feature manager's service hooks: the engines start when the database
// opened and stop before it closes.
void installServiceHooks(FeatureManager* features);

}  // namespace search
