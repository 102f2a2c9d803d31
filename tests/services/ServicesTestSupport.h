#pragma once
// Set-up of the service tests that build lines: a widget application on
// Qt's offscreen platform (the lines take their look from the settings),
// HOME in a temporary folder and the demo area's projection.

#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathPoint.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <json/json.h>

#include <memory>

namespace servicestest {

// The application of the program that has none from its environment (the
// peer program), in a temporary home; kept to the end.
inline void ensureApplication() {
    if (QCoreApplication::instance()) return;
    static test::TempHome* home = new test::TempHome();
    (void)home;
    static int argc = 1;
    static char name[] = "test_services";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

// A JSON text written by the code under test, parsed (a failure fails the
// test).
inline Json::Value parsedJson(const std::string& text) {
    Json::Value v;
    Json::CharReaderBuilder b;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &v, &errors)) << errors;
    return v;
}

class LineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    void SetUp() override { geotest::useDemoArea(); }

    static PathPoint geoPoint(double lon, double lat) {
        PathPoint p;
        p.setGeoPosition(lon, lat);
        return p;
    }
};

}  // namespace servicestest
