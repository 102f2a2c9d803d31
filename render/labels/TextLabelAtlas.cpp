#include "render/labels/TextLabelAtlas.h"

#include <GL/gl.h>

#include <QRgb>

#include <algorithm>

#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif
#ifndef GL_TEXTURE_MAX_LEVEL
#define GL_TEXTURE_MAX_LEVEL 0x813D
#endif

namespace {

int roundUp(int value, int step) { return (value + step - 1) / step * step; }

// The unpack state of the uploads, restored afterwards.
class UnpackState {
public:
    UnpackState() {
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment_);
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength_);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    ~UnpackState() {
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment_);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength_);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound_));
    }

private:
    GLint alignment_ = 4, rowLength_ = 0, bound_ = 0;
};

// Straight (not premultiplied) BGRA bytes of a premultiplied ARGB32 picture,
// as the labels are blended with the source alpha.
const uchar* straight(const QImage& picture, std::vector<QRgb>& buffer) {
    const qsizetype n = qsizetype(picture.width()) * picture.height();
    buffer.resize(static_cast<size_t>(n));
    for (int y = 0; y < picture.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        QRgb* out = buffer.data() + static_cast<size_t>(y) * picture.width();
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = in[x];
            const int a = qAlpha(p);
            out[x] = a == 255 || a == 0 ? p : qUnpremultiply(p);
        }
    }
    return reinterpret_cast<const uchar*>(buffer.data());
}

}  // namespace

int TextLabelAtlas::createPage(QOpenGLContext* context, bool mipmapped, int width, int height) {
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) return -1;
    UnpackState unpack;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, mipmapped ? kMipLevels - 1 : 0);
    // Cleared: filtering at a label's edge reads transparent neighbours.
    const std::vector<uchar> zeros(static_cast<size_t>(width) * height * 4, 0);
    const int levels = mipmapped ? kMipLevels : 1;
    for (int l = 0; l < levels; ++l)
        glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, std::max(1, width >> l), std::max(1, height >> l), 0, GL_BGRA,
                     GL_UNSIGNED_BYTE, zeros.data());
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        return -1;
    }
    Page page;
    page.context = context;
    page.name = name;
    page.width = width;
    page.height = height;
    page.mipmapped = mipmapped;
    const int id = nextId_++;
    pages_.emplace(id, std::move(page));
    return id;
}

bool TextLabelAtlas::place(Page& page, int width, int height, TextLabelSlot& slot) const {
    auto fit = [&](Shelf& shelf) {
        int cursor = 0;
        auto at = shelf.spans.begin();
        for (; at != shelf.spans.end(); ++at) {
            if (at->first - cursor >= width) break;
            cursor = at->first + at->second;
        }
        if (at == shelf.spans.end() && page.width - cursor < width) return false;
        shelf.spans.insert(at, {cursor, width});
        slot.x = cursor;
        slot.y = shelf.y;
        return true;
    };
    // A shelf of about the label's height (an empty one of any height).
    for (Shelf& shelf : page.shelves)
        if (shelf.height >= height && (shelf.spans.empty() || shelf.height <= 2 * height) && fit(shelf))
            return true;
    if (page.top + height > page.height) return false;
    page.shelves.push_back(Shelf{page.top, height, {}});
    page.top += height;
    return fit(page.shelves.back());
}

bool TextLabelAtlas::allocate(QOpenGLContext* context, bool mipmapped, int width, int height,
                              TextLabelSlot& slot) {
    slot = TextLabelSlot();
    width = roundUp(std::max(width, 1), kAlign);
    height = roundUp(std::max(height, 1), kAlign);
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    if (width > limit || height > limit) return false;
    const int side = std::min(kPageSide, static_cast<int>(limit));
    slot.width = width;
    slot.height = height;
    if (width > side || height > side) {
        const int id = createPage(context, mipmapped, width, height);
        if (id < 0) return false;
        Page& page = pages_.at(id);
        page.single = true;
        page.used = 1;
        slot.page = id;
        return true;
    }
    for (auto& [id, page] : pages_) {
        if (page.context != context || page.mipmapped != mipmapped || page.single) continue;
        if (place(page, width, height, slot)) {
            ++page.used;
            slot.page = id;
            return true;
        }
    }
    const int id = createPage(context, mipmapped, side, side);
    if (id < 0) return false;
    Page& page = pages_.at(id);
    if (!place(page, width, height, slot)) return false;
    ++page.used;
    slot.page = id;
    return true;
}

