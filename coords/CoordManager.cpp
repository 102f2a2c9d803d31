/*
 * Converts positions between longitude/latitude and eight coordinate systems, and prints and
 * parses them as text. Geographic degrees are the hub: geoToGrid and gridToGeo hold the projection
 * chains, and a conversion between two systems runs one after the other. The 2D and 3D model
 * functions wrap these chains with the model's system, zone and origin, while the text functions
 * follow the display system or one passed in. Changing the display system stores subformat and
 * labels first and then refreshes the registered widgets, so these find the new state.
 */
#include "coords/CoordManager.h"

#include "coords/GeoConverter.h"
#include "coords/UtmMgrs.h"
#include "geometry/core/KexUtils.h"
#include "geometry/core/NumberText.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

// Central meridians in degrees of the strips that systemInfo lists as zones 28, 31 and 34. A strip
// of 0.0 means elsewhere that none has been chosen yet.
constexpr double kBmnStripM28 = 10.3333333333;
constexpr double kBmnStripM31 = 13.3333333333;
constexpr double kBmnStripM34 = 16.3333333333;

// The index is the system number, in both directions of the name lookup, so the order here must
// follow the enumeration from csGK to csMERCATORMETRIC.
const char* const kSystemNames[] = {"csGK",     "csGEO", "csUTM",      "csLUREF",
                                    "csCH1903", "csBMN", "csMERCATOR", "csMERCATORMETRIC"};

// Guards the index into kSystemNames and, in setDisplaySystem, the one into subformats_.
bool isSystem(int system) { return system >= csGK && system <= csMERCATORMETRIC; }

QString tr(const char* text) { return QCoreApplication::translate("CoordManager", text); }

// Coordinate texts are read back by parseCoordinates: their numbers always
// have a decimal point, whatever locale the program runs in.
QString fixedText(double value, int decimals) {
    return QString::fromStdString(kex::num::fixed(value, decimals));
}

// Zones of the grid systems are small numbers; a zone beyond this is no zone
// (and would overflow the central meridian's 3 * zone or 6 * zone).
constexpr int kMaxZone = 1000000;

bool zoneFits(int zone) { return zone >= -kMaxZone && zone <= kMaxZone; }

// A position on earth: finite, latitude within +-90 and longitude within
// +-180 degrees.
bool isPosition(double lon, double lat) { return std::fabs(lon) <= 180.0 && std::fabs(lat) <= 90.0; }

// A parsed position counts only when it names a place; anything else is a
// malformed text and leaves (0, 0).
bool acceptPosition(bool parsed, double& lon, double& lat) {
    // NaN fails both comparisons of isPosition and so ends in the reset below. A position in range
    // is kept even if parsing failed, so callers have to look at the result and not at the values.
    if (isPosition(lon, lat)) return parsed;
    lon = lat = 0.0;
    return false;
}

// Tells the strip from the easting alone: 450000 lies in the M31 strip, and the limit 600000
// itself already belongs to M34.
double bmnStripFromEasting(double x) {
    if (x < 300000.0) return kBmnStripM28;
    if (x < 600000.0) return kBmnStripM31;
    return kBmnStripM34;
}

// Degrees, minutes and seconds of a non-negative value, the seconds rounded to
// the printed two decimals with the carry into minutes and degrees, so that
// no text ever shows 60 seconds or 60 minutes.
QString formatDms(double v) {
    double d = std::floor(v);
    double m = std::floor((v - d) * 60.0);
    // Example for the carry: 7.9999999 splits into 7, 59 and 59.99964. The seconds round to 60.00,
    // drop to 0 and lift the minutes to 60, which drop to 0 in turn and lift the degrees to 8.
    double s = (v * 60.0 - std::floor(v * 60.0)) * 60.0;
    s = std::round(s * 100.0) / 100.0;
    if (s >= 60.0) {
        s -= 60.0;
        m += 1.0;
    }
    if (m >= 60.0) {
        m -= 60.0;
        d += 1.0;
    }
    // fromStdString decodes UTF-8, hence the degree sign as its two bytes.
    return QString::fromStdString(kex::num::formatC("%.0f\xC2\xB0 %.0f' %.2f\"", d, m, s));
}

QString formatDecimalMinutes(double v) {
    double d = std::floor(v);
    // The minutes are rounded to the four printed decimals before the test, so 59.99996 becomes 60
    // here and carries into the degrees instead of being printed as 60.0000.
    double m = std::round((v - d) * 60.0 * 10000.0) / 10000.0;
    if (m >= 60.0) {
        m -= 60.0;
        d += 1.0;
    }
    return QString::fromStdString(kex::num::formatC("%.0f\xC2\xB0 %.4f'", d, m));
}

QString formatDecimalDegrees(double v) {
    return QString::fromStdString(kex::num::formatC("%.6f\xC2\xB0", std::floor(v * 1e6 + 0.5) / 1e6));
}

