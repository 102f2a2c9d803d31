// Feature text: the label parameters handed to the renderer (colours, plate
// alpha, size, weight), measuring, and the 3D signs of the place names.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>

#include "FeatureFixture.h"
#include "RecordingLabels.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "features/FeatureText.h"
#include "tests/render/GLTestSupport.h"
#include "tests/support/TestData.h"

namespace {

// Restores the shared text state after a test changed it.
struct TextStateGuard {
    ~TextStateGuard() {
        FeatureText* t = FeatureText::instance();
        t->setSize(1.0);
        t->setPlateOpacity(0.65);
        t->setTextColour(RGBAColor(0, 0, 0, 1));
        t->setPlateColour(RGBAColor(1, 1, 1, 1));
        FeatureManager::instance()->setOffscreenRendering(false);
    }
};

TEST(FeatureText, PlateAlphaOfOpacities) {
    struct Case {
        double opacity;
        int alpha;
    } cases[] = {{0.65, 166}, {0.7, 179}, {0.0, 0}, {0.999, 255}, {1.0, 255}, {1.5, 255}, {-0.2, 0}};
    for (const Case& c : cases) EXPECT_EQ(FeatureText::plateAlpha(c.opacity), c.alpha) << c.opacity;
}

TEST(FeatureText, LabelHandedToTheRenderer) {
    TextStateGuard guard;
    test::RecordingLabels rec;
    FeatureText* t = FeatureText::instance();
    t->setTextColour(RGBAColor(0.5f, 0.2f, 1.0f, 0.3f));
    t->setPlateColour(RGBAColor(1.0f, 0.998f, 0.0f, 1.0f));
    t->setPlateOpacity(1.0);

    const P2D back = t->drawLabel(3504200.5, 5406300.25, -1.0, 0.5, 2.0,
                                  "Stra\xdf"
                                  "e",
                                  2);
    EXPECT_EQ(back, P2D(3504200.5, 5406300.25));
    ASSERT_EQ(rec.labels.size(), 1u);
    const TextLabelParams& p = rec.labels[0];
    EXPECT_EQ(p.x, 3504200.5);  // grid coordinates: the renderer takes the origin off
    EXPECT_EQ(p.y, 5406300.25);
    EXPECT_EQ(p.dx, -1.0);
    EXPECT_EQ(p.dy, 0.5);
    EXPECT_DOUBLE_EQ(p.size, 36.0);
    EXPECT_EQ(p.text, QString::fromUtf8("Straße"));
    // trunc(c * 255 + 0.5), the text always opaque
    EXPECT_EQ(p.textColour, QColor(128, 51, 255, 255));
    // an opacity of 1 gives an opaque plate, not a clear one
    EXPECT_EQ(p.backColour, QColor(255, 254, 0, 255));
    EXPECT_EQ(p.frameCount, 2);
    EXPECT_FALSE(p.italic);
    EXPECT_EQ(p.weight, 60);
    EXPECT_EQ(p.stretch, 100);

    FeatureManager::instance()->setOffscreenRendering(true);
    t->setSize(0.5);
    t->drawLabelAtAngle(10, 20, 90.0, "A", 0);
    ASSERT_EQ(rec.labels.size(), 2u);
    EXPECT_EQ(rec.labels[1].weight, 99);
    EXPECT_DOUBLE_EQ(rec.labels[1].size, 9.0);
    EXPECT_NEAR(rec.labels[1].dx, 0.0, 1e-12);
    EXPECT_NEAR(rec.labels[1].dy, 10.0, 1e-12);
}

TEST(FeatureText, MeasuresAtTheCurrentSize) {
    TextStateGuard guard;
    test::RecordingLabels rec;
    FeatureText* t = FeatureText::instance();
    t->setSize(3.0);
    double w = 0, h = 0;
    t->measureText(
        "Ober\xe4"
        "u",
        w, h, 1);
    ASSERT_EQ(rec.measured.size(), 1u);
    EXPECT_EQ(rec.measured[0].text, QString::fromUtf8("Oberäu"));
    EXPECT_DOUBLE_EQ(rec.measured[0].size, 54.0);
    EXPECT_EQ(rec.measured[0].style, 1);
    EXPECT_DOUBLE_EQ(w, 60.0 * 3.0);
    EXPECT_TRUE(rec.labels.empty());  // measuring draws nothing
}

TEST(FeatureText3D, MissingFontReportsAndDrawsNothing) {
    test::FeatureLogCapture log;
    FeatureText::resetFont("/nonexistent/arial.ttf");
    double w = 1, h = 1;
    EXPECT_FALSE(FeatureText::instance()->measure3DText("Dorf", 100, w, h));
    EXPECT_EQ(w, 0.0);
    EXPECT_TRUE(log.has("Fehler beim Anlegen des Fonts im FeatureText!\n"));
    FeatureText::resetFont();
}

TEST(FeatureText3D, MeasuresWithThe100PointFont) {
    FeatureText::resetFont();
    FeatureText* t = FeatureText::instance();
    ASSERT_TRUE(t->has3DFont()) << "Liberation Sans (fonts-liberation2) is needed";
    double w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    ASSERT_TRUE(t->measure3DText("Lindau", 100, w1, h1));
    ASSERT_TRUE(t->measure3DText("Lindau", 250, w2, h2));
    // A sans-serif face at 100 points: six letters about 3 em wide, a line
    // about 1.15 em high.
    EXPECT_GT(w1, 200.0);
    EXPECT_LT(w1, 400.0);
    EXPECT_GT(h1, 100.0);
    EXPECT_LT(h1, 130.0);
    EXPECT_NEAR(w2, 2.5 * w1, 1e-9);
    EXPECT_NEAR(h2, 2.5 * h1, 1e-9);
}

// The sign seen from the front: 200 x 200 pixels over 2000 x 2000 units.
void signCamera() {
    glViewport(0, 0, 200, 200);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1000, 1000, -1000, 1000, -5000, 5000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

TEST(FeatureText3D, SignWithPlateAndTinySizeLeavesNothing) {
    test::GLTarget gl(200, 200);
    ASSERT_TRUE(gl.ok());
    FeatureText::resetFont();
    FeatureText* t = FeatureText::instance();
    ASSERT_TRUE(t->has3DFont());
    CoordManager::instance()->origin3D = P2D(1000, 2000);
    CoordManager::instance()->origin2D = P2D(-7000, 9000);  // not used in 3D

    signCamera();
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    t->draw3DText(1000, 2000, 0, 0.0, 0.0, 0.0005, "Dorf", true);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));  // untouched
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
    const QImage empty = gl.image();
    EXPECT_EQ(empty.pixelColor(100, 100), QColor(51, 102, 153));

