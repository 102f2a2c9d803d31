/*
 * Edits the look of several points at once. setObjects keeps only the points, finds out which
 * kinds are present, enables the controls that suit them all and shows either the common value or
 * a mixed state. Each slot first asks edits_.change whether the edit may go ahead, then writes to
 * the points, mostly through applyToAll, which emits one sigUpdate. The height and size boxes use
 * curved scales, so the formulas in setObjects and its helpers must stay the exact inverses of
 * those in the slots.
 */
#include "gui/Properties/WinPOIListProperties.h"

#include "LCGeoObj/POI.h"
#include "gui/ObjectManager/WinLockButton.h"
#include "gui/Properties/ValueWidgets.h"
#include "gui/Widgets/SmallWidgets.h"

#include <algorithm>
#include <cmath>

namespace {

// Drawable selectors of the point setters.
constexpr int k2D = 0;
constexpr int k3D = 1;
constexpr int kBoth = 2;

// Identifies the attribute being edited; each slot passes its own value to edits_.change.
enum Attribute {
    kLock = 1,
    kAlpha,
    kBackColor,
    kBorderType,
    kBorderColor,
    kMarkerType,
    kArrowType,
    kArrowColor,
    kHeight,
    kSize2D,
    kSize3D
};
// The numbers are compared directly with drawType2D and drawType3D, index has[] in setObjects, and
// are used there as a range from kPicture to kMarker, so neither order nor values can change
// freely.
enum Kind { kPicture = 0, kText, kMarker, kAnnotation };

// The height above ground in percent of the sign's height.
double heightValue(const POI& p) {
    bool ok = false;
    // The lower bound keeps the division below from hitting zero when a sign has no height.
    const double h = std::max(p.signHeight(k3D, &ok), 0.0001);
    return 100.0 * p.distance(k3D, &ok) / h;
}

// The 2D size; annotations on their logarithmic scale.
double size2D(const POI& p) {
    bool ok = false;
    const double s = p.scaleFactor(k2D, &ok);
    // Undoes the logarithm of slotSpin2D: a box value of 5000 means s = 50 and is stored as 50 *
    // ln 2, about 34.66, which this turns back into 50.
    return WinPOIListProperties::pointKind(p) == kAnnotation ? (std::exp(s / 50.0) - 1.0) * 50.0 : s;
}

// The 3D size over the range of the point's 3D kind, 0 to 1.
double size3D(const POI& p) {
    bool ok = false;
    const double s = p.scaleFactor(k3D, &ok);
    switch (p.drawType3D()) {
        case kPicture:
            // Maps picture factors 1 to 50 onto 0 to 1; texts below run from 0.01 to 100.
            // slotSpin3D applies the reverse.
            return (s - 1.0) / 49.0;
        case kText:
            return (s - 0.01) / 99.99;
        default:
            return s;
    }
}

// Compares each point with the first one exactly. An empty list gives false without touching
// front().
template <typename Value>
bool differs(const std::vector<POI*>& points, Value value) {
    for (const POI* p : points)
        if (value(*p) != value(*points.front())) return true;
    return false;
}

// As differs, but with a tolerance, because sizes that went through exp, log or a division may
// differ in the last digits though they were set alike.
template <typename Value>
bool differsBeyond(const std::vector<POI*>& points, Value value, double tolerance) {
    for (const POI* p : points)
        if (std::fabs(value(*p) - value(*points.front())) > tolerance) return true;
    return false;
}

template <typename Color>
bool colorsDiffer(const std::vector<POI*>& points, Color color) {
    for (const POI* p : points)
        if (!ListPageEdits::sameColor(color(*p), color(*points.front()))) return true;
    return false;
}

void enable(std::initializer_list<QWidget*> widgets, bool on) {
    for (QWidget* w : widgets) w->setEnabled(on);
}

}  // namespace

