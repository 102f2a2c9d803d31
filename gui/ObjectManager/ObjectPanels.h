#pragma once
// What the object manager shares with the panels around it: the interface of
// a property page, and the registry of the cloud tour list's drags.

#include "geometry/core/Points.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class LCGeoObject;
class Path;
class POI;

// What the object manager asks of a property page; a page implements the
// calls it has, the others are recorded.
class ObjectPropertyPage {
public:
    virtual ~ObjectPropertyPage() = default;
    virtual void setObject(LCGeoObject* object) {
        record(QStringLiteral("setObject"));
        object_ = object;
    }
    virtual void clearObject() {
        record(QStringLiteral("clearObject"));
        object_ = nullptr;
    }
    virtual LCGeoObject* object() const { return object_; }
    // Activates the input widget or the creation mode of a newly made object.
    virtual void activateWidget() { record(QStringLiteral("activateWidget")); }
    virtual void resetPickButton() { record(QStringLiteral("resetPickButton")); }
    virtual void updateCoordinates() { record(QStringLiteral("updateCoordinates")); }
    // Line, area and routing-path pages.
    virtual void deactivateEditing() { record(QStringLiteral("deactivateEditing")); }
    virtual void clearNewObjectFlag() { record(QStringLiteral("clearNewObjectFlag")); }
    virtual void refreshPointEditor() { record(QStringLiteral("refreshPointEditor")); }
    virtual void resetAddModes() { record(QStringLiteral("resetAddModes")); }
    virtual void slotEditPoints(bool on) { record(QStringLiteral("slotEditPoints(%1)").arg(on)); }
    // Hides the line's point-editor window (line and routing-path pages).
    virtual void hidePointEditor() { record(QStringLiteral("hidePointEditor")); }
    virtual void activateCreation(bool on) { record(QStringLiteral("activateCreation(%1)").arg(on)); }
    virtual void slotDeleteSelectedWaypoint() { record(QStringLiteral("slotDeleteSelectedWaypoint")); }
    virtual void slotLabelSelectedWaypoint() { record(QStringLiteral("slotLabelSelectedWaypoint")); }
    // List pages (8 lines, 9 points).
    virtual void setObjects(const std::vector<LCGeoObject*>& objects) {
        record(QStringLiteral("setObjects(%1)").arg(objects.size()));
    }

    QStringList calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

protected:
    void record(const QString& call) { calls_.append(call); }

private:
    QStringList calls_;
    LCGeoObject* object_ = nullptr;
};


// The cloud tour list's registry of lines offered for dragging: a drag
// carries only opaque ids, which the object tree looks up here. Ids are
// random, never reused while the program runs, and mean nothing to another
// process.
class CloudTourRegistry {
public:
    static CloudTourRegistry& instance();
    // Registers a line (the registry keeps its own copy); its id.
    quint64 add(const Path& line);
    void remove(quint64 id);
    void clear();
    // The registered line of that id; null when unknown.
    const Path* line(quint64 id) const;

private:
    QHash<quint64, std::shared_ptr<Path>> lines_;
};
