// The program's start as a sequence of steps over recording ports, on the
// generated demo installation, and the idle tick.
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/ProgramFiles.h"
#include "app/Prompt.h"
#include "app/Updater.h"
#include "app/VersionControl.h"
#include "app/startup/IdleLoop.h"
#include "app/startup/OpenGlInit.h"
#include "app/startup/Startup.h"
#include "coords/CoordManager.h"
#include "tests/app/AppTestSupport.h"
#include "tools/demodata/DemoData.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTest>

#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Records every call as a line; answers from its fields.
class RecordingStartPorts : public StartupPorts {
public:
    QStringList calls;
    int exitCode = -1;
    quint64 memory = quint64(8) << 30;
    double glVersion = 2.1;
    HeightUnderCursor record;

    void exitProcess(int code) override {
        exitCode = code;
        calls << QStringLiteral("exit %1").arg(code);
    }
    quint64 physicalMemory() override { return memory; }
    void installTiffWarningHandler() override { calls << "tiff warnings off"; }
    void setTextureMemoryBudget(quint32 bytes) override {
        calls << QStringLiteral("texture budget %1").arg(bytes);
    }
    void buildTilePermutations(int seed, int size) override {
        calls << QStringLiteral("permutations %1 %2").arg(seed).arg(size);
    }
    void setRasterCacheConfig(int key, long value) override {
        calls << QStringLiteral("raster cache %1 %2").arg(key).arg(value);
    }
    void showWaitCursor() override { calls << "wait cursor"; }
    void removeWaitCursor() override { calls << "no wait cursor"; }
    double openGLVersion() override { return glVersion; }
    int execEventLoop() override {
        calls << "event loop";
        return 0;
    }
    void createOverlays() override { calls << "overlays"; }
    void setPictureSignTextureSize(int size) override {
        calls << QStringLiteral("sign textures %1").arg(size);
    }
    void startFeatures(int language, bool keep) override {
        calls << QStringLiteral("features %1 %2").arg(language).arg(keep);
    }
    void startRouting(const RoutingStart& r) override { calls << "routing " + r.markerPath; }
    void createFlagPoints() override { calls << "flag points"; }
    void setCloudLogin(const QString& email, const QString&) override { calls << "cloud " + email; }
    bool initBackend(const QByteArray& folder) override {
        calls << "back-end " + QString::fromUtf8(folder);
        return true;
    }
    bool createMainWindow(const QString& title, const QString& config3D, const QString&,
                          bool* flag) override {
        calls << "main window " + title + " " + config3D;
        glFlag = flag;
        return true;
    }
    HeightUnderCursor* heightUnderCursor() override { return &record; }
    void setMinCameraHeight3D(double h) override { calls << QStringLiteral("min height %1").arg(h); }
    void setCamera3D(const P3D& eye, const P3D&, const P3D&) override {
        calls << QStringLiteral("camera %1").arg(eye.x);
    }
    void resetCamera3D() override { calls << "default camera"; }
    void setSingleLevelTextures3D(bool on) override { calls << QStringLiteral("single level %1").arg(on); }
    void loadWindowLayout() override { calls << "window layout"; }
    void disableLookGroups(const QString& tip) override { calls << "groups off: " + tip; }
    void connectProductSwitch() override { calls << "product switch"; }
    void move2DCamera(double x, double y, double z) override {
        calls << QStringLiteral("2D camera %1 %2 %3").arg(x, 0, 'f', 1).arg(y, 0, 'f', 1).arg(z);
    }
    void slotVantaPulsor() override { calls << "vanta"; }
    void slotPavorin2() override { calls << "pavorin"; }
    void loadProject(const QString& f) override { calls << "project " + QFileInfo(f).fileName(); }
    void importFile(const QString& f) override { calls << "import " + QFileInfo(f).fileName(); }

    bool* glFlag = nullptr;
};

class RecordingIdlePorts : public IdlePorts {
public:
    QStringList calls;
    bool display = true;
    bool heights = true;
    int mouse = 0;
    bool right = false;
    bool loading3D = false, loading2D = false;
    std::atomic<int> lookUps{0};

