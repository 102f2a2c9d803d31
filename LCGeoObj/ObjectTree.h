#pragma once
// The operations over a list of geo objects that descend into folders. The
// object manager runs them on its top-level list, every folder on its
// children, so a walk gives one continuous numbering through the tree.
//
// The walk order: each object of the list in order, a folder's contents
// right after the folder, recursively.

#include "LCGeoObj/LCGUID.h"
#include "LCGeoObj/Mementos.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class DrawableObject;
class LCGeoObject;
class XML_File;

namespace objecttree {

using List = QList<LCGeoObject*>;

// Every object inside, folders counted as objects.
int objectCount(const List& list);
// The records of the project file: one per object, two more per folder.
int recordCount(const List& list);
// Object n of the walk; `counter` is the number of objects passed so far.
LCGeoObject* objectAt(const List& list, int n, int& counter);
// Appends the walk to `out`; every object's priority becomes its number
// (counter + 1, ...).
void allObjects(const List& list, List& out, int& counter);
void selectedObjects(const List& list, List& out);
LCGeoObject* findByName(const List& list, const QString& name);
LCGeoObject* findById(const List& list, LCGUID id);
LCGeoObject* findByDrawable(const List& list, const DrawableObject* drawable);
void setAllSelected(const List& list, bool on);
void setPickMode3D(const List& list, bool on);
// True when any line inside rebuilt its segments.
bool updatePathSegments(const List& list);
// Hands a drawn terrain tile to every line of the list and its folders.
void terrainTileChanged(const List& list, std::uint32_t key, std::uint32_t tileHandle);
// Every line of the list and its folders sized to the manager's terrain.
void sizeTreesToTerrain(const List& list);
// Priorities counter + 1, ... for the objects that are no folders.
void renumberPriorities(const List& list, int& counter);

// Writes the list's records: a folder its run of records, any other object
// one record "LCGeoObject" with its type and keys. `counter` advances.
void saveRecords(XML_File& recordList, int& counter, const List& list);
// A new point or line read from a record of type 0 or 1; null when the
// record cannot be read (then `dropped` is set) or is of another type.
LCGeoObject* loadObjectRecord(XML_File& record, int type, bool* dropped);

// Snapshots of the list's objects, each tagged with its index.
std::vector<std::unique_ptr<GeoObjectMemento>> snapshots(const List& list);
// The snapshots as the restore takes them.
template <class Pointer>
std::vector<const GeoObjectMemento*> entryPointers(const std::vector<Pointer>& entries) {
    std::vector<const GeoObjectMemento*> out;
    out.reserve(entries.size());
    for (const Pointer& e : entries) out.push_back(e.get());
    return out;
}
// A new object of a snapshot's type (0 point, 1 line, 2 folder), else null.
LCGeoObject* newObjectOfType(int type);
// Restores a snapshot on an object of its kind; true when that reported a
// change.
bool restoreOn(LCGeoObject* object, const GeoObjectMemento& m);
// Brings a list back to snapshots, matching objects by id: objects the
// snapshots do not know are taken out (remove) and deleted, the others moved
// or created (insert at a position) in the snapshots' order, then each
// restores its snapshot. True when anything was removed, moved or created or
// an object reported a change.
bool restoreList(const std::function<List()>& current, const std::vector<const GeoObjectMemento*>& entries,
                 const std::function<void(LCGeoObject*)>& remove,
                 const std::function<void(LCGeoObject*, int)>& insert);

}  // namespace objecttree
