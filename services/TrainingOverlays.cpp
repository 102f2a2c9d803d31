/*
 * Keeps the sprites that the training library draws over the 3D view. create() builds the sprite
 * list and fills it, the library's requests then change texts, pictures and visibility, and
 * layout() works out positions from the inlays visible at that moment, so it has to run again
 * after such changes. The sprite list deletes what it holds; overlay pictures are the exception,
 * being held in a map as well, so that they survive destroy() and join the next list.
 */
#include "services/TrainingOverlays.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>

#include "render/Simple2D.h"

namespace {

// The sans-serif face the library's texts are set in.
const char* const kFontFamily = "Liberation Sans";

bool hasValueSprite(int id) { return id != 1 && id != 15 && id != -2 && id != -1; }

// Ids that share the bottom row. The first pass of layout() reaches the same set by leaving out
// -1, -2, 1 and 15, so a new id in inlayIds() has to fit both tests.
bool isBottomRow(int id) { return (id >= 2 && id <= 10) || id == 17; }

}  // namespace

// layout() walks the records in this order too, so it is also the bottom row's order from left to
// right: 9 stands before 6, and 8 after 10.
const std::vector<int>& TrainingOverlays::inlayIds() {
    static const std::vector<int> ids{-1, -2, 1, 2, 3, 4, 5, 7, 9, 6, 10, 8, 15, 17};
    return ids;
}

TrainingOverlays::TrainingOverlays() = default;

TrainingOverlays::~TrainingOverlays() {
    // destroy() takes the overlay sprites out of the list first; without that the loop below would
    // delete them a second time.
    destroy();
    for (auto& [id, sprite] : overlaySprites_) delete sprite;
}

// Without a sprite list nothing is added: an overlay sprite made before a start waits in
// overlaySprites_ until create() adds it.
void TrainingOverlays::addSprite(Simple2D* sprite) {
    if (sprites_) sprites_->sprites.append(sprite);
}

void TrainingOverlays::create(const QString& backgroundFile) {
    backgroundFile_ = backgroundFile;
    if (!sprites_) {
        sprites_ = std::make_unique<Simple2DDraw>();
        background_ = new Simple2D;
        background_->visible = false;
        backgroundShown_ = false;
        addSprite(background_);
        for (auto& [id, sprite] : overlaySprites_) addSprite(sprite);
    }
    if (inlays_.empty()) createInlays();
}

void TrainingOverlays::createInlays() {
    for (int id : inlayIds()) {
        auto record = std::make_unique<InlayText>();
        record->id = id;
        record->text = new Simple2D;
        record->text->visible = false;
        addSprite(record->text);
        if (hasValueSprite(id)) {
            record->value = new Simple2D;
            record->value->visible = false;
            addSprite(record->value);
        }
        if (id == 1) {
            record->picture = new Simple2D;
            record->picture->visible = false;
            // layout() sets the picture beside the text with an offset of 24, half of this side,
            // so the two numbers change together.
            record->picture->scaleX = record->picture->scaleY = 48.0;
            addSprite(record->picture);
        }
        inlays_.push_back(std::move(record));
    }
}

void TrainingOverlays::destroy() {
    inlays_.clear();
    if (sprites_) {
        // The overlay pictures outlive the training mode: their sprites leave
        // the list before it deletes the rest.
        for (auto& [id, sprite] : overlaySprites_) sprites_->sprites.remove(sprite);
        sprites_.reset();
    }
    background_ = nullptr;
    backgroundShown_ = false;
}

InlayText* TrainingOverlays::inlay(int id) {
    for (auto& r : inlays_)
        if (r->id == id) return r.get();
    return nullptr;
}

Simple2D* TrainingOverlays::overlaySprite(int id) const {
    auto it = overlaySprites_.find(id);
    return it == overlaySprites_.end() ? nullptr : it->second;
}

namespace {
void setShown(InlayText& r, bool on) {
    for (Simple2D* s : {r.text, r.value, r.picture})
        if (s) s->visible = on;
}
}  // namespace

void TrainingOverlays::showInlay(int id) {
    if (InlayText* r = inlay(id)) setShown(*r, true);
}

void TrainingOverlays::hideInlay(int id) {
    if (InlayText* r = inlay(id)) setShown(*r, false);
}

