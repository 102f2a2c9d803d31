// The dialogs, windows and tool-box panels of the property pages, GPS,
// routes, search, routing, mobile export, profile, photo and connected
// service windows at their default size, built as the program builds them
// (on the demo project where they show objects), with their German texts:
// on every tab and stack page every label, button, check box and group box
// title shows its whole text, in DejaVu Sans and in Liberation Sans, at the
// platform's font size and at the 10 pt of the usual desktops.
// GLIDORA_KEEP_PICTURES keeps a picture of each page to look at.

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ObjectContainer.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "app/Prompt.h"
#include "app/QtTexts.h"
#include "gui/Features/WinOsmTour.h"
#include "gui/GPS/TrackDialog.h"
#include "gui/GPS/WinGPS.h"
#include "gui/GPS/WinGPSMaus.h"
#include "gui/GPS/WinGPS_Assistent.h"
#include "gui/MobileExport/PDAWidget.h"
#include "gui/MobileExport/SyncWidget.h"
#include "gui/MobileExport/WinMobileDeviceExportDialog.h"
#include "gui/MobileExport/WinMobileSelect.h"
#include "gui/ObjectManager/WinObject.h"
#include "gui/Photos/PathMapperDialog.h"
#include "gui/Photos/WinDiashow.h"
#include "gui/Photos/WinImageviewer.h"
#include "gui/Photos/WinLocr.h"
#include "gui/Profile/WinProfile.h"
#include "gui/Properties/GUI_Sign.h"
#include "gui/Properties/WinObjectProperties.h"
#include "gui/Routing/WinRouting.h"
#include "gui/Search/WinFastSearchPopup.h"
#include "gui/Search/WinSearchOptions.h"
#include "gui/Search/WinSearchV2.h"
#include "gui/Search/WinSearchV5.h"
#include "gui/Services/WinAndroidIPhoneConnect.h"
#include "gui/Services/WinCloudLogin.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "gui/TiravelGUI/WinProjectPropertiesDialog.h"
#include "gui/Views/WinLinePOIConnect.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/ScriptedPrompt.h"
#include "tests/gui/TextFit.h"
#include "tests/gui/View2DTestSupport.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <ostream>

