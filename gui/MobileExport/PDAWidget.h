#pragma once
// The track import dialog: a directory browser over the device's track
// folder (remote API) or over track folders of removable drives; a
// double-clicked GPX file is passed on with sigFileSelected.

#include <QDialog>
#include <QStringList>

#include <memory>

class QtDirectoryBrowser;
class QtDirectoryBrowserItem;
namespace Ui {
class PDAWidget;
}

class PDAWidget : public QDialog {
    Q_OBJECT
public:
    enum TransferMode { RapiTransfer = 0, DriveTransfer = 1 };
    Q_ENUM(TransferMode)

    // The device's track folder, and the one used when the device lacks it.
    static const char* const DefaultTrackFolder;
    static const char* const AppTrackFolder;

    PDAWidget(QWidget* parent, Qt::WindowFlags flags = {}, const QStringList* devicePaths = nullptr);
    ~PDAWidget() override;

    void setDeviceMode(TransferMode mode) { mode_ = mode; }
    TransferMode deviceMode() const { return mode_; }
    void setStartPaths(const QStringList& paths);
    // Shows the dialog (callers make it modal); false with a warning when it
    // needs a device and none is connected.
    bool openDevice();
    QtDirectoryBrowser* browser() const { return browser_; }

signals:
    // The path lives only while the signal is delivered.
    void sigFileSelected(QString* path, PDAWidget::TransferMode mode);

public slots:
    void btRefresh();
    void slotItemDoubleClicked(QtDirectoryBrowserItem* item);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::PDAWidget> ui_;
    QtDirectoryBrowser* browser_ = nullptr;
    TransferMode mode_ = RapiTransfer;
};
