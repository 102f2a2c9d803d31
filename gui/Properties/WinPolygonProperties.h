#pragma once
// The property page of an area: name, link, lock, the enclosed area and the
// perimeter, the look (area, point and marking colour, transparency, point
// size) and corners added by clicks in the 2D map next to the selected
// corner. Like the line page it keeps the area's id and looks the area up at
// each use; while it fills its controls their change slots write nothing
// back.

#include "LCGeoObj/LCGUID.h"
#include "geometry/core/Points.h"
#include "gui/ObjectManager/ObjectPanels.h"
#include "gui/Properties/PathPageEdits.h"

#include "ui_GUI_PolygonProperties.h"

#include <QWidget>

class Path;

class WinPolygonProperties : public QWidget, public ObjectPropertyPage, public Ui::GUI_PolygonProperties {
    Q_OBJECT
public:
    explicit WinPolygonProperties(QWidget* parent = nullptr, Qt::WindowFlags f = {});

    // A null object is ignored.
    void setObject(LCGeoObject* object) override;
    void clearObject() override;
    LCGeoObject* object() const override;
    Path* area() const;
    // Switches picking off and leaves the line editor's insert modes.
    void deactivateEditing() override;
    void clearNewObjectFlag() override {
        record(QStringLiteral("clearNewObjectFlag"));
        pickTarget_ = false;
    }
    void activateCreation(bool on) override {
        record(QStringLiteral("activateCreation(%1)").arg(on));
        activatePolyCreation(on);
    }
    bool isPickTarget() const { return pickTarget_; }

signals:
    void sigObjectChanged(LCGUID id);
    void sigUpdate();
    void sigResetPickMode();

public slots:
    void slotFillCurrentTab(int index);
    void activatePolyCreation(bool on);
    // Removes the marked corners as one step.
    void slotDeleteSelectedWaypoint() override;
    void slotLabelSelectedWaypoint() override { record(QStringLiteral("slotLabelSelectedWaypoint")); }

protected slots:
    void slotLinkPushButton();
    void slotObjectNameChanged();
    void slotLinkChanged();
    void slotPolyTransparencyChanged(int value);
    void slotInsertBeforeSelected() {}
    void slotInsertAfterSelected() {}
    void slotMarkingColorChanged();
    void slotPolyColorChanged();
    void slotPointColorChanged();
    void slotPolyWidthChanged(int value);
    void slotProcess2DPickPoint(P2D point);
    void slotOpenLink();
    void slotLockButtonToggled(bool on);
    void slotDefine();
    void slotPathLogicUpdate();

private:
    void fillTabs(int index);
    void fillGeneralTab();
    void fillAppearanceTab();
    void updateValues();

    void refill();

    PathPageEdits edits_{this};
    bool pickTarget_ = false;
};

// The measured values as shown: the area in km² with three decimals below 1,
// else one; the perimeter like a line's length (m or km).
struct MeasureText {
    QString value;
    QString unit;
};
MeasureText areaText(double squareKilometres);
