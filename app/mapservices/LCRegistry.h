#pragma once
// The service library's registry: the installed remote service (the
// program's cloud connection), the back-end's databases and the settings of
// the library's web services ("Web/GuidanceServer", "Keys/GuidanceService").

#include <map>
#include <mutex>
#include <string>

class LCRemoteService;
class SQLiteConnection;

class LCRegistry {
public:
    static LCRegistry& instance();

    void setRemoteService(LCRemoteService* service);  // not owned
    LCRemoteService* getRemoteService() const;

    void setMainDatabase(SQLiteConnection* db);  // not owned
    // The main database, opened again when it was closed; null before init.
    SQLiteConnection* getMainDatabase() const;
    void setTileDatabase(SQLiteConnection* db);  // not owned
    SQLiteConnection* getTileDatabase() const;

    void setValue(const std::string& name, const std::string& value);
    // Empty when unset.
    std::string getValue(const std::string& name) const;

private:
    LCRegistry() = default;
    mutable std::mutex lock_;
    LCRemoteService* remote_ = nullptr;
    SQLiteConnection* mainDb_ = nullptr;
    SQLiteConnection* tileDb_ = nullptr;
    std::map<std::string, std::string> values_;
};
