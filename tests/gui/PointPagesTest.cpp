// The point pages of markers, picture points and text points: showing a
// point writes nothing back, the controls map onto the signs as stated, each
// edit is one undo step with its text while the lists push none, locked
// points disable their controls, typed texts, picture files and geotagging,
// copies, the clipboard, links and the picture viewer, the default look in
// the settings file, the panel's choice of page, and the sign editor's form.

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/SignPicture.h"
#include "app/ConfigManager.h"
#include "app/Prompt.h"
#include "gui/ObjectManager/ObjectListView.h"
#include "gui/ObjectManager/WinAnnotationsProperties.h"
#include "gui/ObjectManager/WinLockButton.h"
#include "gui/Properties/GUI_Sign.h"
#include "gui/Properties/WinMarkerProperties.h"
#include "gui/Properties/WinObjectProperties.h"
#include "gui/Properties/WinPicPoiProperties.h"
#include "gui/Properties/WinTextPoiProperties.h"
#include "tests/gui/ObjCmdTestSupport.h"
#include "tests/gui/ProductTestSupport.h"
#include "tests/photos/PhotoFixtures.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <QUrl>

#include <cmath>
#include <memory>

namespace {

constexpr int k2D = 0, k3D = 1;

// A page over the empty project, with the desktop's opener and the picture
// viewer recorded.
template <class Page>
class PointPage : public objcmdtest::PageTest<Page> {
protected:
    // The base class goes first, as it prepares the page and the empty project. The two hooks are
    // static and replace the real starters. They return true, so the page takes the link for
    // opened and shows no warning.
    void SetUp() override {
        objcmdtest::PageTest<Page>::SetUp();
        WinAnnotationsProperties::setLinkOpener([this](const QString& target, QWidget*) {
            opened << target;
            return true;
        });
        WinAnnotationsProperties::setViewerStarter([this](const QString& viewer, const QStringList& args) {
            started << viewer + QStringLiteral(" | ") + args.join(QStringLiteral(" | "));
            return true;
        });
    }
    // The hooks capture this fixture and would outlive it, so they are taken out again. The viewer
    // setting is shared as well: left in place, it would send the links of later tests to the
    // viewer instead of the opener.
    void TearDown() override {
        WinAnnotationsProperties::setLinkOpener({});
        WinAnnotationsProperties::setViewerStarter({});
        ConfigManager::instance()->setPicViewer(QString());
        objcmdtest::PageTest<Page>::TearDown();
    }
    // A point of those sign types, unmodified, with no undo step.
    POI* addPoint(int type2D, int type3D, const QString& name) {
        auto* poi = new POI(type2D, type3D);
        this->gom()->addObjectNamed(poi, name);
        poi->setGeoPosition(P2D(11.0, 48.0));
        settle(poi);
        return poi;
    }
    // Clears the three places where a change leaves a trace: the point's flag, the manager's flag
    // and the undo stack. Call it after preparing a point by its setters, so that later checks see
    // only what the page did.
    void settle(POI* poi) {
        poi->setModified(false);
        this->gom()->clearModified();
        this->undo->clear();
    }
    // Text of the newest step on the stack, also when that step has been undone. QUndoStack gives
    // an empty string for an index out of range, so with no steps the result is empty.
    QString lastStep() const { return this->undo->stack()->text(this->undo->stack()->count() - 1); }

