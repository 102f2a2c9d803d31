#pragma once
// The tour records of the phone link: the save-tour line written for a line
// of the project and the tour object of a tour list that becomes a new line.
// Positions, heights, times and heart rates travel in four blob columns.

#include <json/value.h>

#include <QString>

#include <cstdint>
#include <vector>

class Path;

namespace phonetour {

// The one-line save-tour message of a line, line feed included. Name and
// columns are escaped so that no character of them can end the line.
QString sendTour(Path& path);
// A new line (owned by the caller) from a tour object of a tour list.
Path* tourToPath(const Json::Value& tour);

// Escaped as every JSON string of the program (quotes, backslashes, control
// characters).
QString escapeJson(const QString& text);
QString bytesToString(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> stringToBytes(const QString& text);

}  // namespace phonetour
