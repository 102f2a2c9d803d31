// The pages for several lines and several points: common values or the
// mixed state, widths on one scale across kinds, a change applied to every
// object, runs of one attribute as one undo step that end with a new
// selection or an undo, the lock, and the groups the point kinds enable.

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "gui/ObjectManager/WinLockButton.h"
#include "gui/Properties/ValueWidgets.h"
#include "gui/Properties/WinPOIListProperties.h"
#include "gui/Properties/WinPathListProperties.h"
#include "gui/Widgets/SmallWidgets.h"
#include "tests/gui/ObjCmdTestSupport.h"

#include <QSignalSpy>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

class LineListPage : public objcmdtest::PageTest<WinPathListProperties> {
protected:
    // Paths of the given kinds and width factors, shown on the page.
    std::vector<Path*> show(const std::vector<std::pair<int, double>>& kindsAndWidths) {
        std::vector<LCGeoObject*> list;
        for (const auto& [kind, width] : kindsAndWidths) {
            Path* p = addPath(kind, {{0, 0}, {100, 0}}, QStringLiteral("Weg"));
            p->setPathWidthFactor(width);
            list.push_back(p);
        }
        page->setObjects(list);
        return paths(list);
    }
    std::vector<Path*> paths(const std::vector<LCGeoObject*>& list) const {
        std::vector<Path*> out;
        for (LCGeoObject* o : list) out.push_back(static_cast<Path*>(gom()->findObjectById(o->id())));
        return out;
    }
    QString undoText(int i) const { return undo->stack()->text(i); }
};

