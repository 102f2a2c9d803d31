#pragma once
// Chained hash table of untyped pointers.
//
// The table does not hash its items itself: the owner supplies up to three key
// functions, each mapping an item to an int. Two items count as equal when all
// three keys are equal; a missing key function gives the key 0. The keys of an
// entry are computed once, when it is inserted. The bucket of an item is
// |key1| modulo the bucket count, and new entries go to the head of their
// bucket, so the newest of several equal entries is found first.
//
// The bucket array never grows: the expected size given at construction
// decides the bucket count for the table's life. Nodes of removed entries are
// kept in a pool and reused; they are freed only by the destructor. The table
// never owns its items.

#include "geometry/core/PointerArray.h"

// One entry of a HashTable. Derived tables (for instance those that load
// their entries from a file) fill nodes themselves through newNode().
struct HashNode {
    void* item = nullptr;
    HashNode* next = nullptr;      // towards older entries of the bucket
    HashNode* previous = nullptr;  // null at the head; pool link of spare nodes
    int key1 = 0;
    int key2 = 0;
    int key3 = 0;
};

using HashKeyFunction = int (*)(const void* item);

class HashTable {
public:
    HashTable();  // expected size 1000
    explicit HashTable(int expectedSize);
    HashTable(HashKeyFunction key1, int expectedSize);
    HashTable(HashKeyFunction key1, HashKeyFunction key2, int expectedSize);
    HashTable(HashKeyFunction key1, HashKeyFunction key2, HashKeyFunction key3, int expectedSize);
    HashTable(const HashTable& other);
    HashTable& operator=(const HashTable& other);
    ~HashTable();

    // which 0, 1, 2 sets key1, key2, key3; other values do nothing.
    void setKeyFunction(int which, HashKeyFunction fn);

    // Bucket count for an expected size n (the constructors call it). On a
    // table in use the bucket array is replaced and the entries are filed
    // again by their stored keys.
    void setSize(int n);
    static int bucketCountFor(int n);

    // The node for a new entry: a spare node of the pool, or a new one; its
    // item and keys are cleared and it is linked nowhere. Null only when
    // memory runs out.
    HashNode* newNode();

    void insert(void* item);
    void* find(const void* probe) const;
    int contains(const void* probe) const;
    // Every item whose keys equal the probe's, in chain order (newest first).
    // The queue belongs to the caller.
    PtrQueue* findAll(const void* probe) const;
    // Removes the entry holding this very pointer (with keys equal to the
    // item's); null when it is not stored.
    void* removeItem(void* item);
    // An entry with equal keys is removed and its item returned; otherwise the
    // item is inserted and null returned.
    void* insertOrRemove(void* item);
    // Removes and returns the head entry of the lowest non-empty bucket.
    void* takeFirst();
    // Every item, bucket by bucket, each chain from its head. The queue
    // belongs to the caller.
    PtrQueue* items() const;
    void clear();

    int getCount() const { return count; }
    int getBucketCount() const { return bucketCount; }
    int bucketOf(const void* item) const;

protected:
    struct Keys {
        int k1, k2, k3;
    };
    Keys keysOf(const void* item) const;
    int bucketIndex(int key1) const;
    // Unlinks a stored node from bucket b, returns it to the pool, count - 1.
    void removeNode(int b, HashNode* node);
    // Links a node at the head of bucket b and counts it.
    void linkAtHead(int b, HashNode* node);
    // Empties the table and replaces the bucket array by n empty buckets
    // (n below 1 is taken as 1).
    void resetBuckets(int n);

    HashNode** buckets = nullptr;  // owned; bucketCount heads
    int count = 0;                 // entries stored
    int bucketCount = 0;
    HashKeyFunction key1 = nullptr;
    HashKeyFunction key2 = nullptr;
    HashKeyFunction key3 = nullptr;

private:
    void allocateBuckets();
    void copyEntriesFrom(const HashTable& other);
    NodePool<HashNode, &HashNode::previous> pool;
};
