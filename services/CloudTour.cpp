/*
 * Turns a line into a cloud tour record and back, and that record into JSON and back. Going out,
 * pathToCloudTour sets the bounding box and lets encodeColumns write the points into parallel blob
 * texts, which toJson carries as plain strings. Coming in, fromJson fills a record, and
 * cloudTourToPath hands its texts to decodeColumns, which rebuilds the points. The columns are
 * tied together by order alone: record n of a column belongs to point n.
 */
#include "services/CloudTour.h"

#include "LCGeoObj/ImportExport/ExportSupport.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathPoint.h"
#include "app/mapservices/LCBlob.h"
#include "geometry/core/NumberText.h"
#include "services/JsonText.h"

#include <cmath>
#include <limits>

namespace cloudtour {

namespace {

using namespace jsontext;

// These values index the blob vectors and the text array in decodeColumns. LatLngs has to stay 0,
// because the loops over the companion columns start at 1, and ColumnCount has to stay last,
// because it bounds the loops.
enum Column { LatLngs, Offsets, Altitudes, Timestamps, HeartRates, ColumnCount };

LCBlobType columnType(int column) {
    switch (column) {
        case LatLngs:
        case Offsets: {
            LCBlobType type(column == LatLngs ? "encodedLatLngs" : "encodedLatLngsOffset");
            type.addField(LCBlobField("lat", LCBlobField::Real));
            type.addField(LCBlobField("lng", LCBlobField::Real));
            return type;
        }
        case Altitudes: {
            LCBlobType type("encodedAltitudes");
            type.addField(LCBlobField("h", LCBlobField::Int32));
            return type;
        }
        case Timestamps: {
            LCBlobType type("encodedTimestamps");
            type.addField(LCBlobField("t", LCBlobField::Int64));
            return type;
        }
        default: {
            LCBlobType type("encodedHeartRates");
            type.addField(LCBlobField("hr", LCBlobField::Int32));
            return type;
        }
    }
}

// The result goes into an unsigned JSON member, so a moment before 1970 becomes 0 like an invalid
// one; cast directly, -1 second would turn into 18446744073709551615.
uint64_t timeValue(const QDateTime& t) {
    if (!t.isValid()) return 0;
    const qint64 s = t.toSecsSinceEpoch();
    return s > 0 ? uint64_t(s) : 0;
}

}  // namespace

// The reverse of the QString::fromLatin1 calls in encodeColumns: byte 0xE9 became the character
// U+00E9 there and becomes 0xE9 again here. Using toUtf8 instead would give two bytes for it and
// shift the rest of the blob.
std::string columnBytes(const QString& text) {
    std::string bytes;
    bytes.reserve(size_t(text.size()));
    for (QChar c : text) bytes.push_back(c.unicode() < 256 ? char(c.unicode()) : '\0');
    return bytes;
}

QString toJson(const CloudTour& t) {
    QStringList activities;
    for (int32_t a : t.activities) activities << QString::number(a);
    return jsonObject({
        jsonStringMember(QStringLiteral("notice"), t.notice),
        jsonBoolMember(QStringLiteral("isPublic"), t.isPublic),
        jsonBoolMember(QStringLiteral("isFavorite"), t.isFavorite),
        jsonStringMember(QStringLiteral("encodedLatLngs"), t.encodedLatLngs),
        jsonStringMember(QStringLiteral("encodedAltitudes"), t.encodedAltitudes),
        jsonStringMember(QStringLiteral("encodedTimestamps"), t.encodedTimestamps),
        jsonStringMember(QStringLiteral("encodedHeartRates"), t.encodedHeartRates),
        jsonStringMember(QStringLiteral("encodedLatLngsOffset"), t.encodedLatLngsOffset),
        jsonStringMember(QStringLiteral("tourId"), t.tourId),
        jsonStringMember(QStringLiteral("name"), t.name),
        jsonStringMember(QStringLiteral("author"), t.author),
        jsonBoolMember(QStringLiteral("isOwner"), t.isOwner),
        jsonIntMember(QStringLiteral("ratingLandscape"), t.ratingLandscape),
        jsonIntMember(QStringLiteral("ratingCondition"), t.ratingCondition),
        jsonIntMember(QStringLiteral("ratingTechnique"), t.ratingTechnique),
        jsonIntMember(QStringLiteral("ratingAdventure"), t.ratingAdventure),
        jsonUIntMember(QStringLiteral("recorded"), timeValue(t.recorded)),
        jsonIntMember(QStringLiteral("length"), t.length),
        jsonIntMember(QStringLiteral("countCoordinates"), t.countCoordinates),
        jsonIntMember(QStringLiteral("minAltitude"), t.minAltitude),
        jsonIntMember(QStringLiteral("maxAltitude"), t.maxAltitude),
        jsonDoubleMember(QStringLiteral("bboxNorth"), t.bboxNorth),
        jsonDoubleMember(QStringLiteral("bboxEast"), t.bboxEast),
        jsonDoubleMember(QStringLiteral("bboxSouth"), t.bboxSouth),
        jsonDoubleMember(QStringLiteral("bboxWest"), t.bboxWest),
        jsonUIntMember(QStringLiteral("changed"), timeValue(t.changed)),
        jsonStringMember(QStringLiteral("guid"), t.guid),
        QStringLiteral("\"activities\":[") + activities.join(QLatin1Char(',')) + QLatin1Char(']'),
    });
}

CloudTour fromJson(const Json::Value& o) {
    CloudTour t;
    // JsonCpp's lookup by name fails on an array or a number, so such values leave here with the
    // defaults. In an object a missing name yields a null value, which the read functions turn
    // into a default.
    if (!o.isObject()) return t;
    t.bboxNorth = readDouble(o["bboxNorth"]);
    t.bboxEast = readDouble(o["bboxEast"]);
    t.bboxSouth = readDouble(o["bboxSouth"]);
    t.bboxWest = readDouble(o["bboxWest"]);
    t.notice = readText(o["notice"]);
    t.encodedLatLngs = readText(o["encodedLatLngs"]);
    t.encodedLatLngsOffset = readText(o["encodedLatLngsOffset"]);
    t.encodedAltitudes = readText(o["encodedAltitudes"]);
    t.encodedTimestamps = readText(o["encodedTimestamps"]);
    t.encodedHeartRates = readText(o["encodedHeartRates"]);
    t.tourId = readText(o["tourId"]);
    t.name = readText(o["name"]);
    t.author = readText(o["author"]);
    t.guid = readText(o["guid"]);
    t.recorded = readTime(o["recorded"]);
    t.changed = readTime(o["changed"]);
    const Json::Value& activities = o["activities"];
    if (activities.isArray())
        for (const Json::Value& a : activities) t.activities << readInt(a);
    t.ratingLandscape = readInt(o["ratingLandscape"]);
    t.ratingCondition = readInt(o["ratingCondition"]);
    t.ratingTechnique = readInt(o["ratingTechnique"]);
    t.ratingAdventure = readInt(o["ratingAdventure"]);
    t.length = readInt(o["length"]);
    t.countCoordinates = readInt(o["countCoordinates"]);
    t.minAltitude = readInt(o["minAltitude"]);
    t.maxAltitude = readInt(o["maxAltitude"]);
    t.isPublic = readBool(o["isPublic"]);
    t.isFavorite = readBool(o["isFavorite"]);
    t.isOwner = readBool(o["isOwner"]);
    return t;
}

PointColumns encodeColumns(Path& path, Flavour flavour) {
    const bool cloud = flavour == Flavour::Cloud;
    std::vector<LCBlob> blobs;
    for (int c = 0; c < ColumnCount; ++c) blobs.emplace_back(columnType(c), LCBlobRecord(std::string()));
    // One pass stores one record per column, with a zero or a substitute height where the point
    // has no value. Skipping a record would pair the later values with the wrong points.
    for (int i = 0; i < path.pointCount(); ++i) {
        PathPoint& p = *path.point(i);
        const double lat = p.latitude(), lng = p.longitude();
        LCModelData position;
        position.set8ByteValue("lat", lat);
        position.set8ByteValue("lng", lng);
        blobs[LatLngs].store(position);

        if (cloud) {
            LCModelData residual;
            // The residual is what rounding to five decimals loses, in units of 0.00001 degree.
            // For 47.1234567 the product 4712345.67 rounds to 4712346, so the difference to
            // 47.12346 is -0.0000033 and the stored value about -0.33. It stays between about -0.5
            // and 0.5.
            residual.set8ByteValue("lat", (lat - std::floor(lat * 100000.0 + 0.5) * 0.00001) * 100000.0);
            residual.set8ByteValue("lng", (lng - std::floor(lng * 100000.0 + 0.5) * 0.00001) * 100000.0);
            blobs[Offsets].store(residual);
        }

        // The cloud takes the terrain height where the point has none; the
        // phone takes 0 there.
        LCModelData height;
        const double h = cloud ? importexport::pointHeight(p) : (p.hasHeight() ? p.height() : 0.0);
        height.setInt("h", clampedInt32(std::floor(h + 0.5)));
        blobs[Altitudes].store(height);

        LCModelData time;
        const QDateTime when = p.getDateTime();
        // The full 64 bits of the seconds are stored, although decodeColumns uses only the lower
        // half; 0 means no time.
        time.set8ByteValue2("t", when.isValid() ? when.toSecsSinceEpoch() : 0);
        blobs[Timestamps].store(time);

        LCModelData pulse;
        // Cut, not rounded: 142.9 gives 142. A point without a pulse stores 0, which decodeColumns
        // takes as none.
        pulse.setInt("hr", p.hasPulse() ? clampedInt32(std::trunc(p.pulse())) : 0);
        blobs[HeartRates].store(pulse);
    }
    PointColumns columns;
    columns.latLngs = QString::fromLatin1(blobs[LatLngs].text());
    columns.offsets = QString::fromLatin1(blobs[Offsets].text());
    columns.altitudes = QString::fromLatin1(blobs[Altitudes].text());
    columns.timestamps = QString::fromLatin1(blobs[Timestamps].text());
    columns.heartRates = QString::fromLatin1(blobs[HeartRates].text());
    return columns;
}

void decodeColumns(const PointColumns& columns, Path& path, Flavour flavour) {
    // The order must follow the Column values, since one index picks both the schema and the text.
    const QString* texts[ColumnCount] = {&columns.latLngs, &columns.offsets, &columns.altitudes,
                                         &columns.timestamps, &columns.heartRates};
    std::vector<LCBlob> blobs;
    for (int c = 0; c < ColumnCount; ++c)
        blobs.emplace_back(columnType(c), LCBlobRecord(columnBytes(*texts[c])));
    // Positions alone decide whether there is a point and when the loop ends. The results of the
    // other columns are ignored, so a short or empty one cannot cut the line off.
    bool more = blobs[LatLngs].reload();
    for (int c = 1; c < ColumnCount; ++c) blobs[c].reload();

    while (more) {
        LCModelData d;
        blobs[LatLngs].currentRecord(d);
        LCModelData off;
        blobs[Offsets].currentRecord(off);
        // With a position of 47.12346 and an offset of -0.33 this gives 47.1234567. Where the
        // offsets column is empty, as for the phone, 0 is added.
        const double lat = d.getDouble("lat") + off.getDouble("lat") * 0.00001;
        const double lng = d.getDouble("lng") + off.getDouble("lng") * 0.00001;

        PathPoint point;
        point.setGeoPosition(lng, lat);
        LCModelData h, t, hr;
        blobs[Altitudes].currentRecord(h);
        blobs[Timestamps].currentRecord(t);
        blobs[HeartRates].currentRecord(hr);
        // The phone flavour writes 0 for a missing height, so 0 must not become a real one.
        if (h.getInt("h") > 0) point.setHeight(h.getInt("h"));
        // The low 32 bits: unsigned for the cloud, signed for the phone.
        const uint32_t low = uint32_t(uint64_t(t.getInt64("t")) & 0xffffffffu);
        // Zero leaves the point without a time. The two readings part at 2147483648 seconds: the
        // cloud gets a moment in January 2038, the phone -2147483648 and so one in December 1901.
        if (low != 0) {
            const qint64 seconds = flavour == Flavour::Cloud ? qint64(low) : qint64(int32_t(low));
            point.setDateTime(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC));
        }
        if (hr.getInt("hr") != 0) point.setPulse(hr.getInt("hr"));
        path.addPoint(point, true);

        // Moved on only after the current records were used, and in step with the positions;
        // otherwise a height would land on the neighbouring point.
        for (int c = 1; c < ColumnCount; ++c) blobs[c].decode();
        more = blobs[LatLngs].decode();
    }
    path.geometryChanged();
}

