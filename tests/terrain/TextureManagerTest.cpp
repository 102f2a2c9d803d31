// The texture manager and its texture resources: keys, types, level chains,
// segment names, and (with a GL context) uploads, binding and unloading.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <string>

#include "terrain/files/FileManager.h"
#include "terrain/texture/TextureManager.h"
#include "tests/render/GLTestSupport.h"
#include "tests/support/TestData.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace {

// Type 1 is the one detectTextureType gives for plain picture names such as "x.jpg". The tests
// start from this request and change single fields; a different keySuffix gives a second,
// independent texture of the same file.
terrain::TextureDesc imageDesc(const std::string& source) {
    terrain::TextureDesc d;
    d.source = source;
    d.textureType = 1;
    return d;
}

TEST(TextureKeys, AreaTargetAndSuffix) {
    struct Case {
        int source[4];
        int target[4];
        const char* suffix;
        const char* key;
    };
    // Each row gives source area, target area, suffix and expected key. The third row shows that a
    // target area counts only beside a non-zero source area, the fourth that a suffix takes the
    // place of the area numbers instead of following them.
    const Case cases[] = {
        {{0, 0, 255, 255}, {0, 0, 0, 0}, "", "a.jpg_0_0_255_255"},
        {{0, 0, 255, 255}, {10, 20, 30, 40}, "", "a.jpg_0_0_255_255_10_20_30_40"},
        {{0, 0, 0, 0}, {10, 20, 30, 40}, "", "a.jpg"},
        {{0, 0, 255, 255}, {0, 0, 0, 0}, "_x", "a.jpg_x"},
    };
    for (const Case& c : cases) {
        terrain::TextureDesc d = imageDesc("a.jpg");
        std::copy(c.source, c.source + 4, d.sourceArea);
        std::copy(c.target, c.target + 4, d.targetArea);
        d.keySuffix = c.suffix;
        EXPECT_EQ(textureKeyOf(d), c.key);
    }
    terrain::TextureDesc server;
    server.setMapServerRequest("srv", "layer", "style", 3, 4);
    EXPECT_EQ(textureKeyOf(server), "srv_layer_style_3_4");
    // A negative row drops the column as well: requestColumn 3 from the call above no longer shows
    // in the key.
    server.requestRow = -1;
    EXPECT_EQ(textureKeyOf(server), "srv_layer_style");
    terrain::TextureDesc pyramid;
    pyramid.source = "p.mpf";
    pyramid.textureType = 3;
    // A pyramid is keyed by its name alone, so a non-zero source area must not add "_0_0_9_0".
    pyramid.sourceArea[2] = 9;
    EXPECT_EQ(textureKeyOf(pyramid), "p.mpf");
    // A kind that has no key rule yields the empty key rather than falling back to the source
    // name.
    pyramid.kind = 7;
    EXPECT_EQ(textureKeyOf(pyramid), "");
}

TEST(TextureKeys, DetectedTypes) {
    // The ending is compared without regard to case. A name with no ending or an unlisted one
    // counts as type 2, while ".cfg" gives 0, the type createTexture turns down as unknown.
    const std::pair<const char*, uint32_t> cases[] = {
        {"x.jpg", 1}, {"x.TIF", 1}, {"x.qtf", 1}, {"x.map", 1}, {"x.pne", 2}, {"x.qthf", 2},
        {"x", 2},     {"x.xyz", 2}, {"c.MPF", 3}, {"b.ecw", 4}, {"x.jp2", 4}, {"x.cfg", 0},
    };
    for (auto [name, type] : cases) EXPECT_EQ(detectTextureType(std::string(name)), type) << name;
    terrain::TextureDesc server;
    // The first argument looks like a picture name, yet the map server request decides: the type
    // is 0, not the 1 of "x.jpg".
    server.setMapServerRequest("x.jpg", "a", "b");
    EXPECT_EQ(detectTextureType(server), 0u);
}

