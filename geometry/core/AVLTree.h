#pragma once
// Height-balanced binary search tree of untyped pointers.
//
// The order comes from the owner's comparison function cmp(a, b): negative
// when a comes before b, 0 when equal, positive after. Every search and update
// compares through the virtual compare(), which a subclass may override. Items
// comparing equal are stored once. The tree never owns its items; removed
// nodes are kept for reuse and freed by the destructor.

#include "geometry/core/PointerArray.h"

#include <cstdint>

using AVLCompareFunction = int (*)(const void* a, const void* b);
using AVLWalkFunction = void (*)(void* item);

struct AVLNode {
    AVLNode* right = nullptr;
    AVLNode* left = nullptr;  // also the pool link of spare nodes
    void* item = nullptr;
    int16_t balance = 0;  // height(right) - height(left)
};

class AVLTree {
public:
    explicit AVLTree(AVLCompareFunction cmp = nullptr);
    AVLTree(const AVLTree& other);
    AVLTree& operator=(const AVLTree& other);
    virtual ~AVLTree();

    // cmp(a, b), or 0 without a comparison function.
    virtual int compare(const void* a, const void* b);

    void clear();
    // An item comparing equal to p leaves the tree unchanged.
    void insert(void* p);
    // An item comparing equal is removed and returned; otherwise p is
    // inserted and null returned.
    void* insertOrRemove(void* p);
    void remove(const void* p);
    void* takeRoot();
    int contains(const void* p);
    void* find(const void* p);
    // The item comparing equal, else the last item on the search path (a
    // neighbour of p in order); null when empty.
    void* findNearest(const void* p);
    void* successor(const void* p);
    void* predecessor(const void* p);
    void* first() const;
    void* last() const;
    // All items ascending; the queue belongs to the caller.
    PtrQueue* items() const;
    // order 0: node, left, right; 1: left, node, right; 2: left, right, node.
    void walk(AVLWalkFunction fn, int order) const;

    int getCount() const { return count; }
    const AVLNode* getRoot() const { return root; }

protected:
    AVLNode* root = nullptr;
    int count = 0;
    AVLCompareFunction cmp = nullptr;

private:
    AVLNode* newNode(void* item);
    void releaseSubtree(AVLNode* n);
    AVLNode* copySubtree(const AVLNode* n);
    // Inserts p below *slot; returns the equal item already stored, or null.
    void* insertAt(AVLNode*& slot, void* p, bool& grew);
    // Removes the item comparing equal to p below *slot; returns it or null.
    void* removeBelow(AVLNode*& slot, const void* p, bool& shrank);
    // Unlinks the node in *slot (whose item is handed back).
    void* removeNodeAt(AVLNode*& slot, bool& shrank);
    void takeRightmost(AVLNode*& slot, AVLNode* target, bool& shrank);
    static void leftShrank(AVLNode*& p, bool& shrank);
    static void rightShrank(AVLNode*& p, bool& shrank);

    NodePool<AVLNode, &AVLNode::left> pool;
};
