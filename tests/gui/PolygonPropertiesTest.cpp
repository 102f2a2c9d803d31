// The area page: the measured values in km² and m or km, showing an area
// changes nothing, a rename takes no undo step while a colour change takes
// one, corners are inserted next to the selected corner, marked corners are
// deleted as one step, and a locked area cannot be edited.

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathEditLogic.h"
#include "LCGeoObj/PathPoint.h"
#include "UtilsLib/QtUndoStack.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "gui/Properties/WinPolygonProperties.h"
#include "tests/gui/ObjCmdTestSupport.h"
#include "tests/gui/ProductTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QUndoStack>

#include <memory>

namespace {

// Takes every box, so a failure shows instead of waiting for a click.
class BoxRecorder : public Prompt {
public:
    // The recorder installs itself as the prompt for its own lifetime, and the destructor takes it
    // out again so that no pointer to a dead object stays installed.
    BoxRecorder() { Prompt::install(this); }
    ~BoxRecorder() override { Prompt::install(nullptr); }
    QMessageBox::StandardButton show(Kind, QWidget*, const QString&, const QString& text,
                                     QMessageBox::StandardButtons, QMessageBox::StandardButton) override {
        texts << text;
        // Ok is returned whatever buttons were offered, so the calling code runs on and the text
        // is left for the test to check.
        return QMessageBox::Ok;
    }
    QStringList texts;
};

// Each test hands an area to the page with setObject, drives the page's widgets or slots, then
// checks the area, the page and the number of undo steps.
class PolygonPage : public objcmdtest::PageTest<WinPolygonProperties> {
protected:
    Path* addArea(const std::vector<P2D>& corners) {
        return addPath(Path::kArea, corners, QStringLiteral("Wiese"));
    }
    // The first corner is not repeated at the end, yet the expected perimeter 2 (w + h) includes
    // the edge back to it.
    static std::vector<P2D> rectangle(double w, double h) { return {{0, 0}, {w, 0}, {w, h}, {0, h}}; }
    // Expected texts are written with a point and turned into the default locale's form, so "12.3"
    // becomes "12,3" where the comma is the separator.
    static QString number(const char* c) {
        QString s = QString::fromLatin1(c);
        return s.replace(QLatin1Char('.'), QLocale().decimalPoint());
    }
    // The slot is called by its name through the meta-object system. With the page in the calling
    // thread the call is direct, so its effects can be checked as soon as pick returns.
    void pick(double x, double y) {
        QMetaObject::invokeMethod(page.get(), "slotProcess2DPickPoint", Q_ARG(P2D, P2D(x, y)));
    }

