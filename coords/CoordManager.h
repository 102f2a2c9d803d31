#pragma once
// The program-wide coordinate service. It knows three coordinate systems at
// once: that of the 2D map data (the 2D model), that of the 3D terrain data
// (the 3D model) and the one positions are shown in (the display system, with
// a sub-format). It converts between them and WGS84 geographic coordinates,
// shifts model coordinates by the models' origins (model = grid - origin),
// describes each system for the user interface, prints and parses coordinate
// texts, and tells registered coordinate widgets when the display system
// changes. GUI thread only.

#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"

#include <QString>

#include <vector>

// The coordinate systems; their names are their text form in product and
// settings files.
enum CoordSystem {
    csGK = 0,
    csGEO = 1,
    csUTM = 2,
    csLUREF = 3,
    csCH1903 = 4,
    csBMN = 5,
    csMERCATOR = 6,
    csMERCATORMETRIC = 7,
};

constexpr int kZoneUnset = -1000000;
inline bool isZoneUnset(int zone) { return zone < -999999; }

// "csGK" .. "csMERCATORMETRIC", "csNone" for any other value.
QString coordSystemToString(int system);
// The value of a system name, -1 for a name that is not one.
int coordSystemFromString(const QString& name);

// Interface of the coordinate widgets: re-read the display system and redraw.
class IWinCoordWidget {
public:
    virtual void updateView() = 0;

protected:
    ~IWinCoordWidget() = default;
};

struct CoordZone {
    int zone = 0;
    double west = 0.0;
    double east = 0.0;
    double centralMeridian = 0.0;
};

struct CoordSystemInfo {
    QString name;
    std::vector<CoordZone> zones;
    std::vector<double> gridIntervals;
    std::vector<QString> subformatNames;
    int subformat = 0;
};

class CoordManager {
public:
    static CoordManager* instance();

    CoordManager();
    CoordManager(const CoordManager&) = default;
    CoordManager& operator=(const CoordManager&) = default;

    void reset();

    // Model state, written by the product activation.
    int system2D = csGK;
    int system3D = csGK;
    int displaySystem = csGK;
    int displaySubformat = 0;
    int zone2D = kZoneUnset;
    int zone3D = kZoneUnset;
    P2D origin3D;
    P2D origin2D;
    BBox2D extent3D;

    // Conversions; lon and lat are WGS84 degrees, geographic results (lon, lat).
    P2D convert2DToGeo(double x, double y, bool addOrigin) const;
    P2D convertGeoTo2D(double lon, double lat, bool subtractOrigin) const;
    P2D convert3DToGeo(double x, double y) const;
    P2D convertGeoTo3D(double lon, double lat) const;
    P2D convertSystemToGeo(double x, double y, int system, int zone) const;
    P2D convertGeoToSystem(double lon, double lat, int system, int zone) const;
    // Source -> WGS84 -> target without origins. False, with the outputs
    // untouched, when either system is not a coordinate system.
    bool convert(double x, double y, int fromSystem, int fromZone, double& x2, double& y2, int toSystem,
                 int toZone) const;
    P2D convert2DTo3D(double x, double y) const;
    P2D convert3DTo2D(double x, double y) const;
    bool isInside3DModel(double lon, double lat) const;
    // convertGeoTo3D and isInside3DModel of one position from one conversion.
    P2D convertGeoTo3D(double lon, double lat, bool& inside) const;
    // convertGeoTo2D (origin subtracted), convertGeoTo3D and isInside3DModel
    // of one position, the same numbers: where both models use one system
    // and zone it is converted once, in two Gauss-Krueger zones the datum
    // shift is shared.
    void convertGeoToModels(double lon, double lat, P2D& position2D, P2D& position3D, bool& inside3D) const;

    // The same in the display system.
    P2D convertSystemToGeo(double x, double y, int zone) const;
    P2D convertGeoToSystem(double lon, double lat, int zone) const;
    // Display system -> WGS84 -> 2D model (origin subtracted), and back.
    P2D convertDisplayTo2D(double x, double y, int zone) const;
    P2D convert2DToDisplay(double x, double y, int zone) const;

