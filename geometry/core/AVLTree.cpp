/*
 * Keeps untyped item pointers in a height-balanced binary search tree ordered by a caller-supplied
 * comparison. Changes descend recursively with a reference to the link that leads to the current
 * node, so a rotation or removal rewires the parent by assigning to that reference. On the way
 * back up, a flag tells whether the subtree's height changed, and rebalancing stops once it has
 * not. Balance is the right height minus the left and rests between -1 and 1. Nodes come from a
 * pool and return to it, while the items themselves are never freed here.
 */
#include "geometry/core/AVLTree.h"

AVLTree::AVLTree(AVLCompareFunction c) : cmp(c) {}

AVLTree::AVLTree(const AVLTree& other) : count(other.count), cmp(other.cmp) {
    root = copySubtree(other.root);
}

// The self check matters because clear() would otherwise empty the source before it is copied.
// Items are shared with the other tree, not duplicated.
AVLTree& AVLTree::operator=(const AVLTree& other) {
    if (this != &other) {
        clear();
        cmp = other.cmp;
        root = copySubtree(other.root);
        count = other.count;
    }
    return *this;
}

AVLTree::~AVLTree() {
    clear();
}

// Without a comparison function all items count as equal, so the tree accepts only one.
int AVLTree::compare(const void* a, const void* b) { return cmp ? cmp(a, b) : 0; }

AVLNode* AVLTree::newNode(void* item) {
    AVLNode* n = pool.get();
    if (n) n->item = item;
    return n;
}

// Children go first, because a node's links must not be read after it is back in the pool.
void AVLTree::releaseSubtree(AVLNode* n) {
    if (!n) return;
    releaseSubtree(n->left);
    releaseSubtree(n->right);
    pool.put(n);
}

// Copies shape and balances as they are, so neither comparisons nor rotations are needed.
AVLNode* AVLTree::copySubtree(const AVLNode* n) {
    if (!n) return nullptr;
    AVLNode* c = newNode(n->item);
    if (!c) return nullptr;
    c->balance = n->balance;
    c->left = copySubtree(n->left);
    c->right = copySubtree(n->right);
    return c;
}

void AVLTree::clear() {
    releaseSubtree(root);
    root = nullptr;
    count = 0;
}

// Answers the equal item already stored, in which case x is not added. Null means that x was added
// or that no node could be had. `grew` tells the caller whether this subtree became higher.
void* AVLTree::insertAt(AVLNode*& p, void* x, bool& grew) {
    if (!p) {
        p = newNode(x);
        if (!p) {
            grew = false;
            return nullptr;
        }
        ++count;
        grew = true;
        return nullptr;
    }
    const int c = compare(x, p->item);
    if (c == 0) {
        grew = false;
        return p->item;
    }
    void* found;
    if (c < 0) {
        found = insertAt(p->left, x, grew);
        if (!grew) return found;
        // The right side was higher, so the new left height evens it out and the subtree's total
        // height stays the same.
        if (p->balance == 1) {
            p->balance = 0;
            grew = false;
        } else if (p->balance == 0) {
            // The subtree is now one higher on the left, so `grew` stays true and the parent has
            // to adjust as well.
            p->balance = -1;
        } else {
            AVLNode* p1 = p->left;
            // The left child leans the same way, so one right rotation is enough: inserting 3, 2,
            // 1 lifts 2 above 1 and 3.
            if (p1->balance == -1) {
                p->left = p1->right;
                p1->right = p;
                p->balance = 0;
                p = p1;
            } else {
                // The left child leans right, so its right child p2 rises two levels: inserting 3,
                // 1, 2 puts 2 above 1 and 3.
                AVLNode* p2 = p1->right;
                p1->right = p2->left;
                p2->left = p1;
                p->left = p2->right;
                p2->right = p;
                // p2's old subtrees are split between p1 and p, and the node that receives the
                // lower one ends up leaning away from it. This must be read before p2's balance is
                // cleared below.
                p->balance = p2->balance == -1 ? 1 : 0;
                p1->balance = p2->balance == 1 ? -1 : 0;
                p = p2;
            }
            // The rotated subtree has its height from before the insertion again, so no ancestor
            // needs a change.
            p->balance = 0;
            grew = false;
        }
    } else {
        // Mirror image of the left case, with sides and balance signs swapped.
        found = insertAt(p->right, x, grew);
        if (!grew) return found;
        if (p->balance == -1) {
            p->balance = 0;
            grew = false;
        } else if (p->balance == 0) {
            p->balance = 1;
        } else {
            AVLNode* p1 = p->right;
            if (p1->balance == 1) {
                p->right = p1->left;
                p1->left = p;
                p->balance = 0;
                p = p1;
            } else {
                AVLNode* p2 = p1->left;
                p1->left = p2->right;
                p2->right = p1;
                p->right = p2->left;
                p2->left = p;
                p->balance = p2->balance == 1 ? -1 : 0;
                p1->balance = p2->balance == -1 ? 1 : 0;
                p = p2;
            }
            p->balance = 0;
            grew = false;
        }
    }
    return found;
}

