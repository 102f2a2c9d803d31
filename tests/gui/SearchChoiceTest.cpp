// A street or place taken from the search panel's popup is shown in the 2D
// view: the pieces of the street nearest the view (a name that two villages
// share), a street too long for names whole, at the most detailed scale
// that holds them, with names where that scale allows, whatever the map's
// shape; the place with its mark.
#include "tests/gui/MainWindowTestSupport.h"
#include "tests/gui/SearchChoiceSupport.h"

namespace {

class SearchChoice : public test::MainWindowTest {};

TEST_F(SearchChoice, AChosenStreetOrPlaceIsShownWholeWithItsNames) {
    auto w = test::makeWindow();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    const test::SharedNameTownInUse town;
    ASSERT_TRUE(town.ok);
    w->slot_orient_place_search();
    w->searchV5()->refreshResultList();
    ASSERT_TRUE(w->is2DActive());
    const test::Choice choices[] = {
        {"long street", QSize(1280, 900), true, "Ringstr", "Ringstra\xC3\x9F" "e", P2D(0, 0)},
        {"shared name near Ahrenfeld", QSize(1280, 900), true, "Dorfstr", "Dorfstra\xC3\x9F" "e", P2D(2400, 1000)},
        {"shared name near Uberau", QSize(1280, 900), true, "Dorfstr", "Dorfstra\xC3\x9F" "e", P2D(3000, -1500)},
        {"wide map", QSize(1580, 980), true, "Lindena", "Lindenallee", P2D(0, 0)},
        {"tall map", QSize(760, 1000), true, "Lindena", "Lindenallee", P2D(-2000, 0)},
        {"short street, wide map", QSize(1580, 700), true, "Inselw", "Inselweg", P2D(0, 0)},
        {"place", QSize(1280, 900), false, "Klein", "01067 Klein\xC3\xB6" "d", P2D(0, 0)},
        {"town, tall map", QSize(760, 1000), false, "Glidorf", "12345 Glidorf am Glidbach", P2D(0, 0)},
    };
    for (const test::Choice& c : choices) test::checkChoice(w.get(), c);
    SearchMarkManager::instance()->clearPlaceMarks();
    SearchMarkManager::instance()->clearStreetMarks();
}

}  // namespace
