/*
 * Fills one map cell with features from the database, draws them, and lets the builder edit and
 * store them. A FeatureSet owns its FeatureLists and each list owns its features; the list points
 * back to its set for the cell level and the manager. loadCell raises loaded_ only after the lists
 * are complete, and draw tests that flag before it walks them. Drawing and the street lookup judge
 * a list by its first feature, so a list is expected to hold one kind, and for streets one type.
 * addList and addFeature mark the set dirty, and storeAll writes only a dirty set.
 */
#include "features/FeatureSet.h"

#include <GL/gl.h>

#include "features/Feature.h"
#include "features/FeatureDesignManager.h"
#include "features/FeatureLog.h"
#include "features/FeatureManager.h"
#include "render/streets/StreetShape.h"
#include "UtilsLib/SQLiteConnection.h"

namespace {

// The drawing order of the street types within a cell.
constexpr int kStreetOrder[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 13, 9, 11, 12, 14, 15, 16, 17, 18, 19};
// Applies only below STREETNAMELEVEL. With that at 10, levels 8 and 9 get the major names, level 7
// gets none and level 10 gets all.
constexpr int kLowestStreetNameLevel = 8;

// Runs a prepared statement with its parameters and hands every row over.
template <typename Row>
void eachRow(SQLPreparedCommand* s, std::initializer_list<int> params, Row row) {
    // A null statement or null result counts as no rows, so that kind of feature is simply left
    // out. The reset comes before binding because the same statement serves cell after cell;
    // parameters are bound in list order from index 0.
    if (!s) return;
    s->reset();
    int i = 0;
    for (int p : params) s->bindInt(i++, p);
    std::unique_ptr<SQLDataSet> rows(s->executeQuery());
    if (!rows) return;
    for (; !rows->isEof(); rows->next(0)) row(rows.get());
}

}  // namespace

// ------------------------------------------------------------------- list

FeatureList::~FeatureList() {
    for (Feature* f : features_) delete f;
}

bool FeatureList::allDrawable() const {
    for (const Feature* f : features_)
        if (!f->isDrawable()) return false;
    return true;
}

// Takes ownership only when it returns true; after false the feature still belongs to the caller.
// An empty list accepts any kind, and its first feature then decides what else fits: a highway of
// type 3 refuses one of type 4.
bool FeatureList::add(Feature* feature) {
    if (!feature) return false;
    if (!features_.empty()) {
        const Feature* first = features_.front();
        if (first->featureType() != feature->featureType()) return false;
        if (first->featureType() == Feature::KindHighway &&
            static_cast<const FeatureHighway*>(first)->type() != static_cast<const FeatureHighway*>(feature)->type())
            return false;
    }
    features_.push_back(feature);
    return true;
}

// Skips the kind check of add, so the caller must sort features itself, as loadCell does with one
// list per street type.
void FeatureList::append(Feature* feature) {
    if (feature) features_.push_back(feature);
}

Feature* FeatureList::findById(int id) const {
    for (Feature* f : features_)
        if (f->id() == id) return f;
    return nullptr;
}

void FeatureList::storeAll() {
    for (Feature* f : features_) f->store(owner_);
}

bool FeatureList::draw(bool pass3D) {
    if (features_.empty()) return true;
    Feature* first = features_.front();
    // A list without owner falls back to the program's manager and, below, to level 0.
    FeatureManager* manager = owner_ ? owner_->manager() : FeatureManager::instance();
    // POIs in one list differ in subtype and so in visibility, hence the test per feature. For
    // other kinds the first feature answers for the whole list.
    const bool eachByItself = first->featureType() == Feature::KindPOI;
    if (!eachByItself && !manager->isFeatureVisible(first)) return true;
    first->setState(owner_ ? owner_->treeId().level() : 0);
    // The first feature opens and closes the pass for the whole list, even when it is a hidden POI
    // that is itself skipped.
    first->beginDraw(pass3D);
    bool ok = true;
    for (Feature* f : features_) {
        if (eachByItself && !manager->isFeatureVisible(f)) continue;
        // A failed feature is noted, but the rest are still drawn and endDraw still runs.
        if (!f->draw(pass3D)) ok = false;
    }
    first->endDraw(pass3D);
    return ok;
}

// -------------------------------------------------------------------- set

FeatureSet::FeatureSet(TreeID id, FeatureManager* manager)
    : treeId_(id), manager_(manager ? manager : FeatureManager::instance()) {
    box_ = manager_->cellBox(id);
}

FeatureSet::~FeatureSet() {
    for (FeatureList* l : lists_) delete l;
}

