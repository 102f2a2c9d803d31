#pragma once
// One tour as the cloud tour service stores it, its JSON form and the two
// conversions between a record and a line. The point data travels in five
// blob texts (positions, their fine residual, heights, times, heart rates),
// one record per point.

#include <json/value.h>

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>

class Path;

struct CloudTour {
    double bboxNorth = 0.0;
    double bboxEast = 0.0;  // the desktop writes the smallest longitude here
    double bboxSouth = 0.0;
    double bboxWest = 0.0;  // and the largest here
    QString notice;
    QString encodedLatLngs;
    QString encodedLatLngsOffset;
    QString encodedAltitudes;
    QString encodedTimestamps;
    QString encodedHeartRates;
    QString tourId;
    QString name;
    QString author;
    QString guid;
    QDateTime recorded;
    QDateTime changed;
    QList<int32_t> activities;
    int32_t ratingLandscape = 0;
    int32_t ratingCondition = 0;
    int32_t ratingTechnique = 0;
    int32_t ratingAdventure = 0;
    int32_t length = 0;
    int32_t countCoordinates = 0;
    int32_t minAltitude = 0;
    int32_t maxAltitude = 0;
    bool isPublic = false;
    bool isFavorite = false;
    bool isOwner = false;
};

namespace cloudtour {

// The most tours one answer (of the cloud service or of the phone) may hold.
inline constexpr int MaxTours = 10000;

// The tour object in the member order of an upload.
QString toJson(const CloudTour& tour);
// Reads a tour object; a missing, null or mistyped member reads as its
// default.
CloudTour fromJson(const Json::Value& object);

// A line to a new record (name, remark, cloud id as guid, the five columns,
// the bounding box, changed = now). GUI thread only (projection, terrain).
CloudTour pathToCloudTour(Path& path);
// A record to a new line owned by the caller. GUI thread only.
Path* cloudTourToPath(const CloudTour& tour);

// The point columns shared by the cloud and the phone: the phone has no
// residual column, sends 0 for a missing height (the cloud the terrain
// height) and reads the time's low 32 bits as signed (the cloud unsigned).
struct PointColumns {
    QString latLngs;
    QString offsets;
    QString altitudes;
    QString timestamps;
    QString heartRates;
};
enum class Flavour { Cloud, Phone };
PointColumns encodeColumns(Path& path, Flavour flavour);
// Appends one point per position record and tells the line its geometry
// changed; a shorter column repeats its last record, an empty one gives 0.
void decodeColumns(const PointColumns& columns, Path& path, Flavour flavour);

// The blob bytes of a column text: each character one byte; a character
// beyond one byte becomes 0, which no blob accepts.
std::string columnBytes(const QString& text);

}  // namespace cloudtour