    bool has3DDisplay() override { return display; }
    bool loadHeightModel(const std::string& base, const std::string& descriptor) override {
        calls << QString::fromStdString("height model " + base + " " + descriptor);
        return heights;
    }
    double heightAt(double, double) override {
        ++lookUps;
        return 812.7;
    }
    int mouseState3D() override { return mouse; }
    bool rightButton3D() override { return right; }
    bool needsRepaint3D() override { return loading3D; }
    void updateView3D() override { calls << "3D"; }
    void postRepeatMove3D() override { calls << "move 1000"; }
    bool hasMainWindow() override { return true; }
    bool needsRepaint2D() override { return loading2D; }
    void processPaint2D() override { calls << "2D"; }
    void stepFlight() override { calls << "flight"; }

    int count(const char* what) const { return static_cast<int>(calls.count(QString::fromLatin1(what))); }
};

// The demo installation, generated small into the workspace, as the
// working folder with its registry.
class DemoStart : public ::testing::Test {
protected:
    void SetUp() override {
        demo::Options options;
        options.size = 64;
        options.registryFolder = ws.path() + "/registry";
        folder = ws.path() + "/Glidora Demo";
        QString error;
        ASSERT_TRUE(demo::generateDemoData(folder, options, &error)) << error.toStdString();
        ASSERT_TRUE(QDir::setCurrent(folder));
        IdleLoop::sleepMs = 0;
        OpenGlInit::force(true, std::string());
    }
    void TearDown() override { OpenGlInit::reset(); }

    apptest::Workspace ws;
    apptest::FakeVolumes none;
    QString folder;
    RecordingStartPorts ports;
    RecordingIdlePorts idle;
    RecordingPrompt prompt;
};

TEST_F(DemoStart, StageAReadsTheInstallationWithoutWindows) {
    // Whatever the machine's locale, the screen follows the program's language.
    const QLocale machine;
    QLocale::setDefault(QLocale::c());
    Startup start(ports, idle, folder + "/glidora", {});
    EXPECT_EQ(start.run(1, 18), -1);
    const QLocale shown;
    QLocale::setDefault(machine);
    EXPECT_EQ(shown.language(), QLocale::German);
    EXPECT_EQ(shown.toString(2000), QStringLiteral("2.000"));
    EXPECT_EQ(shown.toString(8.7, 'f', 1), QStringLiteral("8,7"));
    EXPECT_EQ(shown.toString(QDate(2026, 5, 1), QStringLiteral("d. MMMM yyyy")), QStringLiteral("1. Mai 2026"));
    ASSERT_EQ(start.stepsRun().size(), 18);
    EXPECT_EQ(start.stepsRun().front(), "application");
    EXPECT_EQ(start.stepsRun().back(), "data disc");
    const Product* p = VersionControl::instance();
    EXPECT_EQ(p->getProduct(), demo::kProductKey);
    EXPECT_TRUE(QDir(p->getUserConfigDir()).exists());
    EXPECT_EQ(start.mapFile(), std::string(p->getMapFile2D() ? p->getMapFile2D() : ""));
    EXPECT_NE(start.translator(), nullptr);
    // Qt's own buttons and dialogs speak German, the demo's configured language.
    EXPECT_EQ(ConfigManager::instance()->getLanguageShortName(), "de");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Suchen in:");
    EXPECT_EQ(ports.calls, (QStringList{"tiff warnings off", "texture budget 4294967295",
                                        QStringLiteral("permutations %1 1024").arg(p->getPermutationSeed()),
                                        "raster cache 2 102400", "raster cache 1 1"}));
    EXPECT_EQ(ports.exitCode, -1);
    EXPECT_TRUE(prompt.boxes().isEmpty());
}

