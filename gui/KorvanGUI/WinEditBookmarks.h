#pragma once
// The bookmark editor: the current product's bookmarks as a list, with
// buttons to delete one and to jump to one. The list is read anew from the
// user database each time the editor is shown.

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

#include "ui_gui_EditBookmarks.h"

class Bookmark;
class UserDatabase;

class WinEditBookmarks : public QDialog, public Ui_gui_EditBookmarks {
    Q_OBJECT
public:
    // `database` answers the database to use at each refresh (it may change
    // with the product).
    WinEditBookmarks(std::function<UserDatabase*()> database, QWidget* parent = nullptr,
                     Qt::WindowFlags flags = {});
    ~WinEditBookmarks() override;

    // Shows the dialog and refills the list; row 0 becomes current.
    void refresh();
    const std::vector<std::unique_ptr<Bookmark>>& bookmarks() const { return bookmarks_; }

signals:
    // The user wants to see this bookmark (valid during the call only).
    void sigLookAt(Bookmark* bookmark);

public slots:
    void slotDelete();
    void slotClose();
    void slotSelect();
    void updateList();

private:
    Bookmark* currentBookmark() const;

    std::function<UserDatabase*()> database_;
    std::vector<std::unique_ptr<Bookmark>> bookmarks_;
};
