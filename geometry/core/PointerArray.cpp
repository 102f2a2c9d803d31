/*
 * Keeps growable arrays of pointers, ints and pointer-and-key pairs, a ring-buffer queue, and a
 * stack and a doubly linked list built from pooled nodes. PointerArray and IntArray lend their own
 * fields to the shared Slots template, which does the work; DoubleArray repeats the scheme for two
 * parallel arrays that must change together. Storage is requested without exceptions, so a failed
 * allocation shows as a 0, false or shorter result. Stored pointers are copied and dropped, but
 * the objects behind them are never freed here. PointerArray also records whether it is sorted,
 * and its binary search depends on that record.
 */
#include "geometry/core/PointerArray.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>

namespace {

// A grow step that an owner set to 0 or below would never make room.
int effectiveStep(int growStep)
{
    return growStep > 0 ? growStep : 1;
}

// count + extra as a new capacity, or -1 when it does not fit an int.
int grownCapacity(long long wanted)
{
    // Callers do their sums in long long, so the value is still exact when it is compared here.
    // The -1 lets them give up before they touch the array.
    return wanted > INT_MAX ? -1 : static_cast<int>(wanted);
}

// Smallest multiple of step that exceeds i; -1 when it does not fit an int.
int capacityAbove(int i, int step)
{
    // Division rounds down, so one step more lands above i: for i = 25 and step 20, 25 / 20 + 1 =
    // 2 steps give 40, and i = 40 gives 60. i must not be negative.
    long long steps = static_cast<long long>(i) / step + 1;
    return grownCapacity(steps * step);
}

// Growable arrays of one element type. PointerArray and IntArray keep their
// slots the same way; these operate on an array's items, count and capacity.
template <class T>
struct Slots {
    // References into the owning array: what these methods write to items, count and capacity
    // changes the array itself. growStep is a plain copy and is only read.
    T*& items;
    int& count;
    int& capacity;
    int growStep;

    // Copies other's live elements into fresh storage of exactly that size.
    void copyOf(const T* otherItems, int otherCount) {
        // The old pointer is overwritten, not freed, so an array that already holds storage must
        // release it before calling this.
        items = nullptr;
        count = 0;
        capacity = 0;
        if (otherCount <= 0)
            return;
        // The slots need no initial value because the copy below fills them all. If the allocation
        // fails, the array stays validly empty, with count and capacity 0.
        items = new (std::nothrow) T[otherCount];
        if (!items)
            return;
        std::copy(otherItems, otherItems + otherCount, items);
        count = otherCount;
        capacity = otherCount;
    }

    // Moves the live elements to storage of newCapacity slots and zeroes the spare ones. The old
    // block is freed only after the copy, so a false result leaves the array as it was. A capacity
    // below count is refused, as it would cut off live elements; 0 is accepted for an empty array
    // and leaves items null.
    bool reallocate(int newCapacity) {
        if (newCapacity < count)
            return false;
        T* fresh = nullptr;
        if (newCapacity > 0) {
            fresh = new (std::nothrow) T[newCapacity]();
            if (!fresh)
                return false;
            std::copy(items, items + count, fresh);
        }
        delete[] items;
        items = fresh;
        capacity = newCapacity;
        return true;
    }

    int append(T value) {  // by value: it may live in this array
        if (count >= capacity) {
            // Capacity grows by a fixed step, not by a factor: with step 20 it goes 0, 20, 40, 60.
            // Filling a large array with a small step therefore copies its contents many times.
            int wanted = grownCapacity(static_cast<long long>(capacity) + effectiveStep(growStep));
            if (wanted < 0 || !reallocate(wanted))
                return 0;
        }
        items[count++] = value;
        return 1;
    }

