// The main window's training command with the stand-in training library:
// shown only with an installed library, it hands control to the library and
// gets the main window back at the library's close.
#include "UtilsLib/LocalSettings.h"
#include "gui/TiravelGUI/Ui_GUI_Tiravel.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "services/VelmarFacade2.h"
#include "tests/gui/MainWindowTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Runs the main window against a temporary installation: each test has its own settings, common
// data and library folders, and the window's command is expected to follow what lies in them. The
// settings must be redirected and the library entry written before the window is made, since
// visibility is checked with no refresh in between. The first test also opens the library itself,
// to script it and read its log.
class TrainingCommand : public test::MainWindowTest {
protected:
    void SetUp() override {
        test::MainWindowTest::SetUp();
        if (IsSkipped()) return;
        LocalSettings::setFolder(settings.path());
        LocalSettings::setValue(QStringLiteral("Folders/CommonAppData"), common.path());
    }
    // Also runs when SetUp skipped, so the window may be null here. The window goes while the
    // test's settings folder is still in effect.
    void TearDown() override {
        VelmarFacade2::instance()->close();
        window.reset();
        LocalSettings::setFolder(QString());
    }
    // INSTDIR names the folder, not the file. A failed copy is recorded, but the test goes on.
    QString install(const char* built) {
        const QString target = folder.path() + QStringLiteral("/Pavorin2.so");
        EXPECT_TRUE(QFile::copy(QString::fromLocal8Bit(built), target));
        ::chmod(QFile::encodeName(target).constData(), 0755);
        LocalSettings::setMachineString(VelmarFacade2::registryKey(1), QStringLiteral("INSTDIR"),
                                        folder.path());
        return target;
    }

    QTemporaryDir settings, common, folder;
    test::TestProduct product;
    std::unique_ptr<WinBrevant> window;
};

TEST_F(TrainingCommand, StartsTheTrainingModeAndComesBack) {
    // The same path gives the same loaded instance within a process, so a script set through this
    // handle reaches the library the window uses.
    QLibrary fake(install(FAKE_PAVORIN_2006));
    window = test::makeWindow();
    window->show();
    EXPECT_TRUE(window->ActionPavorin2->isVisible());
    EXPECT_EQ(window->ActionPavorin2->text(), QStringLiteral("VELMAR SILVANE 1.0"));
    ASSERT_TRUE(fake.load());
    auto setScript = reinterpret_cast<void (*)(const char*)>(fake.resolve("FakePavorin_SetScript"));
    auto log = reinterpret_cast<const char* (*)()>(fake.resolve("FakePavorin_Log"));
    ASSERT_TRUE(setScript && log);
    // The library sees a hidden main window; its close brings it back.
    setScript("riders\nclose\n");
    window->ActionPavorin2->trigger();
    // Read straight after the trigger: the whole script has run by the time it returns.
    EXPECT_EQ(std::string(log()), "riders=99");
    EXPECT_FALSE(VelmarFacade2::instance()->isActive());
    EXPECT_TRUE(window->isVisible());
}

// The entry exists but its folder is empty, so an entry alone must not show the command.
TEST_F(TrainingCommand, HiddenWithoutALibrary) {
    LocalSettings::setMachineString(VelmarFacade2::registryKey(1), QStringLiteral("INSTDIR"), folder.path());
    window = test::makeWindow();
    EXPECT_FALSE(window->ActionPavorin2->isVisible());
}

}  // namespace
