#pragma once
// The services of the running program that the product layer hands its
// settings to: the main window, the 3D view, the 2D map view with its
// terrain quadtree and overview map, the geo objects, the vector features,
// the routing controller and the height model. Their owners live in
// libraries built on this one, so each is reached through a port here: the
// owner installs its object (or an adapter) when it exists, and until then
// the port does nothing.
//
//   class MainWindowAdapter : public MainWindowPort {
//       void slotApplyOptions() override { window->slotApplyOptions(); }
//       ...
//   };
//   SystemPorts::setMainWindow(&adapter);      // null restores the default
//
// GUI thread only. The caller keeps ownership of what it installs.

#include "geometry/core/BBox2D.h"
#include "geometry/core/BBox3D.h"
#include "geometry/core/Points.h"

#include <QString>

#include <memory>
#include <string>

class HeightMap;

// The main window.
class MainWindowPort {
public:
    virtual ~MainWindowPort();
    // Applies the current settings to the windows.
    virtual void slotApplyOptions() {}
    // Shows the ribbon page the main window keeps for a moved virtual map.
    virtual void showVirtualMapPage() {}
};

// The 3D view.
class View3DPort {
public:
    virtual ~View3DPort();
    // The extent of the loaded terrain in 3D model coordinates; false (both
    // unchanged) when no terrain is loaded.
    virtual bool getTerrainBounds(P2D& min, P2D& max);
};

// The terrain quadtree that draws the 2D map.
class QuadTreeMediatorPort {
public:
    virtual ~QuadTreeMediatorPort();
    virtual void extendModelBBox(const BBox2D& box);
    virtual void extendBBox(const BBox2D& box);
    virtual void releaseTextures() {}
    virtual void deleteSubtrees() {}
};

// The 2D map view.
class Viewer2DPort {
public:
    virtual ~Viewer2DPort();
    // The quadtree of its terrain; null when it has none.
    virtual QuadTreeMediatorPort* getQuadTreeMediator() { return nullptr; }
    // The new extent of the virtual map for the overview map.
    virtual void updateOverviewMap(const BBox3D& box);
};

// The geo objects.
class GeoObjectPort {
public:
    virtual ~GeoObjectPort();
    // Recomputes their map and model positions after a change of coordinate
    // system, zone or origin.
    virtual void updateProjection() {}
};

// The vector features.
class FeaturePort {
public:
    virtual ~FeaturePort();
    // Reloads the features for the current product and coordinate settings.
    virtual void reload() {}
};

// The routing controller's marker look.
class RoutingPort {
public:
    virtual ~RoutingPort();
    virtual void setMarkerPath(const QString& folder);
    virtual void setMarkerOffset(double x, double y);
    virtual void setMarkerSize(double size);
    virtual void setLabelFontSize(int size);
    virtual void setLabelRect(int x, int y, int width, int height);
    virtual void setUseStreetType(bool use);
};

// The height model.
class HeightModelPort {
public:
    virtual ~HeightModelPort();
    virtual void clearParts() {}
    // The folder put before the descriptor's file names (8-bit name).
    virtual void setBasePath(const std::string& folder);
    // Reads the height-model descriptor below the base path; false when it
    // cannot be read. Without a height model there is nothing to read.
    virtual bool readDescriptor(const std::string& name);
    // The coordinate system and zone positions are handed to the online
    // height source in.
    virtual void setSourceOrigin(int system, int zone);
    // The online height source the model falls back to; empty removes it.
    virtual void setHeightSource(std::shared_ptr<HeightMap> source);
};

class SystemPorts {
public:
    static MainWindowPort& mainWindow();
    static View3DPort& view3D();
    // The 2D map view; null while there is none.
    static Viewer2DPort* viewer2D();
    static GeoObjectPort& geoObjects();
    static FeaturePort& features();
    static RoutingPort& routing();
    static HeightModelPort& heightModel();

    static void setMainWindow(MainWindowPort* port);
    static void setView3D(View3DPort* port);
    static void setViewer2D(Viewer2DPort* port);
    static void setGeoObjects(GeoObjectPort* port);
    static void setFeatures(FeaturePort* port);
    static void setRouting(RoutingPort* port);
    static void setHeightModel(HeightModelPort* port);
};
