/*
 * Shows and edits the look of one marker, using the 2D values of the point. The constructor hands
 * the look controls to the shared edits, and most slots only name the attribute that changed. The
 * shape is written here directly, and slotDefine copies the shown marker's look into the settings
 * as the default.
 */
#include "gui/Properties/WinMarkerProperties.h"

#include "LCGeoObj/POI.h"
#include "app/ConfigManager.h"

namespace {
constexpr int k2D = PointPageEdits::k2D;
}  // namespace

WinMarkerProperties::WinMarkerProperties(QWidget* parent, Qt::WindowFlags f) : PointPropertyPage(parent, f) {
    setupUi(this);
    // "Rand" is border type 1 on a marker.
    edits_.setLookControls({.frameColor = frameColorPickFrame,
                            .transparency = transparencySpinBox,
                            .borderType = borderTypeComboBox,
                            .borderColor = borderColorPickFrame,
                            .size2D = markerPointSize2DSlider,
                            .borderOn = 1});
    // followLock disables these for a locked marker; a new look control has to be added here to
    // follow the lock.
    lockedLook_ = {markerTypeComboBox, transparencySpinBox,  frameColorPickFrame,
                   borderTypeComboBox, borderColorPickFrame, markerPointSize2DSlider};
    // The braces fill PointPageEdits::Controls by position, so their order must match the order of
    // its fields.
    connectGeneral(
        markerPOITab,
        {nameLineEdit, linkLineEdit, linkPushButton, lockButton, coordWidget, choosePositionButton},
        pushButton4, button_Copy);
    connect(borderColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinMarkerProperties::slotBorderColorChanged);
    connect(frameColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinMarkerProperties::slotFrameColorChanged);
    // The lists follow the entry the user highlights in the open list.
    connect(borderTypeComboBox, qOverload<int>(&QComboBox::highlighted), this,
            &WinMarkerProperties::slotBorderTypeChanged);
    connect(markerTypeComboBox, qOverload<int>(&QComboBox::highlighted), this,
            &WinMarkerProperties::slotMarkerTypeChanged);
    connect(transparencySpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &WinMarkerProperties::slotTransparencyChanged);
    connect(markerPointSize2DSlider, &WinSliderEx::valueChanged, this,
            &WinMarkerProperties::slotMarkerPointSize2DChanged);
    connect(bDefStandard, &QPushButton::clicked, this, &WinMarkerProperties::slotDefine);
}

// Opens the appearance tab, index 1, and focuses the shape list, not the name field.
void WinMarkerProperties::focusNameEdit() {
    markerPOITab->setCurrentIndex(1);
    markerTypeComboBox->setFocus();
}

void WinMarkerProperties::fillAppearanceTab(const POI& marker) {
    bool ok = false;
    const int type = marker.markerType(&ok);
    // A type outside 1 to 3 is shown as entry 0; a failed read leaves the list as it was.
    if (ok) markerTypeComboBox->setCurrentIndex(type >= 1 && type <= 3 ? type : 0);
    // showColor takes ok by reference, so it sees the getter's result whichever argument is
    // evaluated first.
    PointPageEdits::showColor(frameColorPickFrame, marker.frameColor(k2D, &ok), ok);
    const double alpha = marker.backAlpha(k2D, &ok);
    transparencySpinBox->setValue(PointPageEdits::transparencyOf(alpha, ok));
    const int border = marker.borderType(k2D, &ok);
    if (ok) borderTypeComboBox->setCurrentIndex(border == 0 ? 0 : 1);
    PointPageEdits::showColor(borderColorPickFrame, marker.borderColor(k2D, &ok), ok);
    const double size = marker.scaleFactor(k2D, &ok);
    markerPointSize2DSlider->setValue(PointPageEdits::percentOf(size, ok));
    // Needed here as well as in the general tab, since filling tab 1 alone does not run
    // fillGeneralTab.
    followLock(marker);
}

void WinMarkerProperties::slotMarkerTypeChanged(int index) {
    POI* marker = edits_.point();
    // Stops a list change during filling from being written back to the marker.
    if (!marker || edits_.isFilling()) return;
    // Follows the highlighted entry: no undo step.
    marker->setMarkerType(index >= 1 && index <= 3 ? index : 0);
    emit sigUpdate();
}

void WinMarkerProperties::slotDefine() {
    POI* marker = edits_.point();
    if (!marker) return;
    ConfigManager* config = ConfigManager::instance();
    bool ok = false;
    config->setMarkerBorderColor(ConfigValues::toQColor(marker->borderColor(k2D, &ok)));
    config->setMarkerBackColor(ConfigValues::toQColor(marker->frameColor(k2D, &ok)));
    // The 2D sign's own scale: twice the point's factor.
    config->setMarkerSize(2.0 * marker->scaleFactor(k2D, &ok));
    config->setMarkerAlpha(marker->backAlpha(k2D, &ok));
    config->setMarkerType(marker->markerType(&ok));
    config->setMarkerBorder(marker->borderType(k2D, &ok));
    // Comes last, so the file is written with all the values set above.
    PointPageEdits::saveSettings();
}
