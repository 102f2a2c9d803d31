/*
 * Switches the process-wide coordinate settings to the demo area for the lifetime of one object,
 * and supplies the demo product if none is current.
 */
#include "app/Product.h"
#include "coords/CoordManager.h"
#include "tools/demodata/DemoData.h"

namespace demo {

// The settings are copied in the initialiser list, before the body overwrites them.
DemoAreaScope::DemoAreaScope(const QString& folder)
    : folder_(folder),
      previous_(Product::current()),
      savedCoords_(std::make_unique<CoordManager>(*CoordManager::instance())) {
    if (!previous_) {
        own_ = std::make_unique<Product>();
        if (own_->readProductXml(folder + QLatin1Char('/') + QLatin1String(kProductArchive), true))
            Product::setCurrent(own_.get());
        else
            own_.reset();
    }
    CoordManager* cm = CoordManager::instance();
    cm->system2D = csGK;
    cm->zone2D = kGKZone;
    cm->system3D = csGK;
    cm->zone3D = kGKZone;
    cm->origin2D = P2D(kAreaWest, kAreaSouth);
    cm->origin3D = P2D(kAreaWest, kAreaSouth);
}

DemoAreaScope::~DemoAreaScope() {
    *CoordManager::instance() = *savedCoords_;
    // Runs before own_ is destroyed, so the current product does not point to a deleted one.
    if (own_) Product::setCurrent(previous_);
}

bool DemoAreaScope::hasProduct() const { return Product::current() != nullptr; }

bool DemoAreaScope::hasProduct(QString* error) const {
    return hasProduct() || fail(error, QString::fromUtf8("Im Ordner „%1“ liegt keine lesbare Produktbeschreibung des Demo-Produkts.").arg(folder_));
}

}  // namespace demo