// Reads one geographic text: degrees before the first degree sign, minutes
// before the first apostrophe, seconds before the first double quote.
bool parseGeographic(QString text, double& value) {
    const QString degreeSign = QString::fromUtf8("\xC2\xB0");
    // A bare number means degrees. Without the added sign takeField would find no mark and leave
    // the text in rest, and 7.5 would be read again as minutes and as seconds.
    if (!text.contains(degreeSign) && !text.contains('\'') && !text.contains('"')) text += degreeSign;

    auto takeField = [](QString& rest, const QString& mark) {
        const int at = rest.indexOf(mark);
        if (at < 0) return rest;  // the whole remaining text; the rest stays
        const QString field = rest.left(at);
        rest = rest.mid(at + mark.size());
        return field;
    };
    QString rest = text;
    const bool hasMinutes = text.contains('\'');
    const bool hasSeconds = text.contains('"');
    const QString degreesField = takeField(rest, degreeSign);
    const QString minutesField = takeField(rest, QStringLiteral("'"));
    const QString secondsField = takeField(rest, QStringLiteral("\""));

    bool okD = false, okM = false, okS = false;
    const double d = degreesField.trimmed().toDouble(&okD);
    const double m = minutesField.trimmed().toDouble(&okM);
    const double s = secondsField.trimmed().toDouble(&okS);
    // A field that is empty or unreadable counts as 0 in the sum. It fails the text only if its
    // own mark is present, so "7°" is complete while "7° x'" is refused.
    const double md = okM ? m : 0.0;
    const double sd = okS ? s : 0.0;
    // The sign is taken from the text because the number loses it for zero degrees: "-0° 30'" has
    // to give -0.5. Minutes and seconds add to the magnitude, and the sign then applies to the
    // whole sum.
    if (degreesField.trimmed().startsWith('-'))
        value = -(std::fabs(d) + md / 60.0 + sd / 3600.0);
    else
        value = d + md / 60.0 + sd / 3600.0;
    return okD && (okM || !hasMinutes) && (okS || !hasSeconds);
}

// An MGRS candidate that names a northern position in zones 31 to 33.
bool decodeMgrs(const QString& candidate, int& centralMeridian, double& easting, double& northing) {
    // parseMGRS passes an empty candidate when none of its patterns matched; it ends here as a
    // failure.
    if (candidate.isEmpty() || candidate.size() > 19) return false;
    const QByteArray text = candidate.toLatin1();
    long zone = 0;
    char hemisphere = 0;
    double e = 0, n = 0;
    if (mgrsToUTM(text.constData(), zone, hemisphere, e, n) != 0) return false;
    if (zone < 31 || zone > 33 || hemisphere != 'N') return false;
    // Zone 32 gives the central meridian 9. The easting gets its zone millions back, so 500000 in
    // zone 32 becomes 32500000, the same form that parseMGRS returns for plain numbers.
    centralMeridian = static_cast<int>(6 * zone - 183);
    easting = zone * 1e6 + e;
    northing = n;
    return true;
}

}  // namespace

// The answer for an unknown number, "csNone", is not in the table, so coordSystemFromString turns
// it into -1.
QString coordSystemToString(int system) {
    return isSystem(system) ? QString::fromLatin1(kSystemNames[system]) : QStringLiteral("csNone");
}

int coordSystemFromString(const QString& name) {
    for (int i = csGK; i <= csMERCATORMETRIC; ++i)
        if (name == QLatin1String(kSystemNames[i])) return i;
    return -1;
}

CoordManager* CoordManager::instance() {
    // Created at the first call and not deleted here, so the pointer stays usable while other
    // static objects are being destroyed.
    static CoordManager* manager = new CoordManager();
    return manager;
}

CoordManager::CoordManager() { reset(); }

// Also serves as the constructor's initialisation. Registered widgets stay registered and are not
// refreshed, and extent3D keeps its value.
void CoordManager::reset() {
    system2D = system3D = displaySystem = csGK;
    displaySubformat = 0;
    origin2D = P2D(0.0, 0.0);
    origin3D = P2D(0.0, 0.0);
    zone2D = zone3D = kZoneUnset;
    labelX_ = QStringLiteral("X: ");
    labelY_ = QStringLiteral("Y: ");
    // More slots than there are systems; setSubformatOf and subformatOf check against this size.
    subformats_.assign(100, 0);
}

// ---------------------------------------------------------------------------
// Chains

bool CoordManager::geoToGrid(int system, int zone, double lon, double lat, double& x, double& y,
                             double bmnStrip) {
    // A refused zone or an unknown system returns false and leaves x and y untouched, which
    // callers use by presetting them. The zone is tested even for systems that make no use of it.
    if (!zoneFits(zone)) return false;
    GeoConverter gc;
    switch (system) {
        case csGK:
            gc.setWGS84ToGK();
            // The central meridian follows from the zone: zone 3 lies at 9 degrees.
            gc.geoToGK(3 * zone, lat, lon, x, y);
            return true;
        case csGEO:
            x = lon;
            y = lat;
            return true;
        case csUTM:
            // UTM stays on WGS84, so no datum shift is wanted here. Zone 32 gives 6 * 32 - 183 = 9
            // degrees.
            gc.setWGS84Identity();
            gc.geoToUTM(6 * zone - 183, lat, lon, x, y);
            return true;
        case csLUREF:
            gc.setWGS84ToLuRef();
            gc.geoToLuRef(lat, lon, x, y);
            return true;
        case csCH1903:
            gc.setWGS84ToCH1903();
            gc.geoToCH1903(lat, lon, x, y);  // y (east) first, x (north) second
            return true;
        case csBMN:
            gc.setWGS84ToBMN();
            // Without a strip the engine is left to choose one from the position.
            if (bmnStrip == 0.0)
                gc.geoToBMN(lat, lon, x, y);
            else
                gc.geoToBMNStrip(bmnStrip, lat, lon, x, y);
            return true;
        case csMERCATOR:
            // The outputs are passed as y, x for both Mercator forms. gridToGeoOnce swaps its
            // inputs the same way, and the two must stay in step.
            gc.geoToMercator(lat, lon, y, x);
            return true;
        case csMERCATORMETRIC:
            gc.geoToMercatorMetric(lat, lon, y, x);
            return true;
        default:
            return false;
    }
}

