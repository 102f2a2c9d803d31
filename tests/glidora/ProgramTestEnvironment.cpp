// The program tests never touch the user's own folders: home, data,
// configuration and cache folders point into a temporary folder for the
// whole test program, before Qt first looks at them. The application has the
// views' GL set-up and the program's names; windows go to the display
// (xvfb-run) when there is one, else to Qt's offscreen platform.
#include "UtilsLib/LocalSettings.h"
#include "app/Product.h"
#include "render/GLFormat.h"
#include "terrain/texture/TexData.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

class ProgramEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        home_ = new test::TempHome();
        if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        prepareOpenGL();
        static int argc = 1;
        static char name[] = "test_glidora";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Glidora"));
        QCoreApplication::setApplicationName(QStringLiteral("Glidora"));
        LocalSettings::setFolder(home_->path() + QStringLiteral("/registry"));
        Product::initSystemFolders();
        installTerrainDisplayHooks();
    }
    // The application stays (as in the program): Mesa's driver stays loaded,
    // so its caches are reported under its name and suppressed.
    void TearDown() override { delete home_; }

private:
    test::TempHome* home_ = nullptr;
    static inline QApplication* app_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new ProgramEnvironment);

}  // namespace

// The leak checker's scan of the threads crashes now and then on the Mesa
// software driver's thread-local storage, as in the other GL test programs:
// this one runs with the address checks but without leak detection.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
