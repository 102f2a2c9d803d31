#include "render/labels/TextLabelRenderer.h"

#include <GL/gl.h>

#include <QFontMetricsF>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QRect>
#include <QSize>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "coords/CoordManager.h"

#ifndef GL_ARRAY_BUFFER
#define GL_ARRAY_BUFFER 0x8892
#endif

namespace {

constexpr double kPi = 3.141592653589793;

// Transparent texels kept right of and below a label's text in its slot.
constexpr int kGutter = 4;

// Labels are measured and painted at 96 dots per inch, whatever the screen:
// 24 points are 32 pixels everywhere, so placement and drawing agree.
constexpr int kDotsPerMeter = 3780;

const QImage& measureDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(kDotsPerMeter);
        image.setDotsPerMeterY(kDotsPerMeter);
        return image;
    }();
    return device;
}

// A weight of the old 0..99 scale (50 normal, 75 bold) on the OpenType
// scale (400 normal, 700 bold), linear between the named weights.
QFont::Weight openTypeWeight(int legacy) {
    static const int from[] = {0, 12, 25, 50, 57, 63, 75, 81, 87, 99};
    static const int to[] = {100, 200, 300, 400, 500, 600, 700, 800, 900, 900};
    legacy = std::clamp(legacy, 0, 99);
    for (int i = 1; i < 10; ++i) {
        if (legacy <= from[i]) {
            const double t = double(legacy - from[i - 1]) / double(from[i] - from[i - 1]);
            return QFont::Weight(int(std::lround(to[i - 1] + t * (to[i] - to[i - 1]))));
        }
    }
    return QFont::Black;
}

QFont styledFont(const QFont& base, bool italic, int weight, int stretch) {
    QFont font = base;
    if (italic || weight != 50 || stretch != 100) {
        font.setWeight(openTypeWeight(weight));
        font.setItalic(italic);
        font.setStretch(stretch);
    }
    return font;
}

// A label picture still to be made: measured, painted and turned into
// texels on any thread, then uploaded and cached on the GUI thread.
struct NewPicture {
    std::size_t label = 0;  // the first label of the batch that shows it
    QFont font;
    double w = 0.0, h = 0.0;  // text extent in pixels
    int tw = 0, th = 0;       // the picture's power-of-two sides
    QSize slot;
    TextLabelAtlas::Levels levels;
    QRect ink;  // texels with coverage in level 0
};

// The smallest rectangle of a slot-sized coverage level that holds every
// texel above zero (empty when there is none).
QRect inkBounds(const std::vector<unsigned char>& texels, int width, int height) {
    int left = width, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = texels.data() + static_cast<std::size_t>(y) * width;
        int first = 0;
        while (first < width && row[first] == 0) ++first;
        if (first == width) continue;
        int last = width - 1;
        while (row[last] == 0) --last;
        left = std::min(left, first);
        right = std::max(right, last);
        if (top < 0) top = y;
        bottom = y;
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

void makePicture(NewPicture& p, const TextLabelParams& label) {
    const QFontMetricsF metrics(p.font, const_cast<QImage*>(&measureDevice()));
    p.w = metrics.horizontalAdvance(label.text);
    p.h = metrics.height();
    if (label.italic) p.w += p.h / 2.0;
    p.tw = TextLabelRenderer::textureSide(p.w);
    p.th = TextLabelRenderer::textureSide(p.h);
    // The slot holds the text and a few transparent texels right of and
    // below it (what filtering at the quad's edges reads), within tw x th.
    p.slot = TextLabelAtlas::slotSize(std::min(p.tw, int(std::ceil(p.w)) + kGutter),
                                      std::min(p.th, int(std::ceil(p.h)) + kGutter));
    QImage picture(p.slot, QImage::Format_ARGB32_Premultiplied);
    picture.setDotsPerMeterX(kDotsPerMeter);
    picture.setDotsPerMeterY(kDotsPerMeter);
    picture.fill(Qt::transparent);
    {
        // Coverage only: the colour (with its alpha) comes with the quad
        // (painting into an alpha-only image takes Qt's slower path).
        QPainter painter(&picture);
        painter.setFont(p.font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 0, p.tw - 1, p.th - 1), Qt::AlignLeft | Qt::AlignTop, label.text);
    }
    // Mipmapped unless heavy (weight 99): the weight is part of the key.
    TextLabelAtlas::makeLevels(picture, label.weight <= 98, p.levels);
    if (!p.levels.empty()) p.ink = inkBounds(p.levels.front(), p.slot.width(), p.slot.height());
}

