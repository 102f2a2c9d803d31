/*
 * Sends the program's modal dialogs through one replaceable object. The static helpers pass their
 * arguments to current(), which picks the installed prompt or, with none installed, a shared
 * message-box one; the virtual method reached there opens a Qt dialog or, in RecordingPrompt, logs
 * the request and answers at once. RecordingPrompt installs itself when constructed, so a test
 * creates it and queues its answers before running the code that asks. Its log and its answer
 * queues are separate: an unanswered request is logged too.
 */
#include "app/Prompt.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QPushButton>

namespace {

// Not owned. Null means that current() falls back to the message boxes.
Prompt* gInstalled = nullptr;

}  // namespace

Prompt::~Prompt() = default;

// Only the pointer is kept, and ~Prompt() does not reset it, so a prompt has to be replaced here
// before it is destroyed.
void Prompt::install(Prompt* prompt) { gInstalled = prompt; }

Prompt& Prompt::current() {
    // Built at the first call and kept until the program ends, so the returned reference outlives
    // any one box.
    static MessageBoxPrompt boxes;
    return gInstalled ? *gInstalled : boxes;
}

QMessageBox::StandardButton Prompt::warning(QWidget* parent, const QString& title, const QString& text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) {
    return current().show(Warning, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton Prompt::information(QWidget* parent, const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton) {
    return current().show(Information, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton Prompt::question(QWidget* parent, const QString& title, const QString& text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton) {
    return current().show(Question, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton Prompt::critical(QWidget* parent, const QString& title, const QString& text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton) {
    return current().show(Critical, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton MessageBoxPrompt::show(Kind kind, QWidget* parent, const QString& title,
                                                   const QString& text, QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton) {
    // Critical leaves the switch for the final return, so every path returns a button and a kind
    // outside the four also gives an error box.
    switch (kind) {
        case Warning:
            return QMessageBox::warning(parent, title, text, buttons, defaultButton);
        case Information:
            return QMessageBox::information(parent, title, text, buttons, defaultButton);
        case Question:
            return QMessageBox::question(parent, title, text, buttons, defaultButton);
        case Critical:
            break;
    }
    return QMessageBox::critical(parent, title, text, buttons, defaultButton);
}

QStringList standardButtonTexts(QMessageBox::StandardButtons buttons) {
    // The box lays its buttons out in the platform's order; the texts come
    // in the order of the flags.
    QMessageBox box(QMessageBox::NoIcon, QString(), QString(), buttons);
    QStringList texts;
    // Each standard button is a single bit, so doubling visits them in flag order: Ok | Cancel
    // gives the text of Ok (0x400) first, then that of Cancel (0x400000). Bits that were not asked
    // for add nothing.
    for (unsigned bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1)
        if (QAbstractButton* b = box.button(QMessageBox::StandardButton(bit)); b && (buttons & bit))
            texts << b->text();
    return texts;
}

int Prompt::chooseButton(Kind kind, QWidget* parent, const QString& title, const QString& text,
                         const QStringList& buttons, int defaultIndex, int escapeIndex) {
    // Indexed by Kind, so the order has to match the enum: Warning is 0, Critical is 3.
    static const QMessageBox::Icon icons[] = {QMessageBox::Warning, QMessageBox::Information,
                                              QMessageBox::Question, QMessageBox::Critical};
    // A kind outside the table takes the question icon instead of reading past its end. NoButton
    // leaves the box to the buttons added below.
    QMessageBox box(icons[kind >= Warning && kind <= Critical ? kind : Question], title, text,
                    QMessageBox::NoButton, parent);
    QList<QAbstractButton*> added;
    // The list keeps the order of the texts, so a position in it is the index the caller gets
    // back. With every button in the accept role, Qt cannot pick an escape button among several by
    // itself; it has to be set below.
    for (const QString& b : buttons) added.append(box.addButton(b, QMessageBox::AcceptRole));
    // An index out of range is skipped and leaves the choice to Qt. The cast holds because
    // addButton() with a text creates a QPushButton.
    if (defaultIndex >= 0 && defaultIndex < added.size())
        box.setDefaultButton(static_cast<QPushButton*>(added[defaultIndex]));
    if (escapeIndex >= 0 && escapeIndex < added.size()) box.setEscapeButton(added[escapeIndex]);
    box.exec();
    // indexOf() gives -1 when the clicked button is not one of ours, and escapeIndex is returned
    // then. With three buttons and no escape index given, choose() passes 2, so such a close
    // counts as the last button.
    const int chosen = static_cast<int>(added.indexOf(box.clickedButton()));
    return chosen >= 0 ? chosen : escapeIndex;
}

QColor Prompt::chooseColor(QWidget* parent, const QColor& initial, const QString& title) {
    return QColorDialog::getColor(initial, parent, title);
}

int Prompt::execDialog(QDialog& dialog) { return dialog.exec(); }

QStringList Prompt::openFileNames(QWidget* parent, const QString& title, const QString& dir,
                                  const QString& filter) {
    return QFileDialog::getOpenFileNames(parent, title, dir, filter);
}

QString Prompt::saveFileName(QWidget* parent, const QString& title, const QString& dir,
                             const QString& filter) {
    return QFileDialog::getSaveFileName(parent, title, dir, filter);
}

QString Prompt::openFileName(QWidget* parent, const QString& title, const QString& dir,
                             const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, dir, filter);
}

QString Prompt::saveFileNameAndFilter(QWidget* parent, const QString& title, const QString& dir,
                                      const QString& filters, QString* selectedFilter) {
    return QFileDialog::getSaveFileName(parent, title, dir, filters, selectedFilter);
}

QString Prompt::existingDirectory(QWidget* parent, const QString& title, const QString& dir) {
    return QFileDialog::getExistingDirectory(parent, title, dir,
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
}

QString Prompt::inputText(QWidget* parent, const QString& title, const QString& label, const QString& text,
                          bool* ok) {
    return QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, ok);
}

QString Prompt::chooseItem(QWidget* parent, const QString& title, const QString& label,
                           const QStringList& items, int current, bool* ok) {
    // Callers have to read *ok to notice a cancel: Qt then still returns the text of the
    // preselected item.
    return QInputDialog::getItem(parent, title, label, items, current, false, ok);
}

// previous_ is set before install() overwrites gInstalled; the other way round the prompt would
// remember itself. Recorders can nest, provided they are destroyed in reverse order.
RecordingPrompt::RecordingPrompt() : previous_(gInstalled) { install(this); }

RecordingPrompt::~RecordingPrompt() { install(previous_); }

QMessageBox::StandardButton RecordingPrompt::show(Kind kind, QWidget*, const QString& title,
                                                  const QString& text, QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton) {
    // Recorded before the answer is chosen, so boxes() also lists boxes that had no queued answer.
    boxes_.append(Box{kind, title, text, buttons});
    // A queued button is returned as it is, even if the box did not offer it.
    if (!answers_.isEmpty()) return answers_.takeFirst();
    if (defaultButton != QMessageBox::NoButton) return defaultButton;
    // Yes | No without a default answers Yes, Cancel | No answers Cancel, and Save | Discard falls
    // through to NoButton.
    for (QMessageBox::StandardButton b :
         {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::Cancel, QMessageBox::No})
        if (buttons.testFlag(b)) return b;
    return QMessageBox::NoButton;
}

int RecordingPrompt::chooseButton(Kind kind, QWidget*, const QString& title, const QString& text,
                                  const QStringList& buttons, int defaultIndex, int) {
    // The box has no standard buttons, so that field stays empty and the texts go to lastButtons_.
    boxes_.append(Box{kind, title, text, {}});
    lastButtons_ = buttons;
    return choices_.isEmpty() ? defaultIndex : choices_.takeFirst();
}

QColor RecordingPrompt::chooseColor(QWidget*, const QColor&, const QString& title) {
    boxes_.append(Box{ColorBox, title, QString(), {}});
    return colors_.isEmpty() ? QColor() : colors_.takeFirst();
}

// The dialog is never shown or run, so code that depends on its being shown or on its accepted()
// signal does not run here.
int RecordingPrompt::execDialog(QDialog& dialog) {
    boxes_.append(Box{DialogBox, dialog.windowTitle(), QString(), {}});
    const int code = dialogCodes_.isEmpty() ? QDialog::Rejected : dialogCodes_.takeFirst();
    // Makes dialog.result() agree with the returned code, as after a real exec().
    dialog.setResult(code);
    return code;
}

QStringList RecordingPrompt::openFileNames(QWidget*, const QString& title, const QString& dir,
                                           const QString& filter) {
    // For file and folder choosers the text of the record holds the start folder.
    boxes_.append(Box{OpenFileBox, title, dir, {}});
    lastFilter_ = filter;
    return files_.isEmpty() ? QStringList() : files_.takeFirst();
}

QString RecordingPrompt::saveFileName(QWidget*, const QString& title, const QString& dir, const QString& filter) {
    boxes_.append(Box{SaveFileBox, title, dir, {}});
    lastFilter_ = filter;
    // Takes one whole queue entry and uses its first name: after answerFiles({"a", "b"}) this
    // returns "a", and "b" is not kept for the next chooser. An empty entry acts as a cancel.
    const QStringList f = files_.isEmpty() ? QStringList() : files_.takeFirst();
    return f.isEmpty() ? QString() : f.first();
}

QString RecordingPrompt::openFileName(QWidget*, const QString& title, const QString& dir,
                                      const QString& filter) {
    boxes_.append(Box{OpenFileBox, title, dir, {}});
    lastFilter_ = filter;
    const QStringList f = files_.isEmpty() ? QStringList() : files_.takeFirst();
    return f.isEmpty() ? QString() : f.first();
}

QString RecordingPrompt::saveFileNameAndFilter(QWidget* parent, const QString& title, const QString& dir,
                                               const QString& filters, QString* selectedFilter) {
    // Records the box and takes the file, so nothing is appended to boxes_ here.
    const QString file = saveFileName(parent, title, dir, filters);
    lastFilter_ = filters;
    if (!filters_.isEmpty()) {
        // Taken even when the file name is empty or selectedFilter is null, so a queued filter is
        // used up by this call either way.
        const QString chosen = filters_.takeFirst();
        if (selectedFilter) *selectedFilter = chosen;
    }
    return file;
}

QString RecordingPrompt::existingDirectory(QWidget*, const QString& title, const QString& dir) {
    boxes_.append(Box{DirectoryBox, title, dir, {}});
    // Shares files_ with the file choosers, so answers have to be queued in the order in which
    // files and folders are asked for.
    const QStringList f = files_.isEmpty() ? QStringList() : files_.takeFirst();
    return f.isEmpty() ? QString() : f.first();
}

QString RecordingPrompt::inputText(QWidget*, const QString& title, const QString& label, const QString&,
                                   bool* ok) {
    boxes_.append(Box{InputBox, title, label, {}});
    // Read before takeFirst(), which must not be called on an empty list. A queued empty text
    // still counts as answered and sets *ok to true.
    const bool answered = !texts_.isEmpty();
    if (ok) *ok = answered;
    return answered ? texts_.takeFirst() : QString();
}

QString RecordingPrompt::chooseItem(QWidget*, const QString& title, const QString& label,
                                    const QStringList& items, int, bool* ok) {
    boxes_.append(Box{ItemBox, title, label, {}});
    lastItems_ = items;
    const bool answered = !items_.isEmpty();
    if (ok) *ok = answered;
    // The item is not checked against the offered ones; a test can compare it with lastItems().
    return answered ? items_.takeFirst() : QString();
}
