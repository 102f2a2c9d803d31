// Steps 19 to 47 of the start under a display, with a test main window of
// two GL views (a display with a two-colour background each, one with the
// 2D map navigation, one with the fly-through navigation): the idle tick
// redraws both while they load and 15 times afterwards, and closing the
// window runs the stop sequence, which saves the settings and ends with 0.
#include "LCGeoObj/ProjectManager.h"
#include "UtilsLib/LocalSettings.h"
#include "app/ConfigManager.h"
#include "app/Prompt.h"
#include "app/VersionControl.h"
#include "app/WinOptions.h"
#include "app/startup/IdleLoop.h"
#include "app/startup/OpenGlInit.h"
#include "app/startup/Startup.h"
#include "app/startup/WLoading.h"
#include "glidora/ProgramPorts.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "gui/Views/WGLQt.h"
#include "render/DispOpenGL.h"
#include "render/Simple2D.h"
#include "render/Viewer.h"
#include "render/viewer2d/Map2DViewer.h"
#include "tools/demodata/DemoData.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

bool haveDisplay() { return !qEnvironmentVariableIsEmpty("DISPLAY"); }

// A GL view: its display draws a background of two colours, its viewer
// steers the display's camera.
class StageView : public WGLQt {
public:
    StageView(bool is3D, QWidget* parent) : WGLQt(parent, is3D ? "view3D" : "view2D") {
        const BBox3D box(P3D(0, 0, 0), P3D(10000, 10000, 2000));
        Camera camera(P3D(5000, -3000, 2500), P3D(5000, 5000, 0), V3D(0, 0, 1), 45, 45, 256, 256);
        if (!is3D) camera = Camera(P3D(5000, 5000, 8000), P3D(5000, 5000, 7999), V3D(0, 1, 0), 45, 45, 256, 256);
        camera.setClip(10.0f, 100000.0f);
        display_ = std::make_unique<DispOpenGL>(camera, 0);
        display_->setResolution(256, 256);
        display_->swapCallback = nullptr;
        display_->doubleBuffered = false;
        display = display_.get();
        const RGBAColor bottom{0.1f, 0.6f, 0.1f, 1.0f}, top{0.2f, 0.3f, 0.9f, 1.0f};
        background_ = std::make_unique<BackgroundGouraud>(bottom, top, 0.5f);
        background_->setDispManager(display_.get());
        display_->addDrawable(background_.get(), 0);
        if (is3D)
            viewer_ = std::make_unique<FlyPlaneViewer>(box);
        else
            viewer_ = std::make_unique<Map2DViewer>(box);
        viewer_->camera = &display_->camera;
        viewer_->dispManager = display_.get();
        setMinimumSize(256, 256);
    }
    ~StageView() override {
        makeCurrent();
        display_->removeDrawable(background_.get());
        background_.reset();
        display_.reset();
        doneCurrent();
    }
    int paints = 0;

protected:
    void initializeGL() override {
        WGLQt::initializeGL();
        OpenGlInit::init();
    }
    void paintGL() override {
        ++paints;
        WGLQt::paintGL();
    }

private:
    std::unique_ptr<DispOpenGL> display_;
    std::unique_ptr<BackgroundGouraud> background_;
    std::unique_ptr<Viewer> viewer_;
};

class StageWindow : public QMainWindow {
public:
    StageWindow() {
        auto* split = new QSplitter(this);
        view2D = new StageView(false, split);
        view3D = new StageView(true, split);
        setCentralWidget(split);
        resize(600, 300);
    }
    StageView* view2D;
    StageView* view3D;
};

// The views' cameras for the stop sequence.
class StageViews : public OptionsPorts {
public:
    StageWindow** window = nullptr;
    bool camera3D(P3D& eye, P3D& poi, P3D& up) override {
        if (!*window) return false;
        const Camera& c = (*window)->view3D->display->camera;
        eye = c.EyePos, poi = c.Poi, up = P3D(c.up.x, c.up.y, c.up.z);
        return true;
    }
    bool cameraPosition2D(P3D& position) override {
        if (!*window) return false;
        position = (*window)->view2D->display->camera.EyePos;
        return true;
    }
};

// Closing the test window runs the main window's stop sequence (no project
// is open, so there is no question).
class StageCloser : public QObject {
public:
    StageCloser(QWidget* window, OptionsPorts& views, std::function<void()> saveLayout)
        : QObject(window), views_(views), saveLayout_(std::move(saveLayout)) {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) WinBrevant::finishProgram(&views_, saveLayout_);
        return QObject::eventFilter(watched, event);
    }

private:
    OptionsPorts& views_;
    std::function<void()> saveLayout_;
};

class StagePorts : public StartupPorts {
public:
    StagePorts() {
        views.window = &window;
        WinBrevant::setExitFunction([this](int code) { exitProcess(code); });
    }
    ~StagePorts() override {
        WinBrevant::setExitFunction(nullptr);
        delete window;
    }
    void exitProcess(int code) override {
        exits << code;
        QCoreApplication::exit(code);
    }
    double openGLVersion() override { return getOpenGLVersion(); }
    bool createMainWindow(const QString&, const QString&, const QString&, bool*) override {
        window = new StageWindow;
        window->show();
        new StageCloser(window, views, [this] { ++layoutSaves; });
        return true;
    }
    QWidget* mainWidget() override { return window; }
    HeightUnderCursor* heightUnderCursor() override { return &record; }

    StageWindow* window = nullptr;
    StageViews views;
    HeightUnderCursor record;
    QList<int> exits;
    int layoutSaves = 0;
};

