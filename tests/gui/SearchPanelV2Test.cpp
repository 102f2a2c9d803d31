// The older search panel on the demo town's older search tables: places
// and POIs, exact addresses, coordinates, the restriction and category
// popups, the "SEARCH" settings and a product switch with a search pending.
#include "gui/Search/WinSearchOptions.h"
#include "gui/Search/WinSearchV2.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "UtilsLib/QtUndoStack.h"
#include "UtilsLib/XML_File.h"
#include "app/UserDatabase.h"
#include "gui/TiravelGUI/WinVectorSelector.h"
#include "tests/gui/SearchTestSupport.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QImage>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives a real WinSearchV2 through its widgets and slots and reads the outcome back from what
// those widgets show. SetUp gives each test a panel of its own on the search town, while the
// object manager, the undo stack and the feature manager are shared by the whole process, so tests
// compare with a count taken before or undo what they did. A search is asynchronous: a slot starts
// it, the test waits until the panel is idle, and only then are the rows read with column().
class SearchPanelV2 : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::useOwnUserDatabase(); }
    // A fatal failure in here makes googletest skip the test body, so the bodies may use the panel
    // and the engine without checking them again.
    void SetUp() override {
        ASSERT_TRUE(test::useSearchTown());
        ASSERT_TRUE(SearchEngine::instance()->isRunning());
        panel = std::make_unique<WinSearchV2>();
        panel->show();
    }
    // Waits on the button of the place page, so the address test, which uses pbSearchHouses,
    // spells out its own wait. The ASSERT leaves only this helper: after a time-out the calling
    // test goes on to its next check.
    void waitIdle() {
        ASSERT_TRUE(test::waitFor([&] { return !panel->isBusy() && panel->pbSearchCity->isEnabled(); }));
    }
    // Reads the top-level rows from top to bottom. A message such as "Es wurden keine Einträge
    // gefunden!" is a row too and comes back in column 0 like a result.
    QStringList column(int c) const {
        QStringList out;
        for (int i = 0; i < panel->lvSearchResult->topLevelItemCount(); ++i)
            out << panel->lvSearchResult->topLevelItem(i)->text(c);
        return out;
    }
    // The POI type items of the category popup.
    std::vector<TreeWidgetItemVectorElement*> poiTypes() const {
        std::vector<TreeWidgetItemVectorElement*> out;
        // A std::function because the lambda calls itself through the captured name. It visits a
        // parent before its children, so the result has the order of the tree from top to bottom.
        // The pointers still belong to the tree.
        std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
            // The cast is unchecked: it requires that the items of twPOI are
            // TreeWidgetItemVectorElement objects, or reading kind is undefined.
            auto* e = static_cast<TreeWidgetItemVectorElement*>(item);
            if (e->kind == TreeWidgetItemVectorElement::PoiSubcategory) out.push_back(e);
            for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
        };
        QTreeWidget* tree = panel->filterWidget()->twPOI;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i));
        return out;
    }
    std::unique_ptr<WinSearchV2> panel;
};

TEST_F(SearchPanelV2, PlacesAndPoisByName) {
    EXPECT_EQ(panel->cbSearchIn->currentText(), QStringLiteral("Alles"));
    panel->leSearchText->setText(QStringLiteral("Glidorf"));
    panel->slotSearchCity();
    // No event has been processed since the slot was called, so this and the next two checks see
    // the state the slot itself set, however fast the answer comes.
    EXPECT_TRUE(panel->isBusy());
    EXPECT_EQ(panel->pbSearchCity->text(), QStringLiteral("Abbrechen"));
    EXPECT_FALSE(panel->SearchBoxes->isItemEnabled(1));
    waitIdle();
    EXPECT_EQ(panel->pbSearchCity->text(), QStringLiteral("Suchen"));
    EXPECT_TRUE(panel->SearchBoxes->isItemEnabled(1));
    EXPECT_EQ(panel->lvSearchResult->columnCount(), 4);
    EXPECT_TRUE(column(1).contains(QStringLiteral("Glidorf"))) << column(1).join(',').toStdString();
    EXPECT_TRUE(column(0).contains(QStringLiteral("12345")));

    // POIs of the checked categories (101: restaurants).
    panel->filterWidget()->setFilter(QStringLiteral("101"));
    panel->leSearchText->setText(QStringLiteral("Zum"));
    panel->cbSearchIn->setCurrentIndex(1);
    panel->slotSearchCity();
    waitIdle();
    // The whole column is compared, so a further hit, for example from a category that is not
    // checked, fails the test.
    EXPECT_EQ(column(1), QStringList{QStringLiteral("Zum Löwen")});
    EXPECT_EQ(column(2), QStringList{QStringLiteral("Glidorf")});

    // The category filter and the box index set above still apply, so this is again a POI search.
    panel->leSearchText->setText(QStringLiteral("Nirgendwo"));
    panel->slotSearchCity();
    waitIdle();
    EXPECT_EQ(column(0), QStringList{QStringLiteral("Es wurden keine Einträge gefunden!")});
}

