#pragma once
// What the tool windows, panels and views may ask of the program's main
// window, and all they may ask: the areas include this header, never the main
// window's own. The main window implements it and hands itself out through
// current() from early in its construction until its destruction; before and
// after, and in tests that build a panel or a view alone, current() is null,
// and every caller checks for that.
//
// One call per need. Calls that show another area's window or run a ribbon
// command keep that area out of the caller's includes: the main window owns
// the windows and wires them. GUI thread only.

#include "geometry/core/Points.h"

#include <QMetaObject>
#include <QString>

#include <functional>
#include <vector>

class Camera;
class DrawableObject;
class LCGeoObject;
class Path;
class QObject;
class QWidget;
class Win2D;
class WinObject;

class MainWindowAccess {
public:
    // The main window while it exists, else null.
    static MainWindowAccess* current();
    // Set by the main window when it is made and cleared (to null) when it
    // goes; clearing with another window than the current one does nothing.
    static void setCurrent(MainWindowAccess* window);
    static void clearCurrent(MainWindowAccess* window);

    // The window as a widget: the parent of tool windows made elsewhere, the
    // source of the program icon, the receiver of keys the views pass on, and
    // the context that ends connections made to it.
    virtual QWidget* mainWidget() = 0;

    // --- The views ---
    // The 2D map window (null before it is made).
    virtual Win2D* view2D() const = 0;
    virtual bool is2DActive() const = 0;
    virtual bool is3DActive() const = 0;
    // Brings the 2D or the 3D view up (the ribbon's view switch).
    virtual void show2DView() = 0;
    virtual void show3DView() = 0;
    virtual void setFullscreen2D(bool on) = 0;
    // Redraws a view now, or once the event loop is idle.
    virtual void redraw2D() = 0;
    virtual void redraw3D() = 0;
    virtual void idleRedraw2D() = 0;
    virtual void idleRedraw3D() = 0;
    // Connects `signal` (in SIGNAL() form) of `sender` to redrawing the 2D
    // and then the 3D view.
    virtual void redrawViewsOn(QObject* sender, const char* signal) = 0;
    // Connects (once) or disconnects `signal` of `sender` to redrawing the 2D
    // view.
    virtual void redraw2DOn(QObject* sender, const char* signal, bool on) = 0;
    // Shows the box between the two map corners in both views.
    virtual void focusOn(P2D min, P2D max) = 0;
    // A 2D map position as a point of the 3D scene with its terrain height.
    virtual P3D convertGKtoGL(P2D p) = 0;
    // Tells the main window that the 3D camera was moved from outside.
    virtual void cameraMoved(const Camera& camera) = 0;
    // Point picking (clicks in a view report positions) and object
    // selection (clicks report the drawables hit) on or off.
    virtual void activatePicking(bool on) = 0;
    virtual void activateSelection(bool on) = 0;
    // The 3D view's camera and light windows and the settings dialog.
    virtual void showCameraWindow(bool on) = 0;
    virtual void showLightWindow(bool on) = 0;
    virtual void openOptions() = 0;
    // The search panels' marker at a geographic position.
    virtual void showSearchMarker(double lon, double lat, bool visible) = 0;
    virtual void setSearchMarkerVisible(bool on) = 0;

    // --- What the views report, for as long as `receiver` lives ---
    virtual QMetaObject::Connection onPointPicked2D(QObject* receiver, std::function<void(P2D)> slot) = 0;
    virtual QMetaObject::Connection onPointPicked3D(QObject* receiver, std::function<void(P3D)> slot) = 0;
    virtual QMetaObject::Connection onSelectedDrawables2D(
        QObject* receiver, std::function<void(std::vector<DrawableObject*>)> slot) = 0;
    // After the settings dialog's changes were applied.
    virtual QMetaObject::Connection onOptionsApplied(QObject* receiver, std::function<void()> slot) = 0;
    // When a search panel changed what the routing rows show.
    virtual void onRoutingItemsOutdated(QObject* receiver, const std::function<void()>& slot) = 0;

    // --- The project and the object manager ---
    // The object manager's window (null before it is made).
    virtual WinObject* objectManager() const = 0;
    // Opens a project file (asks for one when `file` is empty).
    virtual bool loadProject(const QString& file) = 0;
    // The project commands of the ribbon: open, add, save, save as.
    virtual void commandOpenProject() = 0;
    virtual void commandAddProject() = 0;
    virtual void commandSaveProject() = 0;
    virtual void commandSaveProjectAs() = 0;
    // The ribbon's "delete" command on the selected objects.
    virtual void commandDeleteSelection() = 0;
    // Shows the property panel of the selected object (or hides it).
    virtual void showObjectProperties(bool on) = 0;
    // The object manager adds the object with an undo step (nothing without
    // an object manager).
    virtual void addObjectUndoable(LCGeoObject* object) = 0;
    // The object manager starts a new routed line, or a new path of a draw
    // type, and ends its creation modes (each nothing without it).
    virtual void startRoutedLine() = 0;
    virtual void createObjectPath(int drawType) = 0;
    virtual void endObjectCreation() = 0;
    // The object manager's buttons back to their idle state, and its list's
    // multiple selection on or off.
    virtual void resetObjectButtons() = 0;
    virtual void setObjectListMultiSelection(bool on) = 0;
    // The tool box: whether it shows the routing page; turned to the objects.
    virtual bool isRoutingPageShown() const = 0;
    virtual void showObjectsPage() = 0;

    // --- Other areas' windows ---
    // The routing panel: whether there is one, shown (the ribbon's routing
    // command), its tab on the ribbon, routing finished (its "end" button), and the ribbon's
    // switches set from a routed line's options.
    virtual bool hasRoutingPanel() const = 0;
    virtual void showRouting() = 0;
    virtual void showRoutingTab() = 0;
    virtual void finishRouting() = 0;
    virtual void updateRoutingButtonsFrom(const Path* routedLine) = 0;
    // The search panel's route actions enabled for a route of that many
    // points (start always, end from one, intermediate from two).
    virtual void enableSearchRouteActions(int pointCount) = 0;
    // The ribbon's height-profile command.
    virtual void commandShowProfile() = 0;
    // The line editor was closed.
    virtual void pathEditorClosed() = 0;
    // The flight along a line: stopped, or started and stopped.
    virtual void stopPathFlight() = 0;
    virtual void flyAlongPath(bool on) = 0;
    // The GPS assistant with a device model chosen, shown.
    virtual void openGpsAssistant(const QString& model) = 0;

protected:
    MainWindowAccess() = default;
    MainWindowAccess(const MainWindowAccess&) = delete;
    MainWindowAccess& operator=(const MainWindowAccess&) = delete;
    virtual ~MainWindowAccess() = default;
};
