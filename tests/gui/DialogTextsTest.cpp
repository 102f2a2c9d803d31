// The dialogs of the GPS, photo, search, export and cloud windows at their
// default size, with their German texts: every label, button and check box
// shows its whole text.

#include "gui/GPS/WinGPSMaus.h"
#include "gui/ObjectManager/WinObject.h"
#include "gui/MobileExport/WinMobileSelect.h"
#include "gui/Photos/PathMapperDialog.h"
#include "gui/Photos/WinDiashow.h"
#include "gui/Search/WinSearchOptions.h"
#include "gui/Services/WinCloudLogin.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/TextFit.h"

#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <memory>

namespace {

struct Case {
    const char* name;
    std::function<QWidget*()> make;
};

class DialogTexts : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { test::ensureApplication(); }
};

TEST_P(DialogTexts, ShowWholeTextsAtTheDefaultSize) {
    std::unique_ptr<QWidget> dialog(GetParam().make());
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QCoreApplication::processEvents();
    const QStringList clipped = test::clippedTexts(*dialog);
    EXPECT_TRUE(clipped.isEmpty()) << dialog->width() << " x " << dialog->height() << "\n"
                                   << clipped.join(QLatin1Char('\n')).toStdString();
}

WinCloudLogin* cloudLogin(bool withHint) {
    auto* login = new WinCloudLogin();
    login->loadSettings();
    if (withHint) {
        // The longer of the two hints, as shown without a keyring.
        login->lblSaveHint->setText(QStringLiteral(
            "Ohne Schlüsselbund des Desktops wird das Kennwort nicht gespeichert, nur die E-Mail-Adresse."));
    }
    login->lblError->setText(QStringLiteral("Die E-Mail-Adresse oder das Kennwort ist falsch."));
    login->lblError->show();
    return login;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, DialogTexts,
    ::testing::Values(Case{"CloudLogin", [] { return cloudLogin(false); }},
                      Case{"CloudLoginWithoutKeyring", [] { return cloudLogin(true); }},
                      Case{"GpsMouse", [] { return new WinGPSMaus(); }},
                      Case{"PathMapper", [] { return new PathMapperDialog(); }},
                      Case{"Diashow", [] { return new WinDiashow(); }},
                      Case{"SearchOptions", [] { return new WinSearchOptions(); }},
                      Case{"MobileSelect", [] { return new WinMobileSelect(); }}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
