/*
 * Implements the abstract SQL interfaces on top of SQLite, together with two text collations. A
 * connection opens the database, registers the collations and compiles statements; data sets step
 * through rows, and prepared commands bind values and run. These objects share the connection's
 * recursive mutex and report result codes and error text back to it, so the connection must
 * outlive them. A data set from query finalizes its statement itself, while one from executeQuery
 * borrows the statement of its command, which has to live longer.
 */
#include "UtilsLib/SQLiteConnection.h"

#include "UtilsLib/MultiFileVfs.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

SQLConnection::~SQLConnection() = default;
SQLDataSet::~SQLDataSet() = default;
SQLPreparedCommand::~SQLPreparedCommand() = default;

// ---------------------------------------------------------------- collations

namespace {

// Maps a byte to its lower-case form by lookup. Bytes start out mapped to themselves; A to Z and
// three bytes above 0x7F then move up by 0x20, for example 0xC4 to 0xE4. Folding one byte to one
// byte keeps the length of a text.
struct FoldTable {
    unsigned char map[256];
    FoldTable() {
        for (int i = 0; i < 256; ++i) map[i] = static_cast<unsigned char>(i);
        for (int c = 'A'; c <= 'Z'; ++c) map[c] = static_cast<unsigned char>(c - 'A' + 'a');
        map[0xC4] = 0xE4;
        map[0xD6] = 0xF6;
        map[0xDC] = 0xFC;
    }
};

const FoldTable kFold;

// Compares the folded bytes of the first n1 and n2 bytes: byte by byte, and
// at equal bytes the shorter first. Returns -1, 0 or 1.
int compareFolded(const unsigned char* a, int n1, const unsigned char* b, int n2) {
    int n = n1 < n2 ? n1 : n2;
    for (int i = 0; i < n; ++i) {
        unsigned char ca = kFold.map[a[i]];
        unsigned char cb = kFold.map[b[i]];
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (n1 == n2) return 0;
    return n1 < n2 ? -1 : 1;
}

}  // namespace

unsigned char foldGermanByte(unsigned char c) { return kFold.map[c]; }

void toLowerGermanUmlauts(std::string& text) {
    for (char& c : text) c = static_cast<char>(kFold.map[static_cast<unsigned char>(c)]);
}

// Cuts the first text to the length of the second, so a longer first text can match by its
// beginning: "Hauser" against "Haus" gives 0, but "Haus" against "Hauser" gives -1. The order of
// the arguments therefore matters.
int compareNoLen(void*, int length1, const void* text1, int length2, const void* text2) {
    const auto* a = static_cast<const unsigned char*>(text1);
    const auto* b = static_cast<const unsigned char*>(text2);
    unsigned char fa = length1 > 0 ? kFold.map[a[0]] : 0;
    unsigned char fb = length2 > 0 ? kFold.map[b[0]] : 0;
    // First bytes are compared as signed values, so bytes above 0x7F come before ASCII: 'a' (97)
    // against 0xE4 (-28) gives 125. Later bytes go through compareFolded, which compares them
    // unsigned.
    if (fa != fb) return static_cast<int>(static_cast<signed char>(fa)) - static_cast<int>(static_cast<signed char>(fb));
    if (length1 > length2) length1 = length2;
    return compareFolded(a, length1, b, length2);
}

// Compares just the common length, so "Haus" and "Hauser" are equal in both directions. First
// bytes are compared unsigned here, which puts 0xE4 after 'a', the reverse of compareNoLen. An
// empty text counts as first byte 0, so it does not match "Haus".
int compareNoLenIndex(void*, int length1, const void* text1, int length2, const void* text2) {
    const auto* a = static_cast<const unsigned char*>(text1);
    const auto* b = static_cast<const unsigned char*>(text2);
    unsigned char fa = length1 > 0 ? kFold.map[a[0]] : 0;
    unsigned char fb = length2 > 0 ? kFold.map[b[0]] : 0;
    if (fa != fb) return fa > fb ? 1 : -1;
    int n = length1 < length2 ? length1 : length2;
    return compareFolded(a, n, b, n);
}

// ---------------------------------------------------------------- connection

SQLiteConnection::SQLiteConnection() = default;
SQLiteConnection::~SQLiteConnection() = default;

void SQLiteConnection::setPath(const char* file) {
    if (!file) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    path_ = file;
    hasPath_ = true;
}

void SQLiteConnection::interrupt() {
    // sqlite3_interrupt is meant to be called from another thread while a
    // statement runs, so it does not wait for the mutex.
    if (db_) sqlite3_interrupt(db_);
}

bool SQLiteConnection::isOpen() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return db_ != nullptr;
}