bool CoordManager::gridToGeo(int system, int zone, double x, double y, double& lon, double& lat,
                             double bmnStrip) {
    // The strip is settled once, from the given easting, so that the backward step, the forward
    // check and the corrected step share it. A point near a strip limit could otherwise be checked
    // against a neighbouring strip.
    if (system == csBMN && bmnStrip == 0.0) bmnStrip = bmnStripFromEasting(x);
    if (!gridToGeoOnce(system, zone, x, y, lon, lat, bmnStrip)) return false;
    // The remaining systems use no pair of datum sets, so their first answer stands.
    if (system != csGK && system != csLUREF && system != csCH1903 && system != csBMN) return true;
    // The backward datum sets are not the exact inverses of the forward ones
    // (about a centimetre apart), so grid -> geographic -> grid moved a point
    // every time and points drifted with each save and load or undo. One
    // correction makes this the inverse of geoToGrid: the grid error e of the
    // first answer is fed back, inverse(x + e), whose forward image is x to
    // well under a micrometre. Far outside a zone the projection's series
    // themselves part by metres; there the backward chain stays as it is.
    double fx, fy;
    // The check only serves the correction: if it fails, the first answer is kept and the
    // conversion still counts as done.
    if (!geoToGrid(system, zone, lon, lat, fx, fy, bmnStrip) || !std::isfinite(fx) || !std::isfinite(fy))
        return true;
    // Half a grid unit is far above the centimetre to be corrected, so a larger difference marks a
    // point where the series no longer fit and a correction could make things worse.
    if (std::fabs(fx - x) > 0.5 || std::fabs(fy - y) > 0.5) return true;
    double lon2, lat2;
    // 2 * x - fx is x + (x - fx): if 3500000.00 comes back as 3500000.01, the second pass starts
    // from 3499999.99. Its result replaces the first only when both values are finite.
    if (gridToGeoOnce(system, zone, 2.0 * x - fx, 2.0 * y - fy, lon2, lat2, bmnStrip) && std::isfinite(lon2) &&
        std::isfinite(lat2)) {
        lon = lon2;
        lat = lat2;
    }
    return true;
}

// One uncorrected backward pass, the counterpart of geoToGrid case by case. For csBMN the strip
// must already be settled, because it goes to the engine as it is; gridToGeo sees to that.
bool CoordManager::gridToGeoOnce(int system, int zone, double x, double y, double& lon, double& lat,
                                 double bmnStrip) {
    if (!zoneFits(zone)) return false;
    GeoConverter gc;
    switch (system) {
        case csGK:
            gc.setGKToWGS84();
            gc.gkToGeo(3 * zone, x, y, lat, lon);
            return true;
        case csGEO:
            lon = x;
            lat = y;
            return true;
        case csUTM:
            gc.setWGS84Identity();
            gc.utmToGeo(6 * zone - 183, x, y, lat, lon);
            return true;
        case csLUREF:
            gc.setLuRefToWGS84();
            gc.luRefToGeo(x, y, lat, lon);
            return true;
        case csCH1903:
            gc.setCH1903ToWGS84();
            gc.ch1903ToGeo(x, y, lat, lon);
            return true;
        case csBMN:
            gc.setBMNToWGS84();
            gc.bmnToGeo(bmnStrip, x, y, lat, lon);
            return true;
        case csMERCATOR:
            gc.mercatorToGeo(y, x, lat, lon);
            return true;
        case csMERCATORMETRIC:
            gc.mercatorMetricToGeo(y, x, lat, lon);
            return true;
        default:
            return false;
    }
}

P2D CoordManager::convert2DToGeo(double x, double y, bool addOrigin) const {
    // The origin is in grid units and has to be added before the projection is undone; a
    // geographic model has none.
    if (addOrigin && system2D != csGEO) {
        x += origin2D.x;
        y += origin2D.y;
    }
    double lon, lat;
    if (!gridToGeo(system2D, zone2D, x, y, lon, lat, 0.0)) return P2D(0.0, 0.0);
    return P2D(lon, lat);
}

P2D CoordManager::convertGeoTo2D(double lon, double lat, bool subtractOrigin) const {
    double x = 0.0, y = 0.0;
    const bool ok = geoToGrid(system2D, zone2D, lon, lat, x, y, 0.0);
    return model2DFromGrid(ok, lon, lat, x, y, subtractOrigin);
}

// The common last step of convertGeoTo2D and convertGeoToModels, so that both give the same model
// position. x and y are the full grid position, and ok is geoToGrid's result.
P2D CoordManager::model2DFromGrid(bool ok, double lon, double lat, double x, double y,
                                  bool subtractOrigin) const {
    if (!ok) return P2D(0.0, 0.0);
    if (system2D == csGEO) return P2D(lon, lat);
    if (subtractOrigin) {
        x -= origin2D.x;
        y -= origin2D.y;
    }
    return P2D(x, y);
}

P2D CoordManager::model3DFromGrid(bool gridded, double x, double y, bool& inside) const {
    // The extent is in grid units; geographic and Mercator 3D models test
    // the point (0, 0).
    const bool mercator = system3D == csMERCATOR || system3D == csMERCATORMETRIC;
    // Tested before the origin comes off, so extent3D has to be given in full grid coordinates and
    // not in model coordinates.
    inside = extent3D.contains(gridded && !mercator ? P2D(x, y) : P2D(0.0, 0.0));
    if (!gridded) return P2D(0.0, 0.0);
    if (!mercator) {
        x -= origin3D.x;
        y -= origin3D.y;
    }
    return P2D(x, y);
}