TEST(TextureLevels, SizesAndCounts) {
    uint32_t w = 0, h = 0;
    // Without a wanted size the picture's own sides are rounded up to powers of two: 300 becomes
    // 512 and 200 becomes 256. The chain runs until both sides are 1, so the longer side sets the
    // count: 512, 256, ... 2, 1 are ten levels.
    levelZeroSize(0, 0, 300, 200, false, w, h);
    EXPECT_EQ(w, 512u);
    EXPECT_EQ(h, 256u);
    ASSERT_EQ(levelCountFor(w, h, false), 10);
    uint32_t ws[10], hs[10];
    computeLevelSizes(w, h, false, 10, ws, hs);
    // Level 8 is 512 / 256 = 2 wide and 256 / 256 = 1 high. The height has then reached its floor
    // and stays 1 at level 9 while the width still halves.
    EXPECT_EQ(ws[8], 2u);
    EXPECT_EQ(hs[8], 1u);
    EXPECT_EQ(ws[9], 1u);
    EXPECT_EQ(hs[9], 1u);

    // A border adds one pixel on each side after rounding: 512 + 2 and 256 + 2. Only the inner
    // size halves from level to level, so level 1 is 256 + 2 by 128 + 2, and the level count stays
    // that of the unbordered texture.
    levelZeroSize(0, 0, 300, 200, true, w, h);
    EXPECT_EQ(w, 514u);
    EXPECT_EQ(h, 258u);
    ASSERT_EQ(levelCountFor(w, h, true), 10);
    computeLevelSizes(w, h, true, 10, ws, hs);
    EXPECT_EQ(ws[1], 258u);
    EXPECT_EQ(hs[1], 130u);
    EXPECT_EQ(hs[9], 3u);  // a bordered side never drops below 3

    // Both sides would round up to 2048 but are capped at 1024 one by one, so the proportions of
    // the picture are not kept.
    levelZeroSize(0, 0, 2000, 1500, false, w, h);
    EXPECT_EQ(w, 1024u);
    EXPECT_EQ(h, 1024u);
    // A wanted size given in the first two arguments replaces the picture's size and is itself
    // rounded up: 100 to 128, 60 to 64.
    levelZeroSize(100, 60, 2000, 1500, false, w, h);
    EXPECT_EQ(w, 128u);
    EXPECT_EQ(h, 64u);
}

TEST(TextureLevels, EcwSegmentGrid) {
    // Each row holds width, height, expected columns and expected rows. Only whole segments count,
    // and each direction is divided by itself: 1023 x 4096 has no column but still four rows.
    const int cases[][4] = {{5000, 3000, 4, 2}, {1024, 1024, 1, 1}, {1023, 4096, 0, 4}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        // Starting at -1 makes the rows that expect 0 fail if the call leaves its outputs unset.
        int columns = -1, rows = -1;
        ecwSegmentGrid(c[0], c[1], 1024, 1024, columns, rows);
        EXPECT_EQ(columns, c[2]) << c[0];
        EXPECT_EQ(rows, c[3]) << c[1];
    }
    // 5000 x 3000: the last 5000 - 4 x 1024 = 904 columns and 3000 - 2 x 1024 = 952 rows stay out.
    EXPECT_EQ(5000 - 4 * 1024, 904);
    EXPECT_EQ(3000 - 2 * 1024, 952);
}

TEST(TextureNames, SegmentsAndLevelFiles) {
    // Column and row each become two letters, counted in base 26 with a = 0, column first: 27 = 1
    // x 26 + 1 gives "bb" and 1 gives "ab".
    EXPECT_EQ(pyramidSegmentName("base", 27, 1), "base.bbab");
    EXPECT_EQ(pyramidSegmentName("base", 0, 0), "base.aaaa");
    // Names are not cut: a 300-character base name keeps every character.
    const std::string longBase(300, 'q');
    EXPECT_EQ(pyramidSegmentName(longBase, 1, 2), longBase + ".abac");
    // The level letter follows the stem directly, without a dot, and level 0 is "a".
    EXPECT_EQ(levelFileName("tex", 0, "jpg"), "texa.jpg");
    EXPECT_EQ(levelFileName("tex", 1, "jpg"), "texb.jpg");
    EXPECT_EQ(levelFileName("tex", 2, "jpg"), "texc.jpg");
    EXPECT_EQ(bitsOfPixelFormat(1), 24);
    EXPECT_EQ(pixelFormatOfChannels(0), 4u);
}