bool FeatureSet::isLoaded() const { return loaded_.load(); }

void FeatureSet::setLoaded(bool on) { loaded_ = on; }

// Appends to lists_ without taking mutex_; readers are held off by loaded_, which is still false
// meanwhile.
bool FeatureSet::loadCell() {
    if (loaded_.load()) return true;
    SQLiteConnection* conn = manager_->connection();
    if (!treeId_.isValid() || !conn) {
        // With an invalid key or no database the cell counts as loaded and empty, so it is not
        // asked for again.
        loaded_ = true;
        return true;
    }
    // One cell at a time on the shared statements, whichever thread loads.
    std::lock_guard<std::recursive_mutex> dbLock(conn->mutex());
    const int level = treeId_.level();
    const int code = int(treeId_.code());
    // Names, places and POIs are selected by this code range, streets by the exact code of the
    // cell.
    const int low = int(treeId_.rangeLow().code()), high = int(treeId_.rangeHigh().code());
    FeatureDesignManager& designs = manager_->designs();

    // 1. Streets of this cell only, from both databases.
    std::unique_ptr<FeatureList> streets[20];
    auto readShape = [&](SQLDataSet* row) {
        const int type = row->getInt(0);
        // The type indexes streets[20], so rows outside 1 to 19 are dropped; slot 0 stays unused.
        if (type < 1 || type > 19) return;
        auto* h = new FeatureHighway;
        h->setType(type);
        auto* shape = new StreetShape;
        const void* blob = row->getBlob(1);
        const int bytes = row->getBytes(1);
        // A row without shape data still yields a highway, with the shape left as constructed.
        if (blob && bytes > 0) shape->fromBlob(blob, size_t(bytes));
        h->setShape(shape);
        h->setBBox(shape->bbox());
        h->setDesign(designs.streetDesign(type));
        if (!streets[type]) streets[type] = std::make_unique<FeatureList>(this);
        streets[type]->append(h);
    };
    eachRow(manager_->statement(FeatureManager::SelectCellShapes), {code}, readShape);
    if (manager_->hasSecondSchema())
        eachRow(manager_->statement(FeatureManager::SelectCellShapesSecond), {code}, readShape);
    // Lists are drawn in the order they are stored, so this loop fixes which street types lie on
    // top. Types without rows get no list.
    for (int type : kStreetOrder)
        if (streets[type]) lists_.push_back(streets[type].release());

    // 2. Street names: all from STREETNAMELEVEL on, route names only from 8.
    SQLPreparedCommand* names = nullptr;
    if (level >= manager_->streetNameLevel()) names = manager_->statement(FeatureManager::SelectCellStreetNames);
    else if (level >= kLowestStreetNameLevel)
        names = manager_->statement(FeatureManager::SelectCellMajorStreetNames);
    if (names) {
        auto* list = new FeatureList(this);
        eachRow(names, {low, high}, [&](SQLDataSet* row) {
            auto* f = new FeatureStreetName;
            f->setSubType(row->getInt(2));
            f->setOsmId(row->getInt(3));
            auto* data = new FeatureStreetNameData;
            data->addName(row->getText(0));
            f->setData(data);
            f->positionsFromBlob(static_cast<const std::uint8_t*>(row->getBlob(1)), row->getBytes(1));
            list->append(f);
        });
        lists_.push_back(list);
    }

    const bool z = manager_->hasZCoordinates();
    // 3. Places up to CITYMAXLEVEL.
    if (level <= manager_->cityMaxLevel()) {
        auto* list = new FeatureList(this);
        eachRow(manager_->statement(FeatureManager::SelectCellCities), {manager_->cityLevel(level), low, high},
                [&](SQLDataSet* row) {
                    auto* c = new FeatureCity;
                    c->setId(row->getInt(0));
                    c->setAdminLevel(row->getInt(1));
                    // Column 5 is read only when the database has heights; otherwise the height is
                    // 0.
                    c->setPosition(row->getFloat(3), row->getFloat(4), z ? row->getFloat(5) : 0.0);
                    auto* data = new FeaturePOIData;
                    data->setFeatureId(c->id());
                    const char* name = row->getText(2);
                    // A NULL name becomes an empty text, since a std::string must not be built
                    // from a null pointer.
                    data->setName(name ? name : "");
                    data->setAdminLevel(c->adminLevel());
                    c->setData(data);
                    list->append(c);
                });
        lists_.push_back(list);
    }

    // 4. POIs from POIMINLEVEL on, from both databases.
    if (level >= manager_->poiMinLevel()) {
        auto* list = new FeatureList(this);
        auto readPOI = [&](SQLDataSet* row) {
            auto* p = new FeaturePOI;
            p->setId(row->getInt(0));
            p->setPoiType(row->getInt(1));
            p->setPoiSubType(row->getInt(2));
            p->setPosition(row->getFloat(3), row->getFloat(4), z ? row->getFloat(5) : 0.0);
            p->setDesign(designs.poiDesign(p->poiSubType()));
            list->append(p);
        };
        eachRow(manager_->statement(FeatureManager::SelectCellPOIs), {low, high}, readPOI);
        if (manager_->hasSecondSchema())
            eachRow(manager_->statement(FeatureManager::SelectCellPOIsSecond), {low, high}, readPOI);
        lists_.push_back(list);
    }
    // Must stay last: once the flag is up, draw may walk lists_ from another thread.
    loaded_ = true;
    return true;
}