TEST_F(DemoStart, AllStepsRunInOrderAndEndWithCodeZero) {
    Startup start(ports, idle, folder + "/glidora", {"/open", "Tour.vxt"});
    EXPECT_EQ(start.run(1, 39), -1);
    // The settings are read by then; a stored position above 1,000,000 is
    // absolute.
    ConfigManager::instance()->setStartView2D(P3D(1000000.5, 2000.0, 300.0));
    EXPECT_EQ(start.run(40, Startup::kSteps), 0);
    QStringList names;
    for (int n = 1; n <= Startup::kSteps; ++n) names << Startup::stepName(n);
    EXPECT_EQ(start.stepsRun(), names);
    EXPECT_EQ(names.size(), 47);
    EXPECT_EQ(ports.calls.last(), "exit 0") << ports.calls.join(" | ").toStdString();
    EXPECT_TRUE(ports.calls.contains("project Tour.vxt"));
    EXPECT_EQ(start.commandLine().file, folder + "/Tour.vxt");
    EXPECT_EQ(QDir::currentPath(), folder);  // the program's folder
    EXPECT_TRUE(start.openGLFeatures());
    EXPECT_FALSE(ports.calls.filter("groups off").size());
    // The height record is initialised for the idle tick.
    EXPECT_EQ(ports.record.x.load(), -1);
    EXPECT_EQ(ports.record.lastX.load(), -2);
    // Above 1,000,000 the stored position is absolute: the origin comes off.
    const P2D origin = CoordManager::instance()->origin2D;
    EXPECT_TRUE(ports.calls.contains(QStringLiteral("2D camera %1 %2 300")
                                         .arg(1000000.5 - origin.x, 0, 'f', 1)
                                         .arg(2000.0 - origin.y, 0, 'f', 1)));
    // The demo's default settings carry the 3D start view (eye x 5000).
    EXPECT_TRUE(ports.calls.contains("camera 5000"));
    EXPECT_FALSE(ports.calls.contains("default camera"));
    // Order of a few landmarks.
    const auto at = [&](const QString& s) { return ports.calls.indexOf(s); };
    EXPECT_LT(at("wait cursor"), at("overlays"));
    EXPECT_LT(at("overlays"), ports.calls.indexOf(QRegularExpression("main window.*")));
    EXPECT_LT(at("window layout"), at("product switch"));
    EXPECT_LT(at("product switch"), at("project Tour.vxt"));
    EXPECT_LT(at("project Tour.vxt"), at("event loop"));
}

TEST_F(DemoStart, AStartCameraWithoutUpVectorIsNone) {
    Startup start(ports, idle, folder + "/glidora", {});
    ASSERT_EQ(start.run(1, 35), -1);
    ConfigManager::instance()->setStartUp(P3D(0, 0, 0));
    ASSERT_NE(ConfigManager::instance()->getStartEye(), P3D(0, 0, 0));
    ASSERT_EQ(start.run(36, 36), -1);
    EXPECT_TRUE(ports.calls.contains("default camera"));
    EXPECT_TRUE(ports.calls.filter(QRegularExpression("^camera ")).isEmpty());
}

TEST_F(DemoStart, UpdateOfferAsksAndStartsTheSupportTool) {
    // The support tool's folder with the stand-in plug-in and a tool that
    // leaves a marker, named by a trusted configuration file.
    setTrustedOwner(::getuid());
    const QString tool = ws.mkdir("tool"), conf = ws.path() + "/support-tool.conf";
    {
        QFile f(conf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("INSTDIR=" + tool + "\n").toUtf8());
        QFile script(tool + "/LumicartaSystemInfo");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho started > \"$(dirname \"$0\")/../marker\"\n");
    }
    ::chmod(QFile::encodeName(conf).constData(), 0644);
    ::chmod(QFile::encodeName(tool + "/LumicartaSystemInfo").constData(), 0755);
    setSupportToolConfigFile(conf);

    Startup start(ports, idle, folder + "/glidora", {});
    ASSERT_EQ(start.run(1, 44), -1);
    qputenv("GLIDORA_TEST_UPDATE_KEY", VersionControl::instance()->getRegistryKeyPath().toUtf8());
    struct Case {
        const char* what;
        bool plugin, checkUpdates;
        QMessageBox::StandardButton answer;
        bool asks, starts;
    };
    const Case cases[] = {
        {"no plug-in", false, true, QMessageBox::NoButton, false, false},
        {"updates not checked", true, false, QMessageBox::NoButton, false, false},
        {"No leaves the tool", true, true, QMessageBox::No, true, false},
        {"Yes starts the tool", true, true, QMessageBox::Yes, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.plugin) {
            QFile::copy(QStringLiteral(GLIDORA_TEST_UPDATER_PLUGIN), tool + "/libLCUpdater.so");
            ::chmod(QFile::encodeName(tool + "/libLCUpdater.so").constData(), 0755);
        } else {
            QFile::remove(tool + "/libLCUpdater.so");
        }
        ConfigManager::instance()->setCheckUpdates(c.checkUpdates);
        prompt.clear();
        if (c.asks) prompt.answer(c.answer);
        EXPECT_EQ(start.run(45, 45), -1);
        ASSERT_EQ(prompt.boxes().size(), c.asks ? 1 : 0);
        if (c.asks) {
            EXPECT_EQ(prompt.boxes()[0].title, "Update");
            EXPECT_TRUE(prompt.boxes()[0].text.startsWith("Es steht ein Update zum Download zur Verfügung."));
        }
        // A tool started by mistake needs a moment to leave its marker.
        EXPECT_EQ(QTest::qWaitFor([&] { return QFileInfo::exists(ws.path() + "/marker"); }, c.starts ? 20000 : 500),
                  c.starts);
    }
    qunsetenv("GLIDORA_TEST_UPDATE_KEY");
    setSupportToolConfigFile(QString());
    setTrustedOwner(0);
}

