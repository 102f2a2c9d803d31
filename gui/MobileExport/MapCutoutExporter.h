#pragma once
// The map cut-out renderer of the export dialog: a region of the 2D view's
// map drawn off screen (through the print rendering) into a new RGBA
// buffer. The exported map is the map: the background, the map's tiles and,
// with the vector layer, the streets and points of interest of the data set;
// none of the view's overlays (grid, scale bar, markers, search marks,
// project objects, photo layer, gadgets, attribution). Names and symbols are
// placed once for the whole region, so the picture has no seams where the
// offscreen rendering joins its passes. The view's state comes back
// afterwards.

#include "MobileDeviceExport/MapCutoutRenderer.h"

#include <QString>

#include <vector>

class LCGeoObject;
class Viewer2D;

class MapCutoutExporter : public MapCutoutRenderer {
public:
    explicit MapCutoutExporter(Viewer2D* view = nullptr);
    ~MapCutoutExporter() override;

    double metersPerPixel = -1.0;
    int red = 255, green = 255, blue = 255;
    int exportLevel = 0;
    const std::vector<LCGeoObject*>* objectSource = nullptr;

    void setDataSetName(const QString& name) { dataSetName_ = name; }
    void setMapFile(const QString& file) { mapFile_ = file; }
    // The vector layer on or off.
    void setOption(bool vectorLayer) { vectorLayer_ = vectorLayer; }
    void setView(Viewer2D* view) { view_ = view; }
    // The largest square drawn in one offscreen pass (0: the rendering's own).
    int passSize = 0;

    // Null when there is no view, the size is out of range or the offscreen
    // target cannot be made.
    std::unique_ptr<MapCutoutBuffer> renderImage(int width, int height, const BBox2D& region) override;
    // The names and symbols are placed once over the whole region and every
    // square is drawn with them, so the squares join without seams; the
    // view's map tiles and offscreen target are those of one square at a time.
    bool renderParts(int width, int height, const BBox2D& region, int partSize,
                     const PartSink& part) override;

private:
    // One square, with the view already set up for the whole picture.
    std::unique_ptr<MapCutoutBuffer> renderSquare(int width, int height, const BBox2D& region);
    Viewer2D* view_;
    QString dataSetName_;
    QString mapFile_;
    bool vectorLayer_ = false;
};
