// glidora-demodata [--size N] [--registry FOLDER] [--osm EXTRACT] OUTPUT-FOLDER
//
// Writes the demo product into OUTPUT-FOLDER and enters it in the registry
// (the program's LocalSettings file, or the one in FOLDER). With --osm the
// product lies around that OpenStreetMap extract (.osm, .osm.pbf) and holds
// its streets, places and addresses instead of the invented town.

#include "UtilsLib/LocalSettings.h"
#include "tools/demodata/DemoData.h"

#include <malloc.h>

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    // One heap for all threads: the OSM reader's threads would each keep
    // an arena of blocks they freed (a region's build: 460 MB instead of 330).
    mallopt(M_ARENA_MAX, 1);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Glidora"));
    QCoreApplication::setApplicationName(QStringLiteral("Glidora"));

    demo::Options options;
    options.slideShow = true;  // the ribbon's "Diashow" has a line to play
    QString folder;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--size") && i + 1 < args.size()) {
            bool ok = false;
            options.size = args[++i].toInt(&ok);
            if (!ok || options.size < 16 || options.size > 65536) {
                std::fprintf(stderr, "--size takes a number from 16 to 65536\n");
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
        std::fprintf(stderr, "usage: glidora-demodata [--size N] [--registry FOLDER] [--osm EXTRACT] OUTPUT-FOLDER\n");
        return 2;
    }
    QString error;
    if (!demo::generateDemoData(QDir(folder).absolutePath(), options, &error)) {
        std::fprintf(stderr, "glidora-demodata: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    // The cloud account talks to tools/demo-tour-service.py, which `make run`
    // starts beside the program with a CA of its own in "tour-service" next
    // to the demo folder; only that host trusts the CA.
    LocalSettings::setValue(QStringLiteral("Web/CloudServer"), QStringLiteral("https://127.0.0.1:45480"));
    LocalSettings::setValue(
        QStringLiteral("Web/CloudCaFile"),
        QDir::cleanPath(QDir(folder).absoluteFilePath(QStringLiteral("../tour-service/ca.pem"))));
    return 0;
}
