#pragma once
// The state of the interactive line editor: which geo object is edited and
// which of four add-point modes is on (at most one), with the editor's
// commands on the edited line: delete the current point, split, reverse, set
// and delete bridges. The toolbar buttons call the slots; the 2D view and the
// line panels read the modes and listen to signalUpdate.
//
// The edited object is held through a guard: when undo, a join or the object
// window deletes it, the editor sees no object instead of a dangling one.

#include <QObject>

#include "LCGeoObj/LCGeoObject.h"

class Path;

class PathEditLogic : public QObject {
    Q_OBJECT
public:
    // The one instance, created on first use and never destroyed.
    static PathEditLogic* instance();

    void setObject(LCGeoObject* object);
    // The edited object; null when none is set or it has been deleted.
    LCGeoObject* object() const { return object_.get(); }

    bool addAtBegin() const { return addAtBegin_; }
    bool addAtEnd() const { return addAtEnd_; }
    bool addBeforeCurrent() const { return addBeforeCurrent_; }
    bool addAfterCurrent() const { return addAfterCurrent_; }
    bool isAddModeActive() const { return addAtBegin_ || addAtEnd_ || addBeforeCurrent_ || addAfterCurrent_; }
    bool isLineSelected() const;
    bool isAreaSelected() const;
    bool isObjectLocked() const;
    void update() { emitSignalUpdate(); }
    // All modes off; picking in the views is left as it is.
    void resetAddModes();
    void emitSignalUpdate();

signals:
    void signalUpdate();

public slots:
    void slotAddPointAtBegin(bool on);
    void slotAddPointAtEnd(bool on);
    void slotAddPointBeforeCurrent(bool on);
    void slotAddPointAfterCurrent(bool on);
    void slotDeactivateAll();
    void slotDeleteCurrent();
    void slotSplitPath();
    void slotReversePath();
    void slotSetBridge();
    void slotDelBridge();

private:
    PathEditLogic() = default;
    Path* editedPath() const;
    void setMode(bool& mode, bool on);

    GeoObjectGuard object_;
    bool addAtBegin_ = false;
    bool addAtEnd_ = false;
    bool addBeforeCurrent_ = false;
    bool addAfterCurrent_ = false;
    bool busy_ = false;
};
