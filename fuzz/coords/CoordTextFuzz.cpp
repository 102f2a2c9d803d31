// Coordinate texts as users type or paste them: the pair of entry fields
// parsed in every display system (grid values, geographic degrees in their
// forms, UTM and MGRS); a position that parses is formatted in each
// sub-format and parsed again. Also the other coordinate texts of the
// library: tile keys, bracketed points, MGRS references.
//
// Input: the first field, a line feed, the second field.
#include "fuzz/support/Fuzz.h"

#include "coords/CoordManager.h"
#include "coords/TileKey.h"
#include "coords/UtmMgrs.h"

#include <QString>

#include <sstream>
#include <string>

namespace {

constexpr int systemCount = 8;
constexpr int subformatCount = 3;

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    const CoordManager cm;
    const P2D positions[] = {P2D(9.123456, 50.5), P2D(13.4, 52.5),    P2D(6.1, 49.6),
                             P2D(8.5, 47.3),      P2D(-70.25, -33.5), P2D(174.8, -41.3)};
    int n = 0;
    for (const P2D& p : positions) {
        for (int system = 0; system < systemCount; ++system) {
            for (int sub = 0; sub < subformatCount; ++sub) {
                QString first, second;
                cm.formatCoordinatesAs(p.x, p.y, first, second, system, sub, (n % 5) == 0);
                seeds.add("text_" + std::to_string(n++) + ".txt", (first + '\n' + second).toStdString());
            }
        }
    }
    seeds.add("tilekey.txt", tileKeyToString(0x3123012301230123LL) + "\n(3.25,-1.5)");
    char mgrs[16] = {};
    if (mgrsFromUTM(32, 'N', 512345.0, 5412345.0, 5, mgrs) == 0)
        seeds.add("mgrs.txt", std::string(mgrs) + "\n");
}

GLIDORA_FUZZ_TARGET(data, size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t cut = text.find('\n');
    const QString first = QString::fromUtf8(text.substr(0, cut));
    const QString second = cut == std::string::npos ? QString() : QString::fromUtf8(text.substr(cut + 1));

    CoordManager cm;
    for (int system = 0; system < systemCount; ++system) {
        cm.setDisplaySystem(system, 0);
        double lon = 0.0;
        double lat = 0.0;
        if (!cm.parseCoordinates(first, second, lon, lat)) continue;
        for (int sub = 0; sub < subformatCount; ++sub) {
            QString a, b;
            cm.formatCoordinatesAs(lon, lat, a, b, system, sub, false);
            double lon2 = 0.0;
            double lat2 = 0.0;
            cm.setDisplaySystem(system, sub);
            cm.parseCoordinates(a, b, lon2, lat2);
        }
    }
    int meridian = 0;
    double easting = 0.0;
    double northing = 0.0;
    cm.parseMGRS(first, second, meridian, easting, northing);

    const std::string head = text.substr(0, cut);
    tileKeyFromString(head);
    long zone = 0;
    char hemisphere = 0;
    mgrsToUTM(head.c_str(), zone, hemisphere, easting, northing);
    std::istringstream is(text);
    P2D p;
    is >> p;
}