// The combo boxes use activated, which only a user's choice emits. The spin boxes use
// valueChanged, which also fires when setObjects writes a value, hence the filling flag there.
WinPOIListProperties::WinPOIListProperties(QWidget* parent, Qt::WindowFlags f)
    : QWidget(parent, f), edits_(this, tr("%1 in Punktliste geändert.")) {
    setupUi(this);
    connect(lockButton, &QPushButton::clicked, this, &WinPOIListProperties::slotButtonLocked);
    connect(transparencySpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &WinPOIListProperties::slotSpinAlpha);
    connect(backColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinPOIListProperties::slotColorBack);
    connect(borderTypeComboBox, qOverload<int>(&QComboBox::activated), this,
            &WinPOIListProperties::slotComboBorder);
    connect(borderColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinPOIListProperties::slotColorBorder);
    connect(markerTypeComboBox, qOverload<int>(&QComboBox::activated), this,
            &WinPOIListProperties::slotComboMarker);
    connect(arrowTypeComboBox, qOverload<int>(&QComboBox::activated), this,
            &WinPOIListProperties::slotComboArrow);
    connect(arrowColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinPOIListProperties::slotColorArrow);
    connect(spinBoxHeight, qOverload<int>(&QSpinBox::valueChanged), this,
            &WinPOIListProperties::slotSpinHeight);
    connect(spinBox2D, qOverload<int>(&QSpinBox::valueChanged), this, &WinPOIListProperties::slotSpin2D);
    connect(spinBox3D, qOverload<int>(&QSpinBox::valueChanged), this, &WinPOIListProperties::slotSpin3D);
}

// Picture and text are recognised by either drawing, marker and annotation by the 2D one alone.
// Picture is tested first: a point with a text in 2D and a picture in 3D counts as a picture.
// Other combinations give -1.
int WinPOIListProperties::pointKind(const POI& p) {
    const int t2 = p.drawType2D(), t3 = p.drawType3D();
    if (t2 == kPicture || t3 == kPicture) return kPicture;
    if (t2 == kText || t3 == kText) return kText;
    if (t2 == kMarker) return kMarker;
    if (t2 == kAnnotation) return kAnnotation;
    return -1;
}

std::vector<POI*> WinPOIListProperties::points() const {
    std::vector<POI*> out;
    for (LCGeoObject* o : edits_.objects())
        if (o->geoObjectType() == 0) out.push_back(static_cast<POI*>(o));
    return out;
}