    // An index at or past the end appends, so no gap arises; a negative index fails. Otherwise a
    // new block is built even when there is room, which makes each insertion a full copy.
    // Inserting X at 1 into A B C copies A, writes X, then copies B C behind it.
    int insertAt(int i, T value) {
        if (i >= count)
            return append(value);
        if (i < 0)
            return 0;
        int newCapacity = capacity;
        if (count >= capacity) {
            newCapacity = grownCapacity(static_cast<long long>(capacity) + effectiveStep(growStep));
            if (newCapacity < 0)
                return 0;
        }
        T* fresh = new (std::nothrow) T[newCapacity]();
        if (!fresh)
            return 0;
        std::copy(items, items + i, fresh);
        fresh[i] = value;
        std::copy(items + i, items + count, fresh + i + 1);
        delete[] items;
        items = fresh;
        capacity = newCapacity;
        ++count;
        return 1;
    }

    // Closes the gap by moving the tail down one slot. Capacity stays, and a pointer taken out is
    // not deleted. With the last element the moved range is empty and only count drops.
    int removeAt(int i) {
        if (i < 0 || i >= count)
            return 0;
        std::copy(items + i + 1, items + count, items + i);
        --count;
        return 1;
    }

    int indexOf(const T& value, int n) const {
        if (n < 1)
            return -1;
        // n counts matches from 1 and goes down only on a hit, because && skips the decrement for
        // other items. In 7 3 7, looking for 7 with n = 2 returns index 2.
        for (int i = 0; i < count; ++i)
            if (items[i] == value && --n == 0)
                return i;
        return -1;
    }

    int setAt(int i, T value) {
        if (i < 0)
            return 0;
        // Past the capacity, the array grows to the next multiple of the step. With count and
        // capacity 20, step 20 and i = 25, the capacity becomes 40 and count 26; slots 20 to 24
        // read as zero.
        if (i >= capacity) {
            int wanted = capacityAbove(i, effectiveStep(growStep));
            if (wanted < 0 || !reallocate(wanted))
                return 0;
            count = i + 1;
        }
        items[i] = value;
        // A write between count and capacity extends the array, so count 3 and i = 7 give count 8.
        // A write below count leaves it alone.
        count = std::max(count, i + 1);
        return 1;
    }

    int appendAll(const T* otherItems, int otherCount) {
        // A new block is made on each call, with one grow step of slack: step 20, 5 elements here
        // and 3 more give capacity 28.
        int wanted = grownCapacity(static_cast<long long>(effectiveStep(growStep)) + count + otherCount);
        if (wanted < 0)
            return 0;
        T* fresh = new (std::nothrow) T[wanted]();
        if (!fresh)
            return 0;
        // `other` may be this array: copy from the old slots before freeing them.
        std::copy(items, items + count, fresh);
        std::copy(otherItems, otherItems + otherCount, fresh + count);
        delete[] items;
        items = fresh;
        capacity = wanted;
        // otherCount was passed by value, so it still holds the old length when an array is
        // appended to itself.
        count += otherCount;
        return 1;
    }

    int shrink() {
        if (count == capacity)
            return count;
        if (count <= 0) {
            delete[] items;
            items = nullptr;
            capacity = 0;
            count = 0;
            return 0;
        }
        // The result can be ignored: if no smaller block is available, the contents stay intact
        // and only the spare slots remain.
        reallocate(count);
        return count;
    }
};

Slots<void*> slotsOf(PointerArray& a) { return {a.items, a.count, a.capacity, a.growStep}; }
Slots<int> slotsOf(IntArray& a) { return {a.items, a.count, a.capacity, a.growStep}; }

}  // namespace

// ---------------------------------------------------------------- PointerArray

PointerArray::PointerArray() = default;

// The array starts with n null entries that already count as elements, so a following append lands
// at index n, not at 0.
PointerArray::PointerArray(int n) : growStep(100)
{
    if (n > 0) {
        items = new (std::nothrow) void*[n]();
        if (items) {
            count = n;
            capacity = n;
        }
    }
}

PointerArray::PointerArray(const PointerArray& other)
{
    copyFrom(other);
}

PointerArray::~PointerArray()
{
    delete[] items;
}

PointerArray& PointerArray::operator=(const PointerArray& other)
{
    if (this != &other) {
        delete[] items;
        items = nullptr;
        copyFrom(other);
    }
    return *this;
}

