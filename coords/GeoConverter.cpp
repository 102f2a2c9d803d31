/*
 * Converts positions between geographic degrees and plane map grids, with an optional change of
 * datum on the way. A set... method loads a source ellipsoid into slot 0, a target ellipsoid into
 * slot 1 and the shift between them. Forward chains shift the position first and project it on
 * slot 1; inverse chains unproject on slot 0 and shift afterwards, so the loaded set must point in
 * the direction of the chain. The ellipsoid, series and Lambert values are working members that
 * calls overwrite, so results depend on call order inside a method and one object cannot serve two
 * threads at once.
 */
#include "coords/GeoConverter.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Reference ellipsoids: semi-major axis and inverse flattening.
constexpr double kBesselA = 6377397.155;
// The Bessel flattening comes in two roundings: this one for source and identity sets,
// kBesselTargetInvF for sets that shift from WGS84 to Bessel. They move the minor axis by about
// half a millimetre, so exchanging them changes results slightly.
constexpr double kBesselInvF = 299.15281285;
constexpr double kBesselTargetInvF = 299.15282;
constexpr double kKrassowskyA = 6378245.0;
constexpr double kKrassowskyInvF = 298.3;
constexpr double kHayfordA = 6378388.0;
constexpr double kHayfordInvF = 297.0;
constexpr double kWGS84A = 6378137.0;
constexpr double kWGS84InvF = 298.257220143;      // without a shift
constexpr double kWGS84ShiftInvF = 298.257222101;  // with a shift (GRS80 value)
constexpr double kClarkeA = 6378249.2;
constexpr double kClarkeInvF = 293.465;
constexpr double kSphereA = 6378137.0;
constexpr double kSphereInvF = 0.0;  // flattening 0

// Swiss oblique grid, Bessel constants built in.
constexpr double kSwissE2 = 0.006674372230614;
// Second eccentricity squared, e2 / (1 - e2) of the value above; the two must change together.
constexpr double kSwissEp2 = 0.006719218797970594;
constexpr double kSwissA = 6377397.155;
// Origin of the grid in degrees: 46 deg 57' 08.66" north and 7 deg 26' 22.50" east.
constexpr double kSwissPhi0 = 46.95240555555556;
constexpr double kSwissLambda0 = 7.439583333333333;

// Lambert conic with two standard parallels.
constexpr double kLambertPhi1 = 45.8989189;
constexpr double kLambertPhi2 = 47.6960144;
constexpr double kLambertPhiOrigin = 46.8;
constexpr double kLambertLambda0 = 2.337229;
constexpr double kLambertFalseEasting = 600015.0;
constexpr double kLambertFalseNorthing = 2200000.0;

// 6 deg 10'. The forward and inverse values differ only in the last digit, about 1e-15 degrees,
// which is far below any visible distance.
constexpr double kLuRefCmForward = 6.166666666666668;
constexpr double kLuRefCmInverse = 6.166666666666667;

// Central meridians 10 deg 20', 13 deg 20' and 16 deg 20', three degrees apart; the limits in
// geoToBMN lie halfway between them.
constexpr double kBmnStrip1 = 10.333333333333334;
constexpr double kBmnStrip2 = 13.333333333333334;
constexpr double kBmnStrip3 = 16.333333333333332;

// A sphere has no finite inverse flattening, so 0 stands for it and is caught before the division.
double flattening(double invF) { return invF == 0.0 ? 0.0 : 1.0 / invF; }

}  // namespace

namespace {
// Degrees per radian; 2 asin(1) is pi. Dividing degrees by it gives radians, multiplying radians
// by it gives degrees.
const double kRho = 180.0 / (2.0 * std::asin(1.0));
}

// euler_ is a rounded Euler number that serves as the base of the Lambert powers. lambertInverse
// takes its logarithm to the same base, so a more exact value must reach both directions together.
GeoConverter::GeoConverter() : rho_(kRho), k0_(0.9996), euler_(2.718281828) {}

// Index 0 is the ellipsoid shifted from, index 1 the one shifted to. Translations are metres,
// rotations radians, and s is the full scale factor (1.0000083, not 8.3 ppm), because datumShift
// multiplies by it directly.
void GeoConverter::setSet(double a0, double invF0, double a1, double invF1, double tx, double ty, double tz,
                          double rx, double ry, double rz, double s) {
    a_[0] = a0;
    f_[0] = flattening(invF0);
    a_[1] = a1;
    f_[1] = flattening(invF1);
    tx_ = tx;
    ty_ = ty;
    tz_ = tz;
    rx_ = rx;
    ry_ = ry;
    rz_ = rz;
    s_ = s;
}

// Identity sets put one ellipsoid in both slots with a neutral shift. shiftGeo compares these
// values exactly to recognise them, so zeros and a scale of exactly 1.0 are required for input to
// pass through unchanged.
void GeoConverter::setBesselIdentity() { setSet(kBesselA, kBesselInvF, kBesselA, kBesselInvF, 0, 0, 0, 0, 0, 0, 1.0); }
void GeoConverter::setKrassowskyIdentity() {
    setSet(kKrassowskyA, kKrassowskyInvF, kKrassowskyA, kKrassowskyInvF, 0, 0, 0, 0, 0, 0, 1.0);
}
void GeoConverter::setHayfordIdentity() { setSet(kHayfordA, kHayfordInvF, kHayfordA, kHayfordInvF, 0, 0, 0, 0, 0, 0, 1.0); }
void GeoConverter::setWGS84Identity() { setSet(kWGS84A, kWGS84InvF, kWGS84A, kWGS84InvF, 0, 0, 0, 0, 0, 0, 1.0); }
void GeoConverter::setClarkeIdentity() { setSet(kClarkeA, kClarkeInvF, kClarkeA, kClarkeInvF, 0, 0, 0, 0, 0, 0, 1.0); }

