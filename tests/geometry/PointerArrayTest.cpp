/*
 * Checks the growable arrays and the queue, stack and list built for raw pointers: order, growth,
 * copying and behaviour when empty or out of range. Stored pointers are compared by address only,
 * so the tests need no real objects. Much of it pins exact capacities and grow steps, which differ
 * by how an array came about: default, sized, copied or assigned.
 */
#include "geometry/core/PointerArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Supplies distinct addresses; the values are never read. The ring test needs the most, 315 of the
// 512.
int objects[512];
void* P(int i) { return &objects[i]; }

// sort and bsearch pass the address of a slot, not the stored pointer, so one more dereference is
// needed. That is also why the searches pass &key. The two comparisons yield -1, 0 or 1 without
// narrowing a pointer difference to int.
int compareSlots(const void* a, const void* b)
{
    const int* x = *static_cast<int* const*>(a);
    const int* y = *static_cast<int* const*>(b);
    return (x > y) - (x < y);
}

TEST(PointerArray, GrowsLinearlyByItsStep)
{
    PointerArray empty;
    EXPECT_EQ(empty.growStep, 20);
    for (int i = 0; i < 21; ++i)
        ASSERT_TRUE(empty.append(P(i)));
    EXPECT_EQ(empty.count, 21);
    // Room is added 20 at a time: the first append gives 20 and the 21st gives 40.
    EXPECT_EQ(empty.capacity, 40);
    EXPECT_EQ(empty.get(20), P(20));

    PointerArray sized(5);
    EXPECT_EQ(sized.count, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sized.get(i), nullptr);
    sized.append(P(1));
    // An array built with a size starts with null slots that count as elements, and grows by 100:
    // 5 + 100 = 105.
    EXPECT_EQ(sized.capacity, 105);
    EXPECT_EQ(sized.get(5), P(1));
    EXPECT_EQ(sized.get(6), nullptr);
    EXPECT_EQ(sized.get(-1), nullptr);

    // An owner that sets a grow step of 0 still gets room.
    PointerArray zero;
    zero.growStep = 0;
    EXPECT_TRUE(zero.append(P(0)));
    EXPECT_TRUE(zero.append(P(1)));
    EXPECT_EQ(zero.get(1), P(1));
}

TEST(PointerArray, SetAt)
{
    PointerArray a;
    ASSERT_TRUE(a.setAt(25, P(7)));
    // Index 25 needs two steps of 20. The count becomes index + 1, and the skipped slots must read
    // as null.
    EXPECT_EQ(a.capacity, 40);
    EXPECT_EQ(a.count, 26);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(a.get(i), nullptr) << i;
    EXPECT_EQ(a.get(25), P(7));
    // Exactly on a multiple of the step: the capacity must exceed the index.
    ASSERT_TRUE(a.setAt(40, P(8)));
    EXPECT_EQ(a.capacity, 60);
    EXPECT_EQ(a.count, 41);
    // Within the capacity below the count: no growth, count kept.
    ASSERT_TRUE(a.setAt(3, P(3)));
    EXPECT_EQ(a.count, 41);
    EXPECT_EQ(a.get(3), P(3));

    // A negative index is refused and changes nothing.
    EXPECT_FALSE(a.setAt(-1, P(1)));
    EXPECT_EQ(a.count, 41);
    EXPECT_EQ(a.capacity, 60);
}

TEST(PointerArray, InsertRemoveAndIndexOf)
{
    PointerArray a;
    a.append(P(1));
    a.append(P(2));
    a.append(P(1));
    EXPECT_TRUE(a.insertAt(1, P(9)));   // 1 9 2 1
    EXPECT_TRUE(a.insertAt(10, P(3)));  // past the end appends: 1 9 2 1 3
    EXPECT_FALSE(a.insertAt(-1, P(4)));
    std::vector<void*> expected = {P(1), P(9), P(2), P(1), P(3)};
    ASSERT_EQ(a.count, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a.get(i), expected[i]);

    EXPECT_EQ(a.indexOf(P(1)), 0);
    // The second argument is the occurrence, counted from 1, and not a start index. In 1 9 2 1 3
    // the second P(1) is at 3, there is no third, and 0 finds nothing. remove counts the same way.
    EXPECT_EQ(a.indexOf(P(1), 2), 3);
    EXPECT_EQ(a.indexOf(P(1), 3), -1);
    EXPECT_EQ(a.indexOf(P(1), 0), -1);
    EXPECT_FALSE(a.remove(P(50)));
    EXPECT_TRUE(a.remove(P(1), 2));  // 1 9 2 3
    EXPECT_EQ(a.count, 4);
    EXPECT_EQ(a.get(3), P(3));
    EXPECT_FALSE(a.removeAt(4));
    EXPECT_FALSE(a.removeAt(-1));
    EXPECT_TRUE(a.removeAt(0));
    EXPECT_EQ(a.get(0), P(9));

    // Inserting into a full array grows it by the step.
    PointerArray full(2);
    EXPECT_TRUE(full.insertAt(0, P(5)));
    // Both slots are taken by null elements, so inserting at the front grows 2 by 100 and shifts
    // the nulls up.
    EXPECT_EQ(full.capacity, 102);
    EXPECT_EQ(full.get(0), P(5));
    EXPECT_EQ(full.get(1), nullptr);
    EXPECT_EQ(full.count, 3);
}

