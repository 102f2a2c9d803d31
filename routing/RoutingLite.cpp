#include "routing/RoutingLite.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>

#include "geometry/core/NumberText.h"
#include "routing/EdgeWeighter.h"

RoutingLite::RoutingLite() {
    loader_.setCancelFlag(&cancel_);
    reset();
}

RoutingLite::~RoutingLite() {
    if (running_.load()) cancel_.store(true);
    join();
}

void RoutingLite::join() {
    if (thread_.joinable()) thread_.join();
}

void RoutingLite::reset() {
    parameters_.clear();
    routingType_ = 0;
    heightOptimisation_ = false;
    maxGain_ = std::numeric_limits<double>::max();
    status_.store(0);
    cancel_.store(false);
    queryCount_ = 0;
}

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
    join();
    running_.store(true);
    cancel_.store(false);
    status_.store(0);
    thread_ = std::thread([this] {
        const int code = search();
        status_.store(code);
        running_.store(false);
    });
}

void RoutingLite::cancel() {
    if (cancel_.exchange(true)) return;
    // Waits for the code of the running search; the search looks at the
    // request at every node, so this returns within a node expansion.
    while (running_.load() && status_.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    join();
}

void RoutingLite::progress(double& current, double& total, std::int32_t& queries, std::int32_t& nodes) const {
    current = progressCurrent_.load(std::memory_order_relaxed);
    total = progressTotal_.load(std::memory_order_relaxed);
    queries = queryCount_.load(std::memory_order_relaxed);
    nodes = nodeCount_.load(std::memory_order_relaxed);
}

RoutingLite::NodeState* RoutingLite::stateOf(std::int32_t node) {
    const auto it = states_->find(node);
    return it == states_->end() ? nullptr : &it->second;
}

void RoutingLite::heapUp(std::vector<OpenItem>& heap, std::size_t i) {
    while (i > 0) {
        const std::size_t parent = (i - 1) / 2;
        if (!(heap[i].f < heap[parent].f)) break;
        std::swap(heap[i], heap[parent]);
        stateOf(heap[i].node)->heapIndex = std::int32_t(i);
        stateOf(heap[parent].node)->heapIndex = std::int32_t(parent);
        i = parent;
    }
}

void RoutingLite::heapDown(std::vector<OpenItem>& heap, std::size_t i) {
    while (true) {
        const std::size_t l = 2 * i + 1, r = l + 1;
        std::size_t smallest = i;
        if (l < heap.size() && heap[l].f < heap[smallest].f) smallest = l;
        if (r < heap.size() && heap[r].f < heap[smallest].f) smallest = r;
        if (smallest == i) break;
        std::swap(heap[i], heap[smallest]);
        stateOf(heap[i].node)->heapIndex = std::int32_t(i);
        stateOf(heap[smallest].node)->heapIndex = std::int32_t(smallest);
        i = smallest;
    }
}

void RoutingLite::heapPush(std::vector<OpenItem>& heap, OpenItem item, NodeState& state) {
    heap.push_back(item);
    state.heapIndex = std::int32_t(heap.size() - 1);
    heapUp(heap, heap.size() - 1);
}

RoutingLite::OpenItem RoutingLite::heapPop(std::vector<OpenItem>& heap) {
    const OpenItem top = heap.front();
    stateOf(top.node)->heapIndex = -1;
    heap.front() = heap.back();
    heap.pop_back();
    if (!heap.empty()) {
        stateOf(heap.front().node)->heapIndex = 0;
        heapDown(heap, 0);
    }
    return top;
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

int RoutingLite::runSearch() {
    auto cancelled = [this] { return cancel_.load(); };
    progressCurrent_ = 0.0;
    progressTotal_ = 0.0;
    queryCount_ = 0;

    const int typ = loader_.findParameter("Typ");
    if (typ >= 0 && loader_.valueCount(typ) > 0)
        if (const ParameterValue* v = loader_.findValue(typ, routingType_))
            loader_.setExcludedTypes(v->excluded, routingType_);

    P2D startFoot(0, 0), endFoot(0, 0);
    std::int32_t startA = 0, startB = 0, endA = 0, endB = 0, subnet = 0;
    std::vector<P2D> startShape, endShape;
    const std::int32_t startEdge = loader_.nearestEdge(start_, startFoot, startA, startB, startShape, subnet);
    if (startEdge < 0) return -2;
    if (cancelled()) return -4;
    const std::int32_t endEdge = loader_.nearestEdge(end_, endFoot, endA, endB, endShape, subnet);
    if (endEdge < 0) return -3;
    if (cancelled()) return -4;
    if (startEdge == endEdge) {
        result_ = DBLoader::subPolyline(startShape, startFoot, endFoot);
        resultCost_ = 0.0;
        return 2;
    }
    progressTotal_ = DBLoader::pointDistance(startFoot, endFoot) / 1000.0;

    EdgeWeighterHolder chain;
    buildWeighterChain(chain, loader_, heightOptimisation_, routingType_, parameters_);
    if (cancelled()) return -4;

    loader_.clearCaches();
    const std::int32_t startNode = loader_.addVirtualStart(startFoot, startEdge);
    const std::int32_t endNode = loader_.addVirtualEnd(endFoot, endEdge);
    // A start or end edge without points cannot be split.
    if (startNode == 0) return -2;
    if (endNode == 0) return -3;

    std::unordered_map<std::int32_t, NodeState> states;
    states_ = &states;
    struct Forget {
        std::unordered_map<std::int32_t, NodeState>*& states;
        ~Forget() { states = nullptr; }
    } forget{states_};
    std::vector<OpenItem> heap;
    NodeState& s = states[startNode];
    s.g = 0.0f;
    s.predecessor = startNode;
    s.open = true;
    heapPush(heap, {startNode, std::numeric_limits<double>::max()}, s);
    bool found = false;
    while (!heap.empty()) {
        const std::int32_t cur = heapPop(heap).node;
        NodeState& cs = states[cur];
        cs.open = false;
        if (cs.closed) continue;
        if (cur == endNode) {
            found = true;
            break;
        }
        if (cancelled()) return -4;
        if (double(cs.gain) > maxGain_) continue;
        std::int32_t queries = queryCount_.load(std::memory_order_relaxed);
        const std::vector<GraphEdge> edges = loader_.outgoingEdges(cur, queries);
        queryCount_.store(queries, std::memory_order_relaxed);
        const double curG = states[cur].g;
        const float curGain = states[cur].gain;
        for (const GraphEdge& e : edges) {
            const bool forward = e.startNode == cur;
            const std::int32_t w = forward ? e.endNode : e.startNode;
            const P2D wPos = forward ? P2D(e.endX, e.endY) : P2D(e.startX, e.startY);
            const std::int32_t gain = forward ? e.gainForward : e.gainBackward;
            double cost = e.length;
            if (!chain.weight(e, cost, forward)) cost = std::numeric_limits<double>::max();
            const double candidate = curG + cost;
            NodeState& ws = states[w];
            if (double(ws.g) > candidate) {
                const double h = DBLoader::pointDistance(wPos, end_) / 1000.0;
                progressCurrent_ = h;
                ws.g = float(candidate);
                const double f = candidate + h * heuristicWeight_;
                if (ws.open && ws.heapIndex >= 0) {
                    heap[std::size_t(ws.heapIndex)].f = f;
                    heapUp(heap, std::size_t(ws.heapIndex));
                    heapDown(heap, std::size_t(ws.heapIndex));
                } else if (!ws.closed) {
                    heapPush(heap, {w, f}, ws);
                    ws.open = true;
                }
                ws.predecessor = cur;
                ws.predecessorEdge = e.id;
                ws.gain = curGain + float(gain);
                nodeCount_ = std::int32_t(states.size());
            }
        }
        states[cur].closed = true;
    }
    if (!found) return -1;
    resultCost_ = states[endNode].g;

    if (cancelled()) return -4;
    std::vector<std::int32_t> nodes;
    for (std::int32_t n = endNode;; n = states[n].predecessor) {
        nodes.push_back(n);
        if (states[n].predecessor == n || nodes.size() > states.size()) break;
    }
    std::reverse(nodes.begin(), nodes.end());
    if (cancelled()) return -4;
    result_.clear();
    progressTotal_ = double(nodes.size() - 1);
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        if (cancelled()) return -4;
        progressCurrent_ = double(i - 1);
        const std::vector<P2D> shape =
            loader_.edgeShape(states[nodes[i]].predecessorEdge, nodes[i - 1], nodes[i]);
        result_.insert(result_.end(), shape.begin(), shape.end());
    }
    return 1;
}
