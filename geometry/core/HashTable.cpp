/*
 * Stores pointers in doubly linked chains, choosing the chain from the first key and confirming a
 * match on all three stored keys. Insertion and lookup both compute keys through the owner's
 * functions, so an item's key data must not change while it is stored. Linking and unlinking keep
 * the entry count, and nodes that leave a chain go to the pool for the next insertion.
 */
#include "geometry/core/HashTable.h"

namespace {

// Trial division up to the square root is enough, since a composite number has a divisor no larger
// than that.
bool isPrime(int n) {
    if (n < 2) return false;
    for (int d = 2; d * d <= n; ++d)
        if (n % d == 0) return false;
    return true;
}

int smallestPrimeAbove(int n) {
    int p = n + 1;
    while (!isPrime(p)) ++p;
    return p;
}

}  // namespace

// Up to 400 the result is the next prime above n, so 400 gives 401. Below 39900, n is first raised
// to the next multiple of 100: 1000 becomes 1100 and gives 1103. From 39900 to 149999 the count is
// fixed, and from 150000 on n itself is used, prime or not.
int HashTable::bucketCountFor(int n) {
    if (n <= 3) return 3;
    if (n <= 400) return smallestPrimeAbove(n);
    if (n < 40000) {
        const int k = n / 100;
        return k <= 398 ? smallestPrimeAbove(100 * (k + 1)) : 151813;
    }
    if (n < 150000) return 151813;
    return n;
}

HashTable::HashTable() : HashTable(nullptr, nullptr, nullptr, 1000) {}

HashTable::HashTable(int expectedSize) : HashTable(nullptr, nullptr, nullptr, expectedSize) {}

HashTable::HashTable(HashKeyFunction k1, int expectedSize)
    : HashTable(k1, nullptr, nullptr, expectedSize) {}

HashTable::HashTable(HashKeyFunction k1, HashKeyFunction k2, int expectedSize)
    : HashTable(k1, k2, nullptr, expectedSize) {}

HashTable::HashTable(HashKeyFunction k1, HashKeyFunction k2, HashKeyFunction k3, int expectedSize)
    : key1(k1), key2(k2), key3(k3) {
    // No array exists yet, so setSize only records the bucket count and allocateBuckets must
    // follow.
    setSize(expectedSize);
    allocateBuckets();
}

// The copy gets its own nodes but shares the item pointers, and insert calls the key functions
// again for each item, so the items must still be readable.
HashTable::HashTable(const HashTable& other)
    : bucketCount(other.bucketCount), key1(other.key1), key2(other.key2), key3(other.key3) {
    allocateBuckets();
    copyEntriesFrom(other);
}

HashTable& HashTable::operator=(const HashTable& other) {
    if (this == &other) return *this;
    // Clearing comes first because it walks the old array with the old bucket count; the nodes it
    // returns to the pool then serve the copied entries.
    clear();
    delete[] buckets;
    buckets = nullptr;
    bucketCount = other.bucketCount;
    key1 = other.key1;
    key2 = other.key2;
    key3 = other.key3;
    allocateBuckets();
    copyEntriesFrom(other);
    return *this;
}

HashTable::~HashTable() {
    clear();
    delete[] buckets;
}

void HashTable::allocateBuckets() {
    if (bucketCount < 1) bucketCount = 1;
    buckets = new HashNode*[bucketCount]();
}

void HashTable::copyEntriesFrom(const HashTable& other) {
    for (int b = 0; b < other.bucketCount; ++b)
        for (HashNode* n = other.buckets[b]; n; n = n->next) insert(n->item);
}

// Entries already stored keep their old keys and bucket, so a function changed on a filled table
// affects only later insertions and probes.
void HashTable::setKeyFunction(int which, HashKeyFunction fn) {
    switch (which) {
        case 0: key1 = fn; break;
        case 1: key2 = fn; break;
        case 2: key3 = fn; break;
        default: break;
    }
}

void HashTable::setSize(int n) {
    const int wanted = bucketCountFor(n);
    if (!buckets) {
        bucketCount = wanted;
        return;
    }
    // The bucket array exists already: it is replaced, and every entry is
    // filed again by its stored keys, so no index outlives the old array.
    HashNode** old = buckets;
    const int oldCount = bucketCount;
    bucketCount = wanted;
    buckets = new HashNode*[bucketCount]();
    const int entries = count;
    count = 0;
    for (int b = 0; b < oldCount; ++b) {
        HashNode* n = old[b];
        HashNode* tail = n;
        while (tail && tail->next) tail = tail->next;
        // From the oldest entry up, so the newest stays first in its chain.
        for (HashNode* node = tail; node;) {
            // Read before linking, because linkAtHead overwrites the node's previous pointer.
            HashNode* newer = node->previous;
            linkAtHead(bucketIndex(node->key1), node);
            node = newer;
        }
    }
    delete[] old;
    count = entries;
}

void HashTable::resetBuckets(int n) {
    clear();
    delete[] buckets;
    buckets = nullptr;
    bucketCount = n;
    allocateBuckets();
}

HashNode* HashTable::newNode() { return pool.get(); }

