#pragma once
// A point object: one geographic position (the master) with its derived 2D
// map and 3D model positions, an optional height and time, and up to two
// signs, a 2D sign the map draws and a 3D sign on the terrain. The kind of a
// point is the type of its 2D sign: picture point, text point, marker or
// annotation. A point moves the line points linked to it, offers undoable
// setters, and writes and reads its part of the geo-object XML.

#include "LCGeoObj/LCGeoObject.h"
#include "LCGeoObj/Mementos.h"
#include "LCGeoObj/POIDrawable2D.h"
#include "LCGeoObj/POIDrawable3D.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <set>

class GPSWaypoint;

class POI : public LCGeoObject {
public:
    // A 2D sign without type and a 3D sign in its default state (loaders).
    POI();
    // Signs of the given types (2D type 4 and 3D type 2 mean none), named
    // after the kind.
    POI(int type2D, int type3D);
    // The same at the geographic position (lon, lat).
    POI(int type2D, int type3D, const P2D& lonLat);
    // A text point at the waypoint with its name and its comment (or name)
    // as sign text.
    explicit POI(const GPSWaypoint& waypoint);
    // Copies the point and its signs; the copy has no linked lines.
    POI(const POI& other);
    POI& operator=(const POI& other);
    ~POI() override;

    POI* clone() const override;
    void setLink(const QString& link) override { assignLink(link); }
    void setLinkUndoable(const QString& link) override;
    void setName(const QString& name) override { assignName(name); }
    void setNameUndoable(const QString& name) override;
    // A deselect also ends the open run of edits.
    void setSelected(bool on) override;
    bool isSelected() const override;
    POIDrawable2D* drawable2D() const override { return sign2D_.get(); }
    POIDrawable3D* drawable3D() const override { return sign3D_.get(); }
    void save(XML_File& element) override;
    bool load(XML_File& element) override;
    void addDrawables(DispManager* display2D, DispManager* display3D) override;
    // Both signs into the given render-queue group of one display.
    void addDrawablesTo(DispManager* display, int group);
    void removeDrawables() override;
    void updateProjection() override;
    void addLink(LCGUID pathId) override;
    void removeLink(LCGUID pathId) override;
    const std::set<LCGUID>& linkedPaths() const { return linkedPaths_; }

    // --- Kinds ------------------------------------------------------------------
    // The 2D sign's type, 4 without one; the 3D sign's type, 2 without one.
    int drawType2D() const;
    int drawType3D() const;
    // "Bildpunkt", "Textpunkt", "Markierung", "Beschriftung" or "undefiniert".
    static QString kindNameFor(int type2D, int type3D);
    QString kindName() const { return kindNameFor(drawType2D(), drawType3D()); }
    bool setDrawType2D(int type);
    bool setDrawType3D(int type);
    // Other sign types, keeping the point's place in the object list.
    void changeKind(int type2D, int type3D);

    // --- Positions ------------------------------------------------------------
    P2D geoPosition() const { return geoPosition_; }
    P2D position2D() const { return position2D_; }
    P3D position3D() const { return position3D_; }
    void setGeoPosition(const P2D& lonLat);
    void setPosition2D(const P2D& p);
    void setPosition3D(double x, double y, double z);
    // The 3D position without touching the map or geographic one, the
    // linked lines or the modified flag (the 3D sign settling on the
    // terrain as it loads: looking at the project does not change it).
    void setModelPosition3D(double x, double y, double z);
    // Moves the points of the linked lines to this point; ids of lines that
    // no longer move a point are dropped when asked.
    void updateLinkedPaths(bool removeStale);

    double height() const { return height_; }
    bool isHeightSet() const { return heightSet_; }
    void setHeight(double h) { height_ = h, heightSet_ = true; }
    QDateTime dateTime() const { return dateTime_; }
    void setDateTime(const QDateTime& t) { dateTime_ = t; }
    V2D picOffset;

    GPSWaypoint toGPSWaypoint() const;