// The real engines' part of the idle tick; the views are the test window's.
// The first `loadingTicks` ticks report data still loading.
class StageIdle : public ProgramIdlePorts {
public:
    explicit StageIdle(StagePorts& ports) : ports_(ports) {}
    int loadingTicks = 3;
    int ticks = 0, updates2D = 0, updates3D = 0;

    bool has3DDisplay() override { return ports_.window && ports_.window->view3D->display; }
    void setTextureFolder3D(const std::string&) override {}
    void ensureEngines() override {
        ProgramIdlePorts::ensureEngines();
        ++ticks;
    }
    bool hasMainWindow() override { return ports_.window != nullptr; }
    bool needsRepaint3D() override { return ticks <= loadingTicks; }
    bool needsRepaint2D() override { return ticks <= loadingTicks; }
    void updateView3D() override {
        ++updates3D;
        ports_.window->view3D->update();
    }
    void processPaint2D() override {
        ++updates2D;
        ports_.window->view2D->update();
    }
    void updateStatusText2D() override {}
    void updateDataLoadingLabel2D() override {}
    void notifyRegionChanged2D() override {}
    void updateOverlayRegion2D() override {}

private:
    StagePorts& ports_;
};

class StageB : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "needs a display (xvfb-run)";
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath("Glidora Demo");
        demo::Options options;
        options.size = 64;
        options.registryFolder = LocalSettings::filePath().section(QLatin1Char('/'), 0, -2);
        QString error;
        ASSERT_TRUE(demo::generateDemoData(folder, options, &error)) << error.toStdString();
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder));
        IdleLoop::countdown2D = IdleLoop::kExtraRedraws2D;
        IdleLoop::countdown3D = IdleLoop::kExtraRedraws;
        OpenGlInit::reset();
    }
    void TearDown() override {
        IdleLoop::timer().stop();
        QDir::setCurrent(previous);
    }

    QTemporaryDir dir;
    QString folder, previous;
    RecordingPrompt prompt;
};

TEST_F(StageB, IdleTicksRedrawBothViewsAndClosingSavesTheSettings) {
    StagePorts ports;
    StageIdle idle(ports);
    Startup start(ports, idle, folder + "/glidora", {});
    ASSERT_EQ(start.run(1, 18), -1);
    const QString settings = ConfigManager::instance()->userFilePath();
    ASSERT_FALSE(settings.isEmpty());
    QFile::remove(settings);

    // Once both countdowns ran out and a few quiet ticks followed: take the
    // counts and close the window as the user would.
    int updates2D = -1, updates3D = -1, quietTicks = -1;
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        const int settled = idle.loadingTicks + IdleLoop::kExtraRedraws + 5;
        if (!ports.window || (idle.ticks < settled && idle.ticks < 2000)) return;
        watcher.stop();
        updates2D = idle.updates2D, updates3D = idle.updates3D;
        quietTicks = idle.ticks - idle.loadingTicks - IdleLoop::kExtraRedraws;
        ConfigManager::instance()->setAutoSaveView(true);
        ports.window->close();
    });
    watcher.start();
    EXPECT_EQ(start.run(19, Startup::kSteps), 0);
    EXPECT_EQ(start.stepsRun().size(), Startup::kSteps);

    // Each view once per loading tick, then the 3D view exactly 15 more
    // times and the 2D view once more.
    EXPECT_EQ(updates2D, idle.loadingTicks + IdleLoop::kExtraRedraws2D);
    EXPECT_EQ(updates3D, idle.loadingTicks + IdleLoop::kExtraRedraws);
    EXPECT_GE(quietTicks, 5);
    EXPECT_EQ(IdleLoop::countdown2D, 0);
    EXPECT_EQ(IdleLoop::countdown3D, 0);
    ASSERT_NE(ports.window, nullptr);
    EXPECT_GT(ports.window->view2D->paints, 0);
    EXPECT_GT(ports.window->view3D->paints, 0);
    // The displays drew their backgrounds: blue above, green below.
    const QImage picture = ports.window->view3D->grabFramebuffer();
    const QColor topColour = picture.pixelColor(picture.width() / 2, 2);
    const QColor bottomColour = picture.pixelColor(picture.width() / 2, picture.height() - 3);
    EXPECT_GT(topColour.blue(), 200) << topColour.name().toStdString();
    EXPECT_GT(bottomColour.green(), 130) << bottomColour.name().toStdString();
    EXPECT_TRUE(OpenGlInit::isOk()) << OpenGlInit::errorText();
    EXPECT_TRUE(start.openGLFeatures());

    // The splash showed the generated title picture and is gone.
    ASSERT_NE(start.splash(), nullptr);
    EXPECT_GT(start.splash()->width(), 100);
    EXPECT_TRUE(start.splash()->isHidden());

    // Closing ran the stop sequence once (then the event loop's end): the
    // layout and the settings with the 3D camera as the start view.
    EXPECT_EQ(ports.exits, (QList<int>{0, 0}));
    EXPECT_EQ(ports.layoutSaves, 1);
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << settings.toStdString();
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("Glidora-Config-File"));
    EXPECT_TRUE(text.contains("START_EYE"));
    ConfigManager fresh;
    ASSERT_TRUE(fresh.readFile(settings, false));
    EXPECT_DOUBLE_EQ(fresh.getStartEye().y, -3000.0);
    EXPECT_DOUBLE_EQ(fresh.getStartEye().z, 2500.0);
}

}  // namespace
