#pragma once
// Single-file copies between the PC and a Windows CE device: the PC's drives
// on the left, the device on the right, ">>", "<<" and "Aktualisieren"
// between them.

#include <QDialog>

#include <memory>

class QPushButton;
class QtDirectoryBrowser;
class QtDirectoryBrowserItem;
namespace Ui {
class SyncWidget;
}

class SyncWidget : public QDialog {
    Q_OBJECT
public:
    explicit SyncWidget(QWidget* parent, Qt::WindowFlags flags = {});
    ~SyncWidget() override;

    // Shows the dialog when a device is connected; else a warning and false.
    bool openDevice();

    QtDirectoryBrowser* pcPane() const { return pc_; }
    QtDirectoryBrowser* devicePane() const { return device_; }
    QPushButton* leftToRightButton() const;
    QPushButton* rightToLeftButton() const;
    QPushButton* refreshButton() const;

    // Where a copy of the source row goes below the destination row; empty
    // when the rows do not make a copy (wrong kinds, no folder).
    static QString deviceDestination(const QtDirectoryBrowserItem* source,
                                     const QtDirectoryBrowserItem* target);
    static QString pcDestination(const QtDirectoryBrowserItem* source, const QtDirectoryBrowserItem* target);

public slots:
    void btLeftToRightClicked();
    void btRightToLeftClicked();
    void btRefresh();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void copy(bool toDevice);
    void setButtonsEnabled(bool on);

    std::unique_ptr<Ui::SyncWidget> ui_;
    QtDirectoryBrowser* pc_ = nullptr;
    QtDirectoryBrowser* device_ = nullptr;
};