    // --- Sign properties --------------------------------------------------------
    // Setters take a target (0 the 2D sign, 1 the 3D sign, other both), mark
    // the point modified and answer whether every chosen sign exists. Getters
    // read the 3D sign for target 1 and the 2D sign otherwise; `ok` tells
    // whether that sign exists.
    bool setSignHeight(int target, double h);
    double signHeight(int target, bool* ok) const;
    bool setFrame(int target, int frame);
    int frame(int target, bool* ok) const;
    bool setBorderType(int target, int type);
    int borderType(int target, bool* ok) const;
    bool setTextColor(int target, const RGBAColor& c);
    // Reads the 3D sign for every non-zero target.
    RGBAColor textColor(int target, bool* ok) const;
    bool setBorderColor(int target, const RGBAColor& c);
    RGBAColor borderColor(int target, bool* ok) const;
    bool setFrameColor(int target, const RGBAColor& c);
    RGBAColor frameColor(int target, bool* ok) const;
    bool setDistance(int target, double d);
    double distance(int target, bool* ok) const;
    bool setBackAlpha(int target, double a);
    double backAlpha(int target, bool* ok) const;
    bool setText(int target, const QString& text);
    QString text(int target, bool* ok) const;
    // False (nothing changed) for an empty name or a file that cannot be
    // opened for reading.
    bool setPicFileName(int target, const QString& fileName);
    // Both signs, without the check and without reloading.
    void storePicFileName(const QString& fileName);
    QString picFileName(int target, bool* ok) const;
    // The point's scale factor: the 2D sign holds twice the value.
    bool setScaleFactor(int target, double f);
    double scaleFactor(int target, bool* ok) const;
    bool setAntialiasing(bool on);
    bool antialiasing(int target, bool* ok) const;
    double textWidth(int target, bool* ok) const;
    bool setArrowColor(const RGBAColor& c);
    RGBAColor arrowColor(bool* ok) const;
    bool setArrowType(int type);
    int arrowType(bool* ok) const;
    bool setOrientation3D(int orientation);
    int orientation3D(bool* ok) const;
    bool setSign3DFlag(int flag);
    int sign3DFlag(bool* ok) const;
    // Markers only.
    bool setMarkerType(int type);
    int markerType(bool* ok) const;

    // --- Undoable setters ---------------------------------------------------------
    void setGeoPositionUndoable(const P2D& lonLat);
    void setPosition3DUndoable(double x, double y, double z);
    void setPosition2DUndoable(const P2D& p);
    bool setDistanceUndoable(int target, double d);
    bool setBackAlphaUndoable(int target, double a);
    bool setTextUndoable(int target, const QString& text);
    bool setPicFileNameUndoable(int target, const QString& fileName);
    bool setScaleFactorUndoable(int target, double f);
    bool setTextColorUndoable(int target, const RGBAColor& c);
    bool setBorderColorUndoable(int target, const RGBAColor& c);
    bool setArrowColorUndoable(const RGBAColor& c);
    bool setFrameColorUndoable(int target, const RGBAColor& c);

    POIMemento createMemento() const;
    // True when the snapshot's sign types differ from the point's.
    bool restoreMemento(const POIMemento& m);

    // Tells both signs their owner.
    void attachDrawables();

    // The kinds of the runs of the undoable setters.
    enum RunKind {
        kRunBackAlpha = 0,
        kRunDistance = 1,
        kRunScale2D = 2,
        kRunScale3D = 3,
        kRunPosition = 4,
        kRunText = 5,
        kRunName = 6,
        kRunLink = 7,
        kRunPicture = 8,
        kRunGeoPosition = 9,
    };

private:
    // The state of a new point without signs; at the position (0, 0) when
    // asked, else with its positions still to be set.
    void init(bool atOrigin);
    // The signs of these types (2D type 4, 3D type 2: none), the point named
    // after its kind.
    void makeSigns(int type2D, int type3D);
    void copyPoint(const POI& other);
    // Derives position3D from the geographic position and the terrain under
    // position2D, and updates the signs.
    void updateDerived3D();
    // The same from the 3D model position of the geographic position and
    // whether it lies inside the 3D model.
    void applyDerived3D(const P2D& model3D, bool inside);
    // Gives the signs these types; a sign the types need and the point lacks
    // is made from the other sign's properties (2D type 4, 3D type 2: none).
    void applySignTypes(int type2D, int type3D);
    // The geographic position from a model position under the UTM rule.
    void takeGeoFromModel(const P2D& geo, int system, int zone);
    template <typename Apply>
    void runEdit(int kind, const char* text, Apply apply);
    template <typename Apply>
    bool colourEdit(const char* text, Apply apply);
    // Marks the point modified, applies to the chosen signs that exist and
    // answers whether all of them exist.
    template <typename On2D, typename On3D>
    bool setOnSigns(int target, On2D on2D, On3D on3D);
    // The 3D sign's value for target 1, else the 2D sign's; the fallback
    // without that sign.
    template <typename T, typename Of2D, typename Of3D>
    T readSign(int target, bool* ok, T fallback, Of2D of2D, Of3D of3D) const;
    bool chosen2D(int target) const { return target != 1; }
    bool chosen3D(int target) const { return target != 0; }
    bool allChosen(int target) const;
    // The signs' elements of the point's record.
    void saveSigns(XML_File& e) const;

    std::unique_ptr<POIDrawable2D> sign2D_;
    std::unique_ptr<POIDrawable3D> sign3D_;
    P2D position2D_;
    P3D position3D_;
    P2D geoPosition_;
    double height_ = 0.0;
    bool heightSet_ = false;
    QDateTime dateTime_;
    std::set<LCGUID> linkedPaths_;
};
