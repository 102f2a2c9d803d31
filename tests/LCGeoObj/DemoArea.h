#pragma once
// Set-up shared by the geo-object test programs: the demo area's coordinate
// systems (2D and 3D model in Gauss-Krueger zone 3, both with the area's
// south-west corner as origin) and a current test product.

#include "app/Product.h"
#include "coords/CoordManager.h"
#include "tests/support/TestData.h"

#include <QString>

#include <memory>

namespace geotest {

inline constexpr double kWest = 3500000.0;
inline constexpr double kSouth = 5400000.0;

inline void useDemoArea() {
    CoordManager* cm = CoordManager::instance();
    cm->reset();
    cm->system2D = csGK;
    cm->zone2D = 3;
    cm->system3D = csGK;
    cm->zone3D = 3;
    cm->origin2D = P2D(kWest, kSouth);
    cm->origin3D = P2D(kWest, kSouth);
}

// A product read from a minimal product file written into `folder`, made
// the current product.
inline std::unique_ptr<Product> makeCurrentTestProduct(const QString& folder) {
    const QString productFile = folder + QStringLiteral("/Product.xml");
    test::writeFile(productFile.toStdString(),
                    "<Root FileFormat=\"Product-Config-File\"><VERSION_TEXT>8.0</VERSION_TEXT>"
                    "<PRODUCT>TEST</PRODUCT><HASREGIONS>False</HASREGIONS></Root>");
    auto product = std::make_unique<Product>();
    product->readProductXml(productFile, false);
    Product::setCurrent(product.get());
    return product;
}

}  // namespace geotest
