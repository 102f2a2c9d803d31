/*
 * Each refresh empties the dialog and reads the bookmarks anew, taking ownership of the objects
 * the database hands out. List rows and bookmarks_ are filled in the same order, so the current
 * row number is also the index of its bookmark. Deleting goes through the database and then
 * refreshes; selecting passes the bookmark out by signal and hides the dialog.
 */
#include "gui/KorvanGUI/WinEditBookmarks.h"

#include "app/UserDatabase.h"

#include <QIcon>

WinEditBookmarks::WinEditBookmarks(std::function<UserDatabase*()> database, QWidget* parent,
                                   Qt::WindowFlags flags)
    : QDialog(parent, flags), database_(std::move(database)) {
    setupUi(this);
    connect(buttonDel, &QPushButton::clicked, this, &WinEditBookmarks::slotDelete);
    connect(buttonClose, &QPushButton::clicked, this, &WinEditBookmarks::slotClose);
    connect(buttonSelect, &QPushButton::clicked, this, &WinEditBookmarks::slotSelect);
    connect(listWidget, &QListWidget::itemSelectionChanged, this, &WinEditBookmarks::updateList);
    updateList();
}

// Defined here, where Bookmark is a complete type, as the vector of unique_ptr needs for its
// deletes.
WinEditBookmarks::~WinEditBookmarks() = default;

void WinEditBookmarks::refresh() {
    show();
    listWidget->clear();
    bookmarks_.clear();
    if (UserDatabase* db = database_ ? database_() : nullptr)
        for (Bookmark* b : db->getBookmarks()) bookmarks_.emplace_back(b);
    const QString icons = QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/");
    for (const auto& b : bookmarks_)
        new QListWidgetItem(
            QIcon(icons + (b->getTarget() == Bookmark::Map2D ? QStringLiteral("2D_modus 32.png")
                                                             : QStringLiteral("3D_modus_32.png"))),
            b->getName(), listWidget);
    if (listWidget->count() > 0) listWidget->setCurrentRow(0);
    updateList();
}

void WinEditBookmarks::updateList() {
    const bool selected = !listWidget->selectedItems().isEmpty();
    buttonDel->setEnabled(selected);
    buttonSelect->setEnabled(selected);
}

Bookmark* WinEditBookmarks::currentBookmark() const {
    const int row = listWidget->currentRow();
    // currentRow() is -1 when the list has no current row.
    if (row < 0 || row >= int(bookmarks_.size())) return nullptr;
    return bookmarks_[size_t(row)].get();
}

void WinEditBookmarks::slotDelete() {
    Bookmark* b = currentBookmark();
    if (!b) return;
    // The database must be told before refresh(), which destroys b with the rest of bookmarks_.
    if (UserDatabase* db = database_ ? database_() : nullptr) db->deleteBookmark(b);
    refresh();
}

void WinEditBookmarks::slotClose() { hide(); }

void WinEditBookmarks::slotSelect() {
    if (Bookmark* b = currentBookmark()) emit sigLookAt(b);
    hide();
}
