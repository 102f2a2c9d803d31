#pragma once
// The kit's containers of untyped pointers (and ints). They never own what
// they point to, never report through KexError and signal failure by a false
// (0) or null result.
//
// PointerArray grows linearly by its grow step (20 for an empty array, 100 for
// a sized one); insertion in the middle always builds a new slot array.
// IntArray is the same for ints (grow step 1). DoubleArray holds pointers with
// a double key, kept ascending by insertSorted.
// PtrQueue, PtrStack and PtrList2 are linked containers that recycle their
// nodes through a node pool: nodes are freed only with the container.

#include <cstddef>
#include <new>

#include "geometry/meshes/SlotPool.h"

class PointerArray {
public:
    typedef int (*CompareFunc)(const void*, const void*);

    PointerArray();
    explicit PointerArray(int n);
    PointerArray(const PointerArray& other);
    ~PointerArray();
    PointerArray& operator=(const PointerArray& other);

    int append(void* p);
    int insertAt(int i, void* p);
    int removeAt(int i);
    int indexOf(const void* p, int n = 1) const;
    int remove(const void* p, int n = 1);
    // Stores p at slot i, growing the capacity to the smallest multiple of the
    // grow step above i when needed; a negative index is refused (false).
    int setAt(int i, void* p);
    void* get(int i) const { return i < 0 || i >= count ? nullptr : items[i]; }
    // For a pass over the array at entry i: asks the processor for the
    // object `ahead` entries further on (the objects lie anywhere in memory).
    void fetchAhead(int i, int ahead = 16) const {
        if (i + ahead < count) __builtin_prefetch(items[i + ahead]);
    }
    int appendAll(const PointerArray& other);
    int shrink();
    void sort(CompareFunc cmp);
    // Pointer to the matching slot of a sorted array; null when not sorted.
    void* bsearch(const void* key, CompareFunc cmp) const;

    // Owners read and set these directly (setting count to 0 empties the array
    // after the owner has deleted the objects; count must stay within
    // capacity).
    void** items = nullptr;
    int count = 0;
    int capacity = 0;
    int growStep = 20;
    int sorted = 0;

private:
    bool reallocate(int newCapacity);
    void copyFrom(const PointerArray& other);
};

class IntArray {
public:
    IntArray();
    explicit IntArray(int n);  // n ints, left for the caller to set
    IntArray(const IntArray& other);
    ~IntArray();
    IntArray& operator=(const IntArray& other);

    int append(const int& value);
    int insertAt(int i, const int& value);
    int removeAt(int i);
    int indexOf(const int& value, int n = 1) const;
    int remove(const int& value, int n = 1);
    int setAt(int i, const int& value);  // negative index: false
    int appendAll(const IntArray& other);
    int shrink();

    int* items = nullptr;
    int count = 0;
    int capacity = 0;
    int growStep = 1;

private:
    bool reallocate(int newCapacity);
    void copyFrom(const IntArray& other);
};

class DoubleArray {
public:
    DoubleArray();
    explicit DoubleArray(int n);  // n null pointers with key 0.0
    DoubleArray(const DoubleArray& other);
    ~DoubleArray();
    DoubleArray& operator=(const DoubleArray& other);

    int append(void* p, double key);
    // Inserts before the first pair whose key is not below `key`.
    int insertSorted(void* p, double key);
    int removeAt(int i);
    int indexOf(const void* p, int n = 1) const;
    // First pair with this key, advanced over up to n - 1 following pairs with
    // an equal key; -1 when no pair has the key. Needs ascending keys.
    int indexOfKey(double key, int n = 1) const;
    int shrink();

    void** items = nullptr;
    double* keys = nullptr;
    int count = 0;
    int capacity = 0;
    int growStep = 1;

private:
    bool reallocate(int newCapacity);
    int insertPairAt(int i, void* p, double key);
    void copyFrom(const DoubleArray& other);
};

