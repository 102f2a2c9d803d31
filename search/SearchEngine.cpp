/*
 * Answers record lookups and place and street searches for callers that ask again until the result
 * is there. poll turns a first call into a request, enqueue hands it to the worker in run, execute
 * produces the result, and a later poll with the same id takes it out of the cache. In synchronous
 * mode runSynchronous does the work on the caller's thread instead. Separate mutexes guard the
 * queue, the cache, the running request and the worker's turn to execute. open starts the worker,
 * and close has to finish before the database goes away.
 */
#include "search/SearchEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>

#include "coords/CoordManager.h"
#include "features/Feature.h"
#include "features/FeatureLog.h"
#include "features/FeatureManager.h"
#include "features/FeaturePOIData.h"
#include "search/SearchEngineV6.h"
#include "UtilsLib/SQLiteConnection.h"

SearchEngineEvent::SearchEngineEvent(int kind, int requestId)
    : QEvent(QEvent::User), kind_(kind), requestId_(requestId) {
    // Replaces the QEvent::User given to the base class, so that type() reports EventType and
    // receivers can tell this event from other user events.
    t = static_cast<QEvent::Type>(EventType);
}

SearchEngineEvent::~SearchEngineEvent() = default;

SearchEngine* SearchEngine::instance() {
    // Only the pointer is static, so leaving the program does not by itself run the destructor;
    // open and close bound the worker's life.
    static SearchEngine* engine = new SearchEngine(FeatureManager::instance());
    return engine;
}

SearchEngine::SearchEngine(FeatureManager* features) : features_(features) {}

SearchEngine::~SearchEngine() {
    requestStop();
    // Destroying a joinable std::thread terminates the program, and the worker uses the members,
    // so it has to end before they go.
    if (thread_.joinable()) thread_.join();
    reset(false);
}

SQLiteConnection* SearchEngine::openConnection() const {
    SQLiteConnection* c = features_ ? features_->connection() : nullptr;
    return c && c->isOpen() ? c : nullptr;
}

void SearchEngine::open() {
    SQLiteConnection* db = openConnection();
    // A second call while the worker runs changes nothing, so the statements are not replaced
    // under it.
    if (!db || !workerStopped_.load()) return;
    // The order of these columns is a contract with doPoiDetails, which reads them by index from 0
    // (FeatureID) to 13 (Y).
    const std::string columns =
        "SELECT FeatureID, Name, POISubType, StreetName, StreetNum, StreetSide, VanityCity, ActualAddress, Phone, "
        "Zusatz1, Zusatz2, Population, X, Y FROM ";
    poiStatement_.reset(db->prepare((columns + "FeaturePOI WHERE FeatureID = ?").c_str()));
    if (features_->hasSecondSchema())
        poiStatementSecond_.reset(
            db->prepare((columns + features_->secondSchemaName() + ".FeaturePOI AS t WHERE (FeatureID = ?)").c_str()));
    search::registerCellTest(db);
    streetStatement_.reset(db->prepare(
        "SELECT s.ID, n.Name, s.Flags, s.Flags2 FROM FeatureStreet s JOIN StreetNames n ON n.NameID = s.NameID "
        "WHERE s.ID = ?"));
    // emplace keeps the first entry, so a subtype listed under two categories keeps the name met
    // first.
    categoryNames_.clear();
    for (const POICategory& top : features_->poiCategories().categories)
        for (const POICategory& sub : top.children)
            categoryNames_.emplace(sub.subType,
                                   QCoreApplication::translate("POI List", sub.name.toUtf8().constData()));
    // A worker that has left run is still joinable, and assigning to a joinable std::thread would
    // terminate the program.
    if (thread_.joinable()) thread_.join();
    {
        std::lock_guard<std::mutex> lock(areaIndexMutex_);
        areaIndex_.reset();
        areaIndexTried_ = false;
        areaIndexFile_ = mainDatabaseFile();
    }
    {
        // The report speaks of the index the new worker builds.
        std::lock_guard<std::mutex> said(reportMutex_);
        areaIndexReport_.clear();
    }
    // Set before the thread starts, because run sets it back to true at its end; the other order
    // could overwrite that.
    workerStopped_.store(false);
    thread_ = std::thread([this] { run(); });
}

