/*
 * Hands the 2D view the polygons of the stored tile bundles as latitude/longitude lists, asking
 * for the bundles again at each call and keeping nothing in between.
 */
#include "tiles/BundleOutlines.h"

#include "UtilsLib/SQLiteConnection.h"
#include "app/mapservices/LCRegistry.h"
#include "app/mapservices/LCTileBundle.h"

bool TileBundleOutlineSource::hasMainDatabase() const {
    SQLiteConnection* db = LCRegistry::instance().getMainDatabase();
    return db && db->isOpen();
}

std::vector<std::vector<BundleOutlinePoint>> TileBundleOutlineSource::bundleOutlines() const {
    std::vector<std::vector<BundleOutlinePoint>> out;
    for (const LCTileBundle& bundle : LCTileBundle::loadAll(LCRegistry::instance().getMainDatabase())) {
        // Bundles without a polygon give no entry, so positions in the result need not match those
        // of the bundles.
        if (bundle.getPolygon().empty()) continue;
        std::vector<BundleOutlinePoint> outline;
        outline.reserve(bundle.getPolygon().size());
        for (const LCLatLng& p : bundle.getPolygon()) outline.push_back({p.getLat(), p.getLng()});
        out.push_back(std::move(outline));
    }
    return out;
}

void installBundleOutlineSource() {
    static TileBundleOutlineSource source;
    // The static object outlives this call, so the pointer handed over stays valid.
    setBundleOutlineSource(&source);
}