void PointerArray::copyFrom(const PointerArray& other)
{
    // The copy counts as unsorted even when the source was sorted, so it needs its own sort before
    // bsearch will answer. An empty source also resets the grow step to 100 instead of passing its
    // own on.
    sorted = 0;
    growStep = other.count <= 0 ? 100 : other.growStep;
    slotsOf(*this).copyOf(other.items, other.count);
}

bool PointerArray::reallocate(int newCapacity)
{
    return slotsOf(*this).reallocate(newCapacity);
}

int PointerArray::append(void* p)
{
    if (!slotsOf(*this).append(p))
        return 0;
    sorted = 0;
    return 1;
}

int PointerArray::insertAt(int i, void* p)
{
    if (!slotsOf(*this).insertAt(i, p))
        return 0;
    sorted = 0;
    return 1;
}

int PointerArray::removeAt(int i)
{
    // The sorted flag stays, since taking an element out does not disturb the order of the rest.
    return slotsOf(*this).removeAt(i);
}

int PointerArray::indexOf(const void* p, int n) const
{
    // The cast only serves to build the Slots view, which wants a mutable array; the search itself
    // writes nothing.
    return slotsOf(*const_cast<PointerArray*>(this)).indexOf(const_cast<void*>(p), n);
}

int PointerArray::remove(const void* p, int n)
{
    // When nothing matches, indexOf gives -1, which removeAt rejects, so the result is 0 and the
    // array is unchanged.
    return removeAt(indexOf(p, n));
}

int PointerArray::setAt(int i, void* p)
{
    if (!slotsOf(*this).setAt(i, p))
        return 0;
    sorted = 0;
    return 1;
}

int PointerArray::appendAll(const PointerArray& other)
{
    if (!slotsOf(*this).appendAll(other.items, other.count))
        return 0;
    sorted = 0;
    return 1;
}

int PointerArray::shrink()
{
    return slotsOf(*this).shrink();
}

void PointerArray::sort(CompareFunc cmp)
{
    if (count > 1 && cmp)
        std::qsort(items, static_cast<size_t>(count), sizeof(void*), cmp);
    sorted = 1;
}

void* PointerArray::bsearch(const void* key, CompareFunc cmp) const
{
    // Changes such as append, insertAt and setAt clear the flag, so a search after them returns
    // null until the array is sorted again.
    if (!sorted || count <= 0 || !cmp)
        return nullptr;
    // cmp receives key unchanged as its first argument and the address of a slot, not the stored
    // pointer, as its second. The result is likewise the address of the matching slot, so it takes
    // one more dereference to reach the stored pointer. Use the ordering the array was sorted
    // with.
    return std::bsearch(key, items, static_cast<size_t>(count), sizeof(void*), cmp);
}

// -------------------------------------------------------------------- IntArray

IntArray::IntArray() = default;

IntArray::IntArray(int n)
{
    if (n > 0) {
        // The values are the caller's to set; they start at 0 all the same.
        items = new (std::nothrow) int[n]();
        if (items) {
            count = n;
            capacity = n;
        }
    }
}

IntArray::IntArray(const IntArray& other)
{
    copyFrom(other);
}

IntArray::~IntArray()
{
    delete[] items;
}

IntArray& IntArray::operator=(const IntArray& other)
{
    if (this != &other) {
        delete[] items;
        items = nullptr;
        copyFrom(other);
    }
    return *this;
}

void IntArray::copyFrom(const IntArray& other)
{
    growStep = other.growStep;
    slotsOf(*this).copyOf(other.items, other.count);
}

bool IntArray::reallocate(int newCapacity)
{
    return slotsOf(*this).reallocate(newCapacity);
}

int IntArray::append(const int& value)
{
    return slotsOf(*this).append(value);
}

int IntArray::insertAt(int i, const int& value)
{
    return slotsOf(*this).insertAt(i, value);
}

int IntArray::removeAt(int i)
{
    return slotsOf(*this).removeAt(i);
}

