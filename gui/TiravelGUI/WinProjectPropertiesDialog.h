#pragma once
// The dialog "Projekteigenschaften": the open project's name, its number of
// objects and its description as formatted text (font, size, bold, italic,
// underline, colour, alignment, undo, redo and the clipboard). It changes no
// project data itself; the caller reads description() and projectName()
// back after OK. A new dialog per run; run it through Prompt::exec.

#include <QDialog>
#include <QFont>

#include "ui_WinProjectPropertiesDialog.h"

class WinProjectPropertiesDialog : public QDialog, public Ui::GUI_ProjectPropertiesDialog {
    Q_OBJECT
public:
    explicit WinProjectPropertiesDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // The description as HTML; setting it gives the editor the focus.
    void setDescription(const QString& html);
    QString description() const;
    void setProjectName(const QString& name);
    QString projectName() const;
    void setObjectCount(int count);

public slots:
    void setupTextActions();
    void slotUndo();
    void slotRedo();
    void slotCopy();
    void slotCut();
    void slotPaste();
    void slotFontChanged(const QString& family);
    void slotBold(bool on);
    void slotItalic(bool on);
    void slotUnderline(bool on);
    void slotFontsizeChanged(const QString& size);
    void slotAlignChanged(bool);
    void fontChanged(const QFont& font);
    void slotTextColorChanged();

private:
    void focusEditor();
    // Runs an editing command of the editor and gives it the focus back.
    void editAndFocus(void (QTextEdit::*command)());
};
