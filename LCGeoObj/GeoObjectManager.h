#pragma once
// The one owner of all geo objects of the open project: the ordered list of
// top-level objects (folders hold the rest), the registration of their
// drawables with the 2D and 3D display, unique names and ids, searches over
// the whole tree, the snapshot of the whole list for undo, the list's XML
// form "LCGeoObjects" in a project file, the project's modified flag and the
// request flags the idle loop polls to repaint the views.
//
// Adding and removing objects emits no list signal: the code that adds or
// removes objects emits sigObjectListChanged when it is done. GUI thread only.

#include "LCGeoObj/LCGUID.h"
#include "LCGeoObj/Mementos.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>

class DispManager;
class PathTerrain;
class QuadTreeMediator;
class DrawableObject;
class LCGeoObject;
class ObjectContainer;
class Path;
class XML_File;

class GeoObjectManager : public QObject {
    Q_OBJECT
public:
    // Created on first use; never destroyed while the program runs.
    static GeoObjectManager* instance();

    void setDisplay2D(DispManager* display) { display2D_ = display; }
    void setDisplay3D(DispManager* display) { display3D_ = display; }
    DispManager* display2D() const { return display2D_; }
    DispManager* display3D() const { return display3D_; }

    // --- Terrains of the views (not owned) ---------------------------------
    // The 3D view's terrain: lines size their quadtrees by it and drape onto
    // its drawn tiles; signs stand on it. Setting it sizes every line anew.
    void setTerrain3D(QuadTreeMediator* terrain);
    QuadTreeMediator* terrain3D() const { return terrain3D_; }
    // The 2D view's terrain (read by the map export and the grid).
    void setTerrain2D(QuadTreeMediator* terrain) { terrain2D_ = terrain; }
    QuadTreeMediator* terrain2D() const { return terrain2D_; }
    // What lines and signs use of the 3D terrain; null without one.
    PathTerrain* pathTerrain() const;
    // Another terrain in place of the 3D view's (not owned; null returns to
    // the 3D view's); every line is sized anew.
    void setPathTerrain(PathTerrain* terrain);
    // The terrain drew a tile: every line drapes its segments of that tile
    // and draws them at its next 3D draw. The terrain calls it through the
    // tile-drawn hook, which the manager installs when it is made.
    void terrainTileChanged(std::uint32_t key, std::uint32_t tileHandle);

    // --- Adding and removing --------------------------------------------------
    // The object is owned by the manager (or the given folder) from then on;
    // its name and id are made unique first. False for no object.
    bool addObject(LCGeoObject* object, ObjectContainer* parent = nullptr);
    bool addObjectNamed(LCGeoObject* object, const QString& name, ObjectContainer* parent = nullptr);
    // Inserted before position `index` (appended beyond the end).
    bool insertObject(LCGeoObject* object, int index, ObjectContainer* parent = nullptr);
    // Takes the object out of the list or of whichever folder holds it,
    // without deleting it; null when the manager does not hold it.
    LCGeoObject* removeObject(LCGeoObject* object);
    LCGeoObject* removeObjectByName(const QString& name);
    // Deletes every object, clears the modified flag and emits
    // sigObjectListChanged.
    void clear();
    // Takes back what a read that failed added: deletes the top-level
    // objects not in `before` (the list as it was) and gives the modified
    // flag its old value; emits sigObjectListChanged when any went.
    void dropObjectsAddedSince(const QList<LCGeoObject*>& before, bool wasModified);

    // --- Queries ----------------------------------------------------------------
    int count() const { return static_cast<int>(objects_.size()); }
    LCGeoObject* object(int i) const;
    QList<LCGeoObject*> objects() const { return objects_; }
    int indexOf(LCGeoObject* object) const { return static_cast<int>(objects_.indexOf(object)); }
    int indexInContainer(LCGeoObject* object, LCGeoObject* container) const;
    // All objects, folders counted as objects.
    int objectCount() const;
    // The records save writes: a folder two plus those of its contents.
    int recordCount() const;
    // Object n of the depth-first walk; null beyond the end.
    LCGeoObject* objectAt(int n) const;
    // The depth-first walk as one list; renumbers every priority 1, 2, 3 ...
    QList<LCGeoObject*> allObjects();
    QList<LCGeoObject*> selectedObjects() const;
    LCGeoObject* findObjectByName(const QString& name) const;
    LCGeoObject* findObjectById(LCGUID id) const;
    LCGeoObject* findObjectByDrawable(const DrawableObject* drawable) const;
    bool isIdUnused(LCGUID id) const;

