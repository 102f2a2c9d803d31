// The application tests never touch the user's real folders: the data,
// configuration and home folders (and so the documents folder) point into a
// temporary folder for the whole program, before Qt first looks at them.
// Windows of the shell are made on Qt's offscreen platform unless a platform
// is named, and the loopback test server's certificate is trusted.
#include "UtilsLib/LocalSettings.h"
#include "app/Product.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "tests/support/TempHome.h"

namespace {

class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        home_ = new test::TempHome();
        static int argc = 1;
        static char name[] = "test_app";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = new QApplication(argc, argv);
        LocalSettings::setFolder(home_->path() + QStringLiteral("/config/glidora"));
        Product::initSystemFolders();
        apptest::trustLoopbackCertificate();
    }
    void TearDown() override {
        delete app_;
        delete home_;
    }

private:
    test::TempHome* home_ = nullptr;
    QApplication* app_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

}  // namespace
