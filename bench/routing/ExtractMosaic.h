#pragma once
// A region of real streets made from one extract: copies of it tiled
// columns x rows, each shifted by its own offset (a whole step of the
// extract's size plus a seeded jitter), its node, way and relation ids
// numbered from 1 in their order (those it holds and those it refers to)
// and offset by the copy's number times their count (the ids stay 32-bit,
// as planetsplitter takes them), and every two neighbouring
// copies joined by connecting roads between street nodes near their facing
// edges. Written as an OSM PBF file, nodes, ways and relations each in id
// order, as the published extracts are.

#include <cstdint>
#include <string>

namespace bench {

struct MosaicFigures {
    std::size_t nodes = 0, ways = 0, relations = 0, connectingRoads = 0;
};

struct MosaicOptions {
    int columns = 4, rows = 4;
    unsigned seed = 112;
    int roadsPerNeighbour = 3;
};

// False with a message when the extract cannot be read or the file written.
bool writeExtractMosaic(const std::string& extract, const std::string& out, const MosaicOptions& options,
                        MosaicFigures& figures, std::string* error);

}  // namespace bench
