#pragma once
// Binary heap (priority queue) of untyped pointers.
//
// The order comes from the owner's comparison function cmp(a, b): negative
// when a comes before b, 0 when equal, positive when a comes after b. The item
// that comes after all others is on top. The heap never owns its items.

using HeapCompareFunction = int (*)(const void* a, const void* b);

class Heap {
public:
    Heap();  // 20 slots, grow step 20, no comparison
    explicit Heap(HeapCompareFunction cmp);
    Heap(HeapCompareFunction cmp, int n);  // n slots, grow step n
    Heap(const Heap& other);
    Heap& operator=(const Heap& other);
    virtual ~Heap();

    // cmp(a, b), or 0 without a comparison function. The sifting calls cmp
    // directly when one is given and this operation otherwise, so a subclass
    // may supply the order by overriding it.
    virtual int compare(const void* a, const void* b);

    void push(void* p);
    void* pop();
    void* top() const { return size > 0 ? items[0] : nullptr; }
    // Slot i in array order (not sorted order); null outside 0..size-1.
    void* at(int i) const { return i >= 0 && i < size ? items[i] : nullptr; }

    int getSize() const { return size; }
    int getCapacity() const { return capacity; }
    int getGrowStep() const { return growStep; }

protected:
    int order(const void* a, const void* b) { return cmp ? cmp(a, b) : compare(a, b); }
    void siftUp(int i);
    void siftDown(int i);

    void** items = nullptr;  // owned slots
    int size = 0;
    int capacity = 0;
    int growStep = 20;
    HeapCompareFunction cmp = nullptr;

private:
    void copyFrom(const Heap& other);
};
