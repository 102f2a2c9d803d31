// Text labels: the texture cache's eviction and its contexts, the label
// textures' sizes and mipmaps, measuring, and labels drawn into a view.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QOpenGLContext>
#include <QRect>

#include <cmath>
#include <functional>
#include <vector>

#include "GLTestSupport.h"
#include "coords/CoordManager.h"
#include "render/labels/TextLabelRenderer.h"

#ifndef GL_TEXTURE_MAX_LEVEL
#define GL_TEXTURE_MAX_LEVEL 0x813D
#endif

namespace {

// Stand-ins for GL contexts: the cache only compares them.
QOpenGLContext* const kViewA = reinterpret_cast<QOpenGLContext*>(0x1000);
QOpenGLContext* const kViewB = reinterpret_cast<QOpenGLContext*>(0x2000);

TextLabelTexture label(QOpenGLContext* context, int n) {
    TextLabelTexture e;
    e.context = context;
    e.text = QStringLiteral("Weg %1").arg(n);
    e.textureName = static_cast<unsigned int>(n + 1);
    return e;
}

TEST(TextLabelCache, KeyHashWeighsEarlyCharactersMore) {
    // "ab": (1 + 10 * 2) * 97 + (1 + 10 * 1) * 98
    EXPECT_EQ(textLabelHash(QStringLiteral("ab")), 21u * 97u + 11u * 98u);
    EXPECT_EQ(textLabelHash(QString()), 0u);
    EXPECT_NE(textLabelHash(QStringLiteral("ab")), textLabelHash(QStringLiteral("ba")));
}

TEST(TextLabelCache, KeysDifferingInAnyFieldAreApart) {
    // "Weg 120" and "Weg 201" share the text hash; the others differ from
    // the first only in colour, slant, weight, stretch or view.
    ASSERT_EQ(textLabelHash(QStringLiteral("Weg 120")), textLabelHash(QStringLiteral("Weg 201")));
    struct Case {
        QOpenGLContext* view;
        const char* text;
        QColor colour;
        bool italic;
        int weight, stretch;
    };
    const std::vector<Case> cases = {
        {kViewA, "Weg 120", Qt::black, false, 50, 100}, {kViewA, "Weg 201", Qt::black, false, 50, 100},
        {kViewA, "Weg 120", Qt::blue, false, 50, 100},  {kViewA, "Weg 120", Qt::black, true, 50, 100},
        {kViewA, "Weg 120", Qt::black, false, 75, 100}, {kViewA, "Weg 120", Qt::black, false, 50, 90},
        {kViewB, "Weg 120", Qt::black, false, 50, 100},
    };
    TextLabelCache cache([](const TextLabelTexture&) {});
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        TextLabelTexture e;
        e.context = c.view;
        e.text = QString::fromLatin1(c.text);
        e.textColour = c.colour;
        e.italic = c.italic;
        e.weight = c.weight;
        e.stretch = c.stretch;
        e.textureName = static_cast<unsigned int>(i + 1);
        cache.insert(e);
    }
    ASSERT_EQ(cache.size(), static_cast<int>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const TextLabelTexture* hit =
            cache.lookup(c.view, QString::fromLatin1(c.text), c.colour, c.italic, c.weight, c.stretch);
        ASSERT_NE(hit, nullptr) << i;
        EXPECT_EQ(hit->textureName, i + 1) << i;
        EXPECT_EQ(hit->hash, textLabelHash(QString::fromLatin1(c.text))) << i;
    }
    EXPECT_FALSE(cache.contains(kViewA, QStringLiteral("Weg 12"), Qt::black, false, 50, 100));
}

