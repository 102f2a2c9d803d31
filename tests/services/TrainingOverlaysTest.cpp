// The training overlays: the layout of inlay texts, the band and the
// library's pictures (hand-worked positions), texts set twice, hiding, and
// pictures with implausible sizes.
#include "services/TrainingOverlays.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/Simple2D.h"

namespace {

class Overlays : public ::testing::Test {
protected:
    void SetUp() override { o.create(QStringLiteral("/nonexistent/background.tif")); }
    // Shows the record with the given text sizes.
    InlayText* show(int id, int w1, int h1, int w2 = 0, int h2 = 0) {
        InlayText* r = o.inlay(id);
        r->firstWidth = w1, r->firstHeight = h1, r->secondWidth = w2, r->secondHeight = h2;
        o.showInlay(id);
        return r;
    }
    OverlayPicture* picture(int id, int w, int h, int mode, int l, int t, int r, int b, bool keepClear) {
        std::vector<unsigned char> px(std::size_t(w) * h * 4, 7);
        PV_OverlayImage img{};
        img.mode = mode, img.marginLeft = l, img.marginTop = t, img.marginRight = r, img.marginBottom = b;
        img.keepClearOfBand = keepClear, img.bytesPerPixel = 4, img.width = w, img.height = h,
        img.pixels = px.data();
        o.setOverlayImage(id, &img);
        return const_cast<OverlayPicture*>(&o.overlayPictures().at(id));
    }
    TrainingOverlays o;
};

TEST_F(Overlays, LayoutOfTheTexts) {
    // No bottom-row text: band 0, background scaled to height 0.
    o.layout(1000, 600);
    EXPECT_EQ(o.bandHeight(), 0);
    EXPECT_DOUBLE_EQ(o.background()->scaleY, 0.0);
    EXPECT_DOUBLE_EQ(o.background()->scaleX, 1000.0);

    // Three bottom-row texts 100, 200 and 100 wide on 1000 pixels: gap 150.
    InlayText* a = show(2, 100, 30, 80, 30);
    InlayText* b = show(3, 120, 30, 200, 30);  // the wider second text counts
    InlayText* c = show(4, 100, 30);
    // The top-right text 80 wide with its picture.
    InlayText* top = show(1, 80, 40, 500, 10);
    InlayText* middle = show(-2, 300, 50);
    o.layout(1000, 600);
    struct Case {
        const Simple2D* sprite;
        double x, y;
    } cases[] = {
        {a->text, 201, 40},  {b->text, 501, 40},    {c->text, 801, 40},       {a->value, 201, 80},
        {b->value, 501, 80}, {top->text, 950, 580}, {top->picture, 886, 580}, {middle->text, 500, 450},
    };
    for (const Case& k : cases) {
        EXPECT_DOUBLE_EQ(k.sprite->x, k.x);
        EXPECT_DOUBLE_EQ(k.sprite->y, k.y);
    }
    EXPECT_EQ(o.bandHeight(), 2 * 30 + 20 + 15 + 10);
    EXPECT_DOUBLE_EQ(o.background()->y, 105 / 2);
}

TEST_F(Overlays, LayoutOfThePictures) {
    show(2, 100, 40);  // band 2h + 20 + h/2 + 10 = 130
    OverlayPicture* wide = picture(1, 200, 100, 2, 10, -1, 10, -1, false);
    OverlayPicture* low = picture(2, 60, 40, 2, -1, -1, -1, 5, true);
    OverlayPicture* fixed = picture(3, 50, 20, 1, 0, 0, 0, 0, false);
    fixed->record.left = 30, fixed->record.top = 40;
    OverlayPicture* tall = picture(4, 100, 50, 2, -1, 20, 30, 100, true);
    picture(5, 10, 10, 7, 0, 0, 0, 0, false);
    o.overlaySprite(5)->x = 3;
    o.layout(1000, 600);
    ASSERT_EQ(o.bandHeight(), 130);
    struct Case {
        int id;
        double x, y, scale;
    } cases[] = {
        {1, 500, 0, 980},                                    // left and right margins: 980 wide
        {2, 0, 40 / 2 + 5 + 130, 60},                        // only the bottom margin, clear of the band
        {3, 25 + 30, 600 - 40 - 10, 50},                     // placed from the top left corner
        {4, 1000 - 700 / 2 - 30, 350 / 2 + 100 + 130, 700},  // top and bottom: 350 high, 700 wide
        {5, 3, 0, 10},                                       // any other mode stays
    };
    (void)wide, (void)low, (void)tall;
    for (const Case& k : cases) {
        const Simple2D* s = o.overlaySprite(k.id);
        ASSERT_TRUE(s) << k.id;
        EXPECT_DOUBLE_EQ(s->x, k.x) << k.id;
        EXPECT_DOUBLE_EQ(s->y, k.y) << k.id;
        EXPECT_DOUBLE_EQ(s->scaleX, k.scale) << k.id;
    }
}

TEST_F(Overlays, TextsHidingAndPictureCounts) {
    EXPECT_TRUE(o.setInlayText(3, QStringLiteral("Puls"), QStringLiteral("120")));
    InlayText* r = o.inlay(3);
    EXPECT_GT(r->firstWidth, 0);
    EXPECT_GT(r->firstHeight, 0);
    EXPECT_TRUE(r->text->pending());
    EXPECT_FALSE(o.setInlayText(3, QStringLiteral("Puls"), QStringLiteral("120")));  // unchanged
    EXPECT_FALSE(o.setInlayText(99, QStringLiteral("x"), QString()));                // unknown id
    // White opaque glyphs on a transparent ground.
    const RawImage* img = r->text->pending();
    int opaque = 0;
    for (std::size_t i = 3; i < img->pixels.size(); i += 4) opaque += img->pixels[i] > 200;
    EXPECT_GT(opaque, 0);
    EXPECT_EQ(int(img->pixels[3]), 0);

    for (int id : TrainingOverlays::inlayIds()) o.showInlay(id);
    o.hideInlays();
    for (int id : TrainingOverlays::inlayIds())
        EXPECT_EQ(o.inlay(id)->text->visible, id == -1 || id == 1) << id;

    // Pictures by unchecked counts are ignored.
    struct Case {
        int w, h, bpp;
        bool taken;
    } cases[] = {{2, 2, 4, true},  {0, 2, 4, false}, {2, -1, 4, false}, {8193, 1, 1, false},
                 {2, 2, 5, false}, {2, 2, 0, false}, {1, 8192, 1, true}};
    int id = 100;
    for (const Case& c : cases) {
        std::vector<unsigned char> big(std::size_t(std::max(c.w, 1)) * std::max(c.h, 1) * 4);
        PV_OverlayImage img2{};
        img2.mode = 1, img2.width = c.w, img2.height = c.h, img2.bytesPerPixel = c.bpp,
        img2.pixels = big.data();
        o.setOverlayImage(++id, &img2);
        EXPECT_EQ(o.overlaySprite(id) != nullptr, c.taken) << c.w << "x" << c.h;
    }
    PV_OverlayImage none{};
    none.width = none.height = 1, none.bytesPerPixel = 4;
    o.setOverlayImage(200, &none);  // no pixels
    EXPECT_EQ(o.overlaySprite(200), nullptr);

    // The pictures outlive the sprite list; deleting one drops it.
    o.destroy();
    o.create(QString());
    ASSERT_TRUE(o.overlaySprite(101));
    EXPECT_GE(o.spriteList()->sprites.indexOf(o.overlaySprite(101)), 0);
    o.deleteOverlayImage(101);
    EXPECT_EQ(o.overlaySprite(101), nullptr);
    o.deleteOverlayImage(4711);
}

}  // namespace
