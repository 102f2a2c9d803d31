// The map bundle of the demo area in the back-end's main database of the
// user configuration folder, so that the 2D view shows its outline.
#include "tools/demodata/DemoData.h"

#include "app/Product.h"
#include "app/mapservices/DunmereHelper.h"
#include "app/mapservices/LCRegistry.h"
#include "app/mapservices/LCTileBundle.h"
#include "coords/CoordManager.h"

namespace demo {

bool writeDemoBundle(const QString&, const Options&, QString* error) {
    // The folder the product's USERCONFIGRELATIVEPATH names.
    const QString folder = Product::getAppDataDir() + QStringLiteral("Lumicarta/Glidora Demo");
    std::vector<LCLatLng> outline;
    const double corners[][2] = {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}};
    for (const auto& c : corners) {
        const P2D g = CoordManager::instance()->convertSystemToGeo(kAreaWest + c[0], kAreaSouth + c[1], csGK, kGKZone);
        outline.emplace_back(g.y, g.x);
    }
    bool ok = DunmereHelper::init(folder.toStdString()) &&
              LCTileBundle::save(LCRegistry::instance().getMainDatabase(),
                                 LCTileBundle("Glidora Demo", std::move(outline)));
    DunmereHelper::shutdown();
    if (!ok && error) *error = QString::fromUtf8("Das Kartenpaket in „%1“ kann nicht geschrieben werden.").arg(folder);
    return ok;
}

}  // namespace demo
