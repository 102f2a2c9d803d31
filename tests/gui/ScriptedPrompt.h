#pragma once
// A prompt for the property pages' tests.

#include "app/Prompt.h"

#include <QStringList>

namespace objcmdtest {

// Answers the boxes with a fixed button and the text input with a fixed
// text, and records what was asked.
class ScriptedPrompt : public Prompt {
public:
    ScriptedPrompt() { Prompt::install(this); }
    ~ScriptedPrompt() override { Prompt::install(nullptr); }
    QMessageBox::StandardButton show(Kind, QWidget*, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons, QMessageBox::StandardButton) override {
        titles << title;
        texts << text;
        return answer;
    }
    QString inputText(QWidget*, const QString& title, const QString&, const QString& start,
                      bool* ok) override {
        titles << title;
        starts << start;
        if (ok) *ok = inputOk;
        return input;
    }
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    QString input;
    bool inputOk = true;
    QStringList titles, texts, starts;
};

}  // namespace objcmdtest
