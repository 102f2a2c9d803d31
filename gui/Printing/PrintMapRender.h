#pragma once
// Rendering the 2D map for a printer: the map drawn anew through the 2D
// display's tiled offscreen rendering straight into the printer's painter,
// tile by tile, without a picture of the whole page.
//
// PrintViewState records what printing changes - the display's camera and
// size, the view's overlays, attribution label, background loading and
// quadtree option, the idle loop's pause flag, the scale-bar setting and the
// grid's label switches - and gives all of it back when it goes, whatever
// happened in between. MapPrintTarget is the offscreen render target of one
// job. printPages runs a whole job of several pages.

#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "geometry/core/BBox2D.h"
#include "render/Camera.h"

class QPainter;
class QPrinter;
class QProgressDialog;
class QWidget;
class RenderTexture;
class Viewer2D;

class PrintViewState {
public:
    explicit PrintViewState(Viewer2D* view);
    ~PrintViewState();
    PrintViewState(const PrintViewState&) = delete;
    PrintViewState& operator=(const PrintViewState&) = delete;

    // Pauses the idle loop and switches the view's own painting and loading,
    // its quadtree option, attribution label and overlays off.
    void quiet();

private:
    Viewer2D* view_;
    Camera camera_;
    int width_ = 0, height_ = 0;
    bool overlays_ = false, attribution_ = false, loading_ = false, paused_ = false;
    int quadTreeFlag_ = 0;
    int scaleBar_ = 0;
    bool leftLabels_ = true, bottomLabels_ = true;
    bool featuresPaused_ = false;
};

class MapPrintTarget {
public:
    explicit MapPrintTarget(Viewer2D* view);
    ~MapPrintTarget();
    MapPrintTarget(const MapPrintTarget&) = delete;
    MapPrintTarget& operator=(const MapPrintTarget&) = delete;

    // A render target of the display's size; when there is none, warns
    // "Nicht genug Grafikkartenspeicher ..." (texts of `context`): false.
    bool create(QWidget* warnParent, const char* context);
    // One frame of the display's camera into `rect` of the painter, tile by
    // tile (of the offscreen rendering's size, or tileSize x tileSize); the
    // progress dialog (may be null) counts the tiles and may cancel: false.
    bool render(QPainter& painter, const QRect& rect, QProgressDialog* progress, int tileSize = 0);

private:
    Viewer2D* view_;
    std::unique_ptr<RenderTexture> target_;
};

namespace mapprint {

// The camera over a page (local map coordinates): its centre below the eye,
// its width filling the camera's horizontal field of view, the view
// direction kept.
void placeCamera(Camera& camera, const BBox2D& page);

// A page job of the page-strip and the poster windows.
struct PageJob {
    std::vector<BBox2D> pages;  // local map coordinates, in printing order
    QString attribution;        // printed on every page with its number
    const char* context = "";   // translation context of the texts
    // Called before page k is rendered (grid labels and scale bar).
    std::function<void(int k)> beforePage;
};

// Prints the pages on the printer: a progress dialog, the map of each page
// at the printer's resolution over the printable area, its attribution
// line with the page number, a new sheet between pages. Nothing but the
// sheets changes: the view's state comes back in every case. A failed or
// cancelled job is aborted (no pages). False when the painter could not
// begin, the render target was missing or the user cancelled.
bool printPages(Viewer2D* view, QPrinter& printer, const PageJob& job, QWidget* warnParent, QWidget* iconSource);

// The progress dialog of the print windows: "Daten einladen ...", 10000
// steps, a frameless tool window on top titled with the product's name.
std::unique_ptr<QProgressDialog> makeProgress(const char* context, const char* label, QWidget* iconSource);

}  // namespace mapprint
