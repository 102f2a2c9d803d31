#pragma once
// Recording fakes of the program's services the product layer calls: every
// call is appended to one log as "port.operation(arguments)", so a test sees
// which calls came in which order. Installed for the object's lifetime.

#include "app/SystemPorts.h"
#include "app/mapservices/HeightMap.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>

namespace apptest {

class RecordingPorts {
public:
    RecordingPorts();
    ~RecordingPorts();
    RecordingPorts(const RecordingPorts&) = delete;
    RecordingPorts& operator=(const RecordingPorts&) = delete;

    QStringList log;
    // The answer of the height model's readDescriptor.
    bool descriptorReadable = true;
    // What the 3D view reports as its terrain; none when empty.
    BBox2D terrain;
    // The last height source handed to the height model.
    std::shared_ptr<HeightMap> heightSource;
    // Installs the 2D view (with its quadtree) or none.
    void setViewer2D(bool exists);

private:
    struct MainWindow : MainWindowPort {
        QStringList* log;
        void slotApplyOptions() override { *log << "main.slotApplyOptions"; }
        void showVirtualMapPage() override { *log << "main.showVirtualMapPage"; }
    };
    struct View3D : View3DPort {
        RecordingPorts* owner;
        bool getTerrainBounds(P2D& min, P2D& max) override;
    };
    struct QuadTree : QuadTreeMediatorPort {
        QStringList* log;
        void extendModelBBox(const BBox2D& box) override;
        void extendBBox(const BBox2D& box) override;
        void releaseTextures() override { *log << "quadtree.releaseTextures"; }
        void deleteSubtrees() override { *log << "quadtree.deleteSubtrees"; }
    };
    struct Viewer2D : Viewer2DPort {
        QStringList* log;
        QuadTree* quadtree;
        QuadTreeMediatorPort* getQuadTreeMediator() override { return quadtree; }
        void updateOverviewMap(const BBox3D& box) override;
    };
    struct GeoObjects : GeoObjectPort {
        QStringList* log;
        void updateProjection() override { *log << "geo.updateProjection"; }
    };
    struct Features : FeaturePort {
        QStringList* log;
        void reload() override { *log << "features.reload"; }
    };
    struct Routing : RoutingPort {
        QStringList* log;
        void setMarkerPath(const QString& folder) override {
            *log << "routing.setMarkerPath(" + folder + ")";
        }
        void setMarkerOffset(double x, double y) override;
        void setMarkerSize(double size) override;
        void setLabelFontSize(int size) override;
        void setLabelRect(int x, int y, int width, int height) override;
        void setUseStreetType(bool use) override;
    };
    struct Heights : HeightModelPort {
        RecordingPorts* owner;
        void clearParts() override { owner->log << "height.clearParts"; }
        void setBasePath(const std::string& folder) override;
        bool readDescriptor(const std::string& name) override;
        void setSourceOrigin(int system, int zone) override;
        void setHeightSource(std::shared_ptr<HeightMap> source) override;
    };

    MainWindow main_;
    View3D view3D_;
    QuadTree quadtree_;
    Viewer2D viewer2D_;
    GeoObjects geo_;
    Features features_;
    Routing routing_;
    Heights heights_;
};

}  // namespace apptest
