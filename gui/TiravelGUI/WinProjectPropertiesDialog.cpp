/*
 * Connects the dialog's controls with the rich-text editor in both directions. The slots of the
 * buttons and boxes apply one format or command to the editor and hand the focus back, so typing
 * can go on at once. In the other direction fontChanged() sets the controls from a font, and
 * toggle buttons that change there run their own slots in turn. The caller fills the dialog
 * through the setters and reads the name and the text back through the getters.
 */
#include "gui/TiravelGUI/WinProjectPropertiesDialog.h"

#include <QFontDatabase>

WinProjectPropertiesDialog::WinProjectPropertiesDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    // Creates the widgets, so it comes before everything that uses them, setupTextActions()
    // included.
    setupUi(this);
    setupTextActions();
    // Set before the connection below, so the initial black does not reach the editor as a format
    // change.
    textcolorPickFrame->setColor(QColor(0, 0, 0, 255));
    connect(textcolorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinProjectPropertiesDialog::slotTextColorChanged);
    connect(fontComboBox, &QFontComboBox::currentFontChanged, this, &WinProjectPropertiesDialog::fontChanged);
    connect(undoButton, &QPushButton::clicked, this, &WinProjectPropertiesDialog::slotUndo);
    connect(redoButton, &QPushButton::clicked, this, &WinProjectPropertiesDialog::slotRedo);
    connect(copyButton, &QPushButton::clicked, this, &WinProjectPropertiesDialog::slotCopy);
    connect(pasteButton, &QPushButton::clicked, this, &WinProjectPropertiesDialog::slotPaste);
    connect(cutButton, &QPushButton::clicked, this, &WinProjectPropertiesDialog::slotCut);
    // toggled also fires when code changes the button, not just on a click; fontChanged()
    // therefore reaches the editor through these three connections.
    connect(boldButton, &QPushButton::toggled, this, &WinProjectPropertiesDialog::slotBold);
    connect(italicButton, &QPushButton::toggled, this, &WinProjectPropertiesDialog::slotItalic);
    connect(underlineButton, &QPushButton::toggled, this, &WinProjectPropertiesDialog::slotUnderline);
    for (QPushButton* b : {leftAlignButton, centerAlignButton, rightAlignButton, justifyAlignButton})
        connect(b, &QPushButton::toggled, this, &WinProjectPropertiesDialog::slotAlignChanged);
}

// One connection per choice: the family and the size apply once.
void WinProjectPropertiesDialog::setupTextActions() {
    // This is a public slot and may run again: clearing avoids a doubled list of sizes, and the
    // unique connections keep a choice from being applied twice.
    fontSizeComboBox->clear();
    for (int size : QFontDatabase::standardSizes()) fontSizeComboBox->addItem(QString::number(size));
    // textActivated comes from a choice by the user only, so setting the boxes in fontChanged()
    // does not trigger these slots.
    connect(fontSizeComboBox, &QComboBox::textActivated, this,
            &WinProjectPropertiesDialog::slotFontsizeChanged, Qt::UniqueConnection);
    connect(fontComboBox, &QComboBox::textActivated, this, &WinProjectPropertiesDialog::slotFontChanged,
            Qt::UniqueConnection);
}

// setHtml() replaces the whole text and clears the undo history, so undo cannot go back behind the
// loaded description.
void WinProjectPropertiesDialog::setDescription(const QString& html) {
    projectDescriptionTextBrowser->setHtml(html);
    projectDescriptionTextBrowser->viewport()->setFocus();
}

// toHtml() yields a complete HTML document even for an empty editor, so an empty result is no test
// for "no description".
QString WinProjectPropertiesDialog::description() const { return projectDescriptionTextBrowser->toHtml(); }

void WinProjectPropertiesDialog::setProjectName(const QString& name) { projectNameLineEdit->setText(name); }

QString WinProjectPropertiesDialog::projectName() const { return projectNameLineEdit->text(); }

void WinProjectPropertiesDialog::setObjectCount(int count) {
    coutOfObjectsValueLabel->setText(QString::number(count));
}