bool FeatureSet::ensureLoaded(bool pass3D) {
    (void)pass3D;
    // syncLoadCell loads only while the loader is paused or cells are read at once. Otherwise the
    // set stays unloaded and the result is false until the loader delivers.
    if (!loaded_.load() && treeId_.isValid() && treeId_.level() < 16) manager_->syncLoadCell(treeId_, this);
    if (!loaded_.load()) return false;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (const FeatureList* l : lists_)
        if (!l->allDrawable()) return false;
    return true;
}

bool FeatureSet::draw(bool pass3D) {
    // The result is ignored on purpose of the next test: a loaded cell is drawn even if some
    // features are not yet drawable.
    if (!loaded_.load()) ensureLoaded(pass3D);
    if (!loaded_.load()) return false;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    bool ok = true;
    for (FeatureList* l : lists_)
        if (!l->draw(pass3D)) ok = false;
    // glGetError also reports an error left by earlier GL calls, so a failure here need not come
    // from this cell.
    if (glGetError() != GL_NO_ERROR) {
        features::log("OpenGL-Fehler in FeatureSet-Zeichenroutine.\n");
        ok = false;
    }
    return ok;
}

// Moves the lists behind those already here. The new owner must be set, because lists take level
// and manager from it; clearing the other set's vector keeps its destructor from deleting them.
void FeatureSet::adoptLists(FeatureSet& other) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::lock_guard<std::recursive_mutex> otherLock(other.mutex_);
    for (FeatureList* l : other.lists_) {
        l->setOwner(this);
        lists_.push_back(l);
    }
    other.lists_.clear();
    loaded_ = true;
}

Feature* FeatureSet::findFeature(int id) const {
    for (const FeatureList* l : lists_)
        if (Feature* f = l->findById(id)) return f;
    return nullptr;
}

// Takes ownership of the list unless it is null.
bool FeatureSet::addList(FeatureList* list) {
    if (!list) return false;
    list->setOwner(this);
    lists_.push_back(list);
    dirty_ = true;
    return true;
}

bool FeatureSet::addFeature(Feature* feature) {
    if (!feature) return false;
    dirty_ = true;
    // The feature goes to the first list that accepts it, which may be an empty one; only if none
    // does is a new list opened.
    for (FeatureList* l : lists_) {
        if (!l) return false;
        if (l->add(feature)) return true;
    }
    auto* list = new FeatureList(this);
    list->add(feature);
    lists_.push_back(list);
    return true;
}

FeatureList* FeatureSet::highwayList(int type) const {
    for (FeatureList* l : lists_) {
        if (!l) return nullptr;
        const Feature* f = l->at(0);
        if (f && f->featureType() == Feature::KindHighway && static_cast<const FeatureHighway*>(f)->type() == type)
            return l;
    }
    return nullptr;
}

void FeatureSet::removeHighwayLists() {
    // Runs backwards so that erasing an entry does not shift those still to be visited.
    for (int i = listCount() - 1; i >= 0; --i) {
        FeatureList* l = lists_[size_t(i)];
        if (!l) break;
        const Feature* f = l->at(0);
        if (f && f->featureType() == Feature::KindHighway) {
            delete l;
            lists_.erase(lists_.begin() + i);
        }
    }
    // The rows of the cell go at once, not at the next storeAll. Without the builder's write
    // statement only the lists in memory are removed.
    if (SQLPreparedCommand* s = manager_->statement(FeatureManager::DeleteCellShapes)) {
        s->reset();
        s->bindInt(0, int(treeId_.code()));
        s->execute();
    }
}

// An unchanged set returns without touching the database.
bool FeatureSet::storeAll() {
    if (!dirty_) return true;
    for (FeatureList* l : lists_)
        if (l) l->storeAll();
    dirty_ = false;
    return true;
}