    // Link targets handed to the opener, and viewer starts in the form "viewer | argument".
    QStringList opened, started;
    // No box ever waits for a click.
    RecordingPrompt boxes;
};

using MarkerPage = PointPage<WinMarkerProperties>;
using PicturePage = PointPage<WinPicPoiProperties>;
using TextPage = PointPage<WinTextPoiProperties>;

// Types a text key by key, letters outside ASCII as their text.
void typeInto(QWidget* w, const QString& text) {
    for (const QChar ch : text) {
        // QTest::keyClick takes a char and handles ASCII only, so letters such as the u-umlaut and
        // the euro sign are sent as a key event that carries the text itself.
        if (ch.unicode() < 128)
            QTest::keyClick(w, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Shows the point on every tab and checks that nothing was written back.
template <class Page>
void showOnEveryTab(Page& page, QTabWidget* tabs, POI* poi, int steps) {
    // Runs from the last tab to the first, so tab 0 is current afterwards. The point is set again
    // after each switch, so that the page fills its controls with that tab in front.
    for (int tab = tabs->count() - 1; tab >= 0; --tab) {
        tabs->setCurrentIndex(tab);
        page.setObject(poi);
    }
    EXPECT_EQ(steps, 0);
    EXPECT_FALSE(poi->isModified());
    EXPECT_FALSE(GeoObjectManager::instance()->isModified());
}

// --- Mappings ----------------------------------------------------------------------

TEST_F(MarkerPage, ShowsTheMarkerAndWritesNothingBack) {
    // The percentage is 100 * (1 - alpha), rounded: 0.35 gives 65 and 0.333 gives 67. An alpha
    // outside 0 to 1 shows 0 on either side, so -0.1 does not become 100. The size slider is 100 *
    // size and needs rounding too, since 0.29 * 100 is slightly below 29 in floating point. The
    // unknown type 7 shows entry 0, and border 5 shows entry 1.
    const struct {
        double alpha;
        double size;
        int type, border;
        int percent, slider, typeIndex, borderIndex;
    } cases[] = {
        {0.35, 0.29, 2, 0, 65, 29, 2, 0},
        {1.2, 1.5, 3, 1, 0, 150, 3, 1},
        {-0.1, 0.1, 0, 1, 0, 10, 0, 1},
        {0.333, 2.0, 7, 5, 67, 200, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        gom()->clear();
        POI* marker = addPoint(2, 2, QStringLiteral("Marke"));
        // Index 2 addresses both signs at once, 0 is the 2D sign and 1 the 3D sign.
        marker->setBackAlpha(2, c.alpha);
        marker->setScaleFactor(0, c.size);
        marker->setMarkerType(c.type);
        marker->setBorderType(2, c.border);
        marker->setFrameColor(2, RGBAColor(0.2f, 0.4f, 0.6f, 1.0f));
        settle(marker);
        showOnEveryTab(*page, page->markerPOITab, marker, steps());
        EXPECT_EQ(page->transparencySpinBox->value(), c.percent);
        EXPECT_EQ(page->markerPointSize2DSlider->value(), c.slider);
        EXPECT_EQ(page->markerTypeComboBox->currentIndex(), c.typeIndex);
        EXPECT_EQ(page->borderTypeComboBox->currentIndex(), c.borderIndex);
        EXPECT_EQ(page->frameColorPickFrame->color(), QColor(51, 102, 153));
        bool ok = false;
        // The controls show rounded values, the point must keep the exact one. Writing 67 % back
        // would turn 0.333 into 0.33.
        EXPECT_FLOAT_EQ(marker->backAlpha(0, &ok), c.alpha);
        EXPECT_FLOAT_EQ(marker->scaleFactor(0, &ok), c.size);
        EXPECT_EQ(marker->markerType(&ok), c.type);
    }
}

TEST_F(PicturePage, ShowsThePointAndWritesNothingBack) {
    // The arrow slider shows the distance in percent of the sign height: 37.6 / 20 = 1.88 gives
    // 188. A sign height of 0 must give 0 instead of a division by zero, whatever the distance.
    const struct {
        double alpha, size2D, size3D, distance, signHeight;
        int percent, slider2D, slider3D, arrowHeight;
    } cases[] = {
        {0.35, 0.29, 12.34, 37.6, 20.0, 65, 29, 1234, 188},
        {1.2, 1.0, 1.0, 5.0, 0.0, 0, 100, 100, 0},
        {-0.1, 2.0, 50.0, 0.0, 4.0, 0, 200, 5000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        gom()->clear();
        POI* poi = addPoint(0, 0, QStringLiteral("Bild"));
        poi->setBackAlpha(2, c.alpha);
        poi->setScaleFactor(0, c.size2D);
        poi->setScaleFactor(1, c.size3D);
        ASSERT_TRUE(poi->setSignHeight(1, c.signHeight));
        poi->setDistance(1, c.distance);
        settle(poi);
        bool heightOk = false;
        // Makes sure that the height arrived as given, also the 0.0, since the expected slider
        // value depends on it.
        ASSERT_DOUBLE_EQ(poi->signHeight(1, &heightOk), c.signHeight);
        showOnEveryTab(*page, page->picPOITab, poi, steps());
        EXPECT_EQ(page->transparencySpinBox->value(), c.percent);
        EXPECT_EQ(page->picPointSize2DSlider->value(), c.slider2D);
        EXPECT_EQ(page->picPointSize3DSlider->value(), c.slider3D);
        EXPECT_EQ(page->sliderArrowLength->value(), c.arrowHeight);
        bool ok = false;
        // The alpha was set through index 2 and is read from the 3D sign here, so both signs are
        // covered together with the marker test.
        EXPECT_FLOAT_EQ(poi->backAlpha(1, &ok), c.alpha);
        EXPECT_FLOAT_EQ(poi->scaleFactor(0, &ok), c.size2D);
        EXPECT_FLOAT_EQ(poi->scaleFactor(1, &ok), c.size3D);
        EXPECT_FLOAT_EQ(poi->distance(1, &ok), c.distance);
    }
}

TEST_F(TextPage, ShowsThePointAndWritesNothingBack) {
    POI* poi = addPoint(1, 1, QStringLiteral("Hütte"));
    // The two signs start with different texts. The page has one field and shows that of the 3D
    // sign, but merely showing it must not copy it to the 2D sign.
    poi->setText(0, QStringLiteral("Karte"));
    poi->setText(1, QStringLiteral("Gelände"));
    poi->setScaleFactor(0, 0.29);
    poi->setScaleFactor(1, 77.77);
    poi->setBackAlpha(2, 0.333);
    poi->setTextColor(2, RGBAColor(1.0f, 0.0f, 0.0f, 1.0f));
    settle(poi);
    showOnEveryTab(*page, page->textPOITab, poi, steps());
    EXPECT_EQ(page->textLineEdit->text(), QStringLiteral("Gelände"));
    EXPECT_EQ(page->textPointSize2DSlider->value(), 29);
    EXPECT_EQ(page->textPointSize3DSlider->value(), 7777);
    EXPECT_EQ(page->transparencySpinBox->value(), 67);
    EXPECT_EQ(page->textColorPickFrame->color(), QColor(255, 0, 0));
    bool ok = false;
    // Each sign keeps its own text, and the values off the controls' grid stay.
    EXPECT_EQ(poi->text(0, &ok), QStringLiteral("Karte"));
    EXPECT_FLOAT_EQ(poi->scaleFactor(1, &ok), 77.77);
    EXPECT_FLOAT_EQ(poi->backAlpha(0, &ok), 0.333);
}

TEST_F(PicturePage, ArrowHeightIsAShareOfTheSignHeight) {
    POI* poi = addPoint(0, 0, QStringLiteral("Bild"));
    ASSERT_TRUE(poi->setSignHeight(1, 20.0));
    poi->setDistance(1, 37.6);
    settle(poi);
    page->setObject(poi);
    // 150 % of the sign height 20 gives the distance 30.
    page->sliderArrowLength->setValue(150);
    bool ok = false;
    EXPECT_FLOAT_EQ(poi->distance(1, &ok), 30.0);
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(lastStep(), QStringLiteral("Bild: Höhe verändert"));

    // Without a 3D sign there is no height to take a share of: nothing is
    // written and the slider shows 100 x the distance (none either).
    POI* flat = addPoint(0, 2, QStringLiteral("Flach"));
    // addPoint() has emptied the undo stack, so the count of steps below starts at zero for this
    // point.
    page->setObject(flat);
    QSignalSpy updates(page.get(), &WinPicPoiProperties::sigUpdate);
    page->sliderArrowLength->setValue(150);
    // The page puts the slider back, so it does not keep a value that the point never took.
    EXPECT_EQ(page->sliderArrowLength->value(), 0);
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(updates.count(), 0);
}

// --- Default look ------------------------------------------------------------------

TEST_F(MarkerPage, DefaultLooksGoIntoTheSettingsFile) {
    // Gives the program a user settings file of its own for this test. It must be set up before
    // the path is asked for.
    test::TestProduct product(
        QStringLiteral("<CFGFILE>Defaults</CFGFILE><CFGUSERFILE>User</CFGUSERFILE>"
                       "<USERCONFIGRELATIVEPATH>Lumicarta\\PointPages\\</USERCONFIGRELATIVEPATH>"));
    ConfigManager* config = ConfigManager::instance();
    const QString userFile = config->userFilePath();
    ASSERT_FALSE(userFile.isEmpty());
    // The folder may not exist yet, and the settings can only be written into an existing one.
    QDir().mkpath(QFileInfo(userFile).absolutePath());
    WinPicPoiProperties picturePage;
    WinTextPoiProperties textPage;
    // A row pairs the page's button with the getter of the value it should have written, so three
    // pages with different types share one check.
    const struct {
        const char* what;
        int type;
        std::function<void(POI*)> define;
        std::function<double(const ConfigManager&)> size;
    } cases[] = {
        {"marker", 2,
         [&](POI* p) {
             page->setObject(p);
             page->bDefStandard->click();
         },
         [](const ConfigManager& c) { return c.getMarkerSize(); }},
        {"picture", 0,
         [&](POI* p) {
             picturePage.setObject(p);
             picturePage.bDefStandard->click();
         },
         [](const ConfigManager& c) { return c.getPicPoiSize2D(); }},
        {"text", 1,
         [&](POI* p) {
             textPage.setObject(p);
             textPage.bDefStandard->click();
         },
         [](const ConfigManager& c) { return c.getTextPoiSize2D(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the old file, the value read back can come only from this row's click.
        QFile::remove(userFile);
        POI* poi = addPoint(c.type, c.type, QString::fromLatin1(c.what));
        // The point is shrunk to 0.5, yet the file is expected to hold 1.0: the default look does
        // not take over the point's own scale.
        poi->setScaleFactor(0, 0.5);
        settle(poi);
        c.define(poi);
        // A second ConfigManager reads the file, so the check covers what reached the disk and not
        // what the shared instance holds in memory.
        ConfigManager reread;
        ASSERT_TRUE(reread.readFile(userFile, false));
        EXPECT_DOUBLE_EQ(c.size(reread), 1.0);
        EXPECT_EQ(steps(), 0);
    }
}

// --- Undo ------------------------------------------------------------------------------

TEST_F(MarkerPage, EachEditIsOneStepAndTheListsPushNone) {
    POI* marker = addPoint(2, 2, QStringLiteral("Marke"));
    page->setObject(marker);
    bool ok = false;
    // Kept for the end, where undoing the last step must bring this colour back.
    const RGBAColor fill = marker->frameColor(0, &ok);
    // 40 % transparency is an alpha of 1 - 0.4 = 0.6.
    page->transparencySpinBox->setValue(40);
    EXPECT_FLOAT_EQ(static_cast<float>(marker->backAlpha(0, &ok)), 0.6f);
    EXPECT_EQ(lastStep(), QStringLiteral("Marke: Transparenz verändert"));
    page->markerPointSize2DSlider->setValue(120);
    EXPECT_FLOAT_EQ(marker->scaleFactor(0, &ok), 1.2);
    EXPECT_EQ(lastStep(), QStringLiteral("Marke: 2D-Größe verändert"));
    page->frameColorPickFrame->setColor(QColor(0, 255, 0));
    EXPECT_FLOAT_EQ(marker->frameColor(0, &ok).g, 1.0f);
    EXPECT_EQ(lastStep(), QStringLiteral("Marke: Hintergrundfarbe verändert"));
    ASSERT_EQ(steps(), 3);
    // Highlighting entries writes at once, without a step.
    emit page->markerTypeComboBox->highlighted(2);
    emit page->borderTypeComboBox->highlighted(1);
    EXPECT_EQ(marker->markerType(&ok), 2);
    EXPECT_EQ(marker->borderType(0, &ok), 1);
    EXPECT_EQ(steps(), 3);
    // The newest step is the fill colour, since the highlighted entries pushed none. Undo takes
    // back that one step and leaves the size from the step before at 1.2.
    undo->undo();
    EXPECT_FLOAT_EQ(marker->frameColor(0, &ok).g, fill.g);
    EXPECT_FLOAT_EQ(marker->scaleFactor(0, &ok), 1.2);
}

TEST_F(PicturePage, HighlightingRandWritesBorderTypeTwoWithoutAStep) {
    POI* poi = addPoint(0, 0, QStringLiteral("Bild"));
    page->setObject(poi);
    page->picPointSize3DSlider->setValue(300);
    bool ok = false;
    EXPECT_FLOAT_EQ(poi->scaleFactor(1, &ok), 3.0);
    EXPECT_EQ(lastStep(), QStringLiteral("Bild: 3D-Größe verändert"));
    // Entry 1 stands for border type 2 here, unlike on the marker page, where entry 1 writes type
    // 1. Both signs get it.
    emit page->borderTypeComboBox->highlighted(1);
    EXPECT_EQ(poi->borderType(0, &ok), 2);
    EXPECT_EQ(poi->borderType(1, &ok), 2);
    EXPECT_EQ(steps(), 1);
    undo->undo();
    // Undo reaches the slider edit, the only step there is, and restores the initial scale of 1.
    EXPECT_FLOAT_EQ(poi->scaleFactor(1, &ok), 1.0);
}

TEST_F(TextPage, HighlightingPfeilspitzeWritesArrowTypeTwoWithoutAStep) {
    POI* poi = addPoint(1, 1, QStringLiteral("Hütte"));
    page->setObject(poi);
    page->arrowColorPickFrame->setColor(QColor(0, 0, 255));
    EXPECT_EQ(lastStep(), QStringLiteral("Hütte: Pfeilfarbe verändert"));
    emit page->arrowTypeComboBox->highlighted(2);
    bool ok = false;
    EXPECT_EQ(poi->arrowType(&ok), 2);
    EXPECT_EQ(steps(), 1);
    undo->undo();
    EXPECT_FLOAT_EQ(poi->arrowColor(&ok).b, 1.0f);
    // Blue is 1 in the old colour as well as in the new one, so it is the red part that proves the
    // undo.
    EXPECT_FLOAT_EQ(poi->arrowColor(&ok).r, 1.0f);
}

TEST_F(MarkerPage, TypedPositionsAndPicksMoveOnlyWhenTheyShould) {
    POI* marker = addPoint(2, 2, QStringLiteral("Marke"));
    page->setObject(marker);
    QSignalSpy updates(page.get(), &WinMarkerProperties::sigUpdate);
    // The same coordinates again: nothing.
    page->coordWidget->setCoordinate(11.0, 48.0);
    emit page->coordWidget->sigReturnPressed();
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(updates.count(), 0);

    // An edited field that loses the focus moves the marker as Enter does.
    page->markerPOITab->setCurrentIndex(0);
    page->show();
    // Focus events arrive only in an active window, without this the waits for focus would time
    // out.
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    QLineEdit* field = nullptr;
    // Takes the first visible field, as the coordinate widget may hold others that are not on
    // display.
    for (QLineEdit* e : page->coordWidget->findChildren<QLineEdit*>())
        if (e->isVisible() && !field) field = e;
    ASSERT_TRUE(field);
    const QString before = field->text();
    // Sets the target for a moment just to read how the field writes it, then goes back. The text
    // typed below is thus right in whatever number format the widget uses.
    page->coordWidget->setCoordinate(12.0, 48.0);
    const QString moved = field->text();
    ASSERT_NE(moved, before);
    page->coordWidget->setCoordinate(11.0, 48.0);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    field->selectAll();
    QTest::keyClicks(field, moved);
    // Taking the focus away is what should finish the edit here, no Enter is sent.
    page->nameLineEdit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps() == 1; }));
    // The position went through the text in the field, which has limited digits, so it is compared
    // with a tolerance.
    EXPECT_NEAR(marker->geoPosition().x, 12.0, 1e-6);
    EXPECT_EQ(lastStep(), QStringLiteral("Marke: Position geändert"));
    EXPECT_EQ(updates.count(), 1);
    page->hide();

    // Picks move only while the button is checked, in 2D and in 3D.
    for (bool in3D : {false, true}) {
        SCOPED_TRACE(in3D);
        undo->clear();
        // Read anew in each round, since the 3D round starts where the 2D round has moved the
        // marker to.
        const P2D at = marker->position2D();
        auto pick = [&] {
            if (in3D)
                page->slotProcess3DPickPoint(P3D(at.x + 50.0, at.y + 60.0, 0.0));
            else
                page->slotProcess2DPickPoint(P2D(at.x + 50.0, at.y + 60.0));
        };
        // The button is not checked yet, so this pick must be ignored.
        pick();
        EXPECT_EQ(marker->position2D(), at);
        QSignalSpy reset(page.get(), &WinMarkerProperties::sigResetPickMode);
        page->choosePositionButton->setChecked(true);
        // Checking the button announces once that picking elsewhere should end, so that two pages
        // do not take the same click.
        EXPECT_EQ(reset.count(), 1);
        EXPECT_TRUE(page->isPicking());
        pick();
        EXPECT_NEAR(marker->position2D().x, at.x + 50.0, 1e-6);
        EXPECT_NEAR(marker->position2D().y, at.y + 60.0, 1e-6);
        // A pick uses up the mode. For another one the button has to be pressed again.
        EXPECT_FALSE(page->choosePositionButton->isChecked());
        EXPECT_FALSE(page->isPicking());
        EXPECT_EQ(steps(), 1);
        // A pick is worded "verändert", while a typed position is worded "geändert".
        EXPECT_EQ(lastStep(), QStringLiteral("Marke: Position verändert"));
    }
}

// --- Locks ----------------------------------------------------------------------------

// Locks and unlocks the shown point by its button, then shows a locked and
// an unlocked point while "Darstellung" is current.
template <class Page>
void checkLock(Page& page, QTabWidget* tabs, POI* poi, POI* other, const std::vector<QWidget*>& controls) {
    QSignalSpy changed(&page, &Page::sigObjectChanged);
    tabs->setCurrentIndex(0);
    page.setObject(poi);
    for (bool locked : {true, false}) {
        SCOPED_TRACE(locked);
        // The first click locks, the second unlocks, so the point leaves the loop unlocked and the
        // signal has come twice.
        page.lockButton->click();
        EXPECT_EQ(poi->isLocked(), locked);
        for (QWidget* w : controls) EXPECT_EQ(w->isEnabled(), !locked) << w->objectName().toStdString();
        // The coordinate widget becomes read-only instead of being disabled, so its coordinates
        // can still be copied.
        EXPECT_EQ(page.coordWidget->isEditable(), !locked);
        EXPECT_TRUE(page.nameLineEdit->isEnabled());
        EXPECT_TRUE(page.button_Copy->isEnabled());
        EXPECT_TRUE(page.bDefStandard->isEnabled());
    }
    ASSERT_EQ(changed.count(), 2);
    // The signal carries the id of the point, which tells the receiver whose entry has changed.
    EXPECT_EQ(changed.at(0).at(0).template value<LCGUID>(), poi->id());
    // Stored with the project, without an undo step.
    EXPECT_TRUE(poi->isModified());
    EXPECT_TRUE(GeoObjectManager::instance()->isModified());
    EXPECT_EQ(QtUndoStack::instance(qApp)->stack()->count(), 0);

    // Locked by its setter this time, so that the page learns of the lock only when it shows the
    // point.
    poi->setLocked(true);
    tabs->setCurrentIndex(1);
    // Starting from the unlocked point, the loop below goes to the locked one and back again. A
    // control that kept the state of the point shown before would be caught in either direction.
    page.setObject(other);
    for (POI* shown : {poi, other}) {
        page.setObject(shown);
        for (QWidget* w : controls) {
            // The list also names controls on other tabs. Those were checked through the button
            // above, here only the tab in front counts.
            if (tabs->widget(1)->isAncestorOf(w)) {
                EXPECT_EQ(w->isEnabled(), !shown->isLocked()) << w->objectName().toStdString();
            }
        }
    }
}

TEST_F(MarkerPage, LockedMarkerKeepsOnlyTheNameEditable) {
    POI* marker = addPoint(2, 2, QStringLiteral("Marke"));
    POI* other = addPoint(2, 2, QStringLiteral("Andere"));
    settle(marker);
    checkLock(*page, page->markerPOITab, marker, other,
              {page->linkLineEdit, page->linkPushButton, page->choosePositionButton, page->markerTypeComboBox,
               page->transparencySpinBox, page->frameColorPickFrame, page->borderTypeComboBox,
               page->borderColorPickFrame, page->markerPointSize2DSlider});
}

TEST_F(PicturePage, LockedPointKeepsNameRemovalDefaultAndGeotag) {
    POI* poi = addPoint(0, 0, QStringLiteral("Bild"));
    POI* other = addPoint(0, 0, QStringLiteral("Andere"));
    settle(poi);
    checkLock(*page, page->picPOITab, poi, other,
              {page->linkLineEdit, page->linkPushButton, page->choosePositionButton, page->picLineEdit,
               page->picPushButton, page->transparencySpinBox, page->borderTypeComboBox,
               page->borderColorPickFrame, page->arrowTypeComboBox, page->arrowColorPickFrame,
               page->arrowLengthLabel, page->sliderArrowLength, page->size2DTextLabel,
               page->picPointSize2DSlider, page->size3DTextLabel, page->picPointSize3DSlider});
    // Removing the picture and writing the geotag stay possible under the lock, in contrast to
    // choosing another picture.
    poi->setLocked(true);
    page->setObject(poi);
    EXPECT_TRUE(page->bDelPicFileName->isEnabled());
    EXPECT_TRUE(page->buttonExportGeotag->isEnabled());
}

TEST_F(TextPage, LockedPointKeepsOnlyTheNameEditable) {
    POI* poi = addPoint(1, 1, QStringLiteral("Hütte"));
    POI* other = addPoint(1, 1, QStringLiteral("Andere"));
    settle(poi);
    checkLock(
        *page, page->textPOITab, poi, other,
        {page->linkLineEdit, page->linkPushButton, page->choosePositionButton, page->textLineEdit,
         page->textColorPickFrame, page->transparencySpinBox, page->backColorPickFrame,
         page->borderTypeComboBox, page->borderColorPickFrame, page->arrowTypeComboBox,
         page->arrowColorPickFrame, page->sliderArrowLength, page->arrowLengthLabel, page->size2DTextLabel,
         page->textPointSize2DSlider, page->textLabel2, page->textPointSize3DSlider});
}

// --- Text -----------------------------------------------------------------------------

TEST_F(TextPage, TypingIsOneStepInLatin1) {
    POI* poi = addPoint(1, 1, QStringLiteral("Hütte"));
    // Index 2 gives both signs the same text, so the typing below starts from "Alm" on either one.
    poi->setText(2, QStringLiteral("Alm"));
    settle(poi);
    page->setObject(poi);
    QSignalSpy updates(page.get(), &WinTextPoiProperties::sigUpdate);
    page->show();
    QApplication::setActiveWindow(page.get());
    page->textLineEdit->setFocus();
    // Moves the cursor behind "Alm" without selecting, so the typed letters are added and replace
    // nothing.
    page->textLineEdit->end(false);
    typeInto(page->textLineEdit, QStringLiteral("hütte €"));
    bool ok = false;
    // Every key reaches both signs; the euro sign is no Latin-1 letter.
    EXPECT_EQ(poi->text(0, &ok), QStringLiteral("Almhütte ?"));
    EXPECT_EQ(poi->text(1, &ok), QStringLiteral("Almhütte ?"));
    // "hütte €" has seven characters, and each one causes a redraw, while the undo stack merges
    // them into a single step.
    EXPECT_EQ(updates.count(), 7);
    ASSERT_EQ(steps(), 1);
    EXPECT_EQ(lastStep(), QStringLiteral("Hütte: Text geändert"));
    // Enter with the text as the sign has it pushes nothing more.
    page->textLineEdit->setText(poi->text(2, &ok));
    undo->clear();
    QTest::keyClick(page->textLineEdit, Qt::Key_Return);
    EXPECT_EQ(steps(), 0);
    page->setObject(poi);
    // Emptied so that the deletion below is the only step undo() can take back.
    undo->clear();
    // An empty text is a text.
    page->textLineEdit->selectAll();
    QTest::keyClick(page->textLineEdit, Qt::Key_Backspace);
    EXPECT_EQ(poi->text(1, &ok), QString());
    // ok tells an empty text from a missing one, which the returned string alone could not.
    EXPECT_TRUE(ok);
    undo->undo();
    EXPECT_EQ(poi->text(1, &ok), QStringLiteral("Almhütte ?"));
    page->hide();
}

TEST_F(TextPage, RenameRedrawsAndRefreshesTheListEntry) {
    POI* poi = addPoint(1, 1, QStringLiteral("Hütte"));
    addPoint(1, 1, QStringLiteral("Gipfel"));
    page->setObject(poi);
    QSignalSpy updates(page.get(), &WinTextPoiProperties::sigUpdate);
    QSignalSpy changed(page.get(), &WinTextPoiProperties::sigObjectChanged);
    page->nameLineEdit->setText(QStringLiteral("Gipfel"));
    // setText() does not emit editingFinished(), so the end of the edit is signalled by hand.
    emit page->nameLineEdit->editingFinished();
    // Another point already has this name, so the renamed one gets a variant that begins with it.
    // The field must then show the name really given, not the one typed.
    EXPECT_NE(poi->name(), QStringLiteral("Gipfel"));
    EXPECT_TRUE(poi->name().startsWith(QStringLiteral("Gipfel")));
    EXPECT_EQ(page->nameLineEdit->text(), poi->name());
    EXPECT_EQ(updates.count(), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<LCGUID>(), poi->id());
    EXPECT_EQ(steps(), 1);
    // The step is labelled with the old name, as the point was called when the edit began.
    EXPECT_EQ(lastStep(), QStringLiteral("Hütte: Name geändert"));
}

// --- Picture --------------------------------------------------------------------------

class PicturePageFiles : public PicturePage {
protected:
    void SetUp() override {
        PicturePage::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Pictures with a relative name are looked up below this folder. The current folder is set
        // to a different one, so "./default.jpg" cannot be found there by chance.
        setSignPictureFolder(dir.path().toStdString());
        oldCurrent = QDir::currentPath();
        // Started elsewhere than the installation folder.
        ASSERT_TRUE(QDir::setCurrent(QDir::tempPath()));
    }
    // The current folder and the picture folder belong to the whole process, so they are set back
    // before later tests run.
    void TearDown() override {
        QDir::setCurrent(oldCurrent);
        setSignPictureFolder(std::string());
        PicturePage::TearDown();
    }
    // Writes a real JPEG into the temporary folder and returns its full path. The file is closed
    // when the function returns, so the page can read it afterwards.
    QString jpeg(const QString& name) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        const photofix::Bytes bytes = photofix::qtJpeg();
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path;
    }
    QString exif(const QString& file, const char* tag) {
        QProcess p;
        // -n asks for plain numbers instead of degrees and minutes, -s3 for the bare value without
        // the tag name. A tag that is not in the file gives an empty string.
        p.start(QStringLiteral("exiftool"), {QStringLiteral("-n"), QStringLiteral("-s3"),
                                             QStringLiteral("-") + QString::fromLatin1(tag), file});
        EXPECT_TRUE(p.waitForFinished(60000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // Made anew for each test and deleted with its files when the fixture goes.
    QTemporaryDir dir;
    QString oldCurrent;
};

TEST_F(PicturePageFiles, PictureFilesAreTakenOnlyWhenReadable) {
    const QString first = jpeg(QStringLiteral("eins.jpg"));
    const QString second = jpeg(QStringLiteral("zwei.jpg"));
    POI* poi = addPoint(0, 0, QStringLiteral("Bild"));
    ASSERT_TRUE(poi->setPicFileName(2, first));
    settle(poi);
    page->setObject(poi);
    RecordingPrompt prompt;
    bool ok = false;
    // The rows build on each other: the missing file must leave the first picture in place, and
    // the last row then replaces it. After a refusal the field must show the stored name again,
    // not the typed one.
    const struct {
        QString typed;
        QString stored;
        int steps;
        bool box;
    } cases[] = {
        {first, first, 0, false},
        {dir.filePath(QStringLiteral("fehlt.jpg")), first, 0, true},
        {second, second, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        prompt.clear();
        undo->clear();
        page->picLineEdit->setText(c.typed);
        // Setting the text by program does not end an edit, so the signal is sent by hand.
        emit page->picLineEdit->editingFinished();
        EXPECT_EQ(poi->picFileName(1, &ok), c.stored);
        EXPECT_EQ(poi->picFileName(0, &ok), c.stored);
        EXPECT_EQ(page->picLineEdit->text(), c.stored);
        EXPECT_EQ(steps(), c.steps);
        ASSERT_EQ(prompt.boxes().size(), c.box ? 1 : 0);
        if (c.box) {
            EXPECT_EQ(prompt.boxes()[0].title, QStringLiteral("Fehler"));
            EXPECT_EQ(prompt.boxes()[0].text, QStringLiteral("Datei kann nicht gelesen werden."));
        }
    }
    // The chooser's cancel changes nothing; a chosen file is taken.
    page->picPushButton->click();
    EXPECT_EQ(poi->picFileName(1, &ok), second);
    prompt.answerFiles({first});
    page->picPushButton->click();
    EXPECT_EQ(poi->picFileName(1, &ok), first);
    EXPECT_TRUE(prompt.lastFilter().contains(QStringLiteral("*.jpg")));
}

TEST_F(PicturePageFiles, DefaultPictureIsFoundBelowTheInstallationAndNotGeotagged) {
    // The default picture has to exist in the picture folder, otherwise the page would report it
    // as unreadable.
    jpeg(QStringLiteral("default.jpg"));
    POI* poi = addPoint(0, 0, QStringLiteral("Bild"));
    ASSERT_TRUE(poi->setPicFileName(2, jpeg(QStringLiteral("foto.jpg"))));
    settle(poi);
    page->setObject(poi);
    RecordingPrompt prompt;
    page->bDelPicFileName->click();
    bool ok = false;
    // Stored as given, found wherever the program was started.
    EXPECT_EQ(poi->picFileName(1, &ok), QStringLiteral("./default.jpg"));
    EXPECT_TRUE(prompt.boxes().isEmpty());
    EXPECT_EQ(steps(), 1);
    // The default picture is recognised with a backslash and in capitals too, so names written the
    // Windows way count as "no picture" as well.
    for (const QString& name : {QStringLiteral("./default.jpg"), QStringLiteral(".\\DEFAULT.JPG")}) {
        SCOPED_TRACE(name.toStdString());
        poi->storePicFileName(name);
        prompt.clear();
        page->buttonExportGeotag->click();
        ASSERT_EQ(prompt.boxes().size(), 1);
        EXPECT_EQ(prompt.boxes()[0].title, QStringLiteral("Bild georeferenzieren"));
        EXPECT_EQ(prompt.boxes()[0].text, QStringLiteral("Diesem Bild-POI ist noch kein Bild zugewiesen!"));
    }
    // Without exiftool this last check is left out and the rest of the test still counts.
    if (!QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty()) {
        // The refusal must come before anything is written: the default picture is shared by many
        // points and must not get the position of one of them.
        EXPECT_EQ(exif(dir.filePath(QStringLiteral("default.jpg")), "EXIF:GPSLatitude"), QString());
    }
}

TEST_F(PicturePageFiles, GeotagWritesHemispheresAndAsksBeforeOverwriting) {
    if (QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty()) GTEST_SKIP() << "no exiftool";
    const struct {
        double lon, lat;
        const char *lonRef, *latRef;
    } cases[] = {{-70.6, -33.9, "W", "S"}, {8.5, 0.0, "E", "N"}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lat);
        const QString file = jpeg(QStringLiteral("foto%1.jpg").arg(++n));
        POI* poi = addPoint(0, 0, QStringLiteral("Bild %1").arg(n));
        ASSERT_TRUE(poi->setPicFileName(2, file));
        poi->setGeoPosition(P2D(c.lon, c.lat));
        settle(poi);
        page->setObject(poi);
        RecordingPrompt prompt;
        page->buttonExportGeotag->click();
        // The fresh file has no coordinates, so the first click asks nothing and only reports
        // success.
        ASSERT_EQ(prompt.boxes().size(), 1);
        EXPECT_EQ(prompt.boxes()[0].kind, Prompt::Information);
        EXPECT_EQ(prompt.boxes()[0].text,
                  QStringLiteral("Die verknüpfte Bilddatei wurde auf diese Koordinaten gesetzt."));
        EXPECT_NEAR(exif(file, "EXIF:GPSLatitude").toDouble(), std::fabs(c.lat), 1e-5);
        EXPECT_NEAR(exif(file, "EXIF:GPSLongitude").toDouble(), std::fabs(c.lon), 1e-5);
        EXPECT_EQ(exif(file, "EXIF:GPSLatitudeRef"), QString::fromLatin1(c.latRef));
        EXPECT_EQ(exif(file, "EXIF:GPSLongitudeRef"), QString::fromLatin1(c.lonRef));
        // The point itself is unchanged.
        EXPECT_EQ(steps(), 0);
        // The position goes into the picture file. The project has nothing to save and nothing to
        // undo.
        EXPECT_FALSE(poi->isModified());

        // The file has coordinates now: No to overwriting them is a failure.
        prompt.clear();
        prompt.answer(QMessageBox::No);
        page->buttonExportGeotag->click();
        // The question comes first and the warning last, boxes in between are allowed.
        ASSERT_GE(prompt.boxes().size(), 2);
        EXPECT_EQ(prompt.boxes()[0].kind, Prompt::Question);
        EXPECT_EQ(prompt.boxes().last().kind, Prompt::Warning);
        EXPECT_EQ(prompt.boxes().last().text,
                  QStringLiteral("Die verknüpfte Bilddatei konnte nicht umgesetzt werden!"));
    }
}

// --- Copy, clipboard, links --------------------------------------------------------------

TEST_F(MarkerPage, CopyClipboardAndLinks) {
    POI* marker = addPoint(2, 2, QStringLiteral("Marke"));
    // Takes the name that the copy would get first, so the copy has to find another one.
    addPoint(2, 2, QStringLiteral("Kopie von Marke"));
    page->setObject(marker);
    QSignalSpy listChanged(gom(), &GeoObjectManager::sigObjectListChanged);
    const qsizetype before = gom()->objects().size();
    page->slotCopy();
    ASSERT_EQ(gom()->objects().size(), before + 1);
    // New objects are appended, so the copy is the last in the list.
    POI* copy = dynamic_cast<POI*>(gom()->objects().back());
    ASSERT_TRUE(copy && copy != marker);
    EXPECT_NE(copy->id(), marker->id());
    EXPECT_TRUE(copy->name().startsWith(QStringLiteral("Kopie von Marke")));
    EXPECT_NE(copy->name(), QStringLiteral("Kopie von Marke"));
    // The copy becomes the selected object, and the list is told of the change once.
    EXPECT_TRUE(copy->isSelected());
    EXPECT_EQ(listChanged.count(), 1);
    EXPECT_EQ(steps(), 0);

    page->button_Copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), page->coordWidget->coordinateText());
    EXPECT_FALSE(page->coordWidget->coordinateText().isEmpty());

    QTemporaryDir docs;
    // An empty file is enough, as the opener is replaced and nothing reads it.
    QFile(docs.filePath(QStringLiteral("Tour.pdf"))).open(QIODevice::WriteOnly);
    const QString oldCurrent = QDir::currentPath();
    // The relative link is resolved against the current folder, so that is set to the one with the
    // file.
    ASSERT_TRUE(QDir::setCurrent(docs.path()));
    marker->setLink(QStringLiteral("./Tour.pdf"));
    // The button takes the link as the field on "Allgemeines" shows it.
    page->markerPOITab->setCurrentIndex(0);
    page->setObject(marker);
    page->pushButton4->click();
    // With no viewer configured, the link goes to the opener as a complete file URL.
    EXPECT_EQ(
        opened,
        QStringList{QUrl::fromLocalFile(QDir::current().filePath(QStringLiteral("Tour.pdf"))).toString()});
    QDir::setCurrent(oldCurrent);
    // With a viewer configured, the same link goes to that program instead, as it stands and
    // without being resolved.
    ConfigManager::instance()->setPicViewer(QStringLiteral("/usr/bin/bildbetrachter"));
    page->pushButton4->click();
    EXPECT_EQ(started, QStringList{QStringLiteral("/usr/bin/bildbetrachter | ./Tour.pdf")});
}

TEST_F(PicturePage, EmptyLinkOpensThePicture) {
    POI* poi = addPoint(0, 0, QStringLiteral("Bild"));
    // With no link set, the button falls back on the picture file of the point.
    poi->storePicFileName(QStringLiteral("/fotos/gipfel.jpg"));
    page->setObject(poi);
    ConfigManager::instance()->setPicViewer(QStringLiteral("betrachter"));
    page->pushButton5->click();
    EXPECT_EQ(started, QStringList{QStringLiteral("betrachter | /fotos/gipfel.jpg")});
    // Neither link nor picture: the warning, nothing started.
    poi->storePicFileName(QString());
    RecordingPrompt prompt;
    started.clear();
    page->pushButton5->click();
    EXPECT_TRUE(started.isEmpty());
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].text, QStringLiteral("Die Verknüpfung konnte nicht geöffnet werden!"));
}

// --- Panel and forms ------------------------------------------------------------------

class PointPagesInPanel : public objcmdtest::WindowTest {};

TEST_F(PointPagesInPanel, SelectedPointsShowTheirPagesAndNewOnesOpenOnDarstellung) {
    WinObjectProperties* panel = window->propertyPanel();
    ASSERT_TRUE(panel);
    const struct {
        int type2D, type3D;
        int page;
        QTabWidget* tabs;
        QWidget* focused;
    } cases[] = {
        {2, 2, WinObjectProperties::PageMarker, panel->winMarkerProperties->markerPOITab,
         panel->winMarkerProperties->markerTypeComboBox},
        {0, 0, WinObjectProperties::PagePicturePoint, panel->winPicPoiProperties->picPOITab,
         panel->winPicPoiProperties->picLineEdit},
        {1, 1, WinObjectProperties::PageTextPoint, panel->winTextPoiProperties->textPOITab,
         panel->winTextPoiProperties->textLineEdit},
    };
    // The panel must be visible and active, or the focus checked below could not move to the
    // field.
    panel->show();
    QApplication::setActiveWindow(panel);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        auto* poi = new POI(c.type2D, c.type3D);
        gom()->addObjectNamed(poi, QStringLiteral("Punkt %1").arg(c.page));
        // The list learns of the new point through this signal. Without it there might be no entry
        // for findItemOfObject() to return.
        gom()->sendSigObjectListChanged();
        // Starts on the first tab, so that tab 1 below is the doing of the selection and not left
        // over.
        c.tabs->setCurrentIndex(0);
        // Requests that the next selection brings its page to the front. It is set before the
        // entry is chosen, as the selection acts at once.
        window->setActivatePage(true);
        window->objectTree->setCurrentItem(window->objectTree->findItemOfObject(poi));
        EXPECT_EQ(panel->widgetStack->currentIndex(), c.page);
        EXPECT_EQ(propertyPage(panel, c.page)->object(), poi);
        EXPECT_EQ(c.tabs->currentIndex(), 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.focused->hasFocus(); }));
    }
    // Selecting, opening a page and giving a field the focus are no edits.
    EXPECT_EQ(undo->stack()->count(), 0);
}

TEST(PointPageForms, LiteEditionHasNoBearbeitenTab) {
    test::ensureApplication();
    for (bool lite : {false, true}) {
        // The product settings have to be in place before the page is built, as the page decides
        // on its tabs while it is constructed.
        test::TestProduct product(lite ? QStringLiteral("<GLIDORALITE>True</GLIDORALITE>") : QString());
        WinPicPoiProperties page;
        ASSERT_EQ(page.picPOITab->count(), lite ? 2 : 3);
        EXPECT_EQ(page.picPOITab->tabText(1), QStringLiteral("Darstellung"));
        if (!lite) {
            EXPECT_EQ(page.picPOITab->tabText(2), QStringLiteral("Bearbeiten"));
        }
    }
}

TEST(PointPageForms, SignFormIsNamedEmptyAndRetranslates) {
    test::ensureApplication();
    GUI_Sign form;
    EXPECT_EQ(form.objectName(), QStringLiteral("GUI_Sign"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Schilder"));
    EXPECT_EQ(form.size(), QSize(277, 430));
    GUI_Sign named(nullptr, "schilder");
    EXPECT_EQ(named.objectName(), QStringLiteral("schilder"));
    // The names are the contract here: findChild() goes by object name, so a renamed or dropped
    // widget shows up with its name in the message.
    for (const char* name : {"choose_sign",
                             "b_newSign",
                             "tabWidget2",
                             "frame11",
                             "radio_text",
                             "frame_text",
                             "textLabel1",
                             "edit_text",
                             "frame_fontColor",
                             "frame_backColor",
                             "b_fontColor",
                             "b_backColor",
                             "radio_pic",
                             "frame_pic",
                             "textLabel2",
                             "edit_pic",
                             "b_pic",
                             "frame12",
                             "check_Border",
                             "frame_borderColor",
                             "b_borderColor",
                             "frame18",
                             "textLabel6",
                             "textLabel7",
                             "edit_x",
                             "textLabel8",
                             "edit_y",
                             "frame19",
                             "textLabel9",
                             "edit_h",
                             "textLabel10",
                             "slider_h",
                             "b_2Da",
                             "b_3Da",
                             "frame8",
                             "check_Arrow",
                             "frame_arrowColor",
                             "b_arrowColor",
                             "frame10",
                             "textLabel4",
                             "edit_size3D",
                             "slider_size3D",
                             "frame20",
                             "textLabel5",
                             "edit_alpha3D",
                             "textLabel2_2",
                             "slider_alpha3D",
                             "b_3Db",
                             "b_show3d",
                             "frame10_2",
                             "textLabel4_2",
                             "edit_size2D",
                             "slider_size2D",
                             "frame20_2",
                             "textLabel5_2",
                             "edit_alpha2D",
                             "textLabel1_2",
                             "slider_alpha2D",
                             "b_2Db",
                             "b_show2D",
                             "b_import",
                             "b_del",
                             "b_delall"})
        EXPECT_TRUE(form.findChild<QWidget*>(QString::fromLatin1(name))) << name;
    for (QLineEdit* e : form.findChildren<QLineEdit*>())
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    for (QSlider* s : form.findChildren<QSlider*>()) {
        EXPECT_EQ(s->value(), 0) << s->objectName().toStdString();
        EXPECT_EQ(s->maximum(), 1000);
        EXPECT_EQ(s->singleStep(), 10);
        EXPECT_EQ(s->pageStep(), 100);
    }
    for (QCheckBox* b : form.findChildren<QCheckBox*>()) EXPECT_FALSE(b->isChecked());
    for (QRadioButton* b : form.findChildren<QRadioButton*>()) EXPECT_FALSE(b->isChecked());
    EXPECT_EQ(form.choose_sign->count(), 0);
    // The two choices exclude each other.
    EXPECT_EQ(form.radio_text->parentWidget(), form.radio_pic->parentWidget());
    // Connected to nothing: a click changes nothing.
    form.b_newSign->click();
    EXPECT_EQ(form.choose_sign->count(), 0);

    // Spoils a button text, a tooltip, a tab title and the window title, so that correct texts
    // afterwards prove that languageChange sets them again.
    form.b_del->setText(QStringLiteral("x"));
    form.b_import->setToolTip(QString());
    form.tabWidget2->setTabText(0, QString());
    form.setWindowTitle(QString());
    // Called by name through the meta-object system, which returns false if there is no such slot.
    // Form and test share a thread, so it has finished when the call returns.
    ASSERT_TRUE(QMetaObject::invokeMethod(&form, "languageChange"));
    EXPECT_EQ(form.b_del->text(), QStringLiteral("Schild Löschen"));
    EXPECT_EQ(form.b_import->text(), QStringLiteral("Import \".SGN\""));
    EXPECT_EQ(form.b_import->toolTip(),
              QStringLiteral("Eine Alte VX3D \".SGN\"-Datei mit einem ganzen Satz Schilder importieren."));
    EXPECT_EQ(form.tabWidget2->tabText(0), QStringLiteral("Aussehen"));
    EXPECT_EQ(form.tabWidget2->tabText(3), QStringLiteral("2D"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Schilder"));
}

}  // namespace
