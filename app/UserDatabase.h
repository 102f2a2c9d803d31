#pragma once
// The user database "bookmark.dbc" in the vendor folder of the user's
// application data: per installed product the bookmarks, the places picked
// from search results and the project files opened or saved. Every statement
// is prepared once and carries the current product's key, so each product
// sees only its own rows.
//
//   UserDatabase* db = UserDatabase::instance();
//   db->setProduct(product.getProduct());
//   auto* b = new Bookmark(eye, poi, tr("Gipfel"), Bookmark::View3D);
//   db->addBookmark(b);                       // b->getId() is the new row id
//   for (Bookmark* mark : db->getBookmarks()) ...   // new objects, the caller's
//
// Texts are stored as UTF-8 and read as UTF-8 when they are valid UTF-8,
// else as Latin-1 (the form of older rows). A database that cannot be opened
// makes every operation do nothing. GUI thread only.

#include "geometry/core/Points.h"

#include <QString>

#include <memory>
#include <vector>

class QAction;
class SQLiteConnection;
class SQLPreparedCommand;

class Bookmark {
public:
    enum Target { Map2D = 1, View3D = 2 };

    Bookmark(const P3D& eye, const P3D& poi, const QString& name, int target)
        : target_(target), eye_(eye), poi_(poi), name_(name) {}

    int getId() const { return id_; }
    void setId(int id) { id_ = id; }
    int getTarget() const { return target_; }
    const P3D& getEye() const { return eye_; }
    const P3D& getPoi() const { return poi_; }
    const QString& getName() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    // The bookmark's menu entry (set by the main window, not stored).
    QAction* getAction() const { return action_; }
    void setAction(QAction* action) { action_ = action; }

private:
    int id_ = 0;
    int target_;
    P3D eye_;
    P3D poi_;
    QString name_;
    QAction* action_ = nullptr;
};

class SearchResultEntry {
public:
    SearchResultEntry(const QString& name, double x, double y, int type, int itemId, int houseNumber)
        : name_(name), x_(x), y_(y), type_(type), itemId_(itemId), houseNumber_(houseNumber) {}

    int getId() const { return id_; }
    void setId(int id) { id_ = id; }
    const QString& getName() const { return name_; }
    P2D getPosition() const { return P2D(x_, y_); }
    int getType() const { return type_; }
    int getItemId() const { return itemId_; }
    int getHouseNumber() const { return houseNumber_; }

private:
    int id_ = -1;
    QString name_;
    double x_, y_;
    int type_, itemId_, houseNumber_;
};

class LastProjectEntry {
public:
    explicit LastProjectEntry(const QString& fileName) : fileName_(fileName) {}

    int getId() const { return id_; }
    void setId(int id) { id_ = id; }
    const QString& getFileName() const { return fileName_; }

private:
    int id_ = -1;
    QString fileName_;
};

class UserDatabase {
public:
    // The program's database, opened on first use.
    static UserDatabase* instance();
    // Closes and forgets the program's database.
    static void destroyInstance();

    // Opens (creating when missing) "bookmark.dbc" in `folder`, which is
    // created with its parents. The program uses instance(); tests and tools
    // open their own.
    explicit UserDatabase(const QString& folder);
    ~UserDatabase();
    UserDatabase(const UserDatabase&) = delete;
    UserDatabase& operator=(const UserDatabase&) = delete;

    // The product key bound into every later statement ("VXD" until set).
    void setProduct(const QString& productKey) { product_ = productKey; }
    const QString& getProduct() const { return product_; }
    bool isOpen() const { return db_ != nullptr; }

    void addBookmark(Bookmark* bookmark);
    // Nothing for a bookmark that was never stored (id <= 0).
    void deleteBookmark(Bookmark* bookmark);
    void renameBookmark(Bookmark* bookmark);
    // The product's bookmarks in row order; new objects owned by the caller.
    std::vector<Bookmark*> getBookmarks();
    void addSearchResult(SearchResultEntry* entry);
    // The product's search results, newest first; owned by the caller.
    std::vector<SearchResultEntry*> getSearchResults();
    void addLastProject(LastProjectEntry* entry);
    // The product's four newest projects, newest first; owned by the caller.
    std::vector<LastProjectEntry*> getLastProjects();

private:
    enum Statement {
        AddBookmark,
        DeleteBookmark,
        RenameBookmark,
        GetBookmarks,
        AddSearchResult,
        GetSearchResults,
        AddLastProject,
        GetLastProjects,
        StatementCount
    };

    void createTables();
    // The statement reset, or null without database or statement.
    SQLPreparedCommand* begin(Statement s);
    // Runs an insert; the new row id on success, else `failed`.
    int insert(SQLPreparedCommand* c, int failed);

    std::unique_ptr<SQLiteConnection> db_;
    std::unique_ptr<SQLPreparedCommand> statements_[StatementCount];
    QString product_ = QStringLiteral("VXD");
    std::vector<Bookmark*> bookmarks_;
    std::vector<SearchResultEntry*> searchResults_;
    std::vector<LastProjectEntry*> lastProjects_;
};