TEST(TextureManagerHeadless, FailedKeysAndBadHandles) {
    // A manager of its own, not the shared instance, keeps the failed keys of this test out of the
    // others. The requests below fail before any GL context is needed.
    CTextureManager m;
    terrain::TextureDesc d;
    d.source = "scene.cfg";
    EXPECT_FALSE(m.createTexture(d));
    EXPECT_EQ(m.getLastError(), "unknown texture type");
    // The failure is remembered under the key. getLastError above has already taken the first
    // message, so an unread error here could only come from a second attempt.
    terrain::TextureDesc again;
    again.source = "scene.cfg";
    EXPECT_FALSE(m.createTexture(again));
    EXPECT_FALSE(m.hasUnreadError());    // no second attempt, no new text
    EXPECT_TRUE(m.hasKey("SCENE.CFG"));  // keys ignore case

    terrain::TextureDesc server;
    server.setMapServerRequest("x.jpg", "a", "b");
    // Setting type 1 by hand does not turn a map server request into a picture: it is still
    // refused, with a message of its own.
    server.textureType = 1;
    EXPECT_FALSE(m.createTexture(server));
    EXPECT_EQ(m.getLastError(), "ArcIMS not supported");

    // An empty handle is answered with neutral values: format 4, the same as for zero channels, no
    // columns, and false from both bind calls.
    EXPECT_EQ(m.getPixelFormat(TextureHandle()), 4u);
    EXPECT_EQ(m.getSegmentColumns(TextureHandle()), 0);
    EXPECT_FALSE(m.bindTexture(TextureHandle(), 0));
    EXPECT_FALSE(m.bindSegment(TextureHandle(), 0, 0, 0));
}

