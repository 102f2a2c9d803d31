#include "LCGeoObj/GeoObjectManager.h"

#include "LCGeoObj/ObjectContainer.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "UtilsLib/XML_File.h"

#include <algorithm>

GeoObjectManager* GeoObjectManager::instance() {
    static GeoObjectManager* manager = new GeoObjectManager();
    return manager;
}

GeoObjectManager::GeoObjectManager() = default;

GeoObjectManager::~GeoObjectManager() {
    for (LCGeoObject* o : objects_) {
        o->removeDrawables();
        delete o;
    }
}

bool GeoObjectManager::addObject(LCGeoObject* object, ObjectContainer* parent) {
    if (!object) return false;
    return addObjectNamed(object, object->name(), parent);
}

bool GeoObjectManager::addObjectNamed(LCGeoObject* object, const QString& name, ObjectContainer* parent) {
    if (!object) return false;
    if (!parent) object->addDrawables(display2D_, display3D_);
    object->setName(makeUniqueName(name));
    object->setId(uniqueId(object->id()));
    object->setParent(parent);
    if (parent)
        parent->addChild(object);
    else
        objects_.append(object);
    setModified(true);
    return true;
}

bool GeoObjectManager::insertObject(LCGeoObject* object, int index, ObjectContainer* parent) {
    if (!object) return false;
    if (!parent) object->addDrawables(display2D_, display3D_);
    object->setName(makeUniqueName(object->name()));
    object->setId(uniqueId(object->id()));
    object->setParent(parent);
    if (parent) {
        parent->insertChild(index, object);
    } else if (index < 0 || index >= objects_.size()) {
        objects_.append(object);
    } else {
        objects_.insert(index, object);
    }
    renumberPriorities();
    setModified(true);
    return true;
}

LCGeoObject* GeoObjectManager::removeObject(LCGeoObject* object) {
    if (!object) return nullptr;
    for (qsizetype i = 0; i < objects_.size(); ++i) {
        LCGeoObject* entry = objects_[i];
        if (entry == object) {
            emit sigDeletingGeoObj(object);
            objects_.removeAt(i);
            object->removeDrawables();
            setModified(true);
            return object;
        }
        if (entry->geoObjectType() == 2 && static_cast<ObjectContainer*>(entry)->removeChild(object)) {
            emit sigDeletingGeoObj(object);
            setModified(true);
            return object;
        }
    }
    return nullptr;
}

LCGeoObject* GeoObjectManager::removeObjectByName(const QString& name) {
    return removeObject(findObjectByName(name));
}

void GeoObjectManager::clear() {
    const QList<LCGeoObject*> objects = std::exchange(objects_, {});
    for (LCGeoObject* o : objects) {
        o->removeDrawables();
        delete o;
    }
    setModified(false);
    emit sigObjectListChanged();
}

LCGeoObject* GeoObjectManager::object(int i) const {
    return i >= 0 && i < objects_.size() ? objects_[i] : nullptr;
}

int GeoObjectManager::indexInContainer(LCGeoObject* object, LCGeoObject* container) const {
    if (!container || container->geoObjectType() != 2) return -1;
    return static_cast<ObjectContainer*>(container)->indexOfChild(object);
}

int GeoObjectManager::objectCount() const {
    int n = 0;
    for (LCGeoObject* o : objects_) {
        ++n;
        if (o->geoObjectType() == 2) n += static_cast<ObjectContainer*>(o)->objectCount();
    }
    return n;
}

int GeoObjectManager::recordCount() const {
    int n = 0;
    for (LCGeoObject* o : objects_)
        n += o->geoObjectType() == 2 ? 2 + static_cast<ObjectContainer*>(o)->recordCount() : 1;
    return n;
}

LCGeoObject* GeoObjectManager::objectAt(int n) const {
    int counter = 0;
    for (LCGeoObject* o : objects_) {
        if (counter == n) return o;
        ++counter;
        if (o->geoObjectType() == 2)
            if (LCGeoObject* found = static_cast<ObjectContainer*>(o)->objectAt(n, counter)) return found;
    }
    return nullptr;
}

QList<LCGeoObject*> GeoObjectManager::allObjects() {
    QList<LCGeoObject*> out;
    int counter = 0;
    for (LCGeoObject* o : objects_) {
        out.append(o);
        o->setPriority(++counter);
        if (o->geoObjectType() == 2) static_cast<ObjectContainer*>(o)->allObjects(out, counter);
    }
    return out;
}

