// The property panel: its fixed pages and which page the object manager
// shows for a selection.
#include "LCGeoObj/ObjectContainer.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "gui/ObjectManager/ObjectListView.h"
#include "gui/ObjectManager/WinAnnotationsProperties.h"
#include "gui/ObjectManager/WinPathPointEdit.h"
#include "gui/Properties/WinObjectProperties.h"
#include "gui/Properties/WinPOIListProperties.h"
#include "gui/Properties/WinPathListProperties.h"
#include "gui/Properties/WinPathProperties.h"
#include "gui/Properties/WinPolygonProperties.h"
#include "gui/Properties/WinRoutingPathProperties.h"
#include "gui/Routing/WinRouting.h"
#include "routing/RoutingEngine.h"
#include "tests/gui/ObjCmdTestSupport.h"

#include <QLabel>
#include <QUndoStack>

#include <functional>

namespace {

TEST(PropertyPanel, FormHoldsTheTwelvePagesInTheirOrder) {
    test::ensureApplication();
    WinObjectProperties panel;
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Objekteigenschaften"));
    // An ASSERT, because the loop below dereferences widget(i) for each index and a shorter stack
    // would give it a null pointer.
    ASSERT_EQ(panel.widgetStack->count(), WinObjectProperties::PageCount);
    EXPECT_EQ(panel.widgetStack->currentIndex(), 1);
    // The position in this list is the stack index, which the Page constants also stand for. A
    // page inserted in the middle shifts those after it, so form, constants and list have to
    // change together.
    const char* names[] = {"beginStackPage",
                           "picPOIStackPage",
                           "textPOIStackPage",
                           "markerPOIStackPage",
                           "annotationsPOIStackPage",
                           "pathStackPage",
                           "polyStackPage",
                           "containerStackPage",
                           "pathListPage",
                           "POIListPage",
                           "Seite",
                           "RoutingPathPage"};
    for (int i = 0; i < WinObjectProperties::PageCount; ++i) {
        EXPECT_EQ(panel.widgetStack->widget(i)->objectName(), QString::fromLatin1(names[i])) << i;
        // Each page widget lives on its own stack page; the text pages have none.
        QWidget* page = propertyPageWidget(&panel, i);
        // Indexes 0, 7 and 10 are beginStackPage, containerStackPage and "Seite". They hold no
        // page widget, so the lookup gives nullptr there, and code that walks the indexes has to
        // check for it.
        const bool hasPage = i != 0 && i != 7 && i != 10;
        EXPECT_EQ(page != nullptr, hasPage) << i;
        if (page) {
            EXPECT_TRUE(panel.widgetStack->widget(i)->isAncestorOf(page)) << i;
            EXPECT_TRUE(propertyPage(&panel, i)) << i;
        }
    }
    EXPECT_EQ(panel.label->text(), QStringLiteral("Keine Objekte markiert"));
    EXPECT_EQ(panel.label_2->text(), QStringLiteral("Gemischte Auswahl"));
    // The casts check the run-time class behind each constant, which the object names compared
    // above do not prove.
    EXPECT_TRUE(dynamic_cast<WinPathProperties*>(propertyPage(&panel, WinObjectProperties::PageLine)));
    EXPECT_TRUE(dynamic_cast<WinPolygonProperties*>(propertyPage(&panel, WinObjectProperties::PageArea)));
    EXPECT_TRUE(
        dynamic_cast<WinAnnotationsProperties*>(propertyPage(&panel, WinObjectProperties::PageAnnotation)));
    EXPECT_TRUE(
        dynamic_cast<WinRoutingPathProperties*>(propertyPage(&panel, WinObjectProperties::PageRoutingPath)));
    EXPECT_TRUE(
        dynamic_cast<WinPathListProperties*>(propertyPage(&panel, WinObjectProperties::PageLineList)));
    EXPECT_TRUE(
        dynamic_cast<WinPOIListProperties*>(propertyPage(&panel, WinObjectProperties::PagePointList)));
    // The valid indexes run from 0 to 11; the values just outside on either side give nullptr
    // instead of reaching into the stack.
    EXPECT_EQ(propertyPage(&panel, -1), nullptr);
    EXPECT_EQ(propertyPage(&panel, 12), nullptr);
}

// Drives the panel as a user does, through the selection in the object tree, and then reads the
// page shown and the calls the pages have recorded.
class PropertyPanelSelection : public objcmdtest::WindowTest {
protected:
    // The routing panel the main window gives the object manager.
    void SetUp() override {
        // The base class comes first, since the window used below is its member.
        objcmdtest::WindowTest::SetUp();
        routing = std::make_unique<WinRouting>();
        window->setRoutingPanel(routing.get());
    }
    void TearDown() override {
        // The engine is a single shared instance and may still point to a routed line of this
        // test, so its route is dropped before the base class tears down.
        RoutingEngine::instance()->clearRoute();
        objcmdtest::WindowTest::TearDown();
        routing.reset();
    }
    // Owned here; the window is only lent the bare pointer, which is why TearDown() frees the
    // panel after the base class has finished.
    std::unique_ptr<WinRouting> routing;
    ObjectListView* tree() const { return window->objectTree; }
    WinObjectProperties* panel() const { return window->propertyPanel(); }
    int shown() const { return panel()->widgetStack->currentIndex(); }
    // nullptr for the stack pages without a page widget, so callers check the result before using
    // it.
    ObjectPropertyPage* page(int index) const { return propertyPage(panel(), index); }
    LCGeoObject* add(LCGeoObject* o, const QString& name) {
        gom()->addObjectNamed(o, name);
        return o;
    }
    // The current item made the only selected one, as a click does; then
    // the others added to the selection.
    void select(const std::vector<LCGeoObject*>& objects) {
        // The list must not be empty, as front() is taken unchecked. Several objects are selected
        // one after another: {line, folder} passes through the line alone before the folder joins
        // it, so pages may also record calls from that step.
        tree()->setCurrentItem(tree()->findItemOfObject(objects.front()));
        for (LCGeoObject* o : objects) tree()->findItemOfObject(o)->setSelected(true);
    }
    WinPathProperties* linePage() const {
        return dynamic_cast<WinPathProperties*>(page(WinObjectProperties::PageLine));
    }
    WinPolygonProperties* areaPage() const {
        return dynamic_cast<WinPolygonProperties*>(page(WinObjectProperties::PageArea));
    }
    // Empties the record of each page, not just the one shown, so that later checks see only what
    // the next selection causes.
    void clearCalls() {
        for (int i = 0; i < WinObjectProperties::PageCount; ++i)
            if (ObjectPropertyPage* p = page(i)) p->clearCalls();
    }
};

TEST_F(PropertyPanelSelection, PageFollowsKindsAndNeverChangesTheObjects) {
    // The arguments of POI are the 2D and the 3D kind. In the cases below 0 is a picture, 1 a
    // text, 2 a marker and 4 none, so POI(4, 1) has no 2D symbol but a 3D text.
    LCGeoObject* noneText = add(new POI(4, 1), "2D keiner, 3D Text");
    LCGeoObject* nonePicture = add(new POI(4, 0), "2D keiner, 3D Bild");
    LCGeoObject* noneNone = add(new POI(4, 4), "unsichtbar");
    LCGeoObject* textPicture = add(new POI(1, 0), "Text mit 3D-Bild");
    LCGeoObject* folder = add(new ObjectContainer(1), "Ordner");
    LCGeoObject* line = add(new Path(Path::kLine), "Linie");
    LCGeoObject* area1 = add(new Path(Path::kArea), "Fläche 1");
    LCGeoObject* area2 = add(new Path(Path::kArea), "Fläche 2");
    LCGeoObject* routed = add(new Path(Path::kRouting), "Route");
    LCGeoObject* odd = add(new Path(9), "Zeichenart 9");
    LCGeoObject* point = add(new POI(2, 2), "Marke");
    // Sent once after the last object is added and before select() looks up the objects' items in
    // the tree.
    gom()->sendSigObjectListChanged();
    const int before = undo->stack()->index();

    const struct {
        const char* what;
        std::vector<LCGeoObject*> selection;
        int page;              // -1: the page shown before stays
        const char* pageCall;  // a call the shown page receives, if any
    } cases[] = {
        {"2D none, 3D text", {noneText}, WinObjectProperties::PageTextPoint, "setObject"},
        {"2D none, 3D picture", {nonePicture}, WinObjectProperties::PagePicturePoint, "setObject"},
        {"3D picture wins over 2D text", {textPicture}, WinObjectProperties::PagePicturePoint, "setObject"},
        {"no drawable at all", {noneNone}, -1, nullptr},
        {"container alone", {folder}, WinObjectProperties::PageFolder, nullptr},
        {"container with a line", {line, folder}, WinObjectProperties::PageMixed, nullptr},
        {"container first", {folder, point}, WinObjectProperties::PageMixed, nullptr},
        {"two areas", {area1, area2}, WinObjectProperties::PageLineList, "setObjects(2)"},
        {"line with routed line", {line, routed}, WinObjectProperties::PageLineList, "setObjects(2)"},
        {"line with point", {line, point}, WinObjectProperties::PageMixed, nullptr},
        {"draw type 9", {odd}, -1, nullptr},
        {"routed line", {routed}, WinObjectProperties::PageRoutingPath, "setObject"},
        {"line", {line}, WinObjectProperties::PageLine, "setObject"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Start from the marker page, so a page that stays is told apart.
        select({point});
        ASSERT_EQ(shown(), WinObjectProperties::PageMarker);
        // Cleared after the marker page has come up, so that its own calls cannot satisfy the
        // checks below.
        clearCalls();
        select(c.selection);
        // For "draw type 9" the table holds -1, so the marker page from the start of the round
        // must still be showing.
        const int expected = c.page < 0 ? WinObjectProperties::PageMarker : c.page;
        EXPECT_EQ(shown(), expected);
        // The line page is checked by the object it holds, the others by a recorded call. The
        // folder and mixed pages have neither, so for them the index alone counts.
        if (expected == WinObjectProperties::PageLine) {
            EXPECT_EQ(linePage()->object(), c.selection.front());
        } else if (c.pageCall && page(expected)) {
            EXPECT_TRUE(page(expected)->calls().contains(c.pageCall));
        }
        // Every selection change first ends adding picked points to lines.
        EXPECT_TRUE(page(WinObjectProperties::PageRoutingPath)->calls().contains("clearNewObjectFlag"));
        // A page that is no longer shown must have given up picking; otherwise clicks in the map
        // would still go to its line.
        if (expected != WinObjectProperties::PageLine) {
            EXPECT_FALSE(linePage()->isPickTarget());
        }
        if (expected != WinObjectProperties::PageArea) {
            EXPECT_FALSE(areaPage()->isPickTarget());
        }
    }
    // Nothing line-like: both point editors are hidden.
    for (LCGeoObject* o : {folder, point, noneNone}) {
        // Each round opens the line's point editor anew, and the ASSERT proves it visible, so that
        // the later check shows a real change. The object without any drawable is included: it
        // brings up no page of its own, yet the editor has to close.
        select({line});
        clearCalls();
        linePage()->slotEditPoints(true);
        ASSERT_TRUE(linePage()->pointEditor()->isVisible());
        select({o});
        EXPECT_TRUE(page(WinObjectProperties::PageRoutingPath)->calls().contains("hidePointEditor"))
            << o->name().toStdString();
        EXPECT_FALSE(linePage()->pointEditor()->isVisible()) << o->name().toStdString();
    }
    // Showing pushed nothing.
    EXPECT_EQ(undo->stack()->index(), before);
    // The index would move with a push or an undo, the count with a push; together they show that
    // displaying pages left the undo stack alone.
    EXPECT_EQ(undo->stack()->count(), before);
}

TEST_F(PropertyPanelSelection, OnlyAJustMadeRoutedLineStartsCreation) {
    LCGeoObject* line = add(new Path(Path::kLine), "Linie");
    LCGeoObject* routed = add(new Path(Path::kRouting), "Route");
    gom()->sendSigObjectListChanged();
    ObjectPropertyPage* routedPage = page(WinObjectProperties::PageRoutingPath);
    // The order matters: the round with false runs after a creation has been started, and so also
    // shows that nothing of it carries over.
    for (bool justMade : {true, false}) {
        SCOPED_TRACE(justMade);
        select({line});
        clearCalls();
        // Ends what the round before has started. Without clearRoute() the engine would still hold
        // the routed line in the second round, and the comparison of path() would fail.
        routing->endPointPicking(false);
        RoutingEngine::instance()->clearRoute();
        // Set directly before the selection it is meant for. The flag works once: after the
        // selection activatePage() is false in both rounds.
        window->setActivatePage(justMade);
        select({routed});
        EXPECT_EQ(shown(), WinObjectProperties::PageRoutingPath);
        EXPECT_EQ(RoutingEngine::instance()->path() == routed, justMade);
        EXPECT_EQ(routedPage->calls().contains("activateCreation(1)"), justMade);
        // Route points come from the routing panel's first row.
        EXPECT_EQ(routing->isTakingPoint() && routing->isContinuousPicking() && routing->insertIndex() == -1,
                  justMade);
        // In the second round the check above only says that not all three conditions hold; this
        // one states that no point is being taken.
        EXPECT_EQ(routing->isTakingPoint(), justMade);
        EXPECT_FALSE(window->activatePage());
    }
    auto* routedLinePage = dynamic_cast<WinRoutingPathProperties*>(routedPage);
    ASSERT_TRUE(routedLinePage);
    // The last round left no point picking running, so this also covers ending a creation that is
    // not active.
    routedLinePage->activatePathCreation(false);
    EXPECT_FALSE(routing->isTakingPoint());
    EXPECT_FALSE(routing->items()->row(0)->pbAddContinuesPoints->isChecked());
}

}  // namespace
