#pragma once
// A line, an area (closed polygon) or a routed line: an ordered list of
// points with its 2D and 3D drawables, the partition of the line over the
// terrain's tiles for 3D drawing, the routing points and options of a routed
// line, its XML element and its undo snapshots. Path.cpp holds the model,
// PathEditing.cpp the point edits and their undoable forms, PathGPS.cpp the
// conversions to and from GPS records.

#include "GPSModels/GPSRecords.h"
#include "LCGeoObj/LCGeoObject.h"
#include "LCGeoObj/Mementos.h"
#include "LCGeoObj/PathDrawable2D.h"
#include "LCGeoObj/PathDrawable3D.h"
#include "LCGeoObj/PathQuadtree.h"
#include "geometry/core/BBox2D.h"
#include "geometry/core/RGBAColor.h"
#include "routing/RoutingPathPoint.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// One routing option of a routed line: an 8-bit key and its value.
class RoutingPathParameter {
public:
    RoutingPathParameter() = default;
    RoutingPathParameter(std::string k, int v) : key(std::move(k)), value(v) {}
    virtual ~RoutingPathParameter() = default;
    RoutingPathParameter(const RoutingPathParameter&) = default;
    RoutingPathParameter& operator=(const RoutingPathParameter&) = default;
    bool operator==(const RoutingPathParameter& o) const { return key == o.key; }

    std::string key;
    int value = 0;
};

class Path : public LCGeoObject {
public:
    // Kinds (PathDrawType).
    enum Kind { kLine = 5, kArea = 6, kRouting = 7 };

    // A line named "Linie" with the drawables' own look.
    Path();
    // A path of a kind with the configured look of the kind (marked
    // modified, since the look is set through the style setters).
    explicit Path(int kind);
    // A line from a track or a route, with the configured line look.
    explicit Path(const GPSTrack& track);
    // The same telling `step` the points made so far every 10,000 points
    // (and all at the end); when it answers false the line is left
    // unfinished, to be deleted.
    Path(const GPSTrack& track, const std::function<bool(qsizetype done)>& step);
    explicit Path(const GPSRoute& route);
    Path(const Path& other);
    Path& operator=(const Path& other);
    ~Path() override;

    Path* clone() const override;
    void setLink(const QString& link) override { assignLink(link); }
    void setLinkUndoable(const QString& link) override;
    void setName(const QString& name) override { assignName(name); }
    void setNameUndoable(const QString& name) override;
    void setSelected(bool on) override;
    bool isSelected() const override;
    PathDrawable2D* drawable2D() const override { return drawable2D_.get(); }
    PathDrawable3D* drawable3D() const override { return drawable3D_.get(); }
    void save(XML_File& element) override;
    bool load(XML_File& element) override;
    void addDrawables(DispManager* display2D, DispManager* display3D) override;
    void removeDrawables() override;
    void updateProjection() override;
    // True when a segment of the line (an area's closing one too) meets the box.
    virtual bool intersects(const BBox2D& box) const;

    void copyFrom(const Path& other);
    // Everything of the other with its points first..last.
    void copyPointsFrom(const Path& other, int first, int last);
    // A new path of the points first..last with a new id (the caller owns it).
    Path* copyRange(int first, int last) const;

    // --- Kind and points ---------------------------------------------------------------
    int pathDrawType() const { return kind_; }
    // Sets the kind and marks modified (changePathDrawType converts fully).
    void setPathDrawTypeValue(int kind);
    // "Linie", "Fläche", "Routing" or "undefiniert".
    static QString kindName(int kind);
    QString kindName() const { return kindName(kind_); }
    LinkedPathPoint* point(int i) const;
    int pointCount() const { return static_cast<int>(points_.size()); }
    P2D pointPosition(int i) const;
    QList<P2D> pointPositions() const;
    int selectedPoint() const { return selected_; }

    // --- Look (view 0 the 2D drawable, 1 the 3D drawable, other both) ----------------
    RGBAColor pathColor(int view, bool* ok = nullptr) const;
    RGBAColor pointColor(int view, bool* ok = nullptr) const;
    RGBAColor markingColor(int view, bool* ok = nullptr) const;
    void setPathColor(int view, const RGBAColor& c);
    void setPointColor(int view, const RGBAColor& c);
    void setMarkingColor(int view, const RGBAColor& c);
    float alpha(int view, bool* ok = nullptr) const;
    void setAlpha(int view, float alpha);
    double pathWidthFactor() const { return widthFactor_; }
    void setPathWidthFactor(double factor);
    void setAntialiasing(bool on);
    bool antialiasing(int view) const;
    void setProfileMarkerVisible(bool on);
    void setProfileMarkerPosition(const P2D& p);
    bool profileMarkerVisible() const { return profileMarkerVisible_; }
    P2D profileMarkerPosition() const { return profileMarkerPosition_; }

