/*
 * Keeps a table and the points of one line in step in both directions. A report about the line
 * rewrites rows from its points and then selects the marked ones; a typed cell or a changed
 * selection goes back into the line. The two directions would trigger each other, so filling_ is
 * held while the table is written and selecting_ while the selection is turned into marks.
 * columns_ maps a kind of value to its table column and is set up by buildTable, which has to run
 * before rows are refreshed.
 */
#include "gui/ObjectManager/WinPathPointEdit.h"

#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathPoint.h"
#include "coords/CoordManager.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QItemSelection>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QTableWidgetItem>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The value columns in their order (WinPathPointEdit::kHeight .. kRPM). The
// time has no number getter: it is shown as PathPoint::timeText.
struct ValueColumn {
    const char* header;
    // Decides whether the column exists at all: one point with the value is enough.
    bool (Path::*anyPoint)() const;
    // Has to be asked before value is read for a point. Both pointers are null in the time row, so
    // they must not be called there.
    bool (PathPoint::*has)() const;
    double (PathPoint::*value)() const;
};

const ValueColumn kValueColumns[] = {
    {QT_TRANSLATE_NOOP("WinPathPointEdit", "Höhe"), &Path::anyPointHasHeight, &PathPoint::hasHeight,
     &PathPoint::height},
    {QT_TRANSLATE_NOOP("WinPathPointEdit", "Zeit"), &Path::anyPointHasTime, nullptr, nullptr},
    {QT_TRANSLATE_NOOP("WinPathPointEdit", "Steigung"), &Path::anyPointHasInclination,
     &PathPoint::hasInclination, &PathPoint::inclination},
    {QT_TRANSLATE_NOOP("WinPathPointEdit", "Geschwindigkeit"), &Path::anyPointHasSpeed, &PathPoint::hasSpeed,
     &PathPoint::speed},
    {QT_TRANSLATE_NOOP("WinPathPointEdit", "Puls"), &Path::anyPointHasPulse, &PathPoint::hasPulse,
     &PathPoint::pulse},
    {QT_TRANSLATE_NOOP("WinPathPointEdit", "Leistung"), &Path::anyPointHasWatt, &PathPoint::hasWatt,
     &PathPoint::watt},
    {QT_TRANSLATE_NOOP("WinPathPointEdit", "Trittfrequenz"), &Path::anyPointHasRPM, &PathPoint::hasRPM,
     &PathPoint::rpm},
};
// The table is indexed with kind - kHeight, so it needs one row per kind from kHeight on, in enum
// order: 9 kinds less the 2 coordinates make 7 rows. A new kind without a row stops the build
// here; a wrong order does not.
static_assert(std::size(kValueColumns) == WinPathPointEdit::kColumnKinds - WinPathPointEdit::kHeight);

// Six significant digits: 1234.567 is shown as 1234.57.
QString numberText(double v) { return QString::number(v, 'g', 6); }

// Sets a flag for the length of a scope and puts back what it was.
class FlagScope {
public:
    // The earlier value is kept rather than assumed false, so an inner scope that ends leaves the
    // flag set for an outer one that is still running.
    explicit FlagScope(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = before_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool before_;
};

}  // namespace

WinPathPointEdit::WinPathPointEdit(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    setupUi(this);
    // -1 matches no real table column, so comparisons with columns_ fail for every kind that is
    // not shown.
    columns_.fill(-1);
    connect(tableWidget, &QTableWidget::itemChanged, this, &WinPathPointEdit::slotItemChanged);
    connect(tableWidget, &QTableWidget::itemSelectionChanged, this, &WinPathPointEdit::slotSelectionChanged);
}

void WinPathPointEdit::setPath(Path* line, bool force) {
    if (!line) {
        path_ = nullptr;
        return;
    }
    if (line == path_ && !force) return;
    path_ = line;
    buildTable();
}

