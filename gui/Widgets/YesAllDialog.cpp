/*
 * Turns each button, and any dismissal, into one of the four answer codes and ends the dialog with
 * it.
 */
#include "gui/Widgets/YesAllDialog.h"

YesAllDialog::YesAllDialog(const QString& question) : QDialog(nullptr) {
    setupUi(this);
    questionLabel->setText(question);
    connect(yesButton, &QPushButton::clicked, this, &YesAllDialog::clickedYes);
    connect(yesAllButton, &QPushButton::clicked, this, &YesAllDialog::clickedYesAll);
    connect(noButton, &QPushButton::clicked, this, &YesAllDialog::clickedNo);
    connect(noAllButton, &QPushButton::clicked, this, &YesAllDialog::clickedNoAll);
}

// done passes the code on unchanged; QDialog's accept() would end with 1, which here means YesAll.
void YesAllDialog::clickedYes() { done(Yes); }
void YesAllDialog::clickedYesAll() { done(YesAll); }
void YesAllDialog::clickedNo() { done(No); }
void YesAllDialog::clickedNoAll() { done(NoAll); }

// QDialog's reject() would end with 0, the code of "Ja".
void YesAllDialog::reject() { done(No); }