// The rotations are tiny: -5.0420623e-6 rad is about -1.04 arc seconds, and the scale adds 8.3 mm
// per kilometre.
void GeoConverter::setGKToWGS84() {
    setSet(kBesselA, kBesselInvF, kWGS84A, kWGS84ShiftInvF, 582.0, 105.0, 414.0, -5.0420623e-6, -1.69685e-6,
           1.4932e-5, 1.0000083);
}
// Reverses the set above by negating shifts and angles and taking 1 - 8.3e-6 as scale. That is an
// inverse to first order only: a rotation of 1.4932e-5 acting on the 582 m translation leaves
// about 9 mm, so a round trip does not close exactly.
void GeoConverter::setWGS84ToGK() {
    setSet(kWGS84A, kWGS84ShiftInvF, kBesselA, kBesselTargetInvF, -582.0, -105.0, -414.0, 5.0420623e-6,
           1.69685e-6, -1.4932e-5, 0.9999917);
}
void GeoConverter::setKrassowskyToWGS84() {
    setSet(kKrassowskyA, kKrassowskyInvF, kWGS84A, kWGS84ShiftInvF, 24.0, -123.0, -94.0, 6.3025778e-7,
           1.2120342e-6, -9.696274e-8, 1.0000011);
}
void GeoConverter::setClarkeToWGS84() {
    setSet(kClarkeA, kClarkeInvF, kWGS84A, kWGS84ShiftInvF, -168.0, -60.0, 320.0, 0, 0, 0, 1.0);
}
// With no rotation or scale and the same two ellipsoids, negated translations are the true inverse
// of the set above, apart from rounding and the single latitude step in geocentricToGeo.
void GeoConverter::setWGS84ToClarke() {
    setSet(kWGS84A, kWGS84ShiftInvF, kClarkeA, kClarkeInvF, 168.0, 60.0, -320.0, 0, 0, 0, 1.0);
}
void GeoConverter::setWGS84ToLuRef() {
    setSet(kWGS84A, kWGS84ShiftInvF, kHayfordA, kHayfordInvF, 265.983, -76.918, -20.185, -1.9872512788679882e-06,
           -1.422055489430491e-05, 1.3032276561905436e-05, 0.99999957);
    // Rotation and scale act about this earth-centred point rather than about the earth's centre.
    // It lies near the surface at about 6.2 degrees east, so around it the rotations add little
    // and the shift is close to the plain translation.
    X0_ = 4098647.674;
    Y0_ = 442843.139;
    Z0_ = 4851251.093;
}
void GeoConverter::setLuRefToWGS84() {
    setSet(kHayfordA, kHayfordInvF, kWGS84A, kWGS84ShiftInvF, -265.983, 76.918, 20.185, 1.9872512788679882e-06,
           1.422055489430491e-05, -1.3032276561905436e-05, 1.00000043);
    // Must be the same point as in the opposite set. The negated values then cancel except for
    // rotation times translation, a few millimetres at 1.4e-5 rad and 266 m.
    X0_ = 4098647.674;
    Y0_ = 442843.139;
    Z0_ = 4851251.093;
}
void GeoConverter::setBMNToWGS84() {
    setSet(kBesselA, kBesselInvF, kWGS84A, kWGS84ShiftInvF, 577.326, 90.129, 463.919, -2.4902880319033144e-05,
           -7.147124857713106e-06, -2.568077635917382e-05, 1.0000024232);
}
// The z shift is -463.92 here against 463.919 in the opposite set, so the pair is a millimetre
// apart even before the rotations are counted.
void GeoConverter::setWGS84ToBMN() {
    setSet(kWGS84A, kWGS84ShiftInvF, kBesselA, kBesselTargetInvF, -577.326, -90.129, -463.92,
           2.4902880319033144e-05, 7.147124857713106e-06, 2.568077635917382e-05, 0.999997577);
}
void GeoConverter::setCH1903ToWGS84() {
    setSet(kBesselA, kBesselInvF, kWGS84A, kWGS84ShiftInvF, 674.374, 15.056, 405.346, 0, 0, 0, 1.0);
}
// The Bessel values here matter to the datum shift alone; swissForward and swissInverse work with
// their own built-in Bessel constants.
void GeoConverter::setWGS84ToCH1903() {
    setSet(kWGS84A, kWGS84ShiftInvF, kBesselA, kBesselTargetInvF, -674.374, -15.056, -405.346, 0, 0, 0, 1.0);
}
// The shift is neutral but the two ellipsoids differ, so shiftGeo still goes through earth-centred
// coordinates and changes the latitude, by about 0.19 degrees at 45 degrees.
void GeoConverter::setSphereToWGS84() { setSet(kSphereA, kSphereInvF, kWGS84A, kWGS84InvF, 0, 0, 0, 0, 0, 0, 1.0); }
void GeoConverter::setWGS84ToSphere() { setSet(kWGS84A, kWGS84InvF, kSphereA, kSphereInvF, 0, 0, 0, 0, 0, 0, 1.0); }
void GeoConverter::setSphereIdentity() { setSet(kSphereA, kSphereInvF, kSphereA, kSphereInvF, 0, 0, 0, 0, 0, 0, 1.0); }

// ---------------------------------------------------------------------------
// Ellipsoids and the datum shift

void GeoConverter::selectEllipsoid(int ellipsoid) {
    // Any value other than 1 selects slot 0. The routines working on a slot call this first,
    // because the axes and eccentricities are shared members that may still describe the other
    // ellipsoid.
    const int i = ellipsoid == 1 ? 1 : 0;
    curA_ = a_[i];
    curF_ = f_[i];
    b_ = curA_ * (1.0 - curF_);
    ep2_ = (curA_ * curA_ - b_ * b_) / (b_ * b_);
    e2_ = (curA_ * curA_ - b_ * b_) / (curA_ * curA_);
    // Polar radius of curvature a^2 / b, from which both radii of curvature at a latitude follow.
    // On a sphere it is the radius itself and both eccentricities are 0.
    c_ = curA_ * curA_ / b_;
}

// Takes radians and relies on the ep2_ and c_ left by the last selectEllipsoid. M_ is the radius
// of curvature along the meridian, N_ the one across it; at a pole the cosine vanishes and both
// become c_.
void GeoConverter::latitudeQuantities(double phi) {
    latitude_ = phi;
    t_ = std::tan(phi);
    const double cphi = std::cos(phi);
    eta2_ = ep2_ * cphi * cphi;
    V2_ = 1.0 + eta2_;
    const double V = std::sqrt(V2_);
    M_ = c_ / (V * V * V);
    N_ = c_ / V;
}