Qt::ItemFlags WinPathPointEdit::coordinateFlags() const {
    if (path_ && path_->isLocked()) return Qt::ItemIsSelectable;
    return Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

QString WinPathPointEdit::valueText(int kind, const PathPoint& point) const {
    // The time is handled before the lookup because its table row has null getters; calling them
    // would be undefined behaviour.
    if (kind == kTime) return point.getDateTime().isValid() ? point.timeText() : missingText();
    const ValueColumn& c = kValueColumns[kind - kHeight];
    return (point.*c.has)() ? numberText((point.*c.value)()) : missingText();
}

void WinPathPointEdit::buildTable() {
    columns_.fill(-1);
    columns_[kX] = 0;
    columns_[kY] = 1;
    columnCount_ = 2;
    QStringList headers{CoordManager::instance()->labelX(), CoordManager::instance()->labelY()};
    for (int k = kHeight; k < kColumnKinds; ++k) {
        const ValueColumn& c = kValueColumns[k - kHeight];
        present_[k - kHeight] = (path_->*c.anyPoint)();
        if (!present_[k - kHeight]) continue;
        // Shown kinds are numbered without gaps after the coordinates. For a line with only height
        // and pulse, kHeight gets 2, kPulse gets 3, the other value kinds stay -1 and columnCount_
        // ends at 4.
        columns_[k] = columnCount_++;
        headers << QCoreApplication::translate("WinPathPointEdit", c.header);
    }

    // The flag is set before the table is cleared: clearing drops the
    // selection, which must not clear the line's marks.
    FlagScope filling(filling_);
    tableWidget->clear();
    tableWidget->setColumnCount(columnCount_);
    tableWidget->setHorizontalHeaderLabels(headers);
    const int n = path_->pointCount();
    tableWidget->setRowCount(n);

    const bool locked = path_->isLocked();
    QString x, y;
    for (int i = 0; i < n; ++i) {
        const PathPoint& point = *path_->point(i);
        CoordManager::instance()->formatCoordinates(point.longitude(), point.latitude(), x, y, false);
        auto* cellX = new QTableWidgetItem(x);
        auto* cellY = new QTableWidgetItem(y);
        if (locked) {
            cellX->setFlags(Qt::ItemIsSelectable);
            cellY->setFlags(Qt::ItemIsSelectable);
        }
        tableWidget->setItem(i, columns_[kX], cellX);
        tableWidget->setItem(i, columns_[kY], cellY);
        for (int k = kHeight; k < kColumnKinds; ++k) {
            if (columns_[k] < 0) continue;
            auto* cell = new QTableWidgetItem(valueText(k, point));
            cell->setFlags(Qt::ItemIsSelectable);
            tableWidget->setItem(i, columns_[k], cell);
        }
    }
    fitWidthToColumns();
}

void WinPathPointEdit::fitWidthToColumns() {
    tableWidget->resizeColumnsToContents();
    // The table's own sizes are settled only once it is shown.
    if (!isVisible()) return;
    // The part of the columns that does not fit is added to the window width. With 700 pixels of
    // columns, a viewport of 500 and a window of 560, the window grows to 760, or to the screen
    // width if that is less. The calls end once nothing is missing or the screen limit leaves no
    // growth.
    const int missing = tableWidget->horizontalHeader()->length() - tableWidget->viewport()->width();
    if (missing <= 0) return;
    int wanted = width() + missing;
    if (const QScreen* s = screen()) wanted = std::min(wanted, s->availableGeometry().width());
    if (wanted <= width()) return;
    resize(wanted, height());
    // The headers settle their own widths once shown: again until it fits.
    QTimer::singleShot(0, this, &WinPathPointEdit::fitWidthToColumns);
}

void WinPathPointEdit::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Queued rather than called directly, so that it runs from the event loop after this show
    // event has been handled.
    QTimer::singleShot(0, this, &WinPathPointEdit::fitWidthToColumns);
}