P2D CoordManager::convertGeoTo3D(double lon, double lat, bool& inside) const {
    // A zone beyond the limits leaves the grid position (0, 0).
    double x = 0.0, y = 0.0;
    // A geographic or unknown 3D system has no grid position; the result is then (0, 0).
    const bool gridded = isSystem(system3D) && system3D != csGEO;
    if (gridded) geoToGrid(system3D, zone3D, lon, lat, x, y, 0.0);
    return model3DFromGrid(gridded, x, y, inside);
}

// Gives both model positions with as little projecting as possible: one projection if the models
// share system and zone, a joint one for two Gauss-Krueger zones, and otherwise the two single
// conversions. A change to convertGeoTo2D or convertGeoTo3D has to be carried over to the first
// two branches.
void CoordManager::convertGeoToModels(double lon, double lat, P2D& position2D, P2D& position3D,
                                      bool& inside3D) const {
    const bool gridded = isSystem(system3D) && system3D != csGEO;
    double x = 0.0, y = 0.0;
    if (gridded && system3D == system2D && zone3D == zone2D) {
        // If the zone is refused, x and y stay 0, and the 3D model gets the same (0, 0) grid
        // position as in convertGeoTo3D.
        const bool ok = geoToGrid(system2D, zone2D, lon, lat, x, y, 0.0);
        position2D = model2DFromGrid(ok, lon, lat, x, y, true);
        position3D = model3DFromGrid(gridded, x, y, inside3D);
        return;
    }
    // This branch does not go through geoToGrid, so it has to test the zones itself before they
    // are multiplied by 3.
    if (system2D == csGK && system3D == csGK && zoneFits(zone2D) && zoneFits(zone3D)) {
        // geoToGrid's chain with the shift to Bessel and the latitude's terms
        // worked out once for both zones.
        GeoConverter gc;
        gc.setWGS84ToGK();
        double lat2, lon2, x3 = 0.0, y3 = 0.0;
        // The datum shift comes first and its result, lat2 and lon2, feeds both projections. The
        // 2D tail still gets the unshifted lon and lat.
        gc.geoToGeo(lat, lon, lat2, lon2);
        gc.gkForwardTwice(3 * zone2D, 3 * zone3D, lat2, lon2, x, y, x3, y3, 1);
        position2D = model2DFromGrid(true, lon, lat, x, y, true);
        position3D = model3DFromGrid(true, x3, y3, inside3D);
        return;
    }
    position2D = convertGeoTo2D(lon, lat, true);
    position3D = convertGeoTo3D(lon, lat, inside3D);
}

P2D CoordManager::convert3DToGeo(double x, double y) const {
    if (system3D == csGEO || !isSystem(system3D)) return P2D(0.0, 0.0);
    // Mirrors model3DFromGrid: Mercator models carry no origin, so none is added.
    if (system3D != csMERCATOR && system3D != csMERCATORMETRIC) {
        x += origin3D.x;
        y += origin3D.y;
    }
    double lon, lat;
    gridToGeo(system3D, zone3D, x, y, lon, lat, 0.0);
    return P2D(lon, lat);
}

P2D CoordManager::convertGeoTo3D(double lon, double lat) const {
    bool inside = false;
    return convertGeoTo3D(lon, lat, inside);
}

// The zone may be left unset for csGK and csUTM; it is then read from the millions of the easting,
// so 32500000 means zone 32. An easting whose millions exceed the zone limit gives (0, 0).
P2D CoordManager::convertSystemToGeo(double x, double y, int system, int zone) const {
    double strip = 0.0;
    if ((system == csGK || system == csUTM) && isZoneUnset(zone) &&
        !truncatedInt(x / 1e6, zone, -kMaxZone, kMaxZone))
        return P2D(0.0, 0.0);
    if (system == csBMN) {
        // For BMN a zone below 1 leaves the choice to the easting, and any positive number other
        // than 31 and 34 selects the M28 strip.
        if (zone < 1)
            strip = bmnStripFromEasting(x);
        else if (zone == 31)
            strip = kBmnStripM31;
        else if (zone == 34)
            strip = kBmnStripM34;
        else
            strip = kBmnStripM28;
    }
    double lon, lat;
    if (!gridToGeo(system, zone, x, y, lon, lat, strip)) return P2D(0.0, 0.0);
    return P2D(lon, lat);
}

P2D CoordManager::convertGeoToSystem(double lon, double lat, int system, int zone) const {
    double strip = 0.0;
    // An unset zone is derived from the longitude. For Gauss-Krueger, 9.7 degrees gives 11.2 / 3 =
    // 3.73, so zone 3 with its meridian at 9.
    if (isZoneUnset(zone)) {
        bool ok = true;
        if (system == csGK)
            ok = truncatedInt((lon + 1.5) / 3.0, zone, -kMaxZone, kMaxZone);
        else if (system == csUTM) {
            // UTM zones count from 1 at -180 degrees: longitude 9 gives 189 / 6 = 31.5, cut to 31
            // and raised to 32. The upper limit is one lower to leave room for that increment.
            ok = truncatedInt((lon + 180.0) / 6.0, zone, -kMaxZone, kMaxZone - 1);
            ++zone;
        }
        if (!ok) return P2D(0.0, 0.0);
    } else if (system == csBMN) {
        // Reached only with a set zone. With an unset one the strip stays 0.0 and geoToBMN
        // chooses.
        strip = zone == 31 ? kBmnStripM31 : zone == 34 ? kBmnStripM34 : kBmnStripM28;
    }
    double x, y;
    if (!geoToGrid(system, zone, lon, lat, x, y, strip)) return P2D(0.0, 0.0);
    return P2D(x, y);
}