TEST(TextLabelCache, EvictsTheLeastRecentLabelOfTheDrawingViewFirst) {
    std::vector<unsigned int> deleted;
    TextLabelCache cache([&](const TextLabelTexture& e) { deleted.push_back(e.textureName); });
    // 531 labels fit without an eviction; every one is drawn again once, in
    // order, so label 0 is the least recent.
    for (int i = 0; i <= TextLabelCache::kCapacity; ++i) cache.insert(label(kViewA, i));
    EXPECT_EQ(cache.size(), TextLabelCache::kCapacity + 1);
    for (int i = 0; i <= TextLabelCache::kCapacity; ++i) {
        const TextLabelTexture e = label(kViewA, i);
        ASSERT_NE(cache.lookup(kViewA, e.text, e.textColour, false, 50, 100), nullptr);
    }
    EXPECT_TRUE(deleted.empty());

    const TextLabelTexture extra = label(kViewA, 1000);
    cache.insert(extra);
    ASSERT_EQ(deleted, std::vector<unsigned int>{1u});  // label 0's texture, at once
    EXPECT_FALSE(cache.contains(kViewA, label(kViewA, 0).text, Qt::black, false, 50, 100));
    EXPECT_TRUE(cache.contains(kViewA, label(kViewA, 1).text, Qt::black, false, 50, 100));
    EXPECT_EQ(cache.size(), TextLabelCache::kCapacity + 1);
    // The new entry was stamped, so it is not the next one to go.
    cache.insert(label(kViewA, 1001));
    EXPECT_EQ(deleted.back(), 2u);
}

TEST(TextLabelCache, TexturesOfAnotherViewWaitForThatView) {
    std::vector<unsigned int> deleted;
    TextLabelCache cache([&](const TextLabelTexture& e) { deleted.push_back(e.textureName); });
    // View B's label is the least recent (stamp 0, inserted first); among the
    // equal stamps of A's labels ...
    cache.insert(label(kViewB, 5000));
    for (int i = 0; i < TextLabelCache::kCapacity; ++i) {
        cache.insert(label(kViewA, i));
        cache.lookup(kViewA, label(kViewA, i).text, Qt::black, false, 50, 100);
    }
    cache.insert(label(kViewA, 700));  // 532nd entry: B's label goes, but not its texture
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(cache.pendingDeletions(), 1);
    EXPECT_EQ(cache.countOf(kViewB), 0);
    // Drawing in A again leaves it waiting; the next look-up in B deletes it.
    cache.lookup(kViewA, label(kViewA, 3).text, Qt::black, false, 50, 100);
    EXPECT_TRUE(deleted.empty());
    cache.lookup(kViewB, QStringLiteral("anything"), Qt::black, false, 50, 100);
    EXPECT_EQ(deleted, std::vector<unsigned int>{5001u});
    EXPECT_EQ(cache.pendingDeletions(), 0);
}

TEST(TextLabelCache, EqualStampsGiveUpTheDrawingViewsLabelFirst) {
    std::vector<unsigned int> deleted;
    TextLabelCache cache([&](const TextLabelTexture& e) { deleted.push_back(e.textureName); });
    // Every entry keeps stamp 0 (never looked up): B's labels come first in
    // the set, yet A's own label is evicted when A inserts.
    for (int i = 0; i < 300; ++i) cache.insert(label(kViewB, i));
    for (int i = 300; i <= TextLabelCache::kCapacity; ++i) cache.insert(label(kViewA, i));
    cache.insert(label(kViewA, 900));
    EXPECT_EQ(cache.pendingDeletions(), 0);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_GE(deleted[0], 301u);  // one of A's
    EXPECT_EQ(cache.countOf(kViewB), 300);
}

TEST(TextLabelCache, AViewThatGoesAwayTakesItsEntries) {
    std::vector<unsigned int> deleted;
    TextLabelCache cache([&](const TextLabelTexture& e) { deleted.push_back(e.textureName); });
    for (int i = 0; i < 3; ++i) cache.insert(label(kViewA, i));
    cache.insert(label(kViewB, 7));
    cache.dropContext(kViewA, false);  // not current: its textures die with it
    EXPECT_EQ(cache.size(), 1);
    EXPECT_TRUE(deleted.empty());
    cache.dropContext(kViewB, true);
    EXPECT_EQ(deleted, std::vector<unsigned int>{8u});
    EXPECT_EQ(cache.size(), 0);
}

