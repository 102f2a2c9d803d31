#include "LCGeoObj/ObjectContainer.h"

#include "LCGeoObj/Commands.h"
#include "LCGeoObj/GeoObjectManager.h"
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
    if (!continuesRun(6)) {
        auto* cmd = new CmdObjectContainerChanged(trContainer("%1: Name geändert").arg(this->name()));
        cmd->setBefore(createMemento());
        if (pushUndoCommand(cmd))
            cmd->objectId = id();
        else
            cmd = nullptr;
        startRun(6, cmd);
    }
    setName(name);
}

void ObjectContainer::setLinkUndoable(const QString& link) {
    if (!continuesRun(7)) {
        auto* cmd = new CmdObjectContainerChanged(trContainer("%1: Link geändert").arg(name()));
        cmd->setBefore(createMemento());
        if (pushUndoCommand(cmd))
            cmd->objectId = id();
        else
            cmd = nullptr;
        startRun(7, cmd);
    }
    setLink(link);
}

// --- Flat records -------------------------------------------------------------------

void ObjectContainer::saveFlat(XML_File& list, int& counter) {
    XML_File start = list.addListElement(QStringLiteral("LCGeoObject"), counter);
    start.writeInt(QStringLiteral("GeoObjectType"), 2);
    LCGeoObject::save(start);
    start.writeInt(QStringLiteral("ContainerFlag"), 1);
    ++counter;
    for (LCGeoObject* c : children_) {
        if (c->geoObjectType() == 2) {
            static_cast<ObjectContainer*>(c)->saveFlat(list, counter);
            continue;
        }
        XML_File record = list.addListElement(QStringLiteral("LCGeoObject"), counter);
        record.writeInt(QStringLiteral("GeoObjectType"), c->geoObjectType());
        c->save(record);
        ++counter;
    }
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
        if (type == 0) {
            POI* poi = new POI();
            if (poi->load(record)) {
                addChild(poi);
            } else {
                delete poi;
                st.dropped = true;
            }
        } else if (type == 1) {
            Path* path = new Path();
            if (path->load(record)) {
                addChild(path);
            } else {
                delete path;
                st.dropped = true;
            }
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
}

LCGeoObject* ObjectContainer::removeChild(LCGeoObject* object) {
    if (!object) return nullptr;
    for (qsizetype i = 0; i < children_.size(); ++i) {
        LCGeoObject* c = children_[i];
        if (c == object) {
            children_.removeAt(i);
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
    for (LCGeoObject* c : children) {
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

int ObjectContainer::objectCount() const {
    int n = 0;
    for (LCGeoObject* c : children_) {
        ++n;
        if (c->geoObjectType() == 2) n += static_cast<ObjectContainer*>(c)->objectCount();
    }
    return n;
}

int ObjectContainer::recordCount() const {
    int n = 0;
    for (LCGeoObject* c : children_)
        n += c->geoObjectType() == 2 ? 2 + static_cast<ObjectContainer*>(c)->recordCount() : 1;
    return n;
}

LCGeoObject* ObjectContainer::objectAt(int n, int& counter) const {
    for (LCGeoObject* c : children_) {
        if (counter == n) return c;
        ++counter;
        if (c->geoObjectType() == 2)
            if (LCGeoObject* found = static_cast<ObjectContainer*>(c)->objectAt(n, counter)) return found;
    }
    return nullptr;
}

LCGeoObject* ObjectContainer::findByName(const QString& name) const {
    for (LCGeoObject* c : children_) {
        if (c->name() == name) return c;
        if (c->geoObjectType() == 2)
            if (LCGeoObject* found = static_cast<ObjectContainer*>(c)->findByName(name)) return found;
    }
    return nullptr;
}

LCGeoObject* ObjectContainer::findById(LCGUID id) const {
    for (LCGeoObject* c : children_) {
        if (c->id() == id) return c;
        if (c->geoObjectType() == 2)
            if (LCGeoObject* found = static_cast<ObjectContainer*>(c)->findById(id)) return found;
    }
    return nullptr;
}

LCGeoObject* ObjectContainer::findByDrawable(const DrawableObject* drawable) const {
    for (LCGeoObject* c : children_) {
        if (c->drawable2D() == drawable || c->drawable3D() == drawable) return c;
        if (c->geoObjectType() == 2)
            if (LCGeoObject* found = static_cast<ObjectContainer*>(c)->findByDrawable(drawable)) return found;
    }
    return nullptr;
}

bool ObjectContainer::isNameUnique(const QString& name) const { return findByName(name) == nullptr; }

bool ObjectContainer::isIdUnused(LCGUID id) const { return findById(id) == nullptr; }

void ObjectContainer::selectedObjects(QList<LCGeoObject*>& out) const {
    for (LCGeoObject* c : children_) {
        if (c->isSelected()) out.append(c);
        if (c->geoObjectType() == 2) static_cast<ObjectContainer*>(c)->selectedObjects(out);
    }
}

void ObjectContainer::allObjects(QList<LCGeoObject*>& out, int& counter) {
    for (LCGeoObject* c : children_) {
        out.append(c);
        c->setPriority(++counter);
        if (c->geoObjectType() == 2) static_cast<ObjectContainer*>(c)->allObjects(out, counter);
    }
}

void ObjectContainer::setAllSelected(bool on) {
    for (LCGeoObject* c : children_) {
        c->setSelected(on);
        if (c->geoObjectType() == 2) static_cast<ObjectContainer*>(c)->setAllSelected(on);
    }
}

void ObjectContainer::setPickMode3D(bool on) {
    for (LCGeoObject* c : children_) {
        if (DrawableObject* d = c->drawable3D()) d->pickable = on;
        if (c->geoObjectType() == 2) static_cast<ObjectContainer*>(c)->setPickMode3D(on);
    }
}

bool ObjectContainer::updatePathSegments() {
    bool any = false;
    for (LCGeoObject* c : children_) {
        if (c->geoObjectType() == 1)
            any = static_cast<Path*>(c)->buildSegments() || any;
        else if (c->geoObjectType() == 2)
            any = static_cast<ObjectContainer*>(c)->updatePathSegments() || any;
    }
    return any;
}

void ObjectContainer::renumberPriorities(int& counter) {
    for (LCGeoObject* c : children_) {
        if (c->geoObjectType() == 2)
            static_cast<ObjectContainer*>(c)->renumberPriorities(counter);
        else
            c->setPriority(++counter);
    }
}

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
    m.containerFlag = flag_;
    for (qsizetype i = 0; i < children_.size(); ++i) {
        LCGeoObject* c = children_[i];
        std::unique_ptr<GeoObjectMemento> entry;
        switch (c->geoObjectType()) {
            case 0:
                entry = std::make_unique<POIMemento>(static_cast<POI*>(c)->createMemento());
                break;
            case 1:
                entry = std::make_unique<PathMemento>(static_cast<Path*>(c)->createMemento());
                break;
            case 2:
                entry = std::make_unique<ObjectContainerMemento>(
                    static_cast<ObjectContainer*>(c)->createMemento());
                break;
            default:
                continue;
        }
        entry->index = static_cast<int>(i);
        m.children.push_back(std::move(entry));
    }
    return m;
}

bool ObjectContainer::restoreMemento(const ObjectContainerMemento& m) {
    bool changed = false;
    flag_ = m.containerFlag;
    setPriority(m.priority);
    setId(m.id);
    setGeoObjectType(m.geoObjectType);
    setName(m.name);
    setLink(m.link);
    const QList<LCGeoObject*> current = children_;
    for (LCGeoObject* c : current) {
        const bool known =
            std::any_of(m.children.begin(), m.children.end(),
                        [c](const std::unique_ptr<GeoObjectMemento>& e) { return e->id == c->id(); });
        if (!known) {
            removeChild(c);
            delete c;
            changed = true;
        }
    }
    int position = 0;
    for (const std::unique_ptr<GeoObjectMemento>& entry : m.children) {
        const int i = position;
        LCGeoObject* o = child(i);
        if (!o || o->id() != entry->id) {
            LCGeoObject* elsewhere = nullptr;
            for (LCGeoObject* c : children_)
                if (c->id() == entry->id) {
                    elsewhere = c;
                    break;
                }
            if (elsewhere) {
                children_.removeOne(elsewhere);
                elsewhere->removeDrawables();
                insertChild(i, elsewhere);
            } else {
                LCGeoObject* created = nullptr;
                switch (entry->geoObjectType) {
                    case 0:
                        created = new POI();
                        break;
                    case 1:
                        created = new Path();
                        break;
                    case 2:
                        created = new ObjectContainer(1);
                        break;
                    default:
                        break;
                }
                if (!created) continue;
                insertChild(i, created);
            }
            changed = true;
            o = child(i);
        }
        ++position;
        bool restored = false;
        switch (o->geoObjectType()) {
            case 0:
                if (auto p = dynamic_cast<const POIMemento*>(entry.get()))
                    restored = static_cast<POI*>(o)->restoreMemento(*p);
                break;
            case 1:
                if (auto p = dynamic_cast<const PathMemento*>(entry.get()))
                    restored = static_cast<Path*>(o)->restoreMemento(*p);
                break;
            case 2:
                if (auto p = dynamic_cast<const ObjectContainerMemento*>(entry.get()))
                    restored = static_cast<ObjectContainer*>(o)->restoreMemento(*p);
                break;
            default:
                break;
        }
        changed = changed || restored;
    }
    setLastChangeKind(kNoRun);
    return changed;
}
