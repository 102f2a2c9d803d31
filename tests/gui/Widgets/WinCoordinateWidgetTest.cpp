/*
 * Checks the coordinate entry widget together with the CoordManager singleton. A position goes in
 * as longitude and latitude, appears in the fields of the page for the current system and
 * subformat, and is read back from the texts when a field reports that editing has finished. A
 * change of the manager's display system reaches the living widgets, whereas a system chosen in a
 * widget's own combo box stays with that widget.
 */
#include "gui/Widgets/WinCoordinateWidget.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/GermanLocale.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// The manager outlives each test, so SetUp() resets it and selects csGK with subformat 0.
// Otherwise a test would start with the system its predecessor left.
class WinCoordinateWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        cm = CoordManager::instance();
        cm->reset();
        cm->setDisplaySystem(csGK, 0);
    }
    CoordManager* cm = nullptr;
};

TEST_F(WinCoordinateWidgetTest, DecimalMinutesShowAndReadBack) {
    cm->setDisplaySystem(csGEO, 1);
    WinCoordinateWidget w;
    // Degrees are floored, so minutes stay positive in the west: -9.5 is -10 degrees plus 30
    // minutes.
    w.setCoordinate(-9.5, 50.25);
    EXPECT_EQ(w.stackedWidget->currentIndex(), 2);
    EXPECT_EQ(w.xDegreeLineEdit_2->text(), "-10");
    EXPECT_EQ(w.xMinutesLineEdit_2->text(), "30.0000");
    EXPECT_EQ(w.yDegreeLineEdit_2->text(), "50");
    EXPECT_EQ(w.yMinutesLineEdit_2->text(), "15.0000");
    QSignalSpy spy(&w, &WinCoordinateWidget::sigReturnPressed);
    // Moves the widget elsewhere, so the position checked below can only come from the typed
    // texts.
    w.setCoordinate(0, 0);
    w.xDegreeLineEdit_2->setText("-10");
    w.xMinutesLineEdit_2->setText("30.0000");
    w.yDegreeLineEdit_2->setText("50");
    w.yMinutesLineEdit_2->setText("15.0000");
    // setText() does not emit editingFinished(), so the test does. The signal of one field makes
    // the widget read all four, and sigReturnPressed comes once.
    emit w.xMinutesLineEdit_2->editingFinished();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_DOUBLE_EQ(w.longitude(), -9.5);
    EXPECT_DOUBLE_EQ(w.latitude(), 50.25);
    EXPECT_EQ(w.lblX->text(), cm->labelX());
}

TEST_F(WinCoordinateWidgetTest, PagesPerSubformat) {
    cm->setDisplaySystem(csGEO, 2);
    WinCoordinateWidget w;
    w.setCoordinate(9.123456789, 48.5);
    EXPECT_EQ(w.stackedWidget->currentIndex(), 1);
    EXPECT_EQ(w.xDegreeLineEdit_3->text(), "9.123457");  // no degree sign: it is the unit label
    // The position is not set again: the change of system alone turns the page and refills the
    // fields from the stored position.
    cm->setDisplaySystem(csGEO, 0);
    EXPECT_EQ(w.stackedWidget->currentIndex(), 3);
    EXPECT_EQ(w.yDegreeLineEdit->text(), "48");
    EXPECT_EQ(w.yMinutesLineEdit->text(), "30");
    EXPECT_EQ(w.ySecondsLineEdit->text(), "0.00");
    cm->setDisplaySystem(csGK, 2);
    EXPECT_EQ(w.stackedWidget->currentIndex(), 0);
    // A Gauss-Krüger easting starts with its zone number, and 9.12° east lies in zone 3 around the
    // 9° meridian.
    EXPECT_TRUE(w.txtX->text().startsWith("3"));
    w.setEditable(false);
    EXPECT_FALSE(w.txtX->isEnabled());
    EXPECT_FALSE(w.lblX->isEnabled());
}

