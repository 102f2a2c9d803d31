#pragma once
// Abstract database interfaces. Database users hold only these; the SQLite
// implementation is in SQLiteConnection.h.
//
// Values that come from outside the program (search texts, names, paths) are
// always bound as parameters of a prepared command; `execute` and `query` take
// fixed statement texts only.

#include <cstdint>
#include <string>
#include <vector>

class SQLDataSet;
class SQLPreparedCommand;

// Date and time as passed through the interfaces (unused by SQLite).
struct SQLDateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// Type codes of columnType and typeName.
enum SQLTypeCode { SQLTypeNull = 0, SQLTypeInteger = 1, SQLTypeFloat = 2, SQLTypeText = 3, SQLTypeBlob = 4 };

class SQLConnection {
public:
    virtual ~SQLConnection();
    virtual bool isOpen() = 0;
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual int getType() = 0;
    virtual const char* typeName(int code) = 0;
    virtual bool execute(const char* sql) = 0;
    virtual SQLDataSet* query(const char* sql) = 0;
    virtual void setOption(const char* name, const char* value, int flags) = 0;
    virtual SQLPreparedCommand* prepare(const char* sql) = 0;
    virtual std::vector<std::string> listTables() = 0;
    virtual int transactionDepth() = 0;
};

class SQLDataSet {
public:
    explicit SQLDataSet(SQLConnection* connection) : connection_(connection) {}
    virtual ~SQLDataSet();
    virtual bool next(int lastRow) = 0;
    virtual int columnCount() = 0;
    virtual std::string columnName(int column) = 0;
    virtual int columnType(int column) = 0;
    virtual int rowCount() = 0;
    virtual int getInt(int column) = 0;
    virtual int64_t getInt64(int column) = 0;
    virtual double getDouble(int column) = 0;
    virtual float getFloat(int column) = 0;
    virtual const char* getText(int column) = 0;
    virtual const void* getBlob(int column) = 0;
    virtual int getBytes(int column) = 0;
    virtual SQLDateTime getDateTime(int column) = 0;
    virtual int columnPrecision(int column) = 0;
    virtual bool isEof() = 0;
    virtual SQLConnection* getConnection() { return connection_; }

protected:
    SQLConnection* connection_;
};

class SQLPreparedCommand {
public:
    explicit SQLPreparedCommand(SQLConnection* connection) : connection_(connection) {}
    virtual ~SQLPreparedCommand();
    virtual bool bindInt(int index, int value) = 0;
    virtual bool bindInt64(int index, int64_t value) = 0;
    virtual bool bindFloat(int index, float value) = 0;
    virtual bool bindDouble(int index, double value) = 0;
    virtual bool bindText(int index, const char* text) = 0;
    virtual bool bindBlob(int index, const void* data, int size) = 0;
    virtual bool bindDateTime(int index, const SQLDateTime& value) = 0;
    virtual bool bindDate(int index, const SQLDateTime& value) = 0;
    virtual int parameterCount() = 0;
    virtual bool execute() = 0;
    virtual int64_t lastInsertRowId() = 0;
    virtual SQLDataSet* executeQuery() = 0;
    virtual bool reset() = 0;
    virtual SQLConnection* getConnection() { return connection_; }

protected:
    SQLConnection* connection_;
};