    P2D addOrigin(const P2D& p) const { return P2D(p.x + origin2D.x, p.y + origin2D.y); }
    P2D subtractOrigin(const P2D& p) const { return P2D(p.x - origin2D.x, p.y - origin2D.y); }
    void addOriginInPlace(P2D& p) const { p = addOrigin(p); }
    void subtractOriginInPlace(P2D& p) const { p = subtractOrigin(p); }
    P3D addOrigin3D(const P3D& p) const { return P3D(p.x + origin2D.x, p.y + origin2D.y, p.z); }
    P3D subtractOrigin3D(const P3D& p) const { return P3D(p.x - origin2D.x, p.y - origin2D.y, p.z); }

    // Display system. Only systems 0..7 are accepted; any other value falls
    // back to csGK.
    void setDisplaySystem(int system, int subformat);
    CoordSystemInfo systemInfo(int system) const;
    CoordSystemInfo displaySystemInfo() const { return systemInfo(displaySystem); }
    QString displaySystemName() const { return systemInfo(displaySystem).name; }
    QString labelX() const { return labelX_; }
    QString labelY() const { return labelY_; }
    // Last sub-format chosen for a system (0 for values outside the table).
    int subformatOf(int system) const;
    // Remembers a sub-format for a system without choosing it (values
    // outside the table are ignored).
    void setSubformatOf(int system, int subformat);

    // Widgets.
    void registerWidget(IWinCoordWidget* widget);
    void unregisterWidget(IWinCoordWidget* widget);
    void notifyWidgets();
    size_t widgetCount() const { return widgets_.size(); }

    // Coordinate texts. The grid systems print "Error" (and an empty second
    // text) for a position that is not on earth (NaN, infinite, latitude
    // beyond +-90 or longitude beyond +-180 degrees); the parser refuses
    // texts that give such a position, leaving (0, 0).
    void formatCoordinatesAs(double lon, double lat, QString& first, QString& second, int system,
                             int subformat, bool withLabels) const;
    void formatCoordinates(double lon, double lat, QString& first, QString& second, bool withLabels) const;
    QString coordinatesTextAs(double lon, double lat, int system, int subformat, bool withLabels) const;
    QString coordinatesText(double lon, double lat, bool withLabels) const;
    bool parseCoordinates(const QString& first, const QString& second, double& lon, double& lat) const;
    P2D textToPoint(const QString& first, const QString& second, bool* ok) const;
    bool parseMGRS(QString first, QString second, int& centralMeridian, double& easting,
                   double& northing) const;

private:
    // Forward and inverse chains of one system; false for a value that is no
    // coordinate system or a zone beyond +-1000000. `bmnStrip` selects the BMN
    // meridian (0: from the longitude going to the grid, from the easting
    // coming from it). gridToGeo is the inverse of geoToGrid (corrected for
    // the datum sets that are not exact inverses); gridToGeoOnce is the
    // backward chain alone.
    static bool geoToGrid(int system, int zone, double lon, double lat, double& x, double& y,
                          double bmnStrip);
    static bool gridToGeo(int system, int zone, double x, double y, double& lon, double& lat,
                          double bmnStrip);
    static bool gridToGeoOnce(int system, int zone, double x, double y, double& lon, double& lat,
                              double bmnStrip);
    // The 2D model position of a grid position of the 2D system (geoToGrid's
    // answer `ok`), and the 3D model position and inside flag of one of the 3D
    // system (`gridded`: the 3D system has a grid the position was put on).
    P2D model2DFromGrid(bool ok, double lon, double lat, double x, double y, bool subtractOrigin) const;
    P2D model3DFromGrid(bool gridded, double x, double y, bool& inside) const;

    QString labelX_;
    QString labelY_;
    std::vector<int> subformats_;
    std::vector<IWinCoordWidget*> widgets_;
};

// Splits decimal degrees for the entry fields (sub-format 0: degrees, minutes,
// seconds; 1: degrees, decimal minutes; 2: decimal degrees; other values write
// nothing) and joins them again.
void splitDegrees(double x, int subformat, double& degrees, double& minutes, double& seconds);
double joinDegrees(int subformat, double degrees, double minutes, double seconds);
