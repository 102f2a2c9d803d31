#include "LCGeoObj/ObjectContainer.h"

#include "LCGeoObj/Commands.h"
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ObjectTree.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "UtilsLib/XML_File.h"

#include <QCoreApplication>

#include <algorithm>

ObjectContainer::ObjectContainer(int flag) : flag_(flag) { setGeoObjectType(2); }

ObjectContainer::ObjectContainer(const ObjectContainer& other) : LCGeoObject(other), flag_(other.flag_) {}

ObjectContainer::~ObjectContainer() { deleteChildren(); }

void ObjectContainer::copyFrom(const ObjectContainer& other) {
    LCGeoObject::operator=(other);
    flag_ = other.flag_;
}

ObjectContainer* ObjectContainer::clone() const {
    auto* c = new ObjectContainer(*this);
    c->setId(c->generateId());
    return c;
}

void ObjectContainer::setModified(bool m) {
    LCGeoObject::setModified(m);
    if (!m)
        for (LCGeoObject* c : children_) c->setModified(false);
}

namespace {

QString trContainer(const char* text) { return QCoreApplication::translate("ObjectContainer", text); }

}  // namespace

void ObjectContainer::setNameUndoable(const QString& name) {
    if (!continuesRun(6))
        openRun<CmdObjectContainerChanged>(this, 6, trContainer("%1: Name geändert").arg(this->name()));
    setName(name);
}

void ObjectContainer::setLinkUndoable(const QString& link) {
    if (!continuesRun(7))
        openRun<CmdObjectContainerChanged>(this, 7, trContainer("%1: Link geändert").arg(name()));
    setLink(link);
}

// --- Flat records -------------------------------------------------------------------

void ObjectContainer::saveFlat(XML_File& list, int& counter) {
    XML_File start = list.addListElement(QStringLiteral("LCGeoObject"), counter);
    start.writeInt(QStringLiteral("GeoObjectType"), 2);
    LCGeoObject::save(start);
    start.writeInt(QStringLiteral("ContainerFlag"), 1);
    ++counter;
    objecttree::saveRecords(list, counter, children_);
    XML_File end = list.addListElement(QStringLiteral("LCGeoObject"), counter);
    end.writeInt(QStringLiteral("GeoObjectType"), 2);
    LCGeoObject::save(end);
    end.writeInt(QStringLiteral("ContainerFlag"), 2);
    ++counter;
}

bool ObjectContainer::loadFlat(XML_File& list, int& index, int count, int depthLeft, FlatLoadState* state) {
    FlatLoadState local;
    FlatLoadState& st = state ? *state : local;
    XML_File start = list.getListElement(QStringLiteral("LCGeoObject"), index);
    start.setDirectValues(true);
    LCGeoObject::load(start);
    flag_ = start.readInt(QStringLiteral("ContainerFlag"), 1);
    if (flag_ == 2) return false;
    setModified(false);
    for (;;) {
        ++index;
        if (index >= count) break;
        XML_File record = list.getListElement(QStringLiteral("LCGeoObject"), index);
        if (!record.isValid()) {
            st.broken = true;
            break;
        }
        record.setDirectValues(true);
        const int type = record.readInt(QStringLiteral("GeoObjectType"), 0);
        if (type == 0 || type == 1) {
            if (LCGeoObject* o = objecttree::loadObjectRecord(record, type, &st.dropped)) addChild(o);
        } else if (type == 2) {
            if (depthLeft <= 1) {
                st.broken = true;
                break;
            }
            ObjectContainer* folder = new ObjectContainer(1);
            const bool ok = folder->loadFlat(list, index, count, depthLeft - 1, &st);
            if (ok)
                addChild(folder);
            else
                delete folder;
            if (st.broken) break;
            if (!ok) break;  // that record was this folder's end record
        }
    }
    return true;
}

// --- Children --------------------------------------------------------------------------

void ObjectContainer::addChild(LCGeoObject* object) {
    if (!object) return;
    object->setParent(this);
    GeoObjectManager* gom = GeoObjectManager::instance();
    object->addDrawables(gom->display2D(), gom->display3D());
    children_.append(object);
    touchTree();
    if (inProject()) object->setInProject(true);
}

void ObjectContainer::insertChild(int index, LCGeoObject* object) {
    if (!object) return;
    if (index < 0 || index >= children_.size()) {
        addChild(object);
        return;
    }
    object->setParent(this);
    children_.insert(index, object);
    GeoObjectManager* gom = GeoObjectManager::instance();
    object->addDrawables(gom->display2D(), gom->display3D());
    touchTree();
    if (inProject()) object->setInProject(true);
}

