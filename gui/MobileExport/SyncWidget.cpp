/*
 * Copies single files between the PC and a mobile device, with one directory browser for each
 * side. Both arrow buttons end in copy(), which takes the selected row of each browser, works out
 * the destination path and runs the transfer under a progress dialog. An empty destination is the
 * sign that the selection does not allow a copy. Events are handled while a transfer runs, so
 * copy() keeps the buttons off meanwhile and checks the target row again before it refreshes it.
 */
#include "gui/MobileExport/SyncWidget.h"

#include "MobileDeviceExport/RapiHelper.h"
#include "app/Prompt.h"
#include "gui/MobileExport/DirectoryBrowser.h"
#include "gui/MobileExport/DirectoryBrowserItems.h"

#include "ui_SyncWidget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QProgressDialog>

namespace {

// Passes the transfer's progress to the dialog and the dialog's cancel state back. It does not own
// the dialog, which must outlive it.
class DialogProgress : public RapiProgress {
public:
    explicit DialogProgress(QProgressDialog* dialog) : dialog_(dialog) {}
    void setProgress(int percent) override { dialog_->setValue(percent); }
    bool wasCanceled() const override { return dialog_->wasCanceled(); }

private:
    QProgressDialog* dialog_;
};

// The folder row a copy goes into: the row itself when it is one of the
// folder kinds, else its parent when that is.
const QtDirectoryBrowserItem* folderRow(const QtDirectoryBrowserItem* row, int rootType, int folderType) {
    // Looks one level up at most, so a selected file stands for the folder it lies in. The two
    // types are parameters because the PC and the device have different kinds of rows.
    if (!row) return nullptr;
    if (row->itemType() == rootType || row->itemType() == folderType) return row;
    const QtDirectoryBrowserItem* parent = row->parentItem();
    if (parent && (parent->itemType() == rootType || parent->itemType() == folderType)) return parent;
    return nullptr;
}

}  // namespace

