#pragma once
// WPrintPath: prints the 2D map along the selected line as a series of pages
// at one map scale, each page holding a stretch of the line with a margin,
// consecutive pages overlapping; a preview shows the map around the line
// with the pages' outlines.

#include "gui/Printing/WPrintPages.h"

class LCGeoObject;
class Path;

class WPrintPath : public WPrintPages {
    Q_OBJECT
public:
    static constexpr int kPreviewWidth = 489;
    static constexpr int kPreviewHeight = 400;

    explicit WPrintPath(QWidget* parent = nullptr);

    // Opens for the first selected line: warns when there is none or it has
    // fewer than two points; shows the window when the preview was rendered.
    // The view keeps its camera.
    void open();
    void layoutPages() override;
    const BBox2D& previewRegion() const { return region_; }
    Path* line() const { return line_; }

protected:
    void drawPreview() override;
    bool printPages() override;

private:
    Path* line_ = nullptr;
    BBox2D region_;
};
