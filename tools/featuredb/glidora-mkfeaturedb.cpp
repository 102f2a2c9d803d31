// glidora-mkfeaturedb OSM-FILE PRODUCT-FOLDER
//
// Builds the vector features of a product from an OpenStreetMap XML file:
// features/features.cfg, Features/FeatureData.dbc, Features/designs.cfg and
// the icons, in the product's grid.

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

#include "tools/featuredb/FeatureDbBuilder.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: glidora-mkfeaturedb OSM-FILE PRODUCT-FOLDER\n");
        return 2;
    }
    featuredb::BuildOptions options;
    if (!featuredb::productGrid(args[2], options.coordSystem, options.zone)) {
        std::fprintf(stderr, "glidora-mkfeaturedb: no product description in %s\n", args[2].toLocal8Bit().constData());
        return 1;
    }
    featuredb::OsmData data;
    QString error;
    if (!featuredb::readOsmFile(args[1], data, &error) || !featuredb::buildFeatures(data, args[2], options, &error)) {
        std::fprintf(stderr, "glidora-mkfeaturedb: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
