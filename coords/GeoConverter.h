#pragma once
// The geodesy engine: two reference ellipsoids (source index 0, target index
// 1), one seven-parameter datum shift with an optional rotation centre, and the
// grid projections that run on top of them (Gauss-Krueger, UTM, LuRef, BMN,
// the Swiss oblique grid, Lambert and spherical Mercator).
//
// A GeoConverter is a short-lived value: construct it, select a parameter set,
// run one chain. Every forward chain is geographic on ellipsoid 0 -> geocentric
// -> datum shift -> geographic on ellipsoid 1 -> projection on ellipsoid 1;
// every inverse chain is inverse projection on ellipsoid 0 -> geocentric ->
// shift -> geographic on ellipsoid 1. Angles in the interface are decimal
// degrees (east and north positive), lengths metres. Not shareable between
// threads: every routine overwrites the working members.

class GeoConverter {
public:
    GeoConverter();

    // Parameter sets.
    void setBesselIdentity();
    void setKrassowskyIdentity();
    void setHayfordIdentity();
    void setWGS84Identity();
    void setClarkeIdentity();
    void setGKToWGS84();
    void setWGS84ToGK();
    void setKrassowskyToWGS84();
    void setClarkeToWGS84();
    void setWGS84ToClarke();
    void setWGS84ToLuRef();
    void setLuRefToWGS84();
    void setBMNToWGS84();
    void setWGS84ToBMN();
    void setCH1903ToWGS84();
    void setWGS84ToCH1903();
    void setSphereToWGS84();
    void setWGS84ToSphere();
    void setSphereIdentity();

    // Ellipsoids and the datum shift.
    int geoToGeocentric(double lat, double lon, double& X, double& Y, double& Z, int ellipsoid);
    int geocentricToGeo(double X, double Y, double Z, double& lat, double& lon, int ellipsoid);
    int datumShift(double X, double Y, double Z, double& X2, double& Y2, double& Z2);
    int geoToGeo(double lat, double lon, double& lat2, double& lon2);

    // Projection formulas on one ellipsoid.
    int gkForward(int cm, double lat, double lon, double& rechts, double& hoch, int ellipsoid);
    // gkForward at two central meridians, the latitude's terms worked out once.
    int gkForwardTwice(int cmA, int cmB, double lat, double lon, double& rechtsA, double& hochA, double& rechtsB,
                       double& hochB, int ellipsoid);
    int gkInverse(int cm, double rechts, double hoch, double& lat, double& lon, int ellipsoid);
    int gkForwardAutoZone(double lat, double lon, double& rechts, double& hoch, int ellipsoid);
    int tmForward(int cm, double lat, double lon, double& easting, double& northing, int ellipsoid);
    int tmInverse(int cm, double easting, double northing, double& lat, double& lon, int ellipsoid);
    int luRefForward(double lat, double lon, double& rechts, double& hoch, int ellipsoid);
    int luRefInverse(double rechts, double hoch, double& lat, double& lon, int ellipsoid);
    int bmnForward(double cm, double lat, double lon, double& rechts, double& hoch, int ellipsoid);
    int bmnInverse(double cm, double rechts, double hoch, double& lat, double& lon, int ellipsoid);
    int swissForward(double lat, double lon, double& y, double& x);
    int swissInverse(double y, double x, double& lat, double& lon);
    int lambertForward(double lat, double lon, double& easting, double& northing, int ellipsoid);
    int lambertInverse(double easting, double northing, double& lat, double& lon, int ellipsoid);