// Window pixels are taken per map unit alike in every direction when the
// current projection is affine: the larger of the map distances that one
// pixel step along x and along y spans. 0 for a perspective projection (the
// level of detail then varies over a quad) or a degenerate one.
double mapUnitsPerPixel() {
    GLdouble modelview[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Element (row, column) of projection x modelview (column-major).
    auto at = [&](int row, int column) {
        double sum = 0.0;
        for (int k = 0; k < 4; ++k) sum += projection[k * 4 + row] * modelview[column * 4 + k];
        return sum;
    };
    // Labels lie at z = 0: w depends on x and y unless the projection is affine.
    const double w = at(3, 3);
    if (at(3, 0) != 0.0 || at(3, 1) != 0.0 || w == 0.0) return 0.0;
    // Window pixels per map unit: [a b; c d].
    const double sx = viewport[2] / (2.0 * w), sy = viewport[3] / (2.0 * w);
    const double a = at(0, 0) * sx, b = at(0, 1) * sx, c = at(1, 0) * sy, d = at(1, 1) * sy;
    const double det = a * d - b * c;
    if (!std::isfinite(det) || det == 0.0) return 0.0;
    // The columns of the inverse, (d, -c) / det and (-b, a) / det.
    return std::max(std::hypot(d, c), std::hypot(b, a)) / std::abs(det);
}

// Helper threads that stay for the next batch: Qt keeps its font engines
// and their rendered glyphs per thread, so a thread of its own for every
// batch would load the font and render every glyph anew.
class PictureWorkers {
public:
    static PictureWorkers& instance() {
        static PictureWorkers* workers = new PictureWorkers;  // lives until the program ends
        return *workers;
    }

    // Runs f(0) .. f(n - 1), on several threads when there is enough to do.
    void forEachIndex(std::size_t n, const std::function<void(std::size_t)>& f) {
        if (threads_.empty() || n < 16) {
            for (std::size_t i = 0; i < n; ++i) f(i);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = &f;
            count_ = n;
            next_ = 0;
            busy_ = threads_.size();
            ++generation_;
        }
        wake_.notify_all();
        work(f, n);
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return busy_ == 0; });
        job_ = nullptr;
    }

private:
    PictureWorkers() {
        const unsigned cores = std::thread::hardware_concurrency();
        const unsigned helpers = std::min(cores, 8u) > 1 ? std::min(cores, 8u) - 1 : 0;
        for (unsigned t = 0; t < helpers; ++t) threads_.emplace_back([this] { loop(); });
    }

    void work(const std::function<void(std::size_t)>& f, std::size_t n) {
        for (std::size_t i; (i = next_.fetch_add(1)) < n;) f(i);
    }

    void loop() {
        std::uint64_t seen = 0;
        for (;;) {
            const std::function<void(std::size_t)>* job = nullptr;
            std::size_t n = 0;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return generation_ != seen; });
                seen = generation_;
                job = job_;
                n = count_;
            }
            work(*job, n);
            std::lock_guard<std::mutex> lock(mutex_);
            if (--busy_ == 0) done_.notify_one();
        }
    }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(std::size_t)>* job_ = nullptr;
    std::size_t count_ = 0;
    std::atomic<std::size_t> next_{0};
    std::size_t busy_ = 0;
    std::uint64_t generation_ = 0;
};

