/*
 * Keeps one process-wide slot per port type and answers each request with the installed port or,
 * without one, a built-in default. Setters store the bare pointer and getters look it up on every
 * call, so a swapped port takes effect at the next call. The 2D view has no default and is
 * reported as null instead.
 */
#include "app/SystemPorts.h"

#include "app/mapservices/HeightMap.h"

namespace {

// The installed port of one kind, or its do-nothing default.
template <class Port>
struct Slot {
    // A plain Port object, so a port class must stay default-constructible and give every virtual
    // method a body; a pure virtual one would not compile here.
    Port fallback;
    Port* installed = nullptr;
    Port& get() { return installed ? *installed : fallback; }
};

template <class Port>
Slot<Port>& slot() {
    // One instance per Port type, made on first use and never deleted, so it can still be reached
    // while other static objects are destroyed at exit.
    static Slot<Port>* s = new Slot<Port>();
    return *s;
}

Viewer2DPort*& viewer2DSlot() {
    static Viewer2DPort* viewer = nullptr;
    return viewer;
}

}  // namespace

MainWindowPort::~MainWindowPort() = default;
View3DPort::~View3DPort() = default;
QuadTreeMediatorPort::~QuadTreeMediatorPort() = default;
Viewer2DPort::~Viewer2DPort() = default;
GeoObjectPort::~GeoObjectPort() = default;
FeaturePort::~FeaturePort() = default;
RoutingPort::~RoutingPort() = default;
HeightModelPort::~HeightModelPort() = default;

bool View3DPort::getTerrainBounds(P2D&, P2D&) { return false; }
void QuadTreeMediatorPort::extendModelBBox(const BBox2D&) {}
void QuadTreeMediatorPort::extendBBox(const BBox2D&) {}
void Viewer2DPort::updateOverviewMap(const BBox3D&) {}
void RoutingPort::setMarkerPath(const QString&) {}
void RoutingPort::setMarkerOffset(double, double) {}
void RoutingPort::setMarkerSize(double) {}
void RoutingPort::setLabelFontSize(int) {}
void RoutingPort::setLabelRect(int, int, int, int) {}
void RoutingPort::setUseStreetType(bool) {}
void HeightModelPort::setBasePath(const std::string&) {}
bool HeightModelPort::readDescriptor(const std::string&) { return true; }
void HeightModelPort::setSourceOrigin(int, int) {}
void HeightModelPort::setHeightSource(std::shared_ptr<HeightMap>) {}

MainWindowPort& SystemPorts::mainWindow() { return slot<MainWindowPort>().get(); }
View3DPort& SystemPorts::view3D() { return slot<View3DPort>().get(); }
Viewer2DPort* SystemPorts::viewer2D() { return viewer2DSlot(); }
GeoObjectPort& SystemPorts::geoObjects() { return slot<GeoObjectPort>().get(); }
FeaturePort& SystemPorts::features() { return slot<FeaturePort>().get(); }
RoutingPort& SystemPorts::routing() { return slot<RoutingPort>().get(); }
HeightModelPort& SystemPorts::heightModel() { return slot<HeightModelPort>().get(); }

// The slot does not notice the end of an installed object: its owner sets null (or another port)
// before destroying it, since the getter would otherwise return a dangling reference.
void SystemPorts::setMainWindow(MainWindowPort* port) { slot<MainWindowPort>().installed = port; }
void SystemPorts::setView3D(View3DPort* port) { slot<View3DPort>().installed = port; }
void SystemPorts::setViewer2D(Viewer2DPort* port) { viewer2DSlot() = port; }
void SystemPorts::setGeoObjects(GeoObjectPort* port) { slot<GeoObjectPort>().installed = port; }
void SystemPorts::setFeatures(FeaturePort* port) { slot<FeaturePort>().installed = port; }
void SystemPorts::setRouting(RoutingPort* port) { slot<RoutingPort>().installed = port; }
void SystemPorts::setHeightModel(HeightModelPort* port) { slot<HeightModelPort>().installed = port; }