    // Public chains.
    int geoToGK(int cm, double lat, double lon, double& rechts, double& hoch);
    int gkToGeo(int cm, double rechts, double hoch, double& lat, double& lon);
    int geoToUTM(int cm, double lat, double lon, double& easting, double& northing);
    int utmToGeo(int cm, double easting, double northing, double& lat, double& lon);
    int geoToLuRef(double lat, double lon, double& rechts, double& hoch);
    int luRefToGeo(double rechts, double hoch, double& lat, double& lon);
    int geoToCH1903(double lat, double lon, double& y, double& x);
    int ch1903ToGeo(double y, double x, double& lat, double& lon);
    int geoToBMN(double lat, double lon, double& rechts, double& hoch);
    int geoToBMNStrip(double cm, double lat, double lon, double& rechts, double& hoch);
    int bmnToGeo(double cm, double rechts, double hoch, double& lat, double& lon);
    int geoToGKAutoZone(double lat, double lon, double& rechts, double& hoch);
    int geoToLambert(double lat, double lon, double& easting, double& northing);
    int lambertToGeo(double easting, double northing, double& lat, double& lon);
    int gkToUTM(int cmGK, int cmUTM, double rechts, double hoch, double& easting, double& northing);
    int utmToGK(int cmUTM, int cmGK, double easting, double northing, double& rechts, double& hoch);
    int gkZoneChange(int cmFrom, int cmTo, double rechts, double hoch, double& rechts2, double& hoch2);
    int utmZoneChange(int cmFrom, int cmTo, double easting, double northing, double& easting2,
                      double& northing2);

    // Spherical Mercator; x is the longitude (scaled to metres in the metric form).
    int geoToMercator(double lat, double lon, double& y, double& x);
    int mercatorToGeo(double y, double x, double& lat, double& lon);
    int geoToMercatorMetric(double lat, double lon, double& y, double& x);
    int mercatorMetricToGeo(double y, double x, double& lat, double& lon);

    // The meridian arc G(lat) in metres on the given ellipsoid.
    double meridianArc(double lat, int ellipsoid);

    // Metres per degree of the metric Mercator (sphere of radius 6371008.7714 m).
    static constexpr double kMercatorMetresPerDegree = 40030228.70437275 / 360.0;

private:
    void setSet(double a0, double invF0, double a1, double invF1, double tx, double ty, double tz,
                double rx, double ry, double rz, double s);
    void selectEllipsoid(int ellipsoid);
    void latitudeQuantities(double phi);
    void arcCoefficients();
    double arcAt(double latDeg);
    double footpoint(double arcValue);
    // Transverse Mercator series with scale k (Gauss-Krueger: 1; UTM: k0).
    void seriesForward(double latDeg, double l, double k, bool sixthOrder, bool utmFifth, double& east,
                       double& north);
    // seriesForward in two steps: the terms of the latitude, then the series
    // at a longitude difference.
    void seriesLatitude(double latDeg);
    void seriesAt(double l, double k, bool sixthOrder, bool utmFifth, double& east, double& north) const;
    struct SeriesTerms {
        double G = 0, cp = 0, cp2 = 0, cp3 = 0, cp4 = 0, cp5 = 0, cp6 = 0, t2 = 0, t4 = 0;
    };
    SeriesTerms series_;
    void seriesInverse(double y, double arcValue, double k, double& lat, double& dlon);
    double lambertL(double phi) const;
    void lambertSetup(int ellipsoid);
    void shiftGeo(double lat, double lon, double& lat2, double& lon2);

    double curA_ = 0, curF_ = 0;
    double a_[2] = {0, 0};
    double f_[2] = {0, 0};
    double b_ = 0, e2_ = 0, ep2_ = 0, t_ = 0, eta2_ = 0, V2_ = 0, c_ = 0, M_ = 0, N_ = 0;
    double rho_;
    double arc_ = 0, latitude_ = 0;
    double k0_;
    double arcCoef_[4] = {0, 0, 0, 0};
    double footRatio_ = 0, footCoef_[3] = {0, 0, 0};
    double tx_ = 0, ty_ = 0, tz_ = 0, rx_ = 0, ry_ = 0, rz_ = 0, s_ = 0;
    double h_ = 0;
    double euler_;
    double X0_ = 0, Y0_ = 0, Z0_ = 0;
    double lambert_[10] = {};
    double lambertK_ = 0, lambertC_ = 0, lambertR0_ = 0, lambertE_ = 0;
};
