/*
 * Stores and reads the user's rows through a fixed set of prepared SQLite statements. The
 * constructor opens the file, creates the tables it lacks and then prepares the statements. An
 * operation fetches its statement with begin(), binds the parameters and runs it; inserts write
 * the new row id back into the caller's object, and reads build one object per row through
 * readRows. The product key is bound at the time of each insert or read, so setProduct takes
 * effect with the next call.
 */
#include "app/UserDatabase.h"

#include "UtilsLib/SQLiteConnection.h"
#include "app/DataDiscs.h"
#include "app/Product.h"

#include <QByteArray>
#include <QDir>

#include <set>
#include <string>

namespace {

// Returns a reference, so instance() and destroyInstance() change the same pointer.
UserDatabase*& programDatabase() {
    static UserDatabase* db = nullptr;
    return db;
}

// Indexed by UserDatabase::Statement, so both lists must keep the same order and length. The
// parameters are bound by position from 0 and the columns read by position from 0; changing a
// column list means changing the matching add or get method too.
const char* const kStatements[] = {
    "INSERT INTO Bookmarks (Produkt,Name,Target,EyeX,EyeY,EyeZ,PoiX,PoiY,PoiZ) VALUES (?,?,?,?,?,?,?,?,?)",
    "DELETE FROM Bookmarks WHERE ID = ?",
    "UPDATE Bookmarks SET Name = ? WHERE ID = ?",
    "SELECT ID,Name,Target,EyeX,EyeY,EyeZ,PoiX,PoiY,PoiZ FROM Bookmarks WHERE Produkt = ?",
    "INSERT INTO SearchResults (Produkt,Name,Typ,ItemID,HouseNr,CoordX,CoordY) VALUES (?,?,?,?,?,?,?)",
    "SELECT ID,Produkt,Name,Typ,ItemID,HouseNr,CoordX,CoordY FROM SearchResults WHERE Produkt = ? ORDER BY "
    "ID "
    "DESC",
    "INSERT INTO LastOpenedProject (Produkt,FileName) VALUES (?,?)",
    "SELECT distinct ID,FileName FROM LastOpenedProject WHERE Produkt = ? ORDER BY ID DESC LIMIT 4",
};

void bindText(SQLPreparedCommand* c, int index, const QString& text) {
    c->bindText(index, text.toUtf8().constData());
}

// A column that yields no text becomes a null QString.
QString textOf(SQLDataSet* rows, int column) {
    const char* text = rows->getText(column);
    return text ? decode8Bit(QByteArray(text)) : QString();
}

// Runs a read: one record per row from `make`, in row order.
template <class Record, class Make>
void readRows(SQLPreparedCommand* c, std::vector<Record*>& out, Make make) {
    // Without a result set `out` stays as it was, which for the get methods means empty.
    std::unique_ptr<SQLDataSet> rows(c->executeQuery());
    if (!rows) return;
    while (!rows->isEof()) {
        Record* r = make(rows.get());
        // Column 0 has to be the ID in every SELECT read here. The id is what later lets
        // deleteBookmark and renameBookmark find the row.
        r->setId(rows->getInt(0));
        out.push_back(r);
        rows->next(0);
    }
}

}  // namespace

UserDatabase* UserDatabase::instance() {
    // `db` must be a reference: a copy of the pointer would be lost on return and every call would
    // open the file again.
    UserDatabase*& db = programDatabase();
    if (!db) db = new UserDatabase(Product::getVendorDataDir());
    return db;
}

void UserDatabase::destroyInstance() {
    // Deleting null does nothing, so this may be called without a prior instance(). The pointer is
    // cleared so that a later instance() opens a new object, which starts with the default product
    // key again.
    delete programDatabase();
    programDatabase() = nullptr;
}

// Each early return leaves db_ null; isOpen() is then false and begin() yields no statement.
UserDatabase::UserDatabase(const QString& folder) {
    if (!QDir().mkpath(folder)) return;
    auto db = std::make_unique<SQLiteConnection>();
    const QByteArray path = QDir(folder).filePath(QStringLiteral("bookmark.dbc")).toUtf8();
    db->setPath(path.constData());
    db->setReadOnly(false);
    if (!db->open()) return;
    db_ = std::move(db);
    // The tables must exist first, because SQLite cannot prepare a statement that names an unknown
    // table.
    createTables();
    for (int i = 0; i < StatementCount; ++i) statements_[i].reset(db_->prepare(kStatements[i]));
}

UserDatabase::~UserDatabase() {
    // The statements belong to the connection and have to go before it is closed. The objects in
    // the three lists are not deleted, as they are the callers'.
    for (auto& s : statements_) s.reset();
    if (db_) db_->close();
}

void UserDatabase::createTables() {
    std::set<std::string> present;
    bool listed = false;
    // The result set lives only inside this `if`, so the listing is finished before the first
    // CREATE runs.
    if (std::unique_ptr<SQLDataSet> rows{db_->query("SELECT name FROM sqlite_master WHERE type = 'table'")}) {
        listed = true;
        for (; !rows->isEof(); rows->next(0))
            if (const char* name = rows->getText(0)) present.insert(name);
    }
    // If the listing failed, every table counts as missing and its CREATE is tried; SQLite refuses
    // to create a table that exists, so its rows stay.
    auto missing = [&](const char* table) { return !listed || !present.count(table); };
    if (missing("Bookmarks"))
        db_->execute(
            "CREATE TABLE Bookmarks (ID INTEGER PRIMARY KEY AUTOINCREMENT, Produkt TEXT, Name TEXT, Target "
            "INTEGER, EyeX REAL, EyeY REAL, EyeZ REAL, PoiX REAL, PoiY REAL, PoiZ REAL);");
    if (missing("Configuration")) {
        db_->execute(
            "CREATE TABLE Configuration (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, type INTEGER, "
            "Value "
            "NUMERIC)");
        db_->execute("INSERT INTO Configuration (Name,type,Value) VALUES ('VERSION',2,0.1)");
    }
    if (missing("SearchResults"))
        db_->execute(
            "CREATE TABLE SearchResults (ID INTEGER PRIMARY KEY AUTOINCREMENT, Produkt TEXT, Name TEXT, Typ "
            "INTEGER, ItemID INTEGER, HouseNr INTEGER, CoordX REAL, CoordY REAL)");
    if (missing("LastOpenedProject"))
        db_->execute(
            "CREATE TABLE LastOpenedProject (ID INTEGER PRIMARY KEY AUTOINCREMENT, Produkt TEXT, FileName "
            "TEXT)");
}

