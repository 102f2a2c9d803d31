#include "app/Prompt.h"

namespace {

Prompt* gInstalled = nullptr;

}  // namespace

Prompt::~Prompt() = default;

void Prompt::install(Prompt* prompt) { gInstalled = prompt; }

Prompt& Prompt::current() {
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

RecordingPrompt::RecordingPrompt() : previous_(gInstalled) { install(this); }

RecordingPrompt::~RecordingPrompt() { install(previous_); }

QMessageBox::StandardButton RecordingPrompt::show(Kind kind, QWidget*, const QString& title,
                                                  const QString& text, QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton) {
    boxes_.append(Box{kind, title, text, buttons});
    if (!answers_.isEmpty()) return answers_.takeFirst();
    if (defaultButton != QMessageBox::NoButton) return defaultButton;
    for (QMessageBox::StandardButton b :
         {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::Cancel, QMessageBox::No})
        if (buttons.testFlag(b)) return b;
    return QMessageBox::NoButton;
}
