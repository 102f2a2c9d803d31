/*
 * Drives SQLiteConnection and the objects it hands out against real database files in temporary
 * folders. A connection prepares commands and runs queries; both kinds of object depend on it, so
 * the tests destroy them before closing it. Failures are read back from the connection through
 * lastResult and errorMessage, even when a command caused them. The last tests call the collation
 * functions directly and then through SQL, which needs them registered by open.
 */
#include "UtilsLib/SQLiteConnection.h"

#include "tests/support/TestData.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

std::unique_ptr<SQLiteConnection> openDb(const std::string& path, bool readOnly = false) {
    auto c = std::make_unique<SQLiteConnection>();
    c->setPath(path.c_str());
    c->setReadOnly(readOnly);
    EXPECT_TRUE(c->open()) << c->errorMessage();
    return c;
}

TEST(SQLiteConnection, OpenFlagsAndFailures) {
    test::TempDir dir;
    std::string missing = dir.file("missing.db");
    SQLiteConnection ro;
    ro.setPath(missing.c_str());
    ro.setReadOnly(true);
    EXPECT_FALSE(ro.open());
    EXPECT_FALSE(ro.isOpen());
    // This refusal leaves no SQLite code behind, so lastResult alone cannot tell a caller that the
    // open failed.
    EXPECT_EQ(ro.lastResult(), 0);
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(ro.query("SELECT 1"), nullptr);
    EXPECT_TRUE(ro.listTables().empty());
    EXPECT_FALSE(ro.execute("SELECT 1"));

    auto rw = openDb(missing);
    EXPECT_TRUE(fs::exists(missing));
    sqlite3* handle = rw->handle();
    EXPECT_TRUE(rw->open());  // already open: nothing changes
    EXPECT_EQ(rw->handle(), handle);
    rw->close();
    rw->close();

    // A folder in place of the file: the open fails and keeps its error text.
    SQLiteConnection bad;
    bad.setPath(dir.path().c_str());
    EXPECT_FALSE(bad.open());
    EXPECT_FALSE(bad.isOpen());
    EXPECT_NE(bad.lastResult(), 0);
    EXPECT_STRNE(bad.errorMessage(), "");

    EXPECT_EQ(bad.getType(), 2);
    EXPECT_STREQ(bad.typeName(5), "REAL");
    EXPECT_STREQ(bad.typeName(1), "INTEGER");
    EXPECT_EQ(bad.typeName(7), nullptr);
    EXPECT_EQ(bad.typeName(0), nullptr);
}