void TrainingOverlays::hideInlays() {
    for (auto& r : inlays_)
        if (r->id != -1 && r->id != 1) setShown(*r, false);
    if (background_) background_->visible = false;
    backgroundShown_ = false;
}

// Paints black on white and takes the inverted red channel as coverage for all four channels:
// white 255 becomes 0, black 0 becomes 255, an edge grey of 55 becomes 200. A null sprite is
// allowed; width and height are set all the same.
void TrainingOverlays::renderText(Simple2D* sprite, const QString& text, int pointSize, int& width,
                                  int& height) {
    QFont font(QString::fromLatin1(kFontFamily), pointSize, QFont::Bold);
    const QFontMetrics metrics(font);
    // At least one pixel each way, so an empty text still makes an image.
    width = std::max(1, metrics.horizontalAdvance(text));
    height = std::max(1, metrics.height());
    QImage painted(width, height, QImage::Format_RGB32);
    painted.fill(Qt::white);
    {
        QPainter p(&painted);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(0, metrics.ascent(), text);
    }
    auto image = std::make_unique<RawImage>();
    image->channels = 4;
    image->alpha = true;
    image->width = width;
    image->height = height;
    image->pixels.resize(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char v = static_cast<unsigned char>(255 - qRed(painted.pixel(x, y)));
            std::memset(image->pixels.data() + (std::size_t(y) * width + x) * 4, v, 4);
        }
    if (sprite) {
        sprite->setImage(std::move(image));
        sprite->scaleX = sprite->scaleY = std::max(width, height);
    }
}

// Renders only what differs from the stored texts. A new record holds empty texts, so setting an
// empty one changes nothing and leaves its size at 0.
bool TrainingOverlays::setInlayText(int id, const QString& first, const QString& second) {
    InlayText* r = inlay(id);
    if (!r) return false;
    bool changed = false;
    if (first != r->first) {
        r->first = first;
        renderText(r->text, first, id == -2 ? 40 : 30, r->firstWidth, r->firstHeight);
        changed = true;
    }
    if (r->value && second != r->second) {
        r->second = second;
        renderText(r->value, second, 30, r->secondWidth, r->secondHeight);
        changed = true;
    }
    // No record has both a value and a picture, so the two blocks can share second; here it is a
    // file name.
    if (r->picture && second != r->second) {
        r->second = second;
        r->picture->loadImage(second.toLocal8Bit().constData());
        changed = true;
    }
    return changed;
}

