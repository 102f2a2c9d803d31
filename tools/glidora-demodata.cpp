// glidora-demodata [--size N] [--registry FOLDER] [--osm EXTRACT] OUTPUT-FOLDER
//
// Writes the demo product into OUTPUT-FOLDER and enters it in the registry
// (the program's LocalSettings file, or the one in FOLDER). With --osm the
// product lies around that OpenStreetMap extract (.osm, .osm.pbf) and holds
// its streets, places and addresses instead of the invented town.
//
// The registry entries are written last, once the product is whole. A
// product around an extract is built in a folder beside OUTPUT-FOLDER and
// its files take their places there only when all are whole (files of
// others in OUTPUT-FOLDER stay): a build that fails, is refused or is
// stopped by a signal leaves no file of its own, and a product that was in
// OUTPUT-FOLDER stays as it was with its registry entry.

#include "UtilsLib/LocalSettings.h"
#include "tools/demodata/DemoData.h"
#include "tools/featuredb/ProductStaging.h"

#include <malloc.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

void say(const QString& text) {
    std::fprintf(stderr, "glidora-demodata: %s\n", text.toLocal8Bit().constData());
}

// The product around an extract, built beside the folder and moved there.
int buildExtractProduct(const QString& folder, demo::Options options) {
    const featuredb::StagingFolder staging(QFileInfo(folder).absolutePath(), QFileInfo(folder).fileName());
    QString error;
    if (!staging.isValid(&error)) {
        say(error);
        return 1;
    }
    options.installFolder = folder;
    options.deferRegistry = true;
    if (!demo::generateDemoData(staging.path(), options, &error)) {
        // Messages name the files where they will lie.
        say(QString::fromUtf8(
                "Aus „%1“ entsteht kein Produkt; „%2“ und sein Eintrag bleiben, wie sie waren. %3")
                .arg(options.osmExtract, folder, error.replace(staging.path(), folder)));
        return 1;
    }
    const featuredb::SignalsHeldBack held;
    // The product list, which leads the program to the rest, comes last.
    if (!featuredb::installFolder(staging.path(), folder, QLatin1String(demo::kProductList), &error)) {
        say(error);
        return 1;
    }
    demo::registerProduct(folder, options);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // One heap for all threads: the OSM reader's threads would each keep
    // an arena of blocks they freed (a region's build: 460 MB instead of 330).
    mallopt(M_ARENA_MAX, 1);
    demo::Options options;
    options.slideShow = true;  // the ribbon's "Diashow" has a line to play
    QString folder;
    // The arguments are read before the build's process starts (Qt only
    // there).
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QFile::decodeName(argv[i]);
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--size") && i + 1 < args.size()) {
            bool ok = false;
            options.size = args[++i].toInt(&ok);
            if (!ok || options.size < 16 || options.size > 65536) {
                say(QString::fromUtf8("--size nimmt eine Zahl von 16 bis 65536, nicht „%1“.").arg(args[i]));
                return 2;
            }
        } else if (args[i] == QLatin1String("--registry") && i + 1 < args.size()) {
            options.registryFolder = args[++i];
        } else if (args[i] == QLatin1String("--osm") && i + 1 < args.size()) {
            options.osmExtract = QDir(args[++i]).absolutePath();
        } else if (folder.isEmpty() && !args[i].startsWith(QLatin1String("--"))) {
            folder = args[i];
        } else {
            folder.clear();
            break;
        }
    }
    if (folder.isEmpty()) {
        std::fprintf(
            stderr, "Aufruf: glidora-demodata [--size N] [--registry ORDNER] [--osm AUSZUG] AUSGABEORDNER\n");
        return 2;
    }
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    return featuredb::runInterruptible("glidora-demodata", {QFileInfo(folder).absolutePath()}, [&] {
        QCoreApplication app(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Glidora"));
        QCoreApplication::setApplicationName(QStringLiteral("Glidora"));
        if (!options.osmExtract.isEmpty()) {
            if (const int code = buildExtractProduct(folder, options)) return code;
        } else {
            // The invented town is written in place (its projects and the
            // user's recent list name their files there); its registry
            // entries come once all of it is written.
            options.deferRegistry = true;
            QString error;
            if (!demo::generateDemoData(folder, options, &error)) {
                say(error);
                return 1;
            }
            demo::registerProduct(folder, options);
        }
        // The cloud account talks to tools/demo-tour-service.py, which `make
        // run` starts beside the program with a CA of its own in
        // "tour-service" next to the demo folder; only that host trusts the CA.
        LocalSettings::setValue(QStringLiteral("Web/CloudServer"), QStringLiteral("https://127.0.0.1:45480"));
        LocalSettings::setValue(
            QStringLiteral("Web/CloudCaFile"),
            QDir::cleanPath(QDir(folder).absoluteFilePath(QStringLiteral("../tour-service/ca.pem"))));
        return 0;
    });
}