TEST_F(DemoStart, OldOpenGlAndMissingExtensionsDisableTheLookGroups) {
    ports.glVersion = 1.2;
    OpenGlInit::force(false, "missing entry point glGenFramebuffers");
    Startup start(ports, idle, folder + "/glidora", {});
    EXPECT_EQ(start.run(1, 38), -1);
    ASSERT_EQ(prompt.boxes().size(), 2);
    EXPECT_EQ(
        prompt.boxes()[0].text,
        "Dieser Rechner verwendet eine veraltete OpenGL-Version < 1.3.\nVerschiedene Funktionen entfallen "
        "daher.");
    EXPECT_EQ(prompt.boxes()[1].text,
              "glewInit() schlug fehl mit folgendem Fehler:missing entry point glGenFramebuffers");
    EXPECT_FALSE(start.openGLFeatures());
    EXPECT_TRUE(ports.calls.contains(
        "groups off: Diese Funktionen sind wegen der nicht ausreichenden OpenGL-Version deaktiviert."));
}

TEST_F(DemoStart, FailuresEndWithCodeOneAndTheirTexts) {
    {
        // No 3D display: the idle loop says so and the program ends.
        idle.display = false;
        Startup start(ports, idle, folder + "/glidora", {});
        EXPECT_EQ(start.run(1, Startup::kSteps), 1);
        EXPECT_EQ(start.stepsRun().back(), "idle loop");
        ASSERT_EQ(prompt.boxes().size(), 1);
        EXPECT_EQ(prompt.boxes()[0].kind, Prompt::Critical);
    }
    prompt.clear();
    {
        idle.display = true;
        idle.heights = false;
        Startup start(ports, idle, folder + "/glidora", {});
        EXPECT_EQ(start.run(1, Startup::kSteps), 1);
        ASSERT_EQ(prompt.boxes().size(), 1);
        EXPECT_EQ(prompt.boxes()[0].text, "Kann ProfilDaten nicht laden.");
        EXPECT_EQ(ports.exitCode, 1);
    }
}

TEST(StartFailure, NoProductListEndsWithTheMessage) {
    apptest::Workspace ws;
    apptest::FakeVolumes none;
    RecordingStartPorts ports;
    RecordingIdlePorts idle;
    RecordingPrompt prompt;
    Startup start(ports, idle, ws.path() + "/glidora", {});
    EXPECT_EQ(start.run(1, Startup::kSteps), 1);
    EXPECT_EQ(start.stepsRun().back(), "product list");
    EXPECT_EQ(ports.calls, QStringList{"exit 1"});
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].title, "Fehler");
    // A pending error of the product list comes first, then the message.
    EXPECT_TRUE(prompt.boxes()[0].text.endsWith(Startup::noMapDataText()));
    EXPECT_TRUE(Startup::noMapDataText().startsWith("Beim Programmstart wurden keine Kartendaten gefunden."));
}

// An installed program (<prefix>/bin/glidora beside <prefix>/share/glidora)
// started outside a product folder: the user's data folder set to the
// workspace, its default product folder holding the demo or not.
class InstalledStart : public ::testing::Test {
protected:
    void SetUp() override {
        previousDataHome_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(ws.path() + "/data"));
        ws.mkdir("prefix/bin");
        ws.mkdir("prefix/share/glidora");
        program = ws.path() + "/prefix/bin/glidora";
        started = ws.mkdir("elsewhere");
        ASSERT_TRUE(QDir::setCurrent(started));
        IdleLoop::sleepMs = 0;
        OpenGlInit::force(true, std::string());
    }
    void TearDown() override {
        OpenGlInit::reset();
        qputenv("XDG_DATA_HOME", previousDataHome_);
    }
    void writeDefaultProduct() {
        demo::Options options;
        options.size = 64;
        options.registryFolder = ws.path() + "/registry";
        QString error;
        ASSERT_TRUE(demo::generateDemoData(defaultProductFolder(), options, &error)) << error.toStdString();
        ASSERT_TRUE(QDir::setCurrent(started));
    }

    apptest::Workspace ws;
    apptest::FakeVolumes none;
    QString program;
    QString started;
    RecordingStartPorts ports;
    RecordingIdlePorts idle;
    RecordingPrompt prompt;
    QByteArray previousDataHome_;
};