void WinPOIListProperties::setObjects(const std::vector<LCGeoObject*>& objects) {
    record(QStringLiteral("setObjects(%1)").arg(objects.size()));
    std::vector<LCGeoObject*> list;
    for (LCGeoObject* o : objects)
        if (o && o->geoObjectType() == 0) list.push_back(o);
    edits_.setObjects(list);
    const std::vector<POI*> shown = points();
    // The empty list has already been stored, so later edits find no points; the controls keep
    // their last contents.
    if (shown.empty()) return;
    bool has[4] = {false, false, false, false};
    for (const POI* p : shown)
        if (const int k = pointKind(*p); k >= 0) has[k] = true;
    // More than one of these can be true; the conditions below combine them to decide what is
    // enabled.
    const bool P = has[kPicture], T = has[kText], M = has[kMarker], A = has[kAnnotation];
    const POI& first = *shown.front();
    bool ok = false;
    // Set while the controls are written, so their change signals can be told from the user's
    // edits; it must be cleared again at the end.
    edits_.filling = true;

    // Opacity becomes transparency in percent: an alpha of 0.25 shows 75.
    ListPageEdits::showValue(transparencySpinBox,
                             differs(shown,
                                     [](const POI& p) {
                                         bool ok;
                                         return p.backAlpha(k2D, &ok);
                                     }),
                             100.0 - first.backAlpha(k2D, &ok) * 100.0);
    ListPageEdits::showLock(lockButton, differs(shown, [](const POI& p) { return p.isLocked(); }),
                            first.isLocked());

    // One picture among the points is enough to disable the background colour and show it as
    // undefined.
    enable({backcolorLabel, backColorPickFrame}, !P);
    ListPageEdits::showColor(backColorPickFrame,
                             P || colorsDiffer(shown,
                                               [](const POI& p) {
                                                   bool ok;
                                                   return p.frameColor(k2D, &ok);
                                               }),
                             first.frameColor(k2D, &ok));

    // The shape applies to markers alone, so any other kind in the selection disables the list.
    const bool markersOnly = M && !P && !T && !A;
    enable({txtMarker, markerTypeLabel, markerTypeComboBox}, markersOnly);
    ListPageEdits::showEntry(markerTypeComboBox,
                             !markersOnly || differs(shown,
                                                     [](const POI& p) {
                                                         bool ok;
                                                         return p.markerType(&ok);
                                                     }),
                             first.markerType(&ok));

    // Any border counts as a border: the picture and text pages write 2,
    // the marker page 1.
    auto bordered = [](const POI& p) {
        bool ok;
        return p.borderType(k2D, &ok) != 0 ? 1 : 0;
    };
    enable({txtRand, borderTypeLabel, borderTypeComboBox, lBorderColor, borderColorPickFrame}, !A);
    ListPageEdits::showEntry(borderTypeComboBox, A || differs(shown, bordered), bordered(first));
    ListPageEdits::showColor(borderColorPickFrame,
                             A || colorsDiffer(shown,
                                               [](const POI& p) {
                                                   bool ok;
                                                   return p.borderColor(k2D, &ok);
                                               }),
                             first.borderColor(k2D, &ok));

    // Arrow, height and 3D size need at least one picture or text and neither markers nor
    // annotations.
    const bool signs = (P || T) && !(M || A);
    enable({txtPfeil, arrowTypeLabel, arrowTypeComboBox, arrowColorLabel, arrowColorPickFrame,
            arrowLengthLabel, spinBoxHeight, labelHeight},
           signs);
    ListPageEdits::showEntry(arrowTypeComboBox,
                             !signs || differs(shown,
                                               [](const POI& p) {
                                                   bool ok;
                                                   return p.arrowType(&ok);
                                               }),
                             first.arrowType(&ok));
    ListPageEdits::showColor(arrowColorPickFrame,
                             !signs || colorsDiffer(shown,
                                                    [](const POI& p) {
                                                        bool ok;
                                                        return p.arrowColor(&ok);
                                                    }),
                             first.arrowColor(&ok));
    // Inverse of the square in slotSpinHeight: a height of 500 percent gives sqrt(500 / 2000) *
    // 2000 = 1000 in the box. The max keeps a negative distance out of the root.
    ListPageEdits::showValue(spinBoxHeight, !signs || differs(shown, heightValue),
                             std::sqrt(std::max(heightValue(first), 0.0) / 2000.0) * 2000.0);

    // Kinds are not mixed in one 2D size edit, as annotations use another range and a logarithmic
    // scale.
    const bool oneKind = (int(P) + int(T) + int(M) + int(A)) == 1;
    enable({size2DTextLabel, spinBox2D, label2D}, oneKind);
    // The first point decides the range. It is set before the value, because a spin box clamps
    // values to its current range. For another draw type the previous range stays.
    const int kind2D = first.drawType2D();
    if (kind2D >= kPicture && kind2D <= kMarker) {
        ListPageEdits::setRange(spinBox2D, 10, 200);
        label2D->setText(QStringLiteral("(10-200)"));
    } else if (kind2D == kAnnotation) {
        ListPageEdits::setRange(spinBox2D, 1, 5000);
        label2D->setText(QStringLiteral("(1-5000)"));
    }
    ListPageEdits::showValue(spinBox2D, differsBeyond(shown, size2D, 0.0001), size2D(first) * 100.0);

    enable({size3DTextLabel, spinBox3D, label3D}, signs);
    // The fourth root undoes the fourth power in slotSpin3D, so 0.0625 shows as 500.
    ListPageEdits::showValue(spinBox3D, !signs || differsBeyond(shown, size3D, 0.0001),
                             std::pow(std::max(size3D(first), 0.0), 0.25) * 1000.0);
    edits_.filling = false;
}

void WinPOIListProperties::pushUndoSnapshot(const QString& name) { edits_.pushStep(name); }

// Runs the change on each point before the single sigUpdate, so listeners see the whole list
// changed. The call is finished on return, which lets callers capture locals by reference.
template <typename Apply>
void WinPOIListProperties::applyToAll(Apply apply) {
    for (POI* p : points()) apply(*p);
    emit sigUpdate();
}

void WinPOIListProperties::slotButtonLocked(bool on) {
    // A box still in its mixed state holds no value to apply. A refusal by edits_.change returns
    // before the points are touched; the other slots follow the same pattern.
    if (lockButton->isMixed() || !edits_.change(kLock, tr("Gesperrt-Zustand"))) return;
    edits_.setLocked(on);
}

void WinPOIListProperties::slotSpinAlpha(int value) {
    if (transparencySpinBox->isMixed() || !edits_.change(kAlpha, tr("Transparenz"))) return;
    const float alpha = static_cast<float>(100 - value) / 100.0f;
    // Written to both drawings, although setObjects shows the 2D value.
    applyToAll([alpha](POI& p) { p.setBackAlpha(kBoth, alpha); });
}

