/*
 * Runs place searches in the background. An entry point called with id 0 fills a request and
 * passes it through queueOrCollect and enqueue to the queue, where run() takes it, calls the
 * routine for its type and gives the outcome to finish(). That stores the holder in finished_ and
 * posts an event, and a later call with the id takes the holder out. An id stays in pending_ from
 * queueing until its request is finished or skipped as cancelled. start() and stop() bracket the
 * time in which the worker may use the database connection, and requests still queued at a stop
 * wait for the next start().
 */
#include "search/SearchEngineV6.h"

#include <QCoreApplication>
#include <QObject>

#include <sqlite3.h>


#include "features/FeatureLog.h"
#include "features/FeatureManager.h"
#include "search/SearchEngine.h"
#include "UtilsLib/Latin1Text.h"
#include "UtilsLib/SQLiteConnection.h"

SearchEngineEventV6::SearchEngineEventV6(int requestType, int requestId)
    : QEvent(QEvent::User), requestType_(requestType), requestId_(requestId) {
    // The base is built with QEvent::User and the type is overwritten here, so type() gives User +
    // 105, which is 1105, and receivers can tell this event from other user events.
    t = static_cast<QEvent::Type>(EventType);
}

SearchEngineEventV6::~SearchEngineEventV6() = default;

namespace {

// A void pointer can't be deleted with the right destructor. Each instance of this template
// remembers the holder's real type and serves as the deleter of a HolderPtr.
template <class Holder>
void deleteHolder(void* p) {
    delete static_cast<Holder*>(p);
}

// Gives a successful outcome whose holder exists but has no content, so finish() stores it and
// posts the event. A default Outcome has no holder and would leave the requester without an
// answer.
template <class Holder>
SearchEngineV6::Outcome emptyOutcome() {
    SearchEngineV6::Outcome o;
    o.ok = true;
    o.tell = true;
    o.holder = SearchEngineV6::HolderPtr(new Holder, &deleteHolder<Holder>);
    o.holderType = std::type_index(typeid(Holder));
    return o;
}

// The holder types must match the out parameters of the entry points, because takeHolder compares
// them. Type 5 (SearchStreetInCity) therefore gives a StreetSearchResult, as type 4 does. An
// unknown type gives a default Outcome, for which finish() just forgets the id.
SearchEngineV6::Outcome emptyOutcomeOf(int type) {
    switch (type) {
        case SearchEngineV6::SearchCity: return emptyOutcome<SearchResultListV6>();
        case SearchEngineV6::SearchStreet:
        case SearchEngineV6::SearchStreetInCity: return emptyOutcome<StreetSearchResult>();
        case SearchEngineV6::SearchPOI: return emptyOutcome<PlaceSearchResult>();
        case SearchEngineV6::FastSearchCity: return emptyOutcome<FastPlaceResultList>();
        case SearchEngineV6::FastSearchStreet: return emptyOutcome<FastStreetResultList>();
        case SearchEngineV6::FastSearchCityAndStreet: return emptyOutcome<FastSearchResultList>();
        default: return {};
    }
}

void latin1Lower(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // The text is fetched before its length: fetching may convert the value, and the byte count
    // must be that of the converted text.
    const unsigned char* in = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    // The value isn't NULL at this point, so a null pointer means that SQLite could not provide
    // the text, for instance when memory ran out.
    if (!in) {
        sqlite3_result_null(context);
        return;
    }
    // The buffer belongs to SQLite and must not be changed, so the lowering works on a copy. The
    // explicit length keeps embedded zero bytes.
    std::string out(reinterpret_cast<const char*>(in), static_cast<size_t>(n));
    search::latin1LowerInPlace(out.data(), out.size());
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because out is
    // destroyed on return.
    sqlite3_result_text(context, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

}  // namespace

namespace search {

bool registerLatin1Lower(SQLiteConnection* connection) {
    if (!connection || !connection->handle()) return false;
    std::lock_guard<std::recursive_mutex> lock(connection->mutex());
    // The function belongs to this one connection, so start() registers it again for whatever
    // connection is open then. SQLITE_DETERMINISTIC promises equal output for equal input, so
    // latin1Lower must not come to depend on any changing state.
    return sqlite3_create_function(connection->handle(), "glidora_lower", 1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, latin1Lower,
                                   nullptr, nullptr) == SQLITE_OK;
}

}  // namespace search

// ------------------------------------------------------------------ engine

SearchEngineV6* SearchEngineV6::instance() {
    // Created on the first call and held by a plain pointer, so no destructor runs for it at
    // program exit. Its worker ends through an explicit stop().
    static SearchEngineV6* engine = new SearchEngineV6(FeatureManager::instance());
    return engine;
}

SearchEngineV6::SearchEngineV6(FeatureManager* features) : features_(features) {}

// The worker uses this object's members and must be gone before they are. Destroying a std::thread
// that is still joinable would also terminate the program.
SearchEngineV6::~SearchEngineV6() {
    stop();
}

SQLiteConnection* SearchEngineV6::openConnection() const {
    SQLiteConnection* c = features_ ? features_->connection() : nullptr;
    return c && c->isOpen() ? c : nullptr;
}

void SearchEngineV6::start() {
    // ended_ is true while no worker exists, so a start() during a run changes nothing.
    if (!ended_.load()) return;
    if (!openConnection()) {
        // No worker will run what is queued: every request is answered at
        // once with an empty result and its event.
        std::deque<std::unique_ptr<SearchRequestV6>> queued;
        {
            // The queue is emptied in one swap and answered without the lock, since finish() takes
            // queueMutex_ itself and a std::mutex can't be locked twice by one thread.
            std::lock_guard<std::mutex> lock(queueMutex_);
            queued.swap(queue_);
        }
        for (const auto& r : queued) {
            bool skip = false;
            {
                std::lock_guard<std::mutex> lock(queueMutex_);
                // A request cancelled while it waited gets neither a result nor an event; its id
                // just leaves both sets, as in run().
                skip = cancelled_.count(r->id) != 0;
                if (skip) {
                    pending_.erase(r->id);
                    cancelled_.erase(r->id);
                }
            }
            if (!skip) answerEmpty(*r);
        }
        return;
    }
    // Assigning a new thread to a joinable std::thread terminates the program, so an ended worker
    // is joined first.
    if (thread_.joinable()) thread_.join();
    // The database may be another product's now.
    sideIndex_.reset();
    sideIndexTried_ = false;
    sideIndexFile_ = secondDatabaseFile();
    {
        std::lock_guard<std::mutex> lock(reportMutex_);
        sideIndexReport_.clear();
    }
    // Both registrations come before the worker exists, so its statements find the functions on
    // the connection.
    search::registerLatin1Lower(openConnection());
    search::registerCellTest(openConnection());
    // Filled before the thread is created, so the worker sees the complete map without a lock.
    // emplace keeps the first name when a subtype occurs twice.
    categoryNames_.clear();
    for (const POICategory& top : features_->poiCategories().categories)
        for (const POICategory& sub : top.children)
            categoryNames_.emplace(sub.subType,
                                   QCoreApplication::translate("POI List", sub.name.toUtf8().constData()));
    // Cleared before the thread starts. Set afterwards, it could overwrite the true written by a
    // worker that ended quickly, and later calls of start() would then do nothing.
    ended_.store(false);
    thread_ = std::thread([this] { run(); });
}

// Blocks until the running request is done, without setting abort_. Requests still in the queue
// keep their ids in pending_ and are run or answered by the next start(). Without a worker there
// is nothing to join.
void SearchEngineV6::stop() {
    {
        // Under the queue's lock, so that a worker about to wait sees it.
        std::lock_guard<std::mutex> lock(queueMutex_);
        stop_.store(true);
    }
    queueChanged_.notify_all();
    if (thread_.joinable()) thread_.join();
    // Reset after the join, when the old worker has seen it; left true, it would end the next
    // worker's loop before its first request.
    stop_.store(false);
}

// Takes ownership of the request. The ticket is set before the request enters the queue, because
// finish() reads it on the worker.
int SearchEngineV6::enqueue(SearchRequestV6* request) {
    int id = 0;
    request->receiverTicket = receivers_.watch(request->receiver);
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        request->id = nextId_++;
        // Copied for the return value: once the lock is released, the worker may already have run
        // and destroyed the request.
        id = request->id;
        pending_.insert(id);
        queue_.emplace_back(request);
    }
    queueChanged_.notify_one();
    return id;
}

// Returns false on every path, meaning that no result is handed over by this call; success shows
// in *requestId becoming nonzero. Ids start at 1, which keeps 0 free for "not queued yet". Without
// a requestId pointer the request is dropped.
bool SearchEngineV6::queueOrCollect(unsigned* requestId, std::unique_ptr<SearchRequestV6> request) {
    if (!requestId) return false;
    if (*requestId != 0) return false;  // collecting is done by the caller's takeResult
    // Typed letters outside Latin-1 are searched as the names were stored.
    request->text = latin1Folded(request->text);
    request->text2 = latin1Folded(request->text2);
    // An open database is enough for queueing, even when no worker runs; the request then waits
    // for start().
    if (openConnection()) {
        *requestId = static_cast<unsigned>(enqueue(request.release()));
        return false;
    }
    // Nothing can run without a database: answer empty at once.
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        request->id = nextId_++;
        pending_.insert(request->id);
    }
    *requestId = static_cast<unsigned>(request->id);
    // *requestId is already set here, so a receiver that handles the event can collect with it.
    request->receiverTicket = receivers_.watch(request->receiver);
    answerEmpty(*request);
    return false;
}