// Under the German locale the geographic fields are filled with a decimal
// point, which their validators accept, and read back to the position.
TEST_F(WinCoordinateWidgetTest, GeographicFieldsUnderTheGermanLocale) {
    // Comes before the widget, so that the widget is also built under the comma locale.
    test::GermanLocale german;
    ASSERT_TRUE(german.active());
    WinCoordinateWidget w;
    struct Case {
        int subformat;
        std::vector<QLineEdit*> fields;
        std::vector<const char*> texts;
    };
    // Fields and texts are matched by index, so both lists of a case need the same order and
    // length.
    const Case cases[] = {
        {2, {w.xDegreeLineEdit_3, w.yDegreeLineEdit_3}, {"-9.512500", "50.250000"}},
        {1,
         {w.xDegreeLineEdit_2, w.xMinutesLineEdit_2, w.yDegreeLineEdit_2, w.yMinutesLineEdit_2},
         {"-10", "29.2500", "50", "15.0000"}},
        {0,
         {w.xDegreeLineEdit, w.xMinutesLineEdit, w.xSecondsLineEdit, w.yDegreeLineEdit, w.yMinutesLineEdit,
          w.ySecondsLineEdit},
         {"-10", "29", "15.00", "50", "15", "0.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subformat);
        cm->setDisplaySystem(csGEO, c.subformat);
        w.setCoordinate(-9.5125, 50.25);  // -10 deg + 29.25 min = -10 deg 29 min 15 s
        for (size_t i = 0; i < c.fields.size(); ++i) {
            EXPECT_EQ(c.fields[i]->text(), c.texts[i]) << i;
            // Qt withholds editingFinished() from a field whose text its validator does not
            // accept, so a user could not finish editing such a field.
            EXPECT_TRUE(c.fields[i]->hasAcceptableInput()) << i;
        }
        emit c.fields.front()->editingFinished();
        EXPECT_NEAR(w.longitude(), -9.5125, 1e-9);
        EXPECT_NEAR(w.latitude(), 50.25, 1e-9);
    }
}

TEST_F(WinCoordinateWidgetTest, OwnSystemLeavesDisplaySystemAndOtherWidgets) {
    WinCoordinateWidget other;
    other.setCoordinate(9.4, 50.0);
    // The text in the default system serves twice: the other widget must keep it, and this one
    // must return to it.
    const QString otherText = other.txtX->text();
    WinCoordinateWidget w;
    w.setCoordinate(9.4, 50.0);
    w.comboSystem->setCurrentIndex(4);  // UTM
    EXPECT_EQ(cm->displaySystem, csGK);
    // UTM zone 32 spans 6° to 12° east, so 9.4° is shown with "32 " in front.
    EXPECT_TRUE(w.txtX->text().startsWith("32 ")) << w.txtX->text().toStdString();
    EXPECT_EQ(w.lblX->text(), "Rechts: ");
    EXPECT_EQ(w.firstText(), w.txtX->text());
    EXPECT_TRUE(w.coordinateText().startsWith("(32 "));
    EXPECT_EQ(other.txtX->text(), otherText);
    // Back to the default system at once.
    w.comboSystem->setCurrentIndex(0);
    EXPECT_EQ(w.txtX->text(), otherText);
    // Typing a zone and easting and a northing in UTM reads back through the
    // service's UTM parser.
    w.comboSystem->setCurrentIndex(4);
    // The zone's 9° meridian has the easting 500000. The 12345 m beyond it are about 0.17° at this
    // latitude, hence 9.17.
    w.txtX->setText("32 512345");
    w.txtY->setText("5412345");
    emit w.txtX->editingFinished();
    EXPECT_NEAR(w.longitude(), 9.17, 0.01);
    EXPECT_EQ(cm->displaySystem, csGK);
}

TEST_F(WinCoordinateWidgetTest, WidgetsFollowTheDisplaySystemAndUnregister) {
    auto a = std::make_unique<WinCoordinateWidget>();
    WinCoordinateWidget b;
    // Taken while both widgets live and compared relatively, so other registered widgets would not
    // matter.
    const size_t before = cm->widgetCount();
    cm->setDisplaySystem(csGEO, 2);
    EXPECT_EQ(a->stackedWidget->currentIndex(), 1);
    EXPECT_EQ(b.stackedWidget->currentIndex(), 1);
    a.reset();
    EXPECT_EQ(cm->widgetCount(), before - 1);
    cm->setDisplaySystem(csGK, 0);  // must not reach the destroyed widget
    EXPECT_EQ(b.stackedWidget->currentIndex(), 0);
}

TEST_F(WinCoordinateWidgetTest, TextValidator) {
    QValidatorNumbersAndSpaces v;
    struct Case {
        const char* text;
        QValidator::State state;
    };
    // Letters, digits, spaces, minus and point pass, and so does an empty text; a comma or a
    // degree sign does not.
    const Case cases[] = {
        {"", QValidator::Acceptable},       {"32U NV 12345", QValidator::Acceptable},
        {"-9.5", QValidator::Acceptable},   {"3512345,5", QValidator::Invalid},
        {"9\xC2\xB0", QValidator::Invalid},
    };
    for (const Case& c : cases) {
        QString s = QString::fromUtf8(c.text);
        // validate() takes text and cursor position by non-const reference, so both need
        // variables.
        int pos = 0;
        EXPECT_EQ(v.validate(s, pos), c.state) << c.text;
    }
    WinCoordinateWidget w;
    w.txtX->setText(QString());
    // Typed key by key because setText() would bypass the validator. The refused comma is dropped
    // and the 5 still arrives.
    QTest::keyClicks(w.txtX, "1,5");
    EXPECT_EQ(w.txtX->text(), "15");  // the comma is refused
}

}  // namespace
