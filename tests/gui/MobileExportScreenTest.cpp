// The selector and the map export dialog under a display, compared with
// their references (mean channel difference at most 2, at most 0.5 % of the
// pixels off by more than 16): the selector's device choice and its Falk
// page, and the export dialog on the demo map with a corridor along the demo
// project's round tour. The pictures are saved beside the test;
// GLIDORA_WRITE_REFERENCES writes the references anew.
#include "LCGeoObj/ProjectManager.h"
#include "MobileDeviceExport/RapiHelper.h"
#include "View2DTestSupport.h"
#include "app/ConfigManager.h"
#include "gui/MobileExport/MapCutoutExporter.h"
#include "gui/MobileExport/WinMobileExportDirectoryTrees.h"
#include "gui/MobileExport/WinMobileSelect.h"
#include "render/DispManager.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/gui/MobileExportDialogSupport.h"
#include "tests/support/TestData.h"

#include <QMessageBox>
#include <QScreen>
#include <QTest>

namespace {

struct Difference {
    double mean = 255.0;  // mean channel difference
    double share = 1.0;   // share of pixels off by more than 16 in a channel
};

// Two pictures of one size: how far they differ.
Difference between(const QImage& shot, const QImage& other) {
    const QImage a = shot.convertToFormat(QImage::Format_RGB32),
                 b = other.convertToFormat(QImage::Format_RGB32);
    if (a.size() != b.size() || a.isNull()) return {};
    double sum = 0;
    qint64 off = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int r = std::abs(qRed(p) - qRed(q)), g = std::abs(qGreen(p) - qGreen(q)),
                      bl = std::abs(qBlue(p) - qBlue(q));
            sum += r + g + bl;
            off += r > 16 || g > 16 || bl > 16;
        }
    const double n = double(a.width()) * a.height();
    return {sum / (3.0 * n), double(off) / n};
}

// The picture against tests/data/gui/<name> (kept for a look as <name>; with
// GLIDORA_WRITE_REFERENCES it becomes the reference).
Difference fromReference(const QImage& shot, const QString& name) {
    const QImage a = shot.convertToFormat(QImage::Format_RGB32);
    if (test::keepPictures()) a.save(QString::fromStdString(test::keptPath(name.toStdString())));
    const QString file = QStringLiteral(GLIDORA_TEST_DATA_DIR "/gui/") + name;
    if (qEnvironmentVariableIsSet("GLIDORA_WRITE_REFERENCES")) {
        a.save(file);
        return {0.0, 0.0};
    }
    const QImage b = QImage(file).convertToFormat(QImage::Format_RGB32);
    if (a.size() != b.size()) {
        ADD_FAILURE() << name.toStdString() << ": shot " << a.width() << "x" << a.height() << ", reference "
                      << b.width() << "x" << b.height();
        return {};
    }
    return between(a, b);
}

// The dialog's preview and region from a 2D view through its renderer.
void drawFromView(WinMobileDeviceExportDialog& dialog, MapCutoutExporter& exporter, Viewer2D* view) {
    dialog.setRenderer(&exporter);
    dialog.setViewRegionSource([view] {
        BBox2D region;
        view->getViewRegion(&region, true);
        return region;
    });
}

void expectMatches(const QImage& shot, const QString& name) {
    const Difference d = fromReference(shot, name);
    EXPECT_LE(d.mean, 2.0) << name.toStdString();
    EXPECT_LE(d.share, 0.005) << name.toStdString();
}

}  // namespace

TEST(MobileExportScreen, SelectorDeviceChoiceAndFalkPage) {
    test::ensureGLApplication();
    if (!test::haveDisplay()) GTEST_SKIP() << "no display";
    const test::PinnedFont font;
    Product::setCurrent(nullptr);
    WinMobileSelect select;
    select.resize(818, 713);
    select.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&select));
    expectMatches(select.grab().toImage(), "mobileselect_choice.png");
    select.slotFalk();
    expectMatches(select.grab().toImage(), "mobileselect_falk.png");
}

