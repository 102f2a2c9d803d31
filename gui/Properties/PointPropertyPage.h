#pragma once
// The base of the point pages (picture point, text point, marker,
// annotation): the page operations the object manager calls (logged in
// calls()), the three signals, and the slots of the tab "Allgemeines" that
// every point page has alike (name, link, lock, position typed or picked,
// clipboard, copy). A page builds its form, hands its controls to
// connectGeneral and fills its tabs; the shared edits live in PointPageEdits.

#include "LCGeoObj/LCGUID.h"
#include "LCGeoObj/POI.h"
#include "geometry/core/Points.h"
#include "gui/ObjectManager/ObjectPanels.h"
#include "gui/Properties/PointPageEdits.h"

#include <QWidget>

#include <vector>

class QPushButton;
class QTabWidget;

class PointPropertyPage : public QWidget, public ObjectPropertyPage {
    Q_OBJECT
public:
    // A null object, or one that is no point, is ignored.
    void setObject(LCGeoObject* object) override;
    void clearObject() override {
        record(QStringLiteral("clearObject"));
        edits_.forget();
    }
    LCGeoObject* object() const override;
    void resetPickButton() override;
    void updateCoordinates() override { edits_.showPosition(); }
    bool isPicking() const { return edits_.isPicking(); }

signals:
    void sigObjectChanged(LCGUID id);
    void sigUpdate();
    void sigResetPickMode();

public slots:
    // Enabled while visible, the page also does what activateWidget does.
    void setEnabled(bool enabled);
    void slotFillCurrentTab(int index);
    void slotLinkPushButton() { edits_.pickLink(); }
    void slotLinkChanged() { edits_.changeLink(); }
    void slotObjectNameChanged();
    void slotCoordinatesChanged();
    void slotChoosePosition(bool on);
    void slotProcess3DPickPoint(P3D point);
    void slotProcess2DPickPoint(P2D point);
    void slotCopy();
    virtual void slotOpenLink() { edits_.openLink(); }
    void slotLockButtonToggled(bool on);
    virtual void slotReturnPressed() { slotCoordinatesChanged(); }
    void slotCopyToClipboard() { edits_.copyToClipboard(); }

protected:
    PointPropertyPage(QWidget* parent, Qt::WindowFlags f);
    // Connects the general controls of the built form to the slots above
    // and to the main window's picks; copy may be null.
    void connectGeneral(QTabWidget* tabs, const PointPageEdits::Controls& controls, QPushButton* openLink,
                        QPushButton* copy);
    // The tab "Darstellung" (the filling flag is set); index 0 fills the
    // general tab first, other tabs fill nothing.
    virtual void fillAppearanceTab(const POI& point) = 0;
    // The general tab; the look controls follow the lock.
    void fillGeneralTab(const POI& point) { edits_.fillGeneral(point, lockedLook_); }
    // The look controls enabled unless the point is locked.
    void followLock(const POI& point) { PointPageEdits::setEnabled(lockedLook_, !point.isLocked()); }
    // "Kopie von %1" in the page's translation context.
    virtual QString copyName(const QString& name) const = 0;
    // One change of a look control, announced when it changed the point.
    void look(PointPageEdits::Look what, int value = 0) { announce(edits_.changeLook(what, value)); }
    // sigUpdate after an edit that changed the point.
    void announce(const POI* changed) {
        if (changed) emit sigUpdate();
    }

    PointPageEdits edits_{this};
    // The look controls a locked point disables.
    std::vector<QWidget*> lockedLook_;
    // A rename also redraws (the sign shows the name).
    bool renameRedraws_ = false;

private:
    QTabWidget* tabs_ = nullptr;
    QPushButton* pickButton_ = nullptr;
};