void SearchEngineV6::answerEmpty(const SearchRequestV6& r) {
    finish(r, emptyOutcomeOf(r.type));
}

// The other entry points follow the same pattern. With an id of 0 the call queues, sets the id to,
// say, 1 and returns false. Repeated with 1 after the event, it returns true and gives the holder
// to the caller; a third call with 1 finds nothing and returns false. For a new search the caller
// must set the id back to 0. A null out returns false and leaves the result stored.
bool SearchEngineV6::searchCity(unsigned* requestId, const QString& placeText, int placeId, bool restrict,
                                BBox2D area, SearchResultListV6** out, QObject* receiver) {
    if (requestId && *requestId != 0) return out && takeResult(static_cast<int>(*requestId), out);
    auto r = std::make_unique<SearchRequestV6>();
    r->text = placeText;
    r->placeId = placeId;
    r->restrict = restrict;
    r->area = area;
    r->type = SearchCity;
    r->receiver = receiver;
    return queueOrCollect(requestId, std::move(r));
}

bool SearchEngineV6::searchStreet(unsigned* requestId, const QString& streetText, int streetId, bool restrict,
                                  BBox2D area, StreetSearchResult** out, QObject* receiver) {
    if (requestId && *requestId != 0) return out && takeResult(static_cast<int>(*requestId), out);
    auto r = std::make_unique<SearchRequestV6>();
    r->text = streetText;
    r->streetId = streetId;
    r->restrict = restrict;
    r->area = area;
    r->type = SearchStreet;
    r->receiver = receiver;
    return queueOrCollect(requestId, std::move(r));
}