TEST_F(InstalledStart, WithoutAProductTheMessageTellsHowToWriteTheDemo) {
    Startup start(ports, idle, program, {});
    EXPECT_EQ(start.run(1, Startup::kSteps), 1);
    EXPECT_EQ(start.stepsRun().back(), "product list");
    EXPECT_EQ(ports.calls, QStringList{"exit 1"});
    ASSERT_EQ(prompt.boxes().size(), 1);
    const QString text = prompt.boxes()[0].text;
    EXPECT_TRUE(text.contains(Startup::noMapDataText())) << text.toStdString();
    EXPECT_TRUE(text.contains("glidora-demodata \"" + ws.path() + "/data/glidora/demo\"")) << text.toStdString();
    EXPECT_EQ(QDir::currentPath(), started);
    // Its one button is Qt's, in German although no product named a language.
    EXPECT_EQ(standardButtonTexts(prompt.boxes()[0].buttons), QStringList{"Abbrechen"});
}

TEST_F(InstalledStart, EntersTheDefaultProductFolderAndKeepsTheFileItWasGiven) {
    writeDefaultProduct();
    Startup start(ports, idle, program, {"Tour.gpx"});
    EXPECT_EQ(start.run(1, 18), -1) << prompt.boxes().size();
    EXPECT_EQ(VersionControl::instance()->getProduct(), demo::kProductKey);
    EXPECT_EQ(QDir::currentPath(), defaultProductFolder());
    // Named relative to the folder the program was started in.
    EXPECT_EQ(start.commandLine().file, started + "/Tour.gpx");
    EXPECT_TRUE(prompt.boxes().isEmpty());
}

TEST_F(InstalledStart, AProductFolderItIsStartedInWins) {
    writeDefaultProduct();
    demo::Options options;
    options.size = 64;
    options.registryFolder = ws.path() + "/registry";
    const QString other = ws.path() + "/Zweites Demo";
    QString error;
    ASSERT_TRUE(demo::generateDemoData(other, options, &error)) << error.toStdString();
    ASSERT_TRUE(QDir::setCurrent(other));
    Startup start(ports, idle, program, {});
    EXPECT_EQ(start.run(1, 5), -1);
    EXPECT_EQ(VersionControl::instance()->getInstallDir(), other);
}

TEST(ProgramFiles, BesideTheProgramOrInTheInstallationsShareFolder) {
    apptest::Workspace ws;
    ws.mkdir("usr/bin");
    ws.mkdir("usr/share/glidora");
    ws.mkdir("opt/bin");  // no share/glidora beside it
    ws.mkdir("build/run/glidora");
    ws.mkdir("bin/share/glidora");  // below the folder, not beside it
    const struct {
        const char* programFolder;
        bool installed;
        const char* files;
    } cases[] = {
        {"usr/bin", true, "usr/share/glidora"},
        {"usr/bin/", true, "usr/share/glidora"},
        {"usr/share/../bin", true, "usr/share/glidora"},
        {"opt/bin", false, "opt/bin"},
        {"build/run/glidora", false, "build/run/glidora"},
        {"bin", false, "bin"},
    };
    for (const auto& c : cases) {
        const QString folder = ws.path() + "/" + c.programFolder;
        EXPECT_EQ(isInstalledProgramFolder(folder), c.installed) << c.programFolder;
        EXPECT_EQ(programFilesFolderFor(folder), ws.path() + "/" + c.files) << c.programFolder;
    }
}

TEST(StartValues, MemoryBudgetAndRasterCache) {
    EXPECT_EQ(Startup::textureBudgetFor(quint64(1) << 30), 644245094u);
    EXPECT_EQ(Startup::textureBudgetFor(quint64(8) << 30), 0xFFFFFFFFu);
    EXPECT_EQ(Startup::textureBudgetFor(0), 0u);
    EXPECT_EQ(Startup::rasterCacheFor(-1), 102400);
    EXPECT_EQ(Startup::rasterCacheFor(200), 204800);
    EXPECT_EQ(Startup::rasterCacheFor(0), 0);
}

