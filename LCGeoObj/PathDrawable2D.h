#pragma once
// The 2D drawable of a line, area or routed line: its look in the 2D map
// (colours, transparency, antialiasing), saved in the element
// "PathDrawable2D" of the line, its drawing and the 2D view's pick test.
// Every Path owns one. Everything is sized from the eye height of the 2D
// camera, so a line keeps its width on screen at every zoom level: the band
// with its bridge dashes, for the selected line its points, direction darts
// and kilometre ticks, the squares of routing points, area fills and the
// height-profile marker. Immediate-mode OpenGL in the GUI thread.

#include "LCGeoObj/GeoServices.h"
#include "LCGeoObj/SignPicture.h"
#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"
#include "geometry/core/RGBAColor.h"

#include <functional>
#include <string>
#include <vector>

class GLUtesselator;
class Path;
class XML_File;

class PathDrawable2D : public DrawableObject {
public:
    // Defaults, the owner and a new tessellator.
    explicit PathDrawable2D(Path* owner);
    // Every field of the other except the owner (none); a tessellator of its
    // own.
    PathDrawable2D(const PathDrawable2D& other);
    PathDrawable2D& operator=(const PathDrawable2D&) = delete;
    ~PathDrawable2D() override;

    // Draws the line, area or routed line; nothing while not visible,
    // without points or without a display.
    void draw() override;
    // (x, y) in 2D-model units near the line within e / 50 (e the eye height
    // of the 2D camera), on a routing square, or inside an area; z is not
    // used. False without owner, display or points.
    bool isHit(double x, double y, double z) const override;

    Path* path() const { return owner_; }
    void setPath(Path* path) { owner_ = path; }
    bool isSelected() const { return selected; }
    void setSelected(bool on) { selected = on; }

    // Half width and point radius from the display's eye height and the
    // owner's width factor; nothing without a display.
    void updateSizes();

    // True when point `index` of the owner lies within twice the point
    // radius of `position`.
    bool isNearPoint(const P2D& position, int index) const;

    // "PathColor", "PointColor", "MarkingColor", "Alpha", "Antialiasing",
    // "CirclePieces".
    void save(XML_File& element) const;
    // Each key with the current value as default; always true.
    bool load(XML_File& element);

    // --- Measures of the drawing (pure, for the drawing and its tests) -------------
    // Size of the point marks for a point radius r.
    static double markSize(double r);
    // Opacity of the kilometre ticks at an eye height; 0 above 20000, where
    // none are drawn.
    static double distanceTickAlpha(double eyeHeight);
    // Calls f(position, unit direction of its segment) at every multiple of
    // 1000 2D-model units of length from the start of the line.
    static void forEachKilometre(const std::vector<P2D>& points,
                                 const std::function<void(const P2D&, const V2D&)>& f);
    // Indices of the points the band is drawn through: the line simplified
    // within `tolerance` (Douglas-Peucker on runs of at most 256 points, so
    // the work stays linear), first and last point kept, repeated points
    // (equal within 1e-6) dropped. The band of a long track in a zoomed-out
    // view then costs what it shows.
    static std::vector<int> bandPoints(const std::vector<P2D>& points, double tolerance);
    // Even-odd test of a closed ring (the closing edge from the last point to
    // the first is implied); a ray from p crosses the edges.
    static bool ringContains(const std::vector<P2D>& ring, const P2D& p);

    // The flags a finished routed line shows at its route points, the
    // pictures the routing shows while it edits the line: the start flag, the
    // destination flag and the numbered flag of via point k (1, 2, ...),
    // which the routing names once it runs (the plain via flag until then).
    static constexpr char kStartFlagPicture[] = "data/flag_start.tif";
    static constexpr char kDestinationFlagPicture[] = "data/flag_destination.tif";
    static constexpr char kViaFlagPicture[] = "data/flag_yellow.tif";
    static void setViaFlagPicture(std::function<std::string(int)> name);
    static std::string flagPictureOf(int index, int count);
    // Where a flag picture stands on its route point, in halves of its width
    // and height from the picture's centre, as the routing's flags have it:
    // (0, 0) centres the picture on the point; the routing sets it.
    static void setFlagOffset(const V2D& offset);
    static V2D flagOffset();
    // The box a flag picture covers on the ground for a point, its half
    // sizes and the offset.
    static BBox2D flagBox(const P2D& p, double hw, double hh, const V2D& offset);
    // Size of a flag, as the routing's flag points have it (their 2D scale).
    static constexpr double kFlagScale = 2.1;

    bool antialiasing = false;
    double halfWidth = 100.0;
    RGBAColor pathColor{1.0f, 0.0f, 0.0f, 1.0f};
    RGBAColor pointColor{1.0f, 1.0f, 0.0f, 1.0f};
    RGBAColor markingColor{1.0f, 0.0f, 1.0f, 1.0f};
    float alpha = 1.0f;
    bool selected = false;
    double pointRadius = 10.0;
    int circlePieces = 12;

private:
    void drawLine();
    void drawBand();
    void drawBridgeDashes();
    void drawPointMarks();
    void drawDistanceTicks();
    void drawRoutingPoints();
    // Draws the flag of route point `index` at p and returns its box; false
    // (nothing drawn) when its picture cannot be shown.
    bool drawFlag(int index, int count, const P2D& p, double eye, BBox2D& box);
    void drawProfileMarker();
    void drawArea();
    void drawCircle(double x, double y, double radius, bool ring) const;

    Path* owner_ = nullptr;
    GLUtesselator* tessellator_ = nullptr;
    // The points of the frame being drawn: positions, bridge modes and
    // marks (of a selected line), gathered by drawBand.
    std::vector<P2D> framePoints_;
    std::vector<unsigned char> frameBridge_;
    std::vector<unsigned char> frameMarked_;
    // The flag pictures of the route points (not copied with the drawable).
    struct Flag {
        std::string name;
        SignPicture picture;
        bool loaded = false;
    };
    std::vector<Flag> flags_;
};
