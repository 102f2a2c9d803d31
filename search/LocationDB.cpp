/*
 * Copies the tables of a place file into an in-memory SQLite database and answers prefix, area and
 * coordinate queries from that copy. The constructor runs the build once, and db_ is set at its
 * very end, so a null db_ makes the later queries return empty results. fillStates and
 * fillCategories have to run before a search that uses or shows state and category names, because
 * search translates between names and ids through the lists they load. User texts reach the
 * statements as bound values, while the statement text itself is joined from pieces chosen by the
 * variant and the filled fields.
 */
#include "search/LocationDB.h"

#include "UtilsLib/SQLiteConnection.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "search/SearchEngineV6.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTreeWidget>

#include <sqlite3.h>

#include <string>

namespace {

// The shift of the byte at a position.
unsigned char shiftAt(size_t i) { return static_cast<unsigned char>((i * 29u + 83u) & 0xFFu); }

// The -1 for a character that is no hexadecimal digit is how decodeName recognises text that is
// not encoded. Small letters are accepted too, although encodeName writes capitals.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The SQL function orte_decode, run for each name while build copies the tables. NULL stays NULL
// instead of becoming an empty text.
void decodeFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    // Asked for after sqlite3_value_text, since that call may convert the value and so change its
    // byte count.
    const int length = sqlite3_value_bytes(argv[0]);
    const QByteArray decoded = LocationDB::decodeName(QByteArray(text ? text : "", text ? length : 0));
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once; decoded is gone when this function
    // returns.
    sqlite3_result_text(context, decoded.constData(), int(decoded.size()), SQLITE_TRANSIENT);
}

// A prefix pattern of LIKE with its wildcards and the escape taken as
// plain characters.
std::string prefixPattern(const QString& text) {
    std::string out;
    // The pattern is made of Latin-1 bytes, the encoding textOf assumes for the columns it reads.
    for (char c : text.toLatin1().toStdString()) {
        // The backslash is the character the statements of search name in their ESCAPE clause. An
        // input of 5%_ becomes 5\%\_% and so finds only texts that begin with 5%_ literally.
        if (c == '\\' || c == '%' || c == '_') out += '\\';
        out += c;
    }
    return out + '%';
}

void say(const char* what, const QElapsedTimer& timer) {
    search::diagnose(std::string(what) + ": " + std::to_string(timer.elapsed()) + " ms");
}

// A NULL column gives an empty text; the queries use this for columns a variant does not have.
QString textOf(SQLDataSet* rows, int column) {
    const char* t = rows->getText(column);
    return t ? QString::fromLatin1(t) : QString();
}

// Runs a prepared statement's rows through `row`; nothing when the
// statement cannot be made.
template <class Row>
void eachRow(SQLiteConnection* db, const std::string& sql, const std::vector<std::string>& texts,
             const std::vector<int>& numbers, int limit, Row row) {
    std::unique_ptr<SQLPreparedCommand> cmd(db->prepare(sql.c_str()));
    if (!cmd) return;
    int index = 0;  // the access layer counts parameters from 0
    // Texts are bound before numbers, so a statement must have its text placeholders in front of
    // its integer ones. search keeps to this by adding the LIKE conditions first.
    for (const std::string& t : texts) cmd->bindText(index++, t.c_str());
    for (int n : numbers) cmd->bindInt(index++, n);
    std::unique_ptr<SQLDataSet> rows(cmd->executeQuery());
    if (!rows) return;
    int count = 0;
    // A limit of 0 or less reads all rows, as readList does.
    for (; !rows->isEof() && (limit <= 0 || count < limit); rows->next(0), ++count) row(rows.get());
}

}  // namespace

QByteArray LocationDB::encodeName(const QByteArray& bytes) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size() * 2);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The sum wraps at 256, which the subtraction in decodeName reverses. The letter A (65) at
        // position 0 is shifted by 83 to 148 and written as 94; at position 1 the shift is 112,
        // giving 177 and B1.
        const unsigned char b = static_cast<unsigned char>(bytes[i]) + shiftAt(size_t(i));
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

