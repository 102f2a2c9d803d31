/*
 * Packs the coverage of many label pictures into a few alpha textures, the pages, which belong to
 * one GL context each. allocate finds room on a page, makeLevels turns a picture into mipmap
 * levels in memory, and upload, uploadLevels or uploadAll copy such levels into the slot. release
 * gives the room back, at once or, while hold is on, when the hold ends. Slots refer to pages by
 * id, so a slot whose page is gone is simply not found. Calls that reach GL need the page's
 * context current.
 */
#include "render/labels/TextLabelAtlas.h"

#include <GL/gl.h>

#include <QRgb>

#include <algorithm>
#include <cstring>
#include <tuple>

#ifndef GL_TEXTURE_MAX_LEVEL
#define GL_TEXTURE_MAX_LEVEL 0x813D
#endif

namespace {

// For values from 0 up: with step 8, 13 becomes 20 / 8 * 8 = 16, and 16 stays 16.
int roundUp(int value, int step) { return (value + step - 1) / step * step; }

// The unpack state of the uploads, restored afterwards.
class UnpackState {
public:
    // Alignment 1 and row length 0 tell GL that rows follow each other without padding, as they do
    // in the level buffers. Construct it before binding a page, or the page's own binding is what
    // gets restored.
    UnpackState() {
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment_);
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength_);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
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

// The next mipmap level of coverage bytes of even sides: each texel the
// mean of a 2 x 2 block, truncated (as QImage's smooth halving).
void halve(const uchar* in, int width, int height, std::vector<uchar>& out) {
    // The bytes are added as int, so four texels cannot overflow: 255, 255, 255 and 0 give 765 >>
    // 2 = 191.
    const int w = width / 2, h = height / 2;
    out.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const uchar* r0 = in + static_cast<std::size_t>(2 * y) * width;
        const uchar* r1 = r0 + width;
        uchar* o = out.data() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x)
            o[x] = static_cast<uchar>((r0[2 * x] + r0[2 * x + 1] + r1[2 * x] + r1[2 * x + 1]) >> 2);
    }
}

}  // namespace

// Returns the new page's id, or -1 when GL gives no name or no storage. The given context must be
// the current one, since the texture is made in whichever context is current.
int TextLabelAtlas::createPage(QOpenGLContext* context, bool mipmapped, int width, int height) {
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) return -1;
    UnpackState unpack;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    // GL otherwise expects a chain of levels down to 1 x 1 and treats a texture without it as
    // incomplete under a mipmap filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, mipmapped ? kMipLevels - 1 : 0);
    // Cleared: filtering at a label's edge reads transparent neighbours.
    const std::vector<uchar> zeros(static_cast<size_t>(width) * height, 0);
    // The buffer sized for level 0 serves the smaller levels too, which read just its beginning.
    const int levels = mipmapped ? kMipLevels : 1;
    for (int l = 0; l < levels; ++l)
        glTexImage2D(GL_TEXTURE_2D, l, GL_ALPHA8, std::max(1, width >> l), std::max(1, height >> l), 0,
                     GL_ALPHA, GL_UNSIGNED_BYTE, zeros.data());
    // Out of memory leaves the level without texels (asked of the texture,
    // not of glGetError, which may hold another drawing's error).
    GLint made = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &made);
    if (made != width) {
        glDeleteTextures(1, &name);
        return -1;
    }
    Page page;
    page.context = context;
    page.name = name;
    page.width = width;
    page.height = height;
    page.mipmapped = mipmapped;
    // Ids count up and are not reused, so a slot kept after its page was deleted cannot hit a
    // newer page.
    const int id = nextId_++;
    pages_.emplace(id, std::move(page));
    return id;
}

// Finds room by first fit and sets x and y of the slot; used and the page id are left to allocate.
// A shelf in use takes labels from half its height up to its height: one 32 high accepts 16 but
// not 8, so low labels don't waste tall shelves.
bool TextLabelAtlas::place(Page& page, int width, int height, TextLabelSlot& slot) const {
    auto fit = [&](Shelf& shelf) {
        int cursor = 0;
        auto at = shelf.spans.begin();
        // Spans are pairs of x and width sorted by x, and cursor is the end of the span before.
        // With spans (0, 40) and (64, 16), a width of 24 fits the gap at 40, while 32 goes on to x
        // 80 if the page is wide enough.
        for (; at != shelf.spans.end(); ++at) {
            if (at->first - cursor >= width) break;
            cursor = at->first + at->second;
        }
        if (at == shelf.spans.end() && page.width - cursor < width) return false;
        // Inserting before the span that ended the search keeps the list sorted.
        shelf.spans.insert(at, {cursor, width});
        slot.x = cursor;
        slot.y = shelf.y;
        return true;
    };
    // A shelf of about the label's height (an empty one of any height).
    for (Shelf& shelf : page.shelves)
        if (shelf.height >= height && (shelf.spans.empty() || shelf.height <= 2 * height) && fit(shelf))
            return true;
    // The new shelf takes the height of this label and keeps it until the page becomes empty.
    if (page.top + height > page.height) return false;
    page.shelves.push_back(Shelf{page.top, height, {}});
    page.top += height;
    return fit(page.shelves.back());
}