SyncWidget::SyncWidget(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui_(std::make_unique<Ui::SyncWidget>()) {
    ui_->setupUi(this);
    pc_ = new QtDirectoryBrowser(this);
    pc_->setDragDropEnabled(false);
    for (int id : {1, 2, 4, 8}) pc_->setColumnHidden(id, false);

    device_ = new QtDirectoryBrowser(QStringList(), this);
    device_->addMobileDeviceItem();
    device_->setDisplaySymlinkTargetsEnabled(false);
    device_->setDragDropEnabled(false);
    for (int id : {1, 2, 4, 8}) device_->setColumnHidden(id, false);

    // The item from the form moves to index 1, between the browsers; the stretches 13, 1 and 13
    // give both browsers equal room and the middle little.
    ui_->mainLayout->insertWidget(0, pc_, 13);
    ui_->mainLayout->setStretch(1, 1);
    ui_->mainLayout->addWidget(device_, 13);

    connect(ui_->btLeftToRight, &QPushButton::clicked, this, &SyncWidget::btLeftToRightClicked);
    connect(ui_->btRightToLeft, &QPushButton::clicked, this, &SyncWidget::btRightToLeftClicked);
    connect(ui_->btRefresh, &QPushButton::clicked, this, &SyncWidget::btRefresh);
    setMinimumSize(400, 300);
    resize(640, 480);
}

SyncWidget::~SyncWidget() = default;

QPushButton* SyncWidget::leftToRightButton() const { return ui_->btLeftToRight; }
QPushButton* SyncWidget::rightToLeftButton() const { return ui_->btRightToLeft; }
QPushButton* SyncWidget::refreshButton() const { return ui_->btRefresh; }

bool SyncWidget::openDevice() {
    if (!RapiHelper::instance().isDeviceConnected()) {
        Prompt::warning(this, tr("Fehler"),
                        tr("Es konnte keine Verbindung zum mobilen Gerät hergestellt werden."));
        return false;
    }
    show();
    return true;
}

QString SyncWidget::deviceDestination(const QtDirectoryBrowserItem* source,
                                      const QtDirectoryBrowserItem* target) {
    // Only a plain file on the PC can be sent; for a folder or a drive the result is empty and
    // copy() does nothing.
    if (!source || source->itemType() != QtDirectoryBrowserItem::FileItem) return QString();
    const QtDirectoryBrowserItem* folder =
        folderRow(target, QtDirectoryBrowserItem::RapiDeviceItem, QtDirectoryBrowserItem::RapiDirectoryItem);
    if (!folder) return QString();
    return QtDirectoryBrowser::joinDevicePath(folder->path(), QFileInfo(source->path()).fileName());
}

QString SyncWidget::pcDestination(const QtDirectoryBrowserItem* source,
                                  const QtDirectoryBrowserItem* target) {
    if (!source || source->itemType() != QtDirectoryBrowserItem::RapiFileItem) return QString();
    const QtDirectoryBrowserItem* folder =
        folderRow(target, QtDirectoryBrowserItem::DriveItem, QtDirectoryBrowserItem::DirectoryItem);
    if (!folder) return QString();
    // The part after the last backslash: "\Tracks\a.gpx" gives "a.gpx". The name cannot contain a
    // backslash after this, so the check below has just the slash to look for.
    const QString name = source->path().section(QLatin1Char('\\'), -1);
    // A name from the device that would leave the chosen folder is refused.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')))
        return QString();
    QString base = folder->path();
    // A drive's path may already end in a slash, as "C:/" does, while "C:/Maps" needs one added.
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    return base + name;
}

void SyncWidget::setButtonsEnabled(bool on) {
    ui_->btLeftToRight->setEnabled(on);
    ui_->btRightToLeft->setEnabled(on);
    ui_->btRefresh->setEnabled(on);
}

void SyncWidget::copy(bool toDevice) {
    // The selection may only start a transfer when no other is running.
    if (QtDirectoryBrowser::copyRunning()) return;
    QtDirectoryBrowser* from = toDevice ? pc_ : device_;
    QtDirectoryBrowser* to = toDevice ? device_ : pc_;
    QtDirectoryBrowserItem* source = from->selectedBrowserItem();
    QtDirectoryBrowserItem* target = to->selectedBrowserItem();
    if (!source || !target) return;
    const QString destination = toDevice ? deviceDestination(source, target) : pcDestination(source, target);
    if (destination.isEmpty()) return;
    const int root = toDevice ? QtDirectoryBrowserItem::RapiDeviceItem : QtDirectoryBrowserItem::DriveItem;
    const int folderType =
        toDevice ? QtDirectoryBrowserItem::RapiDirectoryItem : QtDirectoryBrowserItem::DirectoryItem;
    // The same search that the destination was built with, so the row is the same one and cannot
    // be null here. Its pointer may go stale during the copy, which is why it is looked up in
    // allItems() before it is used again.
    auto* folder = const_cast<QtDirectoryBrowserItem*>(folderRow(target, root, folderType));
    // The path is held as a string of its own, because the source row may disappear while events
    // run.
    const QString src = source->path();

    // Lives to the end of the method, so it still covers the refresh of the folder.
    QtDirectoryBrowser::CopyScope scope;
    setButtonsEnabled(false);
    {
        // The block closes the progress dialog before the buttons come back on. The adapter is
        // declared after the dialog it points to and so goes first.
        QProgressDialog progress(tr("Kopiere %1 nach %2").arg(src, destination), tr("Kopieren abbrechen"), 0,
                                 100, this);
        DialogProgress adapter(&progress);
        if (toDevice)
            RapiHelper::instance().copyToDevice(src, destination, &adapter, false, true);
        else
            RapiHelper::instance().copyFromDevice(src, destination, &adapter, false, true);
    }
    setButtonsEnabled(true);
    // Events ran during the copy: the folder row is refreshed only when it
    // is still in its tree.
    if (to->allItems().contains(folder)) folder->refresh();
}

// The left browser is the PC, the right one the device.
void SyncWidget::btLeftToRightClicked() { copy(true); }
void SyncWidget::btRightToLeftClicked() { copy(false); }

void SyncWidget::btRefresh() {
    // Override cursors are stacked by Qt, so each one set needs its own restore; a return added in
    // between would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    pc_->triggerFilesystemUpdate();
    device_->triggerFilesystemUpdate();
    QApplication::restoreOverrideCursor();
}

void SyncWidget::closeEvent(QCloseEvent* event) { event->accept(); }