TEST(TextLabels, TextureSidesArePowersOfTwoFromSixteen) {
    struct Case {
        double extent;
        int side;
    };
    for (const Case& c : {Case{0.0, 16}, Case{16.0, 16}, Case{16.9, 16}, Case{17.0, 32}, Case{40.0, 64},
                          Case{64.0, 64}, Case{64.5, 64}, Case{65.0, 128}, Case{700.0, 1024}})
        EXPECT_EQ(TextLabelRenderer::textureSide(c.extent), c.side) << c.extent;
}

TEST(TextLabels, ArialIsLiberationSansAndStyleTwoMeasuresHigher) {
    test::ensureGLApplication();
    TextLabelRenderer* renderer = TextLabelRenderer::instance();
    EXPECT_EQ(QFontInfo(renderer->font()).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(renderer->font().pointSize(), 24);

    double w0, h0, w1, h1, w2, h2;
    renderer->measureText(QStringLiteral("Kirchweg"), 50.0, w0, h0, 0);
    renderer->measureText(QStringLiteral("Kirchweg"), 50.0, w1, h1, 1);
    renderer->measureText(QStringLiteral("Kirchweg"), 50.0, w2, h2, 2);
    EXPECT_DOUBLE_EQ(w2, w0);
    EXPECT_NEAR(h2, 1.1 * h0, 1e-12);
    EXPECT_NEAR(h1, 1.05 * h0, 1e-12);
    // Width W/18 size k: 24 points are 32 pixels at 96 dpi.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(32);
    const double pixels = QFontMetricsF(font).horizontalAdvance(QStringLiteral("Kirchweg"));
    EXPECT_NEAR(w0, pixels / 18.0 * 50.0 / 23.9, 0.02 * w0);
}

// The two labels of the reference picture labels.png: a framed one on a box
// and an italic one pointing down left.
std::vector<TextLabelParams> referenceScene() {
    TextLabelParams p;
    p.text = QStringLiteral("Feldweg");
    p.textColour = QColor(30, 30, 160);
    p.backColour = QColor(255, 240, 160, 255);
    p.frameCount = 1;
    p.size = 220;
    p.x = 12;
    p.y = 12;
    TextLabelParams second = p;
    second.text = QStringLiteral("Bachstraße");
    second.dx = -0.5;
    second.dy = -0.2;
    second.x = 250;
    second.y = 120;
    second.italic = true;
    second.backColour = QColor(0, 0, 0, 0);
    second.frameCount = 0;
    return {p, second};
}

class TextLabelsGL : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(target.ok());
        saved = *CoordManager::instance();
        CoordManager::instance()->origin2D = P2D(0.0, 0.0);
        glViewport(0, 0, 256, 128);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 256, 0, 128, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(1, 1, 1, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override { *CoordManager::instance() = saved; }

    TextLabelTexture* cached(const TextLabelParams& p) {
        return TextLabelRenderer::instance()->cache().lookup(QOpenGLContext::currentContext(), p.text,
                                                             p.textColour, p.italic, p.weight, p.stretch);
    }

    test::GLTarget target{256, 128};
    CoordManager saved;
};

TEST_F(TextLabelsGL, TexturesFitTheTextAndOnlyHeavyLabelsGoWithoutMipmaps) {
    TextLabelParams p;
    p.x = 10;
    p.y = 10;
    p.size = 100;
    p.text = QStringLiteral("Tal");
    TextLabelRenderer::instance()->drawLabel(p);
    TextLabelTexture* entry = cached(p);
    ASSERT_NE(entry, nullptr);
    // "Tal" in 32-pixel Liberation Sans is 33..64 pixels wide and high.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(32);
    const QFontMetricsF metrics(font);
    ASSERT_GT(metrics.horizontalAdvance(p.text), 32.0);
    ASSERT_LE(metrics.horizontalAdvance(p.text), 64.0);
    ASSERT_GT(metrics.height(), 32.0);
    ASSERT_LE(metrics.height(), 64.0);
    EXPECT_EQ(entry->textureWidth, 64);
    EXPECT_EQ(entry->textureHeight, 64);
    // In the shared texture the picture takes a slot within those 64 x 64,
    // on the 16-texel grid that keeps its mipmaps its own.
    EXPECT_GT(entry->slotWidth, metrics.horizontalAdvance(p.text));
    EXPECT_LE(entry->slotWidth, 64);
    EXPECT_GT(entry->slotHeight, metrics.height());
    EXPECT_LE(entry->slotHeight, 64);
    EXPECT_EQ(entry->slotX % 16, 0);
    EXPECT_EQ(entry->slotY % 16, 0);
    GLint width = 0, levelOne = 0;
    glBindTexture(GL_TEXTURE_2D, entry->textureName);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levelOne);
    EXPECT_EQ(width, entry->pageWidth);
    EXPECT_EQ(levelOne, entry->pageWidth / 2);  // mipmapped
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);

    p.weight = 99;
    TextLabelRenderer::instance()->drawLabel(p);
    entry = cached(p);
    ASSERT_NE(entry, nullptr);
    glBindTexture(GL_TEXTURE_2D, entry->textureName);
    GLint maxLevel = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(maxLevel, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(TextLabelsGL, NothingIsDrawnForNoDirectionOrNoSize) {
    TextLabelRenderer* renderer = TextLabelRenderer::instance();
    const int before = renderer->cache().size();
    TextLabelParams p;
    p.text = QStringLiteral("Nirgendwo");
    p.size = 100;
    p.dx = 0.00005;
    p.dy = 0.00005;
    renderer->drawLabel(p);
    p.dx = 1;
    p.size = 0.0009;
    renderer->drawLabel(p);
    EXPECT_EQ(renderer->cache().size(), before);
    const QImage picture = target.image();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) ASSERT_EQ(picture.pixel(x, y), qRgb(255, 255, 255));
}

