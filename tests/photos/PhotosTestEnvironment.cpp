// One application for the photo tests (Qt's image plugins, the translation
// of the engine's texts), in a temporary home, on the offscreen platform.
#include "tests/support/TempHome.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

class PhotosEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        home_ = new test::TempHome();
        static int argc = 1;
        static char name[] = "test_photos";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
            new QApplication(argc, argv);  // stays: its plugins' caches would show as leaks
        }
    }
    void TearDown() override { delete home_; }

private:
    test::TempHome* home_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new PhotosEnvironment);

}  // namespace