QByteArray LocationDB::decodeName(const QByteArray& text) {
    // Encoded text has two digits per byte, so an odd length cannot be an encoding. The test is by
    // form alone: any text of even length made of hexadecimal digits is decoded.
    if (text.size() % 2 != 0) return text;
    QByteArray out;
    out.reserve(text.size() / 2);
    for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
        const int hi = hexValue(text[i]), lo = hexValue(text[i + 1]);
        // One wrong character gives back the whole input; what was decoded up to here is dropped.
        if (hi < 0 || lo < 0) return text;
        // i counts digits, so i / 2 is the byte position that encodeName used for the shift. The
        // digits 94 at the start give 148 - 83 = 65, the letter A again.
        out += char(static_cast<unsigned char>((hi << 4 | lo) - shiftAt(size_t(i / 2))));
    }
    return out;
}

LocationDB::LocationDB(bool withHouses, bool byDistrict, const QString& folder)
    : withHouses_(withHouses), byDistrict_(byDistrict) {
    QString dir = folder;
    if (dir.isEmpty() && Product::current()) dir = Product::current()->getInstallDir();
    // An empty path given to QDir means the working folder, which must not be searched.
    if (dir.isEmpty()) return;
    const QString file = QDir(dir).absoluteFilePath(QStringLiteral("orte.dbc"));
    // Tested before attaching, because SQLite can create a missing database file on ATTACH instead
    // of failing.
    if (!QFileInfo(file).isFile()) return;
    build(file);
}

LocationDB::~LocationDB() {
    // db_ is null when no file was found or the build ended early.
    if (db_) db_->close();
}

QString LocationDB::categoryColumn() {
    const Product* p = Product::current();
    const int language = ConfigManager::instance()->getLanguage();
    // Without a product, with a single language or for language 1031 the plain column is used.
    // Otherwise the short name is appended in capitals, so EN leads to BezeichnungEN.
    if (!p || p->getNumLanguages() <= 1 || language == 1031) return QStringLiteral("Bezeichnung");
    const QString shortName = p->getLanguageShortName(quint16(language)).toUpper();
    // The name becomes part of a statement: letters only.
    for (QChar c : shortName)
        if (c < QLatin1Char('A') || c > QLatin1Char('Z')) return QStringLiteral("Bezeichnung");
    return QStringLiteral("Bezeichnung") + shortName;
}