bool SearchEngineV6::searchStreetInCity(unsigned* requestId, const QString& placeText, const QString& streetText,
                                        int placeId, int streetId, bool restrict, BBox2D area,
                                        StreetSearchResult** out, QObject* receiver) {
    if (requestId && *requestId != 0) return out && takeResult(static_cast<int>(*requestId), out);
    auto r = std::make_unique<SearchRequestV6>();
    r->text = placeText;
    r->text2 = streetText;
    r->placeId = placeId;
    r->streetId = streetId;
    r->restrict = restrict;
    r->area = area;
    r->type = SearchStreetInCity;
    r->receiver = receiver;
    return queueOrCollect(requestId, std::move(r));
}

// queueOrCollect folds text and text2 to Latin-1 but passes text3, the subtype list, on as given.
bool SearchEngineV6::searchPOI(unsigned* requestId, const QString& placeText, int placeId, const QString& poiName,
                               const QString& subtypeList, bool restrict, BBox2D area, PlaceSearchResult** out,
                               QObject* receiver) {
    if (requestId && *requestId != 0) return out && takeResult(static_cast<int>(*requestId), out);
    auto r = std::make_unique<SearchRequestV6>();
    r->text = placeText;
    r->text2 = poiName;
    r->text3 = subtypeList;
    r->placeId = placeId;
    r->restrict = restrict;
    r->area = area;
    r->type = SearchPOI;
    r->receiver = receiver;
    return queueOrCollect(requestId, std::move(r));
}

// Fields not set here keep their defaults: placeId and streetId stay -1 and restrict stays false.
bool SearchEngineV6::fastSearchCity(unsigned* requestId, const QString& placeText, FastPlaceResultList** out,
                                    QObject* receiver) {
    if (requestId && *requestId != 0) return out && takeResult(static_cast<int>(*requestId), out);
    auto r = std::make_unique<SearchRequestV6>();
    r->text = placeText;
    r->type = FastSearchCity;
    r->receiver = receiver;
    return queueOrCollect(requestId, std::move(r));
}

