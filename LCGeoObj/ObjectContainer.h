#pragma once
// A folder of the object tree: a geo object without geometry or drawables
// that owns an ordered list of child objects (points, lines and further
// folders). Every whole-tree operation of GeoObjectManager descends into
// folders through the recursive operations here. In a project file a folder
// is a flat run of records: a start record, the records of its contents and
// an end record.

#include "LCGeoObj/LCGeoObject.h"
#include "LCGeoObj/Mementos.h"

#include <QList>

#include <cstdint>

class ObjectContainer : public LCGeoObject {
public:
    // flag 1: a folder (its start record); 2: an end marker.
    explicit ObjectContainer(int flag = 1);
    // The base fields and the flag; the copy has no children.
    ObjectContainer(const ObjectContainer& other);
    ObjectContainer& operator=(const ObjectContainer&) = delete;
    ~ObjectContainer() override;
    void copyFrom(const ObjectContainer& other);

    ObjectContainer* clone() const override;
    // Clearing reaches the whole subtree; setting marks only the folder.
    void setModified(bool m) override;
    void setLink(const QString& link) override { assignLink(link); }
    void setLinkUndoable(const QString& link) override;
    void setName(const QString& name) override { assignName(name); }
    void setNameUndoable(const QString& name) override;
    void setSelected(bool) override {}
    bool isSelected() const override { return false; }
    DrawableObject* drawable2D() const override { return nullptr; }
    DrawableObject* drawable3D() const override { return nullptr; }
    void addDrawables(DispManager*, DispManager*) override {}
    void removeDrawables() override {}

    // The folder's records into the list element; `counter` is the manager's
    // record number, advanced for every record written.
    virtual void saveFlat(XML_File& list, int& counter);
    // What reading a run of records met on the way.
    struct FlatLoadState {
        bool broken = false;   // reading stopped: a record missing, folders nested too deep
        bool dropped = false;  // an object's record could not be read and was left out
    };
    // Reads the folder from record `index` on; `index` ends at the folder's
    // end record (or `count`). False when the record is an end record. When
    // folders nest deeper than `depthLeft` allows, or a record inside is
    // missing, reading stops and the folder keeps what was read; `state`
    // (when given) tells.
    virtual bool loadFlat(XML_File& list, int& index, int count, int depthLeft = kMaxDepth,
                          FlatLoadState* state = nullptr);

    int flag() const { return flag_; }

    // --- Children ----------------------------------------------------------------
    // Registers the child's drawables with the manager's displays.
    void addChild(LCGeoObject* object);
    void insertChild(int index, LCGeoObject* object);
    // Searches the subtree; the folder holding it erases it and removes its
    // drawables. The object is not deleted.
    LCGeoObject* removeChild(LCGeoObject* object);
    void deleteChildren();
    int childCount() const { return static_cast<int>(children_.size()); }
    LCGeoObject* child(int i) const;
    QList<LCGeoObject*> children() const { return children_; }
    const QList<LCGeoObject*>& childList() const { return children_; }
    int indexOfChild(LCGeoObject* object) const;

    // --- Whole subtree (the folder itself excluded) -------------------------------
    int objectCount() const;
    int recordCount() const;
    LCGeoObject* objectAt(int n, int& counter) const;
    LCGeoObject* findByName(const QString& name) const;
    LCGeoObject* findById(LCGUID id) const;
    LCGeoObject* findByDrawable(const DrawableObject* drawable) const;
    bool isNameUnique(const QString& name) const;
    bool isIdUnused(LCGUID id) const;
    void selectedObjects(QList<LCGeoObject*>& out) const;
    void allObjects(QList<LCGeoObject*>& out, int& counter);
    void setAllSelected(bool on);
    void setPickMode3D(bool on);
    bool updatePathSegments();
    // Hands a drawn terrain tile to every line inside.
    void terrainTileChanged(std::uint32_t key, std::uint32_t tileHandle);
    void renumberPriorities(int& counter);
    void updateProjection() override;

    ObjectContainerMemento createMemento() const;
    // True when a child was removed, moved or created or a child's restore
    // reported a change.
    bool restoreMemento(const ObjectContainerMemento& m);

    static constexpr int kMaxDepth = 256;

private:
    int flag_ = 1;
    QList<LCGeoObject*> children_;
};