void WinPathPointEdit::updateEditable() {
    if (!path_) return;
    // Changing the flags of a cell also raises itemChanged, which would otherwise be taken for a
    // typed value.
    FlagScope filling(filling_);
    const Qt::ItemFlags flags = coordinateFlags();
    for (int i = 0; i < tableWidget->rowCount(); ++i)
        for (int c : {columns_[kX], columns_[kY]})
            if (QTableWidgetItem* cell = tableWidget->item(i, c)) cell->setFlags(flags);
}

// Rewrites the text in place and creates only the cells that are missing. It does not set filling_
// itself; the callers in this class hold the flag, so that setText does not come back as an edit
// through slotItemChanged.
void WinPathPointEdit::refreshRow(int row) {
    if (!path_) return;
    const PathPoint* point = path_->point(row);
    if (!point) return;
    // A report of a point beyond the table's end: the rows before it first,
    // so that rows are only ever added at the end.
    for (int r = tableWidget->rowCount(); r < row; ++r) refreshRow(r);
    if (row >= tableWidget->rowCount()) tableWidget->insertRow(row);

    QString text[2];
    CoordManager::instance()->formatCoordinates(point->longitude(), point->latitude(), text[0], text[1],
                                                false);
    const Qt::ItemFlags flags = coordinateFlags();
    for (int k : {kX, kY}) {
        QTableWidgetItem* cell = tableWidget->item(row, columns_[k]);
        // A freshly inserted row has no items, and item() returns null for its cells.
        if (!cell) {
            cell = new QTableWidgetItem;
            tableWidget->setItem(row, columns_[k], cell);
        }
        cell->setText(text[k]);
        cell->setFlags(flags);
    }
    for (int k = kHeight; k < kColumnKinds; ++k) {
        if (columns_[k] < 0) continue;
        QTableWidgetItem* cell = tableWidget->item(row, columns_[k]);
        if (!cell) {
            cell = new QTableWidgetItem;
            tableWidget->setItem(row, columns_[k], cell);
        }
        cell->setText(valueText(k, *point));
    }
}

void WinPathPointEdit::refreshAllRows() {
    if (!path_) return;
    FlagScope filling(filling_);
    const int n = path_->pointCount();
    for (int i = 0; i < n; ++i) refreshRow(i);
    // Surplus rows go after the rewrite: when a line shrinks from 10 points to 8, rows 0 to 7 are
    // rewritten and the last two are cut off. The selection follows last, when rows and points
    // match again. The set of columns stays as buildTable left it.
    if (tableWidget->rowCount() > n) tableWidget->setRowCount(n);
    syncAllSelections();
}

