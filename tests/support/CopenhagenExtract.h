#pragma once
// The OpenStreetMap extract of central Copenhagen the peer tests run on
// (Data (c) OpenStreetMap contributors, ODbL 1.0): in the folder that
// GLIDORA_OSM_DATA names, else in the build's GLIDORA_OSM_DATA_DIR
// (../shared/data/osm beside the repository). The tests skip themselves
// where it is missing.

#include <QString>

#include <cstdlib>

namespace test {

inline QString copenhagenExtract() {
    const char* folder = std::getenv("GLIDORA_OSM_DATA");
    return QString::fromLocal8Bit(folder && *folder ? folder : GLIDORA_OSM_DATA_DIR) +
           QStringLiteral("/copenhagen.osm.pbf");
}

}  // namespace test
