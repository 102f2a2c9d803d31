// Pictures of the GPS windows under a display: the assistant's pages 0, 1 and
// 3 and the GPS mouse window, each with its widget tree (classes, names,
// geometry, visibility) exactly as in the reference and at most 1% of its
// pixels off by more than 8 in a colour channel.

#include "GPSModels/GPSModels.h"
#include "gui/GPS/WinGPSMaus.h"
#include "gui/GPS/WinGPS_Assistent.h"
#include "tests/gui/GpsTestSupport.h"
#include "tests/support/TestData.h"

#include <QFile>
#include <QTest>

#include <cstdlib>

namespace {

void dumpTree(const QWidget* w, int depth, QString& out) {
    const QRect g = w->geometry();
    out += QString(depth * 2, QLatin1Char(' ')) +
           QStringLiteral("%1 %2 %3,%4 %5x%6%7\n")
               .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
               .arg(g.x())
               .arg(g.y())
               .arg(g.width())
               .arg(g.height())
               .arg(w->isVisibleTo(w->window()) ? QString() : QStringLiteral(" hidden"));
    for (const QObject* child : w->children())
        if (child->isWidgetType()) dumpTree(static_cast<const QWidget*>(child), depth + 1, out);
}

// The share of pixels off by more than 8 in a channel (1 for other sizes).
double offShare(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 1.0;
    qint64 off = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 ||
                std::abs(qBlue(p) - qBlue(q)) > 8)
                ++off;
        }
    return double(off) / (double(a.width()) * a.height());
}

// Compares the window with tests/data/gui/<name>.png and <name>.tree; with
// GLIDORA_WRITE_REFERENCES set, writes them instead (to be looked at).
void compareWithReference(QWidget* window, const QString& name) {
    QApplication::processEvents();
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QString tree;
    dumpTree(window, 0, tree);
    if (test::keepPictures()) shot.save(QString::fromStdString(test::keptPath(name.toStdString() + ".png")));
    const QString base = QStringLiteral(GLIDORA_TEST_DATA_DIR "/gui/") + name;
    if (qEnvironmentVariableIsSet("GLIDORA_WRITE_REFERENCES")) {
        shot.save(base + QStringLiteral(".png"));
        QFile f(base + QStringLiteral(".tree"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tree.toUtf8());
        return;
    }
    QFile f(base + QStringLiteral(".tree"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << base.toStdString();
    EXPECT_EQ(tree, QString::fromUtf8(f.readAll())) << name.toStdString();
    const QImage reference = QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    EXPECT_LE(offShare(shot, reference), 0.01) << name.toStdString();
}

class GpsScreen : public gpstest::ProjectTest {};

}  // namespace

TEST_F(GpsScreen, AssistantPagesAndGpsMouseWindow) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no display";
    std::vector<std::unique_ptr<GPSModels>> models;
    models.push_back(std::make_unique<gpstest::FakeGPSModel>(QStringLiteral("Garmin GPS")));
    WinGPS_Assistent gps(nullptr, "WinGPS_Assistent", true, std::move(models));
    gps.selectModel(QStringLiteral("Garmin GPS"));
    gps.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gps));
    const struct {
        int page;
        const char* name;
    } pages[] = {{0, "gps_assistant_page0"}, {1, "gps_assistant_page1"}, {3, "gps_assistant_page3"}};
    for (const auto& p : pages) {
        gps.GPSAssistent_stack->setCurrentIndex(p.page);
        compareWithReference(&gps, QString::fromLatin1(p.name));
    }
    gps.hide();

    gpstest::addLine(QStringLiteral("Morgenrunde"), 2, false);
    WinGPSMaus live;
    live.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&live));
    compareWithReference(&live, QStringLiteral("gps_mouse_window"));
}