    // --- Operations over all objects -----------------------------------------
    void setAllSelected(bool on);
    void setPickMode3D(bool on);
    void updateProjection();
    // Every line rebuilds its 3D segments when its geometry changed; true
    // when any did.
    bool updatePathSegments();
    // The non-folder objects get the priorities 1, 2, 3 ... in walk order.
    void renumberPriorities();

    // The name, or the name with " (n)" when it is taken.
    QString makeUniqueName(const QString& name);
    // The id itself when unused, else a new one.
    LCGUID uniqueId(LCGUID id) const;

    bool isModified() const { return modified_; }
    void setModified(bool m);
    void clearModified() { setModified(false); }

    void notifyPathPointChanged(int index) { emit sigPathPointChanged(index); }
    void notifyDeletingPath(Path* path) { emit sigDeletingPath(path); }

    // --- Snapshots and XML --------------------------------------------------------
    GOMMemento createMemento() const;
    // `m`, a snapshot of the list just before `added` was put in it, made a
    // snapshot of the list now; the others' snapshots stay shared. Changes to
    // the other objects meanwhile are not seen: for imports of many objects
    // with one undo step each.
    void addToMemento(GOMMemento& m, LCGeoObject* added) const;
    void restoreMemento(const GOMMemento& m);
    void save(XML_File& element);
    void saveObjects(XML_File& element, const QList<LCGeoObject*>& objects);
    // Adds the objects of the first "LCGeoObjects" below the element; true
    // when every record was read and every object in them could be taken.
    bool load(XML_File& element);

    // Public request flags of the views and the idle loop.
    bool redraw2D = false;
    bool redraw3D = false;
    bool highlightRunning = false;
    int highlightCount = 0;

signals:
    void sigUpdateItems();
    void sigObjectListChanged();
    void sigSelectionChanged();
    void sigUndoOccured(LCGUID id);
    void sigFocusOnObject(LCGeoObject* object);
    void sigPathPointChanged(int index);
    void sigDeletingPath(Path* path);
    void sigDeletingGeoObj(LCGeoObject* object);

public slots:
    void sendSigObjectListChanged() { emit sigObjectListChanged(); }
    void sendSigSelectionChanged() { emit sigSelectionChanged(); }
    void sendSigUndoOccured(LCGUID id) { emit sigUndoOccured(id); }
    void slotFocusOnObject(LCGeoObject* object) { emit sigFocusOnObject(object); }

private:
    GeoObjectManager();
    ~GeoObjectManager() override;
    void writeRecords(XML_File& element, const QList<LCGeoObject*>& objects, int recordCount);

    // What makeUniqueName and uniqueId look up instead of walking the tree:
    // every name and id of the tree, and per name the largest number n of
    // the names "name (n)". Valid while the tree revision is `revision`;
    // otherwise rebuilt by one walk. Objects the manager appended at the end
    // of the depth-first walk since the last renumbering are `unnumbered`;
    // the walk before them is numbered 1 .. `numbered`.
    struct Lookup {
        std::uint64_t revision = ~std::uint64_t(0);
        QSet<QString> names;
        QHash<QString, long long> largestNumber;
        QSet<LCGUID> ids;
        int numbered = 0;
        QList<LCGeoObject*> unnumbered;
        QSet<const LCGeoObject*> unnumberedSet;
    };
    // Makes the lookup current and gives every object the priority of its
    // place in the walk, as a full walk over all objects does.
    void refreshLookup();
    // Enters the object just appended at the end of the walk (to a folder
    // when `inFolder`) and everything inside it.
    void enterIntoLookup(LCGeoObject* object, bool inFolder);
    void enterName(const QString& name);
    bool isAtWalkEnd(const ObjectContainer* parent) const;

    DispManager* display2D_ = nullptr;
    DispManager* display3D_ = nullptr;
    QuadTreeMediator* terrain3D_ = nullptr;
    QuadTreeMediator* terrain2D_ = nullptr;
    std::unique_ptr<PathTerrain> mediatorAccess_;
    PathTerrain* standIn_ = nullptr;
    QList<LCGeoObject*> objects_;
    bool modified_ = false;
    mutable Lookup lookup_;
};