TEST(SQLiteConnection, QueriesCommandsAndErrors) {
    test::TempDir dir;
    auto db = openDb(dir.file("a.db"));
    ASSERT_TRUE(db->execute("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, v REAL, b BLOB);"
                            "CREATE TABLE a(x);"));
    EXPECT_EQ(db->listTables(), (std::vector<std::string>{"a", "t"}));

    EXPECT_FALSE(db->execute("INSERT INTO nowhere VALUES(1)"));
    EXPECT_NE(std::string(db->errorMessage()).find("nowhere"), std::string::npos);
    EXPECT_TRUE(db->execute("SELECT 1"));
    EXPECT_STREQ(db->errorMessage(), "");  // execute replaces the text

    EXPECT_EQ(db->query("-- only a comment"), nullptr);
    // Null with result 0 means the text held no statement; null with SQLITE_ERROR, as below, means
    // it did not compile.
    EXPECT_EQ(db->lastResult(), 0);
    EXPECT_EQ(db->query("SELECT * FROM nowhere"), nullptr);
    EXPECT_EQ(db->lastResult(), SQLITE_ERROR);

    std::unique_ptr<SQLPreparedCommand> ins(db->prepare("INSERT INTO t(name, v, b) VALUES(?, ?, ?)"));
    ASSERT_TRUE(ins);
    EXPECT_EQ(ins->parameterCount(), 3);
    for (int i = 0; i < 10; ++i) {
        // The caller's text is released right after the bind.
        auto* text = new char[16];
        std::snprintf(text, 16, "name%d", i);
        ASSERT_TRUE(ins->bindText(0, text));
        // Overwriting before the delete exposes a bind that kept only the pointer: the rows would
        // hold X characters instead of the name0 and name3 read below.
        std::memset(text, 'X', 15);
        delete[] text;
        ASSERT_TRUE(ins->bindFloat(1, 0.5f * i));
        unsigned char bytes[3] = {1, 2, static_cast<unsigned char>(i)};
        ASSERT_TRUE(ins->bindBlob(2, bytes, 3));
        EXPECT_TRUE(ins->execute());
        EXPECT_EQ(ins->lastInsertRowId(), i + 1);
        // SQLite refuses new values on a statement that has been stepped and not reset, so the
        // next round's binds depend on this.
        ASSERT_TRUE(ins->reset());
    }
    EXPECT_FALSE(ins->bindInt(5, 1));  // out of range
    EXPECT_EQ(db->lastResult(), SQLITE_RANGE);
    EXPECT_FALSE(ins->bindDateTime(0, SQLDateTime()));

    std::unique_ptr<SQLDataSet> set(db->query("SELECT id, name, v, b, NULL FROM t ORDER BY id"));
    ASSERT_TRUE(set);
    EXPECT_FALSE(set->isEof());
    EXPECT_EQ(set->columnCount(), 5);
    EXPECT_EQ(set->columnName(1), "name");
    EXPECT_EQ(set->rowCount(), -2);
    EXPECT_EQ(set->columnType(0), SQLTypeInteger);
    EXPECT_EQ(set->columnType(1), SQLTypeText);
    EXPECT_EQ(set->columnType(2), SQLTypeFloat);
    EXPECT_EQ(set->columnType(3), SQLTypeBlob);
    EXPECT_EQ(set->columnType(4), SQLTypeNull);
    EXPECT_STREQ(set->getText(1), "name0");
    EXPECT_EQ(set->getBytes(3), 3);
    // next(2) delivers rows 0..2, then ends.
    int rows = 1;
    while (set->next(2)) ++rows;
    // The query already stands on row 0, counted by the initial 1. next(2) then succeeds for rows
    // 1 and 2 and fails, though the table has ten rows.
    EXPECT_EQ(rows, 3);
    EXPECT_TRUE(set->isEof());
    EXPECT_FALSE(set->next(0));

    std::unique_ptr<SQLDataSet> none(db->query("SELECT * FROM t WHERE id < 0"));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEof());

    // A prepared SELECT that yields a row does not count as executed.
    std::unique_ptr<SQLPreparedCommand> sel(db->prepare("SELECT name FROM t WHERE id = ?"));
    ASSERT_TRUE(sel->bindInt64(0, 4));
    EXPECT_FALSE(sel->execute());
    // Rewinds the statement but keeps the bound 4, which executeQuery then uses to find name3.
    ASSERT_TRUE(sel->reset());
    {
        std::unique_ptr<SQLDataSet> q(sel->executeQuery());
        ASSERT_FALSE(q->isEof());
        EXPECT_STREQ(q->getText(0), "name3");
        EXPECT_EQ(q->getConnection(), db.get());
    }
    set.reset();
    none.reset();
    // This reset belongs to unique_ptr and destroys the command, unlike ins->reset(), which
    // rewinds it for another run. SQLite does not fully close a database while statements on it
    // remain.
    ins.reset();
    sel.reset();
    db->close();
}

// Outside text reaches the database only as a bound value.
TEST(SQLiteConnection, OutsideTextIsBoundNotPasted) {
    test::TempDir dir;
    auto db = openDb(dir.file("b.db"));
    ASSERT_TRUE(db->execute("CREATE TABLE t(name TEXT)"));
    std::unique_ptr<SQLPreparedCommand> ins(db->prepare("INSERT INTO t VALUES(?)"));
    const char* hostile = "x'); DROP TABLE t; --";
    ASSERT_TRUE(ins->bindText(0, hostile));
    ASSERT_TRUE(ins->execute());
    ins.reset();
    std::unique_ptr<SQLDataSet> set(db->query("SELECT name FROM t"));
    ASSERT_TRUE(set && !set->isEof());
    EXPECT_STREQ(set->getText(0), hostile);
    set.reset();
    db->close();
}

