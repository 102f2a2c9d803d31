#pragma once
// The search-as-you-type popup: a frameless list window under (or above) a
// line edit that shows the fast search answers of the place search, the
// typed part of each name in bold. The owner feeds it entries, places and
// shows it and reads the chosen entry; the popup sends no requests.
//
//   popup->setBottomUp(false);
//   popup->setSearchText(edit->text());
//   popup->clear();
//   popup->showPlaces(id, latin1Name, postcode);   // one per answer
//   popup->move(...); popup->resize(edit->width(), 300); popup->show();
//   popup->adjustSize();                           // highlights the first

#include "ui_GUI_FastSearchPopup.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <string>
#include <vector>

class WinFastSearchPopup;

// One entry: a rich-text label with the entry's plain text and id.
class WinFastSearchLabel : public QLabel {
    Q_OBJECT
public:
    explicit WinFastSearchLabel(QWidget* parent = nullptr);

    bool isSelected() const { return selected_; }
    // Selected flag and look together.
    void setSelected(bool on);
    // The highlighted or the normal look, the flag unchanged.
    void setHighlighted(bool on);
    const QString& plainText() const { return plainText_; }
    void setPlainText(const QString& text) { plainText_ = text; }
    int id() const { return id_; }
    void setId(int id) { id_ = id; }

signals:
    void onSelected(WinFastSearchLabel*);
    void onHardSelect(WinFastSearchLabel*);
    void onSelectNext();
    void onSelectPrevious();
    void onEscape();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void setLook(bool highlighted);

    bool selected_ = false;
    bool highlighted_ = false;  // the look shown
    QString plainText_;
    int id_ = 0;
};

// The entries' parent inside the popup's scroll area.
class WinFastSearchPopupList : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

class WinFastSearchPopup : public QWidget, public Ui_GUI_FastSearchPopup {
    Q_OBJECT
public:
    // One entry's vertical pitch and the height the owners give the popup.
    static constexpr int EntryPitch = 20;
    static constexpr int PopupHeight = 300;

    explicit WinFastSearchPopup(QWidget* parent = nullptr);
    ~WinFastSearchPopup() override;

    // Drops every entry; the selected index keeps its value.
    void clear();
    void setBottomUp(bool on) { bottomUp_ = on; }
    bool isBottomUp() const { return bottomUp_; }
    void setSearchText(const QString& text) { searchText_ = text.toLower(); }
    const QString& searchText() const { return searchText_; }
    // A place (or street) of a fast answer; the name is Latin-1.
    void showPlaces(int id, const std::string& name, int postcode);
    // A place with an optional street, matched against the typed address
    // text; nothing when the place does not match.
    void showPlacesAndStreets(int id, const std::string& placeName, int postcode, std::string streetName);
    // Sizes popup and list to the entries and selects the first.
    void adjustSize();
    QString selectedText() const;
    int selectedId() const;
    int selectedIndex() const { return selected_; }
    int entryCount() const { return int(entries_.size()); }
    WinFastSearchLabel* entry(int index) const;

public slots:
    void selectNext();
    void selectPrevious();

signals:
    void onSelect();

private slots:
    void slotLabelSelected(WinFastSearchLabel* label);
    void slotLabelHardSelected(WinFastSearchLabel* label);

private:
    // A new connected entry with its rich and plain texts, placed by the
    // bottom-up flag.
    void addEntry(int id, const QString& richText, const QString& plainText);
    void moveSelection(int step);

    bool bottomUp_ = false;
    QString searchText_;
    QVBoxLayout* listLayout_ = nullptr;
    std::vector<WinFastSearchLabel*> entries_;
    // Entries of earlier answers, hidden, out of the layout: the next
    // answers' entries (an answer comes with every typed letter).
    std::vector<WinFastSearchLabel*> spare_;
    WinFastSearchPopupList* list_ = nullptr;
    int selected_ = -1;
};

// A line edit that hands Up, Down and Escape to its popup.
class WinFastSearchLineEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    void setPopup(WinFastSearchPopup* popup) { popup_ = popup; }
    WinFastSearchPopup* popup() const { return popup_; }

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    WinFastSearchPopup* popup_ = nullptr;
};

namespace fastsearch {
// The popup's entry markup: a one-paragraph rich-text document around an
// already escaped text.
QString richDocument(const QString& body);
// `text` escaped for rich text, the `length` characters from `start` in bold.
QString boldPart(const QString& text, qsizetype start, qsizetype length);
}  // namespace fastsearch