TEST(PointerArray, CopyAssignAppendAllShrink)
{
    PointerArray a;
    for (int i = 0; i < 3; ++i)
        a.append(P(i));
    PointerArray copy(a);
    EXPECT_EQ(copy.count, 3);
    // The copy is trimmed to its count but keeps the source's step.
    EXPECT_EQ(copy.capacity, 3);
    EXPECT_EQ(copy.growStep, 20);
    EXPECT_EQ(copy.get(2), P(2));

    PointerArray empty;
    PointerArray emptyCopy(empty);
    // Copying an empty array gives a step of 100 and not the source's 20; assigning one does the
    // same.
    EXPECT_EQ(emptyCopy.growStep, 100);
    copy = empty;
    EXPECT_EQ(copy.count, 0);
    EXPECT_EQ(copy.growStep, 100);
    copy = a;
    // Self-assignment must not release the buffer before reading from it.
    copy = copy;
    EXPECT_EQ(copy.count, 3);

    // Appending an array to itself doubles it.
    EXPECT_TRUE(a.appendAll(a));
    EXPECT_EQ(a.count, 6);
    // Six elements would have fitted into 20, but appendAll still enlarges the buffer.
    EXPECT_EQ(a.capacity, 20 + 6);
    EXPECT_EQ(a.get(5), P(2));
    EXPECT_EQ(a.shrink(), 6);
    EXPECT_EQ(a.capacity, 6);
    // With the count at 0, shrink releases the buffer altogether, and the next append has to
    // allocate again from null.
    a.count = 0;
    EXPECT_EQ(a.shrink(), 0);
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(a.items, nullptr);
    EXPECT_TRUE(a.append(P(4)));
    EXPECT_EQ(a.get(0), P(4));
}

TEST(PointerArray, BsearchOnlyWhileSorted)
{
    PointerArray a;
    for (int i : {5, 1, 4, 2})
        a.append(P(i));
    int* key = &objects[4];
    // P(4) is present, but an unsorted array gives null instead of searching. After sort it is
    // found, and the append further down ends the sorted state again.
    EXPECT_EQ(a.bsearch(&key, compareSlots), nullptr);
    a.sort(compareSlots);
    EXPECT_EQ(a.get(0), P(1));
    EXPECT_EQ(a.get(3), P(5));
    void** hit = static_cast<void**>(a.bsearch(&key, compareSlots));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(*hit, P(4));
    int* absent = &objects[3];
    EXPECT_EQ(a.bsearch(&absent, compareSlots), nullptr);
    a.append(P(9));
    EXPECT_EQ(a.bsearch(&key, compareSlots), nullptr);
}

TEST(IntArray, BehavesLikePointerArray)
{
    IntArray a;
    EXPECT_EQ(a.growStep, 1);
    for (int v : {4, 7, 4})
        a.append(v);
    EXPECT_EQ(a.capacity, 3);
    EXPECT_TRUE(a.insertAt(0, 9));  // 9 4 7 4
    EXPECT_EQ(a.indexOf(4, 2), 3);
    EXPECT_TRUE(a.remove(4));  // 9 7 4
    EXPECT_EQ(a.count, 3);
    EXPECT_EQ(a.items[1], 7);
    EXPECT_FALSE(a.setAt(-2, 1));
    EXPECT_TRUE(a.setAt(6, 1));
    EXPECT_EQ(a.count, 7);
    // With a step of 1, growth stops exactly at index 6 + 1.
    EXPECT_EQ(a.capacity, 7);
    // Appending an element of the array itself while it grows.
    EXPECT_TRUE(a.append(a.items[0]));
    // Count and capacity were both 7, so this append had to grow. The argument refers into the old
    // buffer and must be read before that goes away.
    EXPECT_EQ(a.items[7], 9);
    IntArray b(a);
    EXPECT_TRUE(b.appendAll(a));
    EXPECT_EQ(b.count, 16);
    EXPECT_EQ(b.items[15], 9);
    EXPECT_EQ(b.shrink(), 16);
}

