/*
 * Maps a file name to a kind number by its extension and sorts those numbers into images and
 * heightfields.
 */
#include "terrain/files/FileKind.h"

#include <strings.h>

int fileKindOf(const std::string& name) {
    // Only the last dot counts: "a.tar.PNG" gives "PNG" and so kKindPng, while a name ending in a
    // dot gives an empty extension and kKindNone.
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return kKindNone;
    const char* ext = name.c_str() + dot + 1;
    static const struct {
        const char* ext;
        int kind;
    } kinds[] = {
        {"epf", kKindEpf},   {"epc", kKindEpc},   {"bmp", kKindBmp},         {"png", kKindPng},
        {"mpf", kKindMpf},   {"tif", kKindTiff},  {"tiff", kKindTiff},       {"jpg", kKindJpg},
        {"jpc", kKindJp2},   {"jp2", kKindJp2},   {"cfg", kKindCfg},         {"ecw", kKindEcw},
        {"pne", kKindPne},   {"blobpne", kKindBlobPne}, {"qtf", kKindQtf},   {"qthf", kKindQthf},
        {"cmr", kKindCmr},   {"cwm", kKindCwm},   {"maptileservice", kKindMapTileService},
        {"qthi", kKindQthi}, {"map", kKindMap},   {"cmp", kKindCmp},
    };
    for (const auto& k : kinds)
        if (strcasecmp(ext, k.ext) == 0) return k.kind;
    return kKindNone;
}

bool isImageKind(int kind) {
    // The ranges rest on the enum's values and leave out 0, 5 (mpf), 9 (cfg), 14 (qthf) and 18
    // (qthi), so renumbering FileKind changes the answer.
    return (kind >= 1 && kind <= 4) || (kind >= 6 && kind <= 8) || (kind >= 10 && kind <= 13) ||
           (kind >= 15 && kind <= 17) || kind == 19 || kind == 20;
}

bool isHeightfieldKind(int kind) { return kind == kKindQthf || kind == kKindQthi; }
