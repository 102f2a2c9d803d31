/*
 * Holds one process-wide picture reader: setPictureFileReader replaces it, readDisplayPicture
 * calls it and gives null without a reader or a name.
 */
#include "render/RawImage.h"

namespace {

PictureFileReader& readerInstance() {
    static PictureFileReader reader = nullptr;
    return reader;
}

}  // namespace

void setPictureFileReader(PictureFileReader reader) { readerInstance() = reader; }

std::unique_ptr<RawImage> readDisplayPicture(const char* fileName) {
    PictureFileReader reader = readerInstance();
    if (!reader || !fileName) return nullptr;
    return reader(fileName);
}
