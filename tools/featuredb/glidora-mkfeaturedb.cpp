// glidora-mkfeaturedb [--places N] OSM-FILE PRODUCT-FOLDER
//
// Builds the vector features of a product from an OpenStreetMap XML file:
// features/features.cfg, Features/FeatureData.dbc, Features/FeatureData2.dbc
// (the place search), Features/designs.cfg and the icons, in the product's
// grid. --places N adds N places and N streets of distinct made-up names to
// the place search (a scale-up for measurements).
//
// The files are built beside their places and replace the product's only
// when all are whole: a build that fails, is refused or is stopped by a
// signal leaves the product as it was and no file of its own.

#include <malloc.h>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <utility>

#include "tools/featuredb/FeatureDbBuilder.h"
#include "tools/featuredb/ProductStaging.h"

namespace {

void say(const QString& text) {
    std::fprintf(stderr, "glidora-mkfeaturedb: %s\n", text.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
    // One heap for all threads: the OSM reader's threads would each keep
    // an arena of blocks they freed (a region's build: 460 MB instead of 330).
    mallopt(M_ARENA_MAX, 1);
    // The arguments are read before the build's process starts (Qt only
    // there).
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QFile::decodeName(argv[i]);
    featuredb::BuildOptions options;
    if (args.size() == 5 && args[1] == QLatin1String("--places")) {
        bool ok = false;
        options.extraPlaces = args[2].toInt(&ok);
        if (!ok || options.extraPlaces < 0 || options.extraPlaces > 10000000) {
            say(QString::fromUtf8("--places nimmt eine Anzahl von 0 bis 10000000, nicht „%1“.").arg(args[2]));
            return 2;
        }
        options.madeUpNames = true;
        args.remove(1, 2);
    }
    if (args.size() != 3) {
        std::fprintf(stderr, "Aufruf: glidora-mkfeaturedb [--places N] OSM-DATEI PRODUKTORDNER\n");
        return 2;
    }
    const QString osm = args[1], product = args[2];
    return featuredb::runInterruptible("glidora-mkfeaturedb", {product}, [&] {
        QCoreApplication app(argc, argv);
        if (!featuredb::productGrid(product, options.coordSystem, options.zone)) {
            say(QString::fromUtf8(
                    "Im Ordner „%1“ liegt keine lesbare Produktbeschreibung (Product.xml.blob).")
                    .arg(product));
            return 1;
        }
        featuredb::OsmData data;
        QString error;
        if (!featuredb::readOsmFile(osm, data, &error)) {
            say(error);
            return 1;
        }
        if (!featuredb::buildFeatures(std::move(data), product, options, &error)) {
            say(QString::fromUtf8("Aus „%1“ entsteht kein Produkt; „%2“ bleibt, wie es war. %3")
                    .arg(osm, product, error));
            return 1;
        }
        return 0;
    });
}