int GeoConverter::geoToGeocentric(double lat, double lon, double& X, double& Y, double& Z, int ellipsoid) {
    selectEllipsoid(ellipsoid);
    const double phi = lat / rho_;
    const double lambda = lon / rho_;
    // Only the normal radius N is needed here (no tangent, one cosine).
    const double sphi = std::sin(phi), cphi = std::cos(phi);
    const double N = c_ / std::sqrt(1.0 + ep2_ * cphi * cphi);
    X = (N + h_) * cphi * std::cos(lambda);
    Y = (N + h_) * cphi * std::sin(lambda);
    // (b/a)^2 equals 1 - e^2 and shortens the normal to the part above the equatorial plane, while
    // the height counts in full. At latitude 90 degrees N is a^2 / b, so Z comes out as b + h_.
    const double ba = b_ / curA_;
    Z = (ba * ba * N + h_) * sphi;
    return 0;
}

// Finds the latitude directly with one step from an auxiliary angle, without iterating. The
// resulting height is not reported and h_ stays as it was. The earth's centre is not a valid
// input: both legs of the auxiliary angle would be 0 there.
int GeoConverter::geocentricToGeo(double X, double Y, double Z, double& lat, double& lon, int ellipsoid) {
    selectEllipsoid(ellipsoid);
    const double p = std::sqrt(X * X + Y * Y);
    // theta = atan(a Z / (p b)); its sine and cosine straight from the two
    // legs (also on the polar axis, where p = 0).
    const double az = curA_ * Z;
    const double pb = p * b_;
    const double hyp = std::sqrt(az * az + pb * pb);
    const double st = az / hyp;
    const double ct = pb / hyp;
    // atan2 keeps the sign on the polar axis (p = 0), where the quotient's
    // denominator is a tiny negative number and a plain atan would flip the
    // pole; everywhere else the denominator is positive and both agree.
    const double phi = std::atan2(Z + ep2_ * b_ * st * st * st, p - e2_ * curA_ * ct * ct * ct);
    lat = phi * rho_;
    // Gives longitudes from -180 to 180 degrees in the right quadrant, which a plain quotient X, Y
    // could not tell apart.
    lon = std::atan2(Y, X) * rho_;
    return 0;
}

int GeoConverter::datumShift(double X, double Y, double Z, double& X2, double& Y2, double& Z2) {
    const double dX = X - X0_;
    const double dY = Y - Y0_;
    const double dZ = Z - Z0_;
    // Seven-parameter shift with small-angle rotation: sines are replaced by the angles and
    // cosines by 1, which holds for the few arc seconds used in the sets above. With the scale
    // 1.0000083 a dX of 4000000 m grows by 33.2 m.
    X2 = tx_ + X0_ + s_ * dX + s_ * rz_ * dY - s_ * ry_ * dZ;
    Y2 = ty_ + Y0_ - s_ * rz_ * dX + s_ * dY + s_ * rx_ * dZ;
    Z2 = tz_ + Z0_ + s_ * ry_ * dX - s_ * rx_ * dY + s_ * dZ;
    return 0;
}

// Goes from slot 0 to slot 1, both in degrees with latitude first. The inputs are taken by value,
// so the outputs may be the caller's same variables.
void GeoConverter::shiftGeo(double lat, double lon, double& lat2, double& lon2) {
    // An identity set on one ellipsoid moves nothing: skip the geocentric
    // round trip, which would only add the sub-micrometre noise of its single
    // Bowring step.
    if (a_[0] == a_[1] && f_[0] == f_[1] && tx_ == 0.0 && ty_ == 0.0 && tz_ == 0.0 && rx_ == 0.0 && ry_ == 0.0 &&
        rz_ == 0.0 && s_ == 1.0) {
        lat2 = lat;
        lon2 = lon;
        return;
    }
    double X, Y, Z, X2, Y2, Z2;
    // The slot numbers fix the direction: source axes on the way in, target axes on the way out.
    // Afterwards the target ellipsoid stays selected, so a projection that follows has to select
    // its own.
    geoToGeocentric(lat, lon, X, Y, Z, 0);
    datumShift(X, Y, Z, X2, Y2, Z2);
    geocentricToGeo(X2, Y2, Z2, lat2, lon2, 1);
}

int GeoConverter::geoToGeo(double lat, double lon, double& lat2, double& lon2) {
    shiftGeo(lat, lon, lat2, lon2);
    return 0;
}

// ---------------------------------------------------------------------------
// Meridian arc and footpoint

void GeoConverter::arcCoefficients() {
    // Power series in the second eccentricity squared, valid for the ellipsoid selected at this
    // moment; selectEllipsoid must run before, and the coefficients must be rebuilt after it
    // selects another one.
    const double n = ep2_;
    const double n2 = n * n, n3 = n2 * n, n4 = n3 * n;
    // Metres of arc per degree, since it is divided by rho_; the other arc coefficients are
    // metres. On the sphere the remaining ones are 0 and this is 111319.49.
    arcCoef_[0] = c_ * (1.0 - 3.0 / 4.0 * n + 45.0 / 64.0 * n2 - 175.0 / 256.0 * n3 + 11025.0 / 16384.0 * n4) / rho_;
    arcCoef_[1] = c_ * (-3.0 / 8.0 * n + 15.0 / 32.0 * n2 - 525.0 / 1024.0 * n3 + 2205.0 / 4096.0 * n4);
    arcCoef_[2] = c_ * (15.0 / 256.0 * n2 - 105.0 / 1024.0 * n3 + 2205.0 / 16384.0 * n4);
    arcCoef_[3] = c_ * (-35.0 / 3072.0 * n3 + 315.0 / 12288.0 * n4);
    // Coefficients of the way back, from arc to latitude, already in degrees.
    footCoef_[0] = rho_ * (3.0 / 8.0 * n - 3.0 / 16.0 * n2 + 213.0 / 2048.0 * n3 - 255.0 / 4096.0 * n4);
    footCoef_[1] = rho_ * (21.0 / 256.0 * n2 - 21.0 / 256.0 * n3 + 533.0 / 8192.0 * n4);
    footCoef_[2] = rho_ * (151.0 / 6144.0 * n3 - 453.0 / 12288.0 * n4);
}

