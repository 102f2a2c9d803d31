// Camera list files (start views, key frames of camera paths): read, every
// camera recomputed as the display does, and the list written back and read
// again, which must give as many cameras.
#include "fuzz/support/Fuzz.h"

#include "render/Camera.h"

namespace {

PointerArray sampleCameras() {
    PointerArray cameras;
    auto* first = new Camera(P3D(3505000, 5405000, 900), P3D(3505500, 5405500, 800), V3D(0, 0, 1), 30, 30, 640, 480);
    first->setClip(10, 20000);
    auto* second = new Camera(P3D(3506000, 5404000, 1200), P3D(3505000, 5405000, 700), V3D(0, 0, 1), 40, 30, 640, 480);
    second->velocity = 2.5f;
    second->Tension = 0.5f;
    second->Bias = -0.25f;
    second->orientationInterpolationProperty = 0;
    cameras.append(first);
    cameras.append(second);
    return cameras;
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    PointerArray cameras = sampleCameras();
    const std::string two = seeds.scratch("two.cam");
    writeCameraList(cameras, two.c_str());
    seeds.addFile("two.cam", two);
    PointerArray one;
    one.append(cameras.get(0));
    const std::string single = seeds.scratch("one.cam");
    writeCameraList(one, single.c_str());
    seeds.addFile("one.cam", single);
    deleteCameraList(cameras);
}

GLIDORA_FUZZ_TARGET(data, size) {
    PointerArray cameras = readCameraList(fuzz::writeInput("input.cam", data, size).c_str());
    for (int i = 0; i < cameras.count; ++i) {
        auto* camera = static_cast<Camera*>(cameras.get(i));
        if (!camera) __builtin_trap();  // the list holds cameras only
        camera->update();
    }
    if (cameras.count > 0) {
        const std::string out = fuzz::scratchDir() + "/output.cam";
        if (writeCameraList(cameras, out.c_str())) {
            PointerArray again = readCameraList(out.c_str());
            if (again.count != cameras.count) __builtin_trap();  // written cameras read back
            deleteCameraList(again);
        }
    }
    deleteCameraList(cameras);
}
