#pragma once
// The common part of the line dialogs that work on one plain line of the
// project: the list of every plain line (in the object manager's depth-first
// order, parallel to the form's combo box), the chosen entry and the buttons
// that step to the previous and the next line; and the coupling of a slider
// with its spin box that their forms use.

#include <QDialog>
#include <QPair>
#include <QString>
#include <QVector>

class Path;
class QAbstractButton;
class QComboBox;
class QSlider;
class QSpinBox;

class LineListDialog : public QDialog {
    Q_OBJECT
public:
    // Fills the list and the combo box with every plain line of the project
    // and chooses the first selected one (else the first entry). False, and
    // nothing chosen, for an empty list.
    bool fillPathList();
    const QVector<QPair<QString, Path*>>& lineList() const { return lines_; }
    int chosenIndex() const { return chosen_; }
    // The line of the chosen entry; null for an empty list.
    Path* chosenLine() const;

public slots:
    void slotSelectionChanged(int index);
    void slotBefore();
    void slotAfter();

protected:
    explicit LineListDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {}) : QDialog(parent, flags) {}
    // Called once after the form is built: the form's chooser row.
    void attachLineChooser(QComboBox* combo, QAbstractButton* before, QAbstractButton* after);
    // A slider and its spin box always show the same value.
    static void coupleBothWays(QSlider* slider, QSpinBox* spin);
    // The combo box's entry becomes the chosen one; the step buttons follow.
    void updateStepButtons();
    // Runs whenever another entry is chosen (after filling too).
    virtual void updateForLine() { updateStepButtons(); }

private:
    void stepBy(int delta);

    QComboBox* combo_ = nullptr;
    QAbstractButton* before_ = nullptr;
    QAbstractButton* after_ = nullptr;
    QVector<QPair<QString, Path*>> lines_;
    int chosen_ = 0;
};
