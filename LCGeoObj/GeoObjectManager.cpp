/*
 * Keeps the project's geo objects in one tree and does the bookkeeping around changes to it. An
 * added object first gets a free name and id, then goes into the list or a folder, and the tree
 * revision moves on. That revision ties the cached lookup of names and ids to the tree: an append
 * at the end of the walk extends the cache, while other changes leave it to be rebuilt when a name
 * is next needed. Restoring a snapshot and loading XML go through the same add and remove methods,
 * so that drawables, numbering and the modified flag follow.
 */
#include "LCGeoObj/GeoObjectManager.h"

#include "LCGeoObj/ObjectContainer.h"
#include "LCGeoObj/ObjectTree.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathTerrain.h"
#include "UtilsLib/XML_File.h"
#include "terrain/lod/TerrainTileHook.h"

#include <QSet>

#include <algorithm>
#include <optional>
#include <utility>

GeoObjectManager* GeoObjectManager::instance() {
    // Held by pointer, so no destructor runs at exit and the `this` captured by the tile hook
    // stays valid.
    static GeoObjectManager* manager = new GeoObjectManager();
    return manager;
}

GeoObjectManager::GeoObjectManager() {
    setTerrainTileDrawnHook(
        [this](std::uint32_t key, std::uint32_t tileHandle) { terrainTileChanged(key, tileHandle); });
}

void GeoObjectManager::setTerrain3D(QuadTreeMediator* terrain) {
    terrain3D_ = terrain;
    // The access object belongs to the manager; assigning a new one destroys the one for the
    // previous terrain.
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
    // Only a top-level object gets its drawables registered here; for one with a parent that is
    // left to the folder.
    if (!parent) object->addDrawables(display2D_, display3D_);
    // An object already in the tree (added twice) leaves the lookup to be
    // rebuilt; a new one is entered into it.
    const bool wasInTree = object->inProject();
    // Name before id: makeUniqueName brings the lookup up to date, so uniqueId can normally use
    // its id set instead of searching the tree.
    object->setName(makeUniqueName(name));
    object->setId(uniqueId(object->id()));
    // Tested before the append, which moves the revision on and would make a current lookup look
    // stale.
    const bool lookupCurrent = !wasInTree && lookup_.revision == LCGeoObject::treeRevision();
    const bool intoTree = !parent || parent->inProject();
    const bool atWalkEnd = !parent || isAtWalkEnd(parent);
    object->setParent(parent);
    if (parent) {
        parent->addChild(object);
    } else {
        objects_.append(object);
        object->setInProject(true);
        LCGeoObject::advanceTreeRevision();
    }
    // The shortcut holds only for an append at the end of the walk, where no other object's place
    // shifts. In the other cases the outdated revision makes refreshLookup walk the whole tree
    // again.
    if (lookupCurrent && intoTree && atWalkEnd) enterIntoLookup(object, parent != nullptr);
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
    } else {
        // With three objects, index 1 inserts before the second, while 3 or a negative index
        // appends.
        if (index < 0 || index >= objects_.size())
            objects_.append(object);
        else
            objects_.insert(index, object);
        object->setInProject(true);
    }
    // An insertion can shift the objects behind it, so the lookup is left outdated on purpose; its
    // continued numbering is only right for appends.
    LCGeoObject::advanceTreeRevision();
    renumberPriorities();
    setModified(true);
    return true;
}

LCGeoObject* GeoObjectManager::removeObject(LCGeoObject* object) {
    if (!object) return nullptr;
    for (qsizetype i = 0; i < objects_.size(); ++i) {
        LCGeoObject* entry = objects_[i];
        if (entry == object) {
            // Announced while the object is still in the list and has its drawables. For an object
            // inside a folder the signal follows the removal; in both cases the pointer is still
            // valid, because nothing is deleted here.
            emit sigDeletingGeoObj(object);
            objects_.removeAt(i);
            LCGeoObject::advanceTreeRevision();
            object->setInProject(false);
            object->removeDrawables();
            setModified(true);
            return object;
        }
        // Type 2 is the folder type, so the cast is valid. A false result from removeChild means
        // the search goes on with the next entry.
        if (entry->geoObjectType() == 2 && static_cast<ObjectContainer*>(entry)->removeChild(object)) {
            emit sigDeletingGeoObj(object);
            setModified(true);
            return object;
        }
    }
    return nullptr;
}