void LocationDB::build(const QString& file) {
    QElapsedTimer timer;
    timer.start();
    // A local connection until everything is done: each early return below leaves db_ null, and
    // isOpen stays false.
    auto db = std::make_unique<SQLiteConnection>();
    db->setPath(":memory:");
    if (!db->open()) return;
    // Has to be registered before the CREATE TABLE statements below, which call it.
    sqlite3_create_function(db->handle(), "orte_decode", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            decodeFunction, nullptr, nullptr);
    {
        // The path is bound as a value, so quotes in a folder name cannot break the statement. The
        // inner block releases the command before the copying and the DETACH.
        std::unique_ptr<SQLPreparedCommand> attach(db->prepare("ATTACH DATABASE ? AS orte;"));
        if (!attach || !attach->bindText(0, QFile::encodeName(file).constData()) || !attach->execute()) {
            // The connection does not close itself.
            attach.reset();
            // The statement is released before this because sqlite3_close refuses to close a
            // connection that still has unfinalized statements.
            db->close();
            return;
        }
    }
    // SQL cannot bind a column name, so it becomes part of the statement text; this is why
    // categoryColumn lets only letters through.
    const std::string column = categoryColumn().toStdString();
    std::vector<std::string> tables;
    // The district variant gets no LCPLZ table, and its LCOrte has KreisID in place of
    // BundeslandID and DefPLZID. search selects its area and postcode columns by the same flag.
    if (byDistrict_) {
        tables.push_back("CREATE TABLE LCKreis AS SELECT ID, Bezeichnung FROM orte.Kreis;");
        tables.push_back(
            "CREATE TABLE LCOrte AS SELECT ID, CoordID, orte_decode(Name) AS Name, KategorieID, KreisID FROM "
            "orte.Orte;");
    } else {
        tables.push_back("CREATE TABLE LCBundesland AS SELECT ID, Bezeichnung FROM orte.Bundesland;");
        tables.push_back("CREATE TABLE LCPLZ AS SELECT ID, PLZ, CoordID, OrtID FROM orte.PLZ;");
        tables.push_back(
            "CREATE TABLE LCOrte AS SELECT ID, CoordID, orte_decode(Name) AS Name, KategorieID, "
            "BundeslandID, "
            "DefPLZID FROM orte.Orte;");
    }
    tables.push_back("CREATE TABLE LCCoords AS SELECT * FROM orte.Coords;");
    tables.push_back("CREATE TABLE LCKategorie AS SELECT ID, \"" + column +
                     "\" AS Bezeichnung FROM orte.Kategorie;");
    if (withHouses_) {
        tables.push_back(
            "CREATE TABLE LCStreets AS SELECT ID, orte_decode(Name) AS Name, PLZID, OrtID FROM "
            "orte.Streets;");
        tables.push_back("CREATE TABLE LCHouses AS SELECT ID, NR, StreetID, CoordID FROM orte.Houses;");
    }
    // The results are not tested here, so isOpen tells that the file was attached, not that each
    // table was copied.
    for (const std::string& sql : tables) db->execute(sql.c_str());
    db->execute("DETACH DATABASE orte;");
    // CREATE TABLE AS takes over neither keys nor indexes, so the copies need their own. Creating
    // them after the rows are in place spares an index update for each row.
    db->execute("CREATE INDEX LCCoordsLaengeBreite ON LCCoords (Laenge, Breite);");
    // Each form names only columns that LCOrte has in that variant; the other form would fail.
    db->execute(
        byDistrict_
            ? "CREATE INDEX LCOrteName ON LCOrte (Name, KategorieID, KreisID, CoordID);"
            : "CREATE INDEX LCOrteName ON LCOrte (Name, KategorieID, BundeslandID, DefPLZID, CoordID);");
    if (!byDistrict_) db->execute("CREATE INDEX LCPLZPLZ ON LCPLZ (PLZ, OrtID, CoordID);");
    if (withHouses_) {
        db->execute("CREATE INDEX LCHousesNr ON LCHouses (NR, StreetID, CoordID);");
        db->execute("CREATE INDEX LCStreetsName ON LCStreets (Name, OrtID);");
    }
    db_ = std::move(db);
    say("LocationDB Init", timer);
}

void LocationDB::readList(const char* sql, std::vector<DBKategorie>& list, QComboBox* box) {
    // Cleared first, so that without a database the list ends up empty and the box holds just the
    // blank item.
    list.clear();
    if (db_)
        eachRow(db_.get(), sql, {}, {}, 0, [&](SQLDataSet* rows) {
            list.push_back({rows->getInt(0), textOf(rows, 1)});
        });
    if (!box) return;
    box->clear();
    // The blank item stands for no restriction, as search ignores an empty name. It also shifts
    // the positions: box item 1 is list entry 0.
    box->addItem(QString());
    for (const DBKategorie& k : list) box->addItem(k.name);
}

void LocationDB::fillStates(QComboBox* box) {
    QElapsedTimer timer;
    timer.start();
    // In the district variant states_ holds the districts; search then matches the ids of this
    // list against KreisID.
    readList(byDistrict_ ? "SELECT ID, Bezeichnung FROM LCKreis ORDER BY Bezeichnung;"
                         : "SELECT ID, Bezeichnung FROM LCBundesland ORDER BY Bezeichnung;",
             states_, box);
    say("GetStates", timer);
}

