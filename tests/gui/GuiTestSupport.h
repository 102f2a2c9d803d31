#pragma once
// One QApplication for the widget tests, on Qt's offscreen platform unless a
// platform is chosen already.
#include <QApplication>
#include <QFont>
#include <QImage>

#include <cstdlib>

#include "tests/support/TestData.h"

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
// than `levels` (40 unless given) in a colour channel (1 for different sizes).
inline double differingShare(const QImage& a, const QImage& b, int levels = 40) {
    if (a.size() != b.size()) return 1.0;
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > levels || std::abs(qGreen(p) - qGreen(q)) > levels ||
                std::abs(qBlue(p) - qBlue(q)) > levels)
                ++differing;
        }
    return double(differing) / (double(a.width()) * a.height());
}

// differingShare of a window's shot and its reference picture
// tests/data/gui/<name> (1 when the reference is missing). The shot is saved
// as <name> in the working folder, to be looked at; with
// GLIDORA_WRITE_REFERENCES set it becomes the reference instead (to be
// looked at before it is kept) and the share is 0.
// Saves the shot as <name> and gives it with its reference (a null reference
// when it is missing, or when GLIDORA_WRITE_REFERENCES made the shot the
// reference: written tells whether that worked).
inline QImage shotAndReference(const QImage& shot, const QString& name, QImage& reference, bool* written) {
    const QImage picture = shot.convertToFormat(QImage::Format_RGB32);
    if (test::keepPictures()) picture.save(QString::fromStdString(test::keptPath(name.toStdString())));
    const QString referenceFile = QStringLiteral(GLIDORA_TEST_DATA_DIR "/gui/") + name;
    *written = false;
    if (qEnvironmentVariableIsSet("GLIDORA_WRITE_REFERENCES")) {
        *written = picture.save(referenceFile);
        reference = QImage();
    } else {
        reference = QImage(referenceFile).convertToFormat(QImage::Format_RGB32);
    }
    return picture;
}

inline double differingFromReference(const QImage& shot, const QString& name, int levels = 40) {
    QImage reference;
    bool written = false;
    const QImage picture = shotAndReference(shot, name, reference, &written);
    if (qEnvironmentVariableIsSet("GLIDORA_WRITE_REFERENCES")) return written ? 0.0 : 1.0;
    return differingShare(picture, reference, levels);
}

// The mean difference of the colour channels of a shot and its reference,
// saved and written as differingFromReference does (255 for different sizes).
inline double meanChannelDifferenceFromReference(const QImage& shot, const QString& name) {
    QImage reference;
    bool written = false;
    const QImage picture = shotAndReference(shot, name, reference, &written);
    if (qEnvironmentVariableIsSet("GLIDORA_WRITE_REFERENCES")) return written ? 0.0 : 255.0;
    if (reference.size() != picture.size()) return 255.0;
    double sum = 0.0;
    for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x) {
            const QRgb p = picture.pixel(x, y), q = reference.pixel(x, y);
            sum +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * reference.width() * reference.height());
}

// One font on every machine for a scope (screenshot tests).
class PinnedFont {
public:
    PinnedFont() : previous_(QApplication::font()) {
        QFont pinned(QStringLiteral("DejaVu Sans"));
        pinned.setPixelSize(12);
        QApplication::setFont(pinned);
    }
    ~PinnedFont() { QApplication::setFont(previous_); }

private:
    QFont previous_;
};

}  // namespace test

#include <QTimer>

namespace test {

// Runs what a timer's time-out runs, at once (tests drive the timers): the
// timer is stopped first, as a single shot is when it fires.
inline void fireTimer(QTimer* timer) {
    timer->stop();
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

}  // namespace test

#include <QWidget>

namespace test {

// Class, name and geometry of every shown widget below w, one a line,
// indented by depth (w by its size only).
inline QString widgetTree(const QWidget* w, int depth = 0) {
    const QPoint at = depth == 0 ? QPoint() : w->pos();
    QString out = QString(depth * 2, ' ') + w->metaObject()->className() + ' ' + w->objectName() + ' ' +
                  QStringLiteral("%1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(w->width()).arg(w->height()) +
                  '\n';
    for (const QObject* c : w->children())
        if (auto* cw = qobject_cast<const QWidget*>(c); cw && !cw->isWindow() && cw->isVisible())
            out += widgetTree(cw, depth + 1);
    return out;
}

}  // namespace test
