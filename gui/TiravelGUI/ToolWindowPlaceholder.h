#pragma once
// Stand-ins for the tool windows and views whose subsystems are not part of
// the program yet. Each offers the operations and signals the main window
// uses of the real window, so the main window is wired once; the real window
// replaces its stand-in when its subsystem arrives.

#include "LCGeoObj/LCGeoObject.h"
#include "LCGeoObj/Path.h"
#include "UtilsLib/XML_File.h"
#include "geometry/core/Points.h"
#include "gui/EnhDialog.h"

#include <QDomDocument>
#include <QString>

class QAction;

class ToolWindowPlaceholder : public EnhWidget {
    Q_OBJECT
public:
    ToolWindowPlaceholder(const QString& role, QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    QString role() const { return role_; }
    // A checkable action of the window by name, made on first use (the
    // object manager's point-digitising and creation modes).
    QAction* modeAction(const QString& name);

    // A settings section ("GPS", "SEARCH", "PDA", "PATHS") is kept as read
    // and written back unchanged.
    bool readSettings(XML_File section);
    void writeSettings(XML_File section) const;
    bool loadSettings(XML_File section) { return readSettings(section); }
    void saveSettings(XML_File section) const { writeSettings(section); }

signals:
    void sigClose(bool);
    void sigShow(bool);
    void sigClosed();
    void closed();
    void signalUpdateTexture();
    void sigPathActive(bool);
    void sigNumWaypointsChanged();
    void sigApplyOptions();

public slots:
    void slotSwitchProduct() {}
    void slotPreSwitchProduct() {}
    void slotPathActive(bool) {}
    void slotPoiPositionChanged() {}
    void slotPathListChanged() {}
    void slotPathDeleted(Path*) {}
    void slotElevationChanged() {}
    void slotResetSubWindowPicking() {}
    void slotClickedEndRouting() {}
    void importFile(const QString&) {}

private:
    QString role_;
    QDomDocument kept_;
};

// The 2D or the 3D window: its mode and line actions, its picking signals.
class ViewWindowPlaceholder : public QWidget {
    Q_OBJECT
public:
    ViewWindowPlaceholder(bool is3D, QWidget* parent = nullptr);

    // 2D mouse-mode actions, line actions and the full-screen action.
    QAction *AZoom, *AZoomOut, *APan, *ADistance, *AArea, *ASelect;
    QAction *actionAddPointAfterCurrentPos, *actionAddPointBeforeCurrentPos, *actionAddPointAtBegin,
        *actionAddPointAtEnd;
    QAction* actionFullscreen;
    // 3D: the sun-position toggle.
    QAction* ALight;

    void setMouseMode(int mode) { mouseMode_ = mode; }
    int mouseMode() const { return mouseMode_; }
    void setPicking(bool on) { picking_ = on; }
    void setSelection(bool on) { selection_ = on; }
    // Whether the window reports its own visibility changes.
    void setReportVisibility(bool on) { reportVisibility_ = on; }
    bool reportsVisibility() const { return reportVisibility_; }

signals:
    void sig2DPointPicked(P2D);
    void sigGetSelectedDrawables2D(P2D, int);
    void sig3DPointPicked(P2D);
    void sigGetSelectedDrawable3D(P2D);
    void sigPoiPositionChanged();
    void sigActButtonPressed();
    void sigElevationChanged();
    void sigSwitchGlobalProduct(bool);

public slots:
    void slotPathActive(bool) {}
    void slotSwitchProduct() {}
    void slotPreSwitchProduct() {}
    void slotUpdate() { update(); }
    void slotObjectDeleted(LCGeoObject*) {}

private:
    int mouseMode_ = -1;
    bool picking_ = false;
    bool selection_ = false;
    bool reportVisibility_ = true;
};
