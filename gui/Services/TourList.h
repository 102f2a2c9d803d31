#pragma once
// The tours of the cloud account in the main window's cloud panel: one row
// per tour with its name, length, start and duration. Tours are dragged out
// into the object manager (as ids of CloudTourRegistry, meaningful only in
// this program), lines dropped in from the object manager are uploaded, and
// the context menu deletes or renames tours. Every call of the service
// blocks the GUI thread under the wait cursor.

#include "services/CloudTour.h"

#include <QAbstractItemModel>
#include <QPoint>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <vector>

class CloudConnection;
class Path;
class QMenu;
class QAction;

// The rows' display value: the line (a QObject pointer, so a meta type of
// its own), registered under the name "PathPointer".
using PathPointer = Path*;

// The rows: one line per tour, made from the tour when the model is built,
// each registered for dragging until the model goes.
class TourListModel : public QAbstractItemModel {
    Q_OBJECT

public:
    TourListModel(const QList<CloudTour>& tours, CloudConnection& connection, QObject* parent = nullptr);
    ~TourListModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The edit role renames the tour and uploads it.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    Path* path(int row) const;
    // The drag id of a row (CloudTourRegistry).
    quint64 dragId(int row) const;

private:
    std::vector<Path*> paths_;
    std::vector<quint64> ids_;
    CloudConnection& connection_;
};

class TourListDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // The texts of a row: "Länge: ..." always; the start and "Dauer: ..."
    // only when the first and last point carry times (empty otherwise).
    static QString lengthText(double metres);
    static QString startText(const Path& path);
    static QString durationText(const Path& path);
};

class TourList : public QTreeView {
    Q_OBJECT

public:
    // Talks to `connection` (the process's one when null).
    explicit TourList(QWidget* parent = nullptr, CloudConnection* connection = nullptr);

    static CloudTour pathToCloudTour(Path& path) { return cloudtour::pathToCloudTour(path); }
    static Path* cloudTourToPath(const CloudTour& tour) { return cloudtour::cloudTourToPath(tour); }

    TourListModel* tourModel() const { return model_; }
    QMenu* contextMenu() const { return menu_; }
    QAction* renameAction() const { return renameAction_; }
    // The payload of a drag of these rows.
    QMimeData* dragData(const QModelIndexList& rows) const;
    // Whether a drag from `source` may be dropped here: only one from the
    // object manager's tree of this program.
    bool acceptsSource(const QObject* source) const;
    // The drop's work: the lines selected in the project uploaded in one
    // call, their cloud ids set to the guids the service gave, the list
    // reloaded.
    void uploadSelectedLines();

public slots:
    void reloadTours();
    void showContextMenu(const QPoint& position);
    void deleteTour();
    void renameTour();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Enables "Umbenennen" by the selection; the menu as shown at a position.
    void prepareMenu();

    CloudConnection& connection() const;
    CloudConnection* connection_;
    TourListModel* model_ = nullptr;
    QPoint pressPosition_;
    QMenu* menu_;
    QAction* deleteAction_;
    QAction* renameAction_;
};
