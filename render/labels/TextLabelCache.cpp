/*
 * Keeps the labels of all contexts in one hash map, with a running use counter for age and a list
 * of pictures evicted while another context was in use. Lookup and insert first free the listed
 * pictures of the context they are given, so that context must be current. The generation moves on
 * inserts, evictions and drops but not on a hit, which lets the renderer reuse entry pointers from
 * its last batch.
 */
#include "render/labels/TextLabelCache.h"

#include <QHash>

#include <limits>

// A character outside Latin-1 counts as 0, and the unsigned sum wraps on overflow. "ab" gives 21 *
// 97 + 11 * 98 = 3115.
std::uint32_t textLabelHash(const QString& text) {
    const std::uint32_t length = static_cast<std::uint32_t>(text.size());
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < length; ++i) {
        const auto code = static_cast<unsigned char>(text.at(static_cast<qsizetype>(i)).toLatin1());
        sum += (1u + 10u * (length - i)) * code;
    }
    return sum;
}

std::size_t TextLabelCache::KeyHash::operator()(const KeyView& key) const {
    std::size_t h = qHash(*key.text, 0x5bd1e995u);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(std::hash<const void*>()(key.context));
    mix(key.colour);
    // With a 64-bit size_t the three fields share no bits: italic is bit 0, stretch starts at bit
    // 1, weight at bit 32.
    mix((static_cast<std::size_t>(key.weight) << 32) ^ (static_cast<std::size_t>(key.stretch) << 1) ^
        static_cast<std::size_t>(key.italic));
    return h;
}

TextLabelCache::TextLabelCache(TextureDeleter deleter) : deleter_(std::move(deleter)) {
    // More buckets than the 531 entries the map can reach, so it does not rehash.
    entries_.reserve(1024);
    entries_.max_load_factor(1.0f);
}

void TextLabelCache::purge(QOpenGLContext* context) {
    for (auto it = deletions_.begin(); it != deletions_.end();) {
        if (it->context == context) {
            deleter_(*it);
            it = deletions_.erase(it);
        } else {
            ++it;
        }
    }
}

TextLabelTexture* TextLabelCache::lookup(QOpenGLContext* context, const QString& text,
                                         const QColor& textColour, bool italic, int weight, int stretch) {
    purge(context);
    auto it = entries_.find(KeyView{context, textColour.rgba(), &text, italic, weight, stretch});
    if (it == entries_.end()) return nullptr;
    it->second.stamp = ++counter_;
    return &it->second;
}

bool TextLabelCache::contains(QOpenGLContext* context, const QString& text, const QColor& textColour,
                              bool italic, int weight, int stretch) const {
    return entries_.find(KeyView{context, textColour.rgba(), &text, italic, weight, stretch}) != entries_.end();
}

int TextLabelCache::countOf(QOpenGLContext* context) const {
    int n = 0;
    for (const auto& [key, entry] : entries_)
        if (key.context == context) ++n;
    return n;
}

void TextLabelCache::evictOne(QOpenGLContext* context) {
    auto victim = entries_.end();
    int smallest = std::numeric_limits<int>::max();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        const int stamp = it->second.stamp;
        // Scans the entries of all contexts. With stamps 0 (other context), 0 (own) and 3, the own
        // 0 replaces the other one, since its picture can be freed at once.
        if (stamp < smallest || (stamp == smallest && it->first.context == context &&
                                 victim != entries_.end() && victim->first.context != context)) {
            smallest = stamp;
            victim = it;
        }
    }
    if (victim == entries_.end()) return;
    ++generation_;
    if (victim->first.context == context)
        deleter_(victim->second);
    else
        deletions_.push_back(victim->second);
    entries_.erase(victim);
}

TextLabelTexture* TextLabelCache::insert(const TextLabelTexture& entry) {
    purge(entry.context);
    ++generation_;
    TextLabelTexture stored = entry;
    stored.hash = textLabelHash(entry.text);
    // Tested before adding: 530 entries grow to 531, and from then on each new label replaces one.
    // Without an eviction the caller's stamp stays; the renderer passes 0, so such an entry ranks
    // oldest until its first hit.
    if (size() > kCapacity) {
        evictOne(entry.context);
        stored.stamp = ++counter_;
    }
    Key key{stored.context, stored.textColour.rgba(), stored.text, stored.italic, stored.weight, stored.stretch};
    auto [it, added] = entries_.insert_or_assign(std::move(key), stored);
    (void)added;
    // Map nodes do not move, so the pointer holds until this entry is evicted or dropped.
    return &it->second;
}

void TextLabelCache::dropContext(QOpenGLContext* context, bool contextCurrent) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->first.context == context) {
            if (contextCurrent) deleter_(it->second);
            it = entries_.erase(it);
            ++generation_;
        } else {
            ++it;
        }
    }
    // Left here, these records would match a later context created at the same address.
    for (auto it = deletions_.begin(); it != deletions_.end();) {
        if (it->context == context) {
            if (contextCurrent) deleter_(*it);
            it = deletions_.erase(it);
        } else {
            ++it;
        }
    }
}
