/*
 * Tests a SQLite VFS that spreads one logical file over parts of a fixed size: part 0 has the
 * plain name, part 1 the suffix -000, part 2 -001 and so on. Two tests call the VFS methods
 * directly through VfsFile and compare what they report with the real files on disk. The last two
 * go through SQLite itself and through SQLiteConnection, where the layer has to carry a whole
 * database. SQLite finds a VFS by its registered name, so testVfs runs before anything is opened
 * under kVfs.
 */
#include "UtilsLib/MultiFileVfs.h"
#include "UtilsLib/SQLiteConnection.h"

#include "tests/support/TestData.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr sqlite3_int64 kPart = 64 * 1024;
constexpr const char* kVfs = "multiFileTest";

sqlite3_vfs* testVfs() {
    EXPECT_TRUE(registerMultiFileVfs(kVfs, kPart));
    return sqlite3_vfs_find(kVfs);
}

// An open file of the layer, closed with the object.
struct VfsFile {
    sqlite3_vfs* vfs;
    // szOsFile is the room the VFS asks for its own file object. The vector zeroes it, so pMethods
    // is null until xOpen sets it, and the destructor can tell whether there is anything to close.
    std::vector<char> storage;
    std::string name;  // SQLite passes names with a double terminator
    int rc = SQLITE_OK;
    int outFlags = 0;
    VfsFile(sqlite3_vfs* v, const std::string& path, int flags) : vfs(v), storage(v->szOsFile), name(path) {
        name.push_back('\0');
        rc = vfs->xOpen(vfs, name.c_str(), file(), flags, &outFlags);
    }
    ~VfsFile() {
        if (file()->pMethods) file()->pMethods->xClose(file());
    }
    sqlite3_file* file() { return reinterpret_cast<sqlite3_file*>(storage.data()); }
    const sqlite3_io_methods* m() { return file()->pMethods; }
    // Needs a file that opened, since m() is null otherwise. The result code is dropped; a call
    // that stores nothing leaves -1, which no expected size matches.
    sqlite3_int64 size() {
        sqlite3_int64 s = -1;
        m()->xFileSize(file(), &s);
        return s;
    }
};

constexpr int kRW = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MAIN_DB;
constexpr int kRO = SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB;

TEST(MultiFileVfs, PartNames) {
    EXPECT_EQ(multiFilePartName("/d/x.db", 1), "/d/x.db-000");
    EXPECT_EQ(multiFilePartName("/d/x.db", 12), "/d/x.db-011");
    EXPECT_TRUE(registerMultiFileVfs());
    sqlite3_vfs* standard = sqlite3_vfs_find(kMultiFileVfsName);
    ASSERT_NE(standard, nullptr);
    EXPECT_NE(sqlite3_vfs_find(nullptr), standard);  // not the default
}

TEST(MultiFileVfs, ReadWriteAcrossPartBoundaries) {
    test::TempDir dir;
    std::string n = dir.file("f.db");
    sqlite3_vfs* vfs = testVfs();
    {
        VfsFile f(vfs, n, kRW);
        ASSERT_EQ(f.rc, SQLITE_OK);
        std::vector<char> full(kPart, 'a');
        ASSERT_EQ(f.m()->xWrite(f.file(), full.data(), int(kPart), 0), SQLITE_OK);
        EXPECT_EQ(f.size(), kPart);
        EXPECT_FALSE(fs::exists(n + "-000"));  // exactly one part's bytes: part 0 only

        std::string span = "0123456789ABCDEFGHIJ";
        // Offset 65,526 leaves room for 10 bytes in part 0; the other 10 must go to the start of
        // part 1.
        ASSERT_EQ(f.m()->xWrite(f.file(), span.data(), 20, kPart - 10), SQLITE_OK);
        EXPECT_EQ(fs::file_size(n), size_t(kPart));
        EXPECT_EQ(fs::file_size(n + "-000"), 10u);
        char back[20];
        ASSERT_EQ(f.m()->xRead(f.file(), back, 20, kPart - 10), SQLITE_OK);
        EXPECT_EQ(std::string(back, 20), span);

        // Writing into part 3 creates parts 1..3; the size follows the last part.
        ASSERT_EQ(f.m()->xWrite(f.file(), "xyz", 3, 3 * kPart + 97), SQLITE_OK);
        // 3 * 65,536 + 97 + 3 = 196,708: three parts counted as full plus 100 bytes in part 3,
        // although parts 1 and 2 were never filled.
        EXPECT_EQ(f.size(), 3 * kPart + 100);
        EXPECT_TRUE(fs::exists(n + "-002"));

        // Past the end: zeros and a short read.
        char tail[8];
        // The 'q' filling shows that the zeros come from xRead. SQLite relies on a short read
        // clearing the rest of the buffer.
        std::memset(tail, 'q', sizeof tail);
        EXPECT_EQ(f.m()->xRead(f.file(), tail, 8, 5 * kPart), SQLITE_IOERR_SHORT_READ);
        EXPECT_EQ(std::string(tail, 8), std::string(8, '\0'));

        // Truncating to 1.5 parts keeps part 1 cut to half and drops the rest.
        ASSERT_EQ(f.m()->xTruncate(f.file(), kPart + kPart / 2), SQLITE_OK);
        EXPECT_EQ(f.size(), kPart + kPart / 2);
        EXPECT_EQ(fs::file_size(n + "-000"), size_t(kPart / 2));
        EXPECT_FALSE(fs::exists(n + "-001"));
        EXPECT_FALSE(fs::exists(n + "-002"));
        // Exactly one part: part 1 stays as an empty file.
        ASSERT_EQ(f.m()->xTruncate(f.file(), kPart), SQLITE_OK);
        EXPECT_EQ(f.size(), kPart);
        EXPECT_TRUE(fs::exists(n + "-000"));
        EXPECT_EQ(fs::file_size(n + "-000"), 0u);
        EXPECT_EQ(f.m()->xSync(f.file(), SQLITE_SYNC_NORMAL), SQLITE_OK);
        int lock = -1;
        EXPECT_EQ(f.m()->xFileControl(f.file(), SQLITE_FCNTL_LOCKSTATE, &lock), SQLITE_OK);
        EXPECT_EQ(lock, SQLITE_LOCK_NONE);
    }
}

