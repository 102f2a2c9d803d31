#pragma once
// Snapshots of geo objects for undo: one record per object kind (line, point
// object, folder) and one of the whole object list. They are value types that
// own what they contain; copying one copies everything, nested snapshots by
// their kind, except that snapshots of the whole list share the snapshots of
// its objects, which nothing changes once they are taken. The objects fill and apply them themselves
// (createMemento, restoreMemento).

#include "LCGeoObj/LCGUID.h"
#include "geometry/core/RGBAColor.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class GeoObjectMemento {
public:
    GeoObjectMemento() = default;
    GeoObjectMemento(const GeoObjectMemento&) = default;
    virtual GeoObjectMemento& operator=(const GeoObjectMemento&) = default;
    virtual ~GeoObjectMemento() = default;

    float styleValue = 0.0f;  // alpha of a line, opacity of a point object
    QString name;
    QString link;
    int priority = 0;
    LCGUID id = 0;
    int geoObjectType = 0;  // 0 point object, 1 line, 2 folder
    int index = 0;          // position in the list it was taken from
    QString remark;
    bool locked = false;
};

class PathPointMemento {
public:
    virtual ~PathPointMemento() = default;

    QString link;
    double lon = 0.0, lat = 0.0;
    double x = 0.0, y = 0.0;  // 2D-model position when taken
    QDateTime time;
    bool hasHeight = false;
    double height = 0.0;
    bool hasInclination = false;
    double inclination = 0.0;
    bool hasSpeed = false;
    double speed = 0.0;
    bool hasPulse = false;
    double pulse = 0.0;
    bool hasWatt = false;
    double watt = 0.0;
    bool hasRPM = false;
    double rpm = 0.0;
    bool hasLinkId = false;
    LCGUID linkId = 0;
    int bridgeMode = 0;
    bool marked = false;
};

class RoutingPathPointMemento {
public:
    virtual ~RoutingPathPointMemento() = default;

    std::string name;
    int pathIndex = 0;
    double x = 0.0, y = 0.0;          // 2D-model position
    double userX = 0.0, userY = 0.0;  // 2D-model position the user chose
    bool nameByUser = false;
    // The geographic positions as the line keeps them: a restore takes these,
    // so that no round trip through the 2D model moves a point.
    double lon = 0.0, lat = 0.0;
    double userLon = 0.0, userLat = 0.0;
};

class RoutingPathParameterMemento {
public:
    virtual ~RoutingPathParameterMemento() = default;

    std::string key;
    int value = 0;
};

class PathMemento : public GeoObjectMemento {
public:
    RGBAColor pointColor;
    RGBAColor markingColor;
    RGBAColor pathColor;
    double widthFactor = 1.0;
    int kind = 5;
    std::vector<PathPointMemento> points;
    std::vector<RoutingPathPointMemento> routingPoints;
    std::vector<RoutingPathParameterMemento> routingParameters;
    int selectedPoint = -1;
    // The drawables' styles as the project file writes them (every value of
    // the 2D and 3D line, not only the colours above); empty without.
    QString drawables;
};

class POIMemento : public GeoObjectMemento {
public:
    RGBAColor textColor;
    RGBAColor borderColor;
    RGBAColor frameColor;
    RGBAColor arrowColor;
    double distance = 0.0;
    double lon = 0.0, lat = 0.0;
    double scale2D = 0.0;
    double scale3D = 0.0;
    QString text;
    QString picFileName;
    int type3D = 2;
    int type2D = 4;
    std::set<LCGUID> linkedPaths;
    // The signs as the project file writes them (border, frame, marker,
    // orientation ... besides the values above); empty without signs.
    QString signs;
    QDateTime dateTime;
    bool hasHeight = false;
    double height = 0.0;
};

class XML_File;

// The elements `write` adds below a record, as a text a snapshot keeps; and
// `read` on a handle to the record of such a text (not called for an empty
// or broken text).
QString recordText(const std::function<void(XML_File&)>& write);
void readRecordText(const QString& text, const std::function<void(XML_File&)>& read);

// A new copy of the snapshot's class chosen by its geo-object type; null for
// null or another type.
std::unique_ptr<GeoObjectMemento> cloneMemento(const GeoObjectMemento* m);

class ObjectContainerMemento : public GeoObjectMemento {
public:
    ObjectContainerMemento() = default;
    ObjectContainerMemento(const ObjectContainerMemento& other);
    ObjectContainerMemento& operator=(const ObjectContainerMemento& other);
    ~ObjectContainerMemento() override = default;

    int containerFlag = 1;
    // One per direct child, each tagged with the child's index.
    std::vector<std::unique_ptr<GeoObjectMemento>> children;
};

class GOMMemento {
public:
    using Entry = std::shared_ptr<const GeoObjectMemento>;
    // One per top-level object, tagged with its index, in list order: those
    // of `taken` (the list when the snapshot was made), then those of
    // `appended`. Copies share `taken` and every entry.
    std::shared_ptr<const std::vector<Entry>> taken;
    std::vector<Entry> appended;

    size_t size() const { return (taken ? taken->size() : 0) + appended.size(); }
    const GeoObjectMemento* at(size_t i) const {
        const size_t first = taken ? taken->size() : 0;
        return i < first ? (*taken)[i].get() : appended[i - first].get();
    }
    std::vector<const GeoObjectMemento*> pointers() const {
        std::vector<const GeoObjectMemento*> out;
        out.reserve(size());
        for (size_t i = 0; i < size(); ++i) out.push_back(at(i));
        return out;
    }
};