// What makes two labels of a batch the same picture.
struct PictureKey {
    QString text;
    QRgb colour;
    bool italic;
    int weight, stretch;
    bool operator==(const PictureKey& o) const {
        return colour == o.colour && italic == o.italic && weight == o.weight && stretch == o.stretch &&
               text == o.text;
    }
};
struct PictureKeyHash {
    std::size_t operator()(const PictureKey& k) const {
        return qHash(k.text) ^ (std::size_t(k.colour) * 0x9e3779b97f4a7c15ull) ^
               (std::size_t(k.weight * 2 + k.italic) << 20) ^ std::size_t(k.stretch);
    }
};

// Where and how a label of a batch is drawn.
struct Item {
    std::size_t label;         // its index in the batch
    float x, y, angle, scale;  // as the model-view takes them
    double cosine, sine;       // of the angle
    double p, q;               // quad width and height
    unsigned int texture;
    float lod;                       // the picture's level of detail; < 0: GL's own per pixel
    bool shown;                      // any coverage within the quad
    double x0, x1, y0, y1;           // the part of the quad drawn, y up from its bottom
    float left, right, top, bottom;  // that part in page texture coordinates
};

}  // namespace

// The last batch whose labels were all cached, as step 1 of draw placed
// them: a view drawn again without change (another layer moved, the window
// was uncovered) takes them from here. Valid for the same context, origin and
// scale while the cache's generation stays, that is while every entry met is
// where it was.
struct TextLabelRenderer::BatchMemo {
    QOpenGLContext* context = nullptr;
    double originX = 0.0, originY = 0.0, perPixel = 0.0;
    std::uint64_t generation = 0;
    std::vector<TextLabelParams> labels;
    std::vector<Item> items;
    std::vector<TextLabelTexture*> entries;  // in the order of their lookups
    bool valid = false;
};

TextLabelRenderer* TextLabelRenderer::instance() {
    static TextLabelRenderer* renderer = new TextLabelRenderer;  // lives until the program ends
    return renderer;
}

TextLabelRenderer::TextLabelRenderer()
    : font_(QStringLiteral("Arial"), 24),
      cache_(new TextLabelCache([this](const TextLabelTexture& entry) {
          atlas_.release(
              TextLabelSlot{entry.atlasPage, entry.slotX, entry.slotY, entry.slotWidth, entry.slotHeight});
      })),
      memo_(std::make_unique<BatchMemo>()) {}

TextLabelRenderer::~TextLabelRenderer() = default;

int TextLabelRenderer::textureSide(double extent) {
    const int wanted = static_cast<int>(extent);
    int side = 16;
    while (side < wanted) side *= 2;
    return side;
}

void TextLabelRenderer::measureText(const QString& text, double size, double& width, double& height,
                                    int style) const {
    const QFontMetricsF metrics(font_, const_cast<QImage*>(&measureDevice()));
    const double w = metrics.horizontalAdvance(text);
    const double h = metrics.height();
    const double f = style == 2 ? 1.1 : style == 1 ? 1.05 : 1.0;
    width = w / 18.0 * size * kScale;
    height = h / 18.0 * size * kScale * f;
}

void TextLabelRenderer::watchContext(QOpenGLContext* context) {
    if (!watched_.insert(context).second) return;
    connect(
        context, &QOpenGLContext::aboutToBeDestroyed, this,
        [this, context] {
            const bool current = QOpenGLContext::currentContext() == context;
            // The pages go first: the entries then have nothing left to free.
            atlas_.dropContext(context, current);
            cache_->dropContext(context, current);
            watched_.erase(context);
        },
        Qt::DirectConnection);
}

void TextLabelRenderer::drawLabel(const TextLabelParams& label) { draw(&label, 1); }

