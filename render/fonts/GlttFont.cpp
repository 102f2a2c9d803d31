/*
 * Loads a font file into memory, checks it with FreeType and lets FTGL measure and draw Latin-1
 * text from those bytes. GlttFace::open publishes the bytes only after its checks have passed, and
 * fonts keep a shared reference to them. create has to succeed before measuring or drawing; until
 * then sizes are zero and render does nothing. When the current context group changes, render
 * rebuilds a drawn font through make, which is why the font state is mutable.
 */
#include "render/fonts/GlttFont.h"

#include <FTGL/ftgl.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <QOpenGLContext>

#include <fstream>

namespace {

// Latin-1 bytes are the first 256 Unicode code points.
std::wstring widen(const std::string& latin1) {
    std::wstring text;
    text.reserve(latin1.size());
    // Reading the bytes as unsigned keeps 0xE9 at 233; a signed char would give a negative code.
    for (unsigned char c : latin1) text.push_back(static_cast<wchar_t>(c));
    return text;
}

// Whether FreeType reads the bytes as a face.
bool isFace(const std::vector<unsigned char>& bytes) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    FT_Face face = nullptr;
    const bool ok =
        FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) == 0;
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}

}  // namespace

bool GlttFace::open(const std::string& path) {
    // Dropping the old bytes first means a failed open leaves the face closed; fonts made earlier
    // keep their own reference.
    bytes_.reset();
    path_ = path;
    error_.clear();
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error_ = "cannot open font file " + path;
        return false;
    }
    // The stream was opened at its end, so the position is the file size.
    const std::streamoff size = in.tellg();
    if (size <= 0 || static_cast<std::uint64_t>(size) > kMaxFileBytes) {
        error_ = "font file " + path + " is empty or too large";
        return false;
    }
    auto bytes = std::make_shared<std::vector<unsigned char>>(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes->data()), size)) {
        error_ = "cannot read font file " + path;
        return false;
    }
    if (!isFace(*bytes)) {
        error_ = "font file " + path + " holds no readable face";
        return false;
    }
    bytes_ = std::move(bytes);
    return true;
}

// The font takes the bytes the face holds now; a later open on the face does not reach it.
GlttFont::GlttFont(GlttFontKind kind, const GlttFace& face) : kind_(kind), bytes_(face.bytes()) {}

GlttFont::~GlttFont() { drop(); }

// A font that was never drawn is deleted whatever context is current, since only drawing ties it
// to a group.
void GlttFont::drop() const {
    // The glyphs' display lists can only be deleted in their own context
    // group; elsewhere (or once the group is gone) deleting them would hit
    // lists of the current context, so the font is left behind instead.
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (font_ && drawn_ && (!group_ || !context || context->shareGroup() != group_)) (void)font_.release();
    font_.reset();
    drawn_ = false;
    group_.clear();
}

bool GlttFont::create(int pointSize) {
    pointSize_ = 0;
    if (!make(pointSize)) return false;
    pointSize_ = pointSize;
    return true;
}

// Failure leaves no font at all, because the old one is dropped first; render then draws nothing
// until create succeeds.
bool GlttFont::make(int pointSize) const {
    drop();
    if (!bytes_ || pointSize <= 0) return false;
    // FreeType does not copy a face's memory buffer, so bytes_ must live as long as font_.
    const unsigned char* data = bytes_->data();
    const std::size_t size = bytes_->size();
    std::unique_ptr<FTFont> font;
    switch (kind_) {
        case GlttFontKind::Filled:
        case GlttFontKind::Polygon:
            font = std::make_unique<FTPolygonFont>(data, size);
            break;
        case GlttFontKind::Outline:
            font = std::make_unique<FTOutlineFont>(data, size);
            break;
        case GlttFontKind::Pixmap:
            font = std::make_unique<FTPixmapFont>(data, size);
            break;
    }
    if (!font || font->Error() != 0) return false;
    if (!font->FaceSize(static_cast<unsigned>(pointSize), 72) || font->Error() != 0) return false;
    font_ = std::move(font);
    return true;
}

double GlttFont::width(const std::string& latin1) const {
    if (!font_ || latin1.empty()) return 0.0;
    return font_->Advance(widen(latin1).c_str());
}

double GlttFont::height() const { return font_ ? font_->LineHeight() : 0.0; }

double GlttFont::descender() const { return font_ ? font_->Descender() : 0.0; }

void GlttFont::boundingBox(const std::string& latin1, float& x0, float& y0, float& x1, float& y1) const {
    x0 = y0 = x1 = y1 = 0.0f;
    if (!font_ || latin1.empty()) return;
    const FTBBox box = font_->BBox(widen(latin1).c_str());
    x0 = box.Lower().Xf();
    y0 = box.Lower().Yf();
    x1 = box.Upper().Xf();
    y1 = box.Upper().Yf();
}

void GlttFont::render(const std::string& latin1) const {
    if (!font_ || latin1.empty()) return;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context) return;
    // Glyph lists of another (or a vanished) context group are no use here.
    if (drawn_ && group_ != context->shareGroup() && !make(pointSize_)) return;
    // Recorded before Render, because drawing compiles the display lists and drop needs to know
    // which group owns them.
    drawn_ = true;
    group_ = context->shareGroup();
    font_->Render(widen(latin1).c_str());
}