// Without a first key function every item gets key 0 and lands in bucket 0, which makes each
// lookup a walk over the whole table.
HashTable::Keys HashTable::keysOf(const void* item) const {
    return {key1 ? key1(item) : 0, key2 ? key2(item) : 0, key3 ? key3(item) : 0};
}

// Keys of opposite sign share a bucket: with 5 buckets, 7 and -7 both go to bucket 2. The stored
// keys still tell them apart.
int HashTable::bucketIndex(int k1) const {
    // The magnitude is taken in unsigned arithmetic, so the smallest int (whose
    // magnitude has no int form) still gives a bucket inside the array.
    const unsigned magnitude = k1 < 0 ? 0u - static_cast<unsigned>(k1) : static_cast<unsigned>(k1);
    return static_cast<int>(magnitude % static_cast<unsigned>(bucketCount));
}

int HashTable::bucketOf(const void* item) const { return bucketIndex(keysOf(item).k1); }

void HashTable::linkAtHead(int b, HashNode* node) {
    node->previous = nullptr;
    node->next = buckets[b];
    if (buckets[b]) buckets[b]->previous = node;
    buckets[b] = node;
    ++count;
}

void HashTable::removeNode(int b, HashNode* node) {
    if (node->previous)
        node->previous->next = node->next;
    else
        buckets[b] = node->next;
    if (node->next) node->next->previous = node->previous;
    // The node must be unlinked before this, since the pool uses its previous pointer as its own
    // link.
    pool.put(node);
    --count;
}

// Equal entries are not looked for, so duplicates pile up in the chain. If no node can be had, the
// item is silently not stored and the count stays as it was.
void HashTable::insert(void* item) {
    const Keys k = keysOf(item);
    HashNode* n = newNode();
    if (!n) return;
    n->item = item;
    n->key1 = k.k1;
    n->key2 = k.k2;
    n->key3 = k.k3;
    linkAtHead(bucketIndex(k.k1), n);
}

// A stored null pointer looks like a miss here; contains tells the two apart.
void* HashTable::find(const void* probe) const {
    const Keys k = keysOf(probe);
    for (HashNode* n = buckets[bucketIndex(k.k1)]; n; n = n->next)
        if (n->key1 == k.k1 && n->key2 == k.k2 && n->key3 == k.k3) return n->item;
    return nullptr;
}

int HashTable::contains(const void* probe) const {
    const Keys k = keysOf(probe);
    for (HashNode* n = buckets[bucketIndex(k.k1)]; n; n = n->next)
        if (n->key1 == k.k1 && n->key2 == k.k2 && n->key3 == k.k3) return 1;
    return 0;
}

// Without a match the queue is empty, not null, and must still be released by the caller.
PtrQueue* HashTable::findAll(const void* probe) const {
    auto* q = new PtrQueue;
    const Keys k = keysOf(probe);
    for (HashNode* n = buckets[bucketIndex(k.k1)]; n; n = n->next)
        if (n->key1 == k.k1 && n->key2 == k.k2 && n->key3 == k.k3) q->append(n->item);
    return q;
}

void* HashTable::removeItem(void* item) {
    const Keys k = keysOf(item);
    const int b = bucketIndex(k.k1);
    for (HashNode* n = buckets[b]; n; n = n->next) {
        // The pointer test picks this exact item among others with equal keys.
        if (n->item == item && n->key1 == k.k1 && n->key2 == k.k2 && n->key3 == k.k3) {
            removeNode(b, n);
            return item;
        }
    }
    return nullptr;
}

// Equal items cancel in pairs: a first one is stored, a second removes and returns the first
// without being stored itself, and a third is stored again. Null is also returned when no node can
// be had.
void* HashTable::insertOrRemove(void* item) {
    const Keys k = keysOf(item);
    const int b = bucketIndex(k.k1);
    for (HashNode* n = buckets[b]; n; n = n->next) {
        if (n->key1 == k.k1 && n->key2 == k.k2 && n->key3 == k.k3) {
            void* found = n->item;
            removeNode(b, n);
            return found;
        }
    }
    HashNode* n = newNode();
    if (!n) return nullptr;
    n->item = item;
    n->key1 = k.k1;
    n->key2 = k.k2;
    n->key3 = k.k3;
    linkAtHead(b, n);
    return nullptr;
}

// Repeated calls drain the table until null comes back. Each call scans again from bucket 0, so
// the search lengthens as the low buckets empty.
void* HashTable::takeFirst() {
    if (count == 0) return nullptr;
    for (int b = 0; b < bucketCount; ++b) {
        if (HashNode* n = buckets[b]) {
            void* item = n->item;
            removeNode(b, n);
            return item;
        }
    }
    return nullptr;
}

PtrQueue* HashTable::items() const {
    auto* q = new PtrQueue;
    for (int b = 0; b < bucketCount; ++b)
        for (HashNode* n = buckets[b]; n; n = n->next) q->append(n->item);
    return q;
}

void HashTable::clear() {
    for (int b = 0; b < bucketCount; ++b) {
        HashNode* n = buckets[b];
        while (n) {
            // The successor is read while the node is still the table's, before the pool takes it
            // over.
            HashNode* next = n->next;
            pool.put(n);
            n = next;
        }
        buckets[b] = nullptr;
    }
    count = 0;
}