int IntArray::indexOf(const int& value, int n) const
{
    return slotsOf(*const_cast<IntArray*>(this)).indexOf(value, n);
}

int IntArray::remove(const int& value, int n)
{
    return removeAt(indexOf(value, n));
}

int IntArray::setAt(int i, const int& value)
{
    return slotsOf(*this).setAt(i, value);
}

int IntArray::appendAll(const IntArray& other)
{
    return slotsOf(*this).appendAll(other.items, other.count);
}

int IntArray::shrink()
{
    return slotsOf(*this).shrink();
}

// ----------------------------------------------------------------- DoubleArray

DoubleArray::DoubleArray() = default;

DoubleArray::DoubleArray(int n)
{
    if (n > 0) {
        items = new (std::nothrow) void*[n]();
        keys = new (std::nothrow) double[n]();
        // Both blocks are needed. If either allocation fails, the other is released too, which is
        // harmless for the null one, and the array stays empty.
        if (items && keys) {
            count = n;
            capacity = n;
        } else {
            delete[] items;
            delete[] keys;
            items = nullptr;
            keys = nullptr;
        }
    }
}

DoubleArray::DoubleArray(const DoubleArray& other)
{
    copyFrom(other);
}

DoubleArray::~DoubleArray()
{
    delete[] items;
    delete[] keys;
}

DoubleArray& DoubleArray::operator=(const DoubleArray& other)
{
    if (this != &other) {
        delete[] items;
        delete[] keys;
        // The freed pointers need no reset here, because copyFrom first sets both to null.
        copyFrom(other);
    }
    return *this;
}

void DoubleArray::copyFrom(const DoubleArray& other)
{
    items = nullptr;
    keys = nullptr;
    count = 0;
    capacity = 0;
    if (other.count <= 0) {
        growStep = 1;
        return;
    }
    growStep = other.growStep;
    items = new (std::nothrow) void*[other.count];
    keys = new (std::nothrow) double[other.count];
    if (!items || !keys) {
        delete[] items;
        delete[] keys;
        items = nullptr;
        keys = nullptr;
        return;
    }
    std::copy(other.items, other.items + other.count, items);
    std::copy(other.keys, other.keys + other.count, keys);
    count = other.count;
    capacity = other.count;
}

// Both new blocks must exist before either old one is freed, so a failure leaves items and keys
// untouched and still matched index by index.
bool DoubleArray::reallocate(int newCapacity)
{
    if (newCapacity < count)
        return false;
    void** freshItems = nullptr;
    double* freshKeys = nullptr;
    if (newCapacity > 0) {
        freshItems = new (std::nothrow) void*[newCapacity]();
        freshKeys = new (std::nothrow) double[newCapacity]();
        if (!freshItems || !freshKeys) {
            delete[] freshItems;
            delete[] freshKeys;
            return false;
        }
        std::copy(items, items + count, freshItems);
        std::copy(keys, keys + count, freshKeys);
    }
    delete[] items;
    delete[] keys;
    items = freshItems;
    keys = freshKeys;
    capacity = newCapacity;
    return true;
}

// Shared by append and insertSorted. i must lie in 0 to count; it is not checked here. The tails
// move up from the back, since source and target overlap and a forward copy would overwrite
// elements not yet moved.
int DoubleArray::insertPairAt(int i, void* p, double key)
{
    if (count >= capacity) {
        int wanted = grownCapacity(static_cast<long long>(capacity) + effectiveStep(growStep));
        if (wanted < 0 || !reallocate(wanted))
            return 0;
    }
    std::copy_backward(items + i, items + count, items + count + 1);
    std::copy_backward(keys + i, keys + count, keys + count + 1);
    items[i] = p;
    keys[i] = key;
    ++count;
    return 1;
}

int DoubleArray::append(void* p, double key)
{
    return insertPairAt(count, p, key);
}