void LocationDB::fillCategories(QComboBox* box) {
    QElapsedTimer timer;
    timer.start();
    readList("SELECT ID,Bezeichnung FROM LCKategorie ORDER BY Bezeichnung;", categories_, box);
    say("GetCategories", timer);
}

// An unknown name gives -1. search binds that value rather than dropping the condition, so a
// misspelt state does not widen the search to all states.
int LocationDB::idOf(const std::vector<DBKategorie>& list, const QString& name) const {
    for (const DBKategorie& k : list)
        if (k.name == name) return k.id;
    return -1;
}

// An id that is not listed, or a list not loaded yet, gives an empty text and so an empty column
// in the result.
QString LocationDB::nameOf(const std::vector<DBKategorie>& list, int id) const {
    for (const DBKategorie& k : list)
        if (k.id == id) return k.name;
    return QString();
}

bool DBLocationList::add(const DBLocation& location) {
    // One equal id is enough to refuse an entry: with place 5 and postcode 12 listed, place 5 with
    // postcode 13 is not added. Ids of 0 or less are not compared, so entries without ids can
    // repeat. The house id plays no part, which means a second house of a listed place is refused.
    for (const DBLocation& l : items_)
        if ((location.placeId > 0 && l.placeId == location.placeId) ||
            (location.postcodeId > 0 && l.postcodeId == location.postcodeId))
            return false;
    items_.push_back(location);
    return true;
}

bool LocationDB::lookUpCoordinates(int placeId, int postcodeId, int houseId, DBLocation& result) {
    if (!db_) return false;
    QElapsedTimer timer;
    timer.start();
    std::string sql;
    int id = 0;
    // The ids decide which single query runs, from the most exact kind to the least, and an id
    // whose table the variant lacks is passed over. There is no second attempt: a house id without
    // a row gives false even if a valid place id came with it.
    if (withHouses_ && houseId > 0) {
        sql =
            "SELECT c.Laenge, c.Breite, h.ID AS HouseID FROM LCHouses h JOIN LCCoords c ON h.CoordID = c.ID "
            "WHERE h.ID = ?;";
        id = houseId;
    } else if (!byDistrict_ && postcodeId > 0) {
        sql =
            "SELECT c.Laenge, c.Breite, p.ID AS PLZID FROM LCPLZ p JOIN LCCoords c ON p.CoordID = c.ID "
            "WHERE p.ID = ?;";
        id = postcodeId;
    } else if (placeId > 0) {
        sql =
            "SELECT c.Laenge, c.Breite, o.ID AS OrtID FROM LCOrte o JOIN LCCoords c ON o.CoordID = c.ID "
            "WHERE o.ID = ?;";
        id = placeId;
    } else {
        return false;
    }
    bool found = false;
    eachRow(db_.get(), sql, {}, {id}, 1, [&](SQLDataSet* rows) {
        result.longitude = rows->getDouble(0);
        result.latitude = rows->getDouble(1);
        // The alias of the third column tells which kind of id was looked up. Only that id and the
        // two coordinates are written; the other fields of result keep their values, and without a
        // row result stays untouched.
        const std::string name = rows->columnName(2);
        if (name == "HouseID") result.houseId = rows->getInt(2);
        if (name == "PLZID") result.postcodeId = rows->getInt(2);
        if (name == "OrtID") result.placeId = rows->getInt(2);
        found = true;
    });
    say("GetCoords", timer);
    return found;
}