    // Size 400 in the viewing plane (tilt 0, heading 0): the text is about
    // a few hundred units wide; the text is centred on the point.
    signCamera();
    t->draw3DText(1000, 2000, 0, 0.0, 0.0, 400, "Dorf", true);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
    double w = 0, h = 0;
    t->measure3DText("Dorf", 400, w, h);
    const QImage sign = gl.image();
    if (test::keepPictures()) sign.save(QString::fromStdString(test::keptPath("sign.png")));
    CoordManager::instance()->origin3D = P2D(0, 0);
    CoordManager::instance()->origin2D = P2D(0, 0);
    // Units to pixels: x' = 100 + x / 10, y' = 100 - y / 10.
    const double s = 4.0;  // size / 100
    auto pixel = [&](double ux, double uy) {
        return sign.pixelColor(int(100 + ux / 10), int(100 - uy / 10));
    };
    // yellow just inside the plate's left edge at mid-height, black in the
    // left band, the background beyond it
    const double left = -w / 2 - 20 * s, mid = -0.2 * h;  // the plate runs from -0.7 h to 0.3 h
    EXPECT_EQ(pixel(left + 25, mid), QColor(255, 255, 51)) << w << " " << h;
    EXPECT_EQ(pixel(left - 30, mid), QColor(0, 0, 0));
    EXPECT_EQ(pixel(left - 90, mid), QColor(51, 102, 153));
    // the rounded corner: beyond the quarter disc at the top right is background
    const double right = w / 2 + 20 * s, top = (0.8 * h / s + 15) * s - h / 2;
    EXPECT_EQ(pixel(right + 15 * s * 0.6, top + 15 * s * 0.6), QColor(0, 0, 0));
    EXPECT_EQ(pixel(right + 15 * s * 0.95, top + 15 * s * 0.95), QColor(51, 102, 153));
    // black glyph pixels inside the plate
    int black = 0;
    for (int x = int(100 + (-w / 2) / 10); x < int(100 + (w / 2) / 10); ++x)
        for (int y = int(100 - h / 20); y < int(100 + h / 20); ++y)
            if (sign.pixelColor(x, y) == QColor(0, 0, 0)) ++black;
    EXPECT_GT(black, 20);
}

}  // namespace
