/*
 * Ranks the points of the chosen line and offers two linked ways to cut that ranking: by number of
 * points or by deviation. Moving one control looks up the matching value in ranking_ and sets the
 * other, with guard_ keeping the answer from travelling back. Accepting reads only the number of
 * points, since the deviation controls drive it too. The ranking has to belong to the chosen line,
 * so updateForLine renews it before it sets any range.
 */
#include "gui/ObjectManager/WinPathReduction.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "gui/ObjectManager/UndoSteps.h"

#include <QCoreApplication>

#include <cmath>

WinPathReduction::WinPathReduction(QWidget* parent, Qt::WindowFlags flags) : LineListDialog(parent, flags) {
    setupUi(this);
    attachLineChooser(comboLineName, buttonBefore, buttonAfter);
    // sliderMoved reports dragging by the user, unlike valueChanged, so setting a slider from code
    // does not switch the radio buttons.
    connect(sliderMaxError, &QSlider::sliderMoved, this, &WinPathReduction::slotErrorChanged);
    connect(spinMaxError, qOverload<int>(&QSpinBox::valueChanged), this,
            &WinPathReduction::slotErrorChangedSpin);
    connect(sliderNumPoints, &QSlider::sliderMoved, this, &WinPathReduction::slotNumChanged);
    connect(spinNumPoints, qOverload<int>(&QSpinBox::valueChanged), this,
            &WinPathReduction::slotNumChangedSpin);
    coupleBothWays(sliderNumPoints, spinNumPoints);
    coupleBothWays(sliderMaxError, spinMaxError);
    connect(buttonAccept, &QPushButton::clicked, this, &WinPathReduction::slotAccept);
    connect(buttonCancel, &QPushButton::clicked, this, &WinPathReduction::slotReject);
}

void WinPathReduction::updateForLine() {
    updateStepButtons();
    Path* line = chosenLine();
    if (!line) return;
    rankPoints(line);
    const int n = line->pointCount();
    const double length = line->length();
    const bool choosable = n > 2;
    // Without the blockers, setting the spin boxes would run the lookups while the ranges are half
    // set.
    const QSignalBlocker b1(spinNumPoints), b2(spinMaxError);
    // The lower limit is 2, or n for a shorter line: one point gives the range 1 to 1.
    sliderNumPoints->setRange(std::min(n, 2), n);
    spinNumPoints->setRange(std::min(n, 2), n);
    sliderNumPoints->setValue(n);
    spinNumPoints->setValue(n);
    // Lands above the deviation of the third ranked point, so the end of the slider rules that
    // point out: 12.3 gives 14 and 12.0 gives 13. The third entry is read only when there are more
    // than two points.
    const int maxError =
        choosable ? static_cast<int>(ranking_[2].deviation + 1.99) : static_cast<int>(length + 0.99);
    sliderMaxError->setRange(0, maxError);
    spinMaxError->setRange(0, maxError);
    sliderMaxError->setValue(0);
    spinMaxError->setValue(0);
    for (QWidget* w : {static_cast<QWidget*>(sliderNumPoints), static_cast<QWidget*>(spinNumPoints),
                       static_cast<QWidget*>(sliderMaxError), static_cast<QWidget*>(spinMaxError)})
        w->setEnabled(choosable);
}

void WinPathReduction::rankPoints(Path* line) {
    std::vector<P2D> points;
    for (int i = 0; i < line->pointCount(); ++i) points.push_back(line->pointPosition(i));
    ranking_ = linetools::rankPoints(points, line->length());
}

// A number of points N shows the deviation of the N-th ranked point.
void WinPathReduction::showDeviationFor(int v) {
    if (v < 1 || v > static_cast<int>(ranking_.size())) return;
    const int deviation = static_cast<int>(ranking_[static_cast<size_t>(v - 1)].deviation);
    // The coupled spin box reports the new value too, and guard_ stops it from changing the number
    // the user just chose. If the 4th and 5th ranked points deviate by 4.2 and 4.1, choosing 4
    // points shows 4, and looking up 4 again would give 5 points.
    guard_ = true;
    if (sliderMaxError->value() != deviation) sliderMaxError->setValue(deviation);
    guard_ = false;
}

// A deviation d gives the number of ranked points whose deviation is at least d.
void WinPathReduction::showNumberFor(int v) {
    const int k = linetools::pointsForDeviation(ranking_, v);
    // No ranked point reaches this deviation, so the number of points stays as it is.
    if (k == 0) return;
    guard_ = true;
    if (sliderNumPoints->value() != k) sliderNumPoints->setValue(k);
    guard_ = false;
}

void WinPathReduction::slotNumChanged(int value) {
    radioByNumPoints->setChecked(true);
    showDeviationFor(value);
}

void WinPathReduction::slotNumChangedSpin(int value) {
    if (!guard_) showDeviationFor(value);
}

void WinPathReduction::slotErrorChanged(int value) {
    radioByError->setChecked(true);
    showNumberFor(value);
}

void WinPathReduction::slotErrorChangedSpin(int value) {
    if (!guard_) showNumberFor(value);
}

void WinPathReduction::slotAccept() {
    pushObjectListStep(QCoreApplication::translate("WinPathReduction", "Linie vereinfachen"));
    if (Path* line = chosenLine()) {
        const int n = line->pointCount();
        std::vector<bool> keep(static_cast<size_t>(n), false);
        const int number = std::min(sliderNumPoints->value(), static_cast<int>(ranking_.size()));
        // The ranking gives the choice, not the order: with 3 points to keep and ranked indexes 0,
        // 9 and 4, the line keeps points 0, 4 and 9 in their old sequence.
        for (int i = 0; i < number; ++i) {
            const int index = ranking_[static_cast<size_t>(i)].index;
            if (index >= 0 && index < n) keep[static_cast<size_t>(index)] = true;
        }
        if (n <= 2) std::fill(keep.begin(), keep.end(), true);
        // Backwards, so that a removal does not shift the indexes still to be checked.
        for (int i = n - 1; i >= 0; --i)
            if (!keep[static_cast<size_t>(i)]) line->removePointNoUpdate(i);
        line->pointsChanged();
    }
    accept();
}

void WinPathReduction::slotReject() { reject(); }