TEST_F(TextLabelsGL, TwoViewsHoldTwoTexturesAndAViewThatGoesAwayDropsItsOwn) {
    TextLabelRenderer* renderer = TextLabelRenderer::instance();
    TextLabelParams p;
    p.text = QStringLiteral("Zwei Ansichten");
    p.size = 40;
    QOpenGLContext* first = QOpenGLContext::currentContext();
    renderer->drawLabel(p);
    QOpenGLContext* second = nullptr;
    {
        test::GLTarget other(64, 64);
        ASSERT_TRUE(other.ok());
        second = QOpenGLContext::currentContext();
        ASSERT_NE(second, first);
        renderer->drawLabel(p);
        EXPECT_TRUE(renderer->cache().contains(first, p.text, p.textColour, false, 50, 100));
        EXPECT_TRUE(renderer->cache().contains(second, p.text, p.textColour, false, 50, 100));
        const int size = renderer->cache().size();
        renderer->drawLabel(p);  // again in the same view: reused
        EXPECT_EQ(renderer->cache().size(), size);
    }
    // The second view's context is gone, and with it its entry.
    EXPECT_EQ(renderer->cache().countOf(second), 0);
    EXPECT_TRUE(renderer->cache().contains(first, p.text, p.textColour, false, 50, 100));
}

TEST_F(TextLabelsGL, ALabelPointingLeftReadsUpright) {
    TextLabelRenderer* renderer = TextLabelRenderer::instance();
    TextLabelParams p;
    p.text = QStringLiteral("Feldweg");
    p.size = 60;
    p.textColour = QColor(30, 30, 160);
    p.backColour = QColor(255, 240, 160, 255);
    p.frameCount = 1;
    p.x = 60;
    p.y = 50;
    renderer->drawLabel(p);
    const QImage right = target.image();

    // Turned by half a turn about the anchor, the quad covers the same area
    // when the anchor moves to the quad's opposite corner, and the text must
    // read the same - not upside down.
    TextLabelTexture* entry = cached(p);
    ASSERT_NE(entry, nullptr);
    const double scale = p.size * TextLabelRenderer::kScale / 100.0;
    glClear(GL_COLOR_BUFFER_BIT);
    TextLabelParams left = p;
    left.dx = -1;
    left.x = p.x + entry->quadWidth * scale;
    left.y = p.y + entry->quadHeight * scale;
    renderer->drawLabel(left);
    const QImage turned = target.image();
    // The box is symmetric in x but not in y (-0.05 Q below, 1.05 Q above),
    // so the comparison is restricted to the quad itself.
    const int x0 = int(std::ceil(p.x)) + 1, x1 = int(p.x + entry->quadWidth * scale) - 1;
    const int top = 128 - int(p.y + entry->quadHeight * scale) + 1, bottom = 128 - int(std::ceil(p.y)) - 1;
    const QImage a = right.copy(x0, top, x1 - x0, bottom - top),
                 b = turned.copy(x0, top, x1 - x0, bottom - top);
    EXPECT_LT(test::meanChannelDifference(a, b), 2.0);
    EXPECT_GT(test::meanChannelDifference(a, a.mirrored(true, true)), 10.0) << "the text is not symmetric";

    // The picture of both: frame, box and the text in its colour.
    glClear(GL_COLOR_BUFFER_BIT);
    for (const TextLabelParams& label : referenceScene()) renderer->drawLabel(label);
    EXPECT_TRUE(test::matchesReference(target.image(), "labels.png", 24));
}