QList<LCGeoObject*> GeoObjectManager::selectedObjects() const {
    QList<LCGeoObject*> out;
    for (LCGeoObject* o : objects_) {
        if (o->isSelected()) out.append(o);
        if (o->geoObjectType() == 2) static_cast<ObjectContainer*>(o)->selectedObjects(out);
    }
    return out;
}

LCGeoObject* GeoObjectManager::findObjectByName(const QString& name) const {
    for (LCGeoObject* o : objects_) {
        if (o->name() == name) return o;
        if (o->geoObjectType() == 2)
            if (LCGeoObject* found = static_cast<ObjectContainer*>(o)->findByName(name)) return found;
    }
    return nullptr;
}

LCGeoObject* GeoObjectManager::findObjectById(LCGUID id) const {
    for (LCGeoObject* o : objects_) {
        if (o->id() == id) return o;
        if (o->geoObjectType() == 2)
            if (LCGeoObject* found = static_cast<ObjectContainer*>(o)->findById(id)) return found;
    }
    return nullptr;
}

LCGeoObject* GeoObjectManager::findObjectByDrawable(const DrawableObject* drawable) const {
    if (!drawable) return nullptr;
    for (LCGeoObject* o : objects_) {
        if (o->drawable2D() == drawable || o->drawable3D() == drawable) return o;
        if (o->geoObjectType() == 2)
            if (LCGeoObject* found = static_cast<ObjectContainer*>(o)->findByDrawable(drawable)) return found;
    }
    return nullptr;
}

bool GeoObjectManager::isIdUnused(LCGUID id) const { return findObjectById(id) == nullptr; }

void GeoObjectManager::setAllSelected(bool on) {
    for (LCGeoObject* o : objects_) {
        o->setSelected(on);
        if (o->geoObjectType() == 2) static_cast<ObjectContainer*>(o)->setAllSelected(on);
    }
}

void GeoObjectManager::setPickMode3D(bool on) {
    for (LCGeoObject* o : objects_) {
        if (DrawableObject* d = o->drawable3D()) d->pickable = on;
        if (o->geoObjectType() == 2) static_cast<ObjectContainer*>(o)->setPickMode3D(on);
    }
}

void GeoObjectManager::updateProjection() {
    for (LCGeoObject* o : objects_) o->updateProjection();
}

bool GeoObjectManager::updatePathSegments() {
    bool any = false;
    for (LCGeoObject* o : objects_) {
        if (o->geoObjectType() == 1)
            any = static_cast<Path*>(o)->buildSegments() || any;
        else if (o->geoObjectType() == 2)
            any = static_cast<ObjectContainer*>(o)->updatePathSegments() || any;
    }
    return any;
}

void GeoObjectManager::renumberPriorities() {
    int counter = 0;
    for (LCGeoObject* o : objects_) {
        if (o->geoObjectType() == 2)
            static_cast<ObjectContainer*>(o)->renumberPriorities(counter);
        else
            o->setPriority(++counter);
    }
}

QString GeoObjectManager::makeUniqueName(const QString& name) {
    if (objects_.isEmpty()) return name;
    const qsizetype n = name.size();
    bool clash = false;
    long long largest = -1;
    for (LCGeoObject* o : allObjects()) {
        const QString s = o->name();
        if (!s.startsWith(name)) continue;
        if (s.size() == n) {
            clash = true;
            continue;
        }
        if (s.size() >= n + 4 && s[n] == QLatin1Char(' ') && s[n + 1] == QLatin1Char('(') &&
            s.endsWith(QLatin1Char(')'))) {
            bool ok = false;
            const long long number = QStringView(s).mid(n + 2, s.size() - n - 3).toLongLong(&ok, 10);
            if (ok && number > largest) largest = number;
        }
    }
    if (!clash) return name;
    return QStringLiteral("%1 (%2)").arg(name).arg(largest < 0 ? 1 : largest + 1);
}

LCGUID GeoObjectManager::uniqueId(LCGUID id) const {
    if (isIdUnused(id)) return id;
    return geo::newId(0);
}

void GeoObjectManager::setModified(bool m) {
    modified_ = m;
    if (!m)
        for (LCGeoObject* o : objects_) o->setModified(false);
}

GOMMemento GeoObjectManager::createMemento() const {
    GOMMemento m;
    for (qsizetype i = 0; i < objects_.size(); ++i) {
        LCGeoObject* o = objects_[i];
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
        m.entries.push_back(std::move(entry));
    }
    return m;
}