int DoubleArray::insertSorted(void* p, double key)
{
    // lower_bound finds the first key not less than key, so a new pair goes in front of those with
    // an equal key: 2 into 1 2 2 3 lands at index 1. The keys must already be ascending, which
    // append does not ensure.
    int position = static_cast<int>(std::lower_bound(keys, keys + count, key) - keys);
    return insertPairAt(position, p, key);
}

int DoubleArray::removeAt(int i)
{
    if (i < 0 || i >= count)
        return 0;
    std::copy(items + i + 1, items + count, items + i);
    std::copy(keys + i + 1, keys + count, keys + i);
    --count;
    return 1;
}

int DoubleArray::indexOf(const void* p, int n) const
{
    if (n < 1)
        return -1;
    for (int i = 0; i < count; ++i)
        if (items[i] == p && --n == 0)
            return i;
    return -1;
}

int DoubleArray::indexOfKey(double key, int n) const
{
    // Binary search, valid only while the keys are ascending. The test below rejects a position
    // past the end or one that holds a larger key.
    int i = static_cast<int>(std::lower_bound(keys, keys + count, key) - keys);
    if (i >= count || keys[i] != key)
        return -1;
    // Steps along the run of equal keys and stops at its end. In 1 2 2 3, key 2 with n = 2 gives
    // index 2, and so does n = 5: too large an n yields the last match, whereas indexOf returns
    // -1.
    for (int step = 1; step < n && i + 1 < count && keys[i + 1] == key; ++step)
        ++i;
    return i;
}

int DoubleArray::shrink()
{
    if (count == capacity)
        return count;
    if (count <= 0) {
        delete[] items;
        delete[] keys;
        items = nullptr;
        keys = nullptr;
        capacity = 0;
        count = 0;
        return 0;
    }
    reallocate(count);
    return count;
}

// -------------------------------------------------------------------- PtrQueue

namespace {

// Appends the items of the node chain from first on, in chain order.
template <class List, class Node>
void appendItems(List& list, const Node* first)
{
    for (const Node* n = first; n; n = n->next)
        list.append(n->item);
}

// Empties the list by taking from the front end until it is gone.
template <class List, class Node>
void drain(List& list, Node* const& front, void* (List::*take)())
{
    // front is a reference to the list's own end pointer, so the loop sees each take move it on.
    // Passed by value, it would never become null.
    while (front)
        (list.*take)();
    list.count = 0;
}

}  // namespace

PtrQueue::PtrQueue(const PtrQueue& other)
{
    *this = other;
}

PtrQueue& PtrQueue::operator=(const PtrQueue& other)
{
    // Without this test, assigning a queue to itself would clear the items it is about to copy. If
    // an append fails, the copy keeps the leading items in order.
    if (this != &other) {
        clear();
        for (int i = 0; i < other.count; ++i)
            if (!append(other.ring_[(other.head_ + i) & (other.capacity_ - 1)]))
                break;
    }
    return *this;
}

PtrQueue::~PtrQueue()
{
    std::free(ring_);
}

bool PtrQueue::grow()
{
    // The capacity starts at 16 and doubles, so it stays a power of two, as the masking with
    // capacity_ - 1 requires. The limit lets it reach 2^30; doubling once more would overflow an
    // int.
    if (capacity_ > (1 << 29))
        return false;
    const int capacity = capacity_ == 0 ? 16 : 2 * capacity_;
    auto** ring = static_cast<void**>(std::malloc(static_cast<std::size_t>(capacity) * sizeof(void*)));
    if (!ring)
        return false;
    // Unrolled into the new ring from its start.
    for (int i = 0; i < count; ++i)
        ring[i] = ring_[(head_ + i) & (capacity_ - 1)];
    // Freed only after the items are unrolled. With capacity 16 and head_ 10, the seventh item
    // sits at (10 + 6) & 15 = 0 and moves to slot 6, after which head_ can restart at 0.
    std::free(ring_);
    ring_ = ring;
    head_ = 0;
    capacity_ = capacity;
    return true;
}

// -------------------------------------------------------------------- PtrStack

