// The stop sequence behind the main window's close event: the save question
// of a modified project (Cancel keeps the window open), the start views and
// the settings with AUTOSAVECONFIG, and the end with code 0.
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/ProjectManager.h"
#include "UtilsLib/LocalSettings.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "app/WinOptions.h"
#include "app/startup/StartupPorts.h"
#include "glidora/StopSequence.h"
#include "tools/demodata/DemoData.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

namespace {

// Closes real windows against a temporary product and checks what the stop sequence leaves behind.
// The fixture makes that product current and notes the path of its settings file. Each table row
// then sets the flags, the project and the answer to the question, closes a new window, and
// compares exit codes, visibility, layout saves and the stored file.
struct RecordingExit : StartupPorts {
    QList<int> exits;
    void exitProcess(int code) override { exits << code; }
};

// The 3D eye height of 900 differs from the 2D height of 3000, so the stored start eye shows which
// camera it came from.
struct FixedViews : OptionsPorts {
    bool camera3D(P3D& eye, P3D& poi, P3D& up) override {
        eye = P3D(100, 200, 900), poi = P3D(100, 1200, 0), up = P3D(0, 0, 1);
        return true;
    }
    bool cameraPosition2D(P3D& position) override {
        position = P3D(10, 20, 3000);
        return true;
    }
};

class StopSequence : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.filePath("demo");
        demo::Options options;
        options.size = 64;
        // Sections 0 to -2 drop the last path part: "/a/registry/file" gives "/a/registry".
        options.registryFolder = LocalSettings::filePath().section(QLatin1Char('/'), 0, -2);
        QString error;
        ASSERT_TRUE(demo::writeProductFiles(folder, options, &error)) << error.toStdString();
        const QString before = QDir::currentPath();
        // The product folder is the working folder just while init() runs.
        QDir::setCurrent(folder);
        ASSERT_TRUE(product.init()) << Product::lastError().toStdString();
        QDir::setCurrent(before);
        previous = Product::current();
        Product::setCurrent(&product);
        // Start-up makes the user's folder.
        ASSERT_TRUE(QDir().mkpath(product.getUserConfigDir()));
        settings = ConfigManager::instance()->userFilePath();
        ASSERT_FALSE(settings.isEmpty());
    }
    void TearDown() override {
        ProjectManager::instance()->reset();
        // The current product points at a member of this fixture, so it must be switched back
        // before the fixture is destroyed.
        Product::setCurrent(previous);
    }

    QTemporaryDir dir;
    Product product;
    Product* previous = nullptr;
    QString settings;
};

TEST_F(StopSequence, ClosingTheWindow) {
    struct Case {
        const char* what;
        bool modifiedProject;
        QMessageBox::StandardButton answer;
        bool autoSave, autoSaveView;
        bool ends, saves;
    };
    // The first row has autoSaveView on but autoSave off and expects no file: the view flag alone
    // saves nothing.
    const Case cases[] = {
        {"no project, nothing saved", false, QMessageBox::NoButton, false, true, true, false},
        {"no project, settings and start views", false, QMessageBox::NoButton, true, true, true, true},
        {"modified project, Cancel keeps the window", true, QMessageBox::Cancel, true, true, false, false},
        {"modified project, No ends without the project", true, QMessageBox::No, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With the old file gone, a file found after closing can only come from this row.
        QFile::remove(settings);
        ConfigManager* config = ConfigManager::instance();
        config->setAutoSaveConfig(c.autoSave);
        config->setAutoSaveView(c.autoSaveView);
        // Zero marks a start eye that was not taken over from the camera.
        config->setStartEye(P3D(0, 0, 0));
        ProjectManager::instance()->reset();
        if (c.modifiedProject) {
            ProjectManager::instance()->newProject(QStringLiteral("Tour"));
            GeoObjectManager::instance()->addObject(new POI(1, 1));
        }
        RecordingPrompt prompt;
        prompt.answer(c.answer);
        RecordingExit ports;
        FixedViews views;
        int layoutSaves = 0;
        // Declared after the ports, views and counter that the guard uses, so the window is
        // destroyed before them.
        QWidget window;
        new CloseGuard(&window, views, [&] { ++layoutSaves; }, ports);
        window.show();
        window.close();

        EXPECT_EQ(prompt.boxes().size(), c.modifiedProject ? 1 : 0);
        if (c.modifiedProject && !prompt.boxes().isEmpty()) {
            EXPECT_EQ(prompt.boxes()[0].title, "Projekt schließen");
        }
        EXPECT_EQ(ports.exits, c.ends ? QList<int>{0} : QList<int>{});
        EXPECT_EQ(window.isVisible(), !c.ends);
        EXPECT_EQ(layoutSaves, c.saves ? 1 : 0);
        ASSERT_EQ(QFile::exists(settings), c.saves);
        if (!c.saves) continue;
        // A second ConfigManager reads the values from the file, not those set in the shared
        // instance above.
        ConfigManager stored;
        ASSERT_TRUE(stored.readFile(settings, false));
        // The second row gives 900 from the 3D camera, the last one keeps 0.
        EXPECT_EQ(stored.getStartEye().z, c.autoSaveView ? 900.0 : 0.0);
        EXPECT_EQ(stored.getAutoSaveConfig(), true);
    }
}

}  // namespace