TEST_F(LineListPage, WidthsOnOneScale) {
    const struct {
        const char* what;
        std::vector<std::pair<int, double>> paths;
        bool mixed;
        int shown;
    } cases[] = {
        {"two lines 1.0 and 1.0005", {{Path::kLine, 1.0}, {Path::kLine, 1.0005}}, false, 100},
        {"two lines 1.0 and 1.01", {{Path::kLine, 1.0}, {Path::kLine, 1.01}}, true, 0},
        {"line and area at 1.0", {{Path::kLine, 1.0}, {Path::kArea, 1.0}}, true, 0},
        // 0.25 x 230 + 20 = 77.5, shown rounded.
        {"three areas at 1.0", {{Path::kArea, 1.0}, {Path::kArea, 1.0}, {Path::kArea, 1.0}}, false, 78},
        {"area and routed line at 2.5", {{Path::kArea, 2.5}, {Path::kRouting, 2.5}}, false, 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gom()->clear();
        show(c.paths);
        EXPECT_EQ(page->spinWidth->isMixed(), c.mixed);
        if (!c.mixed) {
            EXPECT_EQ(page->spinWidth->value(), c.shown);
        }
        EXPECT_EQ(steps(), 0);
    }
    // Three areas set to 100: (80 / 230) x 2 + 0.5.
    gom()->clear();
    const std::vector<Path*> areas = show({{Path::kArea, 1.0}, {Path::kArea, 1.0}, {Path::kArea, 1.0}});
    page->spinWidth->setValue(100);
    for (const Path* p : paths({areas.begin(), areas.end()}))
        EXPECT_NEAR(p->pathWidthFactor(), 1.19565, 1e-4);
    EXPECT_EQ(steps(), 1);
}

TEST_F(LineListPage, RunsOfOneAttributeAreOneStep) {
    std::vector<Path*> lines = show({{Path::kLine, 1.0}, {Path::kArea, 1.0}});
    const LCGUID a = lines[0]->id(), b = lines[1]->id();
    lines[0]->setAlpha(2, 0.3f);
    lines[1]->setAlpha(2, 0.3f);
    page->setObjects({lines[0], lines[1]});
    // 0.3 shows as 70, not 69; nothing stored changes.
    EXPECT_EQ(page->transparencySpinBox->value(), 70);
    bool ok = false;
    EXPECT_FLOAT_EQ(lines[0]->alpha(1, &ok), 0.3f);
    QSignalSpy updates(page.get(), SIGNAL(sigUpdate()));
    for (int v : {10, 20, 30}) page->transparencySpinBox->setValue(v);
    page->spinWidth->setValue(150);
    page->transparencySpinBox->setValue(40);
    ASSERT_EQ(steps(), 3);
    EXPECT_EQ(undoText(0), QStringLiteral("Transparenz in Linienliste geändert."));
    EXPECT_EQ(undoText(1), QStringLiteral("Breite in Linienliste geändert."));
    EXPECT_EQ(undoText(2), QStringLiteral("Transparenz in Linienliste geändert."));
    EXPECT_EQ(updates.count(), 5);
    Path* area = static_cast<Path*>(gom()->findObjectById(b));
    EXPECT_FLOAT_EQ(area->alpha(0, &ok), 0.6f);
    EXPECT_FLOAT_EQ(area->alpha(1, &ok), 0.6f);

    // An undo ends the run: the next change is a step of its own, which
    // undoes to the state after the undo.
    undo->undo();
    page->transparencySpinBox->setValue(50);
    EXPECT_EQ(steps(), 3);
    EXPECT_TRUE(undo->canUndo());
    undo->undo();
    area = static_cast<Path*>(gom()->findObjectById(b));
    EXPECT_FLOAT_EQ(area->alpha(0, &ok), 0.7f);
    // A new selection ends it as well.
    std::vector<LCGeoObject*> again = {gom()->findObjectById(a), gom()->findObjectById(b)};
    page->transparencySpinBox->setValue(60);
    page->setObjects(again);
    page->transparencySpinBox->setValue(61);
    EXPECT_EQ(steps(), 4);
}

TEST_F(LineListPage, MixedControlsApplyTheirFirstValue) {
    std::vector<Path*> lines = show({{Path::kLine, 1.0}, {Path::kLine, 1.0}});
    lines[0]->setAlpha(2, 0.3f);
    lines[1]->setAlpha(2, 0.4f);
    lines[1]->setPathColor(2, RGBAColor(0.5f, 0.5f, 0.5f, 1.0f));
    page->setObjects({lines[0], lines[1]});
    ASSERT_TRUE(page->transparencySpinBox->isMixed());
    EXPECT_TRUE(page->transparencySpinBox->text().trimmed().isEmpty());
    EXPECT_TRUE(page->pathColorPickFrame->isUndefined());
    // The first step up gives every line the minimum: fully opaque.
    page->transparencySpinBox->stepUp();
    EXPECT_FALSE(page->transparencySpinBox->isMixed());
    lines = paths({lines[0], lines[1]});
    bool ok = false;
    for (const Path* p : lines) EXPECT_FLOAT_EQ(p->alpha(1, &ok), 1.0f);
    // Pure white is stored as 1.0 and shows again as 255.
    page->pathColorPickFrame->setColor(QColor(255, 255, 255));
    lines = paths({lines[0], lines[1]});
    for (const Path* p : lines) EXPECT_FLOAT_EQ(p->pathColor(1, &ok).b, 1.0f);
    page->setObjects({lines[0], lines[1]});
    EXPECT_EQ(page->pathColorPickFrame->color(), QColor(255, 255, 255));
    EXPECT_FALSE(page->pathColorPickFrame->isUndefined());
    EXPECT_EQ(steps(), 2);
}

TEST_F(LineListPage, LockCases) {
    QSignalSpy updates(page.get(), SIGNAL(sigUpdate()));
    const struct {
        const char* what;
        bool first, second;
        bool mixed;
        bool after;
    } cases[] = {
        {"one of two locked", true, false, true, true},
        {"both locked: a click unlocks", true, true, false, false},
        {"none locked", false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gom()->clear();
        undo->clear();
        std::vector<Path*> lines = show({{Path::kLine, 1.0}, {Path::kLine, 1.0}});
        lines[0]->setLocked(c.first);
        lines[1]->setLocked(c.second);
        gom()->clearModified();
        page->setObjects({lines[0], lines[1]});
        EXPECT_EQ(page->lockButton->isMixed(), c.mixed);
        page->lockButton->click();
        lines = paths({lines[0], lines[1]});
        EXPECT_EQ(lines[0]->isLocked(), c.after);
        EXPECT_EQ(lines[1]->isLocked(), c.after);
        EXPECT_FALSE(page->lockButton->isMixed());
        EXPECT_TRUE(gom()->isModified());
        ASSERT_EQ(steps(), 1);
        EXPECT_EQ(undoText(0), QStringLiteral("Geschützt-Status in Linienliste geändert."));
    }
    EXPECT_EQ(updates.count(), 0);
}

class PointListPage : public objcmdtest::PageTest<WinPOIListProperties> {
protected:
    // Points of the given kinds: "P" picture, "T" text, "M" marker, "A"
    // annotation.
    std::vector<POI*> show(const char* kinds) {
        ids.clear();
        for (const char* k = kinds; *k; ++k) {
            POI* p = *k == 'P'   ? new POI(0, 0)
                     : *k == 'T' ? new POI(1, 1)
                     : *k == 'M' ? new POI(2, 2)
                                 : new POI(3, 2);
            gom()->addObjectNamed(p, QStringLiteral("Punkt"));
            ids.push_back(p->id());
        }
        undo->clear();
        showAgain();
        return points();
    }
    void showAgain() {
        std::vector<LCGeoObject*> list;
        for (LCGUID id : ids) list.push_back(gom()->findObjectById(id));
        page->setObjects(list);
    }
    std::vector<POI*> points() const {
        std::vector<POI*> out;
        for (LCGUID id : ids) out.push_back(static_cast<POI*>(gom()->findObjectById(id)));
        return out;
    }
    std::vector<LCGUID> ids;
};

TEST_F(PointListPage, KindsEnableTheirGroups) {
    const struct {
        const char* kinds;
        bool back, marker, border, arrow, size2D, size3D;
        int min2D, max2D;
        const char* label2D;
    } cases[] = {
        {"PT", false, false, true, true, false, true, 10, 200, "(10-200)"},
        {"MM", true, true, true, false, true, false, 10, 200, "(10-200)"},
        {"AA", true, false, false, false, true, false, 1, 5000, "(1-5000)"},
        {"TM", true, false, true, false, false, false, 10, 200, "(10-200)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kinds);
        gom()->clear();
        show(c.kinds);
        EXPECT_EQ(page->backColorPickFrame->isEnabled(), c.back);
        EXPECT_EQ(page->markerTypeComboBox->isEnabled(), c.marker);
        EXPECT_EQ(page->borderTypeComboBox->isEnabled(), c.border);
        EXPECT_EQ(page->arrowTypeComboBox->isEnabled(), c.arrow);
        EXPECT_EQ(page->spinBoxHeight->isEnabled(), c.arrow);
        EXPECT_EQ(page->spinBox2D->isEnabled(), c.size2D);
        EXPECT_EQ(page->spinBox3D->isEnabled(), c.size3D);
        // Disabled groups show the mixed state.
        if (!c.back) {
            EXPECT_TRUE(page->backColorPickFrame->isUndefined());
        }
        if (!c.marker) {
            EXPECT_TRUE(page->markerTypeComboBox->isMixed());
        }
        if (!c.border) {
            EXPECT_TRUE(page->borderTypeComboBox->isMixed() && page->borderColorPickFrame->isUndefined());
        }
        if (!c.arrow) {
            EXPECT_TRUE(page->arrowTypeComboBox->isMixed() && page->spinBoxHeight->isMixed());
        }
        if (!c.size3D) {
            EXPECT_TRUE(page->spinBox3D->isMixed());
        }
        EXPECT_EQ(page->spinBox2D->minimum() + (page->spinBox2D->isMixed() ? 1 : 0), c.min2D);
        EXPECT_EQ(page->spinBox2D->maximum(), c.max2D);
        EXPECT_EQ(page->label2D->text(), QString::fromLatin1(c.label2D));
    }
}

TEST_F(PointListPage, ValuesAndScales) {
    std::vector<POI*> pts = show("TT");
    bool ok = false;
    for (POI* p : pts) {
        p->setBackAlpha(2, 0.3f);
        p->setSignHeight(1, 2.0);
    }
    showAgain();
    EXPECT_EQ(page->transparencySpinBox->value(), 70);
    pts[1]->setBackAlpha(2, 0.4f);
    showAgain();
    EXPECT_TRUE(page->transparencySpinBox->isMixed());
    // A user value of 70 stores 0.3 and shows 70 again.
    page->transparencySpinBox->setValue(70);
    pts = points();
    EXPECT_FLOAT_EQ(static_cast<float>(pts[1]->backAlpha(0, &ok)), 0.3f);
    showAgain();
    EXPECT_EQ(page->transparencySpinBox->value(), 70);

    // Height above ground on its square-root scale: 100 on a sign 2.0 high
    // is 2.0 x (100^2 / 2000) / 100.
    page->spinBoxHeight->setValue(100);
    pts = points();
    EXPECT_NEAR(pts[0]->distance(1, &ok), 0.1, 1e-6);
    showAgain();
    EXPECT_EQ(page->spinBoxHeight->value(), 100);

    // 3D sizes on the fourth-root scale, by the sign kind.
    gom()->clear();
    for (int v : {1000, 0}) {
        SCOPED_TRACE(v);
        show("PT");
        page->spinBox3D->setValue(v == 0 ? 1 : 999);
        page->spinBox3D->setValue(v);
        pts = points();
        EXPECT_NEAR(pts[0]->scaleFactor(1, &ok), v ? 50.0 : 1.0, 1e-4);
        EXPECT_NEAR(pts[1]->scaleFactor(1, &ok), v ? 100.0 : 0.01, 1e-4);
        gom()->clear();
    }
}

TEST_F(PointListPage, MixedBoxesTakeTheChosenEntry) {
    std::vector<POI*> pts = show("MMM");
    pts[0]->setMarkerType(0);
    pts[1]->setMarkerType(3);
    pts[0]->setBorderType(2, 0);
    pts[1]->setBorderType(2, 1);
    showAgain();
    ASSERT_TRUE(page->markerTypeComboBox->isMixed());
    ASSERT_EQ(page->markerTypeComboBox->count(), 5);
    // "Kreis" is entry 3 of the mixed box, 2 among the real ones.
    ASSERT_EQ(page->markerTypeComboBox->itemText(3), QStringLiteral("Kreis"));
    emit page->markerTypeComboBox->activated(3);
    bool ok = false;
    for (POI* p : points()) EXPECT_EQ(p->markerType(&ok), 2);
    EXPECT_EQ(page->markerTypeComboBox->count(), 4);
    // Choosing "Rand" on markers writes the marker page's 1; on picture and
    // text points the value their pages write, 2.
    ASSERT_TRUE(page->borderTypeComboBox->isMixed());
    emit page->borderTypeComboBox->activated(2);
    for (POI* p : points()) EXPECT_EQ(p->borderType(0, &ok), 1);
    EXPECT_EQ(steps(), 2);
    gom()->clear();
    show("PT");
    page->borderTypeComboBox->setCurrentIndex(1);
    emit page->borderTypeComboBox->activated(1);
    for (POI* p : points()) EXPECT_EQ(p->borderType(0, &ok), 2);
    // Any border shows as "Rand".
    showAgain();
    EXPECT_EQ(page->borderTypeComboBox->currentIndex(), 1);
}

TEST_F(PointListPage, RunsUndoAsOneStepEach) {
    std::vector<POI*> pts = show("TT");
    pts[0]->setBorderColor(2, RGBAColor(1, 0, 0, 1));
    pts[1]->setBorderColor(2, RGBAColor(0, 0, 1, 1));
    showAgain();
    const int before = page->transparencySpinBox->value();
    for (int v = 10; v <= 20; ++v) page->transparencySpinBox->setValue(v);
    page->borderColorPickFrame->setColor(QColor(0, 255, 0));
    ASSERT_EQ(steps(), 2);
    EXPECT_EQ(undo->stack()->text(0), QStringLiteral("Transparenz in Punktliste geändert."));
    EXPECT_EQ(undo->stack()->text(1), QStringLiteral("Randfarbe in Punktliste geändert."));
    bool ok = false;
    undo->undo();
    pts = points();
    EXPECT_FLOAT_EQ(pts[1]->borderColor(0, &ok).b, 1.0f);
    EXPECT_NEAR(pts[0]->backAlpha(0, &ok), 0.8, 1e-6);
    undo->undo();
    pts = points();
    EXPECT_NEAR(pts[0]->backAlpha(0, &ok), (100 - before) / 100.0, 1e-6);
    // The lock of a fully locked selection: a click unlocks.
    for (POI* p : pts) p->setLocked(true);
    showAgain();
    page->lockButton->click();
    for (POI* p : points()) EXPECT_FALSE(p->isLocked());
}

}  // namespace
