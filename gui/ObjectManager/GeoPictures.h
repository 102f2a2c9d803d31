#pragma once
// Photos taken with a GPS-equipped camera become picture points at their
// recorded position, one point per picture, named after the file, showing
// the picture and linking to it.

#include "geometry/core/Points.h"

#include <QString>
#include <QStringList>

#include <functional>

class POI;
class QWidget;

namespace geopictures {

// A new picture point for the file, or null when it is not a readable file
// with a recorded position. Owned by the caller.
POI* picturePointFromFile(const QString& file);
// The closing message for n files tried and i points made.
QString importText(int tried, int imported);
// The import command: asks for pictures, adds a point for each through
// `add` (which makes it one undo step) and reports how many were taken.
// Returns the number of points added.
int importPictures(QWidget* parent, const std::function<void(POI*)>& add);

}  // namespace geopictures