int LocationDB::search(const QString& place, const QString& postcode, const QString& street,
                       const QString& houseNumber, const QString& stateName, const QString& categoryName,
                       QTreeWidget* list) {
    if (!db_) return 0;
    QElapsedTimer timer;
    timer.start();
    // A criterion counts only if the variant has its table; a street given to a database without
    // houses is ignored, not treated as a failed match.
    const bool byStreet = withHouses_ && !street.isEmpty();
    const bool byHouse = withHouses_ && !houseNumber.isEmpty();
    const bool byPostcode = !byDistrict_ && !postcode.isEmpty();
    const char* area = byDistrict_ ? "o.KreisID" : "o.BundeslandID";
    // The NULLs keep the column positions equal in all variants, as the row handler below reads by
    // number: 1 and 2 postcode, 3 to 5 house and street, 6 name, 7 category, 8 area.
    const std::string postcodeCols = byDistrict_ ? "NULL, NULL" : "p.ID, p.PLZ";
    const std::string houseCols =
        withHouses_ && (byStreet || byHouse) ? "h.ID, s.Name, h.NR" : "NULL, NULL, NULL";
    std::string from;
    // The query starts from the table of the first filled criterion in the order street, house
    // number, postcode, place. The outer joins keep rows without a partner: a street with no
    // houses still gives one row, unless a house number is asked for as well.
    if (byStreet) {
        from =
            "LCStreets s LEFT OUTER JOIN LCOrte o ON s.OrtID = o.ID LEFT OUTER JOIN LCPLZ p ON s.PLZID = "
            "p.ID "
            "LEFT OUTER JOIN LCHouses h ON h.StreetID = s.ID";
    } else if (byHouse) {
        from =
            "LCHouses h LEFT OUTER JOIN LCStreets s ON h.StreetID = s.ID LEFT OUTER JOIN LCOrte o ON s.OrtID "
            "= "
            "o.ID LEFT OUTER JOIN LCPLZ p ON s.PLZID = p.ID";
    } else if (byPostcode) {
        from = "LCPLZ p LEFT OUTER JOIN LCOrte o ON p.OrtID = o.ID";
    } else {
        // Joins only the postcode that DefPLZID points to, so with unique postcode ids a place
        // appears once here, while a postcode search can list it once for each matching postcode.
        from = byDistrict_ ? "LCOrte o" : "LCOrte o LEFT OUTER JOIN LCPLZ p ON p.ID = o.DefPLZID";
    }
    std::vector<std::string> where;
    std::vector<std::string> texts;
    // Adds a condition and its text together, so the order of the placeholders and that of the
    // bound texts cannot drift apart.
    auto like = [&](const char* column, const QString& text) {
        where.push_back(std::string("(") + column + " like ? ESCAPE '\\')");
        texts.push_back(prefixPattern(text));
    };
    if (!place.isEmpty()) like("o.Name", place);
    if (byPostcode) like("p.PLZ", postcode);
    if (byStreet) like("s.Name", street);
    if (byHouse) like("h.NR", houseNumber);
    std::vector<int> numbers;
    // The integer conditions come after all LIKE conditions because eachRow binds the numbers
    // last.
    if (!categoryName.isEmpty()) {
        where.push_back("o.KategorieID = ?");
        numbers.push_back(idOf(categories_, categoryName));
    }
    if (!stateName.isEmpty()) {
        where.push_back(std::string(area) + " = ?");
        numbers.push_back(idOf(states_, stateName));
    }
    std::string sql = "SELECT o.ID, " + postcodeCols + ", " + houseCols + ", o.Name, o.KategorieID, " + area +
                      " FROM " + from;
    // The first condition opens the WHERE clause and the rest follow with AND. With no criteria
    // there is no clause at all, and the first SearchLimit rows are returned.
    for (size_t i = 0; i < where.size(); ++i) sql += (i == 0 ? " WHERE " : " AND ") + where[i];
    sql += " LIMIT " + std::to_string(SearchLimit) + ";";
    int found = 0;
    eachRow(db_.get(), sql, texts, numbers, SearchLimit, [&](SQLDataSet* rows) {
        QStringList columns{textOf(rows, 6), textOf(rows, 2), nameOf(states_, rows->getInt(8)),
                            nameOf(categories_, rows->getInt(7))};
        // Four columns without houses, six with them; the result tree needs matching headers.
        if (withHouses_) columns << textOf(rows, 4) << textOf(rows, 5);
        // The item inserts itself into the tree through its parent argument, and the tree then
        // owns it.
        if (list) new ListViewItemLocation(list, rows->getInt(0), rows->getInt(1), rows->getInt(3), columns);
        ++found;
    });
    say("SearchLocations", timer);
    return found;
}