// Length of the meridian from the equator to latDeg, negative in the south. At 90 degrees the sine
// terms vanish and 90 * arcCoef_[0] remains, roughly 10000 km.
double GeoConverter::arcAt(double latDeg) {
    const double phi = latDeg / rho_;
    arc_ = arcCoef_[0] * latDeg + arcCoef_[1] * std::sin(2.0 * phi) + arcCoef_[2] * std::sin(4.0 * phi) +
           arcCoef_[3] * std::sin(6.0 * phi);
    return arc_;
}

double GeoConverter::meridianArc(double lat, int ellipsoid) {
    selectEllipsoid(ellipsoid);
    arcCoefficients();
    return arcAt(lat);
}

// Inverse of arcAt: the latitude whose meridian arc has this length, in degrees. The arc divided
// by the mean metres per degree is a first latitude, and the sine terms correct it without
// iteration. The arc must be free of any projection scale.
double GeoConverter::footpoint(double arcValue) {
    arc_ = arcValue;
    footRatio_ = arcValue / arcCoef_[0];
    const double x = footRatio_ / rho_;
    return footRatio_ + footCoef_[0] * std::sin(2.0 * x) + footCoef_[1] * std::sin(4.0 * x) +
           footCoef_[2] * std::sin(6.0 * x);
}

// Easting offset and northing of the transverse Mercator series at latDeg with
// the longitude difference l (degrees), scale k. `utmFifth` adds the eta terms
// of the fifth-order easting, `sixthOrder` the sixth-order northing term.
void GeoConverter::seriesForward(double latDeg, double l, double k, bool sixthOrder, bool utmFifth, double& east,
                                 double& north) {
    seriesLatitude(latDeg);
    seriesAt(l, k, sixthOrder, utmFifth, east, north);
}

// Computes what depends on the latitude alone, so seriesAt can be run for several central
// meridians at the cost of one. It needs current arc coefficients.
void GeoConverter::seriesLatitude(double latDeg) {
    const double phi = latDeg / rho_;
    latitudeQuantities(phi);
    SeriesTerms& s = series_;
    s.G = arcAt(latDeg);
    const double cp = std::cos(phi);
    s.cp = cp;
    s.cp2 = cp * cp;
    s.cp3 = s.cp2 * cp;
    s.cp4 = s.cp2 * s.cp2;
    s.cp5 = s.cp4 * cp;
    s.cp6 = s.cp4 * s.cp2;
    s.t2 = t_ * t_;
    s.t4 = s.t2 * s.t2;
}

// Reads N_, t_ and eta2_ besides series_, so nothing that calls latitudeQuantities may come
// between seriesLatitude and this.
void GeoConverter::seriesAt(double l, double k, bool sixthOrder, bool utmFifth, double& east, double& north) const {
    const SeriesTerms& s = series_;
    const double G = s.G, cp = s.cp, cp2 = s.cp2, cp3 = s.cp3, cp4 = s.cp4, cp5 = s.cp5, cp6 = s.cp6;
    const double t2 = s.t2, t4 = s.t4;
    const double lr = l / rho_;
    const double lr2 = lr * lr, lr3 = lr2 * lr, lr4 = lr2 * lr2, lr5 = lr4 * lr, lr6 = lr4 * lr2;
    double fifth = 5.0 - 18.0 * t2 + t4;
    if (utmFifth) fifth += eta2_ * (14.0 - 58.0 * t2);
    // The easting holds odd powers of the longitude difference and the northing even ones:
    // mirrored about the meridian, a point keeps its northing and changes the sign of its easting.
    // On the meridian itself the result is 0 and k * G.
    east = k * (N_ * cp * lr + N_ * cp3 * (1.0 - t2 + eta2_) * lr3 / 6.0 + N_ * cp5 * fifth * lr5 / 120.0);
    double n = G + N_ * t_ * cp2 * lr2 / 2.0 + N_ * t_ * cp4 * (5.0 - t2 + 9.0 * eta2_) * lr4 / 24.0;
    if (sixthOrder) n += N_ * t_ * cp6 * (61.0 - 58.0 * t2 + t4) * lr6 / 720.0;
    north = k * n;
}

// Inverse series: y is the easting offset from the central meridian, arcValue
// the arc of the footpoint (northing / k). Gives the latitude and the
// longitude difference in degrees.
void GeoConverter::seriesInverse(double y, double arcValue, double k, double& lat, double& dlon) {
    const double phiF = footpoint(arcValue);
    latitudeQuantities(phiF / rho_);
    const double tf = t_, tf2 = tf * tf, tf4 = tf2 * tf2;
    // Putting k into the radius removes the scale from the easting offset, as only y / Nf enters
    // the series. The arc has no such correction here, which is why the caller divides the
    // northing by k.
    const double Nf = N_ * k;
    const double cf = std::cos(phiF / rho_);
    const double y2 = y * y, y3 = y2 * y, y4 = y2 * y2, y5 = y4 * y, y6 = y4 * y2;
    const double Nf2 = Nf * Nf, Nf3 = Nf2 * Nf, Nf4 = Nf2 * Nf2, Nf5 = Nf4 * Nf, Nf6 = Nf4 * Nf2;
    // Starts at the footpoint, the point on the central meridian with the same northing, and
    // corrects for the distance y. Even powers make the latitude equal on both sides; the
    // longitude below takes the odd powers.
    lat = phiF - V2_ * tf * rho_ * y2 / (2.0 * Nf2) +
          tf * rho_ * (5.0 + 3.0 * tf2 + 6.0 * eta2_ * (1.0 - tf2)) * y4 / (24.0 * Nf4) -
          tf * rho_ * (61.0 + 90.0 * tf2 + 45.0 * tf4) * y6 / (720.0 * Nf6);
    dlon = rho_ * y / (Nf * cf) - rho_ * (1.0 + 2.0 * tf2 + eta2_) * y3 / (6.0 * Nf3 * cf) +
           rho_ * (5.0 + 28.0 * tf2 + 24.0 * tf4) * y5 / (120.0 * Nf5 * cf);
}

// ---------------------------------------------------------------------------
// Projections on one ellipsoid