TEST_F(SearchPanelV2, ExactAddressAndItsInputs) {
    panel->SearchBoxes->setCurrentWidget(panel->pageStreet);
    // The abbreviation with its full stop must find the street, whose name in the rows begins with
    // "Hauptstra". The city field below is given a postcode instead of a name.
    panel->leStreetname->setText(QStringLiteral("Hauptstr."));
    panel->leHouseNumber->setText(QStringLiteral("6"));
    panel->leCity->setText(QStringLiteral("12346"));
    panel->slotSearchHouse();
    EXPECT_FALSE(panel->leCity->isEnabled());
    ASSERT_TRUE(test::waitFor([&] { return !panel->isBusy() && panel->pbSearchHouses->isEnabled(); }));
    EXPECT_TRUE(panel->leCity->isEnabled());
    // Fatal, because first() below needs a list that is not empty.
    ASSERT_GE(panel->lvSearchResult->topLevelItemCount(), 1) << column(0).join(',').toStdString();
    EXPECT_EQ(panel->lvSearchResult->headerItem()->text(1), QStringLiteral("Haus Nr."));
    EXPECT_TRUE(column(0).first().startsWith(QStringLiteral("Hauptstra")))
        << column(0).join(',').toStdString();
    EXPECT_EQ(column(1).first(), QStringLiteral("6"));
    EXPECT_EQ(column(2).first(), QStringLiteral("12346"));

    // setText does not run the validator, so a text outside the range gets into the field and
    // hasAcceptableInput() reports it. The bounds 1 and 99999 are accepted, and the latter just
    // fits the maximum length of 5.
    for (auto [text, ok] : {std::pair{"0", false}, {"1", true}, {"99999", true}, {"-4", false}}) {
        panel->leHouseNumber->setText(QString::fromLatin1(text));
        EXPECT_EQ(panel->leHouseNumber->hasAcceptableInput(), ok) << text;
    }
    EXPECT_EQ(panel->leHouseNumber->maxLength(), 5);
    // This field is on another page: clearing the address inputs must leave it alone.
    panel->leSearchText->setText(QStringLiteral("bleibt"));
    panel->pbClearHouses->click();
    EXPECT_TRUE(panel->leCity->text().isEmpty() && panel->leStreetname->text().isEmpty());
    EXPECT_EQ(panel->leSearchText->text(), QStringLiteral("bleibt"));
}

TEST_F(SearchPanelV2, CoordinatesMakeANamedTextPoint) {
    panel->SearchBoxes->setCurrentWidget(panel->pageCoord);
    panel->cbCoordMarker->setChecked(true);
    GeoObjectManager* gom = GeoObjectManager::instance();
    // The manager may already hold objects of other tests, so only the difference counts.
    const int before = gom->objectCount();
    panel->slotShowCoord();
    ASSERT_EQ(gom->objectCount(), before + 1);
    const QString label = QLatin1Char('(') + panel->coordWidget->firstText() + QLatin1Char('/') +
                          panel->coordWidget->secondText() + QLatin1Char(')');
    EXPECT_EQ(QtUndoStack::instance(QCoreApplication::instance())->undoText(),
              QStringLiteral("Objekt erstellt"));
    // Checks the undo step and also takes the new object away again for the tests that follow.
    QtUndoStack::instance(QCoreApplication::instance())->undo();
    EXPECT_EQ(gom->objectCount(), before);
    EXPECT_FALSE(label.isEmpty());
}