// The program gives its budget before it makes the texture manager: the
// manager takes it when it is made. A fresh process, so that no other test
// made the manager before.
TEST(TextureManagerDeathTest, TakesABudgetGivenBeforeItWasMade) {
    // In this style googletest runs the test program again for the child instead of only forking,
    // so no singleton made earlier in the parent is carried over. The child reports through its
    // exit code: 0 if a budget of 1000 became a limit of 700, seven tenths of it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setTextureMemoryBudget(1000);
            std::exit(CTextureManager::instance()->getMemoryLimit() == 700 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// ------------------------------------------------------------ with GL

class TextureGL : public ::testing::Test {
protected:
    void SetUp() override {
        target = std::make_unique<test::GLTarget>(64, 64);
        // A skip in SetUp also keeps the test body from running, so the tests below use GL without
        // asking again.
        if (!target->ok()) GTEST_SKIP() << "no GL context";
    }
    // Writes a three-channel TIFF into the test's folder and returns its full path, ready to be a
    // request's source. The values differ by column, row and channel and wrap at 256: x = 81, y =
    // 3, c = 0 gives 258, stored as 2.
    std::string picture(const std::string& name, int w, int h) {
        const std::string path = dir.file(name);
        tt::writeTiff(
            path, tt::pattern(w, h, 3, [](int x, int y, int c) { return uint8_t(x * 3 + y * 5 + c * 40); }));
        return path;
    }
    test::TempDir dir;
    // The target is made anew for each test, while CTextureManager::instance() is shared by them
    // all. Tests therefore release their textures before they end and compare shared counters with
    // a value read beforehand.
    std::unique_ptr<test::GLTarget> target;
};

TEST_F(TextureGL, UploadedBytesAndSharing) {
    CTextureManager& m = *CTextureManager::instance();
    const std::string path = picture("u.tif", 300, 200);
    terrain::TextureDesc plain = imageDesc(path);
    plain.pixelFormat = 1;
    // Without separate suffixes this request and the mipmapped one below would have the same key
    // and share one texture.
    plain.keySuffix = "_plain";
    TextureHandle h = m.createTexture(plain);
    ASSERT_TRUE(h) << m.getLastError();
    EXPECT_EQ(h.table(), 0u);
    EXPECT_EQ(m.getTextureWidth(h), 512u);
    EXPECT_EQ(m.getTextureHeight(h), 256u);
    EXPECT_EQ(m.getLevelCount(h), 10);
    // Only level 0 counts without mipmapping, although the level count is 10: 512 x 256 x 3 bytes
    // = 393216.
    EXPECT_EQ(m.peekStandard(h)->uploadedBytes, 393216);

    terrain::TextureDesc mip = imageDesc(path);
    mip.pixelFormat = 1;
    mip.flags = terrain::TextureDesc::kMipmapping;
    mip.keySuffix = "_mip";
    TextureHandle hm = m.createTexture(mip);
    ASSERT_TRUE(hm);
    // Mipmaps are counted as a third on top: 393216 x 4 / 3 = 524288. Adding up the ten levels one
    // by one would give 524289.
    EXPECT_EQ(m.peekStandard(hm)->uploadedBytes, 524288);

    terrain::TextureDesc same = imageDesc(path);
    same.pixelFormat = 1;
    same.keySuffix = "_plain";
    EXPECT_EQ(m.createTexture(same), h);
    EXPECT_TRUE(m.bindTexture(h, 0));
    // A negative level is refused, and so is a segment of a texture that has none.
    EXPECT_FALSE(m.bindTexture(h, -1));
    EXPECT_FALSE(m.bindSegment(h, 0, 0, 0));

    // A released locked texture stays usable through its handle.
    m.lockTexture(h);
    // Creations are not counted: the texture was requested twice, yet one release removes its key.
    // The lock alone keeps the handle valid; unlockTexture returns the locks left, and after the
    // release that follows the handle is refused.
    m.releaseTexture(h);
    EXPECT_FALSE(m.hasKey(path + "_plain"));
    EXPECT_TRUE(m.bindTexture(h, 0));
    EXPECT_EQ(m.unlockTexture(h), 0u);
    m.releaseTexture(h);
    EXPECT_FALSE(m.bindTexture(h, 0));
    m.releaseTexture(hm);
}

TEST_F(TextureGL, LevelFilesBorderAndMissingFile) {
    CTextureManager& m = *CTextureManager::instance();
    // The names follow levelFileName: stem "lv", then "a" and "b" for levels 0 and 1, each half
    // the size of the one before.
    picture("lva.tif", 64, 32);
    picture("lvb.tif", 32, 16);
    terrain::TextureDesc d;
    d.setLevelFiles(dir.file("lv"), "tif", 1, 1, 255, 0, false, false, true, 0);
    TextureHandle h = m.createTexture(d);
    ASSERT_TRUE(h) << m.getLastError();
    EXPECT_EQ(h.table(), 0u);
    COGLTextureResource* r = m.peekStandard(h);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->levelFiles.size(), 2u);
    // The resource measures with the border, 64 + 2, whereas getTextureWidth reports the usable
    // 64.
    EXPECT_EQ(r->levelWidth(0), 66u);  // bordered
    EXPECT_EQ(m.getTextureWidth(h), 64u);
    m.releaseTexture(h);

    terrain::TextureDesc missing = imageDesc(dir.file("none.tif"));
    EXPECT_FALSE(m.createTexture(missing));
    EXPECT_NE(m.getLastError(), "no error");
}

TEST_F(TextureGL, UnloadUnusedKeepsLockedAndBound) {
    CTextureManager& m = *CTextureManager::instance();
    const std::string path = picture("e.tif", 16, 16);
    terrain::TextureDesc a = imageDesc(path);
    a.keySuffix = "_a";
    terrain::TextureDesc b = imageDesc(path);
    b.keySuffix = "_b";
    TextureHandle ha = m.createTexture(a), hb = m.createTexture(b);
    ASSERT_TRUE(ha && hb);
    m.lockTexture(hb);
    // Unloading frees the picture but keeps handle and key, so the next bind can load it again by
    // itself. The lock on hb is what exempts it.
    m.unloadUnused(0);
    EXPECT_TRUE(m.textureNeedsLoad(ha));
    EXPECT_FALSE(m.textureNeedsLoad(hb));
    EXPECT_TRUE(m.bindTexture(ha, 0));  // loads again
    EXPECT_FALSE(m.textureNeedsLoad(ha));
    m.unlockTexture(hb);
    m.releaseTexture(ha);
    m.releaseTexture(hb);
}

// Textures given up stay loaded under their keys while the memory limit
// allows: taken again they load nothing. Beyond the limit the ones given up
// longest ago go first, and the textures keep within the limit.
TEST_F(TextureGL, RetiredTexturesStayWithinTheLimit) {
    CTextureManager& m = *CTextureManager::instance();
    const int64_t oldLimit = m.getMemoryLimit();
    const std::string path = picture("r.tif", 32, 32);
    // Serves both for a new texture and for taking back a retired one, since a known key returns
    // its old handle. Binding ensures the texture is really loaded. ASSERT macros cannot be used
    // in a lambda that returns a value, hence EXPECT.
    auto make = [&](const char* suffix) {
        terrain::TextureDesc d = imageDesc(path);
        d.keySuffix = suffix;
        const TextureHandle h = m.createTexture(d);
        EXPECT_TRUE(h && m.bindTexture(h, 0)) << suffix;
        return h;
    };
    auto loads = [&] { return m.textureLoads(); };
    // Whatever else the shared manager holds is taken off, so the sums below concern only this
    // test's textures.
    const int64_t base = m.getMemoryInUse();

    m.setMemoryLimit(int64_t(1) << 40);
    const TextureHandle a = make("_ra");
    // All textures here come from one picture with the same settings, so this one size stands for
    // each of them.
    const int64_t size = m.getMemoryInUse() - base;
    ASSERT_GT(size, 0);
    m.retireTexture(a);
    EXPECT_TRUE(m.isRetired(a));
    EXPECT_TRUE(m.hasKey(path + "_ra"));
    int64_t before = loads();
    EXPECT_EQ(make("_ra"), a);
    EXPECT_EQ(loads(), before);
    EXPECT_FALSE(m.isRetired(a));

    // Room for two and a half: of a, b, c given up in that order a goes. b
    // taken back and given up again was used after c, so the load of a new
    // texture d pushes c out.
    m.setMemoryLimit(base + size * 5 / 2);
    const TextureHandle b = make("_rb"), c = make("_rc");
    // Three textures need 3 x size against room for 2.5 x size. Dropping a leaves 2 x size, so b
    // and c can stay.
    for (TextureHandle h : {a, b, c}) m.retireTexture(h);
    EXPECT_FALSE(m.hasKey(path + "_ra"));
    // Dropping a retired texture ends its handle too, unlike unloading, after which the handle can
    // still be bound.
    EXPECT_EQ(m.peekTexture(a), nullptr);
    EXPECT_EQ(m.getMemoryInUse(), base + 2 * size);
    // Counted from before b is taken back, so the single load expected below also proves that b
    // needed none.
    before = loads();
    EXPECT_EQ(make("_rb"), b);
    m.retireTexture(b);
    const TextureHandle d = make("_rd");
    EXPECT_EQ(loads(), before + 1);  // d only
    EXPECT_FALSE(m.hasKey(path + "_rc"));
    EXPECT_TRUE(m.isRetired(b));
    EXPECT_EQ(m.retiredCount(), 1u);
    EXPECT_LE(m.getMemoryInUse(), m.getMemoryLimit());

    // Without a limit nothing is kept.
    m.setMemoryLimit(0);
    // Lowering the limit drops retired textures at once, without waiting for the next load. d is
    // still in use and goes only when it is retired.
    EXPECT_FALSE(m.hasKey(path + "_rb"));
    m.retireTexture(d);
    EXPECT_FALSE(m.hasKey(path + "_rd"));
    EXPECT_EQ(m.retiredCount(), 0u);
    EXPECT_EQ(m.getMemoryInUse(), base);
    // and what is not drawn is unloaded; drawn again it counts as loaded again
    const TextureHandle e = make("_re");
    const int64_t again = m.texturesLoadedAgain();
    m.unloadUnused(0);
    EXPECT_TRUE(m.textureNeedsLoad(e));
    EXPECT_TRUE(m.bindTexture(e, 0));
    EXPECT_EQ(m.texturesLoadedAgain(), again + 1);
    m.releaseTexture(e);
    m.setMemoryLimit(oldLimit);
}

TEST_F(TextureGL, PyramidSegmentsWithOffsets) {
    CTextureManager& m = *CTextureManager::instance();
    // Two columns, one row, offset (27, 1): the segments are p.bbab and p.bcab.
    tt::writeText(dir.file("p.mpf"), "[BASENAME]\n" + dir.file("p") +
                                         "\n[RESOLUTION]\n64 32\n[PARTS]\n2 1\n[OFFSET]\n27 1\n"
                                         "[MAXLEVEL]\n1\n");
    // The last letter is the level: "a" is 64 / 2 = 32 pixels wide, "b" half of that. The offset
    // is already part of the letters, so column 0 is found under 27, "bb".
    picture("p.bbaba.tiff", 32, 32);
    picture("p.bbabb.tiff", 16, 16);
    picture("p.bcaba.tiff", 32, 32);
    picture("p.bcabb.tiff", 16, 16);
    terrain::TextureDesc d;
    // The ending is written differently from the file made above. The request must still be
    // recognised as a pyramid, and getTextureFileName returns the spelling as requested.
    d.source = dir.file("p.MPF");
    TextureHandle h = m.createTexture(d);
    ASSERT_TRUE(h) << m.getLastError();
    EXPECT_EQ(h.table(), 1u);
    EXPECT_TRUE(m.isMpfTexture(h));
    EXPECT_EQ(m.getSegmentColumns(h), 2);
    EXPECT_EQ(m.getSegmentRows(h), 1);
    // For a pyramid this is the width of one segment, not the 64 of the whole.
    EXPECT_EQ(m.getTextureWidth(h), 32u);
    int x = 0, y = 0;
    m.getPyramidOffset(h, x, y);
    EXPECT_EQ(x, 27);
    EXPECT_EQ(y, 1);
    EXPECT_TRUE(m.getPyramidFileHandle(h));
    EXPECT_EQ(m.getTextureFileName(h), dir.file("p.MPF"));
    // Each segment is listed under a key of its own, with the offset in its letters: column 1 is
    // 27 + 1 = 28, "bc".
    EXPECT_TRUE(m.hasKey(dir.file("p.bcab")));
    EXPECT_TRUE(m.bindSegment(h, 1, 0, 0));
    EXPECT_FALSE(m.bindSegment(h, 1, 0, -1));
    // A pyramid is drawn by segment only; binding it as a whole is refused.
    EXPECT_FALSE(m.bindTexture(h, 0));
    m.lockSegmentTexture(h, 0, 0);
    EXPECT_EQ(m.unlockSegmentTexture(h, 0, 0), 0u);
    // Column 5 does not exist and also gives 0, so this result does not tell a last lock removed
    // from a wrong index.
    EXPECT_EQ(m.unlockSegmentTexture(h, 5, 0), 0u);
    m.releaseTexture(h);
}

TEST_F(TextureGL, ReusedSlotsGetNewCheckBytes) {
    CTextureManager& m = *CTextureManager::instance();
    const std::string path = picture("r.tif", 8, 8);
    terrain::TextureDesc a = imageDesc(path);
    a.keySuffix = "_r1";
    TextureHandle first = m.createTexture(a);
    ASSERT_TRUE(first);
    m.releaseTexture(first);
    terrain::TextureDesc b = imageDesc(path);
    b.keySuffix = "_r2";
    TextureHandle second = m.createTexture(b);
    ASSERT_TRUE(second);
    // The freed slot is handed out again, so the index alone would let the old handle reach the
    // new texture. The check value is what tells the two apart.
    EXPECT_EQ(second.index(), first.index());
    EXPECT_NE(second.check(), first.check());
    EXPECT_FALSE(m.bindTexture(first, 0));  // the stale handle is refused
    EXPECT_TRUE(m.bindTexture(second, 0));
    m.releaseTexture(second);
}

TEST_F(TextureGL, UnloadWhileRequestRunsLeavesItToTheManager) {
    CTextureManager& m = *CTextureManager::instance();
    const std::string path = picture("q.tif", 8, 8);
    terrain::TextureDesc a = imageDesc(path);
    a.keySuffix = "_q";
    TextureHandle h = m.createTexture(a);
    ASSERT_TRUE(h);
    COGLTextureResource* r = m.peekStandard(h);
    // A request still running when the texture is unloaded.
    CImageFileResource::Future running;
    // The future is planted by hand with no loader behind it, so the test decides when the answer
    // comes. Copies share one state: what is set on running later is seen by the manager.
    r->pending = running;
    r->pendingFlag = true;
    r->pendingLevel = 0;
    const size_t before = m.pendingRequestCount();
    // Unloading does not wait for the answer. The resource gives up its request and the manager
    // takes it over, which raises the count by one.
    m.unloadTexture(h);
    EXPECT_FALSE(r->pendingFlag);
    EXPECT_EQ(m.pendingRequestCount(), before + 1);
    m.addPendingRequest(running);  // the same request is listed once
    EXPECT_EQ(m.pendingRequestCount(), before + 1);
    // A request without an answer survives collecting.
    m.collectPendingRequests();
    EXPECT_EQ(m.pendingRequestCount(), before + 1);
    ImageRegion done;
    done.pixels = std::make_shared<std::vector<uint8_t>>(16, 1);
    std::weak_ptr<std::vector<uint8_t>> watch = done.pixels;
    running.set(done);
    // The test lets go of its own references here; otherwise the pixels would live on and watch
    // could not expire, even with the manager's copy gone.
    done.pixels.reset();
    running = CImageFileResource::Future();
    m.collectPendingRequests();  // the orphaned answer and its pixels go
    EXPECT_EQ(m.pendingRequestCount(), before);
    EXPECT_TRUE(watch.expired());
    m.releaseTexture(h);
}

TEST_F(TextureGL, EcwRasterInLockedSegments) {
    CTextureManager& m = *CTextureManager::instance();
    const std::string path = dir.file("r.jp2");
    // Only whole segments of 1024 count: 2100 / 1024 gives two columns and 1100 / 1024 one row; 52
    // columns and 76 rows of pixels stay out.
    ASSERT_TRUE(tt::writeJp2(path, tt::pattern(2100, 1100, 3, [](int x, int, int) { return uint8_t(x); })));
    terrain::TextureDesc d;
    d.source = path;
    d.initialLevel = -1;  // nothing read yet
    d.pixelFormat = 1;
    TextureHandle h = m.createTexture(d);
    ASSERT_TRUE(h) << m.getLastError();
    EXPECT_EQ(h.table(), 2u);
    EXPECT_TRUE(m.isEcwTexture(h));
    EXPECT_EQ(m.getSegmentColumns(h), 2);
    EXPECT_EQ(m.getSegmentRows(h), 1);
    EXPECT_EQ(m.getTextureWidth(h), 1024u);
    // A raster segment is keyed by its pixel area, both ends included: column 1 covers x from 1024
    // to 2047 and y from 0 to 1023.
    EXPECT_TRUE(m.hasKey(path + "_1024_0_2047_1023"));
    // Segments stay locked, so unloading unused textures keeps them.
    m.unloadUnused(0);
    // This test never locked the segment: the lock removed here was set when the texture was made.
    EXPECT_EQ(m.unlockSegmentTexture(h, 1, 0), 0u);
    m.releaseTexture(h);
}

}  // namespace
