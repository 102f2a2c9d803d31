// The GL font kit: finding the font file, opening faces, measuring and
// drawing Latin-1 texts. Widths are checked against Qt's own reading of the
// same file.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QRawFont>

#include "GLTestSupport.h"
#include "render/fonts/FontLocator.h"
#include "render/fonts/GlttFont.h"
#include "tests/support/TestData.h"

namespace {

const std::string& sansFile() {
    static const std::string file = locateFontFile();
    return file;
}

// Advance of a text in Qt's reading of the file at the given pixel size.
double qtAdvance(const QString& text, int size) {
    test::ensureGLApplication();
    QRawFont raw(QString::fromStdString(sansFile()), size);
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    double sum = 0.0;
    for (const QPointF& a : raw.advancesForGlyphIndexes(glyphs)) sum += a.x();
    return sum;
}

int darkPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) ++n;
    return n;
}

QRect darkBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
    return box;
}

}  // namespace

TEST(FontKit, LocatesLiberationSansAlsoForArial) {
    ASSERT_FALSE(sansFile().empty());
    EXPECT_NE(sansFile().find("LiberationSans-Regular"), std::string::npos) << sansFile();
    EXPECT_EQ(locateFontFile("Arial"), sansFile());
}

TEST(FontKit, FaceRefusesMissingAndNonFontFiles) {
    test::TempDir dir;
    test::writeFile(dir.file("notafont.ttf"), "this is plain text, not a TrueType face");
    test::writeFile(dir.file("empty.ttf"), "");
    for (const std::string& path :
         {dir.file("missing.ttf"), dir.file("notafont.ttf"), dir.file("empty.ttf"), dir.path()}) {
        GlttFace face;
        EXPECT_FALSE(face.open(path)) << path;
        EXPECT_FALSE(face.isOpen());
        EXPECT_FALSE(face.errorText().empty());
        // Fonts on a face that did not open never become usable.
        GlttFont font(GlttFontKind::Filled, face);
        EXPECT_FALSE(font.create(12));
        EXPECT_FALSE(font.usable());
        EXPECT_EQ(font.width("Text"), 0.0);
    }
}

TEST(FontKit, MeasuresLatin1TextsLikeQt) {
    GlttFace face;
    ASSERT_TRUE(face.open(sansFile())) << face.errorText();
    GlttFont font(GlttFontKind::Filled, face);
    EXPECT_FALSE(font.create(0));
    EXPECT_FALSE(font.usable());
    for (int size : {10, 12, 24}) {
        ASSERT_TRUE(font.create(size));
        EXPECT_TRUE(font.usable());
        // "Höhe" in Latin-1: the umlaut is one byte.
        const std::string hoehe("H\xf6he");
        for (const auto& [latin1, unicode] :
             std::vector<std::pair<std::string, QString>>{{"5.432.100", "5.432.100"}, {hoehe, "Höhe"}}) {
            EXPECT_NEAR(font.width(latin1), qtAdvance(unicode, size), 0.05 * size)
                << latin1 << " at " << size;
        }
        float x0, y0, x1, y1;
        font.boundingBox("Hg", x0, y0, x1, y1);
        EXPECT_LT(y0, 0.0f);                        // the g descends
        EXPECT_NEAR(y1, 0.729 * size, 0.1 * size);  // cap height of Liberation Sans
        EXPECT_GT(x1, x0);
        EXPECT_GT(font.height(), size * 0.9);
        EXPECT_LT(font.descender(), 0.0);
    }
}

TEST(FontKit, DrawsFilledOutlineAndPixmapTexts) {
    test::GLTarget target(96, 48);
    ASSERT_TRUE(target.ok());
    GlttFace face;
    ASSERT_TRUE(face.open(sansFile()));

    auto draw = [&](GlttFontKind kind) {
        glViewport(0, 0, 96, 48);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 96, 0, 48, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(0, 0, 0);
        glRasterPos2f(4, 10);
        glTranslatef(4, 10, 0);
        GlttFont font(kind, face);
        EXPECT_TRUE(font.create(28));
        font.render("MW");
        glFinish();
        return target.image();
    };
    const QImage filled = draw(GlttFontKind::Filled);
    const QImage outline = draw(GlttFontKind::Outline);
    const QImage pixmap = draw(GlttFontKind::Pixmap);
    // "MW" at 28 points covers a few hundred pixels, the outline traces the
    // same glyphs with lines, and all three stand at the same place.
    EXPECT_GT(darkPixels(filled), 150);
    EXPECT_GT(darkPixels(pixmap), 150);
    EXPECT_GT(darkPixels(outline), 100);
    EXPECT_GT(test::meanChannelDifference(filled, outline), 0.0);
    const QRect box = darkBox(filled);
    for (const QImage* other : {&outline, &pixmap}) {
        const QRect b = darkBox(*other);
        EXPECT_LE(std::abs(b.left() - box.left()), 2);
        EXPECT_LE(std::abs(b.right() - box.right()), 2);
        EXPECT_LE(std::abs(b.top() - box.top()), 2);
        EXPECT_LE(std::abs(b.bottom() - box.bottom()), 2);
    }
    // The base line sits 10 pixels above the bottom, the text starts at x 4.
    EXPECT_NEAR(box.bottom(), 47 - 10, 1);
    EXPECT_NEAR(box.left(), 4 + 2, 2);
}
