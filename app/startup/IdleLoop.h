#pragma once
// The GUI thread's periodic work: one tick keeps the 3D view flying while a
// mouse button is held, redraws the views while data load or after geo
// objects changed (and 15 more times afterwards), keeps the 3D camera above
// the terrain, starts the height look-up under the 2D cursor, refreshes the
// 2D status line and visible area, steps a flight along a line and refreshes
// the object and route lists.
//
//   IdleLoop* idle = new IdleLoop(ports, baseFolder, heightRecord);
//   if (!idle->isUsable()) exit(1);     // no 3D display or no height model
//   IdleLoop::timer().start(0);

#include "app/startup/StartupPorts.h"

#include <QObject>
#include <QString>
#include <QTimer>

class IdleLoop : public QObject {
    Q_OBJECT

public:
    // Ticks the 3D view is redrawn after its terrain stopped loading, so that
    // data which arrives late is still picked up.
    static constexpr int kExtraRedraws = 15;
    // The same for the 2D view, whose loaders (map tiles, features, geo
    // objects) each say while they are still busy: one more frame after
    // they are done takes what arrived meanwhile. More would keep redrawing
    // a map at rest, and a GPS fix a second moving the map would keep it
    // drawing all the time.
    static constexpr int kExtraRedraws2D = 1;
    static constexpr int kIdleIntervalMs = 50;

    // Loads the height model and connects the idle timer. Without a 3D
    // display, or when the height model cannot be read ("Kann ProfilDaten
    // nicht laden." first), the object stays unusable and the caller ends
    // the process with code 1.
    IdleLoop(IdlePorts& ports, const QString& baseFolder, HeightUnderCursor* record);

    bool isUsable() const { return usable_; }

    // The process-wide idle timer (no parent, never stopped).
    static QTimer& timer();
    // While set, every tick returns at once (long modal work sets it).
    static inline bool paused = false;
    // Ticks of redraw still due after the last change.
    static inline int countdown3D = kExtraRedraws;
    static inline int countdown2D = kExtraRedraws2D;
    // The GUI thread's pause at the end of each tick (tests set 0).
    static inline int sleepMs = 20;

    // The height look-up the tick starts in its own thread.
    static void lookUpHeight(HeightUnderCursor* record, IdlePorts* ports);

public slots:
    void slotIdleAction();

private:
    IdlePorts& ports_;
    HeightUnderCursor* record_;
    bool usable_ = false;
};