std::string SearchEngine::mainDatabaseFile() const {
    SQLiteConnection* db = openConnection();
    if (!db) return {};
    std::lock_guard<std::recursive_mutex> lock(db->mutex());
    // SQLite gives null or an empty name for a database without a file. Both come back as an empty
    // string, which ensureSideIndex treats as no database.
    const char* name = db->handle() ? sqlite3_db_filename(db->handle(), "main") : nullptr;
    return name ? name : "";
}

std::string SearchEngine::sideIndexReport() const {
    // Has its own mutex because areaIndexMutex_ is held for the whole build; a reader of the
    // report does not wait for that.
    std::lock_guard<std::mutex> lock(reportMutex_);
    return areaIndexReport_;
}

// Builds the index on first use and returns the same one afterwards. A caller arriving during a
// build waits on the mutex and shares its outcome. The engine keeps ownership, and the next open
// discards the index, so the pointer must not be kept beyond that.
const search::AreaSideIndex* SearchEngine::ensureSideIndex() {
    if (!areaIndexEnabled_.load()) return nullptr;
    std::lock_guard<std::mutex> lock(areaIndexMutex_);
    if (areaIndexTried_) return areaIndex_.get();
    // Without a preceding open no file name has been stored yet.
    if (areaIndexFile_.empty()) areaIndexFile_ = mainDatabaseFile();
    std::string report;
    if (areaIndexFile_.empty()) {
        report = "area index: no feature database";
    } else {
        areaIndex_ = search::AreaSideIndex::build(areaIndexFile_, &stopRequested_, &report);
        // Cut short by a stop: the next start builds it again.
        if (!areaIndex_ && stopRequested_.load()) return nullptr;
    }
    // Also set when no index came out, so that a failed build is not repeated by each search; null
    // is then the lasting answer until open clears the flag.
    areaIndexTried_ = true;
    search::diagnose(report + "\n");
    std::lock_guard<std::mutex> said(reportMutex_);
    areaIndexReport_ = report;
    return areaIndex_.get();
}

void SearchEngine::requestStop() {
    {
        // Under the queue's lock, so that a worker about to wait sees it.
        std::lock_guard<std::mutex> lock(queueMutex_);
        stopRequested_.store(true);
    }
    queueChanged_.notify_all();
}

void SearchEngine::close() {
    // The order matters. The first reset empties the queue and turns on synchronous mode, so the
    // worker takes nothing more. The statements go only after the join, since the worker executes
    // them. The second reset clears what arrived in between and returns to queued mode.
    reset(true);
    requestStop();
    if (thread_.joinable()) thread_.join();
    // Left set, it would make the worker of the next open leave its loop at once.
    stopRequested_.store(false);
    poiStatement_.reset();
    poiStatementSecond_.reset();
    streetStatement_.reset();
    reset(false);
    // Searches that were still queued are answered empty, so that no
    // requester waits for an event that would never come.
    std::vector<Dropped> dropped;
    // Answered only after the last reset, which would otherwise free the empty results again along
    // with the cache.
    dropped.swap(dropped_);
    for (const Dropped& d : dropped) answerEmpty(d.id, d.kind, d.receiver, d.receiverTicket);
}

// Results travel as void pointers, so the kind has to name the real type for delete. A kind
// outside the list, such as the initial syncKind_ of -1, frees nothing.
void SearchEngine::freeResult(int kind, void* result) {
    switch (kind) {
        case PoiDetails: delete static_cast<FeaturePOIData*>(result); break;
        case StreetDetails: delete static_cast<FeatureSimpleStreetData*>(result); break;
        case HighwayDetails: delete static_cast<FeatureHighwayData*>(result); break;
        case SearchPlace: delete static_cast<PlaceSearchResult*>(result); break;
        case SearchStreet: delete static_cast<StreetSearchResult*>(result); break;
        default: break;
    }
}