void TextLabelRenderer::drawLabels(const std::vector<TextLabelParams>& labels) {
    draw(labels.data(), labels.size());
}

void TextLabelRenderer::draw(const TextLabelParams* labels, std::size_t count) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || count == 0 || font_.family().isEmpty()) return;
    const P2D origin = CoordManager::instance()->origin2D;

    // The level of detail of a label's picture follows from its size when a
    // window pixel spans the same map distance all over the view.
    const double perPixel = mapUnitsPerPixel();

    // A batch drawn as the last one was, in the same view and scale, is
    // placed as it was then; the cache only notes the entries' use.
    BatchMemo& memo = *memo_;
    const bool again = memo.valid && memo.context == context && memo.originX == origin.x &&
                       memo.originY == origin.y && memo.perPixel == perPixel &&
                       memo.generation == cache_->generation() &&
                       std::equal(labels, labels + count, memo.labels.begin(), memo.labels.end());
    std::vector<Item> items;
    atlas_.hold(true);
    if (again) {
        items = memo.items;
        for (TextLabelTexture* entry : memo.entries) cache_->touch(*entry);
    } else {
        // 1. Every label's picture, painted and uploaded when it is new. Slots
        // freed meanwhile (evictions) stay reserved until the batch has drawn.
        items.resize(count);
        std::vector<char> ready(count, 0);
        auto use = [&](std::size_t i, const TextLabelTexture& entry) {
            const TextLabelParams& label = labels[i];
            const double length = std::hypot(label.dx, label.dy);
            Item& item = items[i];
            item.label = i;
            item.x = static_cast<float>(label.x - origin.x);
            item.y = static_cast<float>(label.y - origin.y);
            item.cosine = label.dx / length;
            item.sine = label.dy / length;
            item.angle = static_cast<float>(std::atan2(item.sine, item.cosine) * 180.0 / kPi);
            item.scale = static_cast<float>(label.size * kScale / 100.0);
            item.p = entry.quadWidth;
            item.q = entry.quadHeight;
            item.texture = entry.textureName;
            // The picture: w x h texels from the slot's top left corner.
            const double w = entry.uMax * entry.textureWidth, h = entry.vMax * entry.textureHeight;
            // log2 of the level-0 texels per window pixel (GL's lambda), alike over
            // the whole quad: pinned, GL neither estimates it per pixel nor blends
            // in a second level where it is a whole number. Below 0 the picture is
            // magnified, above the last level that level is taken: both as GL does.
            const bool mipmapped = atlas_.mipmapped(entry.atlasPage);
            int level = mipmapped ? TextLabelAtlas::kMipLevels - 1 : 0;  // the coarsest one GL may read
            item.lod = -1.0f;
            if (mipmapped && perPixel > 0.0 && w > 0.0) {
                const double texel = label.size * kScale / 100.0 * entry.quadWidth / w;  // map units
                const double lod =
                    std::clamp(std::log2(perPixel / texel), 0.0, TextLabelAtlas::kMipLevels - 1.0);
                item.lod = static_cast<float>(std::round(lod * 256.0) / 256.0);
                level = static_cast<int>(std::ceil(item.lod));
            }
            // Only the part of the quad where filtering can reach a covered texel
            // is drawn (the rest would blend nothing): a texel of level L spans
            // 2^L texels of level 0, and bilinear filtering weighs it up to 1.5
            // of its own widths from its start; a finer level reaches less far.
            const double f = static_cast<double>(1 << level);
            const double x0 = std::max(0.0, (std::floor(entry.inkLeft / f) - 0.5) * f);
            const double x1 = std::min(w, (std::floor((entry.inkRight - 1) / f) + 1.5) * f);
            const double y0 = std::max(0.0, (std::floor(entry.inkTop / f) - 0.5) * f);
            const double y1 = std::min(h, (std::floor((entry.inkBottom - 1) / f) + 1.5) * f);
            item.shown = entry.inkRight > entry.inkLeft && x0 < x1 && y0 < y1;
            item.x0 = x0 / w * item.p;
            item.x1 = x1 / w * item.p;
            item.y0 = (h - y1) / h * item.q;
            item.y1 = (h - y0) / h * item.q;
            const double pw = entry.pageWidth, ph = entry.pageHeight;
            item.left = static_cast<float>((entry.slotX + x0) / pw);
            item.right = static_cast<float>((entry.slotX + x1) / pw);
            item.top = static_cast<float>((entry.slotY + y0) / ph);
            item.bottom = static_cast<float>((entry.slotY + y1) / ph);
            ready[i] = 1;
        };
        std::vector<TextLabelTexture*> hits;
        // Cached labels are taken at once; new ones are measured and painted
        // together (on several threads when there are many), then uploaded and
        // cached in the order of the batch. A label met twice is made once.
        std::vector<NewPicture> pictures;
        std::vector<std::pair<std::size_t, std::size_t>> repeats;  // (label, picture)
        std::unordered_map<PictureKey, std::size_t, PictureKeyHash> pending;
        for (std::size_t i = 0; i < count; ++i) {
            const TextLabelParams& label = labels[i];
            if (std::hypot(label.dx, label.dy) < 0.0001 || label.size < 0.001) continue;
            if (TextLabelTexture* hit = cache_->lookup(context, label.text, label.textColour,
                                                             label.italic, label.weight, label.stretch)) {
                use(i, *hit);
                hits.push_back(hit);
                continue;
            }
            auto [it, added] = pending.try_emplace(
                PictureKey{label.text, label.textColour.rgba(), label.italic, label.weight, label.stretch},
                pictures.size());
            if (!added) {
                repeats.emplace_back(i, it->second);
                continue;
            }
            NewPicture picture;
            picture.label = i;
            picture.font = styledFont(font_, label.italic, label.weight, label.stretch);
            pictures.push_back(std::move(picture));
        }
        PictureWorkers::instance().forEachIndex(
            pictures.size(), [&](std::size_t k) { makePicture(pictures[k], labels[pictures[k].label]); });
        std::vector<const TextLabelTexture*> made(pictures.size(), nullptr);
        std::vector<TextLabelTexture> madeCopies(pictures.size());
        std::vector<std::pair<TextLabelSlot, const TextLabelAtlas::Levels*>> uploads;
        for (std::size_t k = 0; k < pictures.size(); ++k) {
            NewPicture& picture = pictures[k];
            const TextLabelParams& label = labels[picture.label];
            TextLabelSlot slot;
            if (!atlas_.allocate(context, label.weight <= 98, picture.slot.width(), picture.slot.height(),
                                 slot))
                continue;
            uploads.emplace_back(slot, &picture.levels);
            const double hScale = label.size * kScale / 100.0;
            TextLabelTexture entry;
            entry.context = context;
            entry.text = label.text;
            entry.textColour = label.textColour;
            entry.italic = label.italic;
            entry.weight = label.weight;
            entry.stretch = label.stretch;
            entry.uMax = picture.w / picture.tw;
            entry.vMax = picture.h / picture.th;
            entry.quadWidth = (picture.w / 18.0) * label.size * kScale / (0.85 * hScale);
            entry.quadHeight = label.size * (picture.h / 18.0) * kScale / (0.85 * hScale);
            entry.textureName = atlas_.textureName(slot.page);
            entry.textureWidth = picture.tw;
            entry.textureHeight = picture.th;
            entry.atlasPage = slot.page;
            entry.slotX = slot.x;
            entry.slotY = slot.y;
            entry.slotWidth = slot.width;
            entry.slotHeight = slot.height;
            entry.pageWidth = atlas_.pageWidth(slot.page);
            entry.pageHeight = atlas_.pageHeight(slot.page);
            if (!picture.ink.isEmpty()) {
                entry.inkLeft = picture.ink.left();
                entry.inkTop = picture.ink.top();
                entry.inkRight = picture.ink.right() + 1;
                entry.inkBottom = picture.ink.bottom() + 1;
            }
            watchContext(context);
            // A later insert may evict this one (new entries keep stamp 0): the
            // batch draws from a copy, its slot held until the end.
            madeCopies[k] = *cache_->insert(entry);
            made[k] = &madeCopies[k];
            use(picture.label, madeCopies[k]);
        }
        atlas_.uploadAll(std::move(uploads));
        for (const auto& [i, k] : repeats)
            if (made[k]) use(i, *made[k]);
        {
            std::size_t kept = 0;
            for (std::size_t i = 0; i < count; ++i)
                if (ready[i]) items[kept++] = items[i];
            items.resize(kept);
        }
        // Every label was cached: the same batch next time starts from here.
        memo.valid = pictures.empty();
        if (memo.valid) {
            memo.context = context;
            memo.originX = origin.x;
            memo.originY = origin.y;
            memo.perPixel = perPixel;
            memo.generation = cache_->generation();
            memo.labels.assign(labels, labels + count);
            memo.items = items;
            memo.entries = std::move(hits);
        }
    }
    if (items.empty()) {
        atlas_.hold(false);
        return;
    }

    // 2. One state set-up.
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_NORMALIZE);
    context->functions()->glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);

    // 3. The text quads, x y s t and the text colour per corner, one array
    // per page and level of detail; the pages hold coverage, which the
    // texture environment's modulation turns into the colour's alpha. A
    // label's corners share its colour: flat shading spares interpolating
    // it. A label with a box first draws the texts before it, then its box.
    struct Vertex {
        float x, y, s, t;
        unsigned char rgba[4];
    };
    struct Group {
        unsigned int texture;
        float lod;
        std::vector<Vertex> vertices;
    };
    std::vector<Group> groups;
    std::vector<unsigned int> pinned;  // pages whose level of detail is pinned
    GLint envMode = GL_MODULATE, shadeModel = GL_SMOOTH;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    glGetIntegerv(GL_SHADE_MODEL, &shadeModel);
    auto flush = [&] {
        bool any = false;
        for (Group& group : groups) {
            std::vector<Vertex>& vertices = group.vertices;
            if (vertices.empty()) continue;
            if (!any) {
                glEnable(GL_TEXTURE_2D);
                glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
                glShadeModel(GL_FLAT);
                glEnableClientState(GL_VERTEX_ARRAY);
                glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                glEnableClientState(GL_COLOR_ARRAY);
                any = true;
            }
            glBindTexture(GL_TEXTURE_2D, group.texture);
            if (group.lod >= 0.0f) {
                glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_LOD, group.lod);
                glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD, group.lod);
                if (std::find(pinned.begin(), pinned.end(), group.texture) == pinned.end())
                    pinned.push_back(group.texture);
            }
            glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &vertices.data()->x);
            glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &vertices.data()->s);
            glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), vertices.data()->rgba);
            glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(vertices.size()));
            vertices.clear();
        }
        if (!any) return;
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glShadeModel(static_cast<GLenum>(shadeModel));
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);  // the colour array leaves the current colour undefined
        glDisable(GL_TEXTURE_2D);
    };
    for (const Item& item : items) {
        const TextLabelParams& label = labels[item.label];
        const double p = item.p, q = item.q;
        // A transparent box without frame lines shows nothing: it is left out.
        if (label.backColour.alpha() > 0 || label.frameCount > 0) {
            flush();
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            glTranslatef(item.x, item.y, 0.0f);
            glRotatef(item.angle, 0.0f, 0.0f, 1.0f);
            glScalef(item.scale, item.scale, item.scale);
            drawLabelBox(-0.15 * q, -0.05 * q, p + 0.15 * q, 1.05 * q, label.frameCount, label.backColour,
                         label.textColour);
            glPopMatrix();
        }
        if (!item.shown) continue;
        auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
            return g.texture == item.texture && g.lod == item.lod;
        });
        if (group == groups.end()) group = groups.insert(groups.end(), Group{item.texture, item.lod, {}});
        std::vector<Vertex>& v = group->vertices;
        const double c = item.cosine * item.scale, s = item.sine * item.scale;
        const QRgb colour = label.textColour.rgba();
        const unsigned char r = qRed(colour), g = qGreen(colour), b = qBlue(colour), a = qAlpha(colour);
        auto corner = [&](double cx, double cy, float u, float t) {
            v.push_back(Vertex{static_cast<float>(item.x + (c * cx - s * cy)),
                               static_cast<float>(item.y + (s * cx + c * cy)),
                               u,
                               t,
                               {r, g, b, a}});
        };
        if (label.dx > 0.0) {
            corner(item.x0, item.y0, item.left, item.bottom);
            corner(item.x1, item.y0, item.right, item.bottom);
            corner(item.x1, item.y1, item.right, item.top);
            corner(item.x0, item.y1, item.left, item.top);
        } else {
            // Pointing left: the text is turned by half a turn about the
            // quad's centre and reads upright.
            corner(p - item.x1, q - item.y1, item.right, item.top);
            corner(p - item.x0, q - item.y1, item.left, item.top);
            corner(p - item.x0, q - item.y0, item.left, item.bottom);
            corner(p - item.x1, q - item.y0, item.right, item.bottom);
        }
    }
    flush();
    // The pages keep GL's own level of detail between batches.
    for (unsigned int texture : pinned) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_LOD, -1000.0f);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD, 1000.0f);
    }
    glPopClientAttrib();
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_DEPTH_TEST);
    atlas_.hold(false);
}

