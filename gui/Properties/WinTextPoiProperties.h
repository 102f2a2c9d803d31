#pragma once
// The property page of a text point (a sign showing one line of text on the
// map and in 3D): name, link, lock and position on "Allgemeines"; text,
// colours, transparency, border, arrow, 2D and 3D size and the default look
// for new text points on "Darstellung". Lives on page 2 of the property
// panel; the page keeps the point's id and looks it up at each use. Showing
// a point writes nothing back; each edit is one undo step (a run of typing
// included), except the two lists, which follow the highlighted entry
// without one.

#include "gui/Properties/PointPropertyPage.h"

#include "ui_GUI_TextPoiProperties.h"

class WinTextPoiProperties : public PointPropertyPage, public Ui::GUI_TextPoiProperties {
    Q_OBJECT
public:
    explicit WinTextPoiProperties(QWidget* parent = nullptr, Qt::WindowFlags f = {});

public slots:
    // A point just made: "Darstellung" with the text field focused.
    void activateWidget() override;

protected slots:
    void slotTextChanged() { announce(edits_.finishText()); }
    void slotTextChanged(const QString& text) { announce(edits_.changeText(text)); }
    void slotTextColorChanged() { look(PointPageEdits::Look::TextColor); }
    void slotBackColorChanged() { look(PointPageEdits::Look::FrameColor); }
    void slotBorderColorChanged() { look(PointPageEdits::Look::BorderColor); }
    void slotTransparencyChanged(int value) { look(PointPageEdits::Look::Transparency, value); }
    void slotBorderTypeChanged(int index) { look(PointPageEdits::Look::BorderType, index); }
    void slotArrowColorChanged() { look(PointPageEdits::Look::ArrowColor); }
    void slotArrowTypeChanged(int index) { look(PointPageEdits::Look::ArrowType, index); }
    void slotArrowLengthChanged(int value) { look(PointPageEdits::Look::ArrowHeight, value); }
    void slotTextPointSize2DChanged(int value) { look(PointPageEdits::Look::Size2D, value); }
    void slotTextPointSize3DChanged(int value) { look(PointPageEdits::Look::Size3D, value); }
    void slotDefine();

private:
    void fillAppearanceTab(const POI& point) override;
    QString copyName(const QString& name) const override { return tr("Kopie von %1").arg(name); }
};
