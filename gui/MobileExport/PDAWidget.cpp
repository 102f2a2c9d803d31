/*
 * Lets the user pick a GPX track in a directory browser and reports the choice with a signal. The
 * constructor decides which folders the browser shows, openDevice() checks the connection before
 * showing the dialog, and a double click leads to slotItemDoubleClicked(), which filters the rows.
 * The transfer mode steers both the connection check and the filter, so it has to be set before
 * openDevice().
 */
#include "gui/MobileExport/PDAWidget.h"

#include "MobileDeviceExport/RapiHelper.h"
#include "app/Prompt.h"
#include "gui/MobileExport/DirectoryBrowser.h"
#include "gui/MobileExport/DirectoryBrowserItems.h"

#include "ui_PDAWidget.h"

#include <QCloseEvent>

const char* const PDAWidget::DefaultTrackFolder = "\\Storage Card\\RoamlyPND\\Tracks";
const char* const PDAWidget::AppTrackFolder = "\\Storage Card\\App\\RoamlyPND\\Tracks";

PDAWidget::PDAWidget(QWidget* parent, Qt::WindowFlags flags, const QStringList* devicePaths)
    : QDialog(parent, flags), ui_(std::make_unique<Ui::PDAWidget>()) {
    ui_->setupUi(this);
    RapiHelper& rapi = RapiHelper::instance();
    QString folder;
    if (!devicePaths) {
        folder = QString::fromLatin1(DefaultTrackFolder);
        if (!rapi.fileExistsOnDevice(folder)) folder = QString::fromLatin1(AppTrackFolder);
    }
    browser_ = new QtDirectoryBrowser(QStringList(), this);
    if (devicePaths) {
        // Paths that do not exist are left out, so the browser may end up with no folder.
        for (const QString& path : *devicePaths)
            if (rapi.fileExistsOnDevice(path)) browser_->addDeviceItem(path);
    } else {
        browser_->addDeviceItem(folder);
    }
    browser_->setDisplaySymlinkTargetsEnabled(false);
    browser_->setDragDropEnabled(false);
    browser_->setCopyPasteEnabled(false);
    for (int id : {1, 2, 4, 8}) browser_->setColumnHidden(id, false);
    connect(browser_, &QtDirectoryBrowser::itemDoubleClicked, this, &PDAWidget::slotItemDoubleClicked);
    ui_->layout->addWidget(browser_);
    // Also the mode when devicePaths are given; for drives the caller sets DriveTransfer with
    // setDeviceMode().
    mode_ = RapiTransfer;
    setMinimumSize(400, 300);
    resize(350, 480);
}

PDAWidget::~PDAWidget() = default;

void PDAWidget::setStartPaths(const QStringList& paths) { browser_->setStartPaths(paths); }

bool PDAWidget::openDevice() {
    if (mode_ == RapiTransfer && !RapiHelper::instance().isDeviceConnected()) {
        Prompt::warning(this, tr("Fehler"),
                        tr("Es konnte keine Verbindung zum mobilen Gerät hergestellt werden."));
        return false;
    }
    show();
    return true;
}

void PDAWidget::btRefresh() { browser_->triggerFilesystemUpdate(); }

void PDAWidget::slotItemDoubleClicked(QtDirectoryBrowserItem* item) {
    if (!item) return;
    // In drive mode rows of every type go on to the check of the ending.
    if (mode_ == RapiTransfer && item->itemType() != QtDirectoryBrowserItem::RapiFileItem) return;
    QString path = item->path();
    // Upper case on both sides, so "tour.gpx" and "TOUR.GPX" both match.
    if (path.right(4).toUpper() == QLatin1String(".GPX")) emit sigFileSelected(&path, mode_);
}

void PDAWidget::closeEvent(QCloseEvent* event) { event->accept(); }
