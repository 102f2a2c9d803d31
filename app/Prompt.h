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

#include <QList>
#include <QMessageBox>
#include <QString>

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
    struct Box {
        Kind kind;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
    };

    RecordingPrompt();
    ~RecordingPrompt() override;
    RecordingPrompt(const RecordingPrompt&) = delete;
    RecordingPrompt& operator=(const RecordingPrompt&) = delete;

    void answer(QMessageBox::StandardButton button) { answers_.append(button); }
    const QList<Box>& boxes() const { return boxes_; }
    void clear() { boxes_.clear(); }

    QMessageBox::StandardButton show(Kind kind, QWidget* parent, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton) override;

private:
    Prompt* previous_;
    QList<QMessageBox::StandardButton> answers_;
    QList<Box> boxes_;
};
