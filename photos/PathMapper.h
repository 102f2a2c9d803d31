#pragma once
// Gives photos the positions at which they were taken from a recorded line:
// each photo's capture time (shifted by an offset) is looked up on the
// line's time axis and the position between the two neighbouring line points
// is interpolated, and so is the height where the line has one. Photos
// outside the line's time span are put on its first or last point, left out
// or asked about, as the user chooses. Questions go through the prompt
// interface.
//
//   PathMapper mapper(images, dialog);
//   mapper.mapImages(line);                       // capture times as they are
//   mapper.mapImagesRelative(line, point, image); // image lands on point

#include "photos/GeoImage.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>

class Path;
class QWidget;

class PathMapper {
    Q_DECLARE_TR_FUNCTIONS(PathMapper)
public:
    // The list must be sorted by time; boxes appear over `parent`.
    explicit PathMapper(GeoImageList& images, QWidget* parent = nullptr) : images_(images), parent_(parent) {}

    // Assigns positions with image time = capture time + offset, or capture
    // time - offset (not below 0) when `subtract` is set. Nothing happens
    // when the line has no points or its end is not after its start.
    void mapImages(const Path& line, int64_t offsetSeconds = 0, bool subtract = false);
    // Shifts all capture times by one offset so that image `imageIndex`
    // falls exactly on line point `pointIndex`; nothing for an index out of
    // range.
    void mapImagesRelative(const Path& line, int pointIndex, int imageIndex);

    // A question with Yes and No; only No counts as no.
    bool askYesNo(const QString& text);

private:
    GeoImageList& images_;
    QWidget* parent_;
};