P2D CoordManager::convertSystemToGeo(double x, double y, int zone) const {
    return convertSystemToGeo(x, y, displaySystem, zone);
}

P2D CoordManager::convertGeoToSystem(double lon, double lat, int zone) const {
    return convertGeoToSystem(lon, lat, displaySystem, zone);
}

// Goes over geographic degrees and takes off the 2D origin at the end; convert2DToDisplay is the
// way back and adds it first.
P2D CoordManager::convertDisplayTo2D(double x, double y, int zone) const {
    const P2D geo = convertSystemToGeo(x, y, displaySystem, zone);
    return convertGeoTo2D(geo.x, geo.y, true);
}

P2D CoordManager::convert2DToDisplay(double x, double y, int zone) const {
    const P2D geo = convert2DToGeo(x, y, true);
    return convertGeoToSystem(geo.x, geo.y, displaySystem, zone);
}

// Works on full grid coordinates and neither adds nor removes a model origin. Zones of csGK and
// csUTM are used as given, not derived from the position as in convertSystemToGeo and
// convertGeoToSystem.
bool CoordManager::convert(double x, double y, int fromSystem, int fromZone, double& x2, double& y2,
                           int toSystem, int toZone) const {
    if (!isSystem(fromSystem) || !isSystem(toSystem)) return false;
    double fromStrip = 0.0, toStrip = 0.0;
    if (fromSystem == csBMN) {
        if (fromZone < 1)
            fromStrip = bmnStripFromEasting(x);
        else
            fromStrip = fromZone == 31 ? kBmnStripM31 : fromZone == 34 ? kBmnStripM34 : kBmnStripM28;
    }
    // On the target side no easting exists yet to pick a strip from, so an unset zone keeps 0.0
    // and the engine chooses by position.
    if (toSystem == csBMN && !isZoneUnset(toZone))
        toStrip = toZone == 31 ? kBmnStripM31 : toZone == 34 ? kBmnStripM34 : kBmnStripM28;
    double lon, lat;
    gridToGeo(fromSystem, fromZone, x, y, lon, lat, fromStrip);
    geoToGrid(toSystem, toZone, lon, lat, x2, y2, toStrip);
    return true;
}

P2D CoordManager::convert2DTo3D(double x, double y) const {
    // Preset with the input, so that an unknown system on either side, which convert refuses,
    // returns the point unchanged.
    double x2 = x, y2 = y;
    convert(x, y, system2D, zone2D, x2, y2, system3D, zone3D);
    return P2D(x2, y2);
}

P2D CoordManager::convert3DTo2D(double x, double y) const {
    double x2 = x, y2 = y;
    convert(x, y, system3D, zone3D, x2, y2, system2D, zone2D);
    return P2D(x2, y2);
}

bool CoordManager::isInside3DModel(double lon, double lat) const {
    // Follows the rule of model3DFromGrid: systems without a usable grid position test the point
    // (0, 0) against the extent, as does a refused zone.
    P2D p(0.0, 0.0);
    if (isSystem(system3D) && system3D != csGEO && system3D != csMERCATOR && system3D != csMERCATORMETRIC)
        geoToGrid(system3D, zone3D, lon, lat, p.x, p.y, 0.0);
    return extent3D.contains(p);
}

// ---------------------------------------------------------------------------
// Display system and widgets

void CoordManager::setDisplaySystem(int system, int subformat) {
    // An unknown number falls back to csGK, which also keeps the index into subformats_ valid.
    if (!isSystem(system)) system = csGK;
    displaySystem = system;
    displaySubformat = subformat;
    // Remembered per system as well, so subformatOf and systemInfo still report it after a switch
    // to another system.
    subformats_[static_cast<size_t>(system)] = subformat;
    switch (system) {
        case csGK:
        case csUTM:
        case csLUREF:
        case csBMN:
            labelX_ = tr("Rechts: ");
            labelY_ = tr("Hoch:   ");
            break;
        case csGEO:
            labelX_ = tr("L\xC3\xA4nge:  ");
            labelY_ = tr("Breite: ");
            break;
        case csCH1903:
            labelX_ = tr("y: ");
            labelY_ = tr("x:   ");
            break;
        default:
            break;
    }
    // Must stay last, since widgets may read system, subformat and labels while they refresh.
    notifyWidgets();
}

// A number without a slot is ignored here and reads back as 0 from subformatOf.
void CoordManager::setSubformatOf(int system, int subformat) {
    if (system >= 0 && static_cast<size_t>(system) < subformats_.size())
        subformats_[static_cast<size_t>(system)] = subformat;
}

int CoordManager::subformatOf(int system) const {
    if (system < 0 || static_cast<size_t>(system) >= subformats_.size()) return 0;
    return subformats_[static_cast<size_t>(system)];
}