TEST_F(TextLabelsGL, TextEdgesBlendTheTextColourAndItsAlphaOnce) {
    // Text and box share the blue channel (160): wherever the text's edges
    // are filtered and blended, blue stays 160 - an edge that mixed in the
    // colour of the transparent texels around the text would darken it.
    // Half-transparent text over the box: a fully covered pixel is half way
    // between box and text, red (255 + 30) / 2; its alpha taken twice would
    // leave it at 255 - 225 / 4.
    TextLabelRenderer* renderer = TextLabelRenderer::instance();
    struct Case {
        int alpha;
        int darkestRed;
    };
    for (const Case& c : {Case{255, 30}, Case{128, 142}}) {
        glClear(GL_COLOR_BUFFER_BIT);
        TextLabelParams p;
        p.text = QStringLiteral("Kammweg");
        p.size = 360;  // about one texel a pixel: the stems cover whole pixels
        p.x = 20;
        p.y = 30;
        p.textColour = QColor(30, 30, 160, c.alpha);
        p.backColour = QColor(255, 240, 160, 255);
        renderer->drawLabels({p});
        const TextLabelTexture* entry = cached(p);
        ASSERT_NE(entry, nullptr);
        const double scale = p.size * TextLabelRenderer::kScale / 100.0;
        const QImage picture = target.image();
        const int x0 = int(p.x) + 1, x1 = int(p.x + entry->quadWidth * scale) - 1;
        const int top = 128 - int(p.y + entry->quadHeight * scale) + 1, bottom = 128 - int(p.y) - 1;
        int darkest = 255, blueOff = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = x0; x <= x1; ++x) {
                const QRgb px = picture.pixel(x, y);
                darkest = std::min(darkest, qRed(px));
                blueOff = std::max(blueOff, std::abs(qBlue(px) - 160));
            }
        EXPECT_LE(blueOff, 2) << c.alpha;
        EXPECT_NEAR(darkest, c.darkestRed, 4) << c.alpha;
    }
}

TEST_F(TextLabelsGL, ABatchDrawsTheReferenceAndSurvivesEvictionsOfItsOwnLabels) {
    TextLabelRenderer* renderer = TextLabelRenderer::instance();
    renderer->drawLabels(referenceScene());
    EXPECT_TRUE(test::matchesReference(target.image(), "labels.png", 24));

    // Twice as many new labels in one batch as the cache keeps: the first
    // 531 keep stamp 0, and each later one evicts one of them, so the two
    // visible labels at the front are evicted while the batch runs - yet
    // they draw whole. The extra labels lie outside the view.
    QOpenGLContext* context = QOpenGLContext::currentContext();
    renderer->cache().dropContext(context, true);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<TextLabelParams> batch = referenceScene();
    for (int i = 0; i < 2 * TextLabelCache::kCapacity + 2; ++i) {
        TextLabelParams extra;
        extra.text = QStringLiteral("Weg %1").arg(i);
        extra.size = 50;
        extra.x = 1000 + i;
        extra.y = 1000;
        batch.push_back(extra);
    }
    renderer->drawLabels(batch);
    EXPECT_TRUE(test::matchesReference(target.image(), "labels.png", 24));
    EXPECT_EQ(renderer->cache().size(), TextLabelCache::kCapacity + 1);
    for (int i : {0, 1})
        EXPECT_FALSE(renderer->cache().contains(context, batch[i].text, batch[i].textColour, batch[i].italic,
                                                batch[i].weight, batch[i].stretch));
}