LCGeoObject* ObjectContainer::removeChild(LCGeoObject* object) {
    if (!object) return nullptr;
    for (qsizetype i = 0; i < children_.size(); ++i) {
        LCGeoObject* c = children_[i];
        if (c == object) {
            children_.removeAt(i);
            touchTree();
            object->setInProject(false);
            object->removeDrawables();
            return object;
        }
        if (c->geoObjectType() == 2)
            if (static_cast<ObjectContainer*>(c)->removeChild(object)) return object;
    }
    return nullptr;
}

void ObjectContainer::deleteChildren() {
    const QList<LCGeoObject*> children = std::exchange(children_, {});
    touchTree();
    for (LCGeoObject* c : children) {
        c->setInProject(false);
        c->removeDrawables();
        delete c;
    }
}

LCGeoObject* ObjectContainer::child(int i) const {
    return i >= 0 && i < children_.size() ? children_[i] : nullptr;
}

int ObjectContainer::indexOfChild(LCGeoObject* object) const {
    return object ? static_cast<int>(children_.indexOf(object)) : -1;
}

// --- Whole subtree ------------------------------------------------------------------------

int ObjectContainer::objectCount() const { return objecttree::objectCount(children_); }

int ObjectContainer::recordCount() const { return objecttree::recordCount(children_); }

LCGeoObject* ObjectContainer::objectAt(int n, int& counter) const {
    return objecttree::objectAt(children_, n, counter);
}

LCGeoObject* ObjectContainer::findByName(const QString& name) const {
    return objecttree::findByName(children_, name);
}

LCGeoObject* ObjectContainer::findById(LCGUID id) const { return objecttree::findById(children_, id); }

LCGeoObject* ObjectContainer::findByDrawable(const DrawableObject* drawable) const {
    return objecttree::findByDrawable(children_, drawable);
}

bool ObjectContainer::isNameUnique(const QString& name) const { return findByName(name) == nullptr; }

bool ObjectContainer::isIdUnused(LCGUID id) const { return findById(id) == nullptr; }

void ObjectContainer::selectedObjects(QList<LCGeoObject*>& out) const {
    objecttree::selectedObjects(children_, out);
}

void ObjectContainer::allObjects(QList<LCGeoObject*>& out, int& counter) {
    objecttree::allObjects(children_, out, counter);
}

void ObjectContainer::setAllSelected(bool on) { objecttree::setAllSelected(children_, on); }

void ObjectContainer::setPickMode3D(bool on) { objecttree::setPickMode3D(children_, on); }

bool ObjectContainer::updatePathSegments() { return objecttree::updatePathSegments(children_); }

void ObjectContainer::terrainTileChanged(std::uint32_t key, std::uint32_t tileHandle) {
    objecttree::terrainTileChanged(children_, key, tileHandle);
}

void ObjectContainer::renumberPriorities(int& counter) { objecttree::renumberPriorities(children_, counter); }

void ObjectContainer::updateProjection() {
    for (LCGeoObject* c : children_) c->updateProjection();
}

// --- Snapshots ------------------------------------------------------------------------------

ObjectContainerMemento ObjectContainer::createMemento() const {
    ObjectContainerMemento m;
    m.name = name();
    m.link = link();
    m.priority = priority();
    m.id = id();
    m.geoObjectType = geoObjectType();
    m.remark = remark();
    m.locked = isLocked();
    m.containerFlag = flag_;
    m.children = objecttree::snapshots(children_);
    return m;
}

bool ObjectContainer::restoreMemento(const ObjectContainerMemento& m) {
    flag_ = m.containerFlag;
    setPriority(m.priority);
    setId(m.id);
    setGeoObjectType(m.geoObjectType);
    setName(m.name);
    setLink(m.link);
    setRemark(m.remark);
    setLocked(m.locked);
    // New children are inserted without the manager's name and id checks;
    // the snapshots' values replace their defaults.
    const bool changed =
        objecttree::restoreList([this] { return children_; }, objecttree::entryPointers(m.children),
                                [this](LCGeoObject* o) {
                                    children_.removeOne(o);
                                    touchTree();
                                    o->setInProject(false);
                                    o->removeDrawables();
                                },
                                [this](LCGeoObject* o, int i) { insertChild(i, o); });
    setLastChangeKind(kNoRun);
    return changed;
}
