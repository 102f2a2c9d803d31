/*
 * Turns a line of the project into the JSON line sent to the phone, and a received JSON tour back
 * into a line; both directions pass through the same point columns in the Phone flavour, so the
 * column format itself is left to cloudtour.
 */
#include "services/PhoneTour.h"

#include "LCGeoObj/Path.h"
#include "services/CloudTour.h"
#include "services/JsonText.h"

namespace phonetour {

QString escapeJson(const QString& text) { return jsontext::jsonEscape(text); }

// Each byte becomes the character of the same code, so "é", the UTF-8 bytes C3 A9, yields two
// characters.
QString bytesToString(const std::vector<uint8_t>& bytes) {
    QString text;
    text.reserve(qsizetype(bytes.size()));
    for (uint8_t b : bytes) text += QChar(char16_t(b));
    return text;
}

std::vector<uint8_t> stringToBytes(const QString& text) {
    const std::string bytes = cloudtour::columnBytes(text);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

QString sendTour(Path& path) {
    const QByteArray utf8 = path.name().toUtf8();
    const QString name = bytesToString(std::vector<uint8_t>(utf8.begin(), utf8.end()));
    // Only the low 32 bits of the id travel, read as signed: 4294967295 goes out as -1.
    const int32_t id = int32_t(uint32_t(uint64_t(path.id()) & 0xffffffffu));
    const cloudtour::PointColumns c = cloudtour::encodeColumns(path, cloudtour::Flavour::Phone);
    return QStringLiteral("{\"cmd\":\"SaveTourMessage\",\"version\":1,\"name\":\"") + escapeJson(name) +
           QStringLiteral("\",\"tourId\":\"") + QString::number(id) +
           QStringLiteral("\",\"encodedLatLngs\":\"") + escapeJson(c.latLngs) +
           QStringLiteral("\",\"encodedAltitudes\":\"") + escapeJson(c.altitudes) +
           QStringLiteral("\",\"encodedTimestamps\":\"") + escapeJson(c.timestamps) +
           QStringLiteral("\",\"encodedHeartRates\":\"") + escapeJson(c.heartRates) + QStringLiteral("\"}\n");
}

Path* tourToPath(const Json::Value& tour) {
    auto* path = new Path(Path::kLine);
    // Anything but an object gives an empty line, never null, so the caller has a Path to own
    // either way.
    if (!tour.isObject()) return path;
    path->setName(jsontext::readText(tour["name"]));
    cloudtour::PointColumns c;
    c.latLngs = jsontext::readText(tour["encodedLatLngs"]);
    c.altitudes = jsontext::readText(tour["encodedAltitudes"]);
    c.timestamps = jsontext::readText(tour["encodedTimestamps"]);
    c.heartRates = jsontext::readText(tour["encodedHeartRates"]);
    cloudtour::decodeColumns(c, *path, cloudtour::Flavour::Phone);
    return path;
}

}  // namespace phonetour
