/*
 * Turns the answers of the fast search into a scrollable column of clickable labels and keeps one
 * of them selected. The owner sets the direction and the typed text, clears, feeds the answers and
 * then calls adjustSize(), which selects the first entry. A label reports clicks and keys by
 * signals; the popup answers by moving selected_, by hiding or by emitting onSelect(), upon which
 * the owner can read the chosen id and text. Labels are not deleted between answers but move to a
 * spare list and back, so their connections are made once.
 */
#include "gui/Search/WinFastSearchPopup.h"

#include "search/SearchEngineV6.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

// The Window colour becomes visible because the label's constructor turns auto fill on.
void paintLook(QWidget* w, bool highlighted) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, highlighted ? QColor(Qt::blue) : QColor(Qt::white));
    p.setColor(QPalette::WindowText, highlighted ? QColor(Qt::white) : QColor(Qt::black));
    w->setPalette(p);
}

// The entries' font: the form's "MS Shell Dlg 2" where it is installed,
// else the application's.
QString entryFontFamily() {
    // Looked up once, at the first call, which needs an existing QApplication; a later change of
    // the application's font has no effect here.
    static const QString family = QFontDatabase::hasFamily(QStringLiteral("MS Shell Dlg 2"))
                                      ? QStringLiteral("MS Shell Dlg 2")
                                      : QApplication::font().family();
    return family;
}

// At least five digits, filled up with zeros, and a trailing blank: 1067 becomes "01067 ".
QString postcodePrefix(int postcode) { return QString::asprintf("%05i ", postcode); }

}  // namespace

QString fastsearch::richDocument(const QString& body) {
    QString family = entryFontFamily();
    // The family stands between single quotes in the style attribute, so a quote within its name
    // would end the value early.
    family.replace(QLatin1Char('\''), QLatin1Char(' '));
    // One arg() call with both texts replaces in a single pass: a "%2" within the first text stays
    // text, where chained calls would replace it.
    return QStringLiteral(
               "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" "
               "\"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
               "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
               "p, li { white-space: pre-wrap; }\n"
               "</style></head><body style=\" font-family:'%1'; font-size:10pt; font-weight:400; "
               "font-style:normal;\">\n"
               "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
               "-qt-block-indent:0; text-indent:0px;\">%2</p></body></html>")
        .arg(family, body);
}

// Cuts first and escapes the three parts afterwards, so start and length count characters of the
// plain text and no escaped character is split. A negative start, as indexOf() returns it for "not
// found", gives the text without bold; a length beyond the end is cut: for "Dresden", start 4 and
// length 9, the last three letters are bold.
QString fastsearch::boldPart(const QString& text, qsizetype start, qsizetype length) {
    if (start < 0 || length <= 0 || start >= text.size()) return text.toHtmlEscaped();
    length = std::min(length, text.size() - start);
    return text.left(start).toHtmlEscaped() + QStringLiteral("<b>") +
           text.mid(start, length).toHtmlEscaped() + QStringLiteral("</b>") +
           text.mid(start + length).toHtmlEscaped();
}

// --- Entry ----------------------------------------------------------------------

WinFastSearchLabel::WinFastSearchLabel(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(true);
    // Paints the look that highlighted_ starts with; setLook() returns early on an equal flag, so
    // the two must agree from the beginning.
    paintLook(this, false);
    setTextFormat(Qt::RichText);
}

// The palette set only when the look changes.
void WinFastSearchLabel::setLook(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    paintLook(this, highlighted);
}

// Emits nothing: the popup can call this on its labels without being called back.
void WinFastSearchLabel::setSelected(bool on) {
    selected_ = on;
    setLook(on);
}

void WinFastSearchLabel::setHighlighted(bool on) { setLook(on); }

// One click takes the entry.
void WinFastSearchLabel::mousePressEvent(QMouseEvent*) {
    setSelected(true);
    emit onHardSelect(this);
}

// Qt sends a double click in place of the second press, so it is handled like a press.
void WinFastSearchLabel::mouseDoubleClickEvent(QMouseEvent*) {
    setSelected(true);
    emit onHardSelect(this);
}

// Hovering changes the look alone. The selected entry keeps its own, so two entries can look
// highlighted while the mouse is over another one.
void WinFastSearchLabel::enterEvent(QEnterEvent*) { setHighlighted(true); }

void WinFastSearchLabel::leaveEvent(QEvent*) {
    if (!selected_) setHighlighted(false);
}

// Keys arrive here once a click has given the label the focus; until then the line edit has them.
void WinFastSearchLabel::keyReleaseEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            emit onEscape();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit onHardSelect(this);
            break;
        case Qt::Key_Up:
            emit onSelectPrevious();
            break;
        case Qt::Key_Down:
            emit onSelectNext();
            break;
        default:
            QLabel::keyReleaseEvent(event);
    }
}