TEST_F(SearchPanelV2, OptionsAndCategoriesShapeTheRequest) {
    WinSearchOptions* options = panel->options();
    // buildSearchParameters() hands over an object the caller must delete. Each later reset()
    // frees the previous request.
    std::unique_ptr<SearchParameters> p(panel->buildSearchParameters());
    EXPECT_EQ(p->mode, 0);
    EXPECT_EQ(p->kind, 0);
    EXPECT_TRUE(p->subtypes.empty());

    options->rbArround3D->setChecked(true);
    options->slRadius->setValue(10);
    EXPECT_EQ(options->leRadius->text(), QStringLiteral("10"));
    panel->cbSearchIn->setCurrentIndex(0);
    p.reset(panel->buildSearchParameters());
    EXPECT_EQ(p->mode, 3);
    EXPECT_EQ(p->kind, 1);
    // With the search around the 3D position the request's text carries the radius, not the search
    // text.
    EXPECT_EQ(p->text, QStringLiteral("10"));
    // A square of 20 km side in the 2D map.
    const CoordManager* cm = CoordManager::instance();
    // The request's area is in geographic coordinates, so its corners are projected before lengths
    // are compared. A radius of 10 km reaches 10000 to each side, which makes 20000. The tolerance
    // of 200 is 1 % of that.
    const P2D a = cm->convertGeoTo2D(p->area.min.x, p->area.min.y, true);
    const P2D b = cm->convertGeoTo2D(p->area.max.x, p->area.max.y, true);
    EXPECT_NEAR(b.x - a.x, 20000.0, 200.0);
    EXPECT_NEAR(b.y - a.y, 20000.0, 200.0);

    // Typed radii: the slider follows; 0, 51 and a third digit are refused.
    for (auto [typed, shown] : {std::pair{"7", "7"}, {"0", "1"}, {"51", "50"}, {"123", "12"}}) {
        // Selecting all makes the keys replace the old text. Unlike setText, typed keys pass the
        // validator one by one: "0" ends as 1, "51" as 50, and of "123" the first two digits stay.
        options->leRadius->selectAll();
        QTest::keyClicks(options->leRadius, QString::fromLatin1(typed));
        EXPECT_EQ(options->leRadius->text(), QString::fromLatin1(shown)) << typed;
        EXPECT_EQ(options->slRadius->value(), QString::fromLatin1(shown).toInt()) << typed;
    }

    const auto types = poiTypes();
    ASSERT_GE(types.size(), 2u);
    types[0]->setCheckState(0, Qt::Checked);
    types[1]->setCheckState(0, Qt::Checked);
    options->rbIn2D->setChecked(true);
    panel->cbSearchIn->setCurrentIndex(1);
    p.reset(panel->buildSearchParameters());
    EXPECT_EQ(p->mode, 2);
    EXPECT_EQ(p->kind, 2);
    // The ids are expected in tree order, the order in which poiTypes() lists them.
    EXPECT_EQ(p->subtypes, (std::vector<int>{types[0]->id, types[1]->id}));
}