TEST(MobileExportScreen, ExportDialogWithACorridorOnTheDemoMap) {
    test::ensureGLApplication();
    if (!test::haveDisplay()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(test::openDemoProject());
    const test::PinnedFont font;
    ConfigManager* config = ConfigManager::instance();
    const int grid = config->getMap2DGrid(), bar = config->getMap2DMassstab();
    config->setMap2DGrid(0);
    config->setMap2DMassstab(0);
    std::unique_ptr<Viewer2D> view = test::demoMapView(400, 300);
    ASSERT_NE(view, nullptr);

    // A Navigon device on a stick: the folder is fixed, the corridor offered.
    test::TempDir dir;
    exporttest::Volumes volumes;
    const QString stick = QString::fromStdString(dir.path()) + "/E";
    QDir().mkpath(stick + "/RoamlyPND");
    volumes.list.append({stick, true});
    MountedVolumeProvider::install(&volumes);

    MapCutoutExporter exporter(view.get());
    WinMobileDeviceExportDialog dialog;
    drawFromView(dialog, exporter, view.get());
    exporttest::ScriptedPrompt prompt;
    QImage shot;
    prompt.onExec = [&](QDialog&) {
        // Shown first with the whole map's preview, then with the corridor's
        // taller one: the dialog takes the new preview's size before it is
        // shown again, without waiting for a turn of the event loop.
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.hide();
        dialog.filenameLineEdit->setText("Hochwald");
        dialog.directoryTreeWidget->setTargetPath("/media/E/RoamlyPND/Maps");
        dialog.exportAlongALineGroupBox->setChecked(true);
        dialog.chooseLineComboBox->setCurrentText("Rundtour Hochwald");
        EXPECT_NE(dialog.chosenLine(), nullptr);
        dialog.tileSizeSlider->setValue(1500);
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        shot = dialog.grab().toImage();
        dialog.hide();
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(dialog.startExport(3, 3, 0));
    config->setMap2DGrid(grid);
    config->setMap2DMassstab(bar);
    MountedVolumeProvider::install(nullptr);
    ProjectManager::instance()->reset();
    ASSERT_FALSE(shot.isNull());
    expectMatches(shot, "mobileexport_corridor.png");
}

namespace {

// Message boxes shown for real over their parent; for each, what the X
// server shows where the box is, beside the box's own picture, once the
// screen shows it (or after 10 s).
class OnScreenPrompt : public MessageBoxPrompt {
public:
    struct Shown {
        QString text;
        QImage screen, own;
    };
    QList<Shown> shown;
    std::function<int(QDialog&)> onExec;

    QMessageBox::StandardButton show(Kind, QWidget* parent, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton) override {
        QMessageBox box(QMessageBox::Warning, title, text, buttons, parent);
        box.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
        Shown s{text, {}, {}};
        static_cast<void>(QTest::qWaitFor(
            [&] {
                s.own = box.grab().toImage();
                const QRect at(box.mapToGlobal(QPoint(0, 0)), box.size());
                s.screen = box.screen()->grabWindow(0, at.x(), at.y(), at.width(), at.height()).toImage();
                const Difference d = between(s.screen, s.own);
                return d.mean <= 2.0 && d.share <= 0.005;
            },
            10000));
        shown.append(s);
        box.close();
        return QMessageBox::Ok;
    }
    int execDialog(QDialog& dialog) override { return onExec ? onExec(dialog) : int(QDialog::Rejected); }
};

}  // namespace

// The export dialog's warnings about its target folder (one that is not
// there, a file given as the folder) over the dialog and its map preview:
// the screen shows each box as the box draws itself, not the preview or a
// black square where it stands.
TEST(MobileExportScreen, WarningsAreDrawnAboveThePreviewOnTheScreen) {
    test::ensureGLApplication();
    if (!test::haveDisplay() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "no display";
    ASSERT_TRUE(test::prepareDemo());
    std::unique_ptr<Viewer2D> view = test::demoMapView(400, 300);
    ASSERT_NE(view, nullptr);
    test::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    QFile file(folder + "/karte.db");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    MapCutoutExporter exporter(view.get());
    WinMobileDeviceExportDialog dialog;
    drawFromView(dialog, exporter, view.get());
    OnScreenPrompt prompt;
    Prompt::install(&prompt);
    const QStringList targets = {folder + "/fehlt", file.fileName()};
    prompt.onExec = [&](QDialog&) {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_FALSE(dialog.previewImage().isNull());
        for (const QString& target : targets) {
            dialog.directoryTreeWidget->setTargetPath(target);
            dialog.exportPushButton->click();
        }
        dialog.hide();
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(dialog.startExport(12, 1, 0));
    Prompt::install(nullptr);
    ASSERT_EQ(prompt.shown.size(), targets.size());
    for (int i = 0; i < prompt.shown.size(); ++i) {
        const OnScreenPrompt::Shown& s = prompt.shown[i];
        SCOPED_TRACE(s.text.toStdString());
        EXPECT_TRUE(s.text.contains(QDir::toNativeSeparators(targets[i])));
        if (test::keepPictures()) {
            s.screen.save(QString::fromStdString(
                test::keptPath("export-warning-" + std::to_string(i) + "-screen.png")));
            s.own.save(
                QString::fromStdString(test::keptPath("export-warning-" + std::to_string(i) + "-own.png")));
        }
        const Difference d = between(s.screen, s.own);
        EXPECT_LE(d.mean, 2.0);
        EXPECT_LE(d.share, 0.005);
    }
}