// Spreads the visible bottom-row inlays with equal gaps, each as wide as the wider of its two
// texts. With W = 800 and widths of 100 and 200 the gap is (800 - 300) / 3 = 166; the centres land
// at 166 + 1 + 50 = 217 and 432 + 1 + 100 = 533.
void TrainingOverlays::layout(int W, int H) {
    int n = 0, sum = 0;
    for (auto& r : inlays_) {
        if (!r->text->visible || r->id == -1 || r->id == 1 || r->id == 15 || r->id == -2) continue;
        int w = r->firstWidth;
        if (r->value && r->secondWidth > w) w = r->secondWidth;
        ++n;
        sum += w;
    }
    const int gap = (W - sum) / (n + 1);
    int x = gap;
    int band = 0;
    for (auto& r : inlays_) {
        if (!r->text->visible) continue;
        int w = r->firstWidth;
        const int h = r->firstHeight;
        if (r->secondWidth > w && r->value && r->id != 1) w = r->secondWidth;
        int xa = 0, ya = 0, xb = 0, yb = 0;
        if (r->id == -2) {
            xa = W / 2;
            ya = (H / 4) * 3;
        } else if (r->id == -1) {
            xa = w / 2 + 10;
            ya = H - h / 2;
        } else if (r->id == 1) {
            xa = W - w / 2 - 10;
            ya = H - h / 2;
            xb = xa - w / 2 - 24;
            yb = ya;
        } else if (r->id == 15) {
            xa = W / 2;
            ya = H - h / 2;
        } else if (isBottomRow(r->id)) {
            xa = x + 1 + w / 2;
            // The value sits above its label: for h = 40 the label is centred at 50, the value at
            // 100, and the band reaches 100 + 20 + 10 = 130.
            ya = h + 10;
            xb = xa;
            yb = 2 * h + 20;
            x = x + gap + w;
            band = std::max(band, 2 * h + 20 + h / 2 + 10);
        }
        r->text->x = xa;
        r->text->y = ya;
        if (r->value && r->id != 1) {
            r->value->x = xb;
            r->value->y = yb;
        } else if (r->picture) {
            r->picture->x = xb;
            r->picture->y = yb;
        }
    }
    band_ = band;
    if (background_) {
        background_->x = W / 2;
        background_->y = band / 2;
        background_->scaleX = W;
        background_->scaleY = band;
    }
    for (auto& [id, pic] : pictures_) {
        Simple2D* sprite = overlaySprite(id);
        if (!sprite) continue;
        const PV_OverlayImage& o = pic.record;
        const int w = o.width, h = o.height;
        int sw = w, sh = h;
        const double aspect = double(w) / double(h);
        if (o.mode == 1) {
            sprite->x = w / 2 + o.left;
            sprite->y = H - o.top - h / 2;
        } else if (o.mode == 2) {
            // A margin of -1 is unset. Two opposite margins stretch the picture between them: 400
            // by 200 with W = 800 and both side margins 100 becomes 600 by 300, centred at x =
            // 400.
            const int L = o.marginLeft, T = o.marginTop, R = o.marginRight, B = o.marginBottom;
            int px = 0, py = 0;
            if (L != -1 && R != -1) {
                sw = W - R - L;
                sh = int(sw / aspect);
                px = sw / 2 + L;
            } else if (L != -1) {
                px = w / 2 + L;
            } else if (R != -1) {
                px = W - w / 2 - R;
            }
            if (T != -1 && B != -1) {
                sh = H - B - T - (o.keepClearOfBand ? band : 0);
                // The side margins left the width alone, so it follows the new height; px was
                // worked out with the old width and is set again below.
                if (sw == w) sw = int(sh * aspect);
                py = sh / 2 + B + (o.keepClearOfBand ? band : 0);
                if (L != -1)
                    px = sw / 2 + L;
                else if (R != -1)
                    px = W - sw / 2 - R;
            } else if (T != -1) {
                py = H - sh / 2 - T;
            } else if (B != -1) {
                py = sh / 2 + B + (o.keepClearOfBand ? band : 0);
            }
            sprite->x = px;
            sprite->y = py;
        }
        sprite->scaleX = sprite->scaleY = std::max(sw, sh);
    }
}

void TrainingOverlays::showBottomBackground() {
    // The file is read once per showing; hideInlays() and destroy() reset the flag.
    if (!background_ || backgroundShown_) return;
    background_->loadImage(backgroundFile_.toLocal8Bit().constData());
    background_->visible = true;
    backgroundShown_ = true;
}

void TrainingOverlays::setOverlayImage(int id, const PV_OverlayImage* image) {
    // The counts come from the library: the copy is sized by them only when
    // they are plausible.
    if (!image || !image->pixels || image->width < 1 || image->width > kMaxOverlaySide || image->height < 1 ||
        image->height > kMaxOverlaySide || image->bytesPerPixel < 1 || image->bytesPerPixel > 4)
        return;
    const std::size_t bytes =
        std::size_t(image->width) * std::size_t(image->height) * std::size_t(image->bytesPerPixel);
    OverlayPicture& copy = pictures_[id];
    copy.record = *image;
    copy.pixels.assign(image->pixels, image->pixels + bytes);
    // The copied record still points at the library's pixels; from here on it points at our own.
    copy.record.pixels = copy.pixels.data();
    Simple2D*& sprite = overlaySprites_[id];
    // A new picture for a known id keeps the sprite and with it its visibility and place.
    if (!sprite) {
        sprite = new Simple2D;
        sprite->visible = true;
        addSprite(sprite);
    }
    auto raw = std::make_unique<RawImage>();
    raw->channels = image->bytesPerPixel;
    raw->alpha = image->bytesPerPixel == 2 || image->bytesPerPixel == 4;
    raw->width = image->width;
    raw->height = image->height;
    raw->pixels = copy.pixels;
    sprite->setImage(std::move(raw));
}

void TrainingOverlays::deleteOverlayImage(int id) {
    pictures_.erase(id);
    auto it = overlaySprites_.find(id);
    if (it == overlaySprites_.end()) return;
    if (sprites_) sprites_->sprites.remove(it->second);
    delete it->second;
    overlaySprites_.erase(it);
}

void TrainingOverlays::setOverlayImageVisible(int id, bool visible) {
    if (Simple2D* s = overlaySprite(id)) s->visible = visible;
}
