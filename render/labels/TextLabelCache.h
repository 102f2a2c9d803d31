#pragma once
// The texture cache of the text labels. Every distinct label (text, colour and
// style) is rendered once per GL context into a texture; the cache keeps
// about 530 of them and evicts the least recently used one first. Textures of
// another context than the current one are never deleted at once: they wait
// on a deletion list until their context draws a label again (or goes away).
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
    unsigned int textureName = 0;
    int stamp = 0;
    // The texture's size in texels (for the views' statistics and the tests).
    int textureWidth = 0;
    int textureHeight = 0;
};

// The key hash of a label text: the sum over i of (1 + 10 (L - i)) c(i), with
// c(i) the 8-bit code of character i, as a 32-bit number.
std::uint32_t textLabelHash(const QString& text);

class TextLabelCache {
public:
    // Above this many entries an insert evicts one first.
    static constexpr int kCapacity = 530;

    // Deletes one texture name of the current context (glDeleteTextures by
    // default; the tests count instead).
    using TextureDeleter = std::function<void(unsigned int)>;

    TextLabelCache();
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
    // the textures are deleted when that context is current, else left to
    // the context's own end.
    void dropContext(QOpenGLContext* context, bool contextCurrent);

    int size() const { return static_cast<int>(entries_.size()); }
    int pendingDeletions() const { return static_cast<int>(deletions_.size()); }
    int useCounter() const { return counter_; }
    // Whether the label is cached (no stamping, no purge).
    bool contains(QOpenGLContext* context, const QString& text, const QColor& textColour, bool italic,
                  int weight, int stretch) const;
    // Number of entries of one context.
    int countOf(QOpenGLContext* context) const;

private:
    struct Key {
        std::uint32_t hash;
        QOpenGLContext* context;
        QRgb colour;
        QString text;
        bool italic;
        int weight;
        int stretch;
        bool operator==(const Key& other) const;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    static Key keyOf(QOpenGLContext* context, const QString& text, const QColor& colour, bool italic,
                     int weight, int stretch, std::uint32_t hash);
    void purge(QOpenGLContext* context);
    void evictOne(QOpenGLContext* context);

    std::unordered_map<Key, TextLabelTexture, KeyHash> entries_;
    std::vector<TextLabelTexture> deletions_;
    TextureDeleter deleter_;
    int counter_ = 0;
};
