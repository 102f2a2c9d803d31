#pragma once
// What the pages for several objects share: the selection kept by ids and
// looked up at each use, the filling flag, and runs of changes of one
// attribute that form one undo step restoring the whole object list. A run
// ends with a new selection and whenever the undo stack's index leaves the
// run's command (an undo, a redo, another edit), so every change after that
// opens a step of its own. Also the controls' common or mixed states.

#include "LCGeoObj/LCGUID.h"
#include "geometry/core/RGBAColor.h"

#include <QColor>
#include <QString>

#include <vector>

class LCGeoObject;
class QColorPickFrame;
class QObject;
class QUndoStack;
class WinComboBox;
class WinLockButton;
class WinSpinBox;

class ListPageEdits {
public:
    // undoText: the step's text with %1 for the attribute's name.
    ListPageEdits(QObject* page, QString undoText);

    // A new selection; the run ends.
    void setObjects(const std::vector<LCGeoObject*>& objects);
    // The selected objects still there, in selection order.
    std::vector<LCGeoObject*> objects() const;

    bool filling = false;
    int lastAttribute() const { return last_; }

    // Before a change of attribute (1, 2, ...) named name: a new undo step
    // unless the change continues the run of that attribute.
    void beginChange(int attribute, const QString& name);
    // The same unless filling; false while filling (the change is ignored).
    bool change(int attribute, const QString& name);
    // An undo step of the whole object list named after the attribute.
    void pushStep(const QString& name);
    // The lock set directly on every object, marked modified.
    void setLocked(bool on);

    // Common value or mixed state; the controls' own handling leaves an
    // earlier mixed state first. Filling only (the controls' signals reach
    // the page's slots, which do nothing meanwhile).
    static void showLock(WinLockButton* button, bool mixed, bool locked);
    static void showValue(WinSpinBox* box, bool mixed, double value);
    // A new range; an earlier mixed state is left first.
    static void setRange(WinSpinBox* box, int minimum, int maximum);
    static void showEntry(WinComboBox* box, bool mixed, int entry);
    static void showColor(QColorPickFrame* frame, bool mixed, const RGBAColor& c);
    // The frame's colour as a colour record (alpha 1).
    static RGBAColor frameColor(const QColorPickFrame* frame);
    // The chosen entry among the real ones (a mixed box's blank first entry
    // not counted); -1 for the blank.
    static int entryOf(const WinComboBox* box);
    static bool sameColor(const RGBAColor& a, const RGBAColor& b);

private:
    void watch(QUndoStack* stack);

    QObject* page_;
    QString undoText_;
    std::vector<LCGUID> ids_;
    int last_ = 0;
    int commandIndex_ = -1;
    bool pushing_ = false;
    QUndoStack* watched_ = nullptr;
};
