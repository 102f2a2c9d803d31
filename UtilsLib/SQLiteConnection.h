#pragma once
// SQLite implementation of the database interfaces. A connection is shared
// between threads: every operation of the connection, its data sets and its
// commands holds the connection's recursive mutex.

#include "UtilsLib/SQLConnection.h"

#include <mutex>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// Byte folding of both collations: A-Z to a-z and the Latin-1 capitals
// Ä, Ö, Ü (0xC4, 0xD6, 0xDC) to ä, ö, ü; every other byte stays.
unsigned char foldGermanByte(unsigned char c);
// Folds every byte of the string; its length stays.
void toLowerGermanUmlauts(std::string& text);
// Collation "LCDAL_STRING_NOLEN": a text equals every text it begins with.
int compareNoLen(void* context, int length1, const void* text1, int length2, const void* text2);
// Collation "LCDAL_STRING_NOLEN_INDEX": texts are equal when one begins with the other.
int compareNoLenIndex(void* context, int length1, const void* text1, int length2, const void* text2);

class SQLiteConnection : public SQLConnection {
public:
    SQLiteConnection();
    ~SQLiteConnection() override;  // does not close: the owner calls close first
    SQLiteConnection(const SQLiteConnection&) = delete;
    SQLiteConnection& operator=(const SQLiteConnection&) = delete;

    void setPath(const char* file);
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    void setMultiFile(bool multiFile) { multiFile_ = multiFile; }
    const char* path() const { return hasPath_ ? path_.c_str() : nullptr; }
    bool isReadOnly() const { return readOnly_; }
    bool isMultiFile() const { return multiFile_; }
    const char* errorMessage() const { return error_.c_str(); }
    int lastResult() const { return lastResult_; }
    void interrupt();

    bool isOpen() override;
    bool open() override;
    void close() override;
    int getType() override { return 2; }
    const char* typeName(int code) override;
    bool execute(const char* sql) override;
    SQLDataSet* query(const char* sql) override;
    void setOption(const char*, const char*, int) override {}
    SQLPreparedCommand* prepare(const char* sql) override;
    std::vector<std::string> listTables() override;
    int transactionDepth() override { return 0; }

    // Used by data sets and commands of this connection.
    std::recursive_mutex& mutex() { return mutex_; }
    sqlite3* handle() const { return db_; }
    void storeResult(int result) { lastResult_ = result; }
    void storeError(const char* text) { error_ = text ? text : ""; }
    void storeHandleError();

private:
    sqlite3_stmt* prepareStatement(const char* sql);

    sqlite3* db_ = nullptr;
    std::string path_;
    bool hasPath_ = false;
    bool readOnly_ = false;
    bool multiFile_ = false;
    std::string error_;
    int lastResult_ = 0;
    std::recursive_mutex mutex_;
};

class SQLiteDataSet : public SQLDataSet {
public:
    SQLiteDataSet(SQLiteConnection* connection, sqlite3_stmt* statement, bool ownsStatement);
    ~SQLiteDataSet() override;

    // Steps to the next row. With lastRow > 0 at most rows 0..lastRow are
    // delivered. Any result other than a row ends the set; a failure leaves
    // its code and text in the connection.
    bool next(int lastRow) override;
    int columnCount() override;
    std::string columnName(int column) override;
    int columnType(int column) override;
    int rowCount() override { return -2; }
    int getInt(int column) override;
    int64_t getInt64(int column) override;
    double getDouble(int column) override;
    float getFloat(int column) override;
    const char* getText(int column) override;
    const void* getBlob(int column) override;
    int getBytes(int column) override;
    SQLDateTime getDateTime(int column) override { (void)column; return SQLDateTime(); }
    int columnPrecision(int) override { return 0; }
    bool isEof() override { return eof_; }

private:
    SQLiteConnection* conn() { return static_cast<SQLiteConnection*>(connection_); }

    int steps_ = 0;
    sqlite3_stmt* statement_;
    bool ownsStatement_;
    bool eof_ = false;
};

class SQLitePreparedCommand : public SQLPreparedCommand {
public:
    SQLitePreparedCommand(SQLiteConnection* connection, sqlite3_stmt* statement);
    ~SQLitePreparedCommand() override;

    // Parameter indexes count from 0.
    bool bindInt(int index, int value) override;
    bool bindInt64(int index, int64_t value) override;
    bool bindFloat(int index, float value) override;
    bool bindDouble(int index, double value) override;
    bool bindText(int index, const char* text) override;  // the text is copied
    bool bindBlob(int index, const void* data, int size) override;  // the bytes are copied
    bool bindDateTime(int, const SQLDateTime&) override { return false; }
    bool bindDate(int, const SQLDateTime&) override { return false; }
    int parameterCount() override;
    // One step; true when the statement is done. A statement that yields a row
    // returns false.
    bool execute() override;
    int64_t lastInsertRowId() override;
    SQLDataSet* executeQuery() override;
    bool reset() override;

private:
    SQLiteConnection* conn() { return static_cast<SQLiteConnection*>(connection_); }
    bool storeBind(int result);

    sqlite3_stmt* statement_;
};