void SearchEngine::reset(bool synchronous) {
    // The worker holds this mutex while it takes and executes requests, so once it is acquired
    // here no request of the worker is in progress. Code that runs inside execute on the worker
    // must therefore not call reset: the mutex is not recursive.
    std::lock_guard<std::mutex> worker(workerMutex_);
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        synchronous_.store(synchronous);
        // Only searches are noted for an answer. A lookup's caller finds its id neither cached nor
        // pending on the next poll and queues the lookup again.
        for (const auto& r : queue_)
            if (r->kind == SearchPlace || r->kind == SearchStreet)
                dropped_.push_back({r->id, r->kind, r->receiver, r->receiverTicket});
        queue_.clear();
    }
    std::lock_guard<std::mutex> lock(cacheMutex_);
    for (Node& n : cache_) freeResult(n.kind, n.result);
    cache_.clear();
    freeResult(syncKind_, syncResult_);
    // Cleared so that a later reset or synchronous search does not free the same object twice.
    syncResult_ = nullptr;
}

int SearchEngine::queuedCount() {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return int(queue_.size());
}

int SearchEngine::cachedCount() {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    return int(cache_.size());
}

// Takes ownership of the request. Ids count up from 1, which leaves 0 free to mean that there is
// no request. With 500 already waiting, the new one pushes out the one at the front.
int SearchEngine::enqueue(SearchRequest* request) {
    int id = 0;
    request->receiverTicket = receivers_.watch(request->receiver);
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        request->id = nextId_++;
        // Copied while the lock is held: once it is released, the worker may execute and delete
        // the request before this method returns.
        id = request->id;
        queue_.emplace_back(request);
        while (queue_.size() > size_t(QueueLimit)) queue_.pop_front();  // the oldest goes
    }
    queueChanged_.notify_one();
    sayCounts();
    return id;
}

// Takes the queue and cache locks itself, so callers must hold neither.
void SearchEngine::sayCounts() {
    if (!search::diagnosticsOn()) return;
    // Each count under its own lock, never both at once.
    const int queued = queuedCount(), cached = cachedCount();
    search::diagnose("DatabaseMediator Caches: " + std::to_string(queued) + " requests; " +
                     std::to_string(cached) + " results\r");
}

int SearchEngine::request(int featureId, int kind) {
    auto* r = new SearchRequest;
    r->featureId = featureId;
    r->kind = kind;
    return enqueue(r);
}

// Looks in the queue first and at the running id second, the direction in which a request moves.
// The opposite order could miss one that changes place between the looks.
bool SearchEngine::isPending(int requestId) {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        for (const auto& r : queue_)
            if (r->id == requestId) return true;
    }
    std::lock_guard<std::mutex> lock(runningMutex_);
    // An idle worker has running id 0, so 0 must not count as a match.
    return requestId != 0 && runningId_.load() == requestId;
}

void SearchEngine::cancel(int requestId) {
    // The worker clears the running id under this mutex. While it is held, the matched search
    // cannot give way to the next one, so the abort flag cannot hit the wrong search. A request
    // still in the queue is not affected.
    std::lock_guard<std::mutex> lock(runningMutex_);
    // A search told before it registered its result stops as well.
    if (requestId != 0 && requestId == runningId_.load() &&
        (runningKind_.load() == SearchPlace || runningKind_.load() == SearchStreet))
        abort_.store(true);
}

// Separate from takeCached so that the cache lock is released before sayCounts takes it again.
bool SearchEngine::takeResult(int requestId, int kind, void*& out) {
    if (!takeCached(requestId, kind, out)) return false;
    sayCounts();
    return true;
}

bool SearchEngine::takeCached(int requestId, int kind, void*& out) {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        if (it->id != requestId) continue;
        if (it->kind != kind) return false;  // another operation's result stays
        // Ownership passes to the caller here; after the erase the engine no longer frees the
        // object.
        out = it->result;
        cache_.erase(it);
        // Trimming happens only on a successful collection, oldest first: with 503 results, taking
        // one leaves 502 and frees two more.
        while (cache_.size() > size_t(CacheLimit)) {
            freeResult(cache_.front().kind, cache_.front().result);
            cache_.pop_front();
        }
        return true;
    }
    return false;
}

