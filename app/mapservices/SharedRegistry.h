#pragma once
// A locked table of shared objects by name: the map-tile services, the tile
// caches and the tile servers are each kept in one.

#include <map>
#include <memory>
#include <mutex>
#include <string>

template <class T>
class SharedRegistry {
public:
    // The object of that name; empty when none.
    std::shared_ptr<T> get(const std::string& name) const {
        std::lock_guard guard(lock_);
        auto it = items_.find(name);
        return it == items_.end() ? nullptr : it->second;
    }
    // Adds the object unless the name is taken (false).
    bool add(const std::string& name, std::shared_ptr<T> item) {
        std::lock_guard guard(lock_);
        return items_.emplace(name, std::move(item)).second;
    }
    // Adds the object, replacing one of the same name.
    void set(const std::string& name, std::shared_ptr<T> item) {
        std::lock_guard guard(lock_);
        items_[name] = std::move(item);
    }
    void remove(const std::string& name) {
        std::lock_guard guard(lock_);
        items_.erase(name);
    }
    // The object of that name; when there is none, the one `make` builds
    // from the name is added.
    template <class Make>
    std::shared_ptr<T> obtain(const std::string& name, Make make) {
        std::lock_guard guard(lock_);
        std::shared_ptr<T>& item = items_[name];
        if (!item) item = make(name);
        return item;
    }

private:
    mutable std::mutex lock_;
    std::map<std::string, std::shared_ptr<T>> items_;
};
