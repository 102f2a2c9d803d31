#pragma once
// The property page of a line: name, link, lock, look (line, point and
// marking colour, transparency, width), the GPX route flag, the point count
// and lengths, points added by clicks in the 2D map, deleting marked points,
// a text point at the selected point, and the line tools (point editor,
// simplification, filter, splitting, heights, rasterising, geotagging).
//
// The page keeps the line's id, never its pointer, and looks the line up at
// each use, so an undo that rebuilds the objects leaves nothing dangling.
// While it fills its controls (the filling flag) their change slots write
// nothing back, so showing a line neither changes it nor pushes a step. The
// object manager's calls of the page operations are logged (calls()).

#include "LCGeoObj/LCGUID.h"
#include "geometry/core/Points.h"
#include "gui/ObjectManager/ObjectPanels.h"
#include "gui/Properties/LinePageTools.h"
#include "gui/Properties/PathPageEdits.h"

#include "ui_GUI_PathProperties.h"

#include <QWidget>

class Path;
class WinPathPointEdit;

class WinPathProperties : public QWidget, public ObjectPropertyPage, public Ui::GUI_PathProperties {
    Q_OBJECT
public:
    explicit WinPathProperties(QWidget* parent = nullptr, Qt::WindowFlags f = {});
    ~WinPathProperties() override;

    // A line is remembered and shown; null (or anything else) forgets it.
    void setObject(LCGeoObject* object) override;
    void clearObject() override;
    LCGeoObject* object() const override;
    Path* line() const;
    void deactivateEditing() override;
    void clearNewObjectFlag() override {
        record(QStringLiteral("clearNewObjectFlag"));
        tools_.pickTarget = false;
    }
    void resetAddModes() override;
    void hidePointEditor() override;
    void refreshPointEditor() override;
    void activateCreation(bool on) override {
        record(QStringLiteral("activateCreation(%1)").arg(on));
        activatePathCreation(on);
    }
    bool isPickTarget() const { return tools_.pickTarget; }
    WinPathPointEdit* pointEditor() const { return tools_.pointEditor(); }

signals:
    void sigObjectChanged(LCGUID id);
    void sigUpdate();
    void sigResetPickMode();
    void sigNumWaypointsChanged();

public slots:
    void slotFillCurrentTab(int index);
    void activatePathCreation(bool on);
    void slotShowHeightProfil();
    void slotDeleteSelectedWaypoint() override;
    void slotLabelSelectedWaypoint() override;
    void slotTextAtPoint();
    void slotTextAtPoint(bool);
    void slotEditPoints(bool on) override;
    void slotCreateBridge();
    void slotDeleteBridge();
    void slotCicloHacImport();
    void slotGeotagging();
    void slotLinkPushButton();
    void slotObjectNameChanged();
    void slotLinkChanged();
    void slotMarkingColorChanged();
    void slotPathColorChanged();
    void slotPointColorChanged();
    void slotPathTransparencyChanged(int value);
    void slotProcess2DPickPoint(P2D point);
    void slotPathWidthChanged(int value);
    void slotOpenLink();
    void slotLockButtonToggled(bool on);
    void slotDefine();
    void slotSimplify();
    void slotFilter();
    void slotDelHeight();
    void slotRaster();
    void slotPathLogicUpdate();
    void slotSplit();
    void slotPathPointEditClosed() {}
    void slotPathPointChanged(int index);
    void slotGPXRouteClicked(int state);

protected:
    // Only the shown page's "Ctrl+Ins" is live: two enabled application-wide
    // actions with one shortcut would be ambiguous and neither would run.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fillTabs(int index);
    void fillGeneralTab();
    void fillAppearanceTab();
    void updateLengthDisplay();
    void updatePointCount();

    PathPageEdits edits_{this};
    LinePageTools tools_{this, edits_};
};

// The length display: below 1000 m in metres with three decimals, else in
// kilometres with one; the number in the current locale.
struct LengthText {
    QString value;
    QString unit;
};
LengthText lengthText(double metres);