// On success the slot holds the rounded size, which may exceed the size asked for; the picture
// uploaded later must have the rounded one.
bool TextLabelAtlas::allocate(QOpenGLContext* context, bool mipmapped, int width, int height,
                              TextLabelSlot& slot) {
    slot = TextLabelSlot();
    const QSize size = slotSize(width, height);
    width = size.width();
    height = size.height();
    // Asked once, at the first allocation, so a context must be current by then; the answer is
    // used for all contexts.
    if (maxTextureSize_ == 0) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    const int limit = maxTextureSize_;
    if (width > limit || height > limit) return false;
    const int side = std::min(kPageSide, limit);
    slot.width = width;
    slot.height = height;
    // A label larger than a normal page gets a texture of exactly its size. It has no shelves, so
    // place must not see it, and free deletes the texture whole.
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
        // Texture names belong to a context and the filter to the whole texture, so both must
        // match for a page to be shared.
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

// The uploads shift position and size right by the level number, which is exact only if kAlign is
// a multiple of 2 to the power kMipLevels - 1; four levels, for example, need a multiple of 8.
// Sizes below 1 count as 1, so an empty label still gets a slot.
QSize TextLabelAtlas::slotSize(int width, int height) {
    return QSize(roundUp(std::max(width, 1), kAlign), roundUp(std::max(height, 1), kAlign));
}

// Works in memory alone, without GL or the pages. An empty picture leaves levels empty, and
// uploading those changes nothing.
void TextLabelAtlas::makeLevels(const QImage& picture, bool mipmapped, Levels& levels) {
    levels.clear();
    const QImage base = picture.format() == QImage::Format_Alpha8
                            ? picture
                            : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int width = base.width(), height = base.height();
    if (width <= 0 || height <= 0) return;
    // Level 0: the picture's alpha.
    levels.emplace_back(static_cast<std::size_t>(width) * height);
    uchar* out = levels.back().data();
    for (int y = 0; y < height; ++y) {
        // Copied row by row because QImage pads its scan lines to 4 bytes, while a level is packed
        // tightly.
        if (base.format() == QImage::Format_Alpha8) {
            std::memcpy(out + static_cast<std::size_t>(y) * width, base.constScanLine(y),
                        static_cast<std::size_t>(width));
            continue;
        }
        const QRgb* line = reinterpret_cast<const QRgb*>(base.constScanLine(y));
        for (int x = 0; x < width; ++x) out[static_cast<std::size_t>(y) * width + x] = uchar(qAlpha(line[x]));
    }
    // Each further level halved from the one before.
    for (int l = 1; l < (mipmapped ? kMipLevels : 1) && width >= 2 && height >= 2; ++l) {
        // The halving ends once a side is 1: a 16 x 2 picture yields 16 x 2 and 8 x 1, and the
        // remaining levels are left out.
        std::vector<uchar> next;
        halve(levels.back().data(), width, height, next);
        levels.push_back(std::move(next));
        width /= 2;
        height /= 2;
    }
}

// The levels must come from a picture of exactly the slot's size, as the sizes GL reads are taken
// from the slot and not checked here.
void TextLabelAtlas::uploadLevels(const TextLabelSlot& slot, const Levels& levels) {
    auto it = pages_.find(slot.page);
    if (it == pages_.end()) return;
    const Page& page = it->second;
    UnpackState unpack;
    glBindTexture(GL_TEXTURE_2D, page.name);
    // Levels made for a mipmapped page can go to a plain one, which takes level 0 alone.
    const int count = std::min(static_cast<int>(levels.size()), page.mipmapped ? kMipLevels : 1);
    for (int l = 0; l < count; ++l)
        glTexSubImage2D(GL_TEXTURE_2D, l, slot.x >> l, slot.y >> l, slot.width >> l, slot.height >> l,
                        GL_ALPHA, GL_UNSIGNED_BYTE, levels[static_cast<std::size_t>(l)].data());
}

// Does the work of uploadLevels for many labels with fewer GL calls. The list is a copy because it
// is sorted here; the levels it points to must live until the call returns.
void TextLabelAtlas::uploadAll(std::vector<std::pair<TextLabelSlot, const Levels*>> pictures) {
    std::sort(pictures.begin(), pictures.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first.page, a.first.y, a.first.x) < std::tie(b.first.page, b.first.y, b.first.x);
    });
    std::vector<uchar> staging;
    for (std::size_t begin = 0; begin < pictures.size();) {
        // A run of slots side by side on one shelf goes up in one piece per
        // level; below a lower slot (and only there) the run's rectangle
        // holds free, transparent texels of the shelf.
        const TextLabelSlot& first = pictures[begin].first;
        std::size_t end = begin + 1;
        int right = first.x + first.width, height = first.height;
        // After sorting by page, y and x, neighbours on a shelf are adjacent in the list. Slots at
        // x 0 (width 32), 32 (width 16) and 64 form a run of two ending at 48; the third begins a
        // new run.
        while (end < pictures.size() && pictures[end].first.page == first.page &&
               pictures[end].first.y == first.y && pictures[end].first.x == right) {
            right += pictures[end].first.width;
            height = std::max(height, pictures[end].first.height);
            ++end;
        }
        if (end == begin + 1) {
            uploadLevels(first, *pictures[begin].second);
            begin = end;
            continue;
        }
        auto it = pages_.find(first.page);
        if (it == pages_.end()) {
            begin = end;
            continue;
        }
        const Page& page = it->second;
        UnpackState unpack;
        glBindTexture(GL_TEXTURE_2D, page.name);
        for (int l = 0; l < (page.mipmapped ? kMipLevels : 1); ++l) {
            const int w = (right - first.x) >> l, h = height >> l;
            // Zeroed anew for each level, so the space below lower slots and the levels a small
            // picture lacks go up as transparent.
            staging.assign(static_cast<std::size_t>(w) * h, 0);
            for (std::size_t k = begin; k < end; ++k) {
                const TextLabelSlot& slot = pictures[k].first;
                const Levels& levels = *pictures[k].second;
                if (static_cast<std::size_t>(l) >= levels.size()) continue;
                // x0 is the slot's column within the run: a slot 32 texels right of the first
                // begins at column 16 in level 1.
                const int sw = slot.width >> l, sh = slot.height >> l, x0 = (slot.x - first.x) >> l;
                const uchar* in = levels[static_cast<std::size_t>(l)].data();
                for (int y = 0; y < sh; ++y)
                    std::memcpy(staging.data() + static_cast<std::size_t>(y) * w + x0,
                                in + static_cast<std::size_t>(y) * sw, static_cast<std::size_t>(sw));
            }
            glTexSubImage2D(GL_TEXTURE_2D, l, first.x >> l, first.y >> l, w, h, GL_ALPHA, GL_UNSIGNED_BYTE,
                            staging.data());
        }
        begin = end;
    }
}