int GeoConverter::gkForward(int cm, double lat, double lon, double& rechts, double& hoch, int ellipsoid) {
    selectEllipsoid(ellipsoid);
    arcCoefficients();
    double east, north;
    seriesForward(lat, lon - cm, 1.0, false, false, east, north);
    // The zone number cm / 3 goes in front as millions, and 500000 keeps eastings positive west of
    // the meridian. For cm = 9 the meridian itself gets 3500000.
    rechts = 500000.0 + (cm / 3.0) * 1e6 + east;
    hoch = north;
    return 0;
}

// Gives the numbers of two gkForward calls for one position on one ellipsoid, with the latitude
// part computed once.
int GeoConverter::gkForwardTwice(int cmA, int cmB, double lat, double lon, double& rechtsA, double& hochA,
                                 double& rechtsB, double& hochB, int ellipsoid) {
    selectEllipsoid(ellipsoid);
    arcCoefficients();
    seriesLatitude(lat);
    double east, north;
    seriesAt(lon - cmA, 1.0, false, false, east, north);
    rechtsA = 500000.0 + (cmA / 3.0) * 1e6 + east;
    hochA = north;
    seriesAt(lon - cmB, 1.0, false, false, east, north);
    rechtsB = 500000.0 + (cmB / 3.0) * 1e6 + east;
    hochB = north;
    return 0;
}

int GeoConverter::gkInverse(int cm, double rechts, double hoch, double& lat, double& lon, int ellipsoid) {
    selectEllipsoid(ellipsoid);
    arcCoefficients();
    // The zone is taken from cm, not read from the easting, so both must belong together. With cm
    // = 9 an easting of 3513000 leaves an offset of 13000 m.
    const double y = rechts - 500000.0 - (cm / 3.0) * 1e6;
    double dlon;
    seriesInverse(y, hoch, 1.0, lat, dlon);
    lon = cm + dlon;
    return 0;
}

int GeoConverter::gkForwardAutoZone(double lat, double lon, double& rechts, double& hoch, int ellipsoid) {
    selectEllipsoid(ellipsoid);
    arcCoefficients();
    // Picks the nearest meridian that is a multiple of 3 degrees. Longitude 10.4 gives floor(3.97)
    // = 3 and meridian 9, while 10.5 gives 4 and meridian 12; floor keeps this right for western
    // longitudes too, where -2 gives -1 and meridian -3.
    const double zone = std::floor((lon + 1.5) / 3.0);
    double east, north;
    seriesForward(lat, lon - 3.0 * zone, 1.0, false, false, east, north);
    rechts = 500000.0 + zone * 1e6 + east;
    hoch = north;
    return 0;
}

int GeoConverter::tmForward(int cm, double lat, double lon, double& easting, double& northing, int ellipsoid) {
    selectEllipsoid(ellipsoid);
    arcCoefficients();
    // UTM zone of the central meridian: 9 gives 12 / 6 + 30 = 32, and -3 gives 30. The division is
    // exact for the meridians 3, 9, 15 and so on. The zone leads the easting as millions, so the
    // meridian of zone 32 has easting 32500000.
    const int zone = (cm + 3) / 6 + 30;
    double east, north;
    seriesForward(lat, lon - cm, k0_, true, true, east, north);
    easting = zone * 1e6 + 500000.0 + east;
    // No false northing is added, so positions south of the equator have negative northings;
    // tmInverse expects them in that form.
    northing = north;
    return 0;
}

int GeoConverter::tmInverse(int cm, double easting, double northing, double& lat, double& lon, int ellipsoid) {
    selectEllipsoid(ellipsoid);
    arcCoefficients();
    double S = std::floor(easting * 1e-6);  // kept a double: the easting may be any number
    // The zone prefix is optional. An easting of 32500123 gives S = 32, which is replaced by the
    // zone of cm, (9 - 3) / 6 + 31 = 32; an easting of 500123 gives S = 0 and loses only the
    // 500000.
    if (S >= 1) S = (cm - 3) / 6 + 31;
    const double y = easting - 500000.0 - S * 1e6;
    double dlon;
    // The footpoint needs the true arc, so the scale is taken out of the northing before the call.
    seriesInverse(y, northing / k0_, k0_, lat, dlon);
    lon = cm + dlon;
    return 0;
}

int GeoConverter::luRefForward(double lat, double lon, double& rechts, double& hoch, int ellipsoid) {
    selectEllipsoid(ellipsoid);
    arcCoefficients();
    double east, north;
    seriesForward(lat, lon - kLuRefCmForward, 1.0, false, false, east, north);
    rechts = 80000.0 + east;
    // Moves the origin north: a meridian arc of 5522420 m gets the northing 100000. luRefInverse
    // must use the same two numbers.
    hoch = north + 100000.0 - 5522420.0;
    return 0;
}

int GeoConverter::luRefInverse(double rechts, double hoch, double& lat, double& lon, int ellipsoid) {
    selectEllipsoid(ellipsoid);
    arcCoefficients();
    double dlon;
    seriesInverse(rechts - 80000.0, hoch - 100000.0 + 5522420.0, 1.0, lat, dlon);
    lon = kLuRefCmInverse + dlon;
    return 0;
}

int GeoConverter::bmnForward(double cm, double lat, double lon, double& rechts, double& hoch, int ellipsoid) {
    selectEllipsoid(ellipsoid);
    arcCoefficients();
    double east, north;
    seriesForward(lat, lon - cm, 1.0, false, false, east, north);
    // The strip is recognised with a tolerance, so 10.333 and 10 1/3 both match. cm has to be one
    // of the three meridians, because the easting is assigned only in these branches. The offsets
    // lie 300 km apart while a strip reaches about 115 km to each side, so eastings of different
    // strips do not overlap.
    if (std::fabs(cm - 10.333) < 0.1) rechts = east + 150000.0;
    else if (std::fabs(cm - 13.333) < 0.1) rechts = east + 450000.0;
    else if (std::fabs(cm - 16.333) < 0.1) rechts = east + 750000.0;
    hoch = north - 5000000.0;
    return 0;
}

