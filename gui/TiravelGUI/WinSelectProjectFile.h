#pragma once
// The dialog "Projekt auswählen": a tree of the prepared tour projects
// ("*.vxt" below "Projekte/Touren") of the program's installation and of
// every installed data folder, with a preview of the HTML page a project
// links to; "Öffnen" or a double click loads the project through the main
// window. The main window makes one and refills it on every run.

#include <QDialog>
#include <QTreeWidgetItem>
#include <QWidget>

#include <memory>

#include "ui_WinSelectProjectFile.h"

class QTextDocument;

// An item of the project tree: a project file or a folder.
class TreeWidgetItemProject : public QTreeWidgetItem {
public:
    explicit TreeWidgetItemProject(QTreeWidget* tree) : QTreeWidgetItem(tree) {}
    explicit TreeWidgetItemProject(QTreeWidgetItem* parent) : QTreeWidgetItem(parent) {}

    void setPath(const QString& path) { path_ = path; }
    const QString& path() const { return path_; }
    // The installation or data folder whose tree the item belongs to.
    void setBaseFolder(const QString& folder) { baseFolder_ = folder; }
    const QString& baseFolder() const { return baseFolder_; }
    // A folder's icon (open or closed), and the item expanded or not.
    void updateIcon(bool expanded);

private:
    QString path_;
    QString baseFolder_;
};

// The preview of a project's page.
class ProjectBrowser : public QWidget {
    Q_OBJECT
public:
    explicit ProjectBrowser(QWidget* parent = nullptr);
    ~ProjectBrowser() override;
    // Shows the page (relative pages below the base folder); false, and an
    // empty page, when it cannot be read.
    bool loadPage(const QString& baseFolder, const QString& page);
    QTextDocument* document() const { return document_.get(); }
    const QString& pagePath() const { return pagePath_; }

    // Pages larger than this are not shown.
    static constexpr qint64 kMaxPageBytes = 4 << 20;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<QTextDocument> document_;
    QString pagePath_;
    QString baseFolder_;
};

class WinSelectProjectFile : public QDialog, public Ui::GUI_SelectProjectFile {
    Q_OBJECT
public:
    explicit WinSelectProjectFile(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Refills the tree from the disk and runs the dialog modally (through
    // Prompt::exec); the dialog's result.
    int browseProjects();
    // The tree without running the dialog.
    void fillTree();
    // Adds the folders and project files below `relativePath` (below
    // `baseFolder` unless absolute) under `parent` (the top level when null).
    void populateTree(TreeWidgetItemProject* parent, const QString& relativePath, const QString& baseFolder);
    ProjectBrowser* browser() const { return browser_; }

    // Project files larger than this are not searched for their page link.
    static constexpr qint64 kMaxProjectBytes = 64 << 20;

public slots:
    void slotItemSelectionChanged();
    void slotOpen();

private:
    ProjectBrowser* browser_ = nullptr;
};
