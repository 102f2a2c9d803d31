/*
 * Turns a preset code into render settings by searching a fixed table and copying the matching
 * row. The constructor goes through setPreset too, after the member defaults are set.
 */
#include "render/RenderMode.h"

namespace {

struct Preset {
    int code;
    bool smooth;
    bool textured;
    int option;
    int faceMode;
    int colourMode;
};

constexpr Preset kPresets[] = {
    {0, false, false, 1, 1, 0},   {1, false, false, 1, 1, 4},  {2, false, false, 1, 1, 3},
    {3, false, false, 0, 1, 2},   {10, false, false, 1, 2, 1}, {11, true, false, 1, 2, 1},
    {12, true, true, 1, 2, 1},    {13, true, false, 1, 2, 3},  {20, true, false, 1, 2, 4},
    {21, true, true, 1, 2, 4},    {22, true, false, 1, 2, 5},  {23, true, true, 1, 2, 5},
    {100, false, false, 1, 2, 0},
};

}  // namespace

RenderMode::RenderMode(int presetCode) { setPreset(presetCode); }

void RenderMode::setPreset(int presetCode) {
    if (presetCode == -1) {
        // The other settings keep their values; applying a table preset later sets active again.
        active = false;
    } else {
        for (const Preset& p : kPresets) {
            if (p.code != presetCode) continue;
            active = true;
            smooth = p.smooth;
            textured = p.textured;
            option = p.option;
            faceMode = p.faceMode;
            colourMode = p.colourMode;
            break;
        }
    }
    // Stored even when no row matched: code 7 leaves active and all the settings as they were, yet
    // reads back as 7.
    code = presetCode;
}