namespace {

// The flags the main window gives its dialogs.
const Qt::WindowFlags kDialog = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;

// The first object of the open project (also inside folders) that fits.
LCGeoObject* findObject(const QList<LCGeoObject*>& objects, const std::function<bool(LCGeoObject*)>& fits) {
    for (LCGeoObject* o : objects) {
        if (fits(o)) return o;
        if (auto* folder = dynamic_cast<ObjectContainer*>(o))
            if (LCGeoObject* found = findObject(folder->children(), fits)) return found;
    }
    return nullptr;
}

LCGeoObject* demoPoint(int drawType) {
    return findObject(GeoObjectManager::instance()->objects(), [drawType](LCGeoObject* o) {
        return o->geoObjectType() == 0 && static_cast<POI*>(o)->drawType2D() == drawType;
    });
}

LCGeoObject* demoLine(int kind) {
    return findObject(GeoObjectManager::instance()->objects(), [kind](LCGeoObject* o) {
        auto* path = dynamic_cast<Path*>(o);
        return path && path->pathDrawType() == kind;
    });
}

// A tool-box panel as the main window holds it: in a page as wide as the
// tool box of the maximised window on a 1280 x 1024 screen, as high as the
// page leaves it below the ribbon and the page titles.
class ToolBoxPage : public QWidget {
public:
    explicit ToolBoxPage(QWidget* panel) {
        setObjectName(QStringLiteral("toolBoxPage"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(panel);
        // The tool box keeps its width whatever its pages ask.
        setFixedWidth(WinBrevant::toolBoxWidthFor(fontMetrics().height()));
        resize(width(), 640);
    }
};

// The object manager with its property panel in a tool-box page, showing
// one object of the demo project (or a selection of several).
class PropertyPanel : public ToolBoxPage {
public:
    PropertyPanel() : ToolBoxPage(new QWidget), manager_(std::make_unique<WinObject>(nullptr, Qt::Tool)) {
        layout()->addWidget(manager_->propertyPanel());
        delete layout()->itemAt(0)->widget();
    }
    WinObject& manager() { return *manager_; }

private:
    std::unique_ptr<WinObject> manager_;
};

std::unique_ptr<QWidget> propertiesOf(LCGeoObject* object) {
    if (!object) return nullptr;
    auto panel = std::make_unique<PropertyPanel>();
    panel->manager().showObjectInPanel(object);
    return panel;
}

std::unique_ptr<QWidget> propertiesOfSelection(const std::vector<LCGeoObject*>& objects) {
    auto panel = std::make_unique<PropertyPanel>();
    for (LCGeoObject* o : objects) {
        if (!o) return nullptr;
        o->setSelected(true);
    }
    panel->manager().objectTree->rebuild();
    panel->manager().objectTree->syncSelectionFromObjects();
    panel->manager().showSelectionInPanel();
    return panel;
}

std::unique_ptr<QWidget> cloudLogin(bool withHint) {
    auto login = std::make_unique<WinCloudLogin>();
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

// A panel shown with one of its tool buttons pressed (the options or filter
// it lays over itself).
template <class Panel, class Form>
std::unique_ptr<QWidget> panelWith(QToolButton* Form::*button) {
    auto* panel = new Panel;
    auto page = std::make_unique<ToolBoxPage>(panel);
    page->show();
    if (QToolButton* b = panel->*button; b && b->isVisible()) b->click();
    return page;
}

std::unique_ptr<QWidget> fastSearchPopup() {
    auto popup = std::make_unique<WinFastSearchPopup>();
    popup->setSearchText(QStringLiteral("Hoch"));
    popup->showPlaces(1, "Hochwald", 34567);
    popup->showPlacesAndStreets(2, "Hochwald", 34567, "Am Hochwaldweg");
    popup->resize(WinBrevant::toolBoxWidthFor(popup->fontMetrics().height()),
                  WinFastSearchPopup::PopupHeight);
    popup->adjustSize();
    return popup;
}

// The map export dialog set up for a device and way of export, as the
// device selector sets it up (null when the set-up fails).
std::unique_ptr<QWidget> mapExportFor(int target, int mode) {
    auto dialog = std::make_unique<WinMobileDeviceExportDialog>(nullptr, kDialog);
    objcmdtest::ScriptedPrompt prompt;
    if (!dialog->setupForTarget(target, mode)) return nullptr;
    return dialog;
}

struct Case {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    bool onDemoProject = false;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// A phone link dialog searching for the phone, its help button slid in as
// it is after the first seconds.
template <class Link>
std::unique_ptr<QWidget> phoneLinkSearching() {
    auto dialog = std::make_unique<Link>();
    dialog->buttonNoConnect->move(9, WinAndroidIPhoneConnect::kHelpButtonY);
    return dialog;
}

// The stack and tab widgets below a window (a tab widget's own stack is the
// tab widget's).
QList<QWidget*> pageHolders(const QWidget& window) {
    QList<QWidget*> holders;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (qobject_cast<QTabWidget*>(w)) holders << w;
        if (qobject_cast<QStackedWidget*>(w) && !qobject_cast<QTabWidget*>(w->parentWidget())) holders << w;
    }
    return holders;
}

void setPage(QWidget* holder, int index) {
    if (auto* tabs = qobject_cast<QTabWidget*>(holder)) tabs->setCurrentIndex(index);
    if (auto* stack = qobject_cast<QStackedWidget*>(holder)) stack->setCurrentIndex(index);
}

int pageCount(const QWidget* holder) {
    if (auto* tabs = qobject_cast<const QTabWidget*>(holder)) return tabs->count();
    return static_cast<const QStackedWidget*>(holder)->count();
}

// Makes the pages that hold w current, from the window down.
void bringForward(QWidget* w) {
    QList<QWidget*> path;
    for (QWidget* p = w; p && !p->isWindow(); p = p->parentWidget()) path.prepend(p);
    for (QWidget* p : path) {
        QWidget* holder = p->parentWidget();
        if (auto* stack = qobject_cast<QStackedWidget*>(holder)) {
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(p);
            else
                stack->setCurrentWidget(p);
        }
    }
}

class DialogTexts : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { test::ensureGLApplication(); }
    void TearDown() override { GeoObjectManager::instance()->clear(); }

    // The texts cut on the window as it is shown now, with a picture kept.
    QStringList clippedNow(QWidget& window, const QString& where) {
        QCoreApplication::processEvents();
        QStringList clipped;
        for (const QString& c : test::clippedTexts(window)) clipped << where + QStringLiteral(": ") + c;
        if (test::keepPictures()) {
            QString file = QStringLiteral("texts-%1-%2.png").arg(QString::fromLatin1(GetParam().name), where);
            file.replace(QLatin1Char(' '), QLatin1Char('_'));
            window.grab().save(QString::fromStdString(test::keptPath(file.toStdString())));
        }
        return clipped;
    }
};

TEST_P(DialogTexts, ShowWholeTextsAtTheDefaultSize) {
    if (GetParam().onDemoProject && !test::openDemoProject()) GTEST_SKIP() << "no demo project";
    const QFont before = QApplication::font();
    QList<int> sizes = {before.pointSize()};
    if (!sizes.contains(10)) sizes << 10;
    for (const char* family : {"DejaVu Sans", "Liberation Sans"}) {
        if (!QFontDatabase::hasFamily(QString::fromLatin1(family))) {
            ADD_FAILURE() << "font missing: " << family;
            continue;
        }
        for (int size : sizes) {
            const QString font = QStringLiteral("%1 %2pt").arg(QString::fromLatin1(family)).arg(size);
            SCOPED_TRACE(font.toStdString());
            QFont chosen = before;
            chosen.setFamily(QString::fromLatin1(family));
            chosen.setPointSize(size);
            QApplication::setFont(chosen);
            std::unique_ptr<QWidget> window(GetParam().make());
            ASSERT_TRUE(window) << "the window could not be built";
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            QStringList clipped = clippedNow(*window, font + QStringLiteral(" default"));
            for (QWidget* holder : pageHolders(*window)) {
                for (int page = 0; page < pageCount(holder); ++page) {
                    bringForward(holder);
                    setPage(holder, page);
                    clipped << clippedNow(
                        *window, QStringLiteral("%1 %2 %3").arg(font, holder->objectName()).arg(page));
                }
            }
            clipped.removeDuplicates();
            EXPECT_TRUE(clipped.isEmpty()) << window->width() << " x " << window->height() << "\n"
                                           << clipped.join(QLatin1Char('\n')).toStdString();
        }
    }
    QApplication::setFont(before);
}

// Qt's English texts of standard buttons (mnemonics taken out).
const QStringList kEnglishButtonTexts = {
    "Cancel", "Yes", "No", "Save", "Open", "Close", "Apply", "Discard", "Help", "Reset", "Abort", "Retry",
    "Ignore", "Yes to All", "No to All", "Save All", "Restore Defaults", "Don't Save", "Close without Saving"};

QString withoutMnemonic(QString text) { return text.remove(QLatin1Char('&')); }

// Every standard button of the message boxes speaks German once Qt's texts
// are installed as the program installs them first thing ("OK" is German).
TEST(StandardButtons, EveryMessageBoxButtonIsGerman) {
    test::ensureGLApplication();
    ASSERT_TRUE(installQtTexts()) << "Qt's German translations are not installed";
    for (unsigned bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1) {
        const QStringList texts = standardButtonTexts(QMessageBox::StandardButtons(int(bit)));
        if (texts.isEmpty()) continue;  // no button of that flag
        ASSERT_EQ(texts.size(), 1) << bit;
        EXPECT_FALSE(kEnglishButtonTexts.contains(withoutMnemonic(texts[0]))) << bit << " " << texts[0].toStdString();
    }
    EXPECT_EQ(standardButtonTexts(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel),
              (QStringList{"&Ja", "&Nein", "Abbrechen"}));
}

// The buttons of a window that show one of Qt's English standard texts (a
// button box of a form, a chooser's buttons).
QStringList englishButtons(QWidget& window) {
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    QStringList english;
    for (const QAbstractButton* b : window.findChildren<QAbstractButton*>())
        if (kEnglishButtonTexts.contains(withoutMnemonic(b->text())))
            english << b->objectName() + QStringLiteral(": ") + b->text();
    return english;
}

TEST_P(DialogTexts, ButtonsSpeakGerman) {
    if (GetParam().onDemoProject && !test::openDemoProject()) GTEST_SKIP() << "no demo project";
    ASSERT_TRUE(installQtTexts()) << "Qt's German translations are not installed";
    std::unique_ptr<QWidget> window(GetParam().make());
    ASSERT_TRUE(window) << "the window could not be built";
    const QStringList english = englishButtons(*window);
    EXPECT_TRUE(english.isEmpty()) << english.join(QLatin1Char('\n')).toStdString();
}

// The other forms with a button box of Qt's standard buttons.
TEST(StandardButtons, ButtonBoxesOfTheFormsAreGerman) {
    test::ensureGLApplication();
    ASSERT_TRUE(installQtTexts()) << "Qt's German translations are not installed";
    WinLinePOIConnect connect(nullptr, kDialog);
    WinProjectPropertiesDialog properties(nullptr, kDialog);
    for (QWidget* window : {static_cast<QWidget*>(&connect), static_cast<QWidget*>(&properties)}) {
        const QStringList english = englishButtons(*window);
        EXPECT_TRUE(english.isEmpty()) << window->objectName().toStdString() << "\n"
                                       << english.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(window->findChildren<QDialogButtonBox*>().isEmpty()) << window->objectName().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, DialogTexts,
    ::testing::Values(
        // Property pages in the tool box.
        Case{"PicturePointPage", [] { return propertiesOf(demoPoint(0)); }, true},
        Case{"TextPointPage", [] { return propertiesOf(demoPoint(1)); }, true},
        Case{"MarkerPage", [] { return propertiesOf(demoPoint(2)); }, true},
        Case{"LinePage", [] { return propertiesOf(demoLine(Path::kLine)); }, true},
        Case{"AreaPage", [] { return propertiesOf(demoLine(Path::kArea)); }, true},
        Case{"RoutedLinePage", [] { return propertiesOf(demoLine(Path::kRouting)); }, true},
        Case{"LineListPage",
             [] {
                 return propertiesOfSelection({demoLine(Path::kLine), demoLine(Path::kArea)});
             },
             true},
        Case{"PointListPage",
             [] {
                 return propertiesOfSelection({demoPoint(0), demoPoint(1)});
             },
             true},
        Case{"SignChooser", [] { return std::make_unique<GUI_Sign>(); }},
        // GPS windows.
        Case{"GpsAssistant",
             [] { return std::make_unique<WinGPS_Assistent>(nullptr, "WinGPS_Assistent", true); }},
        Case{"GpsMouse", [] { return std::make_unique<WinGPSMaus>(nullptr, kDialog); }},
        Case{"GpsDevices", [] { return std::make_unique<WinGPS>(nullptr, "WinGPS"); }},
        Case{"TrackChoice", [] { return std::make_unique<TrackDialog>(nullptr, nullptr, true); }},
        // Routes, search and routing in the tool box.
        Case{"OsmRoutes", [] { return std::make_unique<ToolBoxPage>(new WinOsmTour); }},
        Case{"SearchV2", [] { return std::make_unique<ToolBoxPage>(new WinSearchV2); }},
        Case{"SearchV2Options", [] { return panelWith<WinSearchV2>(&WinSearchV2::tbSearchOptions); }},
        Case{"SearchV2Filter", [] { return panelWith<WinSearchV2>(&WinSearchV2::tbExtSearch); }},
        Case{"SearchOptions", [] { return std::make_unique<WinSearchOptions>(); }},
        Case{"SearchV5", [] { return std::make_unique<ToolBoxPage>(new WinSearchV5); }},
        Case{"FastSearchPopup", fastSearchPopup},
        Case{"Routing", [] { return std::make_unique<ToolBoxPage>(new WinRouting); }},
        Case{"RoutingOptions", [] { return panelWith<WinRouting>(&WinRouting::tbParameter); }},
        // Mobile export.
        Case{"MobileSelect", [] { return std::make_unique<WinMobileSelect>(nullptr, kDialog); }},
        Case{"MapExport", [] { return std::make_unique<WinMobileDeviceExportDialog>(nullptr, kDialog); }},
        Case{"MapExportToFolder", [] { return mapExportFor(1, 1); }},
        Case{"MapExportToPhone", [] { return mapExportFor(11, 4); }},
        Case{"DeviceFolders", [] { return std::make_unique<PDAWidget>(nullptr, Qt::Dialog); }},
        Case{"DeviceSync", [] { return std::make_unique<SyncWidget>(nullptr); }},
        // Height profile of the demo project's lines.
        Case{"Profile",
             [] {
                 for (int kind : {Path::kLine, Path::kArea})
                     if (LCGeoObject* line = demoLine(kind)) line->setSelected(true);
                 auto profile = std::make_unique<WinProfile>();
                 profile->showProfile();
                 return std::unique_ptr<QWidget>(std::move(profile));
             },
             true},
        // Photos.
        Case{"PathMapper", [] { return std::make_unique<PathMapperDialog>(nullptr, Qt::Dialog); }},
        Case{"Diashow", [] { return std::make_unique<WinDiashow>(nullptr, kDialog); }},
        Case{"ImageViewer", [] { return std::make_unique<WinImageviewer>(); }},
        Case{"PhotoUpload",
             [] {
                 return std::make_unique<WinLocr>(
                     nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
             }},
        // Connected services.
        Case{"CloudLogin", [] { return cloudLogin(false); }},
        Case{"CloudLoginWithoutKeyring", [] { return cloudLogin(true); }},
        Case{"AndroidLink", phoneLinkSearching<WinAndroidConnect>},
        Case{"IPhoneLink", phoneLinkSearching<WinIPhoneConnect>}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
