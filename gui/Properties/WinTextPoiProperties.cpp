/*
 * Connects the form of a text sign to the shared point editing in edits_ and the base page. The
 * constructor hands over the controls first and then connects their signals; the slots just name
 * the changed aspect and pass on the value. Filling reads text, text colour and background from
 * the point's 3D values, while slotDefine() stores mainly its 2D look as the default.
 */
#include "gui/Properties/WinTextPoiProperties.h"

#include "LCGeoObj/POI.h"
#include "app/ConfigManager.h"

namespace {
constexpr int k2D = PointPageEdits::k2D;
constexpr int k3D = PointPageEdits::k3D;
}  // namespace

WinTextPoiProperties::WinTextPoiProperties(QWidget* parent, Qt::WindowFlags f)
    : PointPropertyPage(parent, f) {
    setupUi(this);
    PointPageEdits::LookControls look = PointPageEdits::signLook(
        transparencySpinBox, borderTypeComboBox, borderColorPickFrame, arrowTypeComboBox, arrowColorPickFrame,
        sliderArrowLength, textPointSize2DSlider, textPointSize3DSlider);
    // signLook() is given only the controls listed in its call. The background, text colour and
    // text field are added by hand, before setLookControls() receives the set.
    look.frameColor = backColorPickFrame;
    look.textColor = textColorPickFrame;
    look.text = textLineEdit;
    edits_.setLookControls(look);
    lockedLook_ = {textLineEdit,       textColorPickFrame,   transparencySpinBox, backColorPickFrame,
                   borderTypeComboBox, borderColorPickFrame, arrowTypeComboBox,   arrowColorPickFrame,
                   sliderArrowLength,  arrowLengthLabel,     size2DTextLabel,     textPointSize2DSlider,
                   textLabel2,         textPointSize3DSlider};
    // A rename redraws both views as well.
    renameRedraws_ = true;
    connect(textColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinTextPoiProperties::slotTextColorChanged);
    connect(backColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinTextPoiProperties::slotBackColorChanged);
    connect(borderColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinTextPoiProperties::slotBorderColorChanged);
    connect(arrowColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinTextPoiProperties::slotArrowColorChanged);
    connectGeneral(
        textPOITab,
        {nameLineEdit, linkLineEdit, linkPushButton, lockButton, coordWidget, choosePositionButton},
        pushButton4, button_Copy);
    // The lists follow the entry the user highlights in the open list.
    connect(arrowTypeComboBox, qOverload<int>(&QComboBox::highlighted), this,
            &WinTextPoiProperties::slotArrowTypeChanged);
    connect(borderTypeComboBox, qOverload<int>(&QComboBox::highlighted), this,
            &WinTextPoiProperties::slotBorderTypeChanged);
    connect(transparencySpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &WinTextPoiProperties::slotTransparencyChanged);
    // Two signals serve one field: textChanged reports each changed character through
    // changeText(), and editingFinished closes the run through finishText(). The slots are
    // overloads of one name, hence the qOverload.
    connect(textLineEdit, &QLineEdit::editingFinished, this,
            qOverload<>(&WinTextPoiProperties::slotTextChanged));
    connect(textLineEdit, &QLineEdit::textChanged, this,
            qOverload<const QString&>(&WinTextPoiProperties::slotTextChanged));
    connect(textPointSize2DSlider, &WinSliderEx::valueChanged, this,
            &WinTextPoiProperties::slotTextPointSize2DChanged);
    connect(textPointSize3DSlider, &WinSliderEx::valueChanged, this,
            &WinTextPoiProperties::slotTextPointSize3DChanged);
    connect(sliderArrowLength, &WinSliderEx::valueChanged, this,
            &WinTextPoiProperties::slotArrowLengthChanged);
    connect(bDefStandard, &QPushButton::clicked, this, &WinTextPoiProperties::slotDefine);
}

void WinTextPoiProperties::activateWidget() {
    // The tab comes to the front first, so that the text field is visible when it gets the focus.
    textPOITab->setCurrentIndex(1);
    textLineEdit->setFocus();
}

void WinTextPoiProperties::fillAppearanceTab(const POI& point) {
    followLock(point);
    bool ok = false;
    const QString text = point.text(k3D, &ok);
    // When the point has no text to give, the field is left untouched instead of being emptied.
    if (ok) textLineEdit->setText(text);
    PointPageEdits::showColor(textColorPickFrame, point.textColor(k3D, &ok), ok);
    PointPageEdits::showColor(backColorPickFrame, point.frameColor(k3D, &ok), ok);
    edits_.fillSignLook(point);
}

void WinTextPoiProperties::slotDefine() {
    POI* point = edits_.point();
    if (!point) return;
    ConfigManager* config = ConfigManager::instance();
    bool ok = false;
    // The arrow's type and colour are asked for without a view. Border, transparency and colours
    // are taken from 2D; only the 3D size and the distance come from the 3D values.
    config->setTextPoiArrow(point->arrowType(&ok));
    config->setTextPoiBorder(point->borderType(k2D, &ok));
    config->setTextPoiSize3D(point->scaleFactor(k3D, &ok));
    // The 2D sign's own scale: twice the point's factor.
    config->setTextPoiSize2D(2.0 * point->scaleFactor(k2D, &ok));
    config->setTextPoiDistance(point->distance(k3D, &ok));
    config->setTextPoiAlpha(point->backAlpha(k2D, &ok));
    config->setTextPoiBorderColor(ConfigValues::toQColor(point->borderColor(k2D, &ok)));
    config->setTextPoiArrowColor(ConfigValues::toQColor(point->arrowColor(&ok)));
    config->setTextPoiBackColor(ConfigValues::toQColor(point->frameColor(k2D, &ok)));
    config->setTextPoiTextColor(ConfigValues::toQColor(point->textColor(k2D, &ok)));
    // Runs last, once all defaults above have been set, and is not reached without a point.
    PointPageEdits::saveSettings();
}
