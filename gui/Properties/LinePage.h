#pragma once
// The line page and the routed-line page are twins: this is what they share.
// The page keeps the line's id, never its pointer, and looks the line up at
// each use, so an undo that rebuilds the objects leaves nothing dangling.
// While it fills its controls (the filling flag) their change slots write
// nothing back and nothing is announced, so showing a line neither changes
// it nor pushes a step. Each page gives its form's controls (setUpPage) and
// what differs: how the edit modes end, what creation starts, its length
// display and what a lock refills. The object manager's calls of the page
// operations are logged (calls()).

#include "LCGeoObj/LCGUID.h"
#include "geometry/core/Points.h"
#include "gui/ObjectManager/ObjectPanels.h"
#include "gui/Properties/LinePageTools.h"
#include "gui/Properties/PathPageEdits.h"

#include <QWidget>

class Path;
class QAction;
class QLabel;
class QPushButton;
class QTabWidget;
class WinPathPointEdit;

class LinePage : public QWidget, public ObjectPropertyPage {
    Q_OBJECT
public:
    // routed: the routed-line page's defaults and tool rules.
    LinePage(QWidget* parent, Qt::WindowFlags f, bool routed);

    // A line is remembered and shown; null (or anything else) forgets it.
    void setObject(LCGeoObject* object) override;
    void clearObject() override;
    LCGeoObject* object() const override;
    Path* line() const;
    // Logged; the page's way of ending the edit modes.
    void deactivateEditing() override;
    void clearNewObjectFlag() override;
    void resetAddModes() override;
    void hidePointEditor() override;
    void refreshPointEditor() override;
    void activateCreation(bool on) override;
    bool isPickTarget() const { return tools_.pickTarget; }
    WinPathPointEdit* pointEditor() const { return tools_.pointEditor(); }

signals:
    void sigObjectChanged(LCGUID id);
    void sigUpdate();
    void sigResetPickMode();
    void sigNumWaypointsChanged();

public slots:
    void slotFillCurrentTab(int index);
    virtual void activatePathCreation(bool on) = 0;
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
    // The form's controls both pages have.
    struct Form {
        PathPageEdits::Controls edits;
        QTabWidget* tabs = nullptr;
        QAction* textAtPoint = nullptr;
        QPushButton* openLink = nullptr;
        QPushButton* define = nullptr;
        QLabel* pointCount = nullptr;
        QLabel* length = nullptr;
        QLabel* lengthUnit = nullptr;
    };
    // The controls of a form that names them as both forms do.
    template <class Ui>
    static Form formOf(Ui& ui) {
        return {{ui.nameLineEdit, ui.linkLineEdit, ui.linkPushButton, ui.lockButton, ui.pathColorPickFrame,
                 ui.waypointColorPickFrame, ui.markingColorPickFrame, ui.transparencySpinBox,
                 ui.sliderPathWidth, 0.2},
                ui.pathTab,
                ui.actionPOIonLine,
                ui.pushButton12,
                ui.bDefStandard,
                ui.countWaypointValue,
                ui.pathLengthValue,
                ui.pathLengthUnit};
    }
    // After setupUi: the controls wired to the slots.
    void setUpPage(const Form& form);

    // How the page ends the line editor's add modes (and picking).
    virtual void endEditModes() = 0;
    // Both tabs (and what else the page shows) with the filling flag set.
    virtual void fillTabs(int index);
    // What the lock refills at once.
    virtual void refillAfterLock();
    virtual void updateLengthDisplay();
    void fillGeneralTab();
    void updatePointCount();
    void emitUpdate();

    // Only the shown page's "Ctrl+Ins" is live: two enabled application-wide
    // actions with one shortcut would be ambiguous and neither would run.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    PathPageEdits edits_{this};
    LinePageTools tools_{this, edits_};
    Form form_;
    const bool routed_;
};

// The length display: below 1000 m in metres with three decimals, else in
// kilometres with one; the number in the current locale.
struct LengthText {
    QString value;
    QString unit;
};
LengthText lengthText(double metres);