TEST(DoubleArray, InsertSortedPutsNewPairBeforeEqualKeys)
{
    DoubleArray a;
    int ids[4];
    double keys[] = {3, 1, 2, 2};
    // The order develops as 3, then 1 3, then 1 2 3, and the last 2 goes in front of the earlier
    // one. Items and keys must shift together.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(a.insertSorted(&ids[i], keys[i]));
    ASSERT_EQ(a.count, 4);
    EXPECT_EQ(a.keys[0], 1);
    EXPECT_EQ(a.keys[1], 2);
    EXPECT_EQ(a.keys[2], 2);
    EXPECT_EQ(a.keys[3], 3);
    EXPECT_EQ(a.items[1], &ids[3]);  // the second 2
    EXPECT_EQ(a.items[2], &ids[2]);

    EXPECT_EQ(a.indexOfKey(2), 1);
    EXPECT_EQ(a.indexOfKey(2, 2), 2);
    // Asking for more than there is gives the last equal key, where PointerArray::indexOf gives
    // -1.
    EXPECT_EQ(a.indexOfKey(2, 5), 2);
    EXPECT_EQ(a.indexOfKey(2.5), -1);
    EXPECT_EQ(a.indexOfKey(9), -1);
    EXPECT_EQ(a.indexOf(&ids[0]), 3);
    EXPECT_TRUE(a.removeAt(0));
    // Three pairs are left, so index 3 is already past the end.
    EXPECT_FALSE(a.removeAt(3));
    EXPECT_EQ(a.keys[0], 2);

    DoubleArray copy(a);
    EXPECT_EQ(copy.count, 3);
    EXPECT_EQ(copy.capacity, 3);
    EXPECT_EQ(copy.items[2], &ids[0]);
    DoubleArray sized(2);
    EXPECT_EQ(sized.items[1], nullptr);
    EXPECT_EQ(sized.keys[1], 0.0);
    EXPECT_TRUE(sized.append(&ids[0], -1.0));
    EXPECT_EQ(sized.count, 3);
}

TEST(PtrContainers, QueueStackAndList)
{
    PtrQueue q;
    EXPECT_EQ(q.takeFirst(), nullptr);
    EXPECT_EQ(q.count, 0);
    for (int i = 1; i <= 3; ++i)
        q.append(P(i));
    // Taken before anything is removed; the copy must keep all three elements while the original
    // changes.
    PtrQueue qc(q);
    EXPECT_EQ(q.takeFirst(), P(1));
    EXPECT_EQ(q.first(), P(2));
    EXPECT_EQ(q.count, 2);
    q.append(P(4));
    EXPECT_EQ(qc.count, 3);
    EXPECT_EQ(qc.takeFirst(), P(1));
    qc = q;
    for (int i : {2, 3, 4})
        EXPECT_EQ(qc.takeFirst(), P(i));
    EXPECT_EQ(qc.takeFirst(), nullptr);
    EXPECT_EQ(qc.count, 0);
    q.clear();
    EXPECT_EQ(q.count, 0);
    EXPECT_EQ(q.first(), nullptr);
    q.append(P(5));
    EXPECT_EQ(q.takeFirst(), P(5));

    // Growth while the ring has wrapped keeps the order, also in a copy.
    PtrQueue ring;
    int next = 0, expected = 0;
    // Each round appends 5 to 11 and removes 3 to 7, so the start moves on while the content
    // grows. After 40 rounds 315 went in and 200 came out, leaving 115 for the copy to reproduce
    // in order.
    for (int round = 0; round < 40; ++round) {
        for (int k = 0; k < 5 + round % 7; ++k)
            ring.append(P(next++));
        for (int k = 0; k < 3 + round % 5 && ring.count > 0; ++k)
            ASSERT_EQ(ring.takeFirst(), P(expected++));
    }
    PtrQueue ringCopy(ring);
    EXPECT_EQ(ringCopy.count, next - expected);
    while (ring.count > 0) {
        EXPECT_EQ(ringCopy.takeFirst(), P(expected));
        ASSERT_EQ(ring.takeFirst(), P(expected++));
    }
    EXPECT_EQ(expected, next);

    PtrStack s;
    for (int i = 1; i <= 3; ++i)
        s.push(P(i));
    PtrStack sc(s);
    EXPECT_EQ(sc.count, 3);
    EXPECT_EQ(sc.top(), P(3));
    for (int i : {3, 2, 1})
        EXPECT_EQ(sc.pop(), P(i));
    EXPECT_EQ(sc.pop(), nullptr);
    // The copy has been emptied, including one pop too many, and must be usable again after
    // assignment.
    sc = s;
    EXPECT_EQ(sc.pop(), P(3));
    s.clear();
    EXPECT_EQ(s.top(), nullptr);

    PtrList2 l;
    EXPECT_EQ(l.takeLast(), nullptr);
    l.append(P(2));
    l.prepend(P(1));
    l.append(P(3));
    EXPECT_EQ(l.first(), P(1));
    EXPECT_EQ(l.last(), P(3));
    PtrList2 lc(l);
    EXPECT_EQ(l.takeLast(), P(3));
    EXPECT_EQ(l.takeFirst(), P(1));
    // Removing the only element must clear both ends. The prepend that follows then has to set the
    // last element as well as the first.
    EXPECT_EQ(l.takeLast(), P(2));
    EXPECT_EQ(l.count, 0);
    EXPECT_EQ(l.first(), nullptr);
    l.prepend(P(7));
    EXPECT_EQ(l.last(), P(7));
    EXPECT_EQ(lc.count, 3);
    EXPECT_EQ(lc.takeLast(), P(3));
    EXPECT_EQ(lc.takeLast(), P(2));
    EXPECT_EQ(lc.takeLast(), P(1));
}

}  // namespace
