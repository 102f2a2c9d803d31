// The older place file: a small orte.dbc written here (names through the
// file's encoding), copied into memory and searched by prefix, area and
// coordinates, in the three variants; prefixes with wildcards, quotes and
// backslashes match only themselves.
#include "search/LocationDB.h"

#include "UtilsLib/SQLiteConnection.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/TestData.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <set>

namespace {

QByteArray latin1(const char* utf8) { return QString::fromUtf8(utf8).toLatin1(); }

// The place file of the tests, in `folder`.
void writePlaceFile(const QString& folder) {
    QFile::remove(folder + QStringLiteral("/orte.dbc"));
    SQLiteConnection db;
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/orte.dbc"));
    db.setPath(path.constData());
    ASSERT_TRUE(db.open());
    for (const char* sql : {
             "CREATE TABLE Bundesland (ID INTEGER, Bezeichnung TEXT);",
             "INSERT INTO Bundesland VALUES (1, 'Bayern'), (2, 'Hessen');",
             "CREATE TABLE Kreis (ID INTEGER, Bezeichnung TEXT);",
             "INSERT INTO Kreis VALUES (1, 'Kreis A'), (2, 'Kreis B');",
             "CREATE TABLE Kategorie (ID INTEGER, Bezeichnung TEXT, BezeichnungEN TEXT);",
             "INSERT INTO Kategorie VALUES (1, 'Stadt', 'Town'), (2, 'Dorf', 'Village');",
             "CREATE TABLE Coords (ID INTEGER, Laenge REAL, Breite REAL);",
             "INSERT INTO Coords VALUES (1, 8.0, 49.0), (2, 8.5, 49.5), (3, 9.0, 50.0), (4, 8.01, 49.01), "
             "(5, 8.02, 49.02), (6, 7.0, 48.0);",
             "CREATE TABLE PLZ (ID INTEGER, PLZ TEXT, CoordID INTEGER, OrtID INTEGER);",
             "INSERT INTO PLZ VALUES (1, '67098', 1, 1), (2, '72574', 2, 2), (3, '01067', 3, 3), (4, "
             "'12345', 6, 4);",
             "CREATE TABLE Orte (ID INTEGER, CoordID INTEGER, Name TEXT, KategorieID INTEGER, BundeslandID "
             "INTEGER, "
             "DefPLZID INTEGER, KreisID INTEGER);",
             "CREATE TABLE Streets (ID INTEGER, Name TEXT, PLZID INTEGER, OrtID INTEGER);",
             "CREATE TABLE Houses (ID INTEGER, NR TEXT, StreetID INTEGER, CoordID INTEGER);",
             "INSERT INTO Houses VALUES (1, '3', 1, 4), (2, '12', 1, 5), (3, '3a', 2, 2);",
         })
        ASSERT_TRUE(db.execute(sql)) << sql << db.errorMessage();
    struct Place {
        int id, coord;
        const char* name;
        int category, state, postcode, district;
    };
    for (const Place& p : {Place{1, 1, "Bad Dürkheim", 1, 1, 1, 1}, Place{2, 2, "Bad_Urach", 2, 2, 2, 2},
                           Place{3, 3, "100% Dorf", 2, 1, 3, 1}, Place{4, 6, "O'Hara", 1, 2, 4, 2}}) {
        std::unique_ptr<SQLPreparedCommand> c(db.prepare("INSERT INTO Orte VALUES (?, ?, ?, ?, ?, ?, ?);"));
        c->bindInt(0, p.id);
        c->bindInt(1, p.coord);
        c->bindText(2, LocationDB::encodeName(latin1(p.name)).constData());
        c->bindInt(3, p.category);
        c->bindInt(4, p.state);
        c->bindInt(5, p.postcode);
        c->bindInt(6, p.district);
        ASSERT_TRUE(c->execute());
    }
    // The access layer counts parameters from 0.
    for (auto [id, name, postcode, place] : {std::tuple{1, "Hauptstraße", 1, 1}, {2, "Weg_am_Bach", 2, 2}}) {
        std::unique_ptr<SQLPreparedCommand> c(db.prepare("INSERT INTO Streets VALUES (?, ?, ?, ?);"));
        c->bindInt(0, id);
        c->bindText(1, LocationDB::encodeName(latin1(name)).constData());
        c->bindInt(2, postcode);
        c->bindInt(3, place);
        ASSERT_TRUE(c->execute());
    }
    db.close();
}

class LocationDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        writePlaceFile(folder());
    }
    QString folder() const { return QString::fromStdString(dir.path()); }
    // The names (column 0) the search lists, as a set.
    static std::set<QString> names(QTreeWidget& list) {
        std::set<QString> out;
        for (int i = 0; i < list.topLevelItemCount(); ++i) out.insert(list.topLevelItem(i)->text(0));
        return out;
    }
    static QStringList items(const QComboBox& box) {
        QStringList out;
        for (int i = 0; i < box.count(); ++i) out << box.itemText(i);
        return out;
    }
    test::TempDir dir;
};

