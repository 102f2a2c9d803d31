// The program's feature port: once the features have started, the product
// layer's reload takes the feature manager to the current product's data;
// when the program's ports are gone the port does nothing again.
#include "app/SystemPorts.h"
#include "features/FeatureManager.h"
#include "glidora/ProgramPorts.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QString>

namespace {

// A product folder whose features.cfg gives only the default level.
struct FeatureFolder {
    explicit FeatureFolder(int level) {
        QDir(QString::fromStdString(dir.path())).mkpath(QStringLiteral("features"));
        test::writeFile(dir.file("features/features.cfg"),
                        "BBOX\n0 0 1000 1000\nDEFLEVEL\n" + std::to_string(level) + "\n");
    }
    QString path() const { return QString::fromStdString(dir.path()); }
    test::TempDir dir;
};

TEST(ProgramPorts, TheProductSwitchReloadsTheFeatureManager) {
    const FeatureFolder first(9), second(7);
    FeatureManager* features = FeatureManager::instance();
    features->setDataFolder(first.path());
    {
        ProgramStartPorts ports;
        SystemPorts::features().reload();  // before the features started: nothing
        EXPECT_EQ(features->defaultLevel(), 12);
        ports.startFeatures(-1, true);
        EXPECT_EQ(features->defaultLevel(), 9);
        features->setDataFolder(second.path());
        SystemPorts::features().reload();
        EXPECT_EQ(features->defaultLevel(), 7);
        EXPECT_TRUE(features->isLoaderRunning());
    }
    features->setDataFolder(first.path());
    SystemPorts::features().reload();
    EXPECT_EQ(features->defaultLevel(), 7);
    features->setDataFolder(QString());
}

}  // namespace
