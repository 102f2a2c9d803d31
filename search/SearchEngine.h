#pragma once
// SearchEngine: the older place search and the single-record detail
// lookups (a POI's details for the 2D map's hover information). Requests are
// queued (at most 500, the oldest dropped) and run on one worker thread;
// finished results wait in a cache (trimmed to 500 after each collection)
// until their requester collects them by calling the same operation again
// with the request id. Searches post a SearchEngineEvent when they end;
// without a database they are answered at once with an empty result.

#include <QEvent>

#include "search/ReceiverGuard.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <vector>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "features/TreeID.h"
#include "search/SearchAreaIndex.h"
#include "search/SearchCells.h"
#include "search/SearchRecords.h"

class FeatureHighwayData;
class FeatureManager;
class FeaturePOIData;
class FeatureSimpleStreetData;
class QObject;
class SQLPreparedCommand;
class SQLiteConnection;

class SearchEngineEvent : public QEvent {
public:
    static constexpr int EventType = QEvent::User + 101;
    SearchEngineEvent(int kind, int requestId);
    ~SearchEngineEvent() override;
    int kind() const { return kind_; }
    int requestId() const { return requestId_; }

private:
    int kind_;
    int requestId_;
};

struct SearchRequest {
    int id = 0;
    int featureId = 0;
    char placeText[255] = {};
    char streetText[255] = {};
    char houseNumber[10] = {};
    std::unique_ptr<SearchParameters> parameters;
    int kind = 0;
    QObject* receiver = nullptr;
    search::ReceiverGuard::Ticket receiverTicket;  // set by the engine
};

class SearchEngine {
public:
    enum Kind { PoiDetails = 0, StreetDetails = 1, HighwayDetails = 2, SearchPlace = 3, SearchStreet = 4 };
    static constexpr int QueueLimit = 500;
    static constexpr int CacheLimit = 500;

    static SearchEngine* instance();
    explicit SearchEngine(FeatureManager* features);
    virtual ~SearchEngine();
    SearchEngine(const SearchEngine&) = delete;
    SearchEngine& operator=(const SearchEngine&) = delete;

    // With the feature database opened: prepares the lookups, starts the worker.
    void open();
    // Before the database closes: empties queue and cache, stops the worker.
    // Searches still queued are answered with an empty result and their event.
    void close();
    bool isRunning() const { return !workerStopped_.load(); }

    bool poiDetails(int& requestId, int featureId, FeaturePOIData*& out);
    bool streetDetails(int& requestId, int streetId, FeatureSimpleStreetData*& out);
    bool highwayDetails(int& requestId, int id, FeatureHighwayData*& out);
    // Texts are Latin-1; the parameters (may be null) pass to the engine.
    bool searchPlace(int& requestId, const char* placeText, SearchParameters* parameters, PlaceSearchResult** out,
                     QObject* receiver);
    bool searchStreet(int& requestId, const char* placeText, const char* streetText, const char* houseNumber,
                      SearchParameters* parameters, StreetSearchResult** out, QObject* receiver);

    // Asks the running search with that id to stop.
    void cancel(int requestId);
    bool isPending(int requestId);
    int request(int featureId, int kind);
    int enqueue(SearchRequest* request);
    // Empties queue and cache; while synchronous the worker takes no requests
    // and the request operations run on the caller's thread.
    void reset(bool synchronous);
    int queuedCount();
    int cachedCount();
    int runningId() const { return runningId_.load(); }

    // The place text split into a name and a postcode range (low, high);
    // true when a postcode range applies.
    static bool splitPlaceText(const std::string& text, const SearchParameters* parameters, int postcodeLength,
                               std::string& name, int& low, int& high);
    // The cells of the default level over a geographic box.
    search::CellRect cellList(const BBox2D& geoBox) const;

    // The side index of the name and postcode searches: built on the worker
    // when it starts (or by the first search without a worker), again after
    // every open. Off: the statements answer everything.
    void setSideIndexEnabled(bool on) { areaIndexEnabled_.store(on); }
    // What the last build said (rows, size, time), empty before it.
    std::string sideIndexReport() const;
    const search::AreaSideIndex* ensureSideIndex();

private:
    struct Node {
        int id = 0;
        int kind = 0;
        void* result = nullptr;
    };
    struct Outcome {
        bool produced = false;
        bool tell = false;
        void* result = nullptr;
    };

    struct Dropped {
        int id = 0;
        int kind = 0;
        QObject* receiver = nullptr;
        search::ReceiverGuard::Ticket receiverTicket;
    };

    void run();
    // Stores an empty search result under the id and posts its event.
    void answerEmpty(int requestId, int kind, QObject* receiver, const search::ReceiverGuard::Ticket& ticket);
    bool takeResult(int requestId, int kind, void*& out);
    bool takeCached(int requestId, int kind, void*& out);
    // The diagnostic line of the queue and cache counts.
    void sayCounts();
    static void freeResult(int kind, void* result);
    bool poll(int& requestId, int kind, void** out, bool collectOnly, const std::function<SearchRequest*()>& make);
    // Synchronous mode: a lookup or a search runs on the caller's thread; a
    // search's result is held until a call with an out pointer takes it.
    bool runSynchronous(int kind, void** out, const std::function<SearchRequest*()>& make);
    Outcome execute(const SearchRequest& r);
    // Sets the stop flag and wakes the worker.
    void requestStop();
    Outcome doPoiDetails(const SearchRequest& r);
    Outcome doStreetDetails(const SearchRequest& r);
    Outcome doSearchPlace(const SearchRequest& r);
    Outcome doSearchStreet(const SearchRequest& r);
    SQLiteConnection* openConnection() const;
    std::string mainDatabaseFile() const;

    FeatureManager* features_;
    std::mutex queueMutex_, cacheMutex_, runningMutex_, workerMutex_;
    // Told of every queued request and of the stop (under queueMutex_).
    std::condition_variable queueChanged_;
    std::unique_ptr<SQLPreparedCommand> poiStatement_, poiStatementSecond_, streetStatement_;
    std::atomic<bool> synchronous_{false};
    std::atomic<bool> workerStopped_{true};
    std::atomic<bool> stopRequested_{false};
    std::atomic<int> runningId_{0};
    std::atomic<int> runningKind_{-1};
    PlaceSearchResult* runningPlace_ = nullptr;
    StreetSearchResult* runningStreet_ = nullptr;
    std::atomic<bool> abort_{false};
    int nextId_ = 1;
    std::deque<std::unique_ptr<SearchRequest>> queue_;
    std::deque<Node> cache_;
    // Searches dropped from the queue by reset, answered at the end of close.
    std::vector<Dropped> dropped_;
    search::ReceiverGuard receivers_;
    // The one result of a search run in synchronous mode (GUI thread only).
    void* syncResult_ = nullptr;
    int syncKind_ = -1;
    std::map<int, QString> categoryNames_;
    std::thread thread_;
    std::mutex areaIndexMutex_;
    std::unique_ptr<search::AreaSideIndex> areaIndex_;
    bool areaIndexTried_ = false;
    std::string areaIndexFile_;
    std::atomic<bool> areaIndexEnabled_{true};
    mutable std::mutex reportMutex_;
    std::string areaIndexReport_;
};
