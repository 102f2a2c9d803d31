#pragma once
// The program's modal questions and messages. Every warning, information,
// question and error box goes through the installed Prompt, so that tests can
// answer them and read their (German) texts instead of a real box blocking the
// run. Without an installed prompt the boxes are QMessageBox boxes.
//
//   Prompt::warning(nullptr, tr("Fehler"), tr("%1 konnte nicht geöffnet werden.").arg(path));
//   if (Prompt::question(this, tr("Rückfrage"), text, QMessageBox::Yes | QMessageBox::No)
//       == QMessageBox::Yes) ...
//
// GUI thread only.

#include <QColor>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

class Prompt {
public:
    enum Kind { Warning, Information, Question, Critical };

    virtual ~Prompt();

    // Shows one box and returns the button chosen (QMessageBox::NoButton or
    // the escape button when the box was closed otherwise).
    virtual QMessageBox::StandardButton show(Kind kind, QWidget* parent, const QString& title,
                                             const QString& text, QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton) = 0;

    // Makes `prompt` the one every box goes through; null restores the
    // message boxes. The caller keeps ownership.
    static void install(Prompt* prompt);
    static Prompt& current();

    // The other modal dialogs. Each has a default that shows the real
    // dialog; a test prompt answers them from its queues.
    // The colour chooser: an invalid colour when cancelled.
    virtual QColor chooseColor(QWidget* parent, const QColor& initial, const QString& title);
    // Runs a dialog of the program modally and returns its result code.
    virtual int execDialog(QDialog& dialog);
    // File choosers: the chosen files, or empty / an empty name when cancelled.
    virtual QStringList openFileNames(QWidget* parent, const QString& title, const QString& dir,
                                      const QString& filter);
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& dir,
                                 const QString& filter);
    // One existing file; empty when cancelled.
    virtual QString openFileName(QWidget* parent, const QString& title, const QString& dir,
                                 const QString& filter);
    // A file name to save under, from filters joined by ";;"; *selectedFilter
    // is preselected on entry and the filter the user chose on return.
    virtual QString saveFileNameAndFilter(QWidget* parent, const QString& title, const QString& dir,
                                          const QString& filters, QString* selectedFilter);
    // A folder (directories only, links not resolved); empty when cancelled.
    virtual QString existingDirectory(QWidget* parent, const QString& title, const QString& dir);
    // A one-line text; *ok false when cancelled.
    virtual QString inputText(QWidget* parent, const QString& title, const QString& label,
                              const QString& text, bool* ok);
    // One of `items` from a list that cannot be edited, `current`
    // preselected; *ok false when cancelled.
    virtual QString chooseItem(QWidget* parent, const QString& title, const QString& label,
                               const QStringList& items, int current, bool* ok);

    // A box with buttons of its own texts: the index of the button chosen.
    // defaultIndex is the default button; escapeIndex answers Escape and a
    // box closed otherwise.
    virtual int chooseButton(Kind kind, QWidget* parent, const QString& title, const QString& text,
                             const QStringList& buttons, int defaultIndex, int escapeIndex);

    static int choose(Kind kind, QWidget* parent, const QString& title, const QString& text,
                      const QStringList& buttons, int defaultIndex = 0, int escapeIndex = -1) {
        return current().chooseButton(kind, parent, title, text, buttons, defaultIndex,
                                      escapeIndex < 0 ? static_cast<int>(buttons.size()) - 1 : escapeIndex);
    }
    static QColor color(QWidget* parent, const QColor& initial, const QString& title = QString()) {
        return current().chooseColor(parent, initial, title);
    }
    static int exec(QDialog& dialog) { return current().execDialog(dialog); }

    static QMessageBox::StandardButton warning(
        QWidget* parent, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton information(
        QWidget* parent, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton question(
        QWidget* parent, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton critical(
        QWidget* parent, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
};

// The texts a message box shows on these standard buttons, in the order of
// the flags (Ok before Cancel ...), in the language of Qt's installed texts.
QStringList standardButtonTexts(QMessageBox::StandardButtons buttons);

// The QMessageBox boxes.
class MessageBoxPrompt : public Prompt {
public:
    QMessageBox::StandardButton show(Kind kind, QWidget* parent, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton) override;
};

// For tests: installs itself for its lifetime (restoring the previous prompt
// afterwards), records every box and answers from a queue of buttons; with
// the queue empty it answers the default button, else the first offered of
// Ok, Yes, Cancel, No.
class RecordingPrompt : public Prompt {
public:
    // The kind of a recorded box beyond the message kinds.
    enum OtherKind { ColorBox = 100, DialogBox, OpenFileBox, SaveFileBox, InputBox, DirectoryBox, ItemBox };
    struct Box {
        int kind;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
    };

    RecordingPrompt();
    ~RecordingPrompt() override;
    RecordingPrompt(const RecordingPrompt&) = delete;
    RecordingPrompt& operator=(const RecordingPrompt&) = delete;

    void answer(QMessageBox::StandardButton button) { answers_.append(button); }
    // Answers of the other kinds, each taken in order. Unanswered, the colour
    // chooser and the choosers of files and texts are cancelled and a dialog
    // is rejected (code 0).
    void answerColor(const QColor& c) { colors_.append(c); }
    void answerDialog(int code) { dialogCodes_.append(code); }
    void answerFiles(const QStringList& files) { files_.append(files); }
    void answerText(const QString& text) { texts_.append(text); }
    // The filter the next save chooser with filters returns (unanswered: the
    // preselected one stays).
    void answerFilter(const QString& filter) { filters_.append(filter); }
    // The index the next box with buttons of its own answers (unanswered:
    // its default button); the button texts of the last such box.
    void answerChoice(int index) { choices_.append(index); }
    // The item the next list chooser returns (unanswered: it is cancelled);
    // the items it offered.
    void answerItem(const QString& item) { items_.append(item); }
    const QStringList& lastItems() const { return lastItems_; }
    const QStringList& lastButtons() const { return lastButtons_; }
    // The filter text offered by the last file chooser.
    const QString& lastFilter() const { return lastFilter_; }
    const QList<Box>& boxes() const { return boxes_; }
    void clear() { boxes_.clear(); }

    QMessageBox::StandardButton show(Kind kind, QWidget* parent, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton) override;
    QColor chooseColor(QWidget* parent, const QColor& initial, const QString& title) override;
    int execDialog(QDialog& dialog) override;
    QStringList openFileNames(QWidget* parent, const QString& title, const QString& dir,
                              const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& dir,
                         const QString& filter) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& dir,
                         const QString& filter) override;
    QString saveFileNameAndFilter(QWidget* parent, const QString& title, const QString& dir,
                                  const QString& filters, QString* selectedFilter) override;
    QString inputText(QWidget* parent, const QString& title, const QString& label, const QString& text,
                      bool* ok) override;
    QString chooseItem(QWidget* parent, const QString& title, const QString& label, const QStringList& items,
                       int current, bool* ok) override;
    int chooseButton(Kind kind, QWidget* parent, const QString& title, const QString& text,
                     const QStringList& buttons, int defaultIndex, int escapeIndex) override;
    // Folders answer from the file queue (its first entry).
    QString existingDirectory(QWidget* parent, const QString& title, const QString& dir) override;

private:
    Prompt* previous_;
    QList<QMessageBox::StandardButton> answers_;
    QList<QColor> colors_;
    QList<int> dialogCodes_;
    QList<QStringList> files_;
    QStringList texts_;
    QStringList filters_;
    QList<int> choices_;
    QStringList items_;
    QStringList lastItems_;
    QStringList lastButtons_;
    QString lastFilter_;
    QList<Box> boxes_;
};
