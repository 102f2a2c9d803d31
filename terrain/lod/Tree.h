#pragma once
// A quadtree node holding a payload: no children or exactly four, in the
// order north-west, north-east, south-west, south-east. Deleting a node
// deletes its children first. Nodes take their memory from the slot pool of
// their size, with the links a walk follows in their first cache line.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/meshes/SlotPool.h"

template <class T>
class Tree {
public:
    Tree(T payload, uint16_t depth, Tree* parent)
        : parent_(parent), depth_(depth), payload_(std::move(payload)) {}
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    virtual ~Tree() { deleteChildren(); }

    KEX_SLOT_POOL_ALLOCATION(Tree)

    virtual Tree* createChild(T payload, uint16_t depth, Tree* parent) {
        return new Tree(std::move(payload), depth, parent);
    }
    // Gives the node four children; the payload type makes them
    // (T::makeChild(parentPayload, quadrant)). Nothing when it has some.
    virtual void split() {
        if (hasChildren()) return;
        for (int q = 0; q < 4; ++q)
            children_[q] = createChild(payload_.makeChild(q), uint16_t(depth_ + 1), this);
    }
    void deleteChildren() {
        for (auto*& c : children_) {
            delete c;
            c = nullptr;
        }
    }
    // Takes the four children out of the tree, to be deleted by the caller
    // (they keep their subtrees and still name this node as their parent).
    template <class Out>
    void detachChildren(Out& out) {
        if (!hasChildren()) return;
        for (auto*& c : children_) {
            out.push_back(c);
            c = nullptr;
        }
    }

    // Calls f(node) for this node and, depth first, for the children of
    // every node for which f answers true.
    template <class F>
    void visit(F f) {
        std::vector<Tree*> stack{this};
        while (!stack.empty()) {
            Tree* n = stack.back();
            stack.pop_back();
            if (f(n) && n->hasChildren())
                for (int q = 3; q >= 0; --q) stack.push_back(n->children_[q]);
        }
    }

    bool hasChildren() const { return children_[0] != nullptr; }
    Tree* child(int q) const { return children_[q]; }
    Tree* parent() const { return parent_; }
    uint16_t depth() const { return depth_; }
    T& quad() { return payload_; }
    const T& quad() const { return payload_; }

private:
    std::array<Tree*, 4> children_{nullptr, nullptr, nullptr, nullptr};
    Tree* parent_ = nullptr;
    uint16_t depth_ = 0;
    T payload_;
};
