/*
 * Checks two containers of untyped pointers, Heap and AVLTree, that order their items through a
 * comparison. In most tests the data sits in a table where entry i holds the value i, so expected
 * results read as plain numbers. Several tree tests share a fixture filled with 1 to 7, and
 * recursive helpers recompute heights to verify the balance stored in the nodes. The containers
 * hold pointers, so the values behind them must outlive them and stay unchanged.
 */
#include "geometry/core/AVLTree.h"
#include "geometry/core/Heap.h"
#include "geometry/core/PointerArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Items are pointers into a table of doubles, compared by value.
int byValue(const void* a, const void* b) {
    const double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

double values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
void* v(int i) { return &values[i]; }
// Null maps to -1, a value absent from the table, so a missing item fails a comparison instead of
// crashing.
double val(void* p) { return p ? *static_cast<double*>(p) : -1; }

TEST(Heap, PopsLargestFirstAndGrowsByStep) {
    Heap h(byValue, 4);
    for (int i : {5, 1, 9, 7}) h.push(v(i));
    EXPECT_EQ(h.getCapacity(), 4);
    EXPECT_EQ(h.at(0), h.top());
    EXPECT_EQ(h.at(4), nullptr);
    EXPECT_EQ(h.at(-1), nullptr);
    // The fifth item exceeds capacity 4, which grows by the step of 4 to 8.
    h.push(v(3));
    EXPECT_EQ(h.getCapacity(), 8);

    // Copied before the pops to show that emptying h leaves it alone; its capacity is the 5 items
    // held, not 8.
    Heap copy(h);
    std::vector<double> popped;
    while (void* p = h.pop()) popped.push_back(val(p));
    EXPECT_EQ(popped, (std::vector<double>{9, 7, 5, 3, 1}));
    EXPECT_EQ(h.top(), nullptr);
    EXPECT_EQ(copy.getCapacity(), 5);
    EXPECT_EQ(val(copy.pop()), 9);
}

// Without a comparison function the heap orders by compare(), which a
// subclass may override; the plain heap keeps every item without crashing.
struct ValueHeap : Heap {
    int compare(const void* a, const void* b) override { return byValue(a, b); }
};

TEST(Heap, WithoutComparisonFunctionUsesCompare) {
    Heap plain;
    for (int i : {2, 8, 4}) plain.push(v(i));
    EXPECT_EQ(plain.getSize(), 3);
    int popped = 0;
    while (plain.pop()) ++popped;
    EXPECT_EQ(popped, 3);

    ValueHeap h;
    for (int i : {2, 8, 4, 6}) h.push(v(i));
    EXPECT_EQ(val(h.pop()), 8);
    EXPECT_EQ(val(h.pop()), 6);
}

class AVLSeven : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 1; i <= 7; ++i) tree.insert(v(i));
    }
    AVLTree tree{byValue};
};

// Works bottom up: both subtree heights are found first, then balance must equal right minus left
// and lie in -1 to 1. An empty subtree has height 0.
void expectBalanced(const AVLNode* n, int& height) {
    if (!n) {
        height = 0;
        return;
    }
    int l, r;
    expectBalanced(n->left, l);
    expectBalanced(n->right, r);
    EXPECT_EQ(n->balance, r - l);
    EXPECT_LE(r - l, 1);
    EXPECT_GE(r - l, -1);
    height = 1 + (l > r ? l : r);
}

void checkZero(const AVLNode* n) {
    if (!n) return;
    EXPECT_EQ(n->balance, 0);
    checkZero(n->left);
    checkZero(n->right);
}

TEST_F(AVLSeven, AscendingInsertGivesPerfectTree) {
    EXPECT_EQ(val(tree.getRoot()->item), 4);
    checkZero(tree.getRoot());
    // An equal item is already present, so the count stays at 7.
    tree.insert(v(4));
    EXPECT_EQ(tree.getCount(), 7);
}

