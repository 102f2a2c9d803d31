/*
 * Reads the positions of the chosen line into a plain array, lets linetools work out which points
 * to drop or insert, and applies that result to the line. Accepting picks the tool from the open
 * tab and converts the slider value to the unit that tool expects. Both tools push their undo step
 * before they touch the line and call pointsChanged only after the last change.
 */
#include "gui/ObjectManager/WinPathFilter.h"

#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathPoint.h"
#include "gui/ObjectManager/LineTools.h"
#include "gui/ObjectManager/UndoSteps.h"

#include <QCoreApplication>

#include <vector>

namespace {

std::vector<P2D> positionsOf(const Path* line) {
    std::vector<P2D> points;
    points.reserve(static_cast<size_t>(line->pointCount()));
    for (int i = 0; i < line->pointCount(); ++i) points.push_back(line->pointPosition(i));
    return points;
}

}  // namespace

WinPathFilter::WinPathFilter(QWidget*, Qt::WindowFlags) : LineListDialog(nullptr) {
    setupUi(this);
    attachLineChooser(comboLineName, buttonBefore, buttonAfter);
    coupleBothWays(sliderEpsilon, spinEpsilon);
    coupleBothWays(sliderRunden, spinRunden);
    connect(buttonAccept, &QPushButton::clicked, this, &WinPathFilter::slotAccept);
    connect(buttonCancel, &QPushButton::clicked, this, &WinPathFilter::slotReject);
}

void WinPathFilter::filterLine(Path* line, double sensitivity) {
    pushObjectListStep(QCoreApplication::translate("WinPathFilter", "Linie filtern"));
    if (line->pointCount() < 4) return;
    const std::vector<bool> marks = linetools::outlierMarks(positionsOf(line), sensitivity);
    // Removal runs from the highest index down, so the indexes still to come stay valid. With
    // marks at 2 and 5, taking 2 first would shift the old point 5 to index 4.
    for (int i = static_cast<int>(marks.size()) - 1; i >= 0; --i)
        if (marks[static_cast<size_t>(i)]) line->removePointNoUpdate(i);
    line->pointsChanged();
}

void WinPathFilter::roundLine(Path* line, double theta) {
    pushObjectListStep(QCoreApplication::translate("WinPathFilter", "Linie abrunden"));
    if (line->pointCount() < 3) return;
    std::vector<P2D> points = positionsOf(line);
    // The new points carry their position only. They go in without the
    // line being recomputed per point (that made rounding a long track
    // quadratic); the line is recomputed once at the end.
    const std::vector<linetools::Insertion> insertions = linetools::roundCorners(points, theta);
    // An insertion with index 4 goes in after point 3 and so becomes point 4.
    for (const linetools::Insertion& insertion : insertions) {
        PathPoint point;
        point.set2DPosition(insertion.position.x, insertion.position.y);
        // index is the new point's own index, before or after its corner.
        line->insertPointAfter(insertion.index - 1, point, true);
    }
    if (!insertions.empty()) line->pointsChanged();
}

void WinPathFilter::slotAccept() {
    if (Path* line = chosenLine()) {
        // The first tab works in per cent, so 35 becomes 0.35; the other works in degrees, so 90
        // becomes about 1.571 radians.
        if (tabWidget->currentIndex() == 0)
            filterLine(line, sliderEpsilon->value() / 100.0);
        else
            roundLine(line, sliderRunden->value() * 3.1415926535897 / 180.0);
    }
    accept();
}

void WinPathFilter::slotReject() { reject(); }
