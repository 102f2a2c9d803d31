/*
 * Keeps the pointers in an array-backed binary tree where slot i has its children at 2i+1 and
 * 2i+2. Adding writes to the end and lifts the item; removing the top moves the last item to slot
 * 0 and sinks it.
 */
#include "geometry/core/Heap.h"

#include <algorithm>

Heap::Heap() : Heap(nullptr, 20) {}

Heap::Heap(HeapCompareFunction c) : Heap(c, 20) {}

Heap::Heap(HeapCompareFunction c, int n) : capacity(n > 0 ? n : 0), growStep(n), cmp(c) {
    if (capacity > 0) items = new void*[capacity]();
}

Heap::Heap(const Heap& other) { copyFrom(other); }

Heap& Heap::operator=(const Heap& other) {
    if (this != &other) {
        delete[] items;
        items = nullptr;
        copyFrom(other);
    }
    return *this;
}

Heap::~Heap() { delete[] items; }

void Heap::copyFrom(const Heap& other) {
    size = other.size;
    // The copy has no spare slots, so its next push grows the array.
    capacity = other.size;
    growStep = other.growStep;
    cmp = other.cmp;
    items = capacity > 0 ? new void*[capacity] : nullptr;
    std::copy(other.items, other.items + size, items);
}

int Heap::compare(const void* a, const void* b) { return cmp ? cmp(a, b) : 0; }

void Heap::push(void* p) {
    if (size == capacity) {
        // A heap made with zero slots still has to take the item.
        const int newCapacity = capacity + std::max(growStep, 1);
        void** grown = new void*[newCapacity]();
        std::copy(items, items + size, grown);
        delete[] items;
        items = grown;
        capacity = newCapacity;
    }
    items[size++] = p;
    if (size > 1) siftUp(size - 1);
}

void* Heap::pop() {
    if (size == 0) return nullptr;
    void* result = items[0];
    items[0] = items[--size];
    // After the last item is taken, size is 0 and siftDown returns at once.
    siftDown(0);
    return result;
}

void Heap::siftUp(int i) {
    void* x = items[i];
    while (i > 0) {
        const int parent = (i - 1) / 2;
        // Only a strictly greater parent stops the climb, so an item rises above its equals.
        if (order(items[parent], x) > 0) break;
        items[i] = items[parent];
        i = parent;
    }
    items[i] = x;
}

void Heap::siftDown(int i) {
    if (size == 0) return;
    void* x = items[i];
    // Slots from size / 2 on have no children: with size 5, slots 2 to 4 are leaves.
    while (i < size / 2) {
        int c = 2 * i + 1;
        if (c + 1 < size && order(items[c], items[c + 1]) < 0) ++c;
        if (order(x, items[c]) >= 0) break;
        items[i] = items[c];
        i = c;
    }
    items[i] = x;
}