CoordSystemInfo CoordManager::systemInfo(int system) const {
    CoordSystemInfo info;
    info.subformat = subformatOf(system);
    std::vector<double> metric;
    // Builds 10, 20, 50, 100 and so on up to 5000000, the shared line spacings of the grid
    // systems.
    for (int j = 1; j <= 6; ++j) {
        const double p = std::pow(10.0, j);
        metric.push_back(p);
        metric.push_back(2.0 * p);
        metric.push_back(5.0 * p);
    }
    switch (system) {
        case csGK:
            info.name = tr("Gau\xC3\x9F-Kr\xC3\xBCger Koordinaten");
            // Each zone holds its number, its western and eastern limits and its central meridian:
            // zone 3 runs from 7.5 to 10.5 around 9, the same split that convertGeoToSystem uses.
            for (int z = 1; z <= 39; ++z) info.zones.push_back({z, 3.0 * z - 1.5, 3.0 * z + 1.5, 3.0 * z});
            info.gridIntervals = metric;
            break;
        case csGEO:
            info.name = tr("Geographische Koordinaten");
            // Systems without zones get a single entry with number 0 that states their range of
            // longitudes.
            info.zones.push_back({0, -25.0, 35.0, 12.0});
            // n = 0 yields 10 and 20 seconds, 2, 5 and 30 minutes and 1 degree; each higher n
            // divides these steps by 60.
            for (int n = 4; n >= 0; --n) {
                const double f = std::pow(60.0, n);
                for (double d : {360.0, 180.0, 30.0, 12.0, 2.0, 1.0})
                    info.gridIntervals.push_back(1.0 / (f * d));
            }
            for (double v : {2.0, 5.0, 10.0, 20.0}) info.gridIntervals.push_back(v);
            // The position in this list is the subformat number, so it must match the order in
            // which formatCoordinatesAs tests them.
            info.subformatNames = {tr("Grad Minute Sekunde"), tr("Grad Dezimalminute"), tr("Dezimalgrad")};
            break;
        case csUTM:
            info.name = tr("UTM Koordinaten");
            for (int z = 20; z <= 50; ++z) {
                const double m = (z - 31) * 6.0 + 3.0;
                info.zones.push_back({z, m - 3.0, m + 3.0, m});
            }
            info.gridIntervals = metric;
            info.subformatNames = {tr("Standard UTM"), tr("MGRS (UTMRef)")};
            break;
        case csLUREF:
            info.name = tr("LuRef Koordinaten");
            info.zones.push_back({0, 2.0, 10.0, 6.0});
            info.gridIntervals = metric;
            break;
        case csCH1903:
            info.name = tr("CH1903 Koordinaten");
            info.zones.push_back({0, 2.0, 24.0, 7.0});
            info.gridIntervals = metric;
            break;
        case csBMN:
            info.name = tr("BMN Koordinaten");
            // The numbers 28, 31 and 34 are the zones that the conversions compare with to pick a
            // strip; each spans 1.5 degrees to either side of its meridian.
            info.zones.push_back({28, 8.833333333333334, 11.833333333333334, 10.333333333333334});
            info.zones.push_back({31, 11.833333333333334, 14.833333333333334, 13.333333333333334});
            info.zones.push_back({34, 14.833333333333332, 17.833333333333332, 16.333333333333332});
            info.gridIntervals = metric;
            break;
        default:
            break;
    }
    return info;
}

void CoordManager::registerWidget(IWinCoordWidget* widget) { widgets_.push_back(widget); }

// Walks from the back, so a widget registered twice loses its latest entry and keeps the earlier
// one.
void CoordManager::unregisterWidget(IWinCoordWidget* widget) {
    for (auto it = widgets_.rbegin(); it != widgets_.rend(); ++it) {
        if (*it == widget) {
            // A reverse iterator's base lies one element further on, so the base of the next one
            // points at the found entry itself. The erase invalidates the iterators, hence the
            // return right after it.
            widgets_.erase(std::next(it).base());
            return;
        }
    }
}

void CoordManager::notifyWidgets() {
    // A widget may unregister another while being refreshed: walk a copy.
    const std::vector<IWinCoordWidget*> widgets = widgets_;
    // The walk runs over the copy, but each widget is looked up in the live list before its call,
    // because one that has been unregistered meanwhile may no longer exist. One registered during
    // the walk waits for the next refresh.
    for (IWinCoordWidget* w : widgets)
        if (std::find(widgets_.begin(), widgets_.end(), w) != widgets_.end()) w->updateView();
}

// ---------------------------------------------------------------------------
// Coordinate texts

