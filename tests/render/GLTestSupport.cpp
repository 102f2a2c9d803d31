#include <gtest/gtest.h>

#include "GLTestSupport.h"

#include <QOpenGLFramebufferObject>

#include <algorithm>
#include <cstdlib>
#include <cmath>

#include "tests/support/TestData.h"

namespace test {

QImage GLTarget::image() const
{
    if (!ok_) return {};
    return target_.framebuffer()->toImage().convertToFormat(QImage::Format_RGB32);
}

int maxChannelDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return 256;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

double meanChannelDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull()) return 255.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0.0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

::testing::AssertionResult matchesReference(const QImage& picture, const std::string& name, int tolerance)
{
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
        return ::testing::AssertionFailure() << name << " differs by " << difference << " (tolerance " << tolerance
                                             << ")";
    return ::testing::AssertionSuccess();
}

}  // namespace test