TEST(MultiFileVfs, ProbingStopsAtAGapAndDeleteTakesTheParts) {
    test::TempDir dir;
    std::string n = dir.file("g.db");
    test::writeFile(n, std::string(kPart, 'a'));
    test::writeFile(n + "-000", std::string(kPart, 'b'));
    test::writeFile(n + "-002", std::string(100, 'd'));  // after a gap: not seen
    sqlite3_vfs* vfs = testVfs();
    {
        VfsFile f(vfs, n, kRO);
        ASSERT_EQ(f.rc, SQLITE_OK);
        // Parts 0 and 1 are full and part 2 is absent, so probing ends there: 2 * 65,536 = 131,072
        // bytes.
        EXPECT_EQ(f.size(), 2 * kPart);
    }
    test::writeFile(n + "-001", std::string(100, 'c'));
    {
        VfsFile f(vfs, n, kRO);
        // With part 2 in place, part 3 is found too. Only the last part's length counts: part 2
        // holds 100 bytes but is reckoned as 65,536, which gives 196,708.
        EXPECT_EQ(f.size(), 3 * kPart + 100);
        // A read-only file cannot be cut: the failure is reported.
        EXPECT_EQ(f.m()->xTruncate(f.file(), 10), SQLITE_IOERR_TRUNCATE);
        EXPECT_EQ(f.m()->xTruncate(f.file(), 5 * kPart), SQLITE_IOERR_TRUNCATE);
        EXPECT_EQ(f.m()->xWrite(f.file(), "x", 1, 6 * kPart), SQLITE_FULL);
    }
    EXPECT_EQ(vfs->xDelete(vfs, n.c_str(), 0), SQLITE_OK);
    for (const char* suffix : {"", "-000", "-001", "-002"}) EXPECT_FALSE(fs::exists(n + suffix)) << suffix;
    // A new file of the same name starts empty.
    VfsFile f(vfs, n, kRW);
    EXPECT_EQ(f.size(), 0);
}

TEST(MultiFileVfs, DatabaseAndJournalSpanParts) {
    test::TempDir dir;
    std::string n = dir.file("m.db");
    testVfs();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(n.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, kVfs), SQLITE_OK);
    // page_size has to precede CREATE TABLE to take effect. Ten cached pages are far fewer than
    // the 100 rows need, so SQLite writes pages out during the statement instead of only at
    // commit.
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA page_size=4096; PRAGMA journal_mode=DELETE; PRAGMA cache_size=10;"
                           "CREATE TABLE t(x BLOB);"
                           "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<100)"
                           " INSERT INTO t SELECT randomblob(3000) FROM c;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    // A 4,096-byte page has room for one 3,000-byte row, so 100 rows take at least 409,600 bytes;
    // part 4, the -003 file, begins at 262,144.
    EXPECT_TRUE(fs::exists(n + "-003"));  // about 400 KiB in 64 KiB parts
    // Rewriting every row journals more than one part's worth.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE t SET x = randomblob(3000);", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(fs::exists(n + "-journal"));
    EXPECT_FALSE(fs::exists(n + "-journal-000"));  // journal parts went with it
    // DELETE only puts pages on the free list; VACUUM rebuilds the database and shortens the file.
    // The ten rows left fit in one part.
    ASSERT_EQ(sqlite3_exec(db, "DELETE FROM t WHERE rowid > 10; VACUUM;", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(fs::exists(n + "-003"));  // cut back
    sqlite3_close(db);

    // The new connection starts with an empty cache, so the count of 10 and the sum 10 * 3,000 =
    // 30,000 are read back from the files.
    ASSERT_EQ(sqlite3_open_v2(n.c_str(), &db, SQLITE_OPEN_READONLY, kVfs), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*), sum(length(x)) FROM t", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 10);
    EXPECT_EQ(sqlite3_column_int(st, 1), 30000);
    sqlite3_finalize(st);
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST(MultiFileVfs, ConnectionOpensThroughTheLayer) {
    test::TempDir dir;
    SQLiteConnection c;
    std::string path = dir.file("feature.dbc");
    c.setPath(path.c_str());
    c.setMultiFile(true);
    ASSERT_TRUE(c.open()) << c.errorMessage();
    EXPECT_TRUE(c.execute("CREATE TABLE t(x); INSERT INTO t VALUES(1); PRAGMA cache_size = 200000;"));
    std::unique_ptr<SQLDataSet> set(c.query("SELECT x FROM t"));
    ASSERT_TRUE(set && !set->isEof());
    EXPECT_EQ(set->getInt(0), 1);
    set.reset();
    c.close();
    EXPECT_TRUE(fs::exists(path));
}

}  // namespace
