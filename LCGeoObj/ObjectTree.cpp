#include "LCGeoObj/ObjectTree.h"

#include "LCGeoObj/ObjectContainer.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "UtilsLib/XML_File.h"

#include <algorithm>
#include <utility>

namespace objecttree {

namespace {

ObjectContainer* asFolder(LCGeoObject* o) {
    return o->geoObjectType() == 2 ? static_cast<ObjectContainer*>(o) : nullptr;
}

}  // namespace

int objectCount(const List& list) {
    int n = 0;
    for (LCGeoObject* o : list) {
        ++n;
        if (ObjectContainer* f = asFolder(o)) n += objectCount(f->childList());
    }
    return n;
}

int recordCount(const List& list) {
    int n = 0;
    for (LCGeoObject* o : list) {
        ObjectContainer* f = asFolder(o);
        n += f ? 2 + recordCount(f->childList()) : 1;
    }
    return n;
}

LCGeoObject* objectAt(const List& list, int n, int& counter) {
    for (LCGeoObject* o : list) {
        if (counter == n) return o;
        ++counter;
        if (ObjectContainer* f = asFolder(o))
            if (LCGeoObject* found = objectAt(f->childList(), n, counter)) return found;
    }
    return nullptr;
}

void allObjects(const List& list, List& out, int& counter) {
    for (LCGeoObject* o : list) {
        out.append(o);
        o->setPriority(++counter);
        if (ObjectContainer* f = asFolder(o)) allObjects(f->childList(), out, counter);
    }
}

void selectedObjects(const List& list, List& out) {
    for (LCGeoObject* o : list) {
        if (o->isSelected()) out.append(o);
        if (ObjectContainer* f = asFolder(o)) selectedObjects(f->childList(), out);
    }
}

namespace {

template <typename Match>
LCGeoObject* findFirst(const List& list, const Match& match) {
    for (LCGeoObject* o : list) {
        if (match(o)) return o;
        if (ObjectContainer* f = asFolder(o))
            if (LCGeoObject* found = findFirst(f->childList(), match)) return found;
    }
    return nullptr;
}

}  // namespace

LCGeoObject* findByName(const List& list, const QString& name) {
    return findFirst(list, [&name](LCGeoObject* o) { return o->name() == name; });
}

LCGeoObject* findById(const List& list, LCGUID id) {
    return findFirst(list, [id](LCGeoObject* o) { return o->id() == id; });
}

LCGeoObject* findByDrawable(const List& list, const DrawableObject* drawable) {
    if (!drawable) return nullptr;
    return findFirst(list, [drawable](LCGeoObject* o) {
        return o->drawable2D() == drawable || o->drawable3D() == drawable;
    });
}

void setAllSelected(const List& list, bool on) {
    for (LCGeoObject* o : list) {
        o->setSelected(on);
        if (ObjectContainer* f = asFolder(o)) setAllSelected(f->childList(), on);
    }
}

void setPickMode3D(const List& list, bool on) {
    for (LCGeoObject* o : list) {
        if (DrawableObject* d = o->drawable3D()) d->pickable = on;
        if (ObjectContainer* f = asFolder(o)) setPickMode3D(f->childList(), on);
    }
}

bool updatePathSegments(const List& list) {
    bool any = false;
    for (LCGeoObject* o : list) {
        if (o->geoObjectType() == 1)
            any = static_cast<Path*>(o)->buildSegments() || any;
        else if (ObjectContainer* f = asFolder(o))
            any = updatePathSegments(f->childList()) || any;
    }
    return any;
}

void terrainTileChanged(const List& list, std::uint32_t key, std::uint32_t tileHandle) {
    for (LCGeoObject* o : list) {
        if (o->geoObjectType() == 1)
            static_cast<Path*>(o)->terrainTileChanged(key, tileHandle);
        else if (ObjectContainer* f = asFolder(o))
            f->terrainTileChanged(key, tileHandle);
    }
}

void sizeTreesToTerrain(const List& list) {
    for (LCGeoObject* o : list) {
        if (o->geoObjectType() == 1)
            static_cast<Path*>(o)->sizeTreeToTerrain();
        else if (ObjectContainer* f = asFolder(o))
            sizeTreesToTerrain(f->childList());
    }
}

void renumberPriorities(const List& list, int& counter) {
    for (LCGeoObject* o : list) {
        if (ObjectContainer* f = asFolder(o))
            renumberPriorities(f->childList(), counter);
        else
            o->setPriority(++counter);
    }
}

void saveRecords(XML_File& recordList, int& counter, const List& list) {
    for (LCGeoObject* o : list) {
        if (ObjectContainer* f = asFolder(o)) {
            f->saveFlat(recordList, counter);
            continue;
        }
        XML_File record = recordList.addListElement(QStringLiteral("LCGeoObject"), counter);
        record.writeInt(QStringLiteral("GeoObjectType"), o->geoObjectType());
        o->save(record);
        ++counter;
    }
}

LCGeoObject* loadObjectRecord(XML_File& record, int type, bool* dropped) {
    std::unique_ptr<LCGeoObject> object;
    if (type == 0)
        object = std::make_unique<POI>();
    else if (type == 1)
        object = std::make_unique<Path>();
    else
        return nullptr;
    if (object->load(record)) return object.release();
    if (dropped) *dropped = true;
    return nullptr;
}

std::vector<std::unique_ptr<GeoObjectMemento>> snapshots(const List& list) {
    std::vector<std::unique_ptr<GeoObjectMemento>> out;
    for (qsizetype i = 0; i < list.size(); ++i) {
        LCGeoObject* o = list[i];
        std::unique_ptr<GeoObjectMemento> entry;
        switch (o->geoObjectType()) {
            case 0:
                entry = std::make_unique<POIMemento>(static_cast<POI*>(o)->createMemento());
                break;
            case 1:
                entry = std::make_unique<PathMemento>(static_cast<Path*>(o)->createMemento());
                break;
            case 2:
                entry = std::make_unique<ObjectContainerMemento>(
                    static_cast<ObjectContainer*>(o)->createMemento());
                break;
            default:
                continue;
        }
        entry->index = static_cast<int>(i);
        out.push_back(std::move(entry));
    }
    return out;
}

LCGeoObject* newObjectOfType(int type) {
    switch (type) {
        case 0:
            return new POI();
        case 1:
            return new Path();
        case 2:
            return new ObjectContainer(1);
        default:
            return nullptr;
    }
}

bool restoreOn(LCGeoObject* o, const GeoObjectMemento& m) {
    switch (o->geoObjectType()) {
        case 0:
            if (auto p = dynamic_cast<const POIMemento*>(&m)) return static_cast<POI*>(o)->restoreMemento(*p);
            break;
        case 1:
            if (auto p = dynamic_cast<const PathMemento*>(&m))
                return static_cast<Path*>(o)->restoreMemento(*p);
            break;
        case 2:
            if (auto p = dynamic_cast<const ObjectContainerMemento*>(&m))
                return static_cast<ObjectContainer*>(o)->restoreMemento(*p);
            break;
        default:
            break;
    }
    return false;
}

bool restoreList(const std::function<List()>& current, const std::vector<const GeoObjectMemento*>& entries,
                 const std::function<void(LCGeoObject*)>& remove,
                 const std::function<void(LCGeoObject*, int)>& insert) {
    bool changed = false;
    for (LCGeoObject* o : current()) {
        const bool known = std::any_of(entries.begin(), entries.end(),
                                       [o](const GeoObjectMemento* e) { return e->id == o->id(); });
        if (!known) {
            remove(o);
            delete o;
            changed = true;
        }
    }
    // First the list's order, then every object's values: an insertion may
    // renumber the priorities of objects already restored.
    std::vector<std::pair<LCGeoObject*, const GeoObjectMemento*>> restored;
    int position = 0;
    for (const GeoObjectMemento* entry : entries) {
        const int i = position;
        List list = current();
        LCGeoObject* o = i < list.size() ? list[i] : nullptr;
        if (!o || o->id() != entry->id) {
            auto elsewhere = std::find_if(list.begin(), list.end(),
                                          [&entry](LCGeoObject* c) { return c->id() == entry->id; });
            if (elsewhere != list.end()) {
                LCGeoObject* moved = *elsewhere;
                remove(moved);
                insert(moved, i);
            } else {
                LCGeoObject* created = newObjectOfType(entry->geoObjectType);
                if (!created) continue;
                insert(created, i);
            }
            changed = true;
            list = current();
            o = i < list.size() ? list[i] : nullptr;
        }
        ++position;
        if (o) restored.emplace_back(o, entry);
    }
    for (const auto& [o, entry] : restored)
        if (restoreOn(o, *entry)) changed = true;
    return changed;
}

}  // namespace objecttree
