/*
 * Loads one font face and makes the overlay's fonts from it, at a size chosen later through
 * ensureSize. The font pointers stay null when the constructor fails, so the font getters may be
 * used only after ensureSize has returned true.
 */
#include "render/overlay/OverlayFonts.h"

#include <QString>

#include <cstdio>

#include "render/fonts/FontLocator.h"

OverlayFonts::OverlayFonts(bool withPixmap, const std::string& fontFile) {
    const std::string path = fontFile.empty() ? locateFontFile("Arial") : fontFile;
    if (path.empty()) {
        std::fputs("Unable find windows directory!\n", stderr);
        usable_ = false;
        return;
    }
    if (!face_.open(path)) {
        std::fputs("Unable to open arial.ttf file (Windows font) !\n", stderr);
        usable_ = false;
        return;
    }
    if (withPixmap) pixmap_ = std::make_unique<GlttFont>(GlttFontKind::Pixmap, face_);
    filled_ = std::make_unique<GlttFont>(GlttFontKind::Filled, face_);
    outline_ = std::make_unique<GlttFont>(GlttFontKind::Outline, face_);
}

// Cheap to call on every frame: work is done only when the size changes. After a failure the first
// test returns at once, which keeps the message from repeating.
bool OverlayFonts::ensureSize(int pointSize) {
    if (!usable_) return false;
    if (created_ && pointSize == size_) return true;
    if ((pixmap_ && !pixmap_->create(pointSize)) || !filled_->create(pointSize) ||
        !outline_->create(pointSize)) {
        std::fputs("Unable to create font!\n", stderr);
        usable_ = false;
        created_ = false;
        return false;
    }
    size_ = pointSize;
    created_ = true;
    return true;
}

std::string toFontText(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    // One byte per UTF-16 unit: U+00E4 becomes byte 0xE4, U+20AC becomes '?', and a character
    // stored as a surrogate pair gives two '?'.
    for (QChar c : text) out.push_back(c.unicode() < 256 ? static_cast<char>(c.unicode()) : '?');
    return out;
}