int GeoConverter::bmnInverse(double cm, double rechts, double hoch, double& lat, double& lon, int ellipsoid) {
    selectEllipsoid(ellipsoid);
    arcCoefficients();
    double y;
    // Unlike the forward direction, a cm that matches neither of the two later strips is treated
    // as the first one.
    if (std::fabs(cm - 13.333) < 0.1) y = rechts - 450000.0;
    else if (std::fabs(cm - 16.333) < 0.1) y = rechts - 750000.0;
    else y = rechts - 150000.0;
    double dlon;
    seriesInverse(y, hoch + 5000000.0, 1.0, lat, dlon);
    lon = cm + dlon;
    return 0;
}

namespace {

// Constants that carry the ellipsoid onto a sphere touching the origin latitude: alpha stretches
// longitudes, b0 is the origin's latitude on the sphere, and R is the mean radius of curvature
// there. K is chosen so that kSwissPhi0 lands exactly on b0.
struct SwissConstants {
    double e, alpha, b0, K, R, sinB0, cosB0;
    SwissConstants() {
        e = std::sqrt(kSwissE2);
        const double phi0 = kSwissPhi0 * kPi / 180.0;
        const double c0 = std::cos(phi0);
        alpha = std::sqrt(1.0 + kSwissEp2 * c0 * c0 * c0 * c0);
        b0 = std::asin(std::sin(phi0) / alpha);
        const double s0 = std::sin(phi0);
        K = std::log(std::tan(kPi / 4.0 + b0 / 2.0)) - alpha * std::log(std::tan(kPi / 4.0 + phi0 / 2.0)) +
            alpha * e / 2.0 * std::log((1.0 + e * s0) / (1.0 - e * s0));
        R = kSwissA * std::sqrt(1.0 - kSwissE2) / (1.0 - kSwissE2 * s0 * s0);
        sinB0 = std::sin(b0);
        cosB0 = std::cos(b0);
    }
};

// Built on the first call and shared afterwards; C++11 guarantees a single initialisation even
// when several threads arrive together.
const SwissConstants& swiss() {
    static const SwissConstants c;
    return c;
}

// Sine, cosine and tangent of the Gudermannian g = 2 (atan(exp u) - pi/4) from
// one exponential: sin g = tanh u, cos g = 1 / cosh u, tan g = sinh u. Taken
// from exp(-|u|), so an infinite u (a pole) gives +-1, 0 and +-inf, no NaN.
struct GudermannianTrig {
    double sin, cos, tan;
    explicit GudermannianTrig(double u) {
        // For u = ln 3, E is 1/3, which gives sin 0.8, cos 0.6 and tan 4/3.
        const double E = std::exp(-std::fabs(u)), E2 = E * E;
        sin = std::copysign((1.0 - E2) / (1.0 + E2), u);
        cos = 2.0 * E / (1.0 + E2);
        tan = std::copysign((1.0 - E2) / (2.0 * E), u);
    }
};

}  // namespace

// The latitude b = 2 (atan(exp S) - pi/4) on the conformal sphere enters only
// through its sine, cosine and tangent, all three from one exponential.
int GeoConverter::swissForward(double lat, double lon, double& y, double& x) {
    const SwissConstants& k = swiss();
    const double phi = lat / rho_;
    const double sphi = std::sin(phi);
    // ln tan(pi/4 + phi/2) stays a tangent: its atanh(sin phi) form loses
    // digits near the poles.
    const double S = k.alpha * std::log(std::tan(kPi / 4.0 + phi / 2.0)) -
                     k.alpha * k.e / 2.0 * std::log((1.0 + k.e * sphi) / (1.0 - k.e * sphi)) + k.K;
    const GudermannianTrig b(S);
    // Longitude difference from the origin on the sphere, in radians and stretched by alpha.
    const double l = k.alpha * (lon - kSwissLambda0) / rho_;
    const double sl = std::sin(l), cl = std::cos(l);
    const double lbar = std::atan(sl / (k.sinB0 * b.tan + k.cosB0 * cl));
    // The sine of the oblique latitude (sin(asin(v)) is v itself).
    const double q = k.cosB0 * b.sin - k.sinB0 * b.cos * cl;
    // y is the easting and x the northing. At the grid origin b equals b0 and l is 0, so lbar and
    // q are 0 and the result is 600000 and 200000.
    y = k.R * lbar + 600000.0;
    // q is the sine of the latitude on the tilted sphere. At its poles the logarithm below is
    // infinite, so x is set to 0 and the return value 1 reports it.
    if (q == -1.0 || q == 1.0) {
        x = 0.0;
        return 1;
    }
    x = k.R / 2.0 * std::log((1.0 + q) / (1.0 - q)) + 200000.0;
    return 0;
}

int GeoConverter::swissInverse(double y, double x, double& lat, double& lon) {
    const SwissConstants& k = swiss();
    // The oblique latitude bbar is the Gudermannian of (x - 200000) / R.
    const GudermannianTrig bbar((x - 200000.0) / k.R);
    const double lbar = (y - 600000.0) / k.R;
    const double sl = std::sin(lbar), cl = std::cos(lbar);
    // sin b; b itself is only needed through ln tan(pi/4 + b/2) = atanh(sin b).
    const double sinB = k.cosB0 * bbar.sin + k.sinB0 * bbar.cos * cl;
    // Turns the tilted sphere back to get the longitude difference; dividing by alpha in the next
    // line undoes the stretch of the forward way.
    const double l = std::atan(sl / (k.cosB0 * cl - k.sinB0 * bbar.tan));
    lon = kSwissLambda0 + l / k.alpha * rho_;
    const double S = (0.5 * std::log((1.0 + sinB) / (1.0 - sinB)) - k.K) / k.alpha;
    // Six refinement steps of phi = 2 atan(exp(S + e ln tan(pi/4 + asin(e sin phi) / 2))) - pi/2,
    // that is sin phi = tanh(S + e/2 ln((1 + e sin phi) / (1 - e sin phi))), starting at phi = b.
    // The steps carry sin phi, and tanh u is the sine of u's Gudermannian:
    // one logarithm and one exponential a step, one arcsine at the end.
    double t = sinB;
    // The count is fixed because a step shrinks the error by a factor of at most about e^2 =
    // 0.0067; six steps leave around 1e-13 of the first one.
    for (int i = 0; i < 6; ++i) {
        const double es = k.e * t;
        t = GudermannianTrig(S + k.e / 2.0 * std::log((1.0 + es) / (1.0 - es))).sin;
    }
    lat = std::asin(t) * rho_;
    return 0;
}

