#pragma once
// OverviewMap: the overview inset of the 2D and the 3D view - a picture of
// the whole product area in a corner of the view, in which the current view
// is marked. In the 2D view (mode 0) it marks the pointer's map position
// with a blue square and the visible area with a blue rectangle, and a click
// into it flies the 2D view there; in the 3D view (mode 1) it marks the
// camera with a red square and a translucent red view cone. A small button
// minimises and restores it; whether it is shown is kept in the settings
// (SHOWOVERVIEWMAP2D, SHOWOVERVIEWMAP3D).
//
// The pictures, their coverage, the window placement and the zoom come from
// the product's overview configuration file ("Overview-Config-File", one for
// each view, named by OVERVIEWMAP2DCONFIG and OVERVIEWMAP3DCONFIG in the
// overview folder OVERVIEWMAPDIR):
//
//   <Root FileFormat="Overview-Config-File">
//     <COORDSYSTEM>csGK</COORDSYSTEM> <ZONE>3</ZONE>
//     <BACKGROUNDCOLOR Red="0.8" Green="0.8" Blue="0.8"/>
//     <WINDOWPOSITION X="10" Y="10"/> <WINDOWSIZE X="200" Y="100"/>
//     <MINIMIZEBUTTONPOSITION X="-2" Y="-2"/> <MINIMIZEBUTTONSIZE X="12" Y="12"/>
//     <LAYERS>1</LAYERS>
//     <LAYER_0><TEXTURENAME>overview.png</TEXTURENAME><ALIGNMENT>Center</ALIGNMENT>
//       <GEOMETRYBBOX2D><MIN X="..." Y="..."/><MAX X="..." Y="..."/></GEOMETRYBBOX2D></LAYER_0>
//   </Root>
//
// The file is only read. GUI thread only.

#include <QList>
#include <QString>

#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"
#include "geometry/core/RGBAColor.h"
#include "render/Camera.h"
#include "render/gadgets/Gadget.h"

// One picture of the overview.
struct OverviewLayer {
    QString path;  // overview folder + "\" + TEXTURENAME
    unsigned int texture = 0;
    int textureWidth = 0, textureHeight = 0;
    int imageWidth = 0, imageHeight = 0;
    BBox2D geometry;  // area covered, in overview coordinates
    double maxLevel = 0.0, minLevel = 0.0;
    double imageAspect = 1.0;
    double aspectU = 1.0, aspectV = 1.0;
    int alignment = 0;  // 0 whole picture from its corner, 1 "Center", 2 "Float"
    QString textureKeySuffix;
};

class OverviewMap : public Gadget {
    Q_OBJECT

public:
    // The most LAYER entries read from one file.
    static constexpr int kMaxLayers = 256;

    explicit OverviewMap(QObject* parent = nullptr);
    ~OverviewMap() override;

    // Reads the current product's configuration for mode 0 (2D) or 1 (3D);
    // false when there is no current product or the file cannot be opened.
    bool loadProduct(int mode);
    // Reads one configuration file of the overview folder (the part of
    // loadProduct after the file is named). The layers read before are
    // replaced; false, with nothing changed, when the file cannot be opened.
    bool readConfig(const QString& overviewFolder, const QString& fileName);

    void draw() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void geometryChanged() override;

    // Overview coordinates of the current layer to window pixels and back;
    // overview coordinates to the 2D model's local coordinates.
    P2D toWindow(double x, double y) const;
    P2D windowToOverview(double wx, double wy) const;
    P2D overviewTo2D(const P2D& point) const;
    // Picks the shown part of the picture (and in "Float" the layer) for the
    // current view; run at the start of every draw.
    void updateView();
    // Makes the texture of a layer, once (a failed load is tried again at the
    // next draw).
    void loadLayerTexture(OverviewLayer& layer);

    QList<OverviewLayer> layers;
    int currentLayer = 0;
    RGBAColor backgroundColor{1.0f, 1.0f, 1.0f, 1.0f};
    int coordSystem = -1;
    int zone = 0;
    QString folder;
    int mode = 0;
    P2D cameraPosition{0.0, 0.0};
    P2D pointerPosition{0.0, 0.0};
    P2D clipCentre{0.0, 0.0};
    BBox2D clipBox;
    P2D viewCentre{0.0, 0.0};
    BBox2D viewBox;
    BBox2D texWindow;
    double texScale = 0.5;
    double texScaleMin = 0.05, texScaleMax = 1.0, borderFactor = 0.5;
    GadgetButton minimiseButton;
    bool minimised = false;
    P2D buttonPosition{0.0, 0.0}, minimisedButtonPosition{0.0, 0.0};
    double cameraAngle = 0.0;
    double coneFactor = 0.5;

public slots:
    void slotSwitchProduct();
    void slotCameraChanged(Camera camera);
    void slotSetPosition(int x, int y, int unused);
    void slotClippingArea(BBox2D box);

signals:
    void sigFlyToCoordiantes(int x, int y);
    void sigUpdate2D();
    void sigUpdate3D();

private:
    void clearLayers();
    void layoutButton();
    // Texture units of an overview point in a layer.
    static P2D layerUnits(const OverviewLayer& layer, const P2D& point);
    void drawMarks2D() const;
    void drawMarks3D() const;
};
