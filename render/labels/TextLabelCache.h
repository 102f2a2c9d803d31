#pragma once
// The texture cache of the text labels. Every distinct label (text, colour and
// style) is rendered once per GL context into a picture in a shared texture
// (TextLabelAtlas); the cache keeps about 530 of them and evicts the least
// recently used one first. Pictures of another context than the current one
// are never freed at once: they wait on a deletion list until their context
// draws a label again (or goes away).
//
// GUI thread only; the use counter and the cache are not locked.

#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

class QOpenGLContext;

// One cached label texture. A new one has no context, an empty text, opaque
// black, italic off, weight 50, stretch 100 and stamp 0.
struct TextLabelTexture {
    QOpenGLContext* context = nullptr;
    QString text;
    QColor textColour{0, 0, 0, 255};
    bool italic = false;
    int weight = 50;
    int stretch = 100;
    std::uint32_t hash = 0;
    double quadWidth = 0.0;  // in the scaled label space
    double quadHeight = 0.0;
    double uMax = 0.0;  // used fraction of the texture
    double vMax = 0.0;
    unsigned int textureName = 0;  // the atlas page holding the picture
    int stamp = 0;
    // The label picture's size in texels: powers of two that hold the text
    // (uMax, vMax are fractions of them).
    int textureWidth = 0;
    int textureHeight = 0;
    // Where the picture lies: its atlas slot (the text at the slot's top left
    // corner, top row first) and the page's size.
    int atlasPage = -1;
    int slotX = 0, slotY = 0, slotWidth = 0, slotHeight = 0;
    int pageWidth = 0, pageHeight = 0;
    // The texels with coverage: [inkLeft, inkRight) x [inkTop, inkBottom)
    // from the slot's top left corner; empty when the picture shows nothing.
    int inkLeft = 0, inkTop = 0, inkRight = 0, inkBottom = 0;
};

// The key hash of a label text: the sum over i of (1 + 10 (L - i)) c(i), with
// c(i) the 8-bit code of character i, as a 32-bit number.
std::uint32_t textLabelHash(const QString& text);

class TextLabelCache {
public:
    // Above this many entries an insert evicts one first.
    static constexpr int kCapacity = 530;

    // Frees the picture of an entry of the current context (the renderer
    // gives its atlas slot back; the tests count instead).
    using TextureDeleter = std::function<void(const TextLabelTexture&)>;

    explicit TextLabelCache(TextureDeleter deleter);
    TextLabelCache(const TextLabelCache&) = delete;
    TextLabelCache& operator=(const TextLabelCache&) = delete;

    // Purges the deletion list of the context, then finds the label; a hit is
    // stamped with the next use count. Null when it is not cached.
    TextLabelTexture* lookup(QOpenGLContext* context, const QString& text, const QColor& textColour,
                             bool italic, int weight, int stretch);
    // Purges the deletion list of the entry's context; with more than
    // kCapacity entries evicts the one with the smallest stamp (the entry's
    // own context first among equals) and stamps the new entry. Returns the
    // stored entry.
    TextLabelTexture* insert(const TextLabelTexture& entry);
    // Forgets every entry and waiting deletion of a context that goes away;
    // their pictures are freed when that context is current, else left to
    // the context's own end.
    void dropContext(QOpenGLContext* context, bool contextCurrent);

    int size() const { return static_cast<int>(entries_.size()); }
    int pendingDeletions() const { return static_cast<int>(deletions_.size()); }
    int useCounter() const { return counter_; }
    // Changes whenever an entry is added, replaced, evicted or dropped: while
    // it stays, the entries met before are where they were.
    std::uint64_t generation() const { return generation_; }
    // Stamps an entry found before with the next use count, as a lookup that
    // hits it would (the generation must not have changed since).
    void touch(TextLabelTexture& entry) { entry.stamp = ++counter_; }
    // Whether the label is cached (no stamping, no purge).
    bool contains(QOpenGLContext* context, const QString& text, const QColor& textColour, bool italic,
                  int weight, int stretch) const;
    // Number of entries of one context.
    int countOf(QOpenGLContext* context) const;

private:
    // An entry's key: view, colour, text and style. The text's own hash
    // (textLabelHash, kept in the entry) is not compared: equal texts have
    // equal hashes. The set spreads its buckets by a hash of the whole key,
    // since the text hash alone gives many texts of one length the same
    // value ("Weg 120" and "Weg 201").
    struct Key {
        QOpenGLContext* context;
        QRgb colour;
        QString text;
        bool italic;
        int weight;
        int stretch;
    };
    // A key to look up without copying the text.
    struct KeyView {
        QOpenGLContext* context;
        QRgb colour;
        const QString* text;
        bool italic;
        int weight;
        int stretch;
    };
    static KeyView viewOf(const Key& key) {
        return KeyView{key.context, key.colour, &key.text, key.italic, key.weight, key.stretch};
    }
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(const KeyView& key) const;
        std::size_t operator()(const Key& key) const { return (*this)(viewOf(key)); }
    };
    struct KeyEqual {
        using is_transparent = void;
        static bool same(const KeyView& a, const KeyView& b) {
            return a.context == b.context && a.colour == b.colour && a.italic == b.italic &&
                   a.weight == b.weight && a.stretch == b.stretch && *a.text == *b.text;
        }
        bool operator()(const Key& a, const Key& b) const { return same(viewOf(a), viewOf(b)); }
        bool operator()(const KeyView& a, const Key& b) const { return same(a, viewOf(b)); }
        bool operator()(const Key& a, const KeyView& b) const { return same(viewOf(a), b); }
    };
    void purge(QOpenGLContext* context);
    void evictOne(QOpenGLContext* context);

    std::unordered_map<Key, TextLabelTexture, KeyHash, KeyEqual> entries_;
    std::vector<TextLabelTexture> deletions_;
    TextureDeleter deleter_;
    int counter_ = 0;
    std::uint64_t generation_ = 0;
};
