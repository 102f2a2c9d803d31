#pragma once
// RoutingLite: one offline route between two grid positions over the road
// graph of the feature database, an A* search with a weighted straight-line
// heuristic on a thread of its own. Start and end are attached to their
// nearest edges as virtual nodes, so a route runs from foot point to foot
// point; costs are edge lengths in km shaped by the edge weighters.
//
// Result codes: 1 route found, 2 start and end on the same edge, -1 no route,
// -2 no edge near the start, -3 none near the end, -4 cancelled.
//
// Threads: set-up on the GUI thread while no search runs; the loader, the
// result and the parameters belong to the search thread from start() until
// the status is not 0. Status, cancel request, running and the progress
// values are atomic; the progress values may mix two moments.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"
#include "routing/DBLoader.h"

class EdgeWeighterHolder;

class RoutingLite {
public:
    RoutingLite();
    virtual ~RoutingLite();
    RoutingLite(const RoutingLite&) = delete;
    RoutingLite& operator=(const RoutingLite&) = delete;

    // --- Set-up -------------------------------------------------------------
    void setDatabase(SQLiteConnection* connection, bool secondSchema, const std::string& schemaName) {
        loader_.open(connection, secondSchema, schemaName);
    }
    void setBBox(const BBox2D& box) { loader_.setDataBox(box); }
    void setLevel(int level) { loader_.setLevel(level); }
    void setSubnetFilter(bool on) { loader_.setSubnetFilter(on); }
    void reset();
    void addParameter(const std::string& name, std::int32_t value);
    void setStart(double x, double y) { start_ = P2D(x, y); }
    void setEnd(double x, double y) { end_ = P2D(x, y); }
    double& heuristicWeight() { return heuristicWeight_; }
    const std::vector<std::pair<std::string, std::int32_t>>& parameters() const { return parameters_; }
    std::int32_t routingType() const { return routingType_; }
    bool heightOptimisation() const { return heightOptimisation_; }
    double maximumGain() const { return maxGain_; }

    // The parameter descriptions of the road database.
    DBLoader& loader() { return loader_; }
    const DBLoader& loader() const { return loader_; }
    int parameterCount() const { return loader_.parameterCount(); }

    // --- Running ------------------------------------------------------------
    void start();
    // Requests the cancel and waits until the running search stored its code.
    void cancel();
    int isFinished() const { return status_.load(); }
    // Waits until the thread of the last start() has ended; whether one is
    // left to wait for.
    void join();
    bool holdsThread() const { return thread_.joinable(); }
    bool isRunning() const { return running_.load(); }
    void progress(double& current, double& total, std::int32_t& queries, std::int32_t& nodes) const;
    std::vector<P2D> resultPoints() const { return result_; }
    // The cost of the last route of code 1 (km, weighted), 0 for code 2.
    double resultCost() const { return resultCost_; }

    // The search itself on the calling thread (the thread of start() runs it).
    int search();

    // Timing and position lines of every search on standard error; off by default.
    static void setLogging(bool on) { logging_.store(on); }
    static bool logging() { return logging_.load(); }

private:
    // The search's state of a node, by the loader's dense node index; the
    // states a search touched are reset before the next.
    struct NodeState {
        float g = 3.402823466e+38f;
        float gain = 0.0f;
        std::int32_t predecessor = -1;      // node index
        std::int32_t predecessorEdge = -1;  // edge index
        std::int32_t heapIndex = -1;        // its item's place in the open list
        bool open = false;
        bool closed = false;
        bool touched = false;
    };
    struct OpenItem {
        std::int32_t node;
        double f;
    };

    int runSearch();
    // The A* search between two attachments and the route's points.
    int routeBetween(const EdgeCandidate& from, const EdgeCandidate& to, const EdgeWeighterHolder& chain);
    // The open list: a binary min-heap by f over a contiguous array, each
    // item's place kept in its node's state for the decrease of f.
    void heapPush(OpenItem item);
    OpenItem heapPop();
    void heapUp(std::size_t i);
    void heapDown(std::size_t i);
    NodeState& touch(std::int32_t node) {
        NodeState& s = states_[std::size_t(node)];
        if (!s.touched) {
            s.touched = true;
            touched_.push_back(node);
        }
        return s;
    }
    void resetStates();

    DBLoader loader_;
    P2D start_{0.0, 0.0}, end_{0.0, 0.0};
    std::vector<P2D> result_;
    double resultCost_ = 0.0;
    std::vector<NodeState> states_;
    std::vector<std::int32_t> touched_;
    std::vector<OpenItem> heap_;
    std::vector<std::pair<std::string, std::int32_t>> parameters_;
    std::int32_t routingType_ = 0;
    bool heightOptimisation_ = false;
    double maxGain_ = 0.0;
    double heuristicWeight_ = 1.0;
    std::atomic<int> status_{0};
    std::atomic<bool> cancel_{false};
    std::atomic<bool> running_{false};
    // Written by the search, read by the GUI thread at any time: each value
    // is whole, the four together may come from two moments.
    std::atomic<double> progressCurrent_{0.0}, progressTotal_{0.0};
    std::atomic<std::int32_t> queryCount_{0}, nodeCount_{0};
    std::thread thread_;
    static std::atomic<bool> logging_;
};