void WinPOIListProperties::slotColorBack() {
    if (backColorPickFrame->isUndefined() || !edits_.change(kBackColor, tr("Hintergrundfarbe"))) return;
    const RGBAColor c = ListPageEdits::frameColor(backColorPickFrame);
    applyToAll([&c](POI& p) { p.setFrameColor(kBoth, c); });
}

void WinPOIListProperties::slotComboBorder(int) {
    // The signal's index is not used, since in a mixed box it counts the blank entry; entryOf
    // supplies the entry, and a negative one ends the slot.
    const int entry = ListPageEdits::entryOf(borderTypeComboBox);
    if (entry < 0 || !edits_.change(kBorderType, tr("Randtyp"))) return;
    // The border number is chosen for each point: with a border switched on, markers get 1 and
    // other kinds 2 in the same edit.
    applyToAll([entry](POI& p) { p.setBorderType(kBoth, entry == 0 ? 0 : pointKind(p) == kMarker ? 1 : 2); });
}

void WinPOIListProperties::slotColorBorder() {
    if (borderColorPickFrame->isUndefined() || !edits_.change(kBorderColor, tr("Randfarbe"))) return;
    const RGBAColor c = ListPageEdits::frameColor(borderColorPickFrame);
    applyToAll([&c](POI& p) { p.setBorderColor(kBoth, c); });
}

void WinPOIListProperties::slotComboMarker(int) {
    const int entry = ListPageEdits::entryOf(markerTypeComboBox);
    if (entry < 0 || !edits_.change(kMarkerType, tr("Markertyp"))) return;
    applyToAll([entry](POI& p) { p.setMarkerType(entry); });
}

void WinPOIListProperties::slotComboArrow(int) {
    const int entry = ListPageEdits::entryOf(arrowTypeComboBox);
    if (entry < 0 || !edits_.change(kArrowType, tr("Pfeiltyp"))) return;
    applyToAll([entry](POI& p) { p.setArrowType(entry); });
}

void WinPOIListProperties::slotColorArrow() {
    if (arrowColorPickFrame->isUndefined() || !edits_.change(kArrowColor, tr("Pfeilfarbe"))) return;
    const RGBAColor c = ListPageEdits::frameColor(arrowColorPickFrame);
    applyToAll([&c](POI& p) { p.setArrowColor(c); });
}

void WinPOIListProperties::slotSpinHeight(int value) {
    if (spinBoxHeight->isMixed() || !edits_.change(kHeight, tr("Höhe über Grund"))) return;
    // The square gives fine steps near the ground: 100 means 5 percent, 1000 means 500 percent.
    const float c = static_cast<float>(value) * static_cast<float>(value) / 2000.0f;
    applyToAll([c](POI& p) {
        bool ok = false;
        // The percentage applies to each point's own sign height, so one box value gives different
        // distances: at 500 percent, a sign of height 2 gets 10 and one of height 3 gets 15.
        p.setDistance(k3D, p.signHeight(k3D, &ok) * c / 100.0);
    });
}

void WinPOIListProperties::slotSpin2D(int value) {
    if (spinBox2D->isMixed() || !edits_.change(kSize2D, tr("2D Größe"))) return;
    const float s = static_cast<float>(value) / 100.0f;
    applyToAll([s](POI& p) {
        // Annotations store the logarithm that size2D undoes; other kinds store the plain factor,
        // so 200 becomes 2.0.
        p.setScaleFactor(k2D, pointKind(p) == kAnnotation ? 50.0 * std::log(s / 50.0 + 1.0) : s);
    });
}

void WinPOIListProperties::slotSpin3D(int value) {
    if (spinBox3D->isMixed() || !edits_.change(kSize3D, tr("3D Größe"))) return;
    // The fourth power spreads small sizes over much of the box: 500 gives u = 0.0625, which is a
    // factor of 4.0625 for a picture and about 6.26 for a text.
    const float u = std::pow(static_cast<float>(value) / 1000.0f, 4.0f);
    applyToAll([u](POI& p) {
        // The 3D draw type picks the range, not pointKind, because the two can differ for one
        // point and size3D reads the value back by the same type.
        const int kind = p.drawType3D();
        p.setScaleFactor(k3D, kind == kPicture ? 49.0f * u + 1.0f : kind == kText ? 99.99f * u + 0.01f : u);
    });
}