// The left subtree of p became one lower.
void AVLTree::leftShrank(AVLNode*& p, bool& shrank) {
    // Called only while `shrank` is true. It stays true if p's own height drops too, and is
    // cleared when the height is unchanged.
    if (p->balance == -1) {
        p->balance = 0;
    } else if (p->balance == 0) {
        p->balance = 1;
        shrank = false;
    } else {
        // The right side is now two levels higher, so p1 exists.
        AVLNode* p1 = p->right;
        const int b1 = p1->balance;
        if (b1 >= 0) {
            p->right = p1->left;
            p1->left = p;
            // With an even p1 the rotation keeps the old height. Removing 1 from 2(1, 4(3, 5))
            // gives 4(2(-, 3), 5), still three levels, so the ancestors are left alone.
            if (b1 == 0) {
                p->balance = 1;
                p1->balance = -1;
                shrank = false;
            } else {
                p->balance = 0;
                p1->balance = 0;
            }
            p = p1;
        } else {
            // p1 leans left, so its left child becomes the new top. The subtree ends one level
            // lower and `shrank` stays true.
            AVLNode* p2 = p1->left;
            const int b2 = p2->balance;
            p1->left = p2->right;
            p2->right = p1;
            p->right = p2->left;
            p2->left = p;
            p->balance = b2 == 1 ? -1 : 0;
            p1->balance = b2 == -1 ? 1 : 0;
            p = p2;
            p2->balance = 0;
        }
    }
}

// The right subtree of p became one lower.
void AVLTree::rightShrank(AVLNode*& p, bool& shrank) {
    if (p->balance == 1) {
        p->balance = 0;
    } else if (p->balance == 0) {
        p->balance = -1;
        shrank = false;
    } else {
        AVLNode* p1 = p->left;
        const int b1 = p1->balance;
        if (b1 <= 0) {
            p->left = p1->right;
            p1->right = p;
            if (b1 == 0) {
                p->balance = -1;
                p1->balance = 1;
                shrank = false;
            } else {
                p->balance = 0;
                p1->balance = 0;
            }
            p = p1;
        } else {
            AVLNode* p2 = p1->right;
            const int b2 = p2->balance;
            p1->right = p2->left;
            p2->left = p1;
            p->left = p2->right;
            p2->right = p;
            p->balance = b2 == -1 ? 1 : 0;
            p1->balance = b2 == 1 ? -1 : 0;
            p = p2;
            p2->balance = 0;
        }
    }
}

// Moves the item of the rightmost node below slot into target and unlinks
// that node.
void AVLTree::takeRightmost(AVLNode*& r, AVLNode* target, bool& shrank) {
    // Each level on the way back is rebalanced, since the node was taken from its right side.
    if (r->right) {
        takeRightmost(r->right, target, shrank);
        if (shrank) rightShrank(r, shrank);
    } else {
        AVLNode* q = r;
        target->item = q->item;
        // The rightmost node has no right child, so its left child, possibly null, takes its
        // place.
        r = q->left;
        pool.put(q);
        shrank = true;
    }
}

// Expects a non-null p. The item is saved first because the node may be pooled or given another
// item.
void* AVLTree::removeNodeAt(AVLNode*& p, bool& shrank) {
    AVLNode* q = p;
    void* item = q->item;
    // With at most one child, that child moves up unchanged and the subtree becomes one lower.
    if (!q->right) {
        p = q->left;
        pool.put(q);
        shrank = true;
    } else if (!q->left) {
        p = q->right;
        pool.put(q);
        shrank = true;
    } else {
        // With two children the node stays and takes over the largest item of its left subtree,
        // which keeps the order intact.
        takeRightmost(q->left, q, shrank);
        if (shrank) leftShrank(p, shrank);
    }
    --count;
    return item;
}