void PtrStack::copyFrom(const PtrStack& other)
{
    // Walk the source from its top down and append each node below the last,
    // so that the copy pops in the source's order.
    PtrQueueNode* bottom = nullptr;
    // The stack must be empty on entry, as top_ is overwritten. If the pool runs out, the copy
    // holds the uppermost items and count matches them. The last node's next is not written here,
    // so the chain relies on the pool handing out nodes with a null next.
    for (PtrQueueNode* n = other.top_; n; n = n->next) {
        PtrQueueNode* node = pool_.get();
        if (!node)
            return;
        node->item = n->item;
        if (bottom)
            bottom->next = node;
        else
            top_ = node;
        bottom = node;
        ++count;
    }
}

PtrStack::PtrStack(const PtrStack& other)
{
    copyFrom(other);
}

PtrStack& PtrStack::operator=(const PtrStack& other)
{
    if (this != &other) {
        clear();
        copyFrom(other);
    }
    return *this;
}

PtrStack::~PtrStack()
{
    clear();
}

int PtrStack::push(void* item)
{
    PtrQueueNode* node = pool_.get();
    if (!node)
        return 0;
    node->item = item;
    node->next = top_;
    top_ = node;
    ++count;
    return 1;
}

void* PtrStack::pop()
{
    PtrQueueNode* node = top_;
    if (!node)
        return nullptr;
    // The link and the item are read before the node goes back to the pool, which may reuse it. A
    // null result can mean an empty stack or a stored null; count tells them apart.
    top_ = node->next;
    void* item = node->item;
    pool_.put(node);
    --count;
    return item;
}

void* PtrStack::top() const
{
    return top_ ? top_->item : nullptr;
}

void PtrStack::clear()
{
    drain(*this, top_, &PtrStack::pop);
}

// -------------------------------------------------------------------- PtrList2

PtrList2::PtrList2(const PtrList2& other)
{
    appendItems(*this, other.head_);
}

PtrList2& PtrList2::operator=(const PtrList2& other)
{
    if (this != &other) {
        clear();
        appendItems(*this, other.head_);
    }
    return *this;
}

PtrList2::~PtrList2()
{
    clear();
}

int PtrList2::prepend(void* item)
{
    PtrList2Node* node = pool_.get();
    if (!node)
        return 0;
    node->item = item;
    node->next = head_;
    // In an empty list the new node becomes both ends. head_ and tail_ are either both null or
    // both set, and each method that adds or takes a node keeps it so.
    if (head_)
        head_->previous = node;
    else
        tail_ = node;
    head_ = node;
    ++count;
    return 1;
}

int PtrList2::append(void* item)
{
    PtrList2Node* node = pool_.get();
    if (!node)
        return 0;
    node->item = item;
    // Only the link towards the old tail is set; next must already be null in a node from the
    // pool, or a walk from head_ would run past the end.
    node->previous = tail_;
    if (tail_)
        tail_->next = node;
    else
        head_ = node;
    tail_ = node;
    ++count;
    return 1;
}

void* PtrList2::takeFirst()
{
    PtrList2Node* node = head_;
    if (!node)
        return nullptr;
    head_ = node->next;
    // The new first node must forget the one taken, which is about to return to the pool. If that
    // was the only node, tail_ is cleared too, or the next append would link to a recycled node.
    if (head_)
        head_->previous = nullptr;
    else
        tail_ = nullptr;
    void* item = node->item;
    pool_.put(node);
    --count;
    return item;
}

void* PtrList2::takeLast()
{
    PtrList2Node* node = tail_;
    if (!node)
        return nullptr;
    tail_ = node->previous;
    if (tail_)
        tail_->next = nullptr;
    else
        head_ = nullptr;
    void* item = node->item;
    pool_.put(node);
    --count;
    return item;
}

void* PtrList2::first() const
{
    return head_ ? head_->item : nullptr;
}

void* PtrList2::last() const
{
    return tail_ ? tail_->item : nullptr;
}

void PtrList2::clear()
{
    drain(*this, head_, &PtrList2::takeFirst);
}
