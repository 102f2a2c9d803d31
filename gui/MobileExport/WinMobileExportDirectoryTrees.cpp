#include "gui/MobileExport/WinMobileExportDirectoryTrees.h"

#include "gui/MobileExport/DirectoryBrowser.h"
#include "gui/MobileExport/DirectoryBrowserItems.h"

#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

void Ui_GUI_MobileExportDirectoryTrees::setupUi(QWidget* form) {
    if (form->objectName().isEmpty()) form->setObjectName(QStringLiteral("GUI_MobileExportDirectoryTrees"));
    vboxLayout = new QVBoxLayout(form);
    vboxLayout->setContentsMargins(0, 0, 0, 0);
    groupBox = new QGroupBox(form);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupLayout = new QVBoxLayout(groupBox);
    directoryBrowser = new QtDirectoryBrowser(QStringList(), groupBox, "directoryBrowser");
    directoryBrowser->setObjectName(QStringLiteral("directoryBrowser"));
    groupLayout->addWidget(directoryBrowser);
    targetPathLabel = new QLabel(groupBox);
    targetPathLabel->setObjectName(QStringLiteral("targetPathLabel"));
    groupLayout->addWidget(targetPathLabel);
    targetPathLineEdit = new QLineEdit(groupBox);
    targetPathLineEdit->setObjectName(QStringLiteral("targetPathLineEdit"));
    // Typeable for the PC's folders only (setMode): the device's folders and
    // a folder the dialog fixes itself are not the user's to change.
    targetPathLineEdit->setReadOnly(true);
    groupLayout->addWidget(targetPathLineEdit);
    vboxLayout->addWidget(groupBox);
    retranslateUi(form);
}

void Ui_GUI_MobileExportDirectoryTrees::retranslateUi(QWidget*) {
    groupBox->setTitle(QCoreApplication::translate("GUI_MobileExportDirectoryTrees", "Zielverzeichnis"));
    targetPathLabel->setText(QCoreApplication::translate("GUI_MobileExportDirectoryTrees", "Ihr Zielpfad:"));
}

WinMobileExportDirectoryTrees::WinMobileExportDirectoryTrees(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    connect(directoryBrowser, &QtDirectoryBrowser::itemClicked, this,
            &WinMobileExportDirectoryTrees::slotSetPathLabel);
    connect(directoryBrowser, &QtDirectoryBrowser::itemSelected, this,
            &WinMobileExportDirectoryTrees::slotSetPathLabel);
}

void WinMobileExportDirectoryTrees::setMode(int flags) {
    mode_ = flags;
    targetPathLineEdit->setReadOnly(!typesPcFolder());
    if (flags & NoTree) {
        directoryBrowser->hide();
        return;
    }
    targetPathLineEdit->clear();
    directoryBrowser->show();
    directoryBrowser->setDisplayDirectoriesOnly(flags & FoldersOnly);
    if (flags & Pc) {
        directoryBrowser->showAllDrives();
    } else if (flags & Device) {
        directoryBrowser->clearItems();
        if (deviceRoot_.isEmpty())
            directoryBrowser->addMobileDeviceItem();
        else
            directoryBrowser->addDeviceItem(deviceRoot_);
    }
}

void WinMobileExportDirectoryTrees::setDeviceRoot(const QString& root) {
    deviceRoot_ = root;
    while (deviceRoot_.endsWith(QLatin1Char('/')) || deviceRoot_.endsWith(QLatin1Char('\\')))
        deviceRoot_.chop(1);
}

bool WinMobileExportDirectoryTrees::typesPcFolder() const { return (mode_ & Pc) && !(mode_ & NoTree); }

void WinMobileExportDirectoryTrees::setTargetPath(const QString& path) {
    targetPathLineEdit->setText(typesPcFolder() ? QDir::toNativeSeparators(path) : path);
}

QString WinMobileExportDirectoryTrees::targetPath() const {
    const QString text = targetPathLineEdit->text().trimmed();
    return typesPcFolder() ? QDir::fromNativeSeparators(text) : text;
}

void WinMobileExportDirectoryTrees::clearStartPaths() { directoryBrowser->clearItems(); }

void WinMobileExportDirectoryTrees::refresh() {
    if (directoryBrowser) directoryBrowser->triggerFilesystemUpdate();
}

void WinMobileExportDirectoryTrees::slotSetPathLabel(QtDirectoryBrowserItem* item) {
    if (item) setTargetPath(item->path());
}
