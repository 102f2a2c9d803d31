/*
 * Carries values between a set of selected paths and one set of widgets. On the way out,
 * setObjects() filters the selection and setPaths() stores it in edits_, compares its members with
 * the first one and fills the widgets. On the way back, a slot turns away a mixed or undefined
 * widget, asks edits_.change(), and only then converts the value and writes it to the paths. Look
 * values are read from the 3D drawable but written to both.
 */
#include "gui/Properties/WinPathListProperties.h"

#include "LCGeoObj/Path.h"
#include "gui/ObjectManager/WinLockButton.h"
#include "gui/Properties/ValueWidgets.h"
#include "gui/Widgets/SmallWidgets.h"

#include <cmath>

namespace {

// Drawable selectors of the path setters.
constexpr int k3D = 1;
constexpr int kBoth = 2;

enum Attribute { kLock = 1, kAlpha, kLineColor, kWidth, kPointColor, kMarkingColor };

}  // namespace

WinPathListProperties::WinPathListProperties(QWidget* parent, Qt::WindowFlags f)
    : QWidget(parent, f), edits_(this, tr("%1 in Linienliste geändert.")) {
    setupUi(this);
    connect(lockButton, &QPushButton::clicked, this, &WinPathListProperties::slotButtonLocked);
    connect(transparencySpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &WinPathListProperties::slotSpinAlpha);
    connect(pathColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinPathListProperties::slotColorBack);
    connect(spinWidth, qOverload<int>(&QSpinBox::valueChanged), this, &WinPathListProperties::slotSpinWidth);
    connect(waypointColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinPathListProperties::slotColorPoints);
    connect(markingColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinPathListProperties::slotColorMarker);
}

float WinPathListProperties::normalisedWidth(const Path& path) {
    const float f = static_cast<float>(path.pathWidthFactor());
    return path.pathDrawType() == Path::kLine ? (f - 0.2f) / 2.3f : (f - 0.5f) * 0.5f;
}

std::vector<Path*> WinPathListProperties::paths() const {
    std::vector<Path*> out;
    for (LCGeoObject* o : edits_.objects())
        if (o->geoObjectType() == 1) out.push_back(static_cast<Path*>(o));
    return out;
}

void WinPathListProperties::setObjects(const std::vector<LCGeoObject*>& objects) {
    record(QStringLiteral("setObjects(%1)").arg(objects.size()));
    std::vector<Path*> list;
    // Null entries and other kinds of object are dropped here; the test for type 1 is what makes
    // the downcast to Path valid.
    for (LCGeoObject* o : objects)
        if (o && o->geoObjectType() == 1) list.push_back(static_cast<Path*>(o));
    setPaths(list);
}

void WinPathListProperties::setPaths(const std::vector<Path*>& list) {
    edits_.setObjects(std::vector<LCGeoObject*>(list.begin(), list.end()));
    // Read back from edits_ rather than taken from the argument, so the page shows the set that
    // later edits will reach. With no path left, the widgets keep their contents.
    const std::vector<Path*> shown = paths();
    if (shown.empty()) return;
    const Path& first = *shown.front();
    bool ok = false;
    const bool locked = first.isLocked();
    const float alpha = first.alpha(k3D, &ok);
    const RGBAColor line = first.pathColor(k3D, &ok), point = first.pointColor(k3D, &ok),
                    marking = first.markingColor(k3D, &ok);
    const float width = normalisedWidth(first);
    bool mixedLock = false, mixedAlpha = false, mixedLine = false, mixedPoint = false, mixedMarking = false,
         mixedWidth = false;
    for (const Path* p : shown) {
        mixedLock |= p->isLocked() != locked;
        mixedAlpha |= p->alpha(k3D, &ok) != alpha;
        mixedLine |= !ListPageEdits::sameColor(p->pathColor(k3D, &ok), line);
        mixedPoint |= !ListPageEdits::sameColor(p->pointColor(k3D, &ok), point);
        mixedMarking |= !ListPageEdits::sameColor(p->markingColor(k3D, &ok), marking);
        // A tolerance is needed because two kinds reach the same width through different float
        // arithmetic; 0.001 is 0.23 of a step in the spin box.
        mixedWidth |= std::fabs(normalisedWidth(*p) - width) > 0.001f;
    }
    // The calls below can make the widgets emit the signals the slots listen to; the flag marks
    // that time as filling, not as edits by the user.
    edits_.filling = true;
    ListPageEdits::showLock(lockButton, mixedLock, locked);
    ListPageEdits::showValue(transparencySpinBox, mixedAlpha, 100.0 - alpha * 100.0);
    ListPageEdits::showColor(pathColorPickFrame, mixedLine, line);
    ListPageEdits::showValue(spinWidth, mixedWidth, width * 230.0 + 20.0);
    ListPageEdits::showColor(waypointColorPickFrame, mixedPoint, point);
    ListPageEdits::showColor(markingColorPickFrame, mixedMarking, marking);
    edits_.filling = false;
}

// sigUpdate goes out once after the last path, not once per path.
template <typename Apply>
void WinPathListProperties::applyToAll(Apply apply) {
    for (Path* p : paths()) apply(*p);
    emit sigUpdate();
}

void WinPathListProperties::slotButtonLocked(bool on) {
    if (lockButton->isMixed() || !edits_.change(kLock, tr("Geschützt-Status"))) return;
    edits_.setLocked(on);
}

void WinPathListProperties::slotSpinAlpha(int value) {
    if (transparencySpinBox->isMixed() || !edits_.change(kAlpha, tr("Transparenz"))) return;
    // Transparency in percent runs against alpha: 75 gives 0.25, which setPaths() shows as 75
    // again.
    const float alpha = static_cast<float>(100 - value) / 100.0f;
    applyToAll([alpha](Path& p) { p.setAlpha(kBoth, alpha); });
}

void WinPathListProperties::slotColorBack() {
    if (pathColorPickFrame->isUndefined() || !edits_.change(kLineColor, tr("Hintergrundfarbe"))) return;
    const RGBAColor c = ListPageEdits::frameColor(pathColorPickFrame);
    applyToAll([&c](Path& p) { p.setPathColor(kBoth, c); });
}

void WinPathListProperties::slotSpinWidth(int value) {
    if (spinWidth->isMixed() ||
        !edits_.change(kWidth, tr("Breite", "Linienbreite, nicht geographische Breite")))
        return;
    // One normalised width, scaled for each path's kind: 135 gives t = 0.5, hence a factor of 1.35
    // for a line and 1.5 for the others.
    const float t = static_cast<float>(value - 20) / 230.0f;
    applyToAll([t](Path& p) {
        p.setPathWidthFactor(p.pathDrawType() == Path::kLine ? t * 2.3f + 0.2f : t * 2.0f + 0.5f);
    });
}

void WinPathListProperties::slotColorPoints() {
    if (waypointColorPickFrame->isUndefined() || !edits_.change(kPointColor, tr("Punktfarbe"))) return;
    const RGBAColor c = ListPageEdits::frameColor(waypointColorPickFrame);
    applyToAll([&c](Path& p) { p.setPointColor(kBoth, c); });
}

void WinPathListProperties::slotColorMarker() {
    if (markingColorPickFrame->isUndefined() || !edits_.change(kMarkingColor, tr("Markierungsfarbe"))) return;
    const RGBAColor c = ListPageEdits::frameColor(markingColorPickFrame);
    applyToAll([&c](Path& p) { p.setMarkingColor(kBoth, c); });
}
