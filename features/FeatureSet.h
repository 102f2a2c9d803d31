#pragma once
// FeatureSet: the content of one cell of the feature quadtree, its features
// grouped in FeatureLists of one kind each (highways also of one street
// type). The list order is the drawing order within the cell: the street
// types 1-8, 10, 13, 9, 11, 12, 14-19, then street names, places, POIs.
//
// The loader thread fills a private set with loadCell and moves its lists
// into the cached set with adoptLists; the GUI thread draws a set under its
// lock, which is re-entrant.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "features/TreeID.h"
#include "geometry/core/BBox2D.h"

class Feature;
class FeatureManager;
class FeatureSet;

class FeatureList {
public:
    explicit FeatureList(FeatureSet* owner = nullptr) : owner_(owner) {}
    virtual ~FeatureList();
    FeatureList(const FeatureList&) = delete;
    FeatureList& operator=(const FeatureList&) = delete;

    virtual bool allDrawable() const;

    // Accepts a feature of the first feature's kind (and street type); an
    // empty list accepts any. Takes ownership when accepted.
    bool add(Feature* feature);
    // Appends without checks; takes ownership.
    void append(Feature* feature);
    int size() const { return int(features_.size()); }
    Feature* at(int i) const { return i >= 0 && i < size() ? features_[size_t(i)] : nullptr; }
    Feature* findById(int id) const;
    void storeAll();
    bool draw(bool pass3D);

    FeatureSet* owner() const { return owner_; }
    void setOwner(FeatureSet* owner) { owner_ = owner; }

private:
    std::vector<Feature*> features_;
    FeatureSet* owner_;
};

class FeatureSet {
public:
    // An empty, not loaded set of a cell of the manager's quadtree (null:
    // the program's manager).
    explicit FeatureSet(TreeID id, FeatureManager* manager = nullptr);
    virtual ~FeatureSet();
    FeatureSet(const FeatureSet&) = delete;
    FeatureSet& operator=(const FeatureSet&) = delete;

    // Fills the set from the manager's database; true at once when loaded.
    bool loadCell();
    // Loads at once while the loader is paused; then whether the set is
    // loaded and every list drawable.
    bool ensureLoaded(bool pass3D);
    bool draw(bool pass3D);
    // Moves the lists of the other set in (it is left empty) and marks this
    // set loaded, under this set's lock.
    void adoptLists(FeatureSet& other);

    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    bool isLoaded() const;
    void setLoaded(bool on);
    TreeID treeId() const { return treeId_; }
    BBox2D box() const { return box_; }
    FeatureManager* manager() const { return manager_; }
    bool isDirty() const { return dirty_; }

    int listCount() const { return int(lists_.size()); }
    FeatureList* list(int i) const { return i >= 0 && i < listCount() ? lists_[size_t(i)] : nullptr; }
    Feature* findFeature(int id) const;
    bool addList(FeatureList* list);
    bool addFeature(Feature* feature);
    FeatureList* highwayList(int type) const;
    // Deletes the highway lists and the cell's stored shapes.
    void removeHighwayLists();
    bool storeAll();

private:
    std::vector<FeatureList*> lists_;
    std::atomic<bool> loaded_{false};
    bool dirty_ = false;
    TreeID treeId_;
    BBox2D box_;
    FeatureManager* manager_;
    mutable std::recursive_mutex mutex_;
};