// A batch drawn again unchanged is placed as the last time; whatever changes
// in between - a label, the origin, the scale, the cache - is drawn as a
// batch placed afresh draws it.
TEST_F(TextLabelsGL, ABatchDrawnAgainShowsEveryChangeSinceItsLastDraw) {
    TextLabelRenderer* renderer = TextLabelRenderer::instance();
    QOpenGLContext* context = QOpenGLContext::currentContext();
    auto frame = [&](const std::vector<TextLabelParams>& batch) {
        glClear(GL_COLOR_BUFFER_BIT);
        renderer->drawLabels(batch);
        return target.image();
    };
    auto project = [](double width, double height) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width, 0, height, -1, 1);
        glMatrixMode(GL_MODELVIEW);
    };
    const std::vector<TextLabelParams> scene = referenceScene();
    const QImage first = frame(scene);
    frame(scene);  // every label cached now
    const int uses = renderer->cache().useCounter();
    EXPECT_EQ(frame(scene), first);
    EXPECT_EQ(renderer->cache().useCounter(), uses + 2);  // both entries noted as used, as a lookup does

    // The view's entries dropped in between: painted anew into other slots.
    renderer->cache().dropContext(context, true);
    EXPECT_TRUE(test::matchesReference(frame(scene), "labels.png", 24));
    EXPECT_EQ(renderer->cache().countOf(context), 2);

    struct Change {
        const char* what;
        std::function<void(std::vector<TextLabelParams>&)> apply;
        std::function<void()> undo;
    };
    const Change changes[] = {
        {"moved", [](auto& b) { b[1].x += 7.0; }, [] {}},
        {"recoloured", [](auto& b) { b[0].textColour = QColor(160, 30, 30); }, [] {}},
        {"renamed", [](auto& b) { b[1].text = QStringLiteral("Bachgasse"); }, [] {}},
        {"origin", [](auto&) { CoordManager::instance()->origin2D = P2D(-20.0, 5.0); },
         [] { CoordManager::instance()->origin2D = P2D(0.0, 0.0); }},
        {"scale", [&](auto&) { project(512, 256); }, [&] { project(256, 128); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        frame(scene);
        frame(scene);
        std::vector<TextLabelParams> batch = scene;
        change.apply(batch);
        const QImage got = frame(batch);
        frame({scene[0]});  // another batch between: the next one is placed afresh
        const QImage afresh = frame(batch);
        change.undo();
        EXPECT_NE(afresh, first);
        EXPECT_EQ(got, afresh);
    }
}

// A label as the whole picture on one textured quad, GL choosing the level
// of detail for every pixel: translated, turned and scaled by the model-view
// matrix, the picture's corners at (0, 0), (P, 0), (P, Q) and (0, Q).
void drawWholePicture(const TextLabelParams& p, const TextLabelTexture& e) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(static_cast<float>(p.x), static_cast<float>(p.y), 0.0f);
    glRotatef(static_cast<float>(std::atan2(p.dy, p.dx) * 180.0 / 3.141592653589793), 0.0f, 0.0f, 1.0f);
    const auto h = static_cast<float>(p.size * TextLabelRenderer::kScale / 100.0);
    glScalef(h, h, h);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, e.textureName);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4ub(static_cast<GLubyte>(p.textColour.red()), static_cast<GLubyte>(p.textColour.green()),
               static_cast<GLubyte>(p.textColour.blue()), static_cast<GLubyte>(p.textColour.alpha()));
    const double pw = e.pageWidth, ph = e.pageHeight;
    const double left = e.slotX / pw, right = (e.slotX + e.uMax * e.textureWidth) / pw;
    const double top = e.slotY / ph, bottom = (e.slotY + e.vMax * e.textureHeight) / ph;
    const double P = e.quadWidth, Q = e.quadHeight;
    glBegin(GL_QUADS);
    if (p.dx > 0.0) {
        glTexCoord2d(left, bottom), glVertex2d(0, 0);
        glTexCoord2d(right, bottom), glVertex2d(P, 0);
        glTexCoord2d(right, top), glVertex2d(P, Q);
        glTexCoord2d(left, top), glVertex2d(0, Q);
    } else {
        glTexCoord2d(right, top), glVertex2d(0, 0);
        glTexCoord2d(left, top), glVertex2d(P, 0);
        glTexCoord2d(left, bottom), glVertex2d(P, Q);
        glTexCoord2d(right, bottom), glVertex2d(0, Q);
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glColor4f(1, 1, 1, 1);
    glPopMatrix();
}

