// The tour choice form builds with its widgets and texts.
#include "gui/ObjectManager/WinTour.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

TEST(TourChoiceForm, Builds)
{
    // Qt widgets can be constructed only once an application object exists.
    test::ensureApplication();
    WinTour tour;
    EXPECT_EQ(tour.objectName(), "GUI_Tour");
    EXPECT_EQ(tour.windowTitle(), "Touren-Auswahl");
    // The form is never shown, so this is the size its construction leaves.
    EXPECT_EQ(tour.size(), QSize(319, 459));
    EXPECT_EQ(tour.listView->headerItem()->text(0), "Name der Tour / Tourengruppe");
    EXPECT_EQ(tour.listView->maximumHeight(), 120);
    EXPECT_TRUE(tour.textBrowser1->isReadOnly());
    for (QPushButton* b : {tour.b_prev, tour.b_next, tour.b_load, tour.b_add, tour.b_print}) EXPECT_FALSE(b->text().isEmpty());
    EXPECT_EQ(tour.b_print->text(), "Beschreibung drucken");
    // Called on the finished form, so the checks above see the texts from construction and the
    // last one what this call leaves.
    tour.languageChange();
    EXPECT_EQ(tour.textLabel11->text(), "Bitte wählen Sie eine Tour");
}