// --- Popup ----------------------------------------------------------------------

WinFastSearchPopup::WinFastSearchPopup(QWidget* parent) : QWidget(parent, Qt::ToolTip) {
    setupUi(this);
    // Created without a parent, as setWidget() makes the scroll area its owner.
    list_ = new WinFastSearchPopupList;
    saResults->setWidget(list_);  // replaces (and deletes) the form's inner widget
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(4, 4, 4, 4);
    listLayout_->setSpacing(3);
    listLayout_->setAlignment(Qt::AlignTop);
}

WinFastSearchPopup::~WinFastSearchPopup() = default;

// The labels stay children of list_, which deletes them in the end. Deselecting resets flag and
// look, or a reused label would come back highlighted.
void WinFastSearchPopup::clear() {
    for (WinFastSearchLabel* e : entries_) {
        listLayout_->removeWidget(e);
        e->hide();
        e->setSelected(false);
        spare_.push_back(e);
    }
    entries_.clear();
}

// Null for an index outside the entries, so callers may pass selected_ while it is still -1 or
// left over from a longer list.
WinFastSearchLabel* WinFastSearchPopup::entry(int index) const {
    return index >= 0 && index < entryCount() ? entries_[size_t(index)] : nullptr;
}

void WinFastSearchPopup::addEntry(int id, const QString& richText, const QString& plainText) {
    WinFastSearchLabel* label = nullptr;
    if (!spare_.empty()) {
        label = spare_.back();
        spare_.pop_back();
    } else {
        label = new WinFastSearchLabel(list_);
        label->setFocusPolicy(Qt::ClickFocus);
        // The layout's spacing is part of the pitch: 20 - 3 leaves a label height of 17.
        label->setFixedHeight(EntryPitch - listLayout_->spacing());
        // Connected for new labels only; a label from the spare list still has its connections,
        // and a second set would run each slot twice.
        connect(label, &WinFastSearchLabel::onSelected, this, &WinFastSearchPopup::slotLabelSelected);
        connect(label, &WinFastSearchLabel::onHardSelect, this, &WinFastSearchPopup::slotLabelHardSelected);
        connect(label, &WinFastSearchLabel::onSelectNext, this, &WinFastSearchPopup::selectNext);
        connect(label, &WinFastSearchLabel::onSelectPrevious, this, &WinFastSearchPopup::selectPrevious);
        connect(label, &WinFastSearchLabel::onEscape, this, &QWidget::hide);
    }
    label->setText(fastsearch::richDocument(richText));
    label->setPlainText(plainText);
    label->setId(id);
    // Upwards the first answer lies lowest, next to the line edit.
    if (bottomUp_)
        listLayout_->insertWidget(0, label);
    else
        listLayout_->addWidget(label);
    label->show();
    // entries_ keeps the order of the answers in both directions: index 0 is the first answer,
    // even where it lies lowest.
    entries_.push_back(label);
}

void WinFastSearchPopup::showPlaces(int id, const std::string& name, int postcode) {
    const QString text = QString::fromLatin1(name.c_str());
    int from = 0, to = 0;
    QString namePart, postcodePart;
    const bool hasPostcode = SearchEngineV6::parsePlaceText(searchText_, from, to, namePart, postcodePart);

    QString rich, plain;
    if (postcode > 0) {
        const QString prefix = postcodePrefix(postcode);
        // Bold by count, without comparing digits: with three typed digits the "010" of "01067 "
        // is bold.
        rich = hasPostcode ? fastsearch::boldPart(prefix, 0, postcodePart.size()) : prefix.toHtmlEscaped();
        plain = prefix;
    }
    // Separators typed within the name become single blanks, so "frankfurt/oder" is looked for as
    // "frankfurt oder".
    QString part = namePart;
    part.replace(QLatin1Char('/'), QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char(' '));
    part = part.simplified();
    // Found anywhere in the name and in any case, since the typed text is held in lower case:
    // "main" is found at 13 in "Frankfurt am Main". Without a match the entry is still added, just
    // without bold.
    const qsizetype at = part.isEmpty() ? -1 : text.indexOf(part, 0, Qt::CaseInsensitive);
    rich += fastsearch::boldPart(text, at, part.size());
    plain += text;
    addEntry(id, rich, plain);
}

