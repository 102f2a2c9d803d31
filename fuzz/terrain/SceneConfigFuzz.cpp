// Scene files of the 3D data sets (".cfg"): read as the 3D view reads them
// when a data set opens. The seeds are the demo terrain's scene.
#include "fuzz/support/Fuzz.h"
#include "fuzz/terrain/SmallDemoTerrain.h"

#include "terrain/config/CfgFileResource.h"

#include <stdexcept>

GLIDORA_FUZZ_SEEDS(seeds) {
    const std::string folder = seeds.scratch("scene-demo") + "/";
    const DemoTerrainNames names = writeSmallDemoTerrain(folder);
    seeds.addFile("scene.cfg", folder + names.scene);
    seeds.add("materials.cfg",
              "PARAMMRMODEL terrain.qthf\nCAMERAS cameras.txt\nSPHEREPOS 1.5 2.5\nFIXED_EPS 0.25\n"
              "MATERIALNAME Fels\nTEXTUREMODE modulate\nDETAILPIC fels.png 2.5\nAMBIENT 0.1 0.2 0.3 0.4\n"
              "DIFFUSE 1 0.5 0.25 1\nSHININESS 12\nMIPMAPPING_FOR_THIS_TEXTURE 1\nTEXTUREPIC karte\\a.qtf\n"
              "ENDMATERIAL\n");
}

GLIDORA_FUZZ_TARGET(data, size) {
    CCfgFileResource scene;
    scene.openByName(fuzz::writeInput("input.cfg", data, size));
    (void)scene.toString();
    scene.release();
}