void SQLiteConnection::storeHandleError() {
    error_ = db_ ? sqlite3_errmsg(db_) : "";
}

bool SQLiteConnection::open() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (db_) return true;
    if (!hasPath_) return false;
    bool exists = false;
    if (FILE* f = std::fopen(path_.c_str(), "rb")) {
        exists = true;
        std::fclose(f);
    }
    int flags;
    if (exists) {
        flags = readOnly_ ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    } else {
        if (readOnly_) return false;
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    }
    const char* vfs = nullptr;
    if (multiFile_) {
        registerMultiFileVfs();
        vfs = kMultiFileVfsName;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &db, flags, vfs);
    lastResult_ = rc;
    if (rc != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails. It holds the message and must
        // still be closed, so the text is read first; without a handle the general text for the
        // code is used.
        error_ = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        if (db) sqlite3_close(db);
        return false;
    }
    db_ = db;
    // Collations belong to one handle and are not stored in the database file, so they have to be
    // added after each open, before statements that use them are prepared.
    sqlite3_create_collation(db_, "LCDAL_STRING_NOLEN", SQLITE_UTF8, nullptr, compareNoLen);
    sqlite3_create_collation(db_, "LCDAL_STRING_NOLEN_INDEX", SQLITE_UTF8, nullptr, compareNoLenIndex);
    return true;
}

void SQLiteConnection::close() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!db_) return;
    sqlite3_close(db_);
    db_ = nullptr;
}

// Codes 1 to 4 follow SQLTypeCode; 5 and 6 are accepted as further codes for REAL and INTEGER.
// Code 0 and unknown codes give null.
const char* SQLiteConnection::typeName(int code) {
    switch (code) {
    case 1: return "INTEGER";
    case 2: return "REAL";
    case 3: return "TEXT";
    case 4: return "BLOB";
    case 5: return "REAL";
    case 6: return "INTEGER";
    default: return nullptr;
    }
}

// sqlite3_exec runs the statements of the text in turn and stops at the first error. On success
// message stays null, which clears the error text; sqlite3_free accepts null.
bool SQLiteConnection::execute(const char* sql) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!db_ || !sql) return false;
    char* message = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    lastResult_ = rc;
    error_ = message ? message : "";
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

// Expects an open handle and the mutex held by the caller. The last argument is null, so just the
// first statement of the text is compiled and the position after it is not reported.
sqlite3_stmt* SQLiteConnection::prepareStatement(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
    lastResult_ = rc;
    if (rc != SQLITE_OK) {
        storeHandleError();
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;  // null when the text holds no statement
}

SQLDataSet* SQLiteConnection::query(const char* sql) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!db_ || !sql) return nullptr;
    sqlite3_stmt* statement = prepareStatement(sql);
    if (!statement) return nullptr;
    return new SQLiteDataSet(this, statement, true);
}

SQLPreparedCommand* SQLiteConnection::prepare(const char* sql) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!db_ || !sql) return nullptr;
    sqlite3_stmt* statement = prepareStatement(sql);
    if (!statement) return nullptr;
    return new SQLitePreparedCommand(this, statement);
}

std::vector<std::string> SQLiteConnection::listTables() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<std::string> names;
    SQLDataSet* set = query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    if (!set) return names;
    // isEof comes before next, because the data set's constructor has already fetched the first
    // row; calling next first would lose it.
    while (!set->isEof()) {
        const char* name = set->getText(0);
        names.emplace_back(name ? name : "");
        set->next(0);
    }
    delete set;
    return names;
}

// ---------------------------------------------------------------- data set

