// One application for the services tests (fonts of the overlay texts,
// pictures of the markers) in a temporary home, on the offscreen platform.
#include "tests/support/TempHome.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

class ServicesEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        home_ = new test::TempHome();
        static int argc = 1;
        static char name[] = "test_services";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
            new QGuiApplication(argc, argv);  // stays: its plugins' caches would show as leaks
        }
    }
    void TearDown() override { delete home_; }

private:
    test::TempHome* home_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const env =
    ::testing::AddGlobalTestEnvironment(new ServicesEnvironment);

}  // namespace