// A lookup returns its result directly, possibly null with a return value of true. A search takes
// two calls: one without an out pointer runs it and holds the result, a later one with an out
// pointer collects it.
bool SearchEngine::runSynchronous(int kind, void** out, const std::function<SearchRequest*()>& make) {
    const bool search = kind == SearchPlace || kind == SearchStreet;
    if (search && out) {
        // Collects the held result, only into a holder of its own kind.
        if (!syncResult_ || syncKind_ != kind) return false;
        *out = syncResult_;
        syncResult_ = nullptr;
        return true;
    }
    std::unique_ptr<SearchRequest> r(make());
    abort_.store(false);
    Outcome o = execute(*r);
    {
        // The result is about to leave the engine or be held for collection, so the pointers to a
        // running search's result must not outlive this step.
        std::lock_guard<std::mutex> lock(runningMutex_);
        runningPlace_ = nullptr;
        runningStreet_ = nullptr;
    }
    void* result = o.produced ? o.result : nullptr;
    if (!search) {
        *out = result;
        return true;
    }
    // One search result is held at a time; an uncollected earlier one is freed under its own kind
    // before syncKind_ changes.
    freeResult(syncKind_, syncResult_);
    syncResult_ = result;
    syncKind_ = kind;
    if (result && o.tell && r->receiver)
        QCoreApplication::postEvent(r->receiver, new SearchEngineEvent(kind, 0), 10000);
    return true;
}

// True means that a result was delivered. A first call with id 0 queues a request, say 7, and
// returns false; calls with 7 return false while it waits or runs, then true once. The id is not
// set back, so a further call with 7 finds nothing and, unless collectOnly is set, queues a new
// request.
bool SearchEngine::poll(int& requestId, int kind, void** out, bool collectOnly,
                        const std::function<SearchRequest*()>& make) {
    if (synchronous_.load()) return runSynchronous(kind, out, make);
    if (requestId != 0 && out) {
        void* result = nullptr;
        if (takeResult(requestId, kind, result)) {
            *out = result;
            return true;
        }
    }
    if (requestId != 0 && isPending(requestId)) return false;
    // It may have finished between the two looks.
    if (requestId != 0 && out) {
        void* result = nullptr;
        if (takeResult(requestId, kind, result)) {
            *out = result;
            return true;
        }
    }
    if (collectOnly) return false;
    // Made only now, because make may move the caller's parameters into the request and so can be
    // called just once.
    std::unique_ptr<SearchRequest> request(make());
    if (!openConnection()) {
        // Nothing can run without a database: a search is answered at once
        // with an empty result and its event, a lookup is not queued.
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            request->id = nextId_++;
        }
        requestId = request->id;
        if (kind == SearchPlace || kind == SearchStreet)
            answerEmpty(request->id, kind, request->receiver, receivers_.watch(request->receiver));
        return false;
    }
    // The queue becomes the owner, and the caller's id changes to the new request's.
    requestId = enqueue(request.release());
    return false;
}

void SearchEngine::answerEmpty(int requestId, int kind, QObject* receiver,
                               const search::ReceiverGuard::Ticket& ticket) {
    void* result = nullptr;
    if (kind == SearchPlace)
        result = new PlaceSearchResult;
    else if (kind == SearchStreet)
        result = new StreetSearchResult;
    else
        return;
    {
        // Stored before the event is posted, so that a receiver reacting at once already finds the
        // result.
        std::lock_guard<std::mutex> lock(cacheMutex_);
        cache_.push_back({requestId, kind, result});
    }
    if (receiver) receivers_.post(ticket, receiver, new SearchEngineEvent(kind, requestId), 10000);
}

// On false, out is left untouched. On true the caller owns the record, which can be null in
// synchronous mode when nothing was found.
bool SearchEngine::poiDetails(int& requestId, int featureId, FeaturePOIData*& out) {
    void* r = nullptr;
    const bool got = poll(requestId, PoiDetails, &r, false, [&] {
        auto* q = new SearchRequest;
        q->featureId = featureId;
        q->kind = PoiDetails;
        return q;
    });
    if (got) out = static_cast<FeaturePOIData*>(r);
    return got;
}

bool SearchEngine::streetDetails(int& requestId, int streetId, FeatureSimpleStreetData*& out) {
    void* r = nullptr;
    const bool got = poll(requestId, StreetDetails, &r, false, [&] {
        auto* q = new SearchRequest;
        q->featureId = streetId;
        q->kind = StreetDetails;
        return q;
    });
    if (got) out = static_cast<FeatureSimpleStreetData*>(r);
    return got;
}

