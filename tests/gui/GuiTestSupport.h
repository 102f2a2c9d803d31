#pragma once
// One QApplication for the widget tests, on Qt's offscreen platform unless a
// platform is chosen already.
#include <QApplication>
#include <QImage>

#include <cstdlib>

namespace test {

inline QApplication* ensureApplication() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_gui";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
}

// The share of pixels in which two pictures of the same size differ by more
// than 40 in a colour channel (1 for different sizes).
inline double differingShare(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 1.0;
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 40 || std::abs(qGreen(p) - qGreen(q)) > 40 ||
                std::abs(qBlue(p) - qBlue(q)) > 40)
                ++differing;
        }
    return double(differing) / (double(a.width()) * a.height());
}

}  // namespace test
