/*
 * Puts fakes in place of the services behind SystemPorts and writes the calls they receive as text
 * lines into one shared log. The constructor gives each fake a pointer to the log or to the owning
 * object, then registers it; the destructor clears the ports again. Fakes that must answer take
 * the answer from public fields, which the test sets before the call. The 2D view starts out
 * absent and comes and goes through setViewer2D.
 */
#include "tests/app/RecordingPorts.h"

namespace apptest {

namespace {

// Gives min x, min y, max x, max y with three fixed decimals, so a box from (1, 2) to (3.5, 4)
// reads "1.000,2.000,3.500,4.000".
QString box2(const BBox2D& b) {
    return QStringLiteral("%1,%2,%3,%4")
        .arg(b.min.x, 0, 'f', 3)
        .arg(b.min.y, 0, 'f', 3)
        .arg(b.max.x, 0, 'f', 3)
        .arg(b.max.y, 0, 'f', 3);
}

}  // namespace

RecordingPorts::RecordingPorts() {
    main_.log = &log;
    view3D_.owner = this;
    quadtree_.log = &log;
    viewer2D_.log = &log;
    viewer2D_.quadtree = &quadtree_;
    geo_.log = &log;
    features_.log = &log;
    routing_.log = &log;
    heights_.owner = this;
    // Registration follows the wiring above, because the fakes use their pointers without a check.
    SystemPorts::setMainWindow(&main_);
    SystemPorts::setView3D(&view3D_);
    SystemPorts::setGeoObjects(&geo_);
    SystemPorts::setFeatures(&features_);
    SystemPorts::setRouting(&routing_);
    SystemPorts::setHeightModel(&heights_);
}

RecordingPorts::~RecordingPorts() {
    // The fakes are members and end with this object, so a port left set would point to dead
    // memory. The ports are set to null, not to what they held before, so two such objects cannot
    // be nested.
    SystemPorts::setMainWindow(nullptr);
    SystemPorts::setView3D(nullptr);
    SystemPorts::setViewer2D(nullptr);
    SystemPorts::setGeoObjects(nullptr);
    SystemPorts::setFeatures(nullptr);
    SystemPorts::setRouting(nullptr);
    SystemPorts::setHeightModel(nullptr);
}

void RecordingPorts::setViewer2D(bool exists) { SystemPorts::setViewer2D(exists ? &viewer2D_ : nullptr); }

bool RecordingPorts::View3D::getTerrainBounds(P2D& min, P2D& max) {
    owner->log << "view3D.getTerrainBounds";
    // A box whose min.x exceeds its max.x counts as empty. The call is logged all the same, and
    // min and max keep the caller's values.
    if (owner->terrain.min.x > owner->terrain.max.x) return false;
    min = owner->terrain.min;
    max = owner->terrain.max;
    return true;
}

void RecordingPorts::QuadTree::extendModelBBox(const BBox2D& box) {
    *log << "quadtree.extendModelBBox(" + box2(box) + ")";
}
void RecordingPorts::QuadTree::extendBBox(const BBox2D& box) {
    *log << "quadtree.extendBBox(" + box2(box) + ")";
}

// Logs the ground box first and then the height range in short form: x 0 to 10, y 0 to 20 and z 5
// to 7.5 end in "(0.000,0.000,10.000,20.000,5,7.5)".
void RecordingPorts::Viewer2D::updateOverviewMap(const BBox3D& box) {
    *log << QStringLiteral("viewer2D.updateOverviewMap(%1,%2)")
                .arg(box2(BBox2D(P2D(box.min.x, box.min.y), P2D(box.max.x, box.max.y))))
                .arg(QStringLiteral("%1,%2").arg(box.min.z).arg(box.max.z));
}

void RecordingPorts::Routing::setMarkerOffset(double x, double y) {
    *log << QStringLiteral("routing.setMarkerOffset(%1,%2)").arg(x).arg(y);
}
void RecordingPorts::Routing::setMarkerSize(double size) {
    *log << QStringLiteral("routing.setMarkerSize(%1)").arg(size);
}
void RecordingPorts::Routing::setLabelFontSize(int size) {
    *log << QStringLiteral("routing.setLabelFontSize(%1)").arg(size);
}
void RecordingPorts::Routing::setLabelRect(int x, int y, int width, int height) {
    *log << QStringLiteral("routing.setLabelRect(%1,%2,%3,%4)").arg(x).arg(y).arg(width).arg(height);
}
void RecordingPorts::Routing::setUseStreetType(bool use) {
    *log << QStringLiteral("routing.setUseStreetType(%1)").arg(use);
}

void RecordingPorts::Heights::setBasePath(const std::string& folder) {
    owner->log << "height.setBasePath(" + QString::fromStdString(folder) + ")";
}
bool RecordingPorts::Heights::readDescriptor(const std::string& name) {
    owner->log << "height.readDescriptor(" + QString::fromStdString(name) + ")";
    // The test picks this answer through descriptorReadable, to lead the caller down its success
    // or its failure path.
    return owner->descriptorReadable;
}
void RecordingPorts::Heights::setSourceOrigin(int system, int zone) {
    owner->log << QStringLiteral("height.setSourceOrigin(%1,%2)").arg(system).arg(zone);
}
void RecordingPorts::Heights::setHeightSource(std::shared_ptr<HeightMap> source) {
    // The key has to be read before the move below, which leaves source empty. A null source is
    // allowed and logged as "none".
    owner->log << "height.setHeightSource(" +
                      (source ? QString::fromStdString(source->getMaptype().getKey())
                              : QStringLiteral("none")) +
                      ")";
    owner->heightSource = std::move(source);
}

}  // namespace apptest