void CoordManager::formatCoordinatesAs(double lon, double lat, QString& first, QString& second, int system,
                                       int subformat, bool withLabels) const {
    auto label = [withLabels](const char* text) { return withLabels ? tr(text) : QString(); };
    // For the grid systems other than UTM the subformat is the number of decimals, held between 0
    // and 4.
    const int p = std::clamp(subformat, 0, 4);

    // The grid systems print only positions on earth.
    if ((system == csGK || system == csUTM || system == csLUREF || system == csCH1903 || system == csBMN) &&
        !isPosition(lon, lat)) {
        first = QStringLiteral("Error");
        second = QString();
        return;
    }

    if (system == csGK) {
        const int zone = static_cast<int>((lon + 1.5) / 3.0);
        const P2D g = convertGeoToSystem(lon, lat, csGK, zone);
        // Zone 0 has no millions in its easting; the leading 0 keeps the zone digit visible, as in
        // 0500000.
        first = label("Rechts: ") + (std::fabs(g.x) < 1000000.0 ? QStringLiteral("0") : QString()) +
                fixedText(g.x, p);
        second = label("Hoch: ") + fixedText(g.y, p);
        return;
    }
    if (system == csLUREF || system == csCH1903 || system == csBMN) {
        double x, y;
        // Zone 0 passes the zone test and is not used by these systems. For csBMN the strip 0.0
        // leaves the choice to the engine.
        geoToGrid(system, 0, lon, lat, x, y, 0.0);
        first = label("Rechts: ") + fixedText(x, p);
        second = label("Hoch: ") + fixedText(y, p);
        return;
    }
    if (system == csUTM) {
        const int zone = static_cast<int>((lon + 180.0) / 6.0) + 1;
        GeoConverter gc;
        gc.setWGS84Identity();
        double E, N;
        gc.geoToUTM(6 * zone - 183, lat, lon, E, N);
        // The engine's easting carries the zone in its millions: 32500000 in zone 32 leaves
        // 500000, the form that both the MGRS encoder and the printed text need.
        const double e = E - zone * 1e6;
        if (subformat == 1) {
            // The hemisphere follows the latitude; southern northings carry
            // the false northing of the southern hemisphere.
            const char hemisphere = lat < 0.0 ? 'S' : 'N';
            char text[32] = {0};
            // Precision 5 gives five digits each for easting and northing, on which the cuts below
            // rely.
            const long err = mgrsFromUTM(zone, hemisphere, e, lat < 0.0 ? N + 10000000.0 : N, 5, text);
            if (err != 0) {
                first = QStringLiteral("Error");
                second = QString();
                return;
            }
            const QString m = QString::fromLatin1(text);
            if (!withLabels) {
                QString s = m;
                // The later gap goes in first so that index 3 still fits. "32UNV1234567890"
                // becomes "32U NV 1234567890", and the pair is "32U NV 12345..." and "32U NV
                // ...67890". parseMGRS joins exactly this pair again, so both sides have to change
                // together.
                s.insert(5, ' ');
                s.insert(3, ' ');
                first = s.left(12) + QStringLiteral("...");
                second = s.left(7) + QStringLiteral("...") + s.right(5);
            } else {
                first = m.left(3) + ' ' + m.mid(3, 2) + ' ' + tr("Rechts: ") + m.mid(5, 5);
                second = tr("Hoch: ") + m.right(5);
            }
            return;
        }
        if (!withLabels) {
            // parseMGRS removes the space, so "32 500000" is read back as 32500000. The step over
            // float keeps 24 bits, which rounds an easting around 500000 to 1/32 before the
            // decimals are dropped.
            first = QString::number(zone) + ' ' + fixedText(static_cast<double>(static_cast<float>(e)), 0);
            second = fixedText(N, 0);
        } else {
            // The band letter follows the latitude.
            const char band = static_cast<char>('A' + mgrsLatitudeBand(lat * M_PI / 180.0));
            first = QString::number(zone) + QLatin1Char(band) + ' ' + tr("Rechts: %1").arg(fixedText(e, 1));
            second = tr("Hoch: %1").arg(fixedText(N, 1));
        }
        return;
    }

    // Geographic (also the two Mercator systems and any other value).
    const double x = std::fabs(lon) + 1.388888888888889e-7;
    const double y = std::fabs(lat) + 1.388888888888889e-7;
    auto format = [subformat](double v) {
        if (subformat <= 0) return formatDms(v);
        if (subformat == 1) return formatDecimalMinutes(v);
        return formatDecimalDegrees(v);
    };
    first = format(x);
    second = format(y);
    // The sign stands before the whole text, also for zero degrees, which is where parseGeographic
    // looks for it.
    if (lon < 0.0) first.prepend('-');
    if (lat < 0.0) second.prepend('-');
    if (withLabels) {
        first = tr("L\xC3\xA4nge: ") + first;
        second = tr("Breite: ") + second;
    }
}

void CoordManager::formatCoordinates(double lon, double lat, QString& first, QString& second,
                                     bool withLabels) const {
    formatCoordinatesAs(lon, lat, first, second, displaySystem, displaySubformat, withLabels);
}

QString CoordManager::coordinatesTextAs(double lon, double lat, int system, int subformat,
                                        bool withLabels) const {
    QString first, second;
    formatCoordinatesAs(lon, lat, first, second, system, subformat, withLabels);
    // Puts the two halves back into one reference: the first twelve characters "32U NV 12345" and
    // the last five of the second text. An "Error" with an empty second text comes out unchanged.
    if (system == csUTM && subformat == 1 && !withLabels) return first.left(12) + second.right(5);
    return '(' + first + ',' + second + ')';
}

QString CoordManager::coordinatesText(double lon, double lat, bool withLabels) const {
    return coordinatesTextAs(lon, lat, displaySystem, displaySubformat, withLabels);
}

bool CoordManager::parseCoordinates(const QString& first, const QString& second, double& lon,
                                    double& lat) const {
    // The texts are read in the display system; its subformat plays no part, since the marks in a
    // geographic text show which fields it has.
    const int system = displaySystem;
    if (system == csGK || system == csLUREF || system == csCH1903 || system == csBMN) {
        bool ok1 = false, ok2 = false;
        double f = first.trimmed().toDouble(&ok1);
        const double g = second.trimmed().toDouble(&ok2);
        // Typed grid values take the engine's plain backward chain, without the correction step
        // that gridToGeo applies.
        GeoConverter gc;
        if (system == csGK) {
            // 500000 thus becomes 3500000, which the cut to millions below reads as zone 3.
            if (f < 1000000.0) f += 3000000.0;  // a Rechtswert without zone digit is zone 3
            int zone = 0;
            if (!truncatedInt(f / 1e6, zone, 0, 60)) {  // central meridians 0 to 180 degrees
                lon = lat = 0.0;
                return false;
            }
            gc.setGKToWGS84();
            gc.gkToGeo(3 * zone, f, g, lat, lon);
        } else if (system == csLUREF) {
            gc.setLuRefToWGS84();
            gc.luRefToGeo(f, g, lat, lon);
        } else if (system == csCH1903) {
            gc.setCH1903ToWGS84();
            gc.ch1903ToGeo(f, g, lat, lon);
        } else {
            gc.setBMNToWGS84();
            gc.bmnToGeo(bmnStripFromEasting(f), f, g, lat, lon);
        }
        return acceptPosition(ok1 && ok2, lon, lat);
    }
    if (system == csUTM) {
        int cm = 0;
        double easting = 0, northing = 0;
        if (parseMGRS(first, second, cm, easting, northing)) {
            GeoConverter gc;
            gc.setWGS84Identity();
            gc.utmToGeo(cm, easting, northing, lat, lon);
            return acceptPosition(true, lon, lat);
        }
        lon = lat = 0.0;
        return false;
    }
    // Both texts are parsed before the results are combined, because acceptPosition reads lon and
    // lat in any case and needs both set.
    const bool okLon = parseGeographic(first, lon);
    const bool okLat = parseGeographic(second, lat);
    return acceptPosition(okLon && okLat, lon, lat);
}

