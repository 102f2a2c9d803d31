#include "LCGeoObj/GeoObjectManager.h"

#include "LCGeoObj/ObjectContainer.h"
#include "LCGeoObj/ObjectTree.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathTerrain.h"
#include "UtilsLib/XML_File.h"
#include "terrain/lod/TerrainTileHook.h"

#include <algorithm>

GeoObjectManager* GeoObjectManager::instance() {
    static GeoObjectManager* manager = new GeoObjectManager();
    return manager;
}

GeoObjectManager::GeoObjectManager() {
    setTerrainTileDrawnHook(
        [this](std::uint32_t key, std::uint32_t tileHandle) { terrainTileChanged(key, tileHandle); });
}

void GeoObjectManager::setTerrain3D(QuadTreeMediator* terrain) {
    terrain3D_ = terrain;
    mediatorAccess_ = mediatorTerrain(terrain);
    objecttree::sizeTreesToTerrain(objects_);
}

PathTerrain* GeoObjectManager::pathTerrain() const { return standIn_ ? standIn_ : mediatorAccess_.get(); }

void GeoObjectManager::setPathTerrain(PathTerrain* terrain) {
    standIn_ = terrain;
    objecttree::sizeTreesToTerrain(objects_);
}

void GeoObjectManager::terrainTileChanged(std::uint32_t key, std::uint32_t tileHandle) {
    objecttree::terrainTileChanged(objects_, key, tileHandle);
}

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

int GeoObjectManager::objectCount() const { return objecttree::objectCount(objects_); }

int GeoObjectManager::recordCount() const { return objecttree::recordCount(objects_); }

LCGeoObject* GeoObjectManager::objectAt(int n) const {
    int counter = 0;
    return objecttree::objectAt(objects_, n, counter);
}

QList<LCGeoObject*> GeoObjectManager::allObjects() {
    QList<LCGeoObject*> out;
    int counter = 0;
    objecttree::allObjects(objects_, out, counter);
    return out;
}

QList<LCGeoObject*> GeoObjectManager::selectedObjects() const {
    QList<LCGeoObject*> out;
    objecttree::selectedObjects(objects_, out);
    return out;
}

LCGeoObject* GeoObjectManager::findObjectByName(const QString& name) const {
    return objecttree::findByName(objects_, name);
}

LCGeoObject* GeoObjectManager::findObjectById(LCGUID id) const { return objecttree::findById(objects_, id); }

LCGeoObject* GeoObjectManager::findObjectByDrawable(const DrawableObject* drawable) const {
    return objecttree::findByDrawable(objects_, drawable);
}

bool GeoObjectManager::isIdUnused(LCGUID id) const { return findObjectById(id) == nullptr; }

void GeoObjectManager::setAllSelected(bool on) { objecttree::setAllSelected(objects_, on); }

void GeoObjectManager::setPickMode3D(bool on) { objecttree::setPickMode3D(objects_, on); }

void GeoObjectManager::updateProjection() {
    for (LCGeoObject* o : objects_) o->updateProjection();
}

bool GeoObjectManager::updatePathSegments() { return objecttree::updatePathSegments(objects_); }

void GeoObjectManager::renumberPriorities() {
    int counter = 0;
    objecttree::renumberPriorities(objects_, counter);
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
    m.entries = objecttree::snapshots(objects_);
    return m;
}

void GeoObjectManager::restoreMemento(const GOMMemento& m) {
    const bool changed = objecttree::restoreList(
        [this] { return objects_; }, m.entries, [this](LCGeoObject* o) { removeObject(o); },
        [this](LCGeoObject* o, int i) { insertObject(o, i, nullptr); });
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
    objecttree::saveRecords(list, counter, objects);
}

void GeoObjectManager::save(XML_File& e) { writeRecords(e, objects_, recordCount()); }

void GeoObjectManager::saveObjects(XML_File& e, const QList<LCGeoObject*>& objects) {
    writeRecords(e, objects, objecttree::recordCount(objects));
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
        if (type == 0 || type == 1) {
            bool dropped = false;
            if (LCGeoObject* o = objecttree::loadObjectRecord(record, type, &dropped)) {
                addObject(o);
                if (type == 1) loadedPaths.append(static_cast<Path*>(o));
            }
            if (dropped) complete = false;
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
