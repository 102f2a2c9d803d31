#pragma once
// "Georeferenzieren von Bildern": geotags photos along one line. The user adds
// image files, computes their positions from the line's times, writes the
// positions into the files and makes picture points of them, linked to the
// line by new line points. The property pages of lines open it modally for
// their line:
//
//   PathMapperDialog dialog(mainWindow, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
//   dialog.setPath(line);
//   Prompt::exec(dialog);
//
// Every question goes through the prompt interface.

#include "photos/GeoImage.h"

#include <QDialog>
#include <QPointer>

#include "ui_PathMapperDialog.h"

class Path;
class QStandardItemModel;
class WinObject;

class PathMapperDialog : public QDialog, public Ui::PathMapperDialog {
    Q_OBJECT
public:
    explicit PathMapperDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~PathMapperDialog() override;

    void setPath(Path* line) { line_ = line; }
    Path* path() const { return line_; }
    // The object manager that takes the picture points (by default the main
    // window's).
    void setObjectManager(WinObject* objects) { objects_ = objects; }

    GeoImageList& images() { return images_; }
    int selectedImage() const { return selectedImage_; }
    bool positionsComputed() const { return positionsComputed_; }
    QStandardItemModel* imageModel() const { return imageModel_; }
    QStandardItemModel* tagModel() const { return tagModel_; }

public slots:
    void addFiles();
    void delFiles();
    void mapFiles();
    void saveFiles();
    void createPicPois();
    // Ends the dialog with result 0.
    void close();
    void picClicked(const QModelIndex& index);

private:
    void refreshTable();
    void showDetails(int row);
    WinObject* objectManager() const;

    QStandardItemModel* imageModel_;
    QStandardItemModel* tagModel_;
    GeoImageList images_;
    Path* line_ = nullptr;
    QString lastFolder_;
    int selectedImage_ = -1;
    bool positionsComputed_ = false;
    QPointer<WinObject> objects_;
};