bool SearchEngine::highwayDetails(int& requestId, int id, FeatureHighwayData*& out) {
    void* r = nullptr;
    const bool got = poll(requestId, HighwayDetails, &r, false, [&] {
        auto* q = new SearchRequest;
        q->featureId = id;
        q->kind = HighwayDetails;
        return q;
    });
    if (got) out = static_cast<FeatureHighwayData*>(r);
    return got;
}

bool SearchEngine::searchPlace(int& requestId, const char* placeText, SearchParameters* parameters,
                               PlaceSearchResult** out, QObject* receiver) {
    // Owned from the first line, so the parameters are freed even when the call only collects or
    // finds the search pending. A caller must pass a new object each time and not use it
    // afterwards.
    std::unique_ptr<SearchParameters> owned(parameters);
    // A call without text and parameters can collect a result but never starts a search.
    const bool collectOnly = (!placeText || !*placeText) && !parameters;
    void* r = nullptr;
    // Without an out pointer poll does not look in the cache, so a finished result stays there for
    // a later call.
    const bool got = poll(requestId, SearchPlace, out ? &r : nullptr, collectOnly, [&] {
        auto* q = new SearchRequest;
        copyFixedText(q->placeText, sizeof q->placeText, placeText);
        q->parameters = std::move(owned);
        q->kind = SearchPlace;
        q->receiver = receiver;
        return q;
    });
    if (got && out) *out = static_cast<PlaceSearchResult*>(r);
    return got;
}

bool SearchEngine::searchStreet(int& requestId, const char* placeText, const char* streetText,
                                const char* houseNumber, SearchParameters* parameters, StreetSearchResult** out,
                                QObject* receiver) {
    std::unique_ptr<SearchParameters> owned(parameters);
    const bool collectOnly =
        (!placeText || !*placeText) && (!streetText || !*streetText) && (!houseNumber || !*houseNumber) && !parameters;
    void* r = nullptr;
    const bool got = poll(requestId, SearchStreet, out ? &r : nullptr, collectOnly, [&] {
        auto* q = new SearchRequest;
        copyFixedText(q->placeText, sizeof q->placeText, placeText);
        copyFixedText(q->streetText, sizeof q->streetText, streetText);
        copyFixedText(q->houseNumber, sizeof q->houseNumber, houseNumber);
        q->parameters = std::move(owned);
        q->kind = SearchStreet;
        q->receiver = receiver;
        return q;
    });
    if (got && out) *out = static_cast<StreetSearchResult*>(r);
    return got;
}

// Runs either on the worker under workerMutex_ or on the caller's thread in synchronous mode,
// which reset turns on only while holding that mutex. The two therefore do not use the shared
// prepared statements at the same time.
SearchEngine::Outcome SearchEngine::execute(const SearchRequest& r) {
    switch (r.kind) {
        case PoiDetails: return doPoiDetails(r);
        case StreetDetails: return doStreetDetails(r);
        case HighwayDetails:
            // No statement exists for highways: the lookup ends with an
            // empty record, so a poller is never left waiting.
            return {true, false, new FeatureHighwayData};
        case SearchPlace: return doSearchPlace(r);
        case SearchStreet: return doSearchStreet(r);
        default: return {};
    }
}

void SearchEngine::run() {
    // Comes before the first request is taken, so requests queued during the build wait for it.
    ensureSideIndex();
    while (!stopRequested_.load()) {
        {
            // Held while the queue is worked off and released before the wait below, so that reset
            // can get in while the worker is idle.
            std::lock_guard<std::mutex> worker(workerMutex_);
            while (!synchronous_.load()) {
                std::unique_ptr<SearchRequest> r;
                {
                    std::lock_guard<std::mutex> lock(queueMutex_);
                    if (queue_.empty()) break;
                    r = std::move(queue_.front());
                    queue_.pop_front();
                    // Marked as running before it leaves the queue's lock, so
                    // that a poller always finds it pending.
                    runningKind_.store(r->kind);
                    // Cleared before the id is published: a cancel that already sees the new id
                    // would otherwise have its flag wiped. The kind is stored earlier for the same
                    // reason, as cancel reads it after the id.
                    abort_.store(false);
                    runningId_.store(r->id);
                }
                Outcome o = execute(*r);
                // An outcome without a result leaves nothing in the cache, and the next poll of
                // that lookup queues it again.
                if (o.produced && o.result) {
                    // Cached before it stops running: never neither.
                    std::lock_guard<std::mutex> lock(cacheMutex_);
                    cache_.push_back({r->id, r->kind, o.result});
                }
                {
                    std::lock_guard<std::mutex> lock(runningMutex_);
                    runningId_.store(0);
                    runningPlace_ = nullptr;
                    runningStreet_ = nullptr;
                }
                if (o.produced && o.result && o.tell && r->receiver)
                    receivers_.post(r->receiverTicket, r->receiver, new SearchEngineEvent(r->kind, r->id), 10000);
                sayCounts();
            }
        }
        // An idle worker sleeps until a request or the stop comes; while
        // lookups run synchronously, queued requests wait for the reset.
        std::unique_lock<std::mutex> lock(queueMutex_);
        queueChanged_.wait(lock, [this] {
            return stopRequested_.load() || (!queue_.empty() && !synchronous_.load());
        });
    }
    // Comes last, since open takes it as leave to start another worker.
    workerStopped_.store(true);
}

