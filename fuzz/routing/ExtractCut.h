#pragma once
// A seed of the road graph target from real data: the feature database of a
// small cut of the OpenStreetMap extract beside the repository (central
// Copenhagen, Data (c) OpenStreetMap contributors, ODbL 1.0), built by the
// feature database builder and reduced like the demo town's. Only the seed
// generator builds it; without the extract there is no such seed.

#include <string>

#ifdef GLIDORA_FUZZ_SEED_PROGRAM
#include <QDir>
#include <QFile>

#include <QString>
#include <cmath>

#include "fuzz/features/DemoTown.h"
#include "fuzz/support/Fuzz.h"
#include "tools/featuredb/FeatureDbBuilder.h"
#endif

namespace extractcut {

#ifdef GLIDORA_FUZZ_SEED_PROGRAM

// The cut: about 400 m around the extract's centre.
inline bool reducedDatabase(const std::string& path, int rowsPerTable) {
    const QString extract = QStringLiteral(GLIDORA_OSM_DATA_DIR "/copenhagen.osm.pbf");
    if (!QFile::exists(extract)) return false;
    featuredb::OsmData all;
    if (!featuredb::readOsmFile(extract, all, nullptr)) return false;
    double west = 0, south = 0, east = 0, north = 0;
    if (!featuredb::geoBounds(all, west, south, east, north)) return false;
    const double lon = (west + east) / 2, lat = (south + north) / 2;
    featuredb::OsmData cut;
    for (const auto& [id, n] : all.nodes)
        if (std::fabs(n.lon - lon) < 0.003 && std::fabs(n.lat - lat) < 0.002) {
            if (const std::optional<featuredb::OsmNode> tagged = all.nodes.taggedNode(id))
                cut.nodes.add(*tagged);
            else
                cut.nodes.add(id, n.lon, n.lat);
        }
    for (const featuredb::OsmWay& w : all.ways)
        for (std::int64_t ref : w.nodes)
            if (cut.nodes.count(ref)) {
                cut.ways.push_back(w);
                break;
            }
    featuredb::BuildOptions options;
    const QString folder = QString::fromStdString(fuzz::scratchDir()) + QStringLiteral("/extractcut");
    QDir().mkpath(folder + QStringLiteral("/Features"));
    if (!featuredb::gridForData(cut, options.coordSystem, options.zone, nullptr) ||
        !featuredb::buildFeatures(cut, folder, options, nullptr))
        return false;
    return demotown::reducedCopy(folder + QStringLiteral("/Features/FeatureData.dbc"), path, rowsPerTable);
}

#else

inline bool reducedDatabase(const std::string&, int) { return false; }

#endif

}  // namespace extractcut
