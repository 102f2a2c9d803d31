#pragma once
// The index of a folder of geo-referenced JPEG pictures: one element per JPEG
// world file ("*.jgw") in <data folder>/gridding, written to
// <data folder>/build.xml with the POI document writer. Progress goes to the
// given stream. Used by the tool glidora-gridindex.

#include "geometry/core/Points.h"

#include <QString>

class QTextStream;

// The upper-left pixel's centre of a JPEG world file (its fifth and sixth
// lines) divided by 10000; (0, 0) for a file that cannot be read.
P2D readWorldFileCorner(const QString& fileName);

// False when the index could not be written (the reason is printed).
bool buildGriddingIndex(const QString& dataFolder, QTextStream& out);
