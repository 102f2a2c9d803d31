#pragma once
// "Linienpunkte editieren": the points of one line as a table, one row per
// point. The first two columns hold the point's coordinates in the display
// coordinate system and can be typed over, which moves the point as an undo
// step (edits of one point in a row are one step); further columns show the
// values the line's points carry (height, time, inclination, speed, pulse,
// power, cadence; "---" where a point has none). Selecting rows marks the
// line's points. A line's property page owns the window, hands it its line
// and relays the object manager's reports about the line's points.

#include "ui_GUI_PathPointEdit.h"

#include <QString>
#include <QWidget>

#include <array>

class Path;
class PathPoint;
class QCloseEvent;
class QTableWidgetItem;

class WinPathPointEdit : public QWidget, public Ui_PathPointEdit {
    Q_OBJECT
public:
    // The columns a table can have, in their order.
    enum Column { kX, kY, kHeight, kTime, kInclination, kSpeed, kPulse, kWatt, kRPM, kColumnKinds };

    explicit WinPathPointEdit(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Makes the line the current one and builds the table, unless it is the
    // current one already and force is false. Null drops the current line
    // and leaves the table as it is.
    void setPath(Path* line, bool force = false);
    Path* path() const { return path_; }
    // Coordinate cells editable, or only selectable while the line is locked.
    void updateEditable();
    // The table column of a kind, -1 while it is not shown.
    int column(Column kind) const { return columns_[kind]; }

    // Rewrites a row from its point (a row is added when the table is short).
    void refreshRow(int row);
    // Rewrites every row; the table then has as many rows as the line has
    // points.
    void refreshAllRows();
    // Selects the row's cells when its point is marked, else deselects them.
    void syncRowSelection(int row);

    // The placeholder of a point without the value.
    static QString missingText() { return QStringLiteral("---"); }

public slots:
    // A point of the current line changed (-1: many points).
    void slotUpdatePath(int index);
    // The display coordinate system may have changed.
    void slotOptionsChanged();
    void slotItemChanged(QTableWidgetItem* item);
    void slotSelectionChanged();
    void slotDeletingPath(Path* line);

signals:
    void sigWidgetClosed();
    // The line's look changed (an edit or marked points).
    void sigUpdateView();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildTable();
    // Widens the shown window to show every column of the table (the
    // form's width takes the two coordinates only), within the screen; it
    // never narrows it. Runs after each build and when the window shows.
    void fitWidthToColumns();
    void writeCoordinates(int row, const PathPoint& point, bool created);
    QString valueText(int kind, const PathPoint& point) const;
    Qt::ItemFlags coordinateFlags() const;
    void syncAllSelections();

    Path* path_ = nullptr;
    std::array<int, kColumnKinds> columns_;
    int columnCount_ = 0;
    // One per value column (height .. cadence): shown for the current line.
    std::array<bool, kColumnKinds - kHeight> present_{};
    bool filling_ = false;
    bool selecting_ = false;
};