SQLPreparedCommand* UserDatabase::begin(Statement s) {
    SQLPreparedCommand* c = db_ ? statements_[s].get() : nullptr;
    // SQLite accepts new bindings only on a statement that has been reset after its last run.
    // Callers then bind every parameter anew.
    if (c) c->reset();
    return c;
}

int UserDatabase::insert(SQLPreparedCommand* c, int failed) {
    // Callers pass the object's present id as `failed`, so a failed insert changes nothing: a new
    // bookmark keeps 0, a new search result -1.
    return c->execute() ? int(c->lastInsertRowId()) : failed;
}

void UserDatabase::addBookmark(Bookmark* b) {
    SQLPreparedCommand* c = b ? begin(AddBookmark) : nullptr;
    if (!c) return;
    bindText(c, 0, product_);
    bindText(c, 1, b->getName());
    c->bindInt(2, b->getTarget());
    c->bindDouble(3, b->getEye().x);
    c->bindDouble(4, b->getEye().y);
    c->bindDouble(5, b->getEye().z);
    c->bindDouble(6, b->getPoi().x);
    c->bindDouble(7, b->getPoi().y);
    c->bindDouble(8, b->getPoi().z);
    b->setId(insert(c, b->getId()));
}

// Removes only the row; the object and its id stay with the caller.
void UserDatabase::deleteBookmark(Bookmark* b) {
    SQLPreparedCommand* c = b && b->getId() > 0 ? begin(DeleteBookmark) : nullptr;
    if (!c) return;
    c->bindInt(0, b->getId());
    c->execute();
}

void UserDatabase::renameBookmark(Bookmark* b) {
    SQLPreparedCommand* c = b && b->getId() > 0 ? begin(RenameBookmark) : nullptr;
    if (!c) return;
    // The new name is taken from the object, so setName must come before this call. Here the name
    // is parameter 0 and the ID parameter 1, as in the SQL.
    bindText(c, 0, b->getName());
    c->bindInt(1, b->getId());
    c->execute();
}

std::vector<Bookmark*> UserDatabase::getBookmarks() {
    // Drops only the pointers: objects handed out by an earlier call are still their caller's to
    // delete.
    bookmarks_.clear();
    if (SQLPreparedCommand* c = begin(GetBookmarks)) {
        bindText(c, 0, product_);
        // Columns: 1 name, 2 target, 3 to 5 eye, 6 to 8 point of interest.
        readRows(c, bookmarks_, [](SQLDataSet* r) {
            return new Bookmark(P3D(r->getDouble(3), r->getDouble(4), r->getDouble(5)),
                                P3D(r->getDouble(6), r->getDouble(7), r->getDouble(8)), textOf(r, 1),
                                r->getInt(2));
        });
    }
    return bookmarks_;
}

void UserDatabase::addSearchResult(SearchResultEntry* e) {
    SQLPreparedCommand* c = e ? begin(AddSearchResult) : nullptr;
    if (!c) return;
    bindText(c, 0, product_);
    bindText(c, 1, e->getName());
    c->bindInt(2, e->getType());
    c->bindInt(3, e->getItemId());
    c->bindInt(4, e->getHouseNumber());
    c->bindDouble(5, e->getPosition().x);
    c->bindDouble(6, e->getPosition().y);
    e->setId(insert(c, e->getId()));
}

std::vector<SearchResultEntry*> UserDatabase::getSearchResults() {
    searchResults_.clear();
    if (SQLPreparedCommand* c = begin(GetSearchResults)) {
        bindText(c, 0, product_);
        // This SELECT also returns Produkt as column 1, so the name is column 2; the position in
        // columns 6 and 7 comes before type, item and house number in the constructor.
        readRows(c, searchResults_, [](SQLDataSet* r) {
            return new SearchResultEntry(textOf(r, 2), r->getDouble(6), r->getDouble(7), r->getInt(3),
                                         r->getInt(4), r->getInt(5));
        });
    }
    return searchResults_;
}

void UserDatabase::addLastProject(LastProjectEntry* e) {
    SQLPreparedCommand* c = e ? begin(AddLastProject) : nullptr;
    if (!c) return;
    bindText(c, 0, product_);
    bindText(c, 1, e->getFileName());
    e->setId(insert(c, e->getId()));
}

std::vector<LastProjectEntry*> UserDatabase::getLastProjects() {
    lastProjects_.clear();
    // "Newest" means the highest ID, which works because AUTOINCREMENT hands out rising ids.
    if (SQLPreparedCommand* c = begin(GetLastProjects)) {
        bindText(c, 0, product_);
        readRows(c, lastProjects_, [](SQLDataSet* r) { return new LastProjectEntry(textOf(r, 1)); });
    }
    return lastProjects_;
}
