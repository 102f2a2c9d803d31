// Texture pyramid descriptions (".mpf"): read by the segmented and the
// hierarchical texture readers, by the file manager's description resource
// and by the 2D map's hierarchical pyramid, as a data set switch reads them.
// A description that reads is written back and must read again.
#include "fuzz/support/Fuzz.h"
#include "fuzz/terrain/SmallDemoTerrain.h"

#include "terrain/pyramid/MpfDescription.h"
#include "terrain/pyramid/MpfFileResource.h"
#include "terrain/texture/HierTexData.h"

#include <stdexcept>

GLIDORA_FUZZ_SEEDS(seeds) {
    const std::string folder = seeds.scratch("mpf-demo") + "/";
    const DemoTerrainNames names = writeSmallDemoTerrain(folder);
    seeds.addFile("demo.mpf", folder + names.pyramid);

    ConverterDescription d;
    d.baseName = "karte";
    d.password = "geheim";
    d.encipher = true;
    d.resolution[0] = 4096;
    d.resolution[1] = 2048;
    d.size[0] = 4000;
    d.size[1] = 2000;
    d.stretched = true;
    d.parts[0] = 8;
    d.parts[1] = 4;
    d.maxLevel = 4;
    d.fileFormat = 1;
    d.withBoxes = true;
    const std::string converted = seeds.scratch("converted.mpf");
    if (!writeConverterDescription(d, converted)) throw std::runtime_error("cannot write " + converted);
    seeds.addFile("converted.mpf", converted);

    MpfHeader h;
    if (!readMpfHeader(folder + names.pyramid, "", false, h)) throw std::runtime_error("demo pyramid unreadable");
    const std::string rewritten = seeds.scratch("rewritten.mpf");
    if (!writeMpf(h, rewritten)) throw std::runtime_error("cannot write " + rewritten);
    seeds.addFile("rewritten.mpf", rewritten);
    seeds.add("hierarchy.mpf",
              "[BASENAME]\nm\n[RESOLUTION]\n64 64\n[SIZE]\n58 64\n[PARTS]\n2 2\n[MAXLEVEL]\n1\n"
              "[MAXHLEVELS]\n1\n[HLEVELS]\n2 2 1 1 3\n[BBOXES]\n(0,0,0) (100,100,0)\n(0,0,0) (1,1,0)\n"
              "(0,0,0) (1,1,0)\n(0,0,0) (1,1,0)\n");
}

GLIDORA_FUZZ_TARGET(data, size) {
    const std::string path = fuzz::writeInput("input.mpf", data, size);
    for (bool hierarchical : {false, true}) {
        MpfHeader h;
        if (!readMpfHeader(path, fuzz::scratchDir() + "/", hierarchical, h)) continue;
        const std::string out = fuzz::scratchDir() + "/output.mpf";
        if (writeMpf(h, out)) {
            MpfHeader again;
            if (!readMpfHeader(out, "", hierarchical, again)) __builtin_trap();  // our own file reads back
        }
    }
    CMpfFileResource resource;
    if (resource.openByName(path)) resource.checkMpf();
    resource.release();

    OGCHMap2DTexData pyramid;
    pyramid.threaded = false;
    pyramid.readMpf(path);
}
