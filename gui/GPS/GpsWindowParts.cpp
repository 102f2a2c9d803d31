/*
 * Moves data between a device model, the live receiver, the project's objects and the controls of
 * a GPS form. The functions keep no state of their own: model, receiver and controls come in as
 * arguments, while the project, the 2D view and the coordinate conversion are reached through
 * their instance() calls. Device reads run as lambdas inside GpsTransfers::deviceCall; each lambda
 * stores its result in a local of the caller and returns whether the read worked. The imports
 * touch the project only after that call returned true, lock the new objects and then announce the
 * changed list.
 */
#include "gui/GPS/GpsWindowParts.h"

#include "GPSModels/GPSModels.h"
#include "GPSModels/NMEAGPS.h"
#include "LCGeoObj/Commands.h"
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathPoint.h"
#include "UtilsLib/QtUndoStack.h"
#include "app/Prompt.h"
#include "coords/CoordManager.h"
#include "gui/GPS/GpsTransfers.h"
#include "gui/Widgets/GuiHelpers.h"
#include "gui/Views/Viewer2D.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>

#include <algorithm>

namespace gpswin {

namespace {

GeoObjectManager* gom() { return GeoObjectManager::instance(); }

}  // namespace

// Ports count from 1 and combo rows from 0, so port 3 selects row 2.
void showModelSettings(const GPSModels& model, const ConnectionControls& c) {
    c.port->setCurrentIndex(model.port - 1);
    int baudRow = 0;
    // Rows are compared as numbers, not as text; toInt gives 0 for an entry that is no number.
    for (int row = 0; row < c.baud->count(); ++row)
        if (c.baud->itemText(row).toInt() == model.baud) baudRow = row;
    c.baud->setCurrentIndex(baudRow);
    if (model.connectionType == 0)
        c.automatic->setChecked(true);
    else if (model.connectionType == 1)
        c.usb->setChecked(true);
    else if (model.connectionType == 2)
        c.serial->setChecked(true);
}

void enableConnection(GPSModels& model, const ConnectionControls& c) {
    c.automatic->setEnabled(model.canSearchPorts());
    c.usb->setEnabled(model.supportsUSBConnection());
    c.serial->setEnabled(model.supportsSerialConnection());
    // The frame pointer may be null, for a form without one; the other controls are used unchecked
    // and must exist.
    if (c.serialFields) c.serialFields->setEnabled(model.supportsSerialConnection());
}

void showLimit(QLineEdit* field, int value) { field->setText(QLocale().toString(value)); }

// Reads with the same default locale that showLimit writes with, so a grouped number is
// understood: under a German locale "10.000" becomes 10000. Empty text, letters and "0" all fail
// the test, leave the target alone and have the field rewritten.
void takeLimit(QLineEdit* field, int& target) {
    bool ok = false;
    const int value = QLocale().toInt(field->text(), &ok);
    if (ok && value >= 1)
        target = value;
    else
        showLimit(field, target);
}

void applyReceiverPort(NMEAGPS& receiver, const GPSModels& model) {
    if (receiver.isTracking()) {
        receiver.setTracking(false);
        receiver.setPort(model.port, model.baud, 8, 0, 0);
        receiver.setTracking(true);
    } else {
        // A receiver that is not tracking only takes the new values; it is not started here.
        receiver.setPort(model.port, model.baud, 8, 0, 0);
    }
}

// The rows of the interval combo must stand in the order of this table. Its 12 entries cover rows
// 0 to 11: row 0 gives 250, row 11 gives 60000, and row 12 or the -1 of a combo without a choice
// falls back to 1000.
int pollInterval(int row) {
    static const int intervals[] = {250, 333, 500, 1000, 2000, 3000, 5000, 10000, 15000, 20000, 30000, 60000};
    const int count = static_cast<int>(sizeof intervals / sizeof intervals[0]);
    return row >= 0 && row < count ? intervals[row] : 1000;
}

// The list row of an entry is also its index on the device, which importOne later hands to the
// model. So each index gets exactly one entry, named or not.
void refreshList(GpsTransfers& device, GPSModels& model, Kind kind, QComboBox* list, QLabel* count,
                 const char* context) {
    const bool tracks = kind == Kind::Tracks;
    // Stays -1 if the call never assigns it, so below 0 means failure and 0 is a valid count of an
    // empty device.
    int n = -1;
    device.deviceCall(model, [&] { return (n = tracks ? model.trackCount() : model.routeCount()) >= 0; });
    // Cleared before the failure check, so names from an earlier read do not remain after a failed
    // one.
    list->clear();
    if (n < 0) {
        count->setText(QStringLiteral("0"));
        return;
    }
    count->setText(QLocale().toString(n));
    const bool named = tracks ? model.canNameTracks() : model.canNameRoutes();
    const QString unnamed = tracks ? QCoreApplication::translate(context, "* Track %1 *")
                                   : QCoreApplication::translate(context, "* Route %1 *");
    for (int i = 0; i < n; ++i) {
        QString entry = named ? (tracks ? model.trackName(i) : model.routeName(i)) : QString();
        // Placeholders count from 1 although the index starts at 0: index 0 shows as "* Track 1
        // *".
        if (entry.isEmpty()) entry = unnamed.arg(i + 1);
        list->addItem(entry);
    }
}

void refreshWaypointCount(GpsTransfers& device, GPSModels& model, QLabel* count) {
    int n = -1;
    // The same convention as in refreshList: 0 waypoints is a success, only a negative count is a
    // failure.
    device.deviceCall(model, [&] { return (n = model.waypointCount()) >= 0; });
    count->setText(n < 0 ? QStringLiteral("0") : QLocale().toString(n));
}

namespace {

// A device that held nothing: said so, and the import ends there.
bool nothingFound(QWidget* parent, const char* context, const char* text) {
    Prompt::warning(parent, QCoreApplication::translate(context, "Fehler"),
                    QCoreApplication::translate(context, text));
    // The fixed false lets an import return this call directly.
    return false;
}

}  // namespace

bool importAllTracks(GpsTransfers& device, GPSModels& model, QWidget* parent, const char* context) {
    // Each track becomes its line as the device hands it over (and is freed
    // then); the lines join the project only when the whole read is done,
    // so a cancel or a failure leaves the project as it was.
    std::vector<std::unique_ptr<Path>> lines;
    const GPSTrackSink take = [&](GPSTrack& track, const std::function<bool(qint64, qint64)>& step) {
        // A track without points is skipped and the read goes on. If all are like that, `lines`
        // stays empty and the user gets the warning below.
        if (track.points.empty()) return true;
        const qint64 n = qint64(track.points.size());
        // A constructor cannot return a result, so the progress callback leaves the answer of
        // `step` here. After a stop the partly built line is freed by its unique_ptr and false
        // goes back to the model.
        bool going = true;
        auto line = std::make_unique<Path>(track, [&](qsizetype done) { return going = step(done, n); });
        if (!going) return false;
        line->setLocked(true);
        lines.push_back(std::move(line));
        return true;
    };
    if (!device.deviceCall(model, [&] { return model.loadAllTracks(take); })) return false;
    if (lines.empty()) return nothingFound(parent, context, "Es wurden keine Tracks auf dem Gerät gefunden.");
    // release() ends the vector's ownership, so the lines survive the end of this function.
    for (std::unique_ptr<Path>& line : lines) gom()->addObject(line.release());
    gom()->sendSigObjectListChanged();
    return true;
}

bool importAllRoutes(GpsTransfers& device, GPSModels& model, QWidget* parent, const char* context,
                     const std::function<void(Path*, const GPSRoute&)>& each) {
    std::unique_ptr<std::vector<GPSRoute>> routes;
    // The comma expression first takes over the returned pointer, then yields the success test; a
    // null pointer counts as failure.
    if (!device.deviceCall(model, [&] { return (routes.reset(model.loadAllRoutes()), routes != nullptr); }))
        return false;
    // all_of is true for an empty vector too, so this covers both no routes and routes without
    // points.
    if (std::all_of(routes->begin(), routes->end(), [](const GPSRoute& r) { return r.points.empty(); }))
        return nothingFound(parent, context, "Es wurden keine Routen auf dem Gerät gefunden.");
    for (const GPSRoute& route : *routes) {
        auto* line = new Path(route);
        if (line->name().isEmpty()) line->setName(QCoreApplication::translate(context, "Route"));
        line->setLocked(true);
        gom()->addObject(line);
        // `each` defaults to an empty function, and calling an empty std::function throws.
        if (each) each(line, route);
    }
    gom()->sendSigObjectListChanged();
    return true;
}

bool importOne(GpsTransfers& device, GPSModels& model, Kind kind, int index, QWidget* parent,
               const char* context) {
    const bool tracks = kind == Kind::Tracks;
    // A combo without a current row reports -1; this is caught before the device is addressed.
    if (index < 0) {
        Prompt::warning(
            parent, QCoreApplication::translate(context, "Fehler"),
            tracks ? QCoreApplication::translate(context, "Sie müssen zunächst einen Track auswählen!")
                   : QCoreApplication::translate(context, "Sie müssen zunächst eine Route auswählen!"));
        return false;
    }
    Path* line = nullptr;
    if (tracks) {
        GPSTrack track(QStringLiteral("Track"));
        if (!device.deviceCall(model, [&] { return model.loadTrack(index, track); })) return false;
        // The line is created only after a successful read, so the early return has nothing to
        // free.
        line = new Path(track);
    } else {
        GPSRoute route(QStringLiteral("Route"));
        if (!device.deviceCall(model, [&] { return model.loadRoute(index, route); })) return false;
        line = new Path(route);
    }
    line->setLocked(true);
    // Unlike the bulk imports, a single line goes in through addObjectNamed with the translated
    // word.
    gom()->addObjectNamed(line, tracks ? QCoreApplication::translate(context, "Track")
                                       : QCoreApplication::translate(context, "Route"));
    gom()->sendSigObjectListChanged();
    return true;
}

// `undoOwner` serves twice: it selects the undo stack and, if it is a widget, is the parent of the
// warning.
bool importAllWaypoints(GpsTransfers& device, GPSModels& model, QObject* undoOwner, const char* context) {
    std::unique_ptr<std::vector<GPSWaypoint>> waypoints;
    if (!device.deviceCall(model,
                           [&] { return (waypoints.reset(model.loadAllWaypoints()), waypoints != nullptr); }))
        return false;
    if (waypoints->empty())
        return nothingFound(qobject_cast<QWidget*>(undoOwner), context,
                            "Es wurden keine Wegpunkte auf dem Gerät gefunden.");
    // The project as it was before each waypoint: one snapshot of it, which
    // every step shares, and the waypoints added so far.
    GOMMemento before = gom()->createMemento();
    for (const GPSWaypoint& waypoint : *waypoints) {
        // This text is looked up in the context "Objektfenster", not in the one passed in.
        auto* step = new CmdGomChanged(QCoreApplication::translate("Objektfenster", "Objekt erstellt"));
        // The step must get the snapshot before the new point joins it. With three waypoints the
        // third step receives the project plus the first two.
        step->setBefore(before);
        QtUndoStack::instance(undoOwner)->push(step);
        auto* point = new POI(waypoint);
        point->setLocked(true);
        if (waypoint.name().isEmpty())
            gom()->addObjectNamed(point, QCoreApplication::translate(context, "WP"));
        else
            gom()->addObject(point);
        gom()->addToMemento(before, point);
        gom()->sendSigObjectListChanged();
    }
    gom()->sendSigObjectListChanged();
    return true;
}

void startTracking(NMEAGPS& receiver) {
    // A receiver already tracking is left running; the marker is switched on in either case.
    if (!receiver.isTracking()) receiver.setTracking(true);
    if (Viewer2D* view = Viewer2D::instance()) view->showGpsPosition(true);
}

void endTracking(NMEAGPS& receiver) {
    if (receiver.isTracking()) receiver.setTracking(false);
    if (Viewer2D* view = Viewer2D::instance()) {
        view->showGpsPosition(false);
        view->slotProcessPaintGL();
    }
}

void followPosition(double longitude, double latitude, bool centre, bool add, const QString& target) {
    // Lines take the geographic position itself; the converted point `p` serves only the view.
    const GPSTrackPoint fix(longitude, latitude);
    const P2D p = CoordManager::instance()->convertGeoTo2D(longitude, latitude, true);
    // One frame for the marker and the centring, none for the same fix again.
    if (Viewer2D* view = Viewer2D::instance()) view->showGpsFix(p.x, p.y, true, centre);
    if (!add) return;
    // Type 1 marks a line, and the static_cast to Path relies on that check.
    for (LCGeoObject* o : gom()->allObjects())
        if (o->geoObjectType() == 1 && o->name() == target) static_cast<Path*>(o)->addPoint(PathPoint(fix));
    gom()->sendSigObjectListChanged();
}

void refreshLineChoice(QComboBox* combo, int row) {
    const QList<LCGeoObject*> objects = gom()->allObjects();
    if (objects.isEmpty()) return;
    QStringList lines;
    for (const LCGeoObject* o : objects)
        if (o->geoObjectType() == 1) lines << o->name();
    // An equal list leaves the combo untouched, so the user's choice stays and `row` is ignored.
    // Without lines the "-" entry makes the counts differ (0 against 1), so the combo is then
    // rebuilt on each call.
    bool same = lines.size() == combo->count();
    for (int k = 0; same && k < lines.size(); ++k) same = combo->itemText(k) == lines[k];
    if (same) return;
    combo->clear();
    combo->addItems(lines);
    if (lines.isEmpty()) combo->addItem(QStringLiteral("-"));
    combo->setCurrentIndex(row);
}

}  // namespace gpswin
