/*
 * Two popups that turn their widgets into search parameters: one the area to search in, the other
 * the chosen POI types. The panel calls both fillFilter() functions on the same parameters before
 * a search. Each popup listens to the application's focus changes and closes once the focus moves
 * to a widget outside it. Closing goes through the panel's toggle buttons, whose signal makes the
 * panel hide the popup, so button and popup stay in step.
 */
#include "gui/Search/WinSearchOptions.h"

#include "coords/CoordManager.h"
#include "gui/Widgets/GuiHelpers.h"
#include "gui/Views/CameraJumps.h"
#include "gui/Search/SearchPanelSupport.h"
#include "gui/Search/WinSearchV2.h"
#include "gui/Widgets/VectorElementItem.h"

#include <QApplication>
#include <QIntValidator>

#include <algorithm>
#include <functional>
#include <set>

namespace {

// The older search panel the popup belongs to: its parent.
WinSearchV2* panelOf(QWidget* popup) { return qobject_cast<WinSearchV2*>(popup->parentWidget()); }

// A null widget means that no widget of the application has the focus, as after a switch to
// another program; the popup then stays open. The popup itself is tested separately because
// isAncestorOf() does not count a widget as its own ancestor.
bool focusLeft(QWidget* popup, QWidget* now) {
    if (!popup->isVisible() || !now) return false;
    return now != popup && !popup->isAncestorOf(now);
}

// Visits parents before children, from top to bottom. The cast is unchecked: the tree must hold
// TreeWidgetItemVectorElement items throughout.
void forEachPoiType(QTreeWidget* tree, const std::function<void(TreeWidgetItemVectorElement*)>& call) {
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        auto* element = static_cast<TreeWidgetItemVectorElement*>(item);
        if (element->kind == TreeWidgetItemVectorElement::PoiSubcategory) call(element);
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i));
}

}  // namespace

// --- Restriction and display ------------------------------------------------------

WinSearchOptions::WinSearchOptions(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    connect(slRadius, &QSlider::valueChanged, this, qOverload<int>(&WinSearchOptions::slotRadiusChanged));
    connect(leRadius, &QLineEdit::textChanged, this,
            qOverload<const QString&>(&WinSearchOptions::slotRadiusChanged));
    connect(qApp, &QApplication::focusChanged, this, &WinSearchOptions::slotFocusChanged);
    connect(tbClose, &QToolButton::clicked, this, &WinSearchOptions::slotCloseClicked);
    leRadius->setMaxLength(2);
    leRadius->setValidator(new QIntValidator(1, 50, leRadius));
}

// Cut before the base class destructor runs: deleting the widgets can move the focus, and the slot
// would then be called on a half destroyed object.
WinSearchOptions::~WinSearchOptions() { disconnect(qApp, nullptr, this, nullptr); }

void WinSearchOptions::fillFilter(SearchParameters& parameters) {
    const CoordManager* cm = CoordManager::instance();
    // Stays 0, without an area, when neither of the two buttons below is checked.
    parameters.mode = 0;
    if (rbIn2D->isChecked()) {
        parameters.mode = 2;
        // The 2D view's corners, converted to geographic coordinates.
        const BBox2D view = get2DViewRect();
        parameters.area = BBox2D(cm->convert2DToGeo(view.min.x, view.min.y, true),
                                 cm->convert2DToGeo(view.max.x, view.max.y, true));
    } else if (rbArround3D->isChecked()) {
        parameters.mode = 3;
        parameters.text = leRadius->text();
        const P2D ground = get3DCameraGroundPoint();
        const P2D geo = cm->convert3DToGeo(ground.x, ground.y);
        // The camera's ground point goes from 3D over geographic to 2D coordinates, because the
        // radius is added there. A slider value of 5 gives r = 5000 and so a square of 10000 by
        // 10000 around the point, not a circle.
        const P2D centre = cm->convertGeoTo2D(geo.x, geo.y, true);
        const float r = float(slRadius->value()) * 1000.0f;
        parameters.area = BBox2D(cm->convert2DToGeo(centre.x - r, centre.y - r, true),
                                 cm->convert2DToGeo(centre.x + r, centre.y + r, true));
    }
}

// Slider and line edit set each other. The comparison here, and the slider's silence on an
// unchanged value, end the round.
void WinSearchOptions::slotRadiusChanged(int value) {
    const QString text = QString::asprintf("%i", value);
    if (leRadius->text() != text) leRadius->setText(text);
}

void WinSearchOptions::slotRadiusChanged(const QString& text) {
    int digits = 0;
    while (digits < text.size() && text[digits].isDigit()) ++digits;
    // Takes the leading digits; without one the value is 0, which the slider limits to its range.
    // With "07" a slider standing elsewhere moves to 7, and its signal then rewrites the text as
    // "7".
    slRadius->setValue(text.left(digits).toInt());
}

void WinSearchOptions::slotFocusChanged(QWidget*, QWidget* now) {
    if (focusLeft(this, now)) slotCloseClicked();
}

void WinSearchOptions::slotCloseClicked() {
    if (WinSearchV2* panel = panelOf(this)) {
        // Both buttons can show this popup, and the panel hides it only when both are off.
        panel->tbSearchOptions->setChecked(false);
        panel->tbSearchOptions_2->setChecked(false);
    } else {
        hide();
    }
}

// --- POI categories ------------------------------------------------------------------

WinExtSearchWidget::WinExtSearchWidget(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    connect(qApp, &QApplication::focusChanged, this, &WinExtSearchWidget::slotFocusChanged);
    connect(tbClose, &QToolButton::clicked, this, &WinExtSearchWidget::slotCloseClicked);
    searchpanel::fillCategoryTree(twPOI, true, tr("POI"));
}

WinExtSearchWidget::~WinExtSearchWidget() { disconnect(qApp, nullptr, this, nullptr); }

void WinExtSearchWidget::fillFilter(SearchParameters& parameters) {
    forEachPoiType(twPOI, [&](TreeWidgetItemVectorElement* item) {
        if (item->checkState(0) == Qt::Checked) parameters.subtypes.push_back(item->id);
    });
}

// Types missing in the list are unchecked, so the former choice is replaced, not extended.
void WinExtSearchWidget::setFilter(const QString& list) {
    const std::vector<int> ids = searchpanel::parseIdList(list);
    const std::set<int> wanted(ids.begin(), ids.end());
    forEachPoiType(twPOI, [&](TreeWidgetItemVectorElement* item) {
        item->setCheckState(0, wanted.count(item->id) ? Qt::Checked : Qt::Unchecked);
    });
}

void WinExtSearchWidget::slotFocusChanged(QWidget*, QWidget* now) {
    if (focusLeft(this, now)) slotCloseClicked();
}

void WinExtSearchWidget::slotCloseClicked() {
    if (WinSearchV2* panel = panelOf(this))
        panel->tbExtSearch->setChecked(false);
    else
        hide();
}
