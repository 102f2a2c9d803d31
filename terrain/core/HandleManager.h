#pragma once
// One table of resources addressed by checked handles. Freed slots are reused
// last-in first-out with a fresh check byte, so stale copies of a handle are
// rejected. The table has no lock of its own: its owner decides which
// operations run under the owner's lock. Memory values are 64-bit.

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "terrain/core/BaseObject.h"
#include "terrain/core/BaseResource.h"

template <class R, class H>
class CHandleManager : public CBaseObject {
public:
    using Factory = std::function<std::unique_ptr<R>(const void* descriptor)>;
    static constexpr size_t kMaxSlots = 65536;

    explicit CHandleManager(Factory factory) : factory_(std::move(factory)) {}
    ~CHandleManager() override { deleteAll(); }

    // Makes a new handle and a resource built from the descriptor; null (and
    // the table's error text set) on failure.
    R* create(H& handle, const void* descriptor, uint32_t table) {
        handle.clear();
        size_t index;
        if (free_.empty()) {
            if (resources_.size() >= kMaxSlots) {
                setError("Too many handles");
                return nullptr;
            }
            index = resources_.size();
            resources_.emplace_back();
            checks_.push_back(0);
        } else {
            index = free_.back();
            free_.pop_back();
        }
        H made;
        made.init(static_cast<uint32_t>(index), table);
        resources_[index].reset();
        std::unique_ptr<R> object;
        bool outOfMemory = false;
        try {
            if (factory_) object = factory_(descriptor);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
        if (!object) {
            // A factory that knows no class for the descriptor answers null.
            setError(outOfMemory || !factory_ ? "Out Of Memory" : "unsupported type");
            free_.push_back(index);
            return nullptr;
        }
        resources_[index] = std::move(object);
        checks_[index] = made.check();
        handle = made;
        R* r = resources_[index].get();
        r->lastAccessTime = currentTimeSeconds();
        r->ownerTable = this;
        if (!r->create(descriptor)) {
            std::string text = r->getLastError();
            setError("%s", text.c_str());
            memoryInUse += r->memorySize();  // destroyHandle takes it off again
            destroyHandle(handle);
            handle.clear();
            return nullptr;
        }
        r->loadTime = currentTimeSeconds();
        r->loadedOnce = !r->needsLoad();
        memoryInUse += r->memorySize();
        return r;
    }

    bool isValid(H handle) const {
        return !handle.isNull() && handle.index() < resources_.size() && checks_[handle.index()] != 0 &&
               checks_[handle.index()] == handle.check() && resources_[handle.index()];
    }

    // Validates, touches the access time, loads when needed.
    R* get(H handle) {
        R* r = peek(handle);
        if (r) loadWhenNeeded(r);
        return r;
    }
    // Validates and touches the access time; never loads.
    R* peek(H handle) {
        if (!isValid(handle)) return nullptr;
        R* r = resources_[handle.index()].get();
        r->lastAccessTime = currentTimeSeconds();
        return r;
    }
    R* lock(H handle) {
        if (!isValid(handle)) return nullptr;
        R* r = resources_[handle.index()].get();
        ++r->lockCount;
        loadWhenNeeded(r);
        return r;
    }
    uint32_t unlock(H handle) {
        if (!isValid(handle)) return 0;
        R* r = resources_[handle.index()].get();
        if (r->lockCount > 0) --r->lockCount;
        return r->lockCount;
    }
    // True when the resource needs loading afterwards.
    bool unload(H handle) {
        if (!isValid(handle)) return false;
        R* r = resources_[handle.index()].get();
        int64_t size = r->memorySize();
        r->unload();
        if (r->needsLoad()) memoryInUse -= size;
        return r->needsLoad();
    }
    void unloadAll() {
        for (auto& slot : resources_) {
            R* r = slot.get();
            if (!r || r->needsLoad()) continue;
            int64_t size = r->memorySize();
            r->unload();
            ++unloadCount;
            unloadedBytes += size;
            if (r->needsLoad()) memoryInUse -= size;
        }
    }
    void unloadUnused(uint32_t minimumAge, int ownerKey) {
        for (auto& slot : resources_) {
            R* r = slot.get();
            if (!r) continue;
            if (r->lockCount == 0 && r->age >= minimumAge) {
                int64_t size = r->memorySize();
                if (r->ownerKey == ownerKey) {
                    r->unload();
                    if (r->needsLoad()) {
                        ++unloadCount;
                        unloadedBytes += size;
                        memoryInUse -= size;
                    }
                }
            }
            ++r->age;
        }
    }
    // Frees the slot and releases the resource in place, unless it is locked.
    void destroyHandle(H handle) {
        R* r = freeSlot(handle);
        if (r) r->release();
    }
    // Frees the slot like destroyHandle but hands the resource over instead of
    // releasing it, so that the owner can release it outside its lock (a
    // resource's release may wait for worker threads). Null when the handle is
    // not valid or the resource is locked.
    std::unique_ptr<R> detachHandle(H handle) {
        if (!freeSlot(handle)) return nullptr;
        return std::move(resources_[handle.index()]);
    }
    void updateMemory(H handle, int64_t oldSize) {
        if (!isValid(handle)) return;
        int64_t now = resources_[handle.index()]->memorySize();
        memoryInUse = memoryInUse - oldSize + now;
        loadedBytes += now;
    }
    void deleteAll() {
        resources_.clear();
        checks_.clear();
        free_.clear();
        reset();
    }
    void reset() override {
        CBaseObject::reset();
        memoryInUse = memoryLimit = 0;
        unloadCount = unloadedBytes = loadCount = reloadCount = loadedBytes = 0;
    }

    size_t slotCount() const { return resources_.size(); }
    // The resource in slot `index` and its handle; null for a free slot.
    // Neither touches the access time.
    R* at(size_t index) const {
        return index < resources_.size() && checks_[index] != 0 ? resources_[index].get() : nullptr;
    }
    H handleAt(size_t index, uint32_t table) const {
        if (!at(index)) return H();
        return H(static_cast<uint32_t>(index & 0xffff) | (checks_[index] << 16) | ((table & 0xff) << 24));
    }
    size_t freeCount() const { return free_.size(); }
    // Calls f(resource) for every occupied slot in index order.
    template <class F>
    void forEach(F f) {
        for (size_t i = 0; i < resources_.size(); ++i)
            if (checks_[i] != 0 && resources_[i]) f(resources_[i].get());
    }

    int64_t memoryInUse = 0;
    int64_t memoryLimit = 0;
    int64_t unloadCount = 0;
    int64_t unloadedBytes = 0;
    int64_t loadCount = 0;
    int64_t reloadCount = 0;  // loads of resources that had been loaded before
    int64_t loadedBytes = 0;

private:
    void loadWhenNeeded(R* r) {
        if (r->needsLoad())
            loadResource(r);
        else
            r->loadedOnce = true;
    }
    void loadResource(R* r) {
        reloadCount += r->loadedOnce;
        r->load();
        ++loadCount;
        if (!r->needsLoad()) r->loadedOnce = true;
        r->loadTime = currentTimeSeconds();
        int64_t size = r->memorySize();
        memoryInUse += size;
        loadedBytes += size;
    }
    R* freeSlot(H handle) {
        if (!isValid(handle)) return nullptr;
        R* r = resources_[handle.index()].get();
        if (r->lockCount > 0) return nullptr;
        checks_[handle.index()] = 0;
        free_.push_back(handle.index());
        memoryInUse -= r->memorySize();
        return r;
    }

    Factory factory_;
    std::vector<std::unique_ptr<R>> resources_;
    std::vector<uint32_t> checks_;
    std::vector<size_t> free_;
};
