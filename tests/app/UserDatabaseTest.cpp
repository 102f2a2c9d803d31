// The user database: its tables, the rows of each product, texts in and
// beyond Latin-1, and a file that cannot be used.

#include "UtilsLib/SQLiteConnection.h"
#include "app/UserDatabase.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <memory>
#include <string>
#include <vector>

namespace {

using apptest::Workspace;

// Takes the records a read returns.
template <class T>
std::vector<std::unique_ptr<T>> own(const std::vector<T*>& records) {
    // The smart pointers take over the raw records, which are deleted with the returned vector.
    // Keep that vector as long as a record is in use, and do not wrap the same records twice, as
    // both results would delete them.
    return std::vector<std::unique_ptr<T>>(records.begin(), records.end());
}

// Plain SQL on a database file, for setting up and checking it.
class RawDb {
public:
    explicit RawDb(const QString& file) {
        // The UTF-8 bytes are a member, declared before the connection, so the pointer given to
        // setPath() stays good until the connection is gone.
        path_ = file.toUtf8();
        db_.setPath(path_.constData());
        EXPECT_TRUE(db_.open());
    }
    ~RawDb() { db_.close(); }
    bool execute(const char* sql) { return db_.execute(sql); }
    std::vector<std::string> column(const char* sql) {
        std::vector<std::string> values;
        std::unique_ptr<SQLDataSet> rows(db_.query(sql));
        // A query that yields no data set leaves the list empty, just like one without rows, and a
        // NULL column becomes an empty string.
        for (; rows && !rows->isEof(); rows->next(0))
            values.emplace_back(rows->getText(0) ? rows->getText(0) : "");
        return values;
    }

private:
    QByteArray path_;
    SQLiteConnection db_;
};

TEST(UserDatabase, FreshFolderGetsItsTables) {
    Workspace ws;
    const QString folder = ws.path() + "/deep/Lumicarta";
    {
        // The inner scope ends this UserDatabase before the file is read through a second
        // connection.
        UserDatabase db(folder);
        EXPECT_TRUE(db.isOpen());
        EXPECT_EQ(db.getProduct(), "VXD");
    }
    ASSERT_TRUE(QFileInfo::exists(folder + "/bookmark.dbc"));
    RawDb raw(folder + "/bookmark.dbc");
    // The name filter drops SQLite's own tables, such as the sqlite_sequence that AUTOINCREMENT
    // brings along.
    EXPECT_EQ(raw.column("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                         "ORDER BY name"),
              (std::vector<std::string>{"Bookmarks", "Configuration", "LastOpenedProject", "SearchResults"}));
    EXPECT_EQ(raw.column("SELECT Name || '|' || type || '|' || Value FROM Configuration"),
              std::vector<std::string>{"VERSION|2|0.1"});
}

TEST(UserDatabase, MissingTableIsAddedAndRowsStay) {
    Workspace ws;
    {
        // The file is prepared with three of the four tables. Opening it has to add SearchResults
        // and leave the rest alone, which the stored bookmark, the new search result and the
        // single Configuration row prove below.
        RawDb raw(ws.path() + "/bookmark.dbc");
        ASSERT_TRUE(raw.execute(
            "CREATE TABLE Bookmarks (ID INTEGER PRIMARY KEY AUTOINCREMENT, Produkt TEXT, Name TEXT, Target "
            "INTEGER, EyeX REAL, EyeY REAL, EyeZ REAL, PoiX REAL, PoiY REAL, PoiZ REAL);"));
        ASSERT_TRUE(
            raw.execute("CREATE TABLE Configuration (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, type "
                        "INTEGER, Value "
                        "NUMERIC)"));
        ASSERT_TRUE(raw.execute("INSERT INTO Configuration (Name,type,Value) VALUES ('VERSION',2,0.1)"));
        ASSERT_TRUE(
            raw.execute("CREATE TABLE LastOpenedProject (ID INTEGER PRIMARY KEY AUTOINCREMENT, Produkt TEXT, "
                        "FileName TEXT)"));
        // An older row, its name in Latin-1 ("Höhe").
        ASSERT_TRUE(
            raw.execute("INSERT INTO Bookmarks (Produkt,Name,Target,EyeX,EyeY,EyeZ,PoiX,PoiY,PoiZ) "
                        "VALUES ('VXD',CAST(X'48F6686520' AS TEXT),1,1,2,3,0,0,0)"));
    }
    UserDatabase db(ws.path());
    auto marks = own(db.getBookmarks());
    ASSERT_EQ(marks.size(), 1u);
    // The trailing blank belongs to the stored bytes (20 at their end). F6 followed by 68 is no
    // valid UTF-8, so the name has to be read as Latin-1.
    EXPECT_EQ(marks[0]->getName(), QString::fromUtf8("Höhe "));
    EXPECT_EQ(marks[0]->getEye().z, 3.0);
    EXPECT_EQ(marks[0]->getTarget(), Bookmark::Map2D);
    SearchResultEntry r("Ort", 1, 2, 3, 4, 5);
    db.addSearchResult(&r);
    EXPECT_GT(r.getId(), 0);
    RawDb raw(ws.path() + "/bookmark.dbc");
    EXPECT_EQ(raw.column("SELECT COUNT(*) FROM Configuration"), std::vector<std::string>{"1"});
}

TEST(UserDatabase, LastFourProjectsNewestFirst) {
    Workspace ws;
    UserDatabase db(ws.path());
    // Five entries go in and four come out, so a.vxt, the oldest, drops off. Opening b.vxt twice
    // gives two entries; repeats are not merged.
    for (const char* f : {"a.vxt", "b.vxt", "c.vxt", "b.vxt", "e.vxt"}) {
        LastProjectEntry e(f);
        db.addLastProject(&e);
        EXPECT_GT(e.getId(), 0);
    }
    auto last = own(db.getLastProjects());
    std::vector<QString> names;
    for (const auto& e : last) names.push_back(e->getFileName());
    EXPECT_EQ(names, (std::vector<QString>{"e.vxt", "b.vxt", "c.vxt", "b.vxt"}));
    EXPECT_GT(last[0]->getId(), last[1]->getId());
}

TEST(UserDatabase, TextsRoundTripAsUtf8) {
    Workspace ws;
    UserDatabase db(ws.path());
    const QString names[] = {QString::fromUtf8("Bärenhöhle"), QString::fromUtf8("ä"),
                             QString::fromUtf8("東京タワー ✓"), QString::fromUtf8("Ωmega ‰")};
    for (const QString& n : names) {
        Bookmark b(P3D(1, 2, 3), P3D(4, 5, 6), n, Bookmark::View3D);
        db.addBookmark(&b);
        SearchResultEntry r(n, 7.5, -8.25, 1, 2, 3);
        db.addSearchResult(&r);
        LastProjectEntry p(QStringLiteral("/home/ü/") + n + ".vxt");
        db.addLastProject(&p);
    }
    auto marks = own(db.getBookmarks());
    auto results = own(db.getSearchResults());
    ASSERT_EQ(marks.size(), 4u);
    ASSERT_EQ(results.size(), 4u);
    // Bookmarks come back in the order they were added, search results newest first, hence the
    // index 3 - i: for i = 0 the first name is compared with results[3].
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(marks[i]->getName(), names[i]);
        EXPECT_EQ(results[3 - i]->getName(), names[i]);
    }
    EXPECT_EQ(marks[0]->getPoi().y, 5.0);
    EXPECT_EQ(results[0]->getPosition().y, -8.25);
    EXPECT_EQ(results[0]->getHouseNumber(), 3);
    // The temporary vector lives to the end of the statement, so the record is still there when
    // its file name is compared.
    EXPECT_EQ(own(db.getLastProjects())[0]->getFileName(), QString::fromUtf8("/home/ü/Ωmega ‰.vxt"));
    RawDb raw(ws.path() + "/bookmark.dbc");
    // The second name is "ä", one byte in Latin-1 but the two bytes C3 A4 in UTF-8, so this shows
    // the encoding in the file itself.
    EXPECT_EQ(raw.column("SELECT hex(Name) FROM Bookmarks WHERE ID = 2"), std::vector<std::string>{"C3A4"});
}

TEST(UserDatabase, RowsStayWithTheirProduct) {
    Workspace ws;
    UserDatabase db(ws.path());
    db.setProduct("NORD");
    Bookmark north(P3D(1, 1, 1), P3D(0, 0, 0), "Nord", Bookmark::Map2D);
    db.addBookmark(&north);
    LastProjectEntry project("nord.vxt");
    db.addLastProject(&project);
    db.setProduct("SUED");
    Bookmark south(P3D(2, 2, 2), P3D(0, 0, 0), "Süd", Bookmark::Map2D);
    db.addBookmark(&south);
    EXPECT_EQ(own(db.getBookmarks()).size(), 1u);
    EXPECT_TRUE(own(db.getLastProjects()).empty());
    EXPECT_TRUE(own(db.getSearchResults()).empty());

    // Renaming and deleting act on the row of the bookmark's id, whatever
    // the product; a bookmark never stored changes nothing.
    north.setName("Nordkap");
    // SUED is the current product here, yet the row of NORD is renamed; the last lines of the test
    // read it back.
    db.renameBookmark(&north);
    // This bookmark was never added, so its id matches no row.
    Bookmark unstored(P3D(0, 0, 0), P3D(0, 0, 0), "neu", Bookmark::Map2D);
    db.deleteBookmark(&unstored);
    db.renameBookmark(&unstored);
    db.deleteBookmark(&south);
    EXPECT_TRUE(own(db.getBookmarks()).empty());
    db.setProduct("NORD");
    auto marks = own(db.getBookmarks());
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0]->getName(), "Nordkap");
    EXPECT_EQ(own(db.getLastProjects()).size(), 1u);
}

