#pragma once
// The folder pane of the map export dialog: a directory browser over the
// PC's folders or the Windows CE device's folders, and the target path field
// that a chosen folder fills in (or the user types, for the PC's folders). With the tree hidden the dialog fixes the
// target path itself.
//
//   trees->setMode(WinMobileExportDirectoryTrees::PcFolders);   // 5
//   trees->setTargetPath("/media/stick/Maps");
//
// GUI thread only.

#include <QString>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QtDirectoryBrowser;
class QtDirectoryBrowserItem;

class Ui_GUI_MobileExportDirectoryTrees {
public:
    QVBoxLayout* vboxLayout = nullptr;
    QGroupBox* groupBox = nullptr;
    QVBoxLayout* groupLayout = nullptr;
    QtDirectoryBrowser* directoryBrowser = nullptr;
    QLabel* targetPathLabel = nullptr;
    QLineEdit* targetPathLineEdit = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

class WinMobileExportDirectoryTrees : public QWidget, public Ui_GUI_MobileExportDirectoryTrees {
    Q_OBJECT
public:
    // Mode flags; PcFolders and DeviceFolders are the values the dialog uses.
    enum {
        Pc = 0x1,
        Device = 0x2,
        FoldersOnly = 0x4,
        Alternative = 0x8,
        NoTree = 0x10,
        PcFolders = Pc | FoldersOnly,
        DeviceFolders = Device | FoldersOnly
    };

    explicit WinMobileExportDirectoryTrees(QWidget* parent = nullptr);

    void setMode(int flags);
    int mode() const { return mode_; }
    // The root folder of the device tree, without a trailing separator.
    void setDeviceRoot(const QString& root);
    QString deviceRoot() const { return deviceRoot_; }
    // The path field shows a PC folder with the platform's separators and
    // takes a typed one; targetPath gives it back with "/" (device paths as
    // they stand).
    void setTargetPath(const QString& path);
    QString targetPath() const;
    // True while the tree shows the PC's folders: the path can be typed.
    bool typesPcFolder() const;
    void clearStartPaths();
    void refresh();

public slots:
    void slotSetPathLabel(QtDirectoryBrowserItem* item);

private:
    int mode_ = 0;
    QString deviceRoot_;
};
