#pragma once
// "Linienvereinfachung": thins out one plain line of the project to fewer
// points, chosen by the number of points that remain or by the largest
// deviation allowed (metres). The points are ranked once per chosen line
// (Douglas-Peucker over a queue of ranges); keeping the first N ranked points
// is the reduction. One undo step ("Linie vereinfachen").

#include "gui/ObjectManager/LineListDialog.h"
#include "gui/ObjectManager/LineTools.h"
#include "ui_GUI_PathReduction.h"

class Path;

class WinPathReduction : public LineListDialog, public Ui_GUI_PathReduction {
    Q_OBJECT
public:
    WinPathReduction(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Ranks the chosen line and sets the ranges of both choices.
    void updateForLine() override;
    void rankPoints(Path* line);
    const std::vector<linetools::PointRank>& ranking() const { return ranking_; }

public slots:
    void slotNumChanged(int value);
    void slotNumChangedSpin(int value);
    void slotErrorChanged(int value);
    void slotErrorChangedSpin(int value);
    void slotAccept();
    void slotReject();

private:
    void showDeviationFor(int number);
    void showNumberFor(int deviation);

    std::vector<linetools::PointRank> ranking_;
    bool guard_ = false;
};