// A pool of spare nodes of one node type, linked through `Link`. Nodes leave
// at the front and come back at the end. New nodes come from the thread's
// slot pool of their size (containers made for one search and dropped after
// it would otherwise ask the heap for every node), and go back there when
// the pool is released.
template <class Node, Node* Node::*Link>
class NodePool {
public:
    NodePool() = default;
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;
    ~NodePool() { releaseAll(); }

    Node* get()
    {
        Node* node = first_;
        if (!node) return fresh();
        first_ = node->*Link;
        if (!first_)
            last_ = nullptr;
        *node = Node();
        return node;
    }
    void put(Node* node)
    {
        node->*Link = nullptr;
        if (last_)
            last_->*Link = node;
        else
            first_ = node;
        last_ = node;
    }
    void releaseAll()
    {
        while (first_) {
            Node* next = first_->*Link;
            dispose(first_);
            first_ = next;
        }
        last_ = nullptr;
    }

private:
#ifdef GLIDORA_PLAIN_ELEMENTS
    static Node* fresh() { return new (std::nothrow) Node(); }
    static void dispose(Node* node) { delete node; }
#else
    static constexpr std::size_t slot = (sizeof(Node) + 15) / 16 * 16;
    static Node* fresh() {
        void* raw = kex::SlotPool<slot>::allocate();
        return raw ? new (raw) Node() : nullptr;
    }
    static void dispose(Node* node) {
        node->~Node();
        kex::SlotPool<slot>::release(node);
    }
#endif

    Node* first_ = nullptr;
    Node* last_ = nullptr;
};

struct PtrQueueNode {
    PtrQueueNode* next = nullptr;
    void* item = nullptr;
};

struct PtrList2Node {
    PtrList2Node* previous = nullptr;
    PtrList2Node* next = nullptr;
    void* item = nullptr;
};

// First in, first out: a ring of slots that doubles when full (the hot
// searches append and take in tight loops, so both are inline).
class PtrQueue {
public:
    PtrQueue() = default;
    PtrQueue(const PtrQueue& other);
    PtrQueue& operator=(const PtrQueue& other);
    ~PtrQueue();

    int append(void* item)
    {
        if (count == capacity_ && !grow())
            return 0;
        ring_[(head_ + count) & (capacity_ - 1)] = item;
        ++count;
        return 1;
    }
    void* takeFirst()
    {
        if (count == 0)
            return nullptr;
        void* item = ring_[head_];
        head_ = (head_ + 1) & (capacity_ - 1);
        --count;
        return item;
    }
    void* first() const { return count > 0 ? ring_[head_] : nullptr; }
    void clear()
    {
        head_ = 0;
        count = 0;
    }

    int count = 0;

private:
    bool grow();
    void** ring_ = nullptr;
    int head_ = 0;
    int capacity_ = 0;  // 0 or a power of two
};

// Last in, first out.
class PtrStack {
public:
    PtrStack() = default;
    PtrStack(const PtrStack& other);
    PtrStack& operator=(const PtrStack& other);
    ~PtrStack();

    int push(void* item);
    void* pop();
    void* top() const;
    void clear();

    int count = 0;

private:
    void copyFrom(const PtrStack& other);
    NodePool<PtrQueueNode, &PtrQueueNode::next> pool_;
    PtrQueueNode* top_ = nullptr;
};

// Double-ended list.
class PtrList2 {
public:
    PtrList2() = default;
    PtrList2(const PtrList2& other);
    PtrList2& operator=(const PtrList2& other);
    ~PtrList2();

    int prepend(void* item);
    int append(void* item);
    void* takeFirst();
    void* takeLast();
    void* first() const;
    void* last() const;
    void clear();

    int count = 0;

private:
    NodePool<PtrList2Node, &PtrList2Node::previous> pool_;
    PtrList2Node* head_ = nullptr;
    PtrList2Node* tail_ = nullptr;
};