TEST_F(LocationDatabase, TheEncodingIsOursAndReversible) {
    const QByteArray name = latin1("Bad Dürkheim");
    const QByteArray coded = LocationDB::encodeName(name);
    EXPECT_EQ(coded.size(), 2 * name.size());
    EXPECT_NE(coded.left(2), QByteArray("42"));  // not the plain hexadecimal bytes
    EXPECT_EQ(LocationDB::decodeName(coded), name);
    EXPECT_TRUE(coded.startsWith(LocationDB::encodeName(name.left(3))));
    for (const char* raw : {"abc", "Z1", "", "0"}) EXPECT_EQ(LocationDB::decodeName(raw), QByteArray(raw));
}

TEST_F(LocationDatabase, PrefixSearchesMatchTheTypedTextOnly) {
    LocationDB db(false, false, folder());
    ASSERT_TRUE(db.isOpen());
    QComboBox states, categories;
    db.fillStates(&states);
    db.fillCategories(&categories);
    EXPECT_EQ(items(states), (QStringList{QString(), QStringLiteral("Bayern"), QStringLiteral("Hessen")}));
    EXPECT_EQ(items(categories), (QStringList{QString(), QStringLiteral("Dorf"), QStringLiteral("Stadt")}));
    struct Case {
        const char* place;
        const char* postcode;
        const char* state;
        const char* category;
        std::set<QString> found;
    };
    const QString duerkheim = QStringLiteral("Bad Dürkheim"), urach = QStringLiteral("Bad_Urach"),
                  dorf = QStringLiteral("100% Dorf"), hara = QStringLiteral("O'Hara");
    const Case cases[] = {
        {"Bad", "", "", "", {duerkheim, urach}},
        {"bad d", "", "", "", {duerkheim}},
        {"Bad_", "", "", "", {urach}},
        {"100%", "", "", "", {dorf}},
        {"%", "", "", "", {}},
        {"_", "", "", "", {}},
        {"O'", "", "", "", {hara}},
        {"'", "", "", "", {}},
        {"\\", "", "", "", {}},
        {"", "670", "", "", {duerkheim}},
        {"", "%", "", "", {}},
        {"", "", "Bayern", "", {duerkheim, dorf}},
        {"", "", "", "Dorf", {urach, dorf}},
        {"Bad", "", "Hessen", "Dorf", {urach}},
    };
    for (const Case& c : cases) {
        QTreeWidget list;
        db.search(QString::fromUtf8(c.place), QString::fromUtf8(c.postcode), QString(), QString(),
                  QString::fromUtf8(c.state), QString::fromUtf8(c.category), &list);
        EXPECT_EQ(names(list), c.found)
            << c.place << "|" << c.postcode << "|" << c.state << "|" << c.category;
    }
    // A row carries its ids and the names of its state and category.
    QTreeWidget list;
    db.search(QStringLiteral("Bad D"), QString(), QString(), QString(), QString(), QString(), &list);
    ASSERT_EQ(list.topLevelItemCount(), 1);
    auto* row = static_cast<ListViewItemLocation*>(list.topLevelItem(0));
    EXPECT_EQ(row->placeId, 1);
    EXPECT_EQ(row->postcodeId, 1);
    EXPECT_EQ(row->text(1), QStringLiteral("67098"));
    EXPECT_EQ(row->text(2), QStringLiteral("Bayern"));
    EXPECT_EQ(row->text(3), QStringLiteral("Stadt"));
}