    // --- Geometry (2D-model positions) -------------------------------------------------
    double length() const;
    double perimeter() const;
    // Square kilometres.
    double area() const;
    double markedLength() const;
    BBox2D boundingBox() const;
    BBox2D geoBoundingBox() const;
    // The point nearest to the position within `radius` screen pixels; -1
    // when none.
    int nearestPointIndex(const P2D& position, double radius) const;
    bool isNearPoint2D(double x, double y, int i) const;

    bool allPointsHaveTime() const;
    bool anyPointHasTime() const;
    bool allPointsHaveHeight() const;
    bool anyPointHasHeight() const;
    bool allPointsHaveSpeed() const;
    bool anyPointHasSpeed() const;
    bool allPointsHavePulse() const;
    bool anyPointHasPulse() const;
    bool allPointsHaveWatt() const;
    bool anyPointHasWatt() const;
    bool allPointsHaveRPM() const;
    bool anyPointHasRPM() const;
    bool allPointsHaveInclination() const;
    bool anyPointHasInclination() const;

    // --- Routing data (not marking the path modified) ----------------------------------
    int routingPointCount() const { return static_cast<int>(routingPoints_.size()); }
    RoutingPathPoint& routingPoint(int i) { return routingPoints_[static_cast<size_t>(i)]; }
    void clearRoutingPoints() { routingPoints_.clear(); }
    void addRoutingPoint(const RoutingPathPoint& p) { routingPoints_.push_back(p); }
    // The name of the first routing point whose symbol was hit; clears the flag.
    bool takeChangedRoutingPointName(std::string& out);
    int routingParameterCount() const { return static_cast<int>(routingParameters_.size()); }
    bool routingParameter(int i, std::string& key, int& value) const;
    void clearRoutingParameters() { routingParameters_.clear(); }
    void setRoutingParameter(const std::string& key, int value);
    bool isEditedByRouting() const { return editedByRouting_; }
    void setEditedByRouting(bool on) { editedByRouting_ = on; }
    bool exportAsGPXRoute() const { return exportAsGPXRoute_; }
    void setExportAsGPXRoute(bool on) { exportAsGPXRoute_ = on; }

    // --- 3D bookkeeping -----------------------------------------------------------------
    void attachDrawables();
    void bumpChangeCounter() { changeCounter_ += 2; }
    // After other code edited points directly.
    void geometryChanged(bool suppress = false);
    void update3D(bool rebuild);
    // Rebuilds the segments when the geometry changed since; false when
    // they were current.
    bool buildSegments();
    void resetSegments();
    void setTerrainTree(const BBox2D& box, int levels);
    // Sizes the tree to the terrain the manager holds; nothing without one.
    void sizeTreeToTerrain();
    // The terrain drew the tile of a key (tile handle on the terrain side):
    // the tile is remembered for the next 3D draw and its changed segments
    // are draped onto the terrain.
    void terrainTileChanged(std::uint32_t key, std::uint32_t tileHandle);
    // GL context current: draws the segments of the remembered tiles, then
    // forgets them; stale lists are deleted first.
    void processChangedTiles(const PathDrawStyle& style);
    void clearChangedTiles() { changedTiles_.clear(); }
    // GL context current: deletes every segment's display list and those of
    // segments discarded since the last draw.
    void deleteSegmentLists();
    int changedTileCount() const { return static_cast<int>(changedTiles_.size()); }
    PathSegment* firstPointSegment(int level) const;
    PathSegment* lastPointSegment(int level) const;
    int changeCounter() const { return changeCounter_; }
    bool displayListsStale() const { return displayListsStale_; }
    bool isProfileDirty() const { return profileDirty_; }
    void clearProfileDirty() { profileDirty_ = false; }
    PathQuadtree& quadtree() { return *quadtree_; }

    PathMemento createMemento() const;
    // True when the kind changed.
    bool restoreMemento(const PathMemento& m);

    // --- Point edits (PathEditing.cpp) ----------------------------------------------------
    int addPoint(const PathPoint& point, bool noUpdate = false);
    int insertPointAt(int index, const PathPoint& point);
    int insertPointAfter(int index, const PathPoint& point, bool noUpdate = false);
    // The points, in their order, after index in one pass (as many single
    // inserts would place them); the index of the first one.
    int insertPointsAfter(int index, const std::vector<PathPoint>& points, bool noUpdate = false);
    // Takes ownership of `point`; -1 (the point deleted) for an invalid index.
    int replacePoint(int index, PathPoint* point);
    void removePoint(int index);
    void removePointNoUpdate(int index);
    void pointsChanged();
    void removeAllPoints();
    void removeMarkedPoints();
    void clearHeights();
    void movePoint(int index, double x, double y);
    void movePointBy(const V2D& offset);
    void reverse();
    // Joins the other line at the selected end points; deletes the other.
    bool append(Path* other);
    void changePathDrawType(int kind);

    void setSelectedPoint(int i, bool clearOthers);
    void clearMarks();
    void markAllPoints();
    void toggleMark(int i);
    void markRange(int a, int b);
    bool isPointMarked(int i) const;
    int markedPointCount() const;
    void notifyPointChanged(int i);