SQLiteDataSet::SQLiteDataSet(SQLiteConnection* connection, sqlite3_stmt* statement, bool ownsStatement)
    : SQLDataSet(connection), statement_(statement), ownsStatement_(ownsStatement) {
    eof_ = !next(0);
}

SQLiteDataSet::~SQLiteDataSet() {
    std::lock_guard<std::recursive_mutex> lock(conn()->mutex());
    // A borrowed statement is neither finalized nor reset; its command must be reset before new
    // values are bound.
    if (ownsStatement_) sqlite3_finalize(statement_);
}

// A lastRow above 0 limits the set: with 2, a call steps while steps_ is at most 2 and ends the
// set at 3. The constructor's step counts too. Zero or less means no limit.
bool SQLiteDataSet::next(int lastRow) {
    std::lock_guard<std::recursive_mutex> lock(conn()->mutex());
    if (eof_) return false;
    if (lastRow > 0 && steps_ > lastRow) {
        eof_ = true;
        return false;
    }
    int rc = sqlite3_step(statement_);
    conn()->storeResult(rc);
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) conn()->storeHandleError();
    ++steps_;
    // Only a row is a row: a damaged database (SQLITE_CORRUPT) ends the set
    // with its error kept in the connection.
    if (rc != SQLITE_OK && rc != SQLITE_ROW) {
        eof_ = true;
        return false;
    }
    return true;
}

int SQLiteDataSet::columnCount() {
    std::lock_guard<std::recursive_mutex> lock(conn()->mutex());
    return sqlite3_column_count(statement_);
}

std::string SQLiteDataSet::columnName(int column) {
    std::lock_guard<std::recursive_mutex> lock(conn()->mutex());
    const char* name = sqlite3_column_name(statement_, column);
    return name ? name : "";
}

int SQLiteDataSet::columnType(int column) {
    std::lock_guard<std::recursive_mutex> lock(conn()->mutex());
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER: return SQLTypeInteger;
    case SQLITE_FLOAT: return SQLTypeFloat;
    case SQLITE_TEXT: return SQLTypeText;
    case SQLITE_BLOB: return SQLTypeBlob;
    default: return SQLTypeNull;
    }
}

int SQLiteDataSet::getInt(int column) {
    std::lock_guard<std::recursive_mutex> lock(conn()->mutex());
    return sqlite3_column_int(statement_, column);
}

int64_t SQLiteDataSet::getInt64(int column) {
    std::lock_guard<std::recursive_mutex> lock(conn()->mutex());
    return sqlite3_column_int64(statement_, column);
}

double SQLiteDataSet::getDouble(int column) {
    std::lock_guard<std::recursive_mutex> lock(conn()->mutex());
    return sqlite3_column_double(statement_, column);
}

float SQLiteDataSet::getFloat(int column) { return static_cast<float>(getDouble(column)); }

// Null for SQL NULL. The pointer holds until the statement is stepped, reset or finalized, or the
// column is read in another type, so copy text that is needed longer.
const char* SQLiteDataSet::getText(int column) {
    std::lock_guard<std::recursive_mutex> lock(conn()->mutex());
    return reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
}

const void* SQLiteDataSet::getBlob(int column) {
    std::lock_guard<std::recursive_mutex> lock(conn()->mutex());
    return sqlite3_column_blob(statement_, column);
}

// Counts bytes, not characters, without the terminator. Call it after getText or getBlob, since a
// conversion can change the length.
int SQLiteDataSet::getBytes(int column) {
    std::lock_guard<std::recursive_mutex> lock(conn()->mutex());
    return sqlite3_column_bytes(statement_, column);
}

// ---------------------------------------------------------------- prepared command

SQLitePreparedCommand::SQLitePreparedCommand(SQLiteConnection* connection, sqlite3_stmt* statement)
    : SQLPreparedCommand(connection), statement_(statement) {}

SQLitePreparedCommand::~SQLitePreparedCommand() {
    std::lock_guard<std::recursive_mutex> lock(conn()->mutex());
    sqlite3_finalize(statement_);
}

bool SQLitePreparedCommand::storeBind(int result) {
    conn()->storeResult(result);
    if (result != SQLITE_OK) conn()->storeHandleError();
    return result == SQLITE_OK;
}