void WinFastSearchPopup::showPlacesAndStreets(int id, const std::string& placeName, int postcode,
                                              std::string streetName) {
    const QString place = QString::fromLatin1(placeName.c_str());
    const QString street = QString::fromLatin1(streetName.c_str());
    bool hasPostcode = false, hasNumber = false;
    int from = 0, to = 0, number = 0;
    QString placePart, postcodePart, streetPart;
    const bool hasStreet = SearchEngineV6::parseAddressText(searchText_, hasPostcode, from, to, placePart,
                                                            postcodePart, hasNumber, streetPart, number);
    const qsizetype n = placePart.size();
    // The typed place must be the beginning of the name: "dres" fits "Dresden", whose first four
    // letters are compared in lower case. An empty place part fits each place.
    const bool matches = (hasPostcode && placePart.isEmpty()) ||
                         (place.size() >= n && place.left(n).toLower().toLatin1() == placePart.toLatin1());
    if (!matches) return;

    QString rich, plain;
    if (postcode > 0) {
        const QString prefix = postcodePrefix(postcode);
        rich = hasPostcode ? fastsearch::boldPart(prefix, 0, postcodePart.size()) : prefix.toHtmlEscaped();
        plain = prefix;
    }
    rich += fastsearch::boldPart(place, placePart.isEmpty() ? -1 : 0, n);
    plain += place;
    // Whether a street is shown depends on the typed text, not on streetName. The house number is
    // the typed one too: "01067 Dresden, Hauptstr. 5".
    if (hasStreet) {
        rich += QStringLiteral(", ") + fastsearch::boldPart(street, 0, streetPart.size());
        plain += QStringLiteral(", ") + street;
        if (hasNumber) {
            rich += QLatin1Char(' ') + QString::number(number);
            plain += QLatin1Char(' ') + QString::number(number);
        }
    }
    addEntry(id, rich, plain);
}

// Hides QWidget's function of this name, which is not virtual, so it has to be called on a
// WinFastSearchPopup. Short lists shrink the window with one pitch to spare: 5 entries give a
// height of 120, 14 give 300; from 15 on the height stays and the list scrolls. Without entries,
// size and selection stay unchanged.
void WinFastSearchPopup::adjustSize() {
    const int n = entryCount();
    if (n == 0) return;
    if (EntryPitch * n < PopupHeight) resize(width(), EntryPitch * (n + 1));
    list_->setMinimumHeight(EntryPitch * n);
    list_->resize(saResults->width() - 15, EntryPitch * n);
    for (WinFastSearchLabel* e : entries_) e->setSelected(false);
    selected_ = 0;
    entries_.front()->setSelected(true);
}

QString WinFastSearchPopup::selectedText() const {
    const WinFastSearchLabel* e = entry(selected_);
    return e ? e->plainText() : QString();
}

int WinFastSearchPopup::selectedId() const {
    const WinFastSearchLabel* e = entry(selected_);
    return e ? e->id() : -1;
}

// Stops at both ends instead of wrapping round. The index may be left over from a longer list: 7
// with 3 entries left and a step of 1 gives 8, falls back to 7 and ends at 2; -1 with a step of -1
// ends at 0.
void WinFastSearchPopup::moveSelection(int step) {
    if (entries_.empty()) return;
    if (WinFastSearchLabel* e = entry(selected_)) e->setSelected(false);
    int index = selected_ + step;
    if (index >= entryCount()) index = selected_;
    if (index < 0) index = 0;
    if (index >= entryCount()) index = entryCount() - 1;
    selected_ = index;
    entries_[size_t(index)]->setSelected(true);
    // A vertical margin of 150, half of PopupHeight, keeps neighbours in sight above and below the
    // selected entry.
    saResults->ensureWidgetVisible(entries_[size_t(index)], 0, 150);
}

// Next means downwards on the screen; with the first answer lowest that is the smaller index.
void WinFastSearchPopup::selectNext() { moveSelection(bottomUp_ ? -1 : 1); }

void WinFastSearchPopup::selectPrevious() { moveSelection(bottomUp_ ? 1 : -1); }

void WinFastSearchPopup::slotLabelSelected(WinFastSearchLabel* label) {
    for (int i = 0; i < entryCount(); ++i) {
        if (entries_[size_t(i)] == label)
            selected_ = i;
        else
            entries_[size_t(i)]->setSelected(false);
    }
}

// The selection is complete before onSelect() goes out, so the owner's slot reads the new id.
// Selecting the label here matters for Return, where the label emits without selecting itself.
void WinFastSearchPopup::slotLabelHardSelected(WinFastSearchLabel* label) {
    label->setSelected(true);
    slotLabelSelected(label);
    emit onSelect();
}

// --- Line edit --------------------------------------------------------------------

void WinFastSearchLineEdit::keyReleaseEvent(QKeyEvent* event) {
    // Letters are entered on key press, which stays with QLineEdit; only the release is taken
    // here.
    if (!popup_) return;
    switch (event->key()) {
        case Qt::Key_Up:
            popup_->selectPrevious();
            break;
        case Qt::Key_Down:
            popup_->selectNext();
            break;
        case Qt::Key_Escape:
            popup_->hide();
            break;
        default:
            break;
    }
}

void WinFastSearchLineEdit::focusOutEvent(QFocusEvent* event) { QLineEdit::focusOutEvent(event); }