// The idle tick with a product that shows heights in 2D.
class IdleTick : public ::testing::Test {
protected:
    void SetUp() override {
        apptest::writeArchive(ws.file("Product.xml.blob"), "Product.xml",
                              apptest::productXml("<SHOWHEIGHTIN2D>True</SHOWHEIGHTIN2D>"));
        ASSERT_TRUE(product.loadProductDescription());
        previous = Product::current();
        Product::setCurrent(&product);
        ConfigManager::instance()->setShowHeight2D(1);
        IdleLoop::sleepMs = 0;
        IdleLoop::paused = false;
        IdleLoop::countdown2D = IdleLoop::countdown3D = 0;
        loop = std::make_unique<IdleLoop>(idle, QString(), &record);
        ASSERT_TRUE(loop->isUsable());
    }
    void TearDown() override {
        ASSERT_TRUE(QTest::qWaitFor([&] { return record.busy.load() == 0; }, 5000));
        Product::setCurrent(previous);
    }

    apptest::Workspace ws;
    Product product;
    Product* previous = nullptr;
    RecordingIdlePorts idle;
    HeightUnderCursor record;
    std::unique_ptr<IdleLoop> loop;
};

// The 3D view fifteen more times after loading, the 2D view once more.
TEST_F(IdleTick, EachViewIsRedrawnAfterLoadingTheTerrainFifteenTimesTheMapOnce) {
    idle.loading2D = idle.loading3D = true;
    loop->slotIdleAction();
    EXPECT_EQ(idle.count("3D"), 1);
    EXPECT_EQ(idle.count("2D"), 1);
    idle.loading2D = idle.loading3D = false;
    for (int i = 0; i < 40; ++i) loop->slotIdleAction();
    EXPECT_EQ(idle.count("3D"), 1 + IdleLoop::kExtraRedraws);
    EXPECT_EQ(idle.count("2D"), 1 + IdleLoop::kExtraRedraws2D);
    EXPECT_EQ(IdleLoop::timer().interval(), IdleLoop::kIdleIntervalMs);
}

TEST_F(IdleTick, PauseStopsEverything) {
    idle.loading2D = idle.loading3D = true;
    record.x = 10;
    IdleLoop::paused = true;
    loop->slotIdleAction();
    IdleLoop::paused = false;
    EXPECT_TRUE(idle.calls.filter(QRegularExpression("^(2D|3D|flight)$")).isEmpty());
    EXPECT_EQ(idle.lookUps.load(), 0);
}

TEST_F(IdleTick, MouseFlightRepeatsTheMoveAndLeavesThe3DRedrawToIt) {
    idle.mouse = 1;  // left button held
    idle.loading3D = true;
    loop->slotIdleAction();
    EXPECT_EQ(idle.count("move 1000"), 1);
    EXPECT_EQ(idle.count("3D"), 0);
    EXPECT_EQ(idle.count("flight"), 1);  // the 2D part and the rest still run
    EXPECT_EQ(IdleLoop::timer().interval(), 0);
    idle.right = true;
    loop->slotIdleAction();
    EXPECT_EQ(idle.count("3D"), 1);
}

TEST_F(IdleTick, HeightLookUpOnlyForANewPositionAndOneAtATime) {
    const auto tick = [&] {
        loop->slotIdleAction();
        ASSERT_TRUE(QTest::qWaitFor([&] { return record.busy.load() == 0; }, 5000));
    };
    tick();  // x = -1: no look-up before the first move
    record.x = 0;
    tick();  // nor at 0
    EXPECT_EQ(idle.lookUps.load(), 0);
    record.x = 120;
    record.y = 40;
    tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return record.lastX.load() == 120; }, 5000));
    EXPECT_EQ(idle.lookUps.load(), 1);
    EXPECT_EQ(record.height.load(), 812);  // truncated
    EXPECT_EQ(record.lastY.load(), 40);
    tick();  // the cursor stands still: no further look-up
    EXPECT_EQ(idle.lookUps.load(), 1);

    record.busy = 1;  // another look-up runs
    record.x = 130;
    loop->slotIdleAction();
    record.busy = 0;
    EXPECT_EQ(idle.lookUps.load(), 1);

    ConfigManager::instance()->setShowHeight2D(0);
    tick();
    EXPECT_EQ(idle.lookUps.load(), 1);
}

}  // namespace