void GeoObjectManager::dropObjectsAddedSince(const QList<LCGeoObject*>& before, bool wasModified) {
    const QSet<LCGeoObject*> kept(before.begin(), before.end());
    bool dropped = false;
    // Walks a copy, because removeObject takes entries out of objects_ during the loop.
    for (LCGeoObject* o : QList<LCGeoObject*>(objects_)) {
        if (kept.contains(o)) continue;
        delete removeObject(o);
        dropped = true;
    }
    // Has to come after the loop, since each removeObject sets the modified flag.
    setModified(wasModified);
    if (dropped) emit sigObjectListChanged();
}

LCGeoObject* GeoObjectManager::removeObjectByName(const QString& name) {
    return removeObject(findObjectByName(name));
}

void GeoObjectManager::clear() {
    // The list is emptied before the first delete, so code that runs during the deletions finds no
    // half-deleted objects through the manager.
    const QList<LCGeoObject*> objects = std::exchange(objects_, {});
    LCGeoObject::advanceTreeRevision();
    for (LCGeoObject* o : objects) {
        o->setInProject(false);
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
    // -1 stands for no container or an object that is not a folder; the type test also guards the
    // cast.
    if (!container || container->geoObjectType() != 2) return -1;
    return static_cast<ObjectContainer*>(container)->indexOfChild(object);
}

int GeoObjectManager::objectCount() const { return objecttree::objectCount(objects_); }

int GeoObjectManager::recordCount() const { return objecttree::recordCount(objects_); }

LCGeoObject* GeoObjectManager::objectAt(int n) const {
    // One counter runs through the whole recursion, so positions go on counting across folder
    // borders.
    int counter = 0;
    return objecttree::objectAt(objects_, n, counter);
}

QList<LCGeoObject*> GeoObjectManager::allObjects() {
    // Read before the walk, whose new priorities may move the revision on; the lookup is stamped
    // again afterwards because names and ids are unchanged.
    const bool lookupCurrent = lookup_.revision == LCGeoObject::treeRevision();
    QList<LCGeoObject*> out;
    int counter = 0;
    objecttree::allObjects(objects_, out, counter);
    if (lookupCurrent) {
        // Only priorities changed, and now all of them follow the walk.
        lookup_.numbered = counter;
        lookup_.unnumbered.clear();
        lookup_.unnumberedSet.clear();
        lookup_.revision = LCGeoObject::treeRevision();
    }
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

namespace {

// The name and number of a name "name (n)" with a decimal n; nothing for
// other names. The number text holds no "(", so the last one starts it.
std::optional<std::pair<QString, long long>> numberedName(const QString& s) {
    // For "Hut (12)" the size is 8 and `open` is 4, so `digits` is 8 - 4 - 2 = 2, the number 12
    // and the base name "Hut".
    const qsizetype open = s.lastIndexOf(QLatin1Char('('));
    // `open < 1` also keeps s[open - 1] from reading before the start of the text.
    if (open < 1 || s[open - 1] != QLatin1Char(' ') || !s.endsWith(QLatin1Char(')'))) return std::nullopt;
    const qsizetype digits = s.size() - open - 2;
    if (digits < 1) return std::nullopt;
    bool ok = false;
    const long long number = QStringView(s).mid(open + 1, digits).toLongLong(&ok, 10);
    // Text that is no number, or one too large for long long, makes the name an ordinary one.
    if (!ok) return std::nullopt;
    return std::make_pair(s.left(open - 1), number);
}

}  // namespace

void GeoObjectManager::enterName(const QString& s) {
    // The full name is entered as well as its number: "Hut (7)" is taken itself and also raises
    // the largest number of "Hut" to 7. A later "Hut (5)" leaves the 7 in place.
    lookup_.names.insert(s);
    if (const auto numbered = numberedName(s)) {
        auto it = lookup_.largestNumber.find(numbered->first);
        if (it == lookup_.largestNumber.end())
            lookup_.largestNumber.insert(numbered->first, numbered->second);
        else if (numbered->second > *it)
            *it = numbered->second;
    }
}

void GeoObjectManager::enterIntoLookup(LCGeoObject* object, bool inFolder) {
    auto* objectFolder = dynamic_cast<ObjectContainer*>(object);
    enterName(object->name());
    lookup_.ids.insert(object->id());
    if (objectFolder) {
        // The contents of an added folder are entered as they are, without being made unique. The
        // order of the visit does not matter, as it only fills sets and maxima.
        QList<LCGeoObject*> pending = objectFolder->childList();
        while (!pending.isEmpty()) {
            LCGeoObject* o = pending.takeLast();
            enterName(o->name());
            lookup_.ids.insert(o->id());
            if (auto* folder = dynamic_cast<ObjectContainer*>(o)) pending.append(folder->childList());
        }
    }
    // Waiting for its priority unless a folder that waits holds it. Only
    // folders hold others, so only they are looked up in the set.
    bool held = false;
    if (inFolder)
        for (const LCGeoObject* up = object->parent(); up && !held; up = up->parent())
            held = lookup_.unnumberedSet.contains(up);
    // A folder that waits numbers its contents along with itself, so listing the object too would
    // number it twice.
    if (!held) {
        lookup_.unnumbered.append(object);
        if (objectFolder) lookup_.unnumberedSet.insert(object);
    }
    // Declares the lookup current for the revision that the append has just produced.
    lookup_.revision = LCGeoObject::treeRevision();
}

// Climbs from the folder to the top and requires the last place at each level. With the top level
// [A, F] and F holding [x, G], an append to G or F lands at the end of the walk, but one to A does
// not. A folder outside the tree fails at the last test.
bool GeoObjectManager::isAtWalkEnd(const ObjectContainer* parent) const {
    const LCGeoObject* p = parent;
    while (const ObjectContainer* up = p->parent()) {
        if (up->childList().isEmpty() || up->childList().last() != p) return false;
        p = up;
    }
    return !objects_.isEmpty() && objects_.last() == p;
}

void GeoObjectManager::refreshLookup() {
    // With `numbered` at 5 and a waiting folder of two objects, the folder gets 6 and its contents
    // 7 and 8, and `numbered` becomes 8.
    if (lookup_.revision == LCGeoObject::treeRevision()) {
        // Only objects appended at the end of the walk since: they continue
        // the numbering.
        int counter = lookup_.numbered;
        QList<LCGeoObject*> scratch;
        for (LCGeoObject* o : std::as_const(lookup_.unnumbered)) {
            // allObjects over the one object, without a list for it.
            o->setPriority(++counter);
            if (o->geoObjectType() == 2) {
                scratch.clear();
                objecttree::allObjects(static_cast<ObjectContainer*>(o)->childList(), scratch, counter);
            }
        }
        lookup_.numbered = counter;
        lookup_.unnumbered.clear();
        lookup_.unnumberedSet.clear();
        // Stamped after the priorities are set, so that setting them cannot leave the lookup
        // outdated.
        lookup_.revision = LCGeoObject::treeRevision();
        return;
    }
    // The fresh lookup carries a revision that marks it as outdated, so allObjects below skips its
    // own update and the fields are filled here.
    lookup_ = Lookup{};
    if (objects_.isEmpty()) {
        lookup_.revision = LCGeoObject::treeRevision();
        return;
    }
    const QList<LCGeoObject*> all = allObjects();
    lookup_.names.reserve(all.size());
    lookup_.ids.reserve(all.size());
    for (LCGeoObject* o : all) {
        enterName(o->name());
        lookup_.ids.insert(o->id());
    }
    lookup_.numbered = static_cast<int>(all.size());
    lookup_.revision = LCGeoObject::treeRevision();
}

QString GeoObjectManager::makeUniqueName(const QString& name) {
    refreshLookup();
    if (objects_.isEmpty() || !lookup_.names.contains(name)) return name;
    // The numbers found may be negative, as in "Hut (-5)"; the clamp to -1 makes the next number 1
    // then, as it does when there is none. With "Hut" and "Hut (4)" taken, another "Hut" becomes
    // "Hut (5)": gaps are not filled. Another "Hut (4)" becomes "Hut (4) (1)", because the whole
    // name is the base.
    const long long largest = std::max(-1LL, lookup_.largestNumber.value(name, -1));
    // One more than the largest, also for the largest number there is.
    const unsigned long long next = largest < 0 ? 1 : static_cast<unsigned long long>(largest) + 1;
    return QStringLiteral("%1 (%2)").arg(name).arg(next);
}

LCGUID GeoObjectManager::uniqueId(LCGUID id) const {
    // A const method cannot refresh the lookup, so an outdated one is passed over for a search of
    // the tree.
    const bool unused =
        lookup_.revision == LCGeoObject::treeRevision() ? !lookup_.ids.contains(id) : isIdUnused(id);
    if (unused) return id;
    return geo::newId(0);
}

void GeoObjectManager::setModified(bool m) {
    modified_ = m;
    // Clearing is passed on to the objects; setting marks only the project.
    if (!m)
        for (LCGeoObject* o : objects_) o->setModified(false);
}

GOMMemento GeoObjectManager::createMemento() const {
    GOMMemento m;
    // The entries sit behind a shared pointer, so copies of the memento can share them instead of
    // taking the snapshots again.
    auto entries = std::make_shared<std::vector<GOMMemento::Entry>>();
    for (std::unique_ptr<GeoObjectMemento>& entry : objecttree::snapshots(objects_))
        entries->push_back(std::move(entry));
    m.taken = std::move(entries);
    return m;
}

void GeoObjectManager::addToMemento(GOMMemento& m, LCGeoObject* added) const {
    // Appended at top level: one snapshot more. Anywhere else the list is
    // taken again.
    if (objects_.isEmpty() || objects_.back() != added || qsizetype(m.size()) + 1 != objects_.size()) {
        m = createMemento();
        return;
    }
    std::vector<std::unique_ptr<GeoObjectMemento>> entry = objecttree::snapshots(QList<LCGeoObject*>{added});
    if (entry.empty()) return;
    // The snapshot came from a list of one, so its place in the real list is set here: 3 for the
    // fourth object.
    entry.front()->index = int(objects_.size() - 1);
    m.appended.push_back(std::move(entry.front()));
}

void GeoObjectManager::restoreMemento(const GOMMemento& m) {
    // The list is handed over through a function that returns its present state, since the remove
    // and insert callbacks change it during the restore. Insertion is at top level, with a null
    // parent.
    const bool changed = objecttree::restoreList(
        [this] { return objects_; }, m.pointers(), [this](LCGeoObject* o) { removeObject(o); },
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
    // Counts records, not objects: a folder with two POIs makes four, two for the folder and one
    // for each POI. load uses this number as its loop limit.
    list.writeInt(QStringLiteral("count"), records);
    int counter = 0;
    objecttree::saveRecords(list, counter, objects);
}

void GeoObjectManager::save(XML_File& e) { writeRecords(e, objects_, recordCount()); }

void GeoObjectManager::saveObjects(XML_File& e, const QList<LCGeoObject*>& objects) {
    writeRecords(e, objects, objecttree::recordCount(objects));
}

// Adds objects as it reads, so those added before a failure stay in the list. A caller that wants
// all or nothing can pass the earlier list to dropObjectsAddedSince.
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
            // Reads the folder with its contents from the same flat list and moves `index` along;
            // `i` takes that position over so that the contents are not read again as top-level
            // objects.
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
    // Waits until the loop is done, because a POI that a path links to may come later in the list
    // than the path.
    for (Path* p : loadedPaths) p->updateLinkedPOIs();
    emit sigObjectListChanged();
    return complete;
}
