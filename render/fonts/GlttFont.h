#pragma once
// The GL font kit of the 2D overlays: TrueType faces drawn through FTGL as
// filled, outline, polygon or pixmap fonts at integer point sizes. Texts are
// 8-bit Latin-1 strings; each byte is its own character.
//
// A face holds the bytes of one font file; fonts made on it share them. The
// glyphs are compiled into display lists of the context group they are first
// drawn in; drawn in another group (or after that group is gone) the font
// starts afresh there. Texts must not be drawn while a display list is being
// compiled.

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class FTFont;
class QOpenGLContextGroup;

enum class GlttFontKind { Filled, Outline, Pixmap, Polygon };

// One opened font file.
class GlttFace {
public:
    // False with errorText() when the file cannot be read or is no font
    // FreeType knows. A second open replaces the first.
    bool open(const std::string& path);
    bool isOpen() const { return bytes_ != nullptr; }
    const std::string& errorText() const { return error_; }
    const std::string& path() const { return path_; }

    // The file's bytes; null while no file is open.
    const std::shared_ptr<const std::vector<unsigned char>>& bytes() const { return bytes_; }

    // Font files larger than this are refused.
    static constexpr std::size_t kMaxFileBytes = 64u << 20;

private:
    std::shared_ptr<const std::vector<unsigned char>> bytes_;
    std::string path_;
    std::string error_;
};

class GlttFont {
public:
    GlttFont(GlttFontKind kind, const GlttFace& face);
    ~GlttFont();
    GlttFont(const GlttFont&) = delete;
    GlttFont& operator=(const GlttFont&) = delete;

    GlttFontKind kind() const { return kind_; }

    // Makes the font at an integer point size (72 dpi: one point is one
    // unit of the model-view matrix, or one pixel for pixmap fonts). False
    // when the face is not open, the size is not positive or FreeType
    // fails; the font is then not usable until a later create succeeds.
    bool create(int pointSize);
    int pointSize() const { return pointSize_; }

    // Curve precision of polygon and outline fonts (kept for callers; the
    // glyph curves are flattened by the font engine's own steps).
    void setPrecision(double curvePrecision) { precision_ = curvePrecision; }
    double precision() const { return precision_; }

    // Advance width of a text, in font units of the point size.
    double width(const std::string& latin1) const;
    // Line height.
    double height() const;
    // Descender (negative below the base line).
    double descender() const;
    // Bounding box of a text drawn at the origin; all zero when unusable.
    void boundingBox(const std::string& latin1, float& x0, float& y0, float& x1, float& y1) const;
    // Draws a text at the origin of the current model-view matrix (pixmap
    // fonts at the current raster position) in the current colour.
    void render(const std::string& latin1) const;

    bool usable() const { return font_ != nullptr; }

private:
    GlttFontKind kind_;
    std::shared_ptr<const std::vector<unsigned char>> bytes_;
    bool make(int pointSize) const;
    void drop() const;

    mutable std::unique_ptr<FTFont> font_;
    // The context group whose display lists hold the glyphs drawn so far.
    mutable QPointer<QOpenGLContextGroup> group_;
    mutable bool drawn_ = false;
    int pointSize_ = 0;
    double precision_ = 0.1;
};
