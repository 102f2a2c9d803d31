/*
 * Holds the process-wide pointers and text settings that the web services and the back-end share.
 * One mutex guards the fields, but it is released before a getter returns, so it does not cover
 * the use of the object behind a pointer. The registry deletes none of these objects: whoever
 * installs one keeps it alive while it is registered.
 */
#include "app/mapservices/LCRegistry.h"

#include "UtilsLib/SQLiteConnection.h"

// The static is built on the first call, and the language makes that initialisation thread-safe.
LCRegistry& LCRegistry::instance() {
    static LCRegistry registry;
    return registry;
}

void LCRegistry::setRemoteService(LCRemoteService* service) {
    std::lock_guard guard(lock_);
    remote_ = service;
}

LCRemoteService* LCRegistry::getRemoteService() const {
    std::lock_guard guard(lock_);
    return remote_;
}

void LCRegistry::setMainDatabase(SQLiteConnection* db) {
    std::lock_guard guard(lock_);
    mainDb_ = db;
}

// Reopening happens under the registry's lock, so two callers cannot both find the connection
// closed and open it here. The outcome of open() is not passed on: users still check the handle,
// as LCTileBundle does.
SQLiteConnection* LCRegistry::getMainDatabase() const {
    std::lock_guard guard(lock_);
    // A connection closed meanwhile is opened again.
    if (mainDb_ && !mainDb_->isOpen()) mainDb_->open();
    return mainDb_;
}

void LCRegistry::setTileDatabase(SQLiteConnection* db) {
    std::lock_guard guard(lock_);
    tileDb_ = db;
}

// Unlike the main database, this one is returned as it is, even when closed.
SQLiteConnection* LCRegistry::getTileDatabase() const {
    std::lock_guard guard(lock_);
    return tileDb_;
}

void LCRegistry::setValue(const std::string& name, const std::string& value) {
    std::lock_guard guard(lock_);
    values_[name] = value;
}

std::string LCRegistry::getValue(const std::string& name) const {
    std::lock_guard guard(lock_);
    auto it = values_.find(name);
    return it == values_.end() ? std::string() : it->second;
}
