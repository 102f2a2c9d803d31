#pragma once
// The property page of a marker (a small map symbol: rectangle, plus sign,
// circle or triangle): name, link, lock and position on "Allgemeines"; shape,
// transparency, fill colour, border, 2D size and the default look for new
// markers on "Darstellung". Lives on page 3 of the property panel; the page
// keeps the marker's id and looks it up at each use. Showing a marker writes
// nothing back; each edit is one undo step, except the two lists, which
// follow the highlighted entry without one.

#include "gui/Properties/PointPropertyPage.h"

#include "ui_GUI_MarkerProperties.h"

class WinMarkerProperties : public PointPropertyPage, public Ui::GUI_MarkerProperties {
    Q_OBJECT
public:
    explicit WinMarkerProperties(QWidget* parent = nullptr, Qt::WindowFlags f = {});

    // A marker just made: "Darstellung" with the shape list focused.
    void activateWidget() override { focusNameEdit(); }
    void focusNameEdit();

protected slots:
    void slotTransparencyChanged(int value) { look(PointPageEdits::Look::Transparency, value); }
    void slotBorderTypeChanged(int index) { look(PointPageEdits::Look::BorderType, index); }
    void slotMarkerPointSize2DChanged(int value) { look(PointPageEdits::Look::Size2D, value); }
    void slotMarkerTypeChanged(int index);
    void slotBorderColorChanged() { look(PointPageEdits::Look::BorderColor); }
    void slotFrameColorChanged() { look(PointPageEdits::Look::FrameColor); }
    void slotDefine();

private:
    QString copyName(const QString& name) const override { return tr("Kopie von %1").arg(name); }
    void fillAppearanceTab(const POI& marker) override;
};