void TextLabelAtlas::upload(const TextLabelSlot& slot, const QImage& picture) {
    auto it = pages_.find(slot.page);
    if (it == pages_.end() || picture.isNull()) return;
    const Page& page = it->second;
    UnpackState unpack;
    glBindTexture(GL_TEXTURE_2D, page.name);
    std::vector<QRgb> buffer;
    QImage level = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int levels = page.mipmapped ? kMipLevels : 1;
    for (int l = 0; l < levels; ++l) {
        // Each level scaled down from the one before, smoothly.
        if (l > 0)
            level = level.scaled(level.width() / 2, level.height() / 2, Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
        glTexSubImage2D(GL_TEXTURE_2D, l, slot.x >> l, slot.y >> l, level.width(), level.height(), GL_BGRA,
                        GL_UNSIGNED_BYTE, straight(level, buffer));
    }
}

void TextLabelAtlas::clear(const Page& page, int x, int y, int width, int height) {
    UnpackState unpack;
    glBindTexture(GL_TEXTURE_2D, page.name);
    const std::vector<uchar> zeros(static_cast<size_t>(width) * height * 4, 0);
    const int levels = page.mipmapped ? kMipLevels : 1;
    for (int l = 0; l < levels; ++l)
        glTexSubImage2D(GL_TEXTURE_2D, l, x >> l, y >> l, std::max(1, width >> l), std::max(1, height >> l),
                        GL_BGRA, GL_UNSIGNED_BYTE, zeros.data());
}

void TextLabelAtlas::free(const TextLabelSlot& slot) {
    auto it = pages_.find(slot.page);
    if (it == pages_.end()) return;
    Page& page = it->second;
    if (page.single) {
        glDeleteTextures(1, &page.name);
        pages_.erase(it);
        return;
    }
    for (Shelf& shelf : page.shelves) {
        if (shelf.y != slot.y) continue;
        auto at = std::find_if(shelf.spans.begin(), shelf.spans.end(),
                               [&](const std::pair<int, int>& s) { return s.first == slot.x; });
        if (at == shelf.spans.end()) return;
        clear(page, slot.x, slot.y, at->second, shelf.height);
        shelf.spans.erase(at);
        if (--page.used == 0) {
            // Empty: kept for the context's next labels, its shelves afresh.
            page.shelves.clear();
            page.top = 0;
        }
        return;
    }
}

void TextLabelAtlas::release(const TextLabelSlot& slot) {
    if (slot.page < 0) return;
    if (held_)
        heldSlots_.push_back(slot);
    else
        free(slot);
}

void TextLabelAtlas::hold(bool on) {
    held_ = on;
    if (on) return;
    std::vector<TextLabelSlot> freed;
    freed.swap(heldSlots_);
    for (const TextLabelSlot& slot : freed) free(slot);
}

void TextLabelAtlas::dropContext(QOpenGLContext* context, bool contextCurrent) {
    for (auto it = pages_.begin(); it != pages_.end();) {
        if (it->second.context != context) {
            ++it;
            continue;
        }
        const int id = it->first;
        heldSlots_.erase(std::remove_if(heldSlots_.begin(), heldSlots_.end(),
                                        [id](const TextLabelSlot& s) { return s.page == id; }),
                         heldSlots_.end());
        if (contextCurrent) glDeleteTextures(1, &it->second.name);
        it = pages_.erase(it);
    }
}

unsigned int TextLabelAtlas::textureName(int page) const {
    auto it = pages_.find(page);
    return it == pages_.end() ? 0u : it->second.name;
}

int TextLabelAtlas::pageWidth(int page) const {
    auto it = pages_.find(page);
    return it == pages_.end() ? 0 : it->second.width;
}

int TextLabelAtlas::pageHeight(int page) const {
    auto it = pages_.find(page);
    return it == pages_.end() ? 0 : it->second.height;
}

bool TextLabelAtlas::mipmapped(int page) const {
    auto it = pages_.find(page);
    return it != pages_.end() && it->second.mipmapped;
}

int TextLabelAtlas::pageCount(QOpenGLContext* context) const {
    return static_cast<int>(
        std::count_if(pages_.begin(), pages_.end(), [context](const auto& p) { return p.second.context == context; }));
}

int TextLabelAtlas::slotCount(int page) const {
    auto it = pages_.find(page);
    return it == pages_.end() ? 0 : it->second.used;
}