void drawLabelBox(double x0, double y0, double x1, double y1, int frameCount, const QColor& boxColour,
                  const QColor& lineColour) {
    const double s = std::min(std::abs(x1 - x0), std::abs(y1 - y0));
    const double u = 0.06 * s;
    const double v = frameCount * u;
    const double w = (s + 2.0 * u) / 8.0;

    // The rectangle grown by v with its corners cut off by w (convex).
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(5.0f, 5.0f);
    glColor4d(boxColour.redF(), boxColour.greenF(), boxColour.blueF(), boxColour.alphaF());
    const double l = x0 - v, r = x1 + v, b = y0 - v, t = y1 + v;
    glBegin(GL_TRIANGLE_FAN);
    glVertex2d((l + r) / 2.0, (b + t) / 2.0);
    glVertex2d(l, b + w), glVertex2d(l + w, b), glVertex2d(r - w, b), glVertex2d(r, b + w);
    glVertex2d(r, t - w), glVertex2d(r - w, t), glVertex2d(l + w, t), glVertex2d(l, t - w);
    glVertex2d(l, b + w);
    glEnd();
    glPolygonOffset(0.0f, 0.0f);
    glDisable(GL_POLYGON_OFFSET_FILL);

    if (frameCount <= 0) return;
    glLineWidth(2.0f);
    glColor4d(lineColour.redF(), lineColour.greenF(), lineColour.blueF(), lineColour.alphaF());
    for (int i = 0; i < frameCount; ++i) {
        const double p = u * (2.0 * i + 0.1);
        glBegin(GL_LINE_STRIP);
        glVertex2d(l + p, b + w + p);
        glVertex2d(l + p, t - p - w);
        glVertex2d(l + w + p, t - p);
        glVertex2d(r - p - w, t - p);
        glVertex2d(r - p, t - p - w);
        glVertex2d(r - p, b + w + p);
        glVertex2d(r - p - w, b + p);
        glVertex2d(l + w + p, b + p);
        glVertex2d(l + p, b + w + p);
        glEnd();
    }
    glLineWidth(1.0f);
}