CloudTour pathToCloudTour(Path& path) {
    CloudTour tour;
    tour.name = path.name();
    tour.notice = path.remark();
    tour.guid = path.cloudId();
    tour.changed = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < path.pointCount(); ++i) {
        const double lat = path.point(i)->latitude(), lng = path.point(i)->longitude();
        // The first point sets all four sides. Starting from the default 0.0 would stretch the box
        // of a line near latitude 47 down to the equator. A line without points keeps four zeros.
        if (i == 0) {
            tour.bboxNorth = tour.bboxSouth = lat;
            tour.bboxEast = tour.bboxWest = lng;
        }
        // For longitudes 11.2 and 11.5 bboxEast ends as 11.2 and bboxWest as 11.5, so code that
        // wants the width subtracts east from west.
        tour.bboxNorth = std::max(tour.bboxNorth, lat);
        tour.bboxSouth = std::min(tour.bboxSouth, lat);
        // East receives the smallest longitude, west the largest, as the
        // service's other clients expect.
        tour.bboxEast = std::min(tour.bboxEast, lng);
        tour.bboxWest = std::max(tour.bboxWest, lng);
    }
    const PointColumns c = encodeColumns(path, Flavour::Cloud);
    tour.encodedLatLngs = c.latLngs;
    tour.encodedLatLngsOffset = c.offsets;
    tour.encodedAltitudes = c.altitudes;
    tour.encodedTimestamps = c.timestamps;
    tour.encodedHeartRates = c.heartRates;
    return tour;
}

Path* cloudTourToPath(const CloudTour& tour) {
    auto* path = new Path(Path::kLine);
    path->setName(tour.name);
    path->setRemark(tour.notice);
    path->setCloudId(tour.guid);
    // The braces fill PointColumns by position. Its members are all strings, so the compiler would
    // accept two swapped ones.
    decodeColumns({tour.encodedLatLngs, tour.encodedLatLngsOffset, tour.encodedAltitudes,
                   tour.encodedTimestamps, tour.encodedHeartRates},
                  *path, Flavour::Cloud);
    return path;
}

}  // namespace cloudtour
