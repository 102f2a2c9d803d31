#pragma once
// WPrintPoster: prints the part of the map the 2D view shows as a poster of
// whole sheets at one map scale, from the region's lower left corner, row by
// row. The scale bar goes on the top row's first sheet only, the grid's left
// labels on the left column and its other labels on the bottom row.

#include <QSize>

#include "gui/Printing/WPrintPages.h"

class WPrintPoster : public WPrintPages {
    Q_OBJECT
public:
    explicit WPrintPoster(QWidget* parent = nullptr);

    // Takes the view's region, renders its preview and shows the window; the
    // view's camera is not changed.
    void open();
    void layoutPages() override;
    const BBox2D& posterRegion() const { return region_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    static QSize previewSize() { return previewSize_; }

protected:
    void drawPreview() override;
    bool printPages() override;

private:
    BBox2D region_;
    int columns_ = 0, rows_ = 0;
    static inline QSize previewSize_{490, 490};
};
