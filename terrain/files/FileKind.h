#pragma once
// File kinds of the terrain engine, by the text after the last '.' of a name
// compared without regard to case; 0 for no or an unknown extension.

#include <string>

enum FileKind {
    kKindNone = 0,
    kKindEpf = 1,
    kKindEpc = 2,
    kKindBmp = 3,
    kKindPng = 4,
    kKindMpf = 5,
    kKindTiff = 6,
    kKindJpg = 7,
    kKindJp2 = 8,
    kKindCfg = 9,
    kKindEcw = 10,
    kKindPne = 11,
    kKindBlobPne = 12,
    kKindQtf = 13,
    kKindQthf = 14,
    kKindCmr = 15,
    kKindCwm = 16,
    kKindMapTileService = 17,
    kKindQthi = 18,
    kKindMap = 19,
    kKindCmp = 20,
};

int fileKindOf(const std::string& name);
bool isImageKind(int kind);
bool isHeightfieldKind(int kind);