TEST_F(TextLabelsGL, QuadsCutToTheirCoverageAndPinnedDetailDrawWhatTheWholePictureDraws) {
    // The renderer draws only the part of a quad where filtering reaches a
    // covered texel and names the level of detail itself; GL drawing the
    // whole picture, choosing the level per pixel, must give the same
    // picture. A cut into the text, or a level off by one, shows as a
    // difference of well over 30 at the strokes; Mesa's own estimate of the
    // level is a little coarser than the exact one the renderer names.
    constexpr double kHalf = 18.0 * 0.85 / TextLabelRenderer::kScale / 2.0;  // 16-pixel text: level 1
    struct Case {
        const char* text;
        double size, degrees;
        bool italic, perspective;
        int weight;
    };
    const Case cases[] = {
        {"Wiesenweg 12", kHalf, 30, false, false, 50},  // a whole level
        {"Bachstraße", 220, 200, false, false, 50},     // between 0 and 1, pointing left
        {"Am Hang", 90, -70, false, false, 50},         // about level 2
        {"Ufer", 40, 0, false, false, 50},              // beyond level 3
        {"Kammweg", 400, 10, false, false, 50},         // magnified
        {"Seeweg", 150, 45, true, false, 50},           // italic
        {"Hochweg", 150, 20, false, false, 99},         // heavy: no mipmaps
        {"   ", 200, 0, false, false, 50},              // no coverage at all
        {"Bergweg", 160, 15, false, true, 50},          // under a perspective projection
    };
    TextLabelRenderer* renderer = TextLabelRenderer::instance();
    for (const Case& c : cases) {
        if (c.perspective) {
            // The map plane tilted away: the level of detail varies over a quad.
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glFrustum(-1, 1, -0.5, 0.5, 1, 100);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glTranslatef(0, 0, -2);
            glRotatef(-40, 1, 0, 0);
            glScalef(1 / 64.0f, 1 / 64.0f, 1 / 64.0f);
            glTranslatef(-128, -64, 0);
        }
        TextLabelParams p;
        p.text = QString::fromUtf8(c.text);
        p.size = c.size;
        p.italic = c.italic;
        p.weight = c.weight;
        p.x = 30;
        p.y = 40;
        p.dx = std::cos(c.degrees * 3.141592653589793 / 180.0);
        p.dy = std::sin(c.degrees * 3.141592653589793 / 180.0);
        if (p.dx <= 0.0) p.x = 200;
        p.textColour = QColor(30, 30, 160);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer->drawLabels({p});
        const QImage drawn = target.image();
        const TextLabelTexture* entry = cached(p);
        ASSERT_NE(entry, nullptr) << c.text;
        glClear(GL_COLOR_BUFFER_BIT);
        drawWholePicture(p, *entry);
        const QImage whole = target.image();
        EXPECT_LE(test::maxChannelDifference(drawn, whole), 12) << c.text;
        // The text is in view (and there is none in the empty label).
        QImage blank(whole.size(), whole.format());
        blank.fill(Qt::white);
        EXPECT_EQ(test::maxChannelDifference(whole, blank) > 60, !p.text.trimmed().isEmpty()) << c.text;
    }
}