    bool setBridge();
    bool deleteBridges();
    void clearBridgeAt(int i);
    void removeBridgeAt(int i);
    // Whether a point inserted before index i lies inside a bridge.
    bool isBridgeSegment(int i) const;
    void interpolateBridgeHeights(int a, int b);
    void updateBridgeAround(int i);
    void updateBridgeHeights();

    int moveLinkedPoints2D(LCGUID id, double x, double y);
    int moveLinkedPoints(LCGUID id, double lon, double lat);
    void unlinkPoints(LCGUID id);
    void updateLinkedPOIs();
    int collectLinkedPoints();
    int linkedPointIndex(int n) const;
    LinkedPathPoint* linkedPoint(int n) const;
    LCGUID linkIdAt(int n) const;

    // Undoable forms.
    void setMarkingColorUndoable(int view, const RGBAColor& c);
    void setPointColorUndoable(int view, const RGBAColor& c);
    void setPathColorUndoable(int view, const RGBAColor& c);
    void setAlphaUndoable(int view, float alpha);
    void setPathWidthFactorUndoable(double factor);
    int insertPointAtUndoable(int index, const PathPoint& point);
    int insertPointAfterUndoable(int index, const PathPoint& point);
    bool addPointUndoable(const PathPoint& point);
    void removePointUndoable(int index);
    void removeMarkedPointsUndoable();
    void clearHeightsUndoable();
    void movePointUndoable(int index, double x, double y);
    void movePointByUndoable(double dx, double dy, int key);
    void reverseUndoable();
    // A snapshot before a change the caller makes afterwards.
    void pushUndoSnapshot(const QString& suffix);
    bool joinUndoable(Path* other);

    // Run kinds of the undoable edits.
    enum RunKind { kRunAlpha = 0, kRunName = 6, kRunLink = 7, kRunWidth = 10, kRunMove = 11 };

    // --- GPS records (PathGPS.cpp) ----------------------------------------------------------
    GPSTrack toGPSTrack() const;
    std::vector<GPSTrack> toGPSTracks(int maximum) const;
    void toGPSTracksNumbered(std::vector<GPSTrack>& list, int maximum) const;
    GPSRoute toGPSRoute(char prefix) const;
    std::vector<GPSRoute> toGPSRoutes(char prefix, int maximum) const;
    void toGPSRoutesForDevice(std::vector<GPSRoute>& routes, char prefix, int maximum, bool reduce) const;

private:
    void init();
    // Appends the last point to its predecessor's segments on every level
    // when it lies in the same deepest-level tile.
    void extendSegments();
    void applyKindStyles(int kind);
    void update();
    void clearPoints();
    bool validIndex(int i) const { return i >= 0 && i < pointCount(); }
    int bridgeModeAt(int i) const {
        return validIndex(i) ? points_[static_cast<size_t>(i)]->bridgeMode() : 0;
    }
    void setBridgeModeAt(int i, int mode) {
        if (validIndex(i)) points_[static_cast<size_t>(i)]->setBridgeMode(mode);
    }
    // Pushes a line command with the state before; its run kind is recorded.
    void runEdit(int kind, const QString& text);
    // A command with the state before, the change, then (with `after`) the
    // state after, then the push.
    template <typename Apply>
    void snapshotEdit(const QString& text, bool after, Apply apply);
    QString pointEditText(const char* lineText, const char* areaText) const;
    RGBAColor colourOf(int view, bool* ok, RGBAColor PathDrawable2D::*in2D,
                       RGBAColor (PathDrawStyle::*in3D)() const) const;
    void setColourOf(int view, const RGBAColor& c, RGBAColor PathDrawable2D::*in2D,
                     void (PathDrawStyle::*in3D)(const RGBAColor&));
    QString waypointBase(char prefix) const;

    int kind_ = kLine;
    // The drawables' elements of the line's record; false when one is broken.
    void saveDrawables(XML_File& e) const;
    bool loadDrawables(XML_File& e);

    std::unique_ptr<PathDrawable2D> drawable2D_;
    std::unique_ptr<PathDrawable3D> drawable3D_;
    std::vector<std::unique_ptr<LinkedPathPoint>> points_;
    int selected_ = -1;
    bool profileMarkerVisible_ = false;
    P2D profileMarkerPosition_;
    double widthFactor_ = 1.0;
    std::unique_ptr<PathQuadtree> quadtree_;
    std::vector<PathQuadTile*> changedTiles_;
    // Display lists of segments dropped by a rebuild, deleted at the next draw.
    std::vector<unsigned> discardedLists_;
    // An area's closing point as the last build cut it (its segments refer
    // to it).
    std::unique_ptr<LinkedPathPoint> closingPoint_;
    mutable int markedCount_ = 0;
    std::vector<int> linkedPointIndexes_;
    std::vector<RoutingPathParameter> routingParameters_;
    std::vector<RoutingPathPoint> routingPoints_;
    int lastMovedPoint_ = -1;
    int changeCounter_ = 0;
    bool displayListsStale_ = false;
    bool profileDirty_ = false;
    bool editedByRouting_ = false;
    bool exportAsGPXRoute_ = false;
};
