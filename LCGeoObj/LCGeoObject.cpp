/*
 * Keeps the state common to all map objects and tells the rest of the program when it changes.
 * Edits to an object in the project's tree move a global revision counter, which lets cached
 * lookups notice that they are stale. Marking an object modified passes on to the project,
 * priority and visibility pass on to the drawables, and the run functions decide whether an edit
 * may join the undo command on top of the stack.
 */
#include "LCGeoObj/LCGeoObject.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ObjectContainer.h"
#include "UtilsLib/QtCommand.h"
#include "UtilsLib/QtUndoStack.h"
#include "UtilsLib/XML_File.h"

#include <QUndoStack>

// The type is still 0 at this point, so the id is salted with 0 whatever kind the subclass sets
// later.
LCGeoObject::LCGeoObject() { id_ = generateId(); }

LCGeoObject::LCGeoObject(LCGUID id) : id_(id) {}

// The copy has the same id and parent pointer as the source but starts outside the project's tree,
// with its own life flag.
LCGeoObject::LCGeoObject(const LCGeoObject& other) { copyFields(other); }

LCGeoObject& LCGeoObject::operator=(const LCGeoObject& other) {
    if (this != &other) copyFields(other);
    return *this;
}

// The revision moves first, so lookups holding this object become stale. The flag is shared with
// the guards and outlives the object, which is how they learn of the deletion.
LCGeoObject::~LCGeoObject() {
    touchTree();
    *alive_ = false;
}

namespace {
std::uint64_t treeRevisionCounter = 0;
}

std::uint64_t LCGeoObject::treeRevision() { return treeRevisionCounter; }

void LCGeoObject::advanceTreeRevision() { ++treeRevisionCounter; }

void LCGeoObject::setInProject(bool on) {
    if (inProject_ != on) advanceTreeRevision();
    inProject_ = on;
    // Descends even if the folder's own flag did not change, so children that differ are brought
    // into line.
    if (auto* folder = dynamic_cast<ObjectContainer*>(this))
        for (LCGeoObject* c : folder->childList()) c->setInProject(on);
}

void LCGeoObject::copyFields(const LCGeoObject& other) {
    // Uses the target's own membership, which is not copied: assigning to an object in the tree
    // moves the revision, filling a new copy does not.
    touchTree();
    parent_ = other.parent_;
    name_ = other.name_;
    geoObjectType_ = other.geoObjectType_;
    remark_ = other.remark_;
    link_ = other.link_;
    id_ = other.id_;
    cloudId_ = other.cloudId_;
    locked_ = other.locked_;
    priority_ = other.priority_;
    highlightOffset_ = other.highlightOffset_;
    highlightFactor_ = other.highlightFactor_;
    highlightRising_ = other.highlightRising_;
    modified_ = other.modified_;
}

void LCGeoObject::setModified(bool m) {
    // The project is marked only on the change from unmodified to modified, whereas onModified
    // runs on every call with true and still sees the old flag. Clearing the flag leaves the
    // project's flag alone.
    if (!modified_ && m) markProjectModified();
    if (m) onModified();
    modified_ = m;
}

void LCGeoObject::save(XML_File& e) {
    e.writeString(QStringLiteral("Name"), name_);
    e.writeString(QStringLiteral("Remark"), remark_);
    e.writeString(QStringLiteral("Link"), link_);
    e.writeInt(QStringLiteral("Priority"), priority_);
    e.writeUInt64(QStringLiteral("ID"), id_);
    e.writeBool(QStringLiteral("Locked"), locked_);
}

bool LCGeoObject::load(XML_File& element) {
    // Only the object's own keys count: a drawable's element below it may
    // hold keys of the same name.
    XML_File e(element);
    e.setDirectValues(true);
    touchTree();
    // The current values serve as fallbacks for missing keys; the lock instead falls back to
    // unlocked.
    name_ = e.readString(QStringLiteral("Name"), name_);
    remark_ = e.readString(QStringLiteral("Remark"), remark_);
    link_ = e.readFileName(QStringLiteral("Link"), link_);
    priority_ = e.readInt(QStringLiteral("Priority"), priority_);
    id_ = static_cast<LCGUID>(e.readInt64(QStringLiteral("ID"), static_cast<int64_t>(id_)));
    locked_ = e.readBool(QStringLiteral("Locked"), false);
    return true;
}

void LCGeoObject::setPriority(int priority) {
    if (priority_ != priority) touchTree();
    priority_ = priority;
    if (DrawableObject* d = drawable2D()) d->priority = priority;
    if (DrawableObject* d = drawable3D()) d->priority = priority;
}

void LCGeoObject::setVisible(bool on) {
    if (DrawableObject* d = drawable2D()) d->visible = on;
    if (DrawableObject* d = drawable3D()) d->visible = on;
}

bool LCGeoObject::isVisible() const {
    const DrawableObject* d = drawable2D();
    return d && d->visible;
}

LCGUID LCGeoObject::generateId() const { return geo::newId(geoObjectType_); }

void LCGeoObject::markProjectModified() { GeoObjectManager::instance()->setModified(true); }

void LCGeoObject::setLastChangeKind(int kind) {
    lastChangeKind_ = kind;
    // Forgetting the command closes the run: even an edit of the same kind does not join until
    // startRun is called again.
    runCommand_.clear();
}

bool LCGeoObject::continuesRun(int kind) const {
    if (kind != lastChangeKind_ || kind == kNoRun || runCommand_.isNull()) return false;
    QtUndoStack* stack = QtUndoStack::instance();
    if (!stack) return false;
    const QUndoStack* s = stack->stack();
    // The index is the number of commands currently applied. With three commands and one undone it
    // is 2, so the top is command 1 and the undone one no longer matches. A deleted command has
    // already been ruled out, because the QPointer is then null.
    const int top = s->index() - 1;
    return top >= 0 && s->command(top) == static_cast<const QUndoCommand*>(runCommand_.data());
}

void LCGeoObject::startRun(int kind, QtCommand* command) {
    lastChangeKind_ = kind;
    runCommand_ = command;
}

// The displacement uses the factor from before this step. With offset (10, 0) and a falling factor
// of 0.5, successive calls give 5, 3 and 1, and the factor then stops at 0. A rise from 0 returns
// false on its first call.
bool LCGeoObject::stepHighlight(P2D& out) {
    GeoObjectManager* gom = GeoObjectManager::instance();
    out = P2D(0.0, 0.0);
    bool result = false;
    if (highlightFactor_ > 0.0f) {
        if (highlightOffset_) {
            out = P2D(highlightOffset_->x * highlightFactor_, highlightOffset_->y * highlightFactor_);
            result = true;
        }
        gom->redraw2D = true;
        if (!highlightRising_) {
            highlightFactor_ = static_cast<float>(static_cast<double>(highlightFactor_) - 0.2);
            if (highlightFactor_ <= 0.0f) {
                highlightFactor_ = 0.0f;
                // Reached once per fade, because a factor of 0 fails the outer test on the next
                // call; the last object to finish stops the animation.
                --gom->highlightCount;
                if (gom->highlightCount <= 0) gom->highlightRunning = false;
            }
        }
    }
    if (highlightRising_) {
        highlightFactor_ = static_cast<float>(static_cast<double>(highlightFactor_) + 0.2);
        if (highlightFactor_ > 1.0f) highlightFactor_ = 1.0f;
        gom->redraw2D = true;
    }
    return result;
}