bool SearchEngineV6::fastSearchStreet(unsigned* requestId, const QString& streetText, int placeId,
                                      FastStreetResultList** out, QObject* receiver) {
    if (requestId && *requestId != 0) return out && takeResult(static_cast<int>(*requestId), out);
    auto r = std::make_unique<SearchRequestV6>();
    r->text = streetText;
    r->placeId = placeId;
    r->type = FastSearchStreet;
    r->receiver = receiver;
    return queueOrCollect(requestId, std::move(r));
}

bool SearchEngineV6::fastSearchCityAndStreet(unsigned* requestId, const QString& placeText,
                                             FastSearchResultList** out, QObject* receiver) {
    if (requestId && *requestId != 0) return out && takeResult(static_cast<int>(*requestId), out);
    auto r = std::make_unique<SearchRequestV6>();
    r->text = placeText;
    r->type = FastSearchCityAndStreet;
    r->receiver = receiver;
    return queueOrCollect(requestId, std::move(r));
}

// A waiting request is marked in cancelled_ and skipped when run() reaches it. Holding stateMutex_
// throughout keeps run() from taking the request up between that mark and the test of runningId_.
// An id that isn't pending is not marked, since nothing would remove the mark again.
bool SearchEngineV6::cancel(int requestId) {
    std::lock_guard<std::mutex> state(stateMutex_);
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (pending_.count(requestId)) cancelled_.insert(requestId);
    }
    // 0 is excluded because runningId_ is 0 while nothing runs.
    if (requestId != 0 && requestId == runningId_.load()) {
        abort_.store(true);
        return false;
    }
    std::lock_guard<std::mutex> lock(resultsMutex_);
    for (auto it = finished_.begin(); it != finished_.end(); ++it) {
        if (it->id == requestId) {
            // Erasing the entry also destroys its holder through the stored deleter. An id occurs
            // at most once in the list, so the search ends here.
            finished_.erase(it);
            break;
        }
    }
    return true;
}

// finish() stores a result before it removes the id from pending_, so once this turns false for a
// request that produced a holder, the result is no longer on its way.
bool SearchEngineV6::isPending(int requestId) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return pending_.count(requestId) != 0;
}

// The type test is what allows takeResult to cast the void pointer back to its Holder.
void* SearchEngineV6::takeHolder(int requestId, std::type_index type) {
    std::lock_guard<std::mutex> lock(resultsMutex_);
    for (auto it = finished_.begin(); it != finished_.end(); ++it) {
        if (it->id != requestId) continue;
        // A collecting call of another holder type gets nothing and leaves
        // the result for its own requester.
        if (it->holderType != type) return nullptr;
        // Released before the erase, which would otherwise delete the holder that is being handed
        // over.
        void* holder = it->holder.release();
        finished_.erase(it);
        return holder;  // the caller owns it from now on
    }
    return nullptr;
}

// The order matters: the result is stored, then the id leaves pending_, and the event is posted
// last with no engine lock held, so a receiver reacting at once finds its result. An outcome that
// failed or has no holder stores nothing and sends no event.
void SearchEngineV6::finish(const SearchRequestV6& r, Outcome outcome) {
    if (outcome.ok && outcome.holder) {
        {
            std::lock_guard<std::mutex> lock(resultsMutex_);
            // Results whose window went are never collected: they go here
            // instead of staying for the program's life.
            std::erase_if(finished_, [&](const FinishedRequestV6& f) { return receivers_.closed(f.receiverTicket); });
            if (!receivers_.closed(r.receiverTicket))
                finished_.push_back({r.id, r.type, std::move(outcome.holder), outcome.holderType, r.receiverTicket});
        }
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            pending_.erase(r.id);
            cancelled_.erase(r.id);
        }
        if (outcome.tell && r.receiver)
            receivers_.post(r.receiverTicket, r.receiver, new SearchEngineEventV6(r.type, r.id), 10000);
    } else {
        std::lock_guard<std::mutex> lock(queueMutex_);
        pending_.erase(r.id);
        cancelled_.erase(r.id);
    }
}

SearchEngineV6::Outcome SearchEngineV6::runRequest(const SearchRequestV6& r) {
    switch (r.type) {
        case SearchCity: return doSearchCity(r);
        case SearchStreet: return doSearchStreet(r);
        case SearchStreetInCity: return doSearchStreetInCity(r);
        case SearchPOI: return doSearchPOI(r);
        case FastSearchCity: return doFastSearchCity(r);
        case FastSearchStreet: return doFastSearchStreet(r);
        case FastSearchCityAndStreet: return doFastSearchCityAndStreet(r);
        default: return {};
    }
}

// Gives the path of the database attached as "secondDB", or an empty string when there is no
// connection, no such attachment or no file behind it. The name is copied under the connection's
// lock because SQLite owns the pointer.
std::string SearchEngineV6::secondDatabaseFile() const {
    SQLiteConnection* db = openConnection();
    if (!db) return {};
    std::lock_guard<std::recursive_mutex> lock(db->mutex());
    const char* name = db->handle() ? sqlite3_db_filename(db->handle(), "secondDB") : nullptr;
    return name ? name : "";
}

std::string SearchEngineV6::sideIndexReport() const {
    std::lock_guard<std::mutex> lock(reportMutex_);
    return sideIndexReport_;
}

// Builds at most once per start: a failed build is remembered too and gives null until start()
// clears sideIndexTried_. While the index is disabled nothing is remembered, so enabling it later
// still allows a build. No lock guards sideIndex_, so call this on the worker, or while none runs.
const search::SideIndex* SearchEngineV6::ensureSideIndex() {
    if (!sideIndexEnabled_.load()) return nullptr;
    if (sideIndexTried_) return sideIndex_.get();
    // The worker took the file at its start (and never waits here for the
    // connection); routines called without a worker find it now.
    if (!isRunning()) sideIndexFile_ = secondDatabaseFile();
    const std::string file = sideIndexFile_;
    std::string report;
    if (file.empty()) {
        report = "side index: no place-search database";
    } else {
        // The build receives stop_ so that stop() need not wait for a complete index.
        sideIndex_ = search::SideIndex::build(file, &stop_, &report);
        // A build cut short by stop is made again by the next start.
        if (!sideIndex_ && stop_.load()) return nullptr;
    }
    sideIndexTried_ = true;
    features::log(report + "\n");
    {
        std::lock_guard<std::mutex> lock(reportMutex_);
        sideIndexReport_ = report;
    }
    return sideIndex_.get();
}

void SearchEngineV6::run() {
    // Requests queued meanwhile wait until the index has been built.
    ensureSideIndex();
    while (!stop_.load()) {
        std::unique_ptr<SearchRequestV6> request;
        {
            // An idle worker sleeps until a request or the stop comes.
            std::unique_lock<std::mutex> lock(queueMutex_);
            // The condition is tested before sleeping and after each wake-up, so a request queued
            // earlier or a spurious wake-up does no harm.
            queueChanged_.wait(lock, [this] { return stop_.load() || !queue_.empty(); });
            // A stop takes precedence over waiting requests, which stay in the queue.
            if (stop_.load()) break;
            request = std::move(queue_.front());
            queue_.pop_front();
        }
        bool skip = false;
        {
            // Publishing the id and clearing abort_ under the lock that cancel() holds keeps a
            // cancellation from being lost: one that came earlier is found in cancelled_ below,
            // and one that comes later sets abort_ after it was cleared.
            std::lock_guard<std::mutex> state(stateMutex_);
            runningId_.store(request->id);
            abort_.store(false);
            std::lock_guard<std::mutex> lock(queueMutex_);
            if (cancelled_.count(request->id)) {
                pending_.erase(request->id);
                cancelled_.erase(request->id);
                runningId_.store(0);
                skip = true;
            }
        }
        if (skip) continue;
        Outcome outcome = runRequest(*request);
        {
            // Cleared before finish(), so a cancel() from here on no longer sets abort_ for a
            // request whose routine has returned.
            std::lock_guard<std::mutex> state(stateMutex_);
            runningId_.store(0);
        }
        finish(*request, std::move(outcome));
    }
    ended_.store(true);
}

// ------------------------------------------------------------ service hooks

namespace search {

void installServiceHooks(FeatureManager* features) {
    if (!features) return;
    FeatureManager::ServiceHooks hooks;
    hooks.opened = [] {
        SearchEngine::instance()->open();
        SearchEngineV6::instance()->start();
    };
    // stop() returns after the worker has been joined, so no statement of that thread is still
    // running when the connection closes.
    hooks.beforeClose = [] {
        SearchEngine::instance()->close();
        SearchEngineV6::instance()->stop();
    };
    // A product without feature database: the requests queued meanwhile are
    // answered (a running worker is left alone).
    hooks.reloaded = [] { SearchEngineV6::instance()->start(); };
    features->setServiceHooks(20, std::move(hooks));
}

}  // namespace search
