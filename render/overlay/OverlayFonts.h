#pragma once
// The fonts of a 2D overlay (coordinate grid, scale bar): one TrueType face
// with a filled and an outline font, and a pixmap font when the overlay
// needs the line height. Texts below 12 points are drawn with the outline
// font, larger ones filled. A font file that cannot be found or opened, or a
// font that cannot be made, is reported once on standard error and makes
// the set unusable for good: the overlay then draws nothing.

#include <memory>
#include <string>

#include "render/fonts/GlttFont.h"

class OverlayFonts {
public:
    // fontFile: a file to use instead of the system's Arial (Liberation Sans
    // through fontconfig); empty for that one.
    explicit OverlayFonts(bool withPixmap, const std::string& fontFile = {});

    // Makes the fonts at the point size unless they exist at that size.
    // False (and unusable from then on) when a font cannot be made.
    bool ensureSize(int pointSize);
    bool usable() const { return usable_; }
    bool created() const { return created_; }
    int pointSize() const { return size_; }

    // Filled below 12 points? The outline font draws small texts.
    const GlttFont& textFont() const { return size_ < 12 ? *outline_ : *filled_; }
    const GlttFont& filled() const { return *filled_; }
    const GlttFont& outline() const { return *outline_; }
    // Line height of the pixmap font (0 without one).
    double lineHeight() const { return pixmap_ ? pixmap_->height() : 0.0; }

private:
    GlttFace face_;
    std::unique_ptr<GlttFont> pixmap_;
    std::unique_ptr<GlttFont> filled_;
    std::unique_ptr<GlttFont> outline_;
    bool usable_ = true;
    bool created_ = false;
    int size_ = 0;
};

// Latin-1 text for the font kit (characters beyond Latin-1 become '?').
std::string toFontText(const class QString& text);
