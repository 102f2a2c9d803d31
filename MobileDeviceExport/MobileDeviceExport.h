#pragma once
// The map export engine: renders a map section (masked to a corridor along a
// line when one is given) and writes it for a device or app. On this system
// it writes the phone app's tile container (format 16384) and Garmin custom
// maps (format 1024, a KMZ of ground overlays); the other formats, whose
// layouts are not open, report that they cannot be made here.
//
// GUI thread; questions and messages go through the prompt interface.

#include "MobileDeviceExport/ExportGeometry.h"
#include "MobileDeviceExport/MobileExportJob.h"

#include <QImage>
#include <QString>

#include <string>
#include <vector>

class LCGeoObject;
class MapCutoutRenderer;
struct MapCutoutBuffer;
class QIODevice;

class MobileDeviceExport {
public:
    enum { FormatGarmin = 1024, FormatPhoneApp = 16384 };
    // The largest section one run exports, in pixels.
    static constexpr long long MaxPixels = 1LL << 27;
    // The phone app's map is drawn in squares of PartTiles x PartTiles tiles.
    static constexpr int PartTiles = 4;

    MobileDeviceExport() = default;
    MobileDeviceExport(const MobileDeviceExport&) = default;
    MobileDeviceExport& operator=(const MobileDeviceExport&) = default;

    void setMetersPerPixel(double metersPerPixel) { metersPerPixel_ = metersPerPixel; }
    void setBackgroundColor(int red, int green, int blue) { red_ = red, green_ = green, blue_ = blue; }
    void setProductSetting(int exportLevel) { exportLevel_ = exportLevel; }
    void setDataSetName(const QString& name) { dataSetName_ = name; }
    void setMapFile(const QString& file) { mapFile_ = file; }
    void setObjectSource(const std::vector<LCGeoObject*>* objects) { objects_ = objects; }
    void setMaxTiles(int tiles) { maxTiles_ = tiles; }
    void setToolFolder(const std::string& folder) { toolFolder_ = folder; }
    void setCreditText(const std::string& text) { creditText_ = text; }
    void setVectorLayer(bool on) { vectorLayer_ = on; }
    // What the map is rendered through (not owned).
    void setRenderer(MapCutoutRenderer* renderer) { renderer_ = renderer; }
    // Where export mode 4 sends the container (not owned).
    void setOutputDevice(QIODevice* device) { output_ = device; }

    double metersPerPixel() const { return metersPerPixel_; }
    const std::string& creditText() const { return creditText_; }
    bool vectorLayer() const { return vectorLayer_; }

    bool run(MobileExportJob* job, ExportCorridor* corridor, int engineFlag, const QString& mapName);

    // No navigator software is recognised on this system.
    int detectNavigatorSoftware() const { return 0; }
    QString getDeviceFreeSpaceText() const;
    QString getDeviceCapacity() const;

    // The bare name of the phone app's container in the target folder: the
    // job's file name made safe, with ".db" (none typed: "customtile.db").
    static QString phoneAppFileName(const MobileExportJob& job);

    static void buildCorridorEdges(const std::vector<P2D>& points, double distance, std::vector<P2D>& left,
                                   std::vector<P2D>& right) {
        ::buildCorridorEdges(points, distance, left, right);
    }

private:
    // The section's size in pixels at that resolution; false after a message
    // when it is empty or too large.
    bool sectionSize(const MobileExportJob& job, double metresPerPixel, int& width, int& height) const;
    // The rendered pixels of `region` as a picture, transparent outside the
    // corridor; null image after a message when they are not of that size.
    static QImage sectionPicture(const MapCutoutBuffer* buffer, int width, int height,
                                 const ExportCorridor* corridor, const BBox2D& region);
    // The rendered, masked section; null image after a message.
    QImage renderSection(const MobileExportJob& job, const ExportCorridor* corridor, double metresPerPixel);
    bool writePhoneApp(const MobileExportJob& job, const ExportCorridor* corridor, const QString& mapName);
    bool writeGarmin(const MobileExportJob& job, const ExportCorridor* corridor, const QString& mapName);

    double metersPerPixel_ = -1.0;
    int red_ = 0, green_ = 0, blue_ = 0;
    int exportLevel_ = 0;
    QString dataSetName_;
    QString mapFile_;
    const std::vector<LCGeoObject*>* objects_ = nullptr;
    int maxTiles_ = 0;
    std::string toolFolder_;
    std::string creditText_;
    bool vectorLayer_ = false;
    MapCutoutRenderer* renderer_ = nullptr;
    QIODevice* output_ = nullptr;
};
