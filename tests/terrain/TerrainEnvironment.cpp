// One application object for the whole test program, and the settings file
// of the built-in keys in a scratch folder, so that the tests do not depend
// on the user's settings.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "UtilsLib/LocalSettings.h"
#include "tests/support/TestData.h"

namespace {

class TerrainEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_terrain";
        static char* argv[] = {name, nullptr};
        app_ = new QCoreApplication(argc, argv);
        folder_ = new test::TempDir;
        LocalSettings::setFolder(QString::fromStdString(folder_->path()));
    }
    void TearDown() override {
        delete folder_;
        delete app_;
    }

private:
    QCoreApplication* app_ = nullptr;
    test::TempDir* folder_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const env =
    ::testing::AddGlobalTestEnvironment(new TerrainEnvironment);

}  // namespace