TEST_F(TextLabelsGL, ABatchLeavesThePagesLevelOfDetailAndTheShadeModelAsItFoundThem) {
    TextLabelRenderer* renderer = TextLabelRenderer::instance();
    TextLabelParams p;
    p.text = QStringLiteral("Lindenweg");
    p.size = 150;
    for (GLenum model : {GL_SMOOTH, GL_FLAT}) {
        glShadeModel(model);
        renderer->drawLabels({p});
        GLint shade = 0;
        glGetIntegerv(GL_SHADE_MODEL, &shade);
        EXPECT_EQ(shade, static_cast<GLint>(model));
    }
    glShadeModel(GL_SMOOTH);
    const TextLabelTexture* entry = cached(p);
    ASSERT_NE(entry, nullptr);
    GLfloat minLod = 0, maxLod = 0;
    glBindTexture(GL_TEXTURE_2D, entry->textureName);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MIN_LOD, &minLod);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD, &maxLod);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(minLod, -1000.0f);
    EXPECT_EQ(maxLod, 1000.0f);
}

TEST_F(TextLabelsGL, AtlasSlotsAreAlignedApartClearedWhenFreedAndPagesReused) {
    TextLabelAtlas atlas;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    auto texels = [&](const TextLabelSlot& slot, int level) {
        const int side = atlas.pageWidth(slot.page) >> level;
        std::vector<unsigned char> page(static_cast<size_t>(side) * side);
        glBindTexture(GL_TEXTURE_2D, atlas.textureName(slot.page));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, level, GL_ALPHA, GL_UNSIGNED_BYTE, page.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        std::vector<unsigned char> out;
        for (int y = slot.y >> level; y < (slot.y + slot.height) >> level; ++y)
            for (int x = slot.x >> level; x < (slot.x + slot.width) >> level; ++x)
                out.push_back(page[static_cast<size_t>(y) * side + x]);
        return out;
    };
    // A 40 x 20 picture takes a 48 x 32 slot; pictures of a page never overlap.
    std::vector<TextLabelSlot> taken(3);
    for (TextLabelSlot& slot : taken) ASSERT_TRUE(atlas.allocate(context, true, 40, 20, slot));
    EXPECT_EQ(taken[0].width, 48);
    EXPECT_EQ(taken[0].height, 32);
    EXPECT_EQ(atlas.pageCount(context), 1);
    for (size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i].x % 16, 0);
        EXPECT_EQ(taken[i].y % 16, 0);
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(
                QRect(taken[i].x, taken[i].y, 48, 32).intersects(QRect(taken[j].x, taken[j].y, 48, 32)));
    }
    // The pages hold coverage: a half-transparent red picture leaves alpha
    // 128 in every level of the slot (the transparent neighbours never mix
    // in down to level 4).
    QImage red(48, 32, QImage::Format_ARGB32_Premultiplied);
    red.fill(QColor(255, 0, 0, 128));
    atlas.upload(taken[1], red);
    for (int level = 0; level < TextLabelAtlas::kMipLevels; ++level)
        for (unsigned char t : texels(taken[1], level)) ASSERT_EQ(t, 128) << level;
    // Freed, the slot is transparent again; the empty page stays for reuse.
    atlas.release(taken[1]);
    for (unsigned char t : texels(taken[1], 0)) ASSERT_EQ(t, 0);
    atlas.release(taken[0]);
    atlas.release(taken[2]);
    EXPECT_EQ(atlas.slotCount(taken[0].page), 0);
    TextLabelSlot again;
    ASSERT_TRUE(atlas.allocate(context, true, 40, 20, again));
    EXPECT_EQ(again.page, taken[0].page);
    // Without mipmaps another page; larger than a page: a page of its own,
    // gone with its picture.
    TextLabelSlot heavy, huge;
    ASSERT_TRUE(atlas.allocate(context, false, 40, 20, heavy));
    EXPECT_NE(heavy.page, again.page);
    EXPECT_FALSE(atlas.mipmapped(heavy.page));
    ASSERT_TRUE(atlas.allocate(context, true, TextLabelAtlas::kPageSide + 1, 16, huge));
    EXPECT_EQ(atlas.pageWidth(huge.page), TextLabelAtlas::kPageSide + 16);
    EXPECT_EQ(atlas.pageCount(context), 3);
    atlas.release(huge);
    EXPECT_EQ(atlas.pageCount(context), 2);
    atlas.dropContext(context, true);
    EXPECT_EQ(atlas.pageCount(context), 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace
