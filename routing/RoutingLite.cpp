/*
 * Runs a best-first (A*) route search over the loader's street graph on a worker thread and leaves
 * a result code in status_. start() launches the thread; runSearch() ties both end points to edges
 * and hands up to four pairs of edges to routeBetween(), which does the node search. heap_ holds
 * the open nodes ordered by f, and states_ holds the cost, predecessor and heap position of each
 * node, so the two must change together. Cancel, status and progress cross threads as atomics,
 * while result_ and resultCost_ are plain members, to be read only once the search has ended.
 */
#include "routing/RoutingLite.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>

#include "geometry/core/NumberText.h"
#include "routing/EdgeWeighter.h"

// The loader keeps the address of cancel_, so one flag reaches both the search and the loading it
// triggers.
RoutingLite::RoutingLite() {
    loader_.setCancelFlag(&cancel_);
    reset();
}

// A std::thread that is still joinable when destroyed terminates the program, so the destructor
// joins even when the search has already finished.
RoutingLite::~RoutingLite() {
    if (running_.load()) cancel_.store(true);
    join();
}

void RoutingLite::join() {
    if (thread_.joinable()) thread_.join();
}

// Leaves the end points and the heuristic weight as they are. The largest double as maxGain_ means
// no limit on the height gain.
void RoutingLite::reset() {
    parameters_.clear();
    routingType_ = 0;
    heightOptimisation_ = false;
    maxGain_ = std::numeric_limits<double>::max();
    status_.store(0);
    cancel_.store(false);
    queryCount_ = 0;
}

// Three names set fields of the search itself. Any other name is kept only if the loader knows it
// as a parameter, and is otherwise dropped silently. Setting a name twice replaces the value and
// keeps its place in the list.
void RoutingLite::addParameter(const std::string& name, std::int32_t value) {
    if (name == "Typ") {
        routingType_ = value;
    } else if (name == "heightdifferenceOptimisation") {
        heightOptimisation_ = value == 1;
    } else if (name == "maxHeightdifference") {
        maxGain_ = value;
    } else if (loader_.findParameter(name) >= 0) {
        for (auto& p : parameters_)
            if (p.first == name) {
                p.second = value;
                return;
            }
        parameters_.emplace_back(name, value);
    }
}

void RoutingLite::start() {
    if (running_.load()) return;
    // A finished thread stays joinable until joined, and assigning a new one over it would
    // terminate the program.
    join();
    running_.store(true);
    cancel_.store(false);
    status_.store(0);
    thread_ = std::thread([this] {
        const int code = search();
        // The code is stored before running_ drops, so whoever sees running_ false after a start
        // reads the final code and not 0.
        status_.store(code);
        running_.store(false);
    });
}

void RoutingLite::cancel() {
    // Only the first call waits; further calls return at once until start() or reset() clears the
    // flag.
    if (cancel_.exchange(true)) return;
    // Waits for the code of the running search; the search looks at the
    // request at every node, so this returns within a node expansion.
    while (running_.load() && status_.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    join();
}

// The four values are read one by one and may belong to slightly different moments. During the
// node search current and total are kilometres; while the route is put together they count its
// edges.
void RoutingLite::progress(double& current, double& total, std::int32_t& queries, std::int32_t& nodes) const {
    current = progressCurrent_.load(std::memory_order_relaxed);
    total = progressTotal_.load(std::memory_order_relaxed);
    queries = queryCount_.load(std::memory_order_relaxed);
    nodes = nodeCount_.load(std::memory_order_relaxed);
}

// Moves an item towards the root while its f is smaller than its parent's, e.g. from index 5 to 2
// to 0. Each swap writes both heapIndex values back, as routeBetween() uses them to find an open
// node in the heap.
void RoutingLite::heapUp(std::size_t i) {
    std::vector<OpenItem>& heap = heap_;
    while (i > 0) {
        const std::size_t parent = (i - 1) / 2;
        if (!(heap[i].f < heap[parent].f)) break;
        std::swap(heap[i], heap[parent]);
        states_[std::size_t(heap[i].node)].heapIndex = std::int32_t(i);
        states_[std::size_t(heap[parent].node)].heapIndex = std::int32_t(parent);
        i = parent;
    }
}

void RoutingLite::heapDown(std::size_t i) {
    std::vector<OpenItem>& heap = heap_;
    while (true) {
        const std::size_t l = 2 * i + 1, r = l + 1;
        std::size_t smallest = i;
        if (l < heap.size() && heap[l].f < heap[smallest].f) smallest = l;
        if (r < heap.size() && heap[r].f < heap[smallest].f) smallest = r;
        if (smallest == i) break;
        std::swap(heap[i], heap[smallest]);
        states_[std::size_t(heap[i].node)].heapIndex = std::int32_t(i);
        states_[std::size_t(heap[smallest].node)].heapIndex = std::int32_t(smallest);
        i = smallest;
    }
}

// The node must already have its slot in states_.
void RoutingLite::heapPush(OpenItem item) {
    heap_.push_back(item);
    states_[std::size_t(item.node)].heapIndex = std::int32_t(heap_.size() - 1);
    heapUp(heap_.size() - 1);
}

// The heap must not be empty. The popped node's index is cleared first; the last item then takes
// the root and sinks to its place. With a single item the copy is onto itself and the heap ends
// empty.
RoutingLite::OpenItem RoutingLite::heapPop() {
    const OpenItem top = heap_.front();
    states_[std::size_t(top.node)].heapIndex = -1;
    heap_.front() = heap_.back();
    heap_.pop_back();
    if (!heap_.empty()) {
        states_[std::size_t(heap_.front().node)].heapIndex = 0;
        heapDown(0);
    }
    return top;
}

// Resets just the nodes the last search touched, so the cost follows the size of that search and
// not of the whole graph.
void RoutingLite::resetStates() {
    for (std::int32_t n : touched_)
        if (std::size_t(n) < states_.size()) states_[std::size_t(n)] = NodeState();
    touched_.clear();
    heap_.clear();
}

std::atomic<bool> RoutingLite::logging_{false};

int RoutingLite::search() {
    if (!logging()) return runSearch();
    const auto begin = std::chrono::steady_clock::now();
    const int code = runSearch();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    using kex::num::fixed;
    const std::string line = "RoutingLite: code " + std::to_string(code) + " from " + fixed(start_.x, 1) +
                             " " + fixed(start_.y, 1) + " to " + fixed(end_.x, 1) + " " + fixed(end_.y, 1) +
                             ", " + std::to_string(nodeCount_.load()) + " nodes, " +
                             std::to_string(queryCount_.load()) + " cells, " + fixed(ms, 1) + " ms\n";
    std::fputs(line.c_str(), stderr);
    return code;
}

// Returns 1 for a searched route, 2 for a stretch along one edge, -1 for no route, -2 or -3 when
// the start or the end cannot be attached, and -4 when cancelled. The result is meaningful only
// for positive codes.
int RoutingLite::runSearch() {
    auto cancelled = [this] { return cancel_.load(); };
    progressCurrent_ = 0.0;
    progressTotal_ = 0.0;
    queryCount_ = 0;

    const int typ = loader_.findParameter("Typ");
    if (typ >= 0 && loader_.valueCount(typ) > 0)
        if (const ParameterValue* v = loader_.findValue(typ, routingType_))
            loader_.setExcludedTypes(v->excluded, routingType_);

    EdgeCandidate start, startNearest, end, endNearest;
    std::int32_t subnet = 0;
    if (loader_.attach(start_, subnet, start, &startNearest) < 0) return -2;
    if (cancelled()) return -4;
    if (loader_.attach(end_, subnet, end, &endNearest, start.edge) < 0) return -3;
    if (cancelled()) return -4;
    // Start and end at the two nodes of one edge: the start leaves by
    // another edge where its node has one, so that the route is searched
    // (and keeps to one-way streets) rather than taken along that edge.
    if (start.atNode && end.atNode && start.edge == end.edge) {
        std::int32_t again = 0;
        if (loader_.attach(start_, again, start, &startNearest, end.edge) < 0) return -2;
        if (cancelled()) return -4;
    }
    // A start or end beside the streets joins the shortest edge near the
    // nearest one; that choice stays only where the route is not longer
    // than from (to) the nearest edge, which is tried as well. A start or
    // end at a node keeps to it wherever a route from (to) it exists; the
    // other edge there is its way out where none does.
    struct Choice {
        const EdgeCandidate *from, *to;
        int rank;  // the number of nodes left for their way out
    };
    std::vector<Choice> choices{{&start, &end, 0}};
    const bool otherStart = startNearest.edge != start.edge, otherEnd = endNearest.edge != end.edge;
    const int startRank = start.atNode ? 1 : 0, endRank = end.atNode ? 1 : 0;
    if (otherStart) choices.push_back({&startNearest, &end, startRank});
    if (otherEnd) choices.push_back({&start, &endNearest, endRank});
    if (otherStart && otherEnd) choices.push_back({&startNearest, &endNearest, startRank + endRank});
    // Stable, so pairs of equal rank keep the order above. With the start at a node, the end
    // beside a street and both nearest edges different, the ranks 0, 1, 0, 1 become 0, 0, 1, 1:
    // the pairs that keep the node come first.
    std::stable_sort(choices.begin(), choices.end(),
                     [](const Choice& a, const Choice& b) { return a.rank < b.rank; });
    if (choices.size() == 1 && start.edge == end.edge) {
        result_ = DBLoader::subPolyline(start.shape, start.foot, end.foot);
        resultCost_ = 0.0;
        return 2;
    }

    // Built once and shared by all pairs, as the parameters do not change between them.
    EdgeWeighterHolder chain;
    buildWeighterChain(chain, loader_, heightOptimisation_, routingType_, parameters_);
    if (cancelled()) return -4;
    if (choices.size() == 1) return routeBetween(start, end, chain);
    int best = -1, bestRank = 0;
    double bestCost = 0.0;
    std::vector<P2D> bestPoints;
    for (const Choice& c : choices) {
        // Pairs are sorted by rank, so once a route is found, those that give up more nodes are
        // not tried, however short they might be.
        if (best > 0 && c.rank > bestRank) break;
        const int code = routeBetween(*c.from, *c.to, chain);
        if (code == -4) return -4;
        if (code <= 0) continue;
        // A stretch along one edge reports cost 0 and would win every comparison, so its length in
        // kilometres stands in: 250 m counts as 0.25.
        const double cost = code == 2 ? DBLoader::polylineLength(result_) / 1000.0 : resultCost_;
        // On equal cost the earlier pair stays.
        if (best > 0 && !(cost < bestCost)) continue;
        best = code;
        bestRank = c.rank;
        bestCost = cost;
        bestPoints = std::move(result_);
    }
    if (best <= 0) return best;
    result_ = std::move(bestPoints);
    // Code 2 reports cost 0 here too, as it does when there is just one pair.
    resultCost_ = best == 1 ? bestCost : 0.0;
    return best;
}

int RoutingLite::routeBetween(const EdgeCandidate& from, const EdgeCandidate& to,
                              const EdgeWeighterHolder& chain) {
    auto cancelled = [this] { return cancel_.load(); };
    if (from.edge == to.edge) {
        result_ = DBLoader::subPolyline(from.shape, from.foot, to.foot);
        resultCost_ = 0.0;
        return 2;
    }
    progressTotal_ = DBLoader::pointDistance(from.foot, to.foot) / 1000.0;
    loader_.clearCaches();
    const std::int32_t startNode = loader_.addVirtualStart(from.foot, from.edge);
    const std::int32_t endNode = loader_.addVirtualEnd(to.foot, to.edge);
    // A start or end edge without points cannot be split.
    if (startNode == 0) return -2;
    if (endNode == 0) return -3;

    // States by the loader's node index: the graph may grow while the search
    // loads cells, never shrink (a damaged row ends the search).
    resetStates();
    // Clears the states on every way out, including cancel and damage. It runs after the route has
    // been read back from the predecessors.
    struct Reset {
        RoutingLite& router;
        ~Reset() { router.resetStates(); }
    } resetAfter{*this};
    const std::int32_t start = loader_.nodeIndex(startNode), end = loader_.nodeIndex(endNode);
    if (start < 0 || end < 0 || loader_.isDamaged()) return -1;
    if (states_.size() < loader_.nodeSlotCount()) states_.resize(loader_.nodeSlotCount());
    NodeState& s = touch(start);
    s.g = 0.0f;
    // The start is its own predecessor, which is how the walk back from the end recognises it.
    s.predecessor = start;
    s.open = true;
    // The value of f does not matter here: the start is alone in the heap and is popped first.
    heapPush({start, std::numeric_limits<double>::max()});
    // Multiplying by 1 changes nothing: such a chain is left out.
    const bool weighted = !chain.keepsCosts();
    const double heuristicWeight = heuristicWeight_;
    const double endX = end_.x, endY = end_.y;
    bool found = false;
    while (!heap_.empty()) {
        const std::int32_t cur = heapPop().node;
        NodeState& cs = states_[std::size_t(cur)];
        cs.open = false;
        if (cs.closed) continue;
        if (cur == end) {
            found = true;
            break;
        }
        if (cancelled()) return -4;
        // The node is left unexpanded but not closed, so a cheaper way to it found later can push
        // it again.
        if (double(cs.gain) > maxGain_) continue;
        std::int32_t queries = queryCount_.load(std::memory_order_relaxed);
        loader_.prepareNode(cur, queries);
        queryCount_.store(queries, std::memory_order_relaxed);
        if (loader_.isDamaged()) return -1;
        // Loading cells may have added nodes, and the resize may move the whole array. The
        // reference cs must not be used from here on; the states are looked up by index again.
        if (states_.size() < loader_.nodeSlotCount()) states_.resize(loader_.nodeSlotCount());
        const double curG = states_[std::size_t(cur)].g;
        const float curGain = states_[std::size_t(cur)].gain;
        for (const std::int32_t e : loader_.edgesAt(cur)) {
            const DBLoader::EdgeLink& link = loader_.linkAt(e);
            if (!DBLoader::usableFrom(link, cur)) continue;
            const bool forward = link.start == cur;
            const std::int32_t w = forward ? link.end : link.start;
            double cost = link.length;
            // An edge the chain refuses gets the largest double as cost, which cannot undercut a
            // finite cost already held by the node.
            if (weighted && !chain.weight(loader_.edgeAt(e), cost, forward))
                cost = std::numeric_limits<double>::max();
            const double candidate = curG + cost;
            NodeState& ws = touch(w);
            if (double(ws.g) > candidate) {
                const double dx = (forward ? link.endX : link.startX) - endX,
                             dy = (forward ? link.endY : link.startY) - endY;
                const double h = std::sqrt(dx * dx + dy * dy) / 1000.0;
                progressCurrent_.store(h, std::memory_order_relaxed);
                ws.g = float(candidate);
                // Cost so far plus the weighted straight-line distance to the end in kilometres:
                // with cost 2.0, distance 3.0 and weight 1.5, f is 6.5. A weight of 0 would search
                // in all directions by cost alone.
                const double f = candidate + h * heuristicWeight;
                // A node already in the heap has its f changed in place and is then moved
                // whichever way it needs, so it never stands there twice.
                if (ws.open && ws.heapIndex >= 0) {
                    heap_[std::size_t(ws.heapIndex)].f = f;
                    heapUp(std::size_t(ws.heapIndex));
                    heapDown(std::size_t(ws.heapIndex));
                } else if (!ws.closed) {
                    heapPush({w, f});
                    ws.open = true;
                }
                ws.predecessor = cur;
                ws.predecessorEdge = e;
                ws.gain = curGain + float(forward ? link.gainForward : link.gainBackward);
                nodeCount_.store(std::int32_t(touched_.size()), std::memory_order_relaxed);
            }
        }
        states_[std::size_t(cur)].closed = true;
    }
    if (!found) return -1;
    resultCost_ = states_[std::size_t(end)].g;

    if (cancelled()) return -4;
    std::vector<std::int32_t> nodes;
    // Walks from the end back to the start. The size check bounds the walk by the number of
    // touched nodes, so it ends even if the predecessors formed a loop.
    for (std::int32_t n = end;; n = states_[std::size_t(n)].predecessor) {
        nodes.push_back(n);
        if (states_[std::size_t(n)].predecessor == n || nodes.size() > touched_.size()) break;
    }
    std::reverse(nodes.begin(), nodes.end());
    if (cancelled()) return -4;
    result_.clear();
    // From here progress counts edges: five nodes give a total of 4.
    progressTotal_ = double(nodes.size() - 1);
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        if (cancelled()) return -4;
        progressCurrent_.store(double(i - 1), std::memory_order_relaxed);
        // Each node stores the edge that led to it, so the loop begins at the second node. The two
        // node ids are passed in travel order.
        const std::int32_t edge = loader_.edgeAt(states_[std::size_t(nodes[i])].predecessorEdge).id;
        const std::vector<P2D> shape =
            loader_.edgeShape(edge, loader_.nodeIdAt(nodes[i - 1]), loader_.nodeIdAt(nodes[i]));
        result_.insert(result_.end(), shape.begin(), shape.end());
    }
    return 1;
}
