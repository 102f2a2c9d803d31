#pragma once
// WPrintPages: what the page-strip window (WPrintPath) and the poster window
// (WPrintPoster) share - the form with printer, preview, orientation, grey
// printing and scale, the shared printer, the page list and its preview,
// and the preview picture of the map rendered off screen.

#include <QImage>

#include <vector>

#include "geometry/core/BBox2D.h"
#include "gui/Widgets/EnhDialog.h"
#include "ui_GUI_PrintPages.h"

class QButtonGroup;
class QPrinter;
class Viewer2D;

class WPrintPages : public EnhWidget, public Ui_GUI_PrintPages {
    Q_OBJECT
public:
    WPrintPages(QWidget* parent, const char* name, const char* context);

    QPrinter& printer() const;
    // Millimetres on paper per kilometre of the chosen scale (0: none).
    double mmPerKm() const;
    // Ground metres one printable page covers at the chosen scale.
    double pageGroundWidth() const;
    double pageGroundHeight() const;
    const std::vector<BBox2D>& pages() const { return pages_; }
    const QImage& previewImage() const { return previewImage_; }
    QButtonGroup* orientationGroup() const { return orientation_; }

public slots:
    void slotMouseMove(QMouseEvent*) {}
    void slotPrint();
    void slotCancel();
    void slotOrient(int orientation);
    void slotSetScale(int index);
    void slotGray();
    void slotPrinterSetup();

protected:
    virtual void layoutPages() = 0;
    virtual void drawPreview() = 0;
    // Prints the pages; false when nothing was printed.
    virtual bool printPages() = 0;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // The view's current picture at `size` with the view's overlays, label and
    // loading off; a null picture (after the warning) without a render target.
    QImage renderPreview(Viewer2D* view, const QSize& size);
    void setPreviewImage(const QImage& colour);
    // White, the preview image, then the pages in red over `region` with
    // sx, sy pixels per metre.
    void paintPages(const BBox2D& region, double sx, double sy, bool blueFrame);
    void showPageCount();

    const char* context_;
    std::vector<BBox2D> pages_;
    QImage colour_, previewImage_;
    QButtonGroup* orientation_ = nullptr;
};
