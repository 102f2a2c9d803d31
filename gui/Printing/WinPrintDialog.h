#pragma once
// WinPrintDialog: prints one picture of the map or of the 3D view on one
// sheet of the shared printer. Opened by the 2D window in map mode (the
// view's picture and region: printed at one of eight map scales, or widened
// to fill the page, and rendered anew at the printer's resolution) and by
// the 3D window in image mode (the picture scaled onto the page). A preview
// shows the sheet, its printable area and the picture, which the mouse
// moves and resizes.

#include <QImage>

#include <optional>

#include "geometry/core/BBox2D.h"
#include "gui/Widgets/EnhDialog.h"
#include "gui/Printing/PrintLayout.h"
#include "render/Camera.h"
#include "ui_GUI_PrintDialog.h"

class QPainter;
class QPrinter;
class QProgressDialog;
class WNPic;

class WinPrintDialog : public EnhDialog, public Ui_GUI_PrintDialog {
    Q_OBJECT
public:
    // The one dialog, made on first use (no parent, never destroyed).
    static WinPrintDialog* instance();
    // Makes the dialog the print dialog of the 2D and 3D windows.
    static void install();

    void openForImage(const QImage& image, bool withAttribution);
    void openForMap(const QImage& image, bool withAttribution, const BBox2D& region);
    // Takes the picture and places it 256 mm wide, centred.
    void setImage(const QImage& image, bool withAttribution);

    // State the tests read and set.
    printlayout::Placement placement() const { return placement_; }
    void setPlacement(const printlayout::Placement& p) { placement_ = p; }
    double printableWidth() const { return printableW_; }
    double printableHeight() const { return printableH_; }
    double previewScale() const { return previewScale_; }
    // The picture in preview label pixels (left, top, right, bottom).
    QRect pictureRect() const { return QRect(QPoint(rect_[0], rect_[1]), QPoint(rect_[2], rect_[3])); }
    int currentDragMode() const { return dragMode_; }
    bool isExpanded() const { return saved_.has_value(); }
    const BBox2D& region() const { return region_; }
    const QImage& image() const { return image_; }
    bool mapMode() const { return mapMode_; }
    QSize picturePixelSize() const { return pixelSize_; }
    WNPic* previewLabel() const { return preview_; }
    // The printer's resolution as the dialog reads it (0 dpi counts as 300).
    int dpiX() const { return dpiX_; }
    int dpiY() const { return dpiY_; }
    // Re-reads the printer's metrics and redraws the preview.
    void refresh();

public slots:
    void slotPrint();
    void slotCancel();
    void slotCenter();
    void slotMax();
    void slotOrient(int orientation);
    void slotSetScale(int num);
    void slotGray(int state);
    void slotRatio();
    void slotFixedRatio(int state);
    void slotExtend();
    void slotMouseMove(QMouseEvent* event);
    void slotResize(QResizeEvent* event);
    void slotSettings();
    void slotWidgetResize(QSize size);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WinPrintDialog();
    QPrinter& printer() const;
    void readMetrics();
    void placeNew();
    void drawPreview();
    void fillScales();
    void rebuildPreviewPicture(const QSize& size);
    bool renderMap(QPainter& painter, const QRect& rect, QProgressDialog* progress);
    bool renderExpanded(const BBox2D& region, QImage& out);
    void restoreSavedCamera();

    WNPic* preview_ = nullptr;
    QImage image_, previewSource_, previewPicture_;
    double aspect_ = 1.0;
    bool fixedRatio_ = false;
    double ratio_ = 1.0;
    bool attribution_ = true;
    bool mapMode_ = false;
    BBox2D region_;
    double scaleFactor_ = 0.0;
    QSize pixelSize_;
    printlayout::Placement placement_;
    // Printer metrics (millimetres; dpi).
    double printableW_ = 0, printableH_ = 0, paperW_ = 0, paperH_ = 0, marginL_ = 0, marginT_ = 0;
    int dpiX_ = 300, dpiY_ = 300;
    // The state before the first expansion, and what the expanded region needs.
    struct Saved {
        Camera camera;
        BBox2D region;
        QImage image, previewSource, previewPicture;
        double ratio = 1.0;
        printlayout::Placement placement;
    };
    std::optional<Saved> saved_;
    Camera expandedCamera_;
    // Preview drag.
    int dragMode_ = 0;
    QPoint lastPos_;
    int rect_[4] = {0, 0, 0, 0};
    double previewScale_ = 1.0;
};
