// glidora-mkfeaturedb [--places N] OSM-FILE PRODUCT-FOLDER
//
// Builds the vector features of a product from an OpenStreetMap XML file:
// features/features.cfg, Features/FeatureData.dbc, Features/FeatureData2.dbc
// (the place search), Features/designs.cfg and the icons, in the product's
// grid. --places N adds N places and N streets of distinct made-up names to
// the place search (a scale-up for measurements).

#include <malloc.h>

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

#include "tools/featuredb/FeatureDbBuilder.h"

int main(int argc, char** argv) {
    // One heap for all threads: the OSM reader's threads would each keep
    // an arena of blocks they freed (a region's build: 460 MB instead of 330).
    mallopt(M_ARENA_MAX, 1);
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    featuredb::BuildOptions options;
    if (args.size() == 5 && args[1] == QLatin1String("--places")) {
        bool ok = false;
        options.extraPlaces = args[2].toInt(&ok);
        if (!ok || options.extraPlaces < 0 || options.extraPlaces > 10000000) {
            std::fprintf(stderr, "glidora-mkfeaturedb: --places takes a count from 0 to 10000000\n");
            return 2;
        }
        options.madeUpNames = true;
        args.remove(1, 2);
    }
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: glidora-mkfeaturedb [--places N] OSM-FILE PRODUCT-FOLDER\n");
        return 2;
    }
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