TEST(UserDatabase, UnusableFileMakesEveryOperationDoNothing) {
    Workspace ws;
    test::writeFile(ws.file("not-a-folder"), "x");
    // The first folder is really a plain file, so nothing can be created below it. The second has
    // a bookmark.dbc of 4096 letters that SQLite cannot read as a database.
    test::writeFile(ws.file("bookmark.dbc"), std::string(4096, 'g'));
    for (const QString& folder : {ws.path() + "/not-a-folder", ws.path()}) {
        UserDatabase db(folder);
        Bookmark b(P3D(1, 1, 1), P3D(0, 0, 0), "x", Bookmark::Map2D);
        db.addBookmark(&b);
        // Without a stored row the ids keep their starting values, which differ: 0 for a bookmark,
        // -1 for search results and projects.
        EXPECT_EQ(b.getId(), 0);
        db.renameBookmark(&b);
        SearchResultEntry r("x", 0, 0, 0, 0, 0);
        db.addSearchResult(&r);
        EXPECT_EQ(r.getId(), -1);
        LastProjectEntry p("x.vxt");
        db.addLastProject(&p);
        EXPECT_EQ(p.getId(), -1);
        EXPECT_TRUE(db.getBookmarks().empty());
        EXPECT_TRUE(db.getSearchResults().empty());
        EXPECT_TRUE(db.getLastProjects().empty());
    }
    // The unusable file must not be replaced or repaired by a new database; its content stays byte
    // for byte.
    EXPECT_EQ(test::readFile(ws.file("bookmark.dbc")), std::string(4096, 'g'));
}

}  // namespace