// The selection spans the whole row, from the first column to the last. A row whose point no
// longer exists is treated as unmarked.
void WinPathPointEdit::syncRowSelection(int row) {
    if (!path_ || row < 0 || row >= tableWidget->rowCount() || tableWidget->columnCount() == 0) return;
    const PathPoint* point = path_->point(row);
    QAbstractItemModel* model = tableWidget->model();
    const QItemSelection cells(model->index(row, 0), model->index(row, tableWidget->columnCount() - 1));
    tableWidget->selectionModel()->select(
        cells, point && point->isMarked() ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

// The same as syncRowSelection for every row, as one change of the selection
// (marked rows joined into runs).
void WinPathPointEdit::syncAllSelections() {
    if (!path_ || tableWidget->columnCount() == 0) return;
    QAbstractItemModel* model = tableWidget->model();
    const int last = tableWidget->columnCount() - 1;
    // Table and line can differ in length when only a single row was refreshed, so only rows that
    // have a point are looked at.
    const int rows = std::min(tableWidget->rowCount(), path_->pointCount());
    QItemSelection marked;
    for (int i = 0; i < rows; ++i) {
        if (!path_->point(i)->isMarked()) continue;
        // Finds the end of the run that starts at i. Marks on rows 1, 2 and 4 give two ranges, 1
        // to 2 and 4 to 4.
        int j = i;
        while (j + 1 < rows && path_->point(j + 1)->isMarked()) ++j;
        marked.select(model->index(i, 0), model->index(j, last));
        i = j;
    }
    // Replaces the whole selection, so with no marked point the table ends up with nothing
    // selected.
    tableWidget->selectionModel()->select(marked, QItemSelectionModel::ClearAndSelect);
}

void WinPathPointEdit::slotUpdatePath(int index) {
    // Reports that arrive while selecting_ is set come from the table's own selection being
    // written into the line, so the table already shows them.
    if (!path_ || selecting_) return;
    if (index < 0) {
        refreshAllRows();
        return;
    }
    FlagScope filling(filling_);
    refreshRow(index);
    syncAllSelections();
}

void WinPathPointEdit::slotOptionsChanged() { refreshAllRows(); }

void WinPathPointEdit::slotSelectionChanged() {
    if (filling_ || !path_) return;
    // Taken before the marks change, as the table's selection is the source for the new marks.
    const QList<QTableWidgetSelectionRange> ranges = tableWidget->selectedRanges();
    // The flag is set before the marks are cleared: the report of clearing
    // would otherwise re-synchronise the table from the unmarked line and
    // take the user's selection away.
    {
        FlagScope selecting(selecting_);
        path_->clearMarks();
        for (const QTableWidgetSelectionRange& range : ranges)
            for (int row = range.topRow(); row <= range.bottomRow(); ++row)
                if (row < path_->pointCount()) path_->setSelectedPoint(row, false);
    }
    emit sigUpdateView();
}

void WinPathPointEdit::slotItemChanged(QTableWidgetItem* item) {
    if (filling_ || !path_ || !item) return;
    const int row = item->row();
    const int col = item->column();
    const QString text = item->text();
    PathPoint* point = path_->point(row);
    if (!point) return;
    // Puts the row back to what the point holds, with filling_ set so that the rewrite does not
    // start another edit.
    auto restoreRow = [this, row] {
        FlagScope filling(filling_);
        refreshRow(row);
    };
    // A locked line takes no edit, also not through a cell that a refresh
    // made editable.
    if (path_->isLocked()) {
        restoreRow();
        return;
    }

    CoordManager* cm = CoordManager::instance();
    // Starts as the point's present position, so that an edit in a value column moves it nowhere.
    P2D target = point->get2DPosition();
    if (col == columns_[kX] || col == columns_[kY]) {
        // The parser needs both coordinates, so the one that was not typed is formatted afresh
        // from the point and only the edited one is replaced. Text that cannot be parsed ends
        // here, before an undo step is made.
        QString x, y;
        cm->formatCoordinates(point->longitude(), point->latitude(), x, y, false);
        (col == columns_[kX] ? x : y) = text;
        double lon = 0.0, lat = 0.0;
        if (!cm->parseCoordinates(x, y, lon, lat)) {
            restoreRow();
            return;
        }
        target = cm->convertGeoTo2D(lon, lat, true);
    }
    // Every accepted edit is a move of the point, of a value cell too (to
    // where it is): the step's snapshot of the line covers the value.
    path_->movePointUndoable(row, target.x, target.y);

    if (col == columns_[kHeight]) {
        bool ok = false;
        const float height = text.toFloat(&ok);
        // The finite test is needed because toFloat also accepts words such as "inf" and "nan" as
        // numbers.
        if (ok && std::isfinite(height)) point->setHeight(height);
    } else if (col == columns_[kTime]) {
        const QDateTime time = PathPoint::timeFromText(text, point->getDateTime());
        if (time.isValid()) point->setDateTime(time);
    }
    // The cells show what the point now holds (a value that was not read
    // comes back).
    restoreRow();
    emit sigUpdateView();
}

void WinPathPointEdit::slotDeletingPath(Path* line) {
    // Only the pointer is compared and dropped; the line itself is not touched. The rows stay
    // visible, but later edits and reports find no current line and return.
    if (line && line == path_) path_ = nullptr;
}

void WinPathPointEdit::closeEvent(QCloseEvent* event) {
    event->accept();
    emit sigWidgetClosed();
}