// A picture of any size other than the slot's is ignored, which keeps the levels in step with what
// uploadLevels reads.
void TextLabelAtlas::upload(const TextLabelSlot& slot, const QImage& picture) {
    auto it = pages_.find(slot.page);
    if (it == pages_.end() || picture.size() != QSize(slot.width, slot.height)) return;
    Levels levels;
    makeLevels(picture, it->second.mipmapped, levels);
    uploadLevels(slot, levels);
}

void TextLabelAtlas::clear(const Page& page, int x, int y, int width, int height) {
    UnpackState unpack;
    glBindTexture(GL_TEXTURE_2D, page.name);
    const std::vector<uchar> zeros(static_cast<size_t>(width) * height, 0);
    const int levels = page.mipmapped ? kMipLevels : 1;
    for (int l = 0; l < levels; ++l)
        glTexSubImage2D(GL_TEXTURE_2D, l, x >> l, y >> l, std::max(1, width >> l), std::max(1, height >> l),
                        GL_ALPHA, GL_UNSIGNED_BYTE, zeros.data());
}

// A slot is recognised by its shelf's y and its own x, so it must be given back just once: after
// the room is reused, the same pair names the new label.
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
        // Cleared over the full shelf height, not just the label's, because uploadAll and the
        // filtering at label edges count on free texels being transparent.
        clear(page, slot.x, slot.y, at->second, shelf.height);
        shelf.spans.erase(at);
        if (--page.used == 0) {
            // Empty: kept for the context's next labels, its shelves afresh.
            page.shelves.clear();
            page.top = 0;
        }
        // Leaving here also matters for the loop, whose list of shelves may just have been
        // emptied.
        return;
    }
}

// While held, the room stays occupied and its texels unchanged, so labels still to be drawn from
// it remain intact.
void TextLabelAtlas::release(const TextLabelSlot& slot) {
    if (slot.page < 0) return;
    if (held_)
        heldSlots_.push_back(slot);
    else
        free(slot);
}

// Holds do not nest: one hold(false) ends them all and frees what was collected.
void TextLabelAtlas::hold(bool on) {
    held_ = on;
    if (on) return;
    std::vector<TextLabelSlot> freed;
    freed.swap(heldSlots_);
    for (const TextLabelSlot& slot : freed) free(slot);
}

// Forgets the pages of one context together with the slots held on them; pages of other contexts
// stay.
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
        // Without the context current the name is left alone, since deleting it would act on
        // whichever context is current and could hit another texture there.
        if (contextCurrent) glDeleteTextures(1, &it->second.name);
        it = pages_.erase(it);
    }
}

// 0 for an unknown page, a name GL never gives to a texture it generates.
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
    return static_cast<int>(std::count_if(pages_.begin(), pages_.end(),
                                          [context](const auto& p) { return p.second.context == context; }));
}

// Slots released during a hold still count until the hold ends.
int TextLabelAtlas::slotCount(int page) const {
    auto it = pages_.find(page);
    return it == pages_.end() ? 0 : it->second.used;
}