// Indexes are zero-based here, while SQLite counts parameters from 1: index 0 binds the first one.
// The statement must have been reset since its last step, otherwise SQLite answers SQLITE_MISUSE.
bool SQLitePreparedCommand::bindInt(int index, int value) {
    std::lock_guard<std::recursive_mutex> lock(conn()->mutex());
    return storeBind(sqlite3_bind_int(statement_, index + 1, value));
}

bool SQLitePreparedCommand::bindInt64(int index, int64_t value) {
    std::lock_guard<std::recursive_mutex> lock(conn()->mutex());
    return storeBind(sqlite3_bind_int64(statement_, index + 1, value));
}

bool SQLitePreparedCommand::bindFloat(int index, float value) { return bindDouble(index, value); }

bool SQLitePreparedCommand::bindDouble(int index, double value) {
    std::lock_guard<std::recursive_mutex> lock(conn()->mutex());
    return storeBind(sqlite3_bind_double(statement_, index + 1, value));
}

// Null text binds SQL NULL, which differs from an empty text. The text is copied, so the caller
// may release its own at once.
bool SQLitePreparedCommand::bindText(int index, const char* text) {
    std::lock_guard<std::recursive_mutex> lock(conn()->mutex());
    if (!text) return storeBind(sqlite3_bind_null(statement_, index + 1));
    size_t n = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (!copy) return storeBind(SQLITE_NOMEM);
    std::memcpy(copy, text, n + 1);
    // SQLite calls free on the copy when it no longer needs it, also on failure.
    return storeBind(sqlite3_bind_text(statement_, index + 1, copy, -1, std::free));
}

bool SQLitePreparedCommand::bindBlob(int index, const void* data, int size) {
    std::lock_guard<std::recursive_mutex> lock(conn()->mutex());
    if (size < 0 || (!data && size > 0)) return storeBind(SQLITE_MISUSE);
    // malloc(0) may return null, which would look like a lack of memory, and SQLite turns a null
    // pointer into SQL NULL. One spare byte keeps a zero-length blob a blob.
    void* copy = std::malloc(size > 0 ? static_cast<size_t>(size) : 1);
    if (!copy) return storeBind(SQLITE_NOMEM);
    if (size > 0) std::memcpy(copy, data, static_cast<size_t>(size));
    return storeBind(sqlite3_bind_blob(statement_, index + 1, copy, size, std::free));
}

int SQLitePreparedCommand::parameterCount() {
    std::lock_guard<std::recursive_mutex> lock(conn()->mutex());
    return sqlite3_bind_parameter_count(statement_);
}

// Runs one step. A statement that returns a row gives false although no error text is stored; such
// statements belong to executeQuery.
bool SQLitePreparedCommand::execute() {
    std::lock_guard<std::recursive_mutex> lock(conn()->mutex());
    int rc = sqlite3_step(statement_);
    conn()->storeResult(rc);
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) conn()->storeHandleError();
    return rc == SQLITE_OK || rc == SQLITE_DONE;
}

// The value belongs to the connection, not to this command, so read it before another insert runs
// there.
int64_t SQLitePreparedCommand::lastInsertRowId() {
    std::lock_guard<std::recursive_mutex> lock(conn()->mutex());
    return sqlite3_last_insert_rowid(conn()->handle());
}

SQLDataSet* SQLitePreparedCommand::executeQuery() {
    std::lock_guard<std::recursive_mutex> lock(conn()->mutex());
    return new SQLiteDataSet(conn(), statement_, false);
}

// Makes the statement ready for new values and another run; bound values are kept. After a step
// that failed on a constraint the result is false, though the reset has happened.
bool SQLitePreparedCommand::reset() {
    std::lock_guard<std::recursive_mutex> lock(conn()->mutex());
    int rc = sqlite3_reset(statement_);
    conn()->storeResult(rc);
    if (rc != SQLITE_OK) conn()->storeHandleError();
    // sqlite3_reset repeats the code of a failed last step; the statement is
    // reset all the same.
    return rc == SQLITE_OK || rc == SQLITE_CORRUPT;
}