// Answers the removed item, or null with `shrank` false when nothing matches, so no balance is
// touched.
void* AVLTree::removeBelow(AVLNode*& p, const void* x, bool& shrank) {
    if (!p) {
        shrank = false;
        return nullptr;
    }
    const int c = compare(x, p->item);
    if (c < 0) {
        void* r = removeBelow(p->left, x, shrank);
        if (shrank) leftShrank(p, shrank);
        return r;
    }
    if (c > 0) {
        void* r = removeBelow(p->right, x, shrank);
        if (shrank) rightShrank(p, shrank);
        return r;
    }
    return removeNodeAt(p, shrank);
}

void AVLTree::insert(void* p) {
    bool grew = false;
    insertAt(root, p, grew);
}

// Works as a toggle: if an equal item is stored, that one is removed and answered and p is not
// kept; otherwise p is inserted and the answer is null.
void* AVLTree::insertOrRemove(void* p) {
    bool changed = false;
    if (void* found = insertAt(root, p, changed)) {
        removeBelow(root, found, changed);
        return found;
    }
    return nullptr;
}

void AVLTree::remove(const void* p) {
    bool shrank = false;
    removeBelow(root, p, shrank);
}

// Removes whichever item is at the root, without comparing, so repeated calls empty the tree in no
// sorted order.
void* AVLTree::takeRoot() {
    if (!root) return nullptr;
    bool shrank = false;
    return removeNodeAt(root, shrank);
}

void* AVLTree::find(const void* p) {
    AVLNode* n = root;
    while (n) {
        const int c = compare(p, n->item);
        if (c == 0) return n->item;
        n = c < 0 ? n->left : n->right;
    }
    return nullptr;
}

int AVLTree::contains(const void* p) { return find(p) ? 1 : 0; }

// Without a match this answers the last item on the search path, which need not be the closest:
// with 10 above 5 and 20, looking for 12 ends at 20.
void* AVLTree::findNearest(const void* p) {
    AVLNode* n = root;
    AVLNode* lastVisited = nullptr;
    while (n) {
        lastVisited = n;
        const int c = compare(p, n->item);
        if (c == 0) return n->item;
        n = c < 0 ? n->left : n->right;
    }
    return lastVisited ? lastVisited->item : nullptr;
}

// p need not be stored. The candidate is the last larger item passed: with 10 above 5 and 20,
// looking from 7 notes 10, goes to 5 and answers 10.
void* AVLTree::successor(const void* p) {
    AVLNode* n = root;
    AVLNode* candidate = nullptr;
    while (n) {
        const int c = compare(n->item, p);
        if (c > 0) {
            candidate = n;
            n = n->left;
        } else if (c < 0) {
            n = n->right;
        } else {
            // The next larger item is the leftmost of the right subtree; without one, the
            // candidate noted on the way down is the answer.
            if (n->right) {
                AVLNode* m = n->right;
                while (m->left) m = m->left;
                return m->item;
            }
            break;
        }
    }
    return candidate ? candidate->item : nullptr;
}

void* AVLTree::predecessor(const void* p) {
    AVLNode* n = root;
    AVLNode* candidate = nullptr;
    while (n) {
        const int c = compare(n->item, p);
        if (c < 0) {
            candidate = n;
            n = n->right;
        } else if (c > 0) {
            n = n->left;
        } else {
            if (n->left) {
                AVLNode* m = n->left;
                while (m->right) m = m->right;
                return m->item;
            }
            break;
        }
    }
    return candidate ? candidate->item : nullptr;
}

void* AVLTree::first() const {
    const AVLNode* n = root;
    if (!n) return nullptr;
    while (n->left) n = n->left;
    return n->item;
}

void* AVLTree::last() const {
    const AVLNode* n = root;
    if (!n) return nullptr;
    while (n->right) n = n->right;
    return n->item;
}

namespace {

// Order 0 visits a node before its subtrees, 1 between them (ascending) and 2 after them; other
// values visit nothing. The links are still read after a callback, so fn must not change the tree.
void walkNode(const AVLNode* n, AVLWalkFunction fn, int order) {
    if (!n) return;
    if (order == 0) fn(n->item);
    walkNode(n->left, fn, order);
    if (order == 1) fn(n->item);
    walkNode(n->right, fn, order);
    if (order == 2) fn(n->item);
}

void collect(const AVLNode* n, PtrQueue* q) {
    if (!n) return;
    collect(n->left, q);
    q->append(n->item);
    collect(n->right, q);
}

}  // namespace

// The queue is allocated here and not kept, so the caller has to delete it. It lists the items in
// ascending order and is empty for an empty tree.
PtrQueue* AVLTree::items() const {
    auto* q = new PtrQueue;
    collect(root, q);
    return q;
}

void AVLTree::walk(AVLWalkFunction fn, int order) const {
    if (fn) walkNode(root, fn, order);
}