TEST_F(LocationDatabase, AreasAndCoordinates) {
    LocationDB db(false, false, folder());
    QComboBox box;
    EXPECT_EQ(db.fillArea(&box, 8.4, 49.4, 8.6, 49.6), 1);
    EXPECT_EQ(items(box), QStringList{QStringLiteral("72574 Bad_Urach")});
    // Strictly inside: a place on the edge is left out.
    EXPECT_EQ(db.fillArea(&box, 8.5, 49.4, 8.6, 49.6), 0);
    EXPECT_EQ(db.fillRadius(&box, 8.0, 49.0, 0.1, 0.1), 1);
    EXPECT_EQ(items(box), QStringList{QStringLiteral("67098 Bad Dürkheim")});

    DBLocation at;
    ASSERT_TRUE(db.lookUpCoordinates(3, -1, -1, at));
    EXPECT_EQ(at.placeId, 3);
    EXPECT_DOUBLE_EQ(at.longitude, 9.0);
    ASSERT_TRUE(db.lookUpCoordinates(1, 2, -1, at));
    EXPECT_EQ(at.postcodeId, 2);
    EXPECT_DOUBLE_EQ(at.latitude, 49.5);
    EXPECT_FALSE(db.lookUpCoordinates(99, -1, -1, at));

    DBLocationList once;
    EXPECT_TRUE(once.add({1, 1, -1, 8, 49, {}}));
    EXPECT_FALSE(once.add({1, 7, -1, 8, 49, {}}));
    EXPECT_FALSE(once.add({5, 1, -1, 8, 49, {}}));
    EXPECT_TRUE(once.add({2, 2, -1, 8, 49, {}}));
}

TEST_F(LocationDatabase, StreetsHousesAndDistricts) {
    LocationDB houses(true, false, folder());
    QTreeWidget list;
    houses.search(QString(), QString(), QStringLiteral("Haupt"), QString(), QString(), QString(), &list);
    ASSERT_EQ(list.topLevelItemCount(), 2);
    std::set<QString> numbers;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(list.topLevelItem(i)->text(4), QStringLiteral("Hauptstraße"));
        numbers.insert(list.topLevelItem(i)->text(5));
    }
    EXPECT_EQ(numbers, (std::set<QString>{QStringLiteral("3"), QStringLiteral("12")}));
    list.clear();
    houses.search(QString(), QString(), QStringLiteral("Weg_"), QStringLiteral("3"), QString(), QString(),
                  &list);
    ASSERT_EQ(list.topLevelItemCount(), 1);
    EXPECT_EQ(list.topLevelItem(0)->text(5), QStringLiteral("3a"));
    DBLocation at;
    ASSERT_TRUE(houses.lookUpCoordinates(1, 1, 2, at));
    EXPECT_EQ(at.houseId, 2);
    EXPECT_DOUBLE_EQ(at.longitude, 8.02);
    QComboBox box;
    EXPECT_EQ(houses.fillRadius(&box, 8.0, 49.0, 0.015, 0.015), 1);
    EXPECT_EQ(items(box), QStringList{QStringLiteral("67098 Bad Dürkheim, Hauptstraße 3")});

    LocationDB districts(false, true, folder());
    QComboBox states;
    districts.fillStates(&states);
    EXPECT_EQ(items(states), (QStringList{QString(), QStringLiteral("Kreis A"), QStringLiteral("Kreis B")}));
    list.clear();
    districts.search(QString(), QStringLiteral("670"), QString(), QString(), QStringLiteral("Kreis B"),
                     QString(), &list);
    EXPECT_EQ(names(list), (std::set<QString>{QStringLiteral("Bad_Urach"), QStringLiteral("O'Hara")}))
        << "no postcodes by district";
}

TEST_F(LocationDatabase, MissingOrDamagedFilesGiveEmptyLists) {
    test::TempDir empty;
    // Not from the working folder, though it holds a place file.
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder());
    LocationDB none(false, false, QString::fromStdString(empty.path()));
    QDir::setCurrent(before);
    EXPECT_FALSE(none.isOpen());
    QComboBox box;
    none.fillStates(&box);
    EXPECT_EQ(items(box), QStringList{QString()});

    QFile f(folder() + QStringLiteral("/orte.dbc"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(100);
    f.write(QByteArray(2000, '\x5a'));
    f.close();
    LocationDB damaged(true, false, folder());
    QTreeWidget list;
    EXPECT_EQ(
        damaged.search(QStringLiteral("Bad"), QString(), QString(), QString(), QString(), QString(), &list),
        list.topLevelItemCount());
    damaged.fillCategories(&box);
    const int inArea = damaged.fillArea(&box, -180, -90, 180, 90);
    EXPECT_EQ(inArea, box.count());
}

}  // namespace