// Isometric latitude: 0 on the equator, rising without bound towards the north pole. It reads
// lambertE_, so lambertSetup must have set that for the current ellipsoid.
double GeoConverter::lambertL(double phi) const {
    const double es = lambertE_ * std::sin(phi);
    return std::log(std::tan(kPi / 4.0 + phi / 2.0) * std::pow((1.0 - es) / (1.0 + es), lambertE_ / 2.0));
}

void GeoConverter::lambertSetup(int ellipsoid) {
    selectEllipsoid(ellipsoid);
    // The Lambert routines keep e and e' (the roots) in the two members.
    lambertE_ = std::sqrt(e2_);
    const double phi1 = kLambertPhi1 / rho_;
    const double phi2 = kLambertPhi2 / rho_;
    // latitudeQuantities overwrites its members, so the values of the first parallel are copied to
    // the even entries before the second parallel fills the odd ones.
    latitudeQuantities(phi1);
    lambert_[0] = t_;
    lambert_[2] = eta2_;
    lambert_[4] = V2_;
    lambert_[6] = M_;
    lambert_[8] = N_;
    latitudeQuantities(phi2);
    lambert_[1] = t_;
    lambert_[3] = eta2_;
    lambert_[5] = V2_;
    lambert_[7] = M_;
    lambert_[9] = N_;
    const double N1 = lambert_[8], N2 = lambert_[9];
    // lambertK_ is the cone constant, about 0.73 here: longitude differences shrink by it on the
    // map. It follows from asking for true length along both standard parallels, and lambertC_ is
    // then scaled so that the first one has radius N1 cos(phi1) / K.
    lambertK_ = std::log(N2 * std::cos(phi2) / (N1 * std::cos(phi1))) / (lambertL(phi1) - lambertL(phi2));
    lambertC_ = N1 * std::cos(phi1) / lambertK_ * std::pow(euler_, lambertK_ * lambertL(phi1));
    // Radius of the origin's parallel, which ties the northing to its false value.
    lambertR0_ = lambertC_ / std::pow(euler_, lambertK_ * lambertL(kLambertPhiOrigin / rho_));
}

int GeoConverter::lambertForward(double lat, double lon, double& easting, double& northing, int ellipsoid) {
    lambertSetup(ellipsoid);
    // Distance from the tip of the cone, shrinking towards the north. At the origin it equals
    // lambertR0_ and gamma is 0, so the result is exactly the false easting and northing.
    const double R = lambertC_ / std::pow(euler_, lambertK_ * lambertL(lat / rho_));
    const double gamma = lambertK_ * (lon - kLambertLambda0) / rho_;
    easting = kLambertFalseEasting + R * std::sin(gamma);
    northing = kLambertFalseNorthing + lambertR0_ - R * std::cos(gamma);
    return 0;
}

int GeoConverter::lambertInverse(double easting, double northing, double& lat, double& lon, int ellipsoid) {
    lambertSetup(ellipsoid);
    const double dx = easting - kLambertFalseEasting;
    const double dy = (kLambertFalseNorthing + lambertR0_) - northing;
    const double gamma = std::atan(dx / dy);
    const double R = std::sqrt(dx * dx + dy * dy);
    // The forward powers use the stored Euler number, so the logarithm taken
    // here is to that same base; a natural logarithm would bias every
    // inverse by about 2 mm.
    const double z = std::pow(euler_, -(std::log(std::fabs(R / lambertC_)) / std::log(euler_)) / lambertK_);
    // First latitude with the eccentricity left out; the loop below adds it.
    double phi = 2.0 * std::atan(z) - kPi / 2.0;
    const double e = lambertE_;
    // Three refinement steps leave up to several millimetres; go on until the
    // latitude settles (the iteration contracts by about e^2 per step).
    for (int i = 0; i < 12; ++i) {
        const double es = e * std::sin(phi);
        const double next = 2.0 * std::atan(std::pow((1.0 + es) / (1.0 - es), e / 2.0) * z) - kPi / 2.0;
        const bool settled = std::fabs(next - phi) < 1e-14;
        phi = next;
        // At least three and at most twelve steps run. The upper limit also ends the loop for NaN,
        // which never compares as settled.
        if (i >= 2 && settled) break;
    }
    lat = phi * rho_;
    lon = gamma * rho_ / lambertK_ + kLambertLambda0;
    return 0;
}

// ---------------------------------------------------------------------------
// Chains

int GeoConverter::geoToGK(int cm, double lat, double lon, double& rechts, double& hoch) {
    // Needs a set that leads from the input's datum to the grid's, such as setWGS84ToGK, since the
    // grid lies on slot 1.
    double lat2, lon2;
    shiftGeo(lat, lon, lat2, lon2);
    return gkForward(cm, lat2, lon2, rechts, hoch, 1);
}

// Here the grid lies on slot 0, so the opposite set, such as setGKToWGS84, has to be loaded. Only
// an identity set serves both directions.
int GeoConverter::gkToGeo(int cm, double rechts, double hoch, double& lat, double& lon) {
    double lat0, lon0;
    gkInverse(cm, rechts, hoch, lat0, lon0, 0);
    shiftGeo(lat0, lon0, lat, lon);
    return 0;
}

int GeoConverter::geoToUTM(int cm, double lat, double lon, double& easting, double& northing) {
    double lat2, lon2;
    shiftGeo(lat, lon, lat2, lon2);
    return tmForward(cm, lat2, lon2, easting, northing, 1);
}

int GeoConverter::utmToGeo(int cm, double easting, double northing, double& lat, double& lon) {
    double lat0, lon0;
    tmInverse(cm, easting, northing, lat0, lon0, 0);
    shiftGeo(lat0, lon0, lat, lon);
    return 0;
}

int GeoConverter::geoToLuRef(double lat, double lon, double& rechts, double& hoch) {
    double lat2, lon2;
    shiftGeo(lat, lon, lat2, lon2);
    return luRefForward(lat2, lon2, rechts, hoch, 1);
}

