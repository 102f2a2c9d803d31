#pragma once
// The base of every object the user places on the map: point objects (POI),
// lines, areas and routed lines (Path) and folders (ObjectContainer). It holds
// what they share: the id, the descriptive texts, the lock and order fields,
// the modified flag, the run of same-kind undoable edits that share one undo
// command, and the highlight animation that pushes point signs apart for a
// moment in the 2D view. It writes and reads the common keys of every
// object's XML element.
//
// Objects are owned by GeoObjectManager or by the container holding them.
// GUI thread only.

#include "LCGeoObj/GeoServices.h"
#include "LCGeoObj/LCGUID.h"
#include "geometry/core/Points.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class DispManager;
class ObjectContainer;
class QtCommand;
class XML_File;

// Kind of the last undoable edit that opened no run.
inline constexpr int kNoRun = 13;

// A pointer to a geo object that answers null once the object is deleted.
class GeoObjectGuard;

class LCGeoObject {
public:
    LCGeoObject();
    explicit LCGeoObject(LCGUID id);
    // Copies every field except the last change kind (a copy starts a new
    // run) and the registration of its run command.
    LCGeoObject(const LCGeoObject& other);
    // The same; the target keeps its last change kind.
    LCGeoObject& operator=(const LCGeoObject& other);
    virtual ~LCGeoObject();

    // --- Operations of the kinds -------------------------------------------
    // A new object copied from this one, with a new id.
    virtual LCGeoObject* clone() const = 0;
    virtual void setModified(bool m);
    virtual void setLink(const QString& link) = 0;
    virtual void setLinkUndoable(const QString& link) = 0;
    virtual void setName(const QString& name) = 0;
    virtual void setNameUndoable(const QString& name) = 0;
    virtual void setSelected(bool on) = 0;
    virtual bool isSelected() const = 0;
    virtual DrawableObject* drawable2D() const = 0;
    virtual DrawableObject* drawable3D() const = 0;
    // The base keys; subclasses append their own.
    virtual void save(XML_File& element);
    // Reads the base keys (direct children of the element); always true.
    virtual bool load(XML_File& element);
    virtual void addDrawables(DispManager* display2D, DispManager* display3D) = 0;
    virtual void removeDrawables() = 0;
    // Called whenever the object is marked modified.
    virtual void onModified() {}
    // Recomputes projected positions after the map projection changed.
    virtual void updateProjection() {}
    // A line links some of its points to this object (points only keep them).
    virtual void addLink(LCGUID) {}
    virtual void removeLink(LCGUID) {}

    // --- Fields ---------------------------------------------------------------
    QString name() const { return name_; }
    QString remark() const { return remark_; }
    QString link() const { return link_; }
    int geoObjectType() const { return geoObjectType_; }
    int priority() const { return priority_; }
    bool isModified() const { return modified_; }
    LCGUID id() const { return id_; }
    void setId(LCGUID id) {
        if (id_ != id) touchTree();
        id_ = id;
    }
    bool isLocked() const { return locked_; }
    void setLocked(bool on) { locked_ = on; }
    ObjectContainer* parent() const { return parent_; }
    void setParent(ObjectContainer* parent) {
        if (parent_ != parent) touchTree();
        parent_ = parent;
    }
    QString cloudId() const { return cloudId_; }
    void setCloudId(const QString& id) { cloudId_ = id; }
    void setRemark(const QString& remark) { remark_ = remark; }
    void setGeoObjectType(int type) { geoObjectType_ = type; }

    // Stored here and in both drawables that exist.
    void setPriority(int priority);
    // The visible flag of both drawables; the object keeps none itself.
    void setVisible(bool on);
    // The 2D drawable's visible flag; false without one.
    bool isVisible() const;

    // A new id from the current time and a random number, salted with the
    // object's current geo-object type.
    LCGUID generateId() const;
    // Sets GeoObjectManager's modified flag.
    void markProjectModified();

    // --- Membership of the open project's tree ---------------------------------
    // Set by GeoObjectManager (and by folders of the tree for what they take
    // in) on the object and everything inside it; cleared when taken out.
    bool inProject() const { return inProject_; }
    void setInProject(bool on);
    // A counter that moves whenever the name, id, priority, parent or (for a
    // folder) the contents of an object of the project's tree change, or the
    // tree itself does; the manager keeps its name and id lookups while it
    // stands still.
    static std::uint64_t treeRevision();
    static void advanceTreeRevision();

    // --- Runs of undoable edits ------------------------------------------------
    int lastChangeKind() const { return lastChangeKind_; }
    void setLastChangeKind(int kind);
    // Whether an undoable edit of `kind` joins the open run: the kind equals
    // the last change kind and the command of the run is still the top
    // command of the undo stack (not undone, not fallen off its limit, not
    // covered by a later command).
    bool continuesRun(int kind) const;
    // Opens a run of `kind` recorded by `command` (null when it was not
    // pushed).
    void startRun(int kind, QtCommand* command);

    // --- Highlight animation ------------------------------------------------------
    void setHighlightOffset(const P2D& offset) { highlightOffset_ = offset; }
    void setHighlightRising(bool on) { highlightRising_ = on; }
    void setHighlightFactor(float factor) { highlightFactor_ = factor; }
    float highlightFactor() const { return highlightFactor_; }
    bool highlightRising() const { return highlightRising_; }
    // One step of the animation; true with the sign's displacement in `out`.
    bool stepHighlight(P2D& out);

protected:
    // Every field of the table from `other` except the last change kind and
    // the run command.
    void copyFields(const LCGeoObject& other);
    // The plain name and link assignment the kinds' setters share.
    void assignName(const QString& name) {
        if (name_ != name) touchTree();
        name_ = name;
    }
    void assignLink(const QString& link) { link_ = link; }
    void assignPriority(int priority) {
        if (priority_ != priority) touchTree();
        priority_ = priority;
    }
    // Moves the tree revision when this object belongs to the tree.
    void touchTree() const {
        if (inProject_) advanceTreeRevision();
    }

private:
    friend class GeoObjectGuard;

    ObjectContainer* parent_ = nullptr;
    QString name_ = QStringLiteral("Object");
    int geoObjectType_ = 0;
    QString remark_;
    QString link_;
    LCGUID id_ = 0;
    QString cloudId_;
    bool locked_ = false;
    int priority_ = 0;
    int lastChangeKind_ = kNoRun;
    QPointer<QtCommand> runCommand_;
    std::optional<P2D> highlightOffset_;
    float highlightFactor_ = 0.0f;
    bool highlightRising_ = false;
    bool modified_ = false;
    bool inProject_ = false;
    // Shared with the guards; cleared when the object is deleted.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class GeoObjectGuard {
public:
    GeoObjectGuard() = default;
    explicit GeoObjectGuard(LCGeoObject* object) { reset(object); }
    void reset(LCGeoObject* object) {
        object_ = object;
        alive_ = object ? object->alive_ : std::shared_ptr<bool>();
    }
    // The object, or null when none was set or it has been deleted since.
    LCGeoObject* get() const { return alive_ && *alive_ ? object_ : nullptr; }

private:
    LCGeoObject* object_ = nullptr;
    std::shared_ptr<bool> alive_;
};
