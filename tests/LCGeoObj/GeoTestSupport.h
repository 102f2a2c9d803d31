#pragma once
// Shared set-up of the geo-object tests: a fixture that starts every test
// with an empty object list and undo stack, the demo area's 2D model (Gauss-
// Krueger zone 3 with its origin) and a current product; helpers to build
// lines and points and to write and read objects through a project file.

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ObjectContainer.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/ProjectManager.h"
#include "UtilsLib/QtUndoStack.h"
#include "UtilsLib/XML_File.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <QString>

#include <ostream>
#include <string>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace geotest {

class GeoTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    GeoObjectManager* gom() const { return GeoObjectManager::instance(); }
    QtUndoStack* undo() const { return QtUndoStack::instance(); }
    int undoCount() const;
};

// The text of a document written to a string, as real characters (the
// string holds the UTF-8 bytes one per character).
QString closeToText(XML_File& root);

// A point at a 2D-model position (metres from the origin).
PathPoint pointAt(double x, double y);
// A line of n points 100 m apart along x, added to the manager unless told.
Path* makeLine(int n, bool add = true, const QString& name = QStringLiteral("Linie"));

// Writes the objects as a project file (version 2.0 unless told) and reads
// it back into the emptied manager; false when either fails.
bool roundTrip(const test::TempDir& dir, double version = 2.0);
// The text of a project file holding the manager's objects.
std::string projectText(const test::TempDir& dir, double version = 2.0);

}  // namespace geotest
