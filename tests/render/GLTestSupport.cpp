#include <gtest/gtest.h>

#include "GLTestSupport.h"

#include <GL/gl.h>

#include <vector>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tests/support/TestData.h"

namespace test {

QImage GLTarget::image() const {
    if (!ok_) return {};
    // The displays clear with alpha 0: the colour channels alone are the picture.
    const int w = target_.width(), h = target_.height();
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(h - 1 - y));
        const unsigned char* in = rgb.data() + static_cast<size_t>(y) * w * 3;
        for (int x = 0; x < w; ++x, in += 3) line[x] = qRgb(in[0], in[1], in[2]);
    }
    return image;
}

namespace {

// Calls f with the three channel differences of every pixel; false when the
// sizes differ.
template <class F>
bool forEachDifference(const QImage& a, const QImage& b, F f) {
    if (a.size() != b.size() || a.isNull()) return false;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            f(std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)));
        }
    return true;
}

}  // namespace

int maxChannelDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    if (!forEachDifference(a, b, [&](int r, int g, int bl) { worst = std::max({worst, r, g, bl}); }))
        return 256;
    return worst;
}

double meanChannelDifference(const QImage& a, const QImage& b) {
    double sum = 0.0;
    if (!forEachDifference(a, b, [&](int r, int g, int bl) { sum += r + g + bl; })) return 255.0;
    return sum / (3.0 * a.width() * a.height());
}

::testing::AssertionResult matchesReference(const QImage& picture, const std::string& name, int tolerance) {
    const std::string path = dataPath("render/" + name);
    if (std::getenv("GLIDORA_WRITE_REFERENCES")) {
        if (!picture.save(QString::fromStdString(path)))
            return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess() << "written " << path;
    }
    const QImage reference(QString::fromStdString(path));
    if (reference.isNull()) return ::testing::AssertionFailure() << "no reference picture " << path;
    const int difference = maxChannelDifference(picture, reference);
    if (difference > tolerance)
        return ::testing::AssertionFailure()
               << name << " differs by " << difference << " (tolerance " << tolerance << ")";
    return ::testing::AssertionSuccess();
}

}  // namespace test


// The leak checker's scan of the threads crashes now and then on the Mesa
// software driver's thread-local storage (GCC 12's runtime): the GL tests run
// with the address checks but without leak detection.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