namespace {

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

// Restores a snapshot on an object of its kind; true when that reported a
// change.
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

}  // namespace

void GeoObjectManager::restoreMemento(const GOMMemento& m) {
    bool changed = false;
    // 1. Objects the snapshot does not know go.
    const QList<LCGeoObject*> current = objects_;
    for (LCGeoObject* o : current) {
        const bool known =
            std::any_of(m.entries.begin(), m.entries.end(),
                        [o](const std::unique_ptr<GeoObjectMemento>& e) { return e->id == o->id(); });
        if (!known) {
            removeObject(o);
            delete o;
            changed = true;
        }
    }
    // 2. The snapshot's objects in its order.
    int position = 0;
    for (const std::unique_ptr<GeoObjectMemento>& entry : m.entries) {
        const int i = position;
        LCGeoObject* o = object(i);
        if (!o || o->id() != entry->id) {
            LCGeoObject* elsewhere = nullptr;
            for (LCGeoObject* c : objects_)
                if (c->id() == entry->id) {
                    elsewhere = c;
                    break;
                }
            if (elsewhere) {
                removeObject(elsewhere);
                insertObject(elsewhere, i, nullptr);
            } else {
                LCGeoObject* created = newObjectOfType(entry->geoObjectType);
                if (!created) continue;
                insertObject(created, i, nullptr);
            }
            changed = true;
            o = object(i);
        }
        ++position;
        if (o && restoreOn(o, *entry)) changed = true;
    }
    if (changed) {
        emit sigObjectListChanged();
        emit sigSelectionChanged();
    }
}

void GeoObjectManager::writeRecords(XML_File& e, const QList<LCGeoObject*>& objects, int records) {
    e.setCheckUniqueNames(false);
    XML_File list = e.addElement(QStringLiteral("LCGeoObjects"));
    list.setCheckUniqueNames(false);
    list.writeInt(QStringLiteral("count"), records);
    int counter = 0;
    for (LCGeoObject* o : objects) {
        if (o->geoObjectType() == 2) {
            static_cast<ObjectContainer*>(o)->saveFlat(list, counter);
            continue;
        }
        XML_File record = list.addListElement(QStringLiteral("LCGeoObject"), counter);
        record.writeInt(QStringLiteral("GeoObjectType"), o->geoObjectType());
        o->save(record);
        ++counter;
    }
}

void GeoObjectManager::save(XML_File& e) { writeRecords(e, objects_, recordCount()); }

void GeoObjectManager::saveObjects(XML_File& e, const QList<LCGeoObject*>& objects) {
    int records = 0;
    for (LCGeoObject* o : objects)
        records += o->geoObjectType() == 2 ? 2 + static_cast<ObjectContainer*>(o)->recordCount() : 1;
    writeRecords(e, objects, records);
}

bool GeoObjectManager::load(XML_File& e) {
    XML_File list = e.getElement(QStringLiteral("LCGeoObjects"));
    if (!list.isValid()) return false;
    // The records' keys are read from their own elements only.
    list.setDirectValues(true);
    const int count = list.readInt(QStringLiteral("count"), 0);
    // False also when an object's record could not be read: the object is
    // left out, and the caller must not take the file for complete.
    bool complete = true;
    QList<Path*> loadedPaths;
    for (int i = 0; i < count; ++i) {
        XML_File record = list.getListElement(QStringLiteral("LCGeoObject"), i);
        if (!record.isValid()) {
            complete = false;
            break;
        }
        const int type = record.readInt(QStringLiteral("GeoObjectType"), 0);
        if (type == 0) {
            POI* poi = new POI();
            if (poi->load(record)) {
                addObject(poi);
            } else {
                delete poi;
                complete = false;
            }
        } else if (type == 1) {
            Path* path = new Path();
            if (path->load(record)) {
                addObject(path);
                loadedPaths.append(path);
            } else {
                delete path;
                complete = false;
            }
        } else if (type == 2) {
            ObjectContainer* folder = new ObjectContainer(1);
            int index = i;
            ObjectContainer::FlatLoadState state;
            const bool ok = folder->loadFlat(list, index, count, ObjectContainer::kMaxDepth, &state);
            i = index;
            if (ok)
                addObject(folder);
            else
                delete folder;
            if (state.dropped) complete = false;
            if (state.broken) {
                complete = false;
                break;
            }
        }
    }
    for (Path* p : loadedPaths) p->updateLinkedPOIs();
    emit sigObjectListChanged();
    return complete;
}
