#pragma once
// The property page of a routed line: name, link, lock, point count, length
// and number of routing points, the look (line, point and marking colour,
// transparency, width) with its defaults for new routed lines, points added
// by clicks in the 2D map, and the same line tools as the line page. Route
// points themselves are added through the routing panel
// (activatePathCreation).
//
// Like the line page it keeps the line's id and looks the line up at each
// use; while it fills its controls their change slots write nothing back.
// Switching tabs refills nothing.

#include "LCGeoObj/LCGUID.h"
#include "geometry/core/Points.h"
#include "gui/ObjectManager/ObjectPanels.h"
#include "gui/Properties/LinePageTools.h"
#include "gui/Properties/PathPageEdits.h"

#include "ui_GUI_RoutingPathProperties.h"

#include <QPointer>
#include <QWidget>

class Path;
class RoutingPanel;
class WinPathPointEdit;

class WinRoutingPathProperties : public QWidget,
                                 public ObjectPropertyPage,
                                 public Ui::GUI_RoutingPathProperties {
    Q_OBJECT
public:
    explicit WinRoutingPathProperties(QWidget* parent = nullptr, Qt::WindowFlags f = {});

    // A path is remembered and shown; null (or anything else) forgets it.
    void setObject(LCGeoObject* object) override;
    void clearObject() override;
    LCGeoObject* object() const override;
    Path* line() const;
    // The four add modes off, one by one, then the main window's picking.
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
    // The routing panel that takes route points (the object manager's).
    void setRoutingPanel(RoutingPanel* panel) { routing_ = panel; }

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

protected:
    // Only the shown page's "Ctrl+Ins" is live (see the line page).
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fillTabs(int index);
    void fillGeneralTab();
    void updateLengthDisplay();
    void updatePointCount();
    void emitUpdate();

    PathPageEdits edits_{this};
    LinePageTools tools_{this, edits_};
    QPointer<RoutingPanel> routing_;
};