TEST_F(AVLSeven, NeighbourQueries) {
    double between = 4.5, below = 0;
    // 4.5 is equally far from 4 and 5, and the larger neighbour is returned.
    EXPECT_EQ(val(tree.findNearest(&between)), 5);
    EXPECT_EQ(val(tree.findNearest(&below)), 1);
    EXPECT_EQ(tree.successor(v(7)), nullptr);
    EXPECT_EQ(val(tree.successor(v(3))), 4);
    EXPECT_EQ(val(tree.successor(&between)), 5);
    EXPECT_EQ(tree.predecessor(v(1)), nullptr);
    EXPECT_EQ(val(tree.predecessor(v(4))), 3);
    EXPECT_EQ(val(tree.predecessor(&between)), 4);
    EXPECT_EQ(val(tree.first()), 1);
    EXPECT_EQ(val(tree.last()), 7);
    EXPECT_EQ(tree.find(&between), nullptr);
    EXPECT_EQ(tree.contains(v(6)), 1);
}

// record has no other place to put its results, so they collect here and must be cleared before
// each walk.
std::vector<double> visited;
void record(void* p) { visited.push_back(val(p)); }

TEST_F(AVLSeven, WalksAndItems) {
    const struct {
        // 0 visits a node before its children, 1 between them, 2 after them.
        int order;
        std::vector<double> expected;
    } cases[] = {{0, {4, 2, 1, 3, 6, 5, 7}}, {1, {1, 2, 3, 4, 5, 6, 7}}, {2, {1, 3, 2, 5, 7, 6, 4}}};
    for (const auto& c : cases) {
        visited.clear();
        tree.walk(record, c.order);
        EXPECT_EQ(visited, c.expected) << "order " << c.order;
    }
    PtrQueue* q = tree.items();
    std::vector<double> all;
    while (void* p = q->takeFirst()) all.push_back(val(p));
    delete q;
    EXPECT_EQ(all, (std::vector<double>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(AVLSeven, RemovalKeepsBalanceAndOrder) {
    EXPECT_EQ(val(tree.insertOrRemove(v(4))), 4);
    EXPECT_EQ(tree.getCount(), 6);
    EXPECT_EQ(val(tree.getRoot()->item), 3);  // in-order predecessor moved up
    EXPECT_EQ(tree.insertOrRemove(v(4)), nullptr);
    EXPECT_EQ(tree.getCount(), 7);
    tree.remove(&values[0]);  // absent
    EXPECT_EQ(tree.getCount(), 7);

    AVLTree copy(tree);
    // Taking the three smallest strips the left side, so the tree has to rotate to stay balanced.
    for (int i : {1, 2, 3}) tree.remove(v(i));
    int h;
    expectBalanced(tree.getRoot(), h);
    EXPECT_EQ(tree.getCount(), 4);
    EXPECT_EQ(val(tree.first()), 4);
    EXPECT_EQ(copy.getCount(), 7);
    expectBalanced(copy.getRoot(), h);
    EXPECT_EQ(val(copy.first()), 1);

    copy = tree;
    EXPECT_EQ(copy.getCount(), 4);
    while (tree.takeRoot()) {
    }
    EXPECT_EQ(tree.getCount(), 0);
    EXPECT_EQ(tree.getRoot(), nullptr);
    EXPECT_EQ(val(copy.last()), 7);
}

TEST(AVLTree, RandomInsertRemoveStaysBalanced) {
    std::vector<int> keys(300);
    // 7919 and 300 share no factor, so this yields each number from 0 to 299 once, in scattered
    // order.
    for (int i = 0; i < 300; ++i) keys[i] = (i * 7919) % 300;
    auto cmpInt = [](const void* a, const void* b) {
        const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    };
    AVLTree t(cmpInt);
    for (int& k : keys) t.insert(&k);
    for (int i = 0; i < 300; i += 3) t.remove(&keys[i]);
    int h;
    expectBalanced(t.getRoot(), h);
    EXPECT_EQ(t.getCount(), 200);
    // An AVL tree of height 11 needs at least 232 nodes, so 200 items reach height 10 at most and
    // the limit leaves one level spare.
    EXPECT_LE(h, 11);
}

}  // namespace
