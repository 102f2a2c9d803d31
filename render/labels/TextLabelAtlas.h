#pragma once
// The shared textures the label pictures live in: a few large pages per GL
// context, each cut into shelves (rows) of slots. A label's picture goes into
// a slot with sub-image uploads, so all labels of a frame draw from one or
// two textures.
//
// A page holds the pictures' coverage only (one alpha byte per texel); the
// text colour comes with the quad's vertices. A quarter of the texels' bytes
// to paint, halve, upload and - on every frame - to sample.
//
// Slots start and end on multiples of 16 texels. A mipmapped page has the
// levels 0..4 only: down to level 4 every slot's texels stay its own, so a
// label's mipmaps never take coverage from a neighbour. Texels outside a live
// slot are transparent (pages start cleared, a freed slot is cleared), which
// is what filtering at a label's edge sees, as with a texture of its own.
//
// A page that runs empty is kept for the next labels of its context (its
// shelves start afresh); pages go when their context goes. A picture too
// large for a page gets a page of its own, deleted with its label.
//
// GUI thread only. allocate/release/upload need the slot's context current.

#include <QImage>
#include <QSize>

#include <map>
#include <utility>
#include <vector>

class QOpenGLContext;

struct TextLabelSlot {
    int page = -1;  // page id, -1: none
    int x = 0, y = 0, width = 0, height = 0;
};

class TextLabelAtlas {
public:
    static constexpr int kPageSide = 2048;
    static constexpr int kAlign = 16;
    static constexpr int kMipLevels = 5;  // 0..4: kAlign = 1 << 4

    TextLabelAtlas() = default;
    TextLabelAtlas(const TextLabelAtlas&) = delete;
    TextLabelAtlas& operator=(const TextLabelAtlas&) = delete;

    // Reserves a slot of at least width x height texels in a page of the
    // current context with or without mipmaps; false when GL cannot hold it.
    bool allocate(QOpenGLContext* context, bool mipmapped, int width, int height, TextLabelSlot& slot);
    // Uploads the alpha of a picture of the slot's size (with its mipmaps on
    // a mipmapped page) into the slot.
    void upload(const TextLabelSlot& slot, const QImage& picture);

    // The same in two steps, the first one free of GL (any thread): the
    // alpha bytes of a picture's levels (level 0 only without mipmaps), then
    // their upload into the slot.
    using Levels = std::vector<std::vector<unsigned char>>;
    static void makeLevels(const QImage& picture, bool mipmapped, Levels& levels);
    void uploadLevels(const TextLabelSlot& slot, const Levels& levels);
    // Uploads many slots' levels, neighbours on a shelf in one piece.
    void uploadAll(std::vector<std::pair<TextLabelSlot, const Levels*>> pictures);
    // The size a slot takes for a picture of width x height texels.
    static QSize slotSize(int width, int height);
    // Frees a slot of the current context (cleared at once, or when the
    // hold ends).
    void release(const TextLabelSlot& slot);
    // While held, freed slots stay reserved: labels resolved earlier in a
    // batch keep their pictures until the batch has drawn.
    void hold(bool on);
    // Forgets the pages of a context that goes away; their textures are
    // deleted when it is current, else they end with the context.
    void dropContext(QOpenGLContext* context, bool contextCurrent);

    unsigned int textureName(int page) const;
    int pageWidth(int page) const;
    int pageHeight(int page) const;
    bool mipmapped(int page) const;
    // Pages of a context (for the tests and the statistics).
    int pageCount(QOpenGLContext* context) const;
    // Slots in use in a page.
    int slotCount(int page) const;

private:
    struct Shelf {
        int y = 0, height = 0;
        std::vector<std::pair<int, int>> spans;  // (x, width), sorted by x
    };
    struct Page {
        QOpenGLContext* context = nullptr;
        unsigned int name = 0;
        int width = 0, height = 0;
        bool mipmapped = false;
        bool single = false;  // a page of one oversized picture
        int used = 0;
        int top = 0;  // where the next shelf starts
        std::vector<Shelf> shelves;
    };

    bool place(Page& page, int width, int height, TextLabelSlot& slot) const;
    int createPage(QOpenGLContext* context, bool mipmapped, int width, int height);
    void free(const TextLabelSlot& slot);
    void clear(const Page& page, int x, int y, int width, int height);

    std::map<int, Page> pages_;
    int nextId_ = 0;
    bool held_ = false;
    std::vector<TextLabelSlot> heldSlots_;
    int maxTextureSize_ = 0;
};
