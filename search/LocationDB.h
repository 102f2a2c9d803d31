#pragma once
// LocationDB: the older place search over the place file "orte.dbc" of a
// product. The tables of the file are copied into an in-memory database
// (names decoded on the way) with indexes; the component answers prefix
// searches, area searches and coordinate look-ups for a form of combo boxes
// and a result list. Two variants, fixed at construction: with streets and
// house numbers, and places by district instead of state (no postcodes).
//
//   LocationDB db(false, false, productFolder);
//   db.fillStates(stateBox);
//   db.search("Bad", "", "", "", "", "", resultTree);
//
// User texts enter the statements only as bound parameters; a damaged or
// missing file leaves the lists and boxes empty.

#include <QByteArray>
#include <QString>
#include <QTreeWidgetItem>

#include <memory>
#include <vector>

class QComboBox;
class QTreeWidget;
class SQLiteConnection;

struct DBKategorie {
    int id = 0;
    QString name;
};

struct DBLocation {
    int placeId = -1;
    int postcodeId = -1;
    int houseId = -1;
    double longitude = 0.0;
    double latitude = 0.0;
    QString texts[4];
};

// A list that keeps a location only once: an entry whose place id or
// postcode id one already listed has is not added.
class DBLocationList {
public:
    bool add(const DBLocation& location);
    const std::vector<DBLocation>& items() const { return items_; }

private:
    std::vector<DBLocation> items_;
};

// One row of the result list.
class ListViewItemLocation : public QTreeWidgetItem {
public:
    ListViewItemLocation(QTreeWidget* parent, int placeId, int postcodeId, int houseId,
                         const QStringList& texts)
        : QTreeWidgetItem(parent, texts), placeId(placeId), postcodeId(postcodeId), houseId(houseId) {}
    int placeId;
    int postcodeId;
    int houseId;
};

class LocationDB {
public:
    static constexpr int SearchLimit = 1000;
    static constexpr int AreaLimit = 200;

    // Reads "orte.dbc" of `folder` (empty: the current product's
    // installation folder); never of the working folder.
    explicit LocationDB(bool withHouses = false, bool byDistrict = false, const QString& folder = QString());
    ~LocationDB();
    LocationDB(const LocationDB&) = delete;
    LocationDB& operator=(const LocationDB&) = delete;

    bool isOpen() const { return db_ != nullptr; }
    bool withHouses() const { return withHouses_; }
    bool byDistrict() const { return byDistrict_; }

    // An empty first item, then the names (the box may be null).
    void fillStates(QComboBox* box);
    void fillCategories(QComboBox* box);
    // The position of a house, else of a postcode, else of a place (ids of
    // -1 or 0 are not given); false when none is found.
    bool lookUpCoordinates(int placeId, int postcodeId, int houseId, DBLocation& result);
    // Rows whose texts start with the given prefixes (empty: any), in the
    // named state (or district) and category (empty: any), at most
    // SearchLimit, added to `list` (may be null); the number of rows.
    int search(const QString& place, const QString& postcode, const QString& street,
               const QString& houseNumber, const QString& stateName, const QString& categoryName,
               QTreeWidget* list);
    // One combo item per location strictly inside the geographic box, at
    // most AreaLimit (the box may be null); the number of locations.
    int fillArea(QComboBox* box, double west, double south, double east, double north);
    // The same for the box of half sizes dx, dy around a centre.
    int fillRadius(QComboBox* box, double lon, double lat, double dx, double dy);

    const std::vector<DBKategorie>& states() const { return states_; }
    const std::vector<DBKategorie>& categories() const { return categories_; }

    // The place file's name encoding: two hexadecimal digits per byte, each
    // byte shifted by an amount that depends on its position. Decoding a
    // text that is not such an encoding gives it back unchanged.
    static QByteArray encodeName(const QByteArray& bytes);
    static QByteArray decodeName(const QByteArray& text);

private:
    void build(const QString& file);
    void readList(const char* sql, std::vector<DBKategorie>& list, QComboBox* box);
    int fillBox(QComboBox* box, double west, double south, double east, double north);
    int idOf(const std::vector<DBKategorie>& list, const QString& name) const;
    QString nameOf(const std::vector<DBKategorie>& list, int id) const;
    // The column of the category names for the current language.
    static QString categoryColumn();

    std::unique_ptr<SQLiteConnection> db_;
    bool withHouses_;
    bool byDistrict_;
    std::vector<DBKategorie> states_;
    std::vector<DBKategorie> categories_;
};