void WinProjectPropertiesDialog::focusEditor() { projectDescriptionTextBrowser->viewport()->setFocus(); }

// Takes a pointer to a QTextEdit member without arguments, so that the five editing slots share
// one path.
void WinProjectPropertiesDialog::editAndFocus(void (QTextEdit::*command)()) {
    (projectDescriptionTextBrowser->*command)();
    focusEditor();
}

void WinProjectPropertiesDialog::slotUndo() { editAndFocus(&QTextEdit::undo); }
void WinProjectPropertiesDialog::slotRedo() { editAndFocus(&QTextEdit::redo); }
void WinProjectPropertiesDialog::slotCopy() { editAndFocus(&QTextEdit::copy); }
void WinProjectPropertiesDialog::slotCut() { editAndFocus(&QTextEdit::cut); }
void WinProjectPropertiesDialog::slotPaste() { editAndFocus(&QTextEdit::paste); }

void WinProjectPropertiesDialog::slotFontChanged(const QString& family) {
    // Applies to the selected text or, with nothing selected, to what is typed next; the same
    // holds for the other character formats below.
    projectDescriptionTextBrowser->setFontFamily(family);
    focusEditor();
}

void WinProjectPropertiesDialog::slotBold(bool on) {
    projectDescriptionTextBrowser->setFontWeight(on ? QFont::Bold : QFont::Normal);
    focusEditor();
}

void WinProjectPropertiesDialog::slotItalic(bool on) {
    projectDescriptionTextBrowser->setFontItalic(on);
    focusEditor();
}

void WinProjectPropertiesDialog::slotUnderline(bool on) {
    projectDescriptionTextBrowser->setFontUnderline(on);
    focusEditor();
}

void WinProjectPropertiesDialog::slotFontsizeChanged(const QString& size) {
    const int points = size.toInt();
    // toInt() gives 0 for text that is no whole number, and such a size is ignored: "12" sets 12
    // points, "12.5" changes nothing.
    if (points > 0) projectDescriptionTextBrowser->setFontPointSize(points);
    focusEditor();
}

// Runs for a button going on as well as off, so the argument is ignored and the state is read from
// the buttons themselves. With none checked the alignment stays as it was.
void WinProjectPropertiesDialog::slotAlignChanged(bool) {
    QTextEdit* e = projectDescriptionTextBrowser;
    if (justifyAlignButton->isChecked())
        e->setAlignment(Qt::AlignJustify);
    else if (leftAlignButton->isChecked())
        e->setAlignment(Qt::AlignLeft);
    else if (rightAlignButton->isChecked())
        e->setAlignment(Qt::AlignRight);
    else if (centerAlignButton->isChecked())
        e->setAlignment(Qt::AlignHCenter);
    focusEditor();
}

// Runs when the current font of the family box changes and shows its properties in the controls.
void WinProjectPropertiesDialog::fontChanged(const QFont& font) {
    fontComboBox->setEditText(font.family());
    // A size missing from the list, say 13, makes findText() return -1, and the box then shows no
    // choice.
    fontSizeComboBox->setCurrentIndex(fontSizeComboBox->findText(QString::number(font.pointSize())));
    // Weights above normal count as bold, DemiBold too. If this switches the button, slotBold()
    // sets the editor to plain Bold or Normal.
    boldButton->setChecked(font.weight() > QFont::Normal);
    italicButton->setChecked(font.style() != QFont::StyleNormal);
    underlineButton->setChecked(font.underline());
    // The alignment comes from the editor's current paragraph, since a font carries none.
    const Qt::Alignment a = projectDescriptionTextBrowser->alignment();
    if (a & Qt::AlignLeft)
        leftAlignButton->setChecked(true);
    else if (a & Qt::AlignHCenter)
        centerAlignButton->setChecked(true);
    else if (a & Qt::AlignRight)
        rightAlignButton->setChecked(true);
    else if (a & Qt::AlignJustify)
        justifyAlignButton->setChecked(true);
}

void WinProjectPropertiesDialog::slotTextColorChanged() {
    projectDescriptionTextBrowser->setTextColor(textcolorPickFrame->color());
    focusEditor();
}
