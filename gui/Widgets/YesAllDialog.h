#pragma once
// A yes/no question whose answer may hold for all further cases. Result
// codes: 0 "Ja", 1 "Ja, alle", 2 "Nein", 3 "Nein, alle". Escape and the
// title-bar close answer "Nein" (2), so a dismissed question never counts as
// consent. Run it through Prompt::exec.

#include <QDialog>

#include "ui_YesAllDialog.h"

class YesAllDialog : public QDialog, public Ui::YesAllDialog {
    Q_OBJECT
public:
    enum Answer { Yes = 0, YesAll = 1, No = 2, NoAll = 3 };

    explicit YesAllDialog(const QString& question);

public slots:
    void clickedYes();
    void clickedYesAll();
    void clickedNo();
    void clickedNoAll();
    void reject() override;
};
