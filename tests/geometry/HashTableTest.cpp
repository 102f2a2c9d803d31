/*
 * Exercises HashTable, a bucketed store of untyped pointers whose buckets are chosen by key
 * functions passed to the constructor. The tests insert stack-allocated edges, then look them up
 * through equal but distinct objects to separate matching by key from matching by address. Order
 * matters in several tests: newer entries come out before older ones with the same key, and lower
 * buckets before higher ones.
 */
#include "geometry/core/HashTable.h"
#include "geometry/core/PointerArray.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

struct Edge {
    int a, b;
};

// Paired with keyLow it gives {3, 7} and {7, 3} the same keys, 7 and 3, so both directions of an
// edge match.
int keyHigh(const void* p) {
    const auto* e = static_cast<const Edge*>(p);
    return e->a > e->b ? e->a : e->b;
}
int keyLow(const void* p) {
    const auto* e = static_cast<const Edge*>(p);
    return e->a < e->b ? e->a : e->b;
}
int keyA(const void* p) { return static_cast<const Edge*>(p)->a; }

// Consumes and deletes the queue, so a caller must not use it afterwards.
std::vector<void*> drain(PtrQueue* q) {
    std::vector<void*> out;
    while (void* p = q->takeFirst()) out.push_back(p);
    delete q;
    return out;
}

TEST(HashTable, BucketCountFollowsExpectedSize) {
    // Sizes move up in steps: 400 still fits 401 buckets, 401 jumps to 503. The negative request
    // gets 3, and 200000 is taken as it is.
    const struct {
        int n, buckets;
    } cases[] = {{-5, 3},    {3, 3},         {4, 5},         {400, 401},      {401, 503},
                 {1000, 1103}, {39899, 39901}, {39950, 151813}, {149999, 151813}, {200000, 200000}};
    for (const auto& c : cases) {
        HashTable t(c.n);
        EXPECT_EQ(t.getBucketCount(), c.buckets) << "n = " << c.n;
    }
    EXPECT_EQ(HashTable().getBucketCount(), 1103);
}

TEST(HashTable, WithoutKeysNewestIsFoundFirst) {
    HashTable t(10);
    Edge e1{1, 2}, e2{3, 4};
    t.insert(&e1);
    t.insert(&e2);
    // Without key functions the items land in bucket 0 and match each other, so a search for e1
    // returns the later e2.
    EXPECT_EQ(t.find(&e1), &e2);
    EXPECT_EQ(t.getCount(), 2);
    EXPECT_EQ(t.bucketOf(&e1), 0);
}

TEST(HashTable, InsertOrRemoveTogglesEdgeRegardlessOfDirection) {
    HashTable t(keyHigh, keyLow, 100);
    Edge first{3, 7}, reversed{7, 3};
    EXPECT_EQ(t.insertOrRemove(&first), nullptr);
    EXPECT_EQ(t.contains(&reversed), 1);
    EXPECT_EQ(t.insertOrRemove(&reversed), &first);
    EXPECT_EQ(t.getCount(), 0);
    EXPECT_EQ(t.find(&first), nullptr);
}

TEST(HashTable, RemoveItemNeedsTheSamePointer) {
    HashTable t(keyHigh, keyLow, 100);
    Edge stored{1, 2}, twin{2, 1};
    t.insert(&stored);
    EXPECT_EQ(t.removeItem(&twin), nullptr);
    EXPECT_EQ(t.getCount(), 1);
    EXPECT_EQ(t.removeItem(&stored), &stored);
    EXPECT_EQ(t.getCount(), 0);
}

TEST(HashTable, FindAllNewestFirstAndTakeFirstLowestBucket) {
    HashTable t(keyA, 3);  // 3 buckets
    Edge x{1, 0}, y{1, 1}, z{1, 2}, two{2, 0}, zero{3, 0};
    t.insert(&two);
    t.insert(&x);
    t.insert(&y);
    t.insert(&z);
    EXPECT_EQ(drain(t.findAll(&x)), (std::vector<void*>{&z, &y, &x}));
    EXPECT_EQ(t.takeFirst(), &z);  // bucket 1 before bucket 2
    // Key 3 gives 3 mod 3 = 0, which puts this entry ahead of y and x in bucket 1.
    t.insert(&zero);
    EXPECT_EQ(drain(t.items()), (std::vector<void*>{&zero, &y, &x, &two}));
    EXPECT_EQ(t.takeFirst(), &zero);
    t.clear();
    EXPECT_EQ(t.getCount(), 0);
    EXPECT_EQ(t.takeFirst(), nullptr);
}

TEST(HashTable, SmallestIntKeyStaysInsideTheBuckets) {
    HashTable t(keyA, 1000);
    // Negating INT_MIN overflows int, so its bucket has to come from the unsigned magnitude 2^31.
    Edge e{INT_MIN, 0}, f{-INT_MAX, 0};
    t.insert(&e);
    t.insert(&f);
    // 2^31 mod 1103 and (2^31 - 1) mod 1103
    EXPECT_EQ(t.bucketOf(&e), static_cast<int>(2147483648u % 1103u));
    EXPECT_EQ(t.bucketOf(&f), 2147483647 % 1103);
    EXPECT_EQ(t.find(&e), &e);
    EXPECT_EQ(t.removeItem(&f), &f);
}

TEST(HashTable, CopiesKeepKeysAndEntries) {
    HashTable t(keyA, 50);
    Edge e{5, 0}, f{6, 0};
    t.insert(&e);
    t.insert(&f);
    HashTable c(t);
    EXPECT_EQ(c.getBucketCount(), t.getBucketCount());
    EXPECT_EQ(c.find(&f), &f);
    HashTable a(7);
    a.insert(&f);
    a = t;
    a = a;
    EXPECT_EQ(a.getCount(), 2);
    EXPECT_EQ(a.getBucketCount(), 53);
    EXPECT_EQ(a.find(&e), &e);
}

TEST(HashTable, ResizingATableInUseRefilesEntries) {
    HashTable t(keyA, 3);
    Edge a{7, 0}, b{7, 1}, c{400, 0};
    t.insert(&a);
    t.insert(&b);
    t.insert(&c);
    // Keys 7 and 400 share bucket 1 of 3 at first; with 503 buckets they separate into 7 and 400,
    // and b must stay ahead of a.
    t.setSize(450);
    EXPECT_EQ(t.getBucketCount(), 503);
    EXPECT_EQ(t.getCount(), 3);
    EXPECT_EQ(t.bucketOf(&c), 400);
    EXPECT_EQ(drain(t.findAll(&a)), (std::vector<void*>{&b, &a}));
    EXPECT_EQ(t.removeItem(&c), &c);
    EXPECT_EQ(t.takeFirst(), &b);
}

}  // namespace