P2D CoordManager::textToPoint(const QString& first, const QString& second, bool* ok) const {
    double lon = 0.0, lat = 0.0;
    const bool result = parseCoordinates(first, second, lon, lat);
    // The flag is optional. Without it a caller cannot tell a malformed text from a text that
    // names (0, 0).
    if (ok) *ok = result;
    return P2D(lon, lat);
}

bool CoordManager::parseMGRS(QString first, QString second, int& centralMeridian, double& easting,
                             double& northing) const {
    // Spaces go first, so the groups that the formatter prints do not matter to the patterns
    // below.
    first = first.trimmed().remove(' ');
    second = second.trimmed().remove(' ');

    // Plain numbers: a zone with its easting, and a northing.
    bool ok1 = false, ok2 = false;
    double e = first.toDouble(&ok1);
    if (!ok1 && first.size() > 3) e = QString(first).remove(3, 1).toDouble(&ok1);
    const double n = second.toDouble(&ok2);
    if (ok1 && ok2) {
        int zone = 0;
        // Only zones 31 to 33 are taken as plain numbers, the same range that decodeMgrs accepts.
        // Other values fall through to the MGRS patterns.
        if (truncatedInt(e / 1e6, zone, 31, 33)) {
            centralMeridian = (zone - 31) * 6 + 3;
            easting = e;
            northing = n;
            return true;
        }
    }

    first = first.toUpper();
    second = second.toUpper();
    const QString dots = QStringLiteral("...");

    // The formatter's own pair "32UNV12345..." / "32UNV...12345".
    if (first.contains(dots) && second.contains(dots) && first.size() > 11 && second.size() > 11 &&
        first.endsWith(dots) && first.left(5) == second.left(5)) {
        // From "32UNV12345..." this takes "12345...", and the chop leaves "12345". Put in place of
        // the dots in "32UNV...67890" it gives "32UNV1234567890". Both texts must share the first
        // five characters, or halves of different squares would be joined.
        QString fromFirst = first.mid(5, 10);
        fromFirst.chop(3);
        QString candidate = second;
        candidate.replace(dots, fromFirst);
        if (decodeMgrs(candidate, centralMeridian, easting, northing)) return true;
    }

    QString candidate;
    // One field may hold the whole reference if the other is nearly empty or still shows an
    // abbreviated text with dots. The same test follows with the roles exchanged.
    if ((second.size() <= 2 || second.contains(dots)) && !first.contains(dots) && first.size() >= 11 &&
        first.size() >= second.size())
        candidate = first;
    if ((first.size() <= 2 || first.contains(dots)) && !second.contains(dots) && second.size() >= 11 &&
        second.size() > first.size())
        candidate = second;
    bool okNumber = false;
    const double secondNumber = second.toDouble(&okNumber);
    // The reference may also be split between the fields: "32UNV12345" and "67890" have 10 and 5
    // characters, and the difference of 5 is the zone, band and square prefix. This case overrides
    // a candidate found above.
    if (!first.contains(dots) && okNumber && secondNumber > 0.0 && first.size() >= 8 && first.size() <= 11 &&
        first.size() == second.size() + 5)
        candidate = first + second;
    return decodeMgrs(candidate, centralMeridian, easting, northing);
}

// ---------------------------------------------------------------------------

void splitDegrees(double x, int subformat, double& degrees, double& minutes, double& seconds) {
    // Plain split without the rounding and carry of formatDms: 7.5125 gives 7, 30 and 45. Negative
    // values round down, so -7.25 becomes -8 and 45 minutes, which joinDegrees adds up to -7.25
    // again. An unknown subformat leaves the outputs as they were.
    switch (subformat) {
        case 0:
            degrees = std::floor(x);
            minutes = std::floor((x - degrees) * 60.0);
            seconds = (x * 60.0 - std::floor(x * 60.0)) * 60.0;
            break;
        case 1:
            degrees = std::floor(x);
            minutes = (x - degrees) * 60.0;
            seconds = 0.0;
            break;
        case 2:
            degrees = x;
            minutes = 0.0;
            seconds = 0.0;
            break;
        default:
            break;
    }
}

double joinDegrees(int subformat, double degrees, double minutes, double seconds) {
    // The inverse of splitDegrees for the same subformat; fields that the subformat does not use
    // are ignored, and an unknown one gives 0.
    switch (subformat) {
        case 0:
            return degrees + minutes / 60.0 + seconds / 60.0 / 60.0;
        case 1:
            return degrees + minutes / 60.0;
        case 2:
            return degrees;
        default:
            return 0.0;
    }
}