// ------------------------------------------------------------------ lookups

namespace {

std::string textOf(SQLDataSet* rows, int column) {
    // Constructing a std::string from a null pointer is undefined, so a null text becomes an empty
    // string.
    const char* t = rows->getText(column);
    return t ? std::string(t) : std::string();
}

}  // namespace

// Asks the main schema first and lets a miss there fall through to the second. With emptyToo set,
// a miss in the second gives an empty record, so the caller gets an answer instead of asking again
// without end.
SearchEngine::Outcome SearchEngine::doPoiDetails(const SearchRequest& r) {
    auto lookup = [&](SQLPreparedCommand* s, bool emptyToo) -> FeaturePOIData* {
        if (!s) return nullptr;
        s->reset();
        s->bindInt(0, r.featureId);
        std::unique_ptr<SQLDataSet> rows(s->executeQuery());
        if (!rows) return nullptr;
        if (rows->isEof()) return emptyToo ? new FeaturePOIData : nullptr;
        auto* d = new FeaturePOIData;
        d->setFeatureId(rows->getInt(0));
        d->setName(textOf(rows.get(), 1));
        d->setPoiSubType(rows->getInt(2));
        d->setStreetName(textOf(rows.get(), 3));
        d->setHouseNumber(textOf(rows.get(), 4));
        const std::string side = textOf(rows.get(), 5);
        // Only the first letter counts: "L" gives 0, "R" gives 1, and other or empty text gives 2.
        d->setStreetSide(side.rfind('L', 0) == 0 ? 0 : side.rfind('R', 0) == 0 ? 1 : 2);
        d->setVanityCity(textOf(rows.get(), 6));
        d->setActualAddress(textOf(rows.get(), 7));
        d->setPhone(textOf(rows.get(), 8));
        d->setExtra1(textOf(rows.get(), 9));
        d->setExtra2(textOf(rows.get(), 10));
        d->setPopulation(rows->getInt(11));
        d->setPosition(rows->getDouble(12), rows->getDouble(13));
        return d;
    };
    if (FeaturePOIData* d = lookup(poiStatement_.get(), false)) return {true, false, d};
    if (features_->hasSecondSchema())
        if (FeaturePOIData* d = lookup(poiStatementSecond_.get(), true)) return {true, false, d};
    return {};
}

// Unlike a POI lookup without a second schema, a street that is not found still yields an empty
// record; only a missing statement or a failed query yields none.
SearchEngine::Outcome SearchEngine::doStreetDetails(const SearchRequest& r) {
    SQLPreparedCommand* s = streetStatement_.get();
    if (!s) return {};
    s->reset();
    s->bindInt(0, r.featureId);
    std::unique_ptr<SQLDataSet> rows(s->executeQuery());
    if (!rows) return {};
    auto* d = new FeatureSimpleStreetData;
    if (!rows->isEof()) {
        d->setId(rows->getInt(0));
        d->addName(textOf(rows.get(), 1).c_str());
        // Read as 64 bits and then narrowed, so a stored 2147483648, too large for a signed int,
        // arrives as 0x80000000.
        d->decodeFlags(std::uint32_t(rows->getInt64(2)), std::uint32_t(rows->getInt64(3)));
    }
    return {true, false, d};
}
