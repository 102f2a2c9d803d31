#pragma once
// The print tests' prompt: answers the message boxes (and keeps their texts)
// and runs a script on each modal dialog; and the script that prints from
// the map print dialog as it stands, keeping its preview picture and the
// picture's place on the page.

#include <QDialog>
#include <QImage>
#include <QStringList>

#include <functional>

#include "app/Prompt.h"
#include "gui/Printing/PrintLayout.h"
#include "gui/Printing/WinPrintDialog.h"

namespace test {

class ScriptPrompt : public Prompt {
public:
    ScriptPrompt() : previous_(&Prompt::current()) { Prompt::install(this); }
    ~ScriptPrompt() override { Prompt::install(previous_ == this ? nullptr : previous_); }
    QMessageBox::StandardButton show(Kind, QWidget*, const QString&, const QString& text, QMessageBox::StandardButtons,
                                     QMessageBox::StandardButton) override {
        shown << text;
        return QMessageBox::Ok;
    }
    int execDialog(QDialog& dialog) override { return script ? script(dialog) : 0; }
    std::function<int(QDialog&)> script;
    QStringList shown;

private:
    Prompt* previous_;
};

inline std::function<int(QDialog&)> printAsPreviewed(QImage& preview, printlayout::Placement& placed) {
    return [&preview, &placed](QDialog& d) {
        auto* dialog = qobject_cast<WinPrintDialog*>(&d);
        if (!dialog) return 0;
        preview = dialog->image();
        placed = dialog->placement();
        dialog->slotPrint();
        return dialog->result();
    };
}

}  // namespace test