int LocationDB::fillBox(QComboBox* box, double west, double south, double east, double north) {
    // Emptied before the database test, so old items do not remain when nothing can be read.
    if (box) box->clear();
    if (!db_) return 0;
    std::string sql;
    // The variant decides what one item stands for: a house, a place or a postcode. All three
    // statements return the same seven columns, with NULL where the variant has no value.
    if (withHouses_) {
        sql =
            "SELECT o.Name, p.PLZ, s.Name, h.NR, o.ID, p.ID, h.ID FROM LCHouses h JOIN LCCoords c ON "
            "h.CoordID = "
            "c.ID JOIN LCStreets s ON h.StreetID = s.ID JOIN LCOrte o ON s.OrtID = o.ID LEFT OUTER JOIN "
            "LCPLZ p "
            "ON s.PLZID = p.ID";
    } else if (byDistrict_) {
        sql =
            "SELECT o.Name, NULL, NULL, NULL, o.ID, NULL, NULL FROM LCOrte o JOIN LCCoords c ON o.CoordID = "
            "c.ID";
    } else {
        sql =
            "SELECT o.Name, p.PLZ, NULL, NULL, o.ID, p.ID, NULL FROM LCPLZ p JOIN LCCoords c ON p.CoordID = "
            "c.ID "
            "JOIN LCOrte o ON p.OrtID = o.ID";
    }
    // The comparisons are strict, so a location exactly on the border is left out, and a box whose
    // west lies east of its east matches nothing.
    sql += " WHERE c.Laenge > ?1 AND c.Laenge < ?2 AND c.Breite > ?3 AND c.Breite < ?4 LIMIT " +
           std::to_string(AreaLimit) + ";";
    std::unique_ptr<SQLPreparedCommand> cmd(db_->prepare(sql.c_str()));
    if (!cmd) return 0;
    // Index 0 fills ?1, since the access layer counts from 0 and SQLite from 1. The order is west,
    // east, south, north, unlike the order of the arguments.
    cmd->bindDouble(0, west);
    cmd->bindDouble(1, east);
    cmd->bindDouble(2, south);
    cmd->bindDouble(3, north);
    std::unique_ptr<SQLDataSet> rows(cmd->executeQuery());
    if (!rows) return 0;
    int n = 0;
    for (; !rows->isEof() && n < AreaLimit; rows->next(0), ++n) {
        QString text = textOf(rows.get(), 0);
        const QString postcode = textOf(rows.get(), 1);
        // With all parts present the item reads like 12345 Town, Street 7; without a postcode it
        // starts with the name.
        if (!postcode.isEmpty()) text = postcode + QLatin1Char(' ') + text;
        if (withHouses_)
            text += QStringLiteral(", ") + textOf(rows.get(), 2) + QLatin1Char(' ') + textOf(rows.get(), 3);
        // The place id is stored as the item's user data, where currentData of the box finds it,
        // also when the item stands for a house or a postcode.
        if (box) box->addItem(text, rows->getInt(4));
    }
    return n;
}

int LocationDB::fillArea(QComboBox* box, double west, double south, double east, double north) {
    QElapsedTimer timer;
    timer.start();
    const int n = fillBox(box, west, south, east, north);
    say("GetLocationsInArea", timer);
    return n;
}

int LocationDB::fillRadius(QComboBox* box, double lon, double lat, double dx, double dy) {
    QElapsedTimer timer;
    timer.start();
    // The area is a rectangle, not a circle: longitude 10 and latitude 50 with dx 0.5 and dy 0.25
    // cover 9.5 to 10.5 and 49.75 to 50.25. A half size of 0 finds nothing because of the strict
    // comparisons.
    const int n = fillBox(box, lon - dx, lat - dy, lon + dx, lat + dy);
    say("GetLocationsInRadius", timer);
    return n;
}
