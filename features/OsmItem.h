#pragma once
// OsmItem: one OpenStreetMap cycle or hiking route of the route lists (its
// texts, category and the rectangles it covers on the 2D map), and also the
// two roots and six category nodes of the route tree. A route is keyed by
// its relation id; ids of 1 or less are never routes.
//
// The route cache file "Features/TourData.dat" holds every route: a
// QDataStream of stream version 12 (Qt 4.8), big-endian, doubles of 8 bytes:
// header text, version 1.0 (written through the float operator), a count,
// then the route records. readTourData and writeTourData read and write it.

#include <QCoreApplication>
#include <QIcon>
#include <QString>
#include <QTreeWidgetItem>

#include <memory>
#include <vector>

#include "geometry/core/BBox2D.h"

class QDataStream;

class OsmItem : public QTreeWidgetItem {
    Q_DECLARE_TR_FUNCTIONS(OsmItem)

public:
    OsmItem();
    // Reads one route record; ok() is false when the stream ran out or was
    // damaged (the item then holds no usable record).
    explicit OsmItem(QDataStream& stream);
    ~OsmItem() override;

    bool ok() const { return ok_; }
    void writeTo(QDataStream& stream) const;

    // The rich-text description shown under the route lists; every data
    // field is escaped, so the texts of the data are shown as they stand.
    QString infoText() const;
    // The icon of the item's category ("Features/Icons/..." below the
    // product's data folder).
    QIcon icon() const;
    bool intersects(const BBox2D& region) const;
    bool hasBoxes() const { return !boxes.empty(); }
    // The box and boxes from the RelationBBox rows of the feature database.
    void loadBoxes();
    QVariant data(int column, int role) const override;

    // The column-0 text: the name if it has 2 or more characters, else the
    // reference.
    void updateText();

    int relationId = 0;
    QString name, reference, searchKey, description, operatorName, from, to, symbol;
    int type = 0;
    BBox2D box;
    std::vector<BBox2D> boxes;

    // Category texts and icon base names of a type; unknown types are 17.
    static int categoryOf(int type);
    static QString kindText(int type);
    static QString groupText(int type);
    static QString iconName(int type);

private:
    bool readRecord(QDataStream& stream);

    bool ok_ = true;
};

// The result of reading a route cache file.
enum class TourDataStatus {
    Missing,   // the file cannot be opened
    Complete,  // every record read
    Damaged,   // truncated or inconsistent; the records before the damage stay
};

// Reads the route cache file into items (file order). A count or box count
// larger than the bytes left can hold, a stream error or a record that runs
// past the end stops the reading; no partial record is kept.
TourDataStatus readTourData(const QString& path, std::vector<std::unique_ptr<OsmItem>>& items);
TourDataStatus readTourData(QIODevice& device, std::vector<std::unique_ptr<OsmItem>>& items);
// Writes the routes that have at least one box, atomically; false when the
// file cannot be written.
bool writeTourData(const QString& path, const std::vector<const OsmItem*>& items);
