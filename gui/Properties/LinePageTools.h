#pragma once
// What the line page and the routed-line page do alike beyond name, link,
// lock and look: the point editor window with its wiring, points added by
// clicks in the 2D map in the four add modes, deleting marked points, a text
// point at the selected point, bridges, and the line tools (bike-computer
// import, height profile, simplification, filter, splitting, geotagging,
// deleting recorded heights, rasterising with heights). Each page keeps its
// own slots and signals and calls these; the line is the one PathPageEdits
// finds by its id at each use.

#include "geometry/core/Points.h"

#include <QPointer>
#include <QString>

#include <functional>

class Path;
class PathMapperDialog;
class PathPageEdits;
class QWidget;
class WinPathPointEdit;

class LinePageTools {
public:
    // Makes the point editor, a dialog window child of the page, and wires it
    // to the object manager and the main window.
    LinePageTools(QWidget* page, PathPageEdits& edits);

    WinPathPointEdit* pointEditor() const { return pointEditor_; }
    // Set by showing a line, cleared on every selection change: clicks in
    // the map add points only while it is set.
    bool pickTarget = false;
    // A line is shown, unlocked, and the page is the pick target.
    bool takesPicks() const;

    // A point at the clicked position in the line editor's add mode, one
    // undo step, selected; false when none was added.
    bool addPicked(const P2D& position);
    // The marked points removed as one step; false without a line.
    bool deleteMarked();
    // Asks for the text of the point linked to the only marked point, or of
    // a new text point there; true when something changed.
    bool labelSelected();
    bool createBridge();
    bool deleteBridge();
    void cicloHacImport();
    // Shows (true) or hides the point editor; withoutLine lets it open empty.
    void editPoints(bool on, bool withoutLine);
    void refreshPointEditor();
    void showProfile();
    // The line tools' dialogs; false without a line unless withoutLine.
    bool simplify(bool withoutLine);
    bool filter(bool withoutLine);
    bool split(bool withoutLine);
    void geotagging();
    // Asks first; only OK clears the recorded heights, as one step.
    void deleteHeights();
    // Densifies the line and gives every point the height model's height, as
    // one step (asking first above kRasterQuestionLength); the line, or null
    // when nothing was done.
    Path* raster();

    // Lines longer than this ask before they are rasterised (metres).
    static constexpr double kRasterQuestionLength = 50000.0;

    // Where rasterising takes its heights from (a 2D position with the
    // origin added); empty: the height model. For tests and benchmarks.
    static void setHeightLookup(std::function<double(const P2D&)> lookup);

private:
    QWidget* page_;
    PathPageEdits& edits_;
    WinPathPointEdit* pointEditor_ = nullptr;
    QPointer<PathMapperDialog> geotagging_;
};

// Puts f = trunc((D - 10) / 20) evenly spaced points into every segment longer
// than 30 units, each segment's points in one pass; heights and times
// interpolated. The line is not brought up to date.
void densifyLine(Path& line);