TEST_F(SearchPanelV2, SearchSectionRoundTripKeepsOnlyNumbers) {
    const auto types = poiTypes();
    ASSERT_GE(types.size(), 2u);
    struct Case {
        QString display;
        int radius;
        QString filter;
        bool center, in3D;
        std::vector<int> checked;
    };
    const int a = types[0]->id, b = types[1]->id;
    // Each row holds the section to read and the state expected from it. The radii include both
    // bounds, 1 and 50. In the last filter a piece counts only if it is a number as a whole: with
    // ids 101 and 102, "101);DROP TABLE x;--" and "101x" are dropped although they begin with
    // digits, while " 102" is kept despite its space.
    const Case cases[] = {
        {QStringLiteral("3D"), 25, QStringLiteral("%1,%2").arg(a).arg(b), false, true, {a, b}},
        {QStringLiteral("2D3D"), 1, QString::number(b), true, true, {b}},
        {QString(), 50, QStringLiteral("%1);DROP TABLE x;--,%2x, %3").arg(a).arg(a).arg(b), true, false, {b}},
    };
    // A section as the main window hands it over: written, then read.
    auto section = [](XML_File& root, const std::function<void(XML_File)>& write) {
        // The loaded document goes into the caller's root and not into a local, so it outlives
        // this call together with the element returned from it.
        XML_File out;
        out.openForSaveToString(QStringLiteral("Test"));
        write(out.addElement(QStringLiteral("SEARCH")));
        const QString text = out.closeToString();
        root.openForLoadFromString(text, QStringLiteral("Test"));
        return root.getElement(QStringLiteral("SEARCH"));
    };
    // One panel runs through all the cases, so each reading must also clear what the one before it
    // checked: the second case expects only b although the first checked a and b.
    for (const Case& c : cases) {
        XML_File in;
        ASSERT_TRUE(panel->readSettings(section(in, [&](XML_File s) {
            s.writeString(QStringLiteral("EventDisplay"), c.display);
            s.writeInt(QStringLiteral("Radius3DPosition"), c.radius);
            s.writeString(QStringLiteral("POIFilter"), c.filter);
        })));
        EXPECT_EQ(panel->options()->cbCenterOn2D->isChecked(), c.center) << c.display.toStdString();
        EXPECT_EQ(panel->options()->cbShowIn3D->isChecked(), c.in3D);
        EXPECT_EQ(panel->options()->slRadius->value(), c.radius);

        XML_File back;
        XML_File written = section(back, [&](XML_File s) { panel->writeSettings(s); });
        // Writing must give back just the checked ids in order. A piece that is not a number would
        // become 0 here and fail the comparison.
        std::vector<int> checked;
        for (const QString& piece :
             written.readString(QStringLiteral("POIFilter"), QString()).split(',', Qt::SkipEmptyParts))
            checked.push_back(piece.toInt());
        EXPECT_EQ(checked, c.checked) << c.filter.toStdString();
        // An empty EventDisplay was read as 2D and is written back as "2D". The default "?" makes
        // a missing element fail, as does the 0 for the radius below, which lies outside 1 to 50.
        EXPECT_EQ(written.readString(QStringLiteral("EventDisplay"), QStringLiteral("?")),
                  c.center && c.in3D ? QStringLiteral("2D3D")
                  : c.in3D           ? QStringLiteral("3D")
                                     : QStringLiteral("2D"));
        EXPECT_EQ(written.readInt(QStringLiteral("Radius3DPosition"), 0), c.radius);
    }
    // Without EventDisplay nothing is read.
    XML_File empty;
    EXPECT_FALSE(panel->readSettings(
        section(empty, [](XML_File s) { s.writeInt(QStringLiteral("Radius3DPosition"), 9); })));
    // Still the radius of the last case: the 9 in the section was not taken over.
    EXPECT_EQ(panel->options()->slRadius->value(), 50);
}

TEST_F(SearchPanelV2, LeavesTheSearchingStateAfterAProductSwitch) {
    panel->leSearchText->setText(QStringLiteral("Glidorf"));
    panel->slotSearchCity();
    ASSERT_TRUE(panel->isBusy());
    // The feature data are reloaded first, and the panel is told afterwards, while its request is
    // still open.
    FeatureManager::instance()->reload();
    panel->slotSwitchProduct();
    // Checked before events are processed again, so the slot itself must end the searching state
    // without waiting for an answer.
    EXPECT_FALSE(panel->isBusy());
    EXPECT_TRUE(panel->pbSearchCity->isEnabled());
    EXPECT_EQ(panel->pbSearchCity->text(), QStringLiteral("Suchen"));
    EXPECT_TRUE(panel->leSearchText->isEnabled());
    // The old search's answer is not shown afterwards.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    // The rounds of event processing above give a late answer the chance to arrive. The message
    // must still be the only row.
    EXPECT_EQ(column(0), QStringList{QStringLiteral("Die Suche wurde abgebrochen!")});
}

}  // namespace

namespace {

// A category's picture is looked for by its base name below the product's
// "Features/Icons/", whatever path the database gives.
TEST(SearchCategoryIcons, OnlyBelowTheProductsIconFolder) {
    ASSERT_TRUE(test::useSearchTown());
    const QString town = test::SearchTown::get().folder();
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QDir().mkpath(town + QStringLiteral("/Features/Icons"));
    ASSERT_TRUE(picture.save(town + QStringLiteral("/Features/Icons/probe.png")));
    // This picture lies two levels above the icon folder, where "../../outside.png" would lead if
    // the path were followed.
    ASSERT_TRUE(picture.save(town + QStringLiteral("/outside.png")));
    EXPECT_FALSE(searchpanel::categoryIcon(QStringLiteral("probe.png")).isNull());
    // Only "probe.png" is used of this path, so the picture in the icon folder is found although
    // no "elsewhere" folder is made here.
    EXPECT_FALSE(searchpanel::categoryIcon(QStringLiteral("../../elsewhere/probe.png")).isNull());
    for (const char* name : {"../../outside.png", "../outside.png", "", ".."})
        EXPECT_TRUE(searchpanel::categoryIcon(QString::fromLatin1(name)).isNull()) << name;
}

}  // namespace
