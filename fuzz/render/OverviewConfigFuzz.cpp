// Overview configuration files of the views' overview insets: read as a
// product switch reads them, then the shown part of each layer chosen for a
// visible area and a camera, and window points mapped both ways.
#include "fuzz/support/Fuzz.h"

#include "render/gadgets/OverviewMap.h"

#include <QString>

namespace {

// Two nested layers whose level ranges meet at 0.2. The camera position used below,
// 3505000/5405000, is the exact centre of the LAYER_0 box, (3495000 + 3515000) / 2 by (5400000 +
// 5410000) / 2, and also lies inside the LAYER_1 box.
const char kCentre[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
    "<Root FileFormat=\"Overview-Config-File\">\n"
    " <COORDSYSTEM>csGK</COORDSYSTEM>\n <ZONE>3</ZONE>\n"
    " <BACKGROUNDCOLOR Red=\"0.25\" Green=\"0.5\" Blue=\"0.75\"/>\n"
    " <TEXSCALEMINLIMIT>0.05</TEXSCALEMINLIMIT>\n <TEXSCALEMAXLIMIT>1.0</TEXSCALEMAXLIMIT>\n"
    " <BORDERFACTOR>0.5</BORDERFACTOR>\n"
    " <MINIMIZEBUTTONPOSITION X=\"-2\" Y=\"-2\"/>\n <MINIMIZEDBUTTONPOSITION X=\"2\" Y=\"2\"/>\n"
    " <MINIMIZEBUTTONSIZE X=\"12\" Y=\"12\"/>\n"
    " <WINDOWPOSITION X=\"-10\" Y=\"10\"/>\n <WINDOWSIZE X=\"200\" Y=\"100\"/>\n"
    " <LAYERS>2</LAYERS>\n"
    " <LAYER_0>\n  <TEXTURENAME>overview.png</TEXTURENAME>\n"
    "  <GEOMETRYBBOX2D><MIN X=\"3495000\" Y=\"5400000\"/><MAX X=\"3515000\" "
    "Y=\"5410000\"/></GEOMETRYBBOX2D>\n"
    "  <MAXLEVEL>0.2</MAXLEVEL>\n  <MINLEVEL>0</MINLEVEL>\n  <ALIGNMENT>Float</ALIGNMENT>\n </LAYER_0>\n"
    " <LAYER_1>\n  <TEXTURENAME>coarse.png</TEXTURENAME>\n"
    "  <GEOMETRYBBOX2D><MIN X=\"3400000\" Y=\"5300000\"/><MAX X=\"3600000\" "
    "Y=\"5500000\"/></GEOMETRYBBOX2D>\n"
    "  <MAXLEVEL>1</MAXLEVEL>\n  <MINLEVEL>0.2</MINLEVEL>\n </LAYER_1>\n"
    "</Root>\n";

// Announces three layers but describes only the first, and that one without a texture name, box or
// levels, so the reader starts from a file in which the count and the content disagree.
const char kEmpty[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
    "<Root FileFormat=\"Overview-Config-File\"><LAYERS>3</LAYERS>"
    "<LAYER_0><ALIGNMENT>Center</ALIGNMENT></LAYER_0></Root>\n";

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    seeds.add("float.xml", kCentre);
    seeds.add("short.xml", kEmpty);
}

GLIDORA_FUZZ_TARGET(data, size) {
    // readConfig takes a folder and a file name, so the input goes under a fixed name into the
    // scratch folder.
    fuzz::writeInput("input.xml", data, size);
    OverviewMap map;
    // Both modes use the same map, so the second pass reads the configuration into an object
    // already filled by the first. A refusal in the first pass ends the run.
    for (int mode : {0, 1}) {
        map.mode = mode;
        if (!map.readConfig(QString::fromStdString(fuzz::scratchDir()), QStringLiteral("input.xml"))) return;
        map.setWindowSize(800, 600);
        map.slotClippingArea(BBox2D(P2D(3500000, 5401000), P2D(3503000, 5403000)));
        map.slotCameraChanged(
            Camera(P3D(3505000, 5405000, 900), P3D(3505500, 5405500, 800), V3D(0, 0, 1), 30, 30, 640, 480));
        // Makes every layer index current in turn before the view is updated. With no layers
        // nothing is mapped.
        for (int layer = 0; layer < map.layers.size(); ++layer) {
            map.currentLayer = layer;
            map.updateView();
            const P2D w = map.toWindow(3505000, 5405000);
            // The window point just computed is mapped back and on to 2D. The results are not
            // compared; the calls only have to get through with whatever numbers the file gave.
            const P2D o = map.windowToOverview(w.x, w.y);
            map.overviewTo2D(o);
        }
    }
}