int GeoConverter::luRefToGeo(double rechts, double hoch, double& lat, double& lon) {
    double lat0, lon0;
    luRefInverse(rechts, hoch, lat0, lon0, 0);
    shiftGeo(lat0, lon0, lat, lon);
    return 0;
}

// swissForward takes no slot number and assumes Bessel latitudes, so the loaded set must end on
// the Bessel ellipsoid.
int GeoConverter::geoToCH1903(double lat, double lon, double& y, double& x) {
    double lat2, lon2;
    shiftGeo(lat, lon, lat2, lon2);
    swissForward(lat2, lon2, y, x);
    return 0;
}

int GeoConverter::ch1903ToGeo(double y, double x, double& lat, double& lon) {
    double lat0, lon0;
    swissInverse(y, x, lat0, lon0);
    shiftGeo(lat0, lon0, lat, lon);
    return 0;
}

int GeoConverter::geoToBMN(double lat, double lon, double& rechts, double& hoch) {
    // The strip is chosen from the longitude before the datum shift. The limits are 11 deg 50' and
    // 14 deg 50', and a position exactly on either belongs to the middle strip.
    double cm = kBmnStrip2;
    if (lon < 11.833333333333334) cm = kBmnStrip1;
    else if (lon > 14.833333333333334) cm = kBmnStrip3;
    return geoToBMNStrip(cm, lat, lon, rechts, hoch);
}

// Lets the caller hold one strip, for instance to keep neighbouring positions in one continuous
// grid across a strip limit.
int GeoConverter::geoToBMNStrip(double cm, double lat, double lon, double& rechts, double& hoch) {
    double lat2, lon2;
    shiftGeo(lat, lon, lat2, lon2);
    return bmnForward(cm, lat2, lon2, rechts, hoch, 1);
}

int GeoConverter::bmnToGeo(double cm, double rechts, double hoch, double& lat, double& lon) {
    double lat0, lon0;
    bmnInverse(cm, rechts, hoch, lat0, lon0, 0);
    shiftGeo(lat0, lon0, lat, lon);
    return 0;
}

int GeoConverter::geoToGKAutoZone(double lat, double lon, double& rechts, double& hoch) {
    double lat2, lon2;
    shiftGeo(lat, lon, lat2, lon2);
    // The zone follows from the shifted longitude, so close to a zone limit it can differ from the
    // one the input longitude suggests.
    return gkForwardAutoZone(lat2, lon2, rechts, hoch, 1);
}

int GeoConverter::geoToLambert(double lat, double lon, double& easting, double& northing) {
    double lat2, lon2;
    shiftGeo(lat, lon, lat2, lon2);
    return lambertForward(lat2, lon2, easting, northing, 1);
}

int GeoConverter::lambertToGeo(double easting, double northing, double& lat, double& lon) {
    double lat0, lon0;
    lambertInverse(easting, northing, lat0, lon0, 0);
    shiftGeo(lat0, lon0, lat, lon);
    return 0;
}

// Does both projections with a single datum set: slot 0 carries the Gauss-Krueger side and slot 1
// the UTM side. utmToGK swaps these roles and therefore needs the opposite set.
int GeoConverter::gkToUTM(int cmGK, int cmUTM, double rechts, double hoch, double& easting, double& northing) {
    double lat0, lon0, lat1, lon1;
    gkInverse(cmGK, rechts, hoch, lat0, lon0, 0);
    shiftGeo(lat0, lon0, lat1, lon1);
    return tmForward(cmUTM, lat1, lon1, easting, northing, 1);
}

int GeoConverter::utmToGK(int cmUTM, int cmGK, double easting, double northing, double& rechts, double& hoch) {
    double lat0, lon0, lat1, lon1;
    tmInverse(cmUTM, easting, northing, lat0, lon0, 0);
    shiftGeo(lat0, lon0, lat1, lon1);
    return gkForward(cmGK, lat1, lon1, rechts, hoch, 1);
}

// Unprojects and projects again on slot 0, so no datum shift takes part and only the source
// ellipsoid of the loaded set matters.
int GeoConverter::gkZoneChange(int cmFrom, int cmTo, double rechts, double hoch, double& rechts2, double& hoch2) {
    double lat, lon;
    gkInverse(cmFrom, rechts, hoch, lat, lon, 0);
    return gkForward(cmTo, lat, lon, rechts2, hoch2, 0);
}

int GeoConverter::utmZoneChange(int cmFrom, int cmTo, double easting, double northing, double& easting2,
                                double& northing2) {
    double lat, lon;
    tmInverse(cmFrom, easting, northing, lat, lon, 0);
    return tmForward(cmTo, lat, lon, easting2, northing2, 0);
}

// ---------------------------------------------------------------------------
// Spherical Mercator

int GeoConverter::geoToMercator(double lat, double lon, double& y, double& x) {
    // Works on a sphere without touching the loaded set. y is the northing in degree units, the
    // inverse hyperbolic sine of the tangent: 0 at the equator and about 50.50 at latitude 45. The
    // longitude passes through as x.
    const double t = std::tan(lat / rho_);
    y = rho_ * std::log(t + std::sqrt(t * t + 1.0));
    x = lon;
    return 0;
}

int GeoConverter::mercatorToGeo(double y, double x, double& lat, double& lon) {
    // Exact inverse of the formula above; since tanh stays within -1 and 1, a finite y gives a
    // latitude within 90 degrees either way.
    lat = rho_ * std::asin(std::tanh(y / rho_));
    lon = x;
    return 0;
}

int GeoConverter::geoToMercatorMetric(double lat, double lon, double& y, double& x) {
    geoToMercator(lat, lon, y, x);
    // One factor for both axes keeps the map conformal; mercatorMetricToGeo divides by the same
    // factor before the inverse.
    y *= kMercatorMetresPerDegree;
    x *= kMercatorMetresPerDegree;
    return 0;
}

int GeoConverter::mercatorMetricToGeo(double y, double x, double& lat, double& lon) {
    return mercatorToGeo(y / kMercatorMetresPerDegree, x / kMercatorMetresPerDegree, lat, lon);
}