    // As a member of the derived fixture it is built after the base class part and destroyed
    // before it, so it covers the test body but not the base constructor or destructor.
    BoxRecorder boxes;
};

// The rows sit on both sides of the two switches. Areas show three decimals below 1 km² and one
// from there on. Perimeters stay in metres with three decimals below 1000 m, then change to km
// with one. For 1000 x 12340 the perimeter is 26680 m, shown as 26.7 km.
TEST_F(PolygonPage, AreaAndPerimeterInTheirUnits) {
    // Rectangles worked by hand: w x h metres has w h / 10^6 km² and the
    // perimeter 2 (w + h).
    const struct {
        double w, h;
        const char *area, *perimeter, *perimeterUnit;
    } cases[] = {
        {500, 500, "0.250", "2.0", "km"},         // 0.25 km²
        {1000, 12340, "12.3", "26.7", "km"},      // 12.34 km²
        {1000, 1000, "1.0", "4.0", "km"},         // exactly 1 km²
        {212.5, 212.5, "0.045", "850.000", "m"},  // 850 m around
        {100, 400, "0.040", "1.0", "km"},         // exactly 1000 m around
        {500, 672.5, "0.336", "2.3", "km"},       // 2345 m around
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        gom()->clear();
        page->setObject(addArea(rectangle(c.w, c.h)));
        EXPECT_EQ(page->polyAreaValue->text(), number(c.area));
        EXPECT_EQ(page->polyAreaUnit->text(), QStringLiteral("km²"));
        EXPECT_EQ(page->polyPerimeterValue->text(), number(c.perimeter));
        EXPECT_EQ(page->polyPerimeterUnit->text(), QString::fromLatin1(c.perimeterUnit));
    }
    // Fewer than two corners.
    gom()->clear();
    page->setObject(addArea({{10, 10}}));
    EXPECT_EQ(page->polyAreaValue->text(), number("0.000"));
    EXPECT_EQ(page->polyPerimeterValue->text(), number("0.000"));
    EXPECT_EQ(page->polyPerimeterUnit->text(), QStringLiteral("m"));
}

TEST_F(PolygonPage, ShowingChangesNothingRenameTakesNoStep) {
    Path* area = addArea(rectangle(100, 100));
    // In binary floating point 0.57 * 100 comes out just under 57, so a slider value that was cut
    // off instead of rounded would show 56.
    area->setPathWidthFactor(0.57);
    area->setPathColor(1, RGBAColor(0.9f, 0.1f, 0.1f, 1.0f));
    // Clearing the flag after the setup means that a set flag further down can only come from
    // showing the area.
    area->setModified(false);
    // The area is shown once with each tab in front, ending on tab 0.
    for (int tab : {1, 0}) {
        page->polyTab->setCurrentIndex(tab);
        page->setObject(area);
    }
    EXPECT_EQ(page->sliderPolyBorderWidth->value(), 57);
    EXPECT_DOUBLE_EQ(area->pathWidthFactor(), 0.57);
    bool ok = false;
    EXPECT_FLOAT_EQ(area->pathColor(1, &ok).r, 0.9f);
    EXPECT_FALSE(area->isModified());
    EXPECT_EQ(steps(), 0);

    QSignalSpy changed(page.get(), &WinPolygonProperties::sigObjectChanged);
    page->nameLineEdit->setText(QStringLiteral("Acker"));
    // QLineEdit does not send editingFinished for setText, so the test sends it by hand to
    // complete the rename.
    emit page->nameLineEdit->editingFinished();
    EXPECT_EQ(area->name(), QStringLiteral("Acker"));
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(changed.count(), 1);

    page->polyColorPickFrame->setColor(QColor(0, 0, 255));
    EXPECT_EQ(steps(), 1);
    EXPECT_FLOAT_EQ(area->pathColor(1, &ok).b, 1.0f);
    // The slider counts in hundredths of the width factor: 150 becomes 1.5, and the change adds a
    // second step to the one from the colour.
    page->sliderPolyBorderWidth->setValue(150);
    EXPECT_DOUBLE_EQ(area->pathWidthFactor(), 1.5);
    EXPECT_EQ(steps(), 2);
    // The default look goes into the settings file at once.
    Product* previous = Product::current();
    {
        test::TestProduct product(
            QStringLiteral("<CFGFILE>Defaults</CFGFILE><CFGUSERFILE>User</CFGUSERFILE>"
                           "<USERCONFIGRELATIVEPATH>Lumicarta\\PolygonPage\\</USERCONFIGRELATIVEPATH>"));
        ConfigManager* config = ConfigManager::instance();
        const QString userFile = config->userFilePath();
        ASSERT_FALSE(userFile.isEmpty());
        QDir().mkpath(QFileInfo(userFile).absolutePath());
        page->bDefStandard->click();
        // A second manager reads the file from disk, which proves that the click wrote the 1.5 and
        // did not just keep it in the shared instance.
        ConfigManager reread;
        ASSERT_TRUE(reread.readFile(userFile, false));
        EXPECT_DOUBLE_EQ(reread.getAreaPointSize(), 1.5);
    }
    Product::setCurrent(previous);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(" | ").toStdString();
}

TEST_F(PolygonPage, CornersGoNextToTheSelectedCorner) {
    PathEditLogic* logic = PathEditLogic::instance();
    const struct {
        const char* mode;
        void (PathEditLogic::*slot)(bool);
        int selected;
        // With corner 2 at (20, 0) selected, "after" puts the new corner at index 3, between (20,
        // 0) and (20, 10). "Before" gives it index 2 and moves (20, 0) on to 3.
        int newIndex;  // -1: nothing inserted
    } cases[] = {
        {"after", &PathEditLogic::slotAddPointAfterCurrent, 2, 3},
        {"before", &PathEditLogic::slotAddPointBeforeCurrent, 2, 2},
        {"after, none selected", &PathEditLogic::slotAddPointAfterCurrent, -1, -1},
        {"at end is not served", &PathEditLogic::slotAddPointAtEnd, 2, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        gom()->clear();
        Path* area = addArea({{0, 0}, {10, 0}, {20, 0}, {20, 10}, {0, 10}});
        page->setObject(area);
        if (c.selected >= 0) area->setSelectedPoint(c.selected, true);
        (logic->*c.slot)(true);
        pick(15, 5);
        if (c.newIndex < 0) {
            EXPECT_EQ(area->pointCount(), 5);
            EXPECT_EQ(steps(), 0);
        } else {
            // This must stop the test on failure, because the next line reads the position at the
            // new index.
            ASSERT_EQ(area->pointCount(), 6);
            EXPECT_EQ(area->pointPosition(c.newIndex), P2D(15, 5));
            EXPECT_EQ(area->selectedPoint(), c.newIndex);
            EXPECT_EQ(steps(), 1);
        }
        // The edit logic is a shared instance, so an add mode left on would carry over into the
        // next case.
        logic->slotDeactivateAll();
    }
    // An empty area takes its first corner and selects it.
    gom()->clear();
    Path* empty = addArea({});
    page->setObject(empty);
    page->activateCreation(true);
    EXPECT_TRUE(logic->addAfterCurrent());
    // Nothing is selected here either, but unlike the five-corner case above, an empty area
    // accepts the pick.
    pick(1, 2);
    ASSERT_EQ(empty->pointCount(), 1);
    EXPECT_EQ(empty->selectedPoint(), 0);
    // After a selection change the page takes no more picks.
    page->clearNewObjectFlag();
    pick(3, 4);
    EXPECT_EQ(empty->pointCount(), 1);
}

TEST_F(PolygonPage, MarkedCornersGoAsOneStep) {
    Path* area = addArea(rectangle(100, 100));
    page->setObject(area);
    // The range includes both ends: corners 1 and 2 go, 0 and 3 stay, and a single undo brings
    // both back.
    area->markRange(1, 2);
    page->slotDeleteSelectedWaypoint();
    EXPECT_EQ(area->pointCount(), 2);
    EXPECT_EQ(steps(), 1);
    undo->undo();
    EXPECT_EQ(area->pointCount(), 4);
}

TEST_F(PolygonPage, LockedAreaCannotBeEdited) {
    Path* area = addArea(rectangle(100, 100));
    page->setObject(area);
    // Add mode is switched on before locking, so the check below shows that the lock ends it.
    PathEditLogic::instance()->slotAddPointAfterCurrent(true);
    page->lockButton->setChecked(true);
    EXPECT_TRUE(area->isLocked());
    EXPECT_EQ(steps(), 0);
    // Locking marks the area and the manager as modified although it adds no undo step.
    EXPECT_TRUE(area->isModified());
    EXPECT_TRUE(gom()->isModified());
    EXPECT_FALSE(PathEditLogic::instance()->isAddModeActive());
    // The element type is spelled out because the widgets have different classes and a plain
    // braced list could not deduce a common one.
    for (QWidget* w : std::initializer_list<QWidget*>{
             page->nameLineEdit, page->linkLineEdit, page->linkPushButton, page->transparencySpinBox,
             page->polyColorPickFrame, page->waypointColorPickFrame, page->markingColorPickFrame,
             page->sliderPolyBorderWidth})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    page->lockButton->setChecked(false);
    EXPECT_FALSE(area->isLocked());
    EXPECT_TRUE(page->sliderPolyBorderWidth->isEnabled());
    EXPECT_EQ(steps(), 0);
}

}  // namespace