// A damaged page ends the data set with the error instead of passing as a row.
TEST(SQLiteConnection, CorruptDatabaseEndsDataSetWithError) {
    test::TempDir dir;
    std::string path = dir.file("corrupt.db");
    {
        auto db = openDb(path);
        // The page size must be set before the first table is created; the write at 4 * 1,024
        // below relies on it.
        ASSERT_TRUE(db->execute("PRAGMA page_size=1024; CREATE TABLE t(x TEXT);"));
        std::unique_ptr<SQLPreparedCommand> ins(db->prepare("INSERT INTO t VALUES(?)"));
        for (int i = 0; i < 200; ++i) {
            std::string v(200, static_cast<char>('a' + i % 26));
            ins->bindText(0, v.c_str());
            ins->execute();
            ins->reset();
        }
        ins.reset();
        db->close();
    }
    {
        // Overwrite the b-tree header of a leaf page (page 5) with nonsense.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        // Pages count from 1, so page 5 starts at 4 * 1,024 = 4,096. 0x7F is not a b-tree page
        // type, so SQLite notices the damage when it loads the page.
        f.seekp(4 * 1024);
        std::string junk(16, '\x7f');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    auto db = openDb(path, true);
    std::unique_ptr<SQLDataSet> set(db->query("SELECT x FROM t"));
    int rows = 0;
    if (set) {
        // The loop can end only if a failed step makes isEof true; a data set that stayed on the
        // damaged row would keep it running.
        while (!set->isEof()) {
            ++rows;
            set->next(0);
        }
    }
    EXPECT_LT(rows, 200);
    EXPECT_EQ(db->lastResult(), SQLITE_CORRUPT);
    EXPECT_STRNE(db->errorMessage(), "");
    set.reset();
    db->close();
}

struct CollationCase {
    const char* a;  // Latin-1
    const char* b;
    int sign;
};

// The compare functions are judged only by the sign of their result: 5 becomes 1 - 0 = 1 and -3
// becomes 0 - 1 = -1.
int sign(int v) { return (v > 0) - (v < 0); }

TEST(SQLiteCollations, CompareFunctions) {
    // A second text that is a prefix of the first counts as equal, but not the other way round:
    // (Berlin, ber) gives 0 and (ber, Berlin) gives -1. Splitting the literal before "e" keeps
    // that letter out of the hex escape.
    const CollationCase noLen[] = {
        {"\xC4" "pfel", "\xE4" "pfel", 0},
        {"\xC4rger", "Zug", -1},  // 0xE4 as a signed byte sorts first
        {"M\xFCllerstra\xDF" "e", "M\xDCLLER", 0},
        {"M\xDCLLER", "M\xFCllerstra\xDF" "e", -1},
        {"", "a", -1},
        {"Berlin", "ber", 0},
        {"ber", "Berlin", -1},
        {"abd", "abc", 1},
    };
    for (const auto& c : noLen) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(sign(compareNoLen(nullptr, int(strlen(c.a)), c.a, int(strlen(c.b)), c.b)), c.sign);
    }
    // Here a prefix matches from either side, except that the empty text still sorts before "a".
    // Bytes compare as unsigned, so 0xE4 comes after 'z'.
    const CollationCase index[] = {
        {"\xC4rger", "Zug", 1},
        {"ber", "Berlin", 0},
        {"Berlin", "ber", 0},
        {"", "a", -1},
        {"abd", "abc", 1},
    };
    for (const auto& c : index) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(sign(compareNoLenIndex(nullptr, int(strlen(c.a)), c.a, int(strlen(c.b)), c.b)), c.sign);
    }
    std::string s = "A\xC4\xD6\xDC\xDFZ\xC9";
    toLowerGermanUmlauts(s);
    EXPECT_EQ(s, "a\xE4\xF6\xFC\xDFz\xC9");
}

TEST(SQLiteCollations, RegisteredOnOpenAndUsedBySql) {
    test::TempDir dir;
    auto db = openDb(dir.file("c.db"));
    ASSERT_TRUE(db->execute(
        "CREATE TABLE s(name TEXT COLLATE LCDAL_STRING_NOLEN);"
        "CREATE TABLE i(name TEXT COLLATE LCDAL_STRING_NOLEN_INDEX);"
        "INSERT INTO s VALUES('Berlin'),('Bern'),('Bonn'),('Aachen');"
        "INSERT INTO i VALUES('Berlin'),('Bern'),('Bonn'),('Aachen');"));
    for (const char* table : {"s", "i"}) {
        // The table name is pasted in because SQL cannot bind identifiers; it comes from the fixed
        // list above.
        std::string sql = std::string("SELECT count(*) FROM ") + table + " WHERE name = ?";
        std::unique_ptr<SQLPreparedCommand> cmd(db->prepare(sql.c_str()));
        ASSERT_TRUE(cmd);
        ASSERT_TRUE(cmd->bindText(0, "BER"));
        std::unique_ptr<SQLDataSet> set(cmd->executeQuery());
        ASSERT_TRUE(set && !set->isEof());
        // Table s depends on the argument order: the stored name has to arrive as the first text,
        // since the shorter text first would compare as -1 and count no rows.
        EXPECT_EQ(set->getInt(0), 2) << table;  // Berlin and Bern begin with "ber"
    }
    std::unique_ptr<SQLDataSet> ordered(db->query("SELECT name FROM i ORDER BY name"));
    ASSERT_TRUE(ordered);
    EXPECT_STREQ(ordered->getText(0), "Aachen");
    ordered.reset();
    db->close();
}

}  // namespace
