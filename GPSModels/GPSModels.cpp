/*
 * Supplies the answers a device class gets for whatever it does not override, plus the settings,
 * progress and error handling shared by all models. The capability queries mostly answer false,
 * and the operations fail with a text in lastError that depends on those queries. Because both are
 * virtual, overriding a query also changes which text a base operation leaves. Within each family,
 * tracksSupported, routesSupported or waypointsSupported runs last, so its general text replaces a
 * more specific one. lastError is only overwritten here until takeErrorText clears it.
 */
#include "GPSModels/GPSModels.h"

#include <memory>

#include <QCoreApplication>

#include "UtilsLib/XML_File.h"

namespace {
QString text(const char* source) { return QCoreApplication::translate("GPSModels", source); }
}  // namespace

GPSModels::GPSModels() = default;
GPSModels::~GPSModels() = default;

// Works through its side effect: the callers below ignore the result and want the text. When
// tracks are supported, lastError is left as it was.
bool GPSModels::tracksSupported() {
    if (supportsTracks()) return true;
    lastError = text("Es können keine Tracks verwaltet werden.");
    return false;
}

bool GPSModels::routesSupported() {
    if (supportsRoutes()) return true;
    lastError = text("Es können keine Routen verwaltet werden.");
    return false;
}

bool GPSModels::waypointsSupported() {
    if (supportsWaypoints()) return true;
    lastError = text("Es können keine Wegpunkte verwaltet werden.");
    return false;
}

bool GPSModels::canTestPort() { return false; }

// Returns false even if canTestPort is overridden to say true, and then without a text, so a class
// that offers the test must override both.
bool GPSModels::testPort() {
    if (!canTestPort()) lastError = text("Es kann nicht geprüft werden, ob ein GPS angeschlossen ist.");
    return false;
}

bool GPSModels::canSearchPorts() { return false; }

bool GPSModels::searchPorts() {
    if (!canSearchPorts()) lastError = text("Es kann nicht geprüft werden, ob ein GPS angeschlossen ist.");
    return false;
}

// Tracks.

bool GPSModels::supportsTracks() { return false; }

// Asking this can already write to lastError, which is why the error should be cleared after the
// queries and before an operation.
bool GPSModels::canCountTracks() {
    tracksSupported();
    return false;
}

// -1 marks the count as not available, which a caller can tell from 0 tracks.
int GPSModels::trackCount() {
    tracksSupported();
    return -1;
}

bool GPSModels::canNameTracks() {
    tracksSupported();
    return false;
}

// The order decides which text remains. Without track support, canNameTracks sets the general
// text, the specific one overwrites it and the last call restores the general one. With track
// support only "Es kann kein Trackname erfragt werden." is left.
QString GPSModels::trackName(int) {
    if (!canNameTracks()) lastError = text("Es kann kein Trackname erfragt werden.");
    tracksSupported();
    return QString();
}

bool GPSModels::canLoadSingleTrack() {
    tracksSupported();
    return false;
}

bool GPSModels::loadTrack(int, GPSTrack&) {
    if (!canLoadSingleTrack()) lastError = text("Es kann kein einzelner Track geladen werden.");
    tracksSupported();
    return false;
}

// Sets a text only if tracks are unsupported; a class that answers true in supportsTracks has to
// override this.
std::vector<GPSTrack>* GPSModels::loadAllTracks() {
    tracksSupported();
    return nullptr;
}

// Adapts the list version to a sink: the virtual call fetches everything first, then the tracks
// are handed over one at a time. A false result can therefore come after some tracks were already
// taken.
bool GPSModels::loadAllTracks(const GPSTrackSink& take) {
    // Takes ownership of the raw list, so it is freed on every return path.
    std::unique_ptr<std::vector<GPSTrack>> tracks(loadAllTracks());
    if (!tracks) return false;
    // Nothing more to tell of how far the device is; a cancel still stops.
    const auto step = [this](qint64, qint64) { return !progress || progress(0, 0); };
    for (GPSTrack& t : *tracks) {
        if (!take(t, step)) {
            // A reason that `take` left in lastError is kept; the cancel text fills in only when
            // there is none. This relies on lastError having been cleared before the operation,
            // since an older text would be kept too.
            if (lastError.isEmpty())
                lastError = QCoreApplication::translate("GPSModels", "Die Übertragung wurde abgebrochen.");
            return false;
        }
        // Overwrites the track already taken, so its points do not stay in memory until the whole
        // list is done.
        t = GPSTrack();
    }
    return true;
}

bool GPSModels::canSendTracks() {
    tracksSupported();
    return false;
}

bool GPSModels::sendTrack(GPSTrack) {
    if (!canSendTracks()) lastError = text("Es können keine Tracks gesendet werden.");
    tracksSupported();
    return false;
}

// Asks the same query as sendTrack, so one override of canSendTracks governs the text of both.
bool GPSModels::sendTracks(const std::vector<GPSTrack>&) {
    if (!canSendTracks()) lastError = text("Es können keine Tracks gesendet werden.");
    tracksSupported();
    return false;
}

// Routes.

bool GPSModels::supportsRoutes() { return false; }

bool GPSModels::canCountRoutes() {
    routesSupported();
    return false;
}

int GPSModels::routeCount() {
    routesSupported();
    return -1;
}

bool GPSModels::canNameRoutes() {
    routesSupported();
    return false;
}

// Layers its texts as trackName does: first the one for the missing operation, then the general
// one if routes are not supported at all.
QString GPSModels::routeName(int) {
    if (!canNameRoutes()) lastError = text("Es kann kein Routenname erfragt werden.");
    routesSupported();
    return QString();
}

bool GPSModels::canLoadSingleRoute() {
    routesSupported();
    return false;
}

bool GPSModels::loadRoute(int, GPSRoute&) {
    if (!canLoadSingleRoute()) lastError = text("Es kann keine einzelne Route geladen werden.");
    routesSupported();
    return false;
}

// Null without a text if supportsRoutes is true, so such a class needs its own version.
std::vector<GPSRoute>* GPSModels::loadAllRoutes() {
    routesSupported();
    return nullptr;
}

bool GPSModels::canSendRoutes() {
    routesSupported();
    return false;
}

bool GPSModels::sendRoute(GPSRoute) {
    if (!canSendRoutes()) lastError = text("Es können keine Routen gesendet werden.");
    routesSupported();
    return false;
}

// Nothing is sent and the list is not looked at, so even an empty list gives false.
bool GPSModels::sendRoutes(const std::vector<GPSRoute>&) {
    if (!canSendRoutes()) lastError = text("Es können keine Routen gesendet werden.");
    routesSupported();
    return false;
}

// Waypoints.

bool GPSModels::supportsWaypoints() { return false; }

bool GPSModels::canCountWaypoints() {
    waypointsSupported();
    return false;
}

// Like the other counts, -1 stands for "not available" and not for an empty device.
int GPSModels::waypointCount() {
    waypointsSupported();
    return -1;
}

bool GPSModels::canLoadSingleWaypoint() {
    waypointsSupported();
    return false;
}

// A class that overrides canLoadSingleWaypoint to true must override this too, or it fails without
// a text of its own.
bool GPSModels::loadWaypoint(int, GPSWaypoint&) {
    if (!canLoadSingleWaypoint()) lastError = text("Es kann kein einzelner Wegpunkt geladen werden.");
    waypointsSupported();
    return false;
}

std::vector<GPSWaypoint>* GPSModels::loadAllWaypoints() {
    waypointsSupported();
    return nullptr;
}

bool GPSModels::canSendWaypoints() {
    waypointsSupported();
    return false;
}

bool GPSModels::sendWaypoint(GPSWaypoint) {
    if (!canSendWaypoints()) lastError = text("Es können keine Wegpunkte gesendet werden.");
    waypointsSupported();
    return false;
}

// The waypointsSupported call has to stay last, or a device without waypoints would report the
// narrower sending text.
bool GPSModels::sendWaypoints(const std::vector<GPSWaypoint>&) {
    if (!canSendWaypoints()) lastError = text("Es können keine Wegpunkte gesendet werden.");
    waypointsSupported();
    return false;
}

// Connections.

bool GPSModels::supportsSerialConnection() { return true; }
// The connection queries default to true, unlike the capability queries above, so a class has to
// switch off what it lacks, as GPSMagellan does for USB and tracking.
bool GPSModels::supportsUSBConnection() { return true; }
bool GPSModels::supportsTracking() { return true; }
bool GPSModels::optionalCapability() { return false; }
bool GPSModels::canSplitTracks() { return false; }
bool GPSModels::keepsWholeNames() { return false; }

// The keys must match those in readSettings exactly, because a key that is not found there
// silently keeps the current value.
void GPSModels::writeSettings(XML_File element) {
    element.writeInt(QStringLiteral("Port"), port);
    element.writeInt(QStringLiteral("Baud"), baud);
    element.writeInt(QStringLiteral("MaxTrackPoints"), maxTrackPoints);
    element.writeInt(QStringLiteral("MaxRoutePoints"), maxRoutePoints);
    element.writeBool(QStringLiteral("DistributeTrackPoints"), distributeTrackPoints);
    element.writeBool(QStringLiteral("DistributeRoutePoints"), distributeRoutePoints);
    element.writeInt(QStringLiteral("Connectiontype"), connectionType);
}

// The selection is stored by device name, not by position in the list. Each model writes its
// settings into its own list element, so equal keys of different models do not collide.
void GPSModels::writeModelList(XML_File element, GPSModels& current,
                               const std::vector<std::unique_ptr<GPSModels>>& models) {
    element.writeString(QStringLiteral("Selected_Model"), current.deviceName());
    element.writeInt(QStringLiteral("NumModels"), static_cast<int>(models.size()));
    for (size_t i = 0; i < models.size(); ++i) {
        XML_File entry = element.addListElement(QStringLiteral("Model"), static_cast<int>(i));
        entry.writeString(QStringLiteral("Type"), models[i]->deviceName());
        models[i]->writeSettings(entry);
    }
}

// Passes each current value as the fallback. The numbers other than the connection type are taken
// without a range check, so maxTrackPoints can be 0 or negative afterwards;
// GPSMagellan::sendTracks treats that as no limit.
bool GPSModels::readSettings(XML_File element) {
    port = element.readInt(QStringLiteral("Port"), port);
    baud = element.readInt(QStringLiteral("Baud"), baud);
    maxTrackPoints = element.readInt(QStringLiteral("MaxTrackPoints"), maxTrackPoints);
    maxRoutePoints = element.readInt(QStringLiteral("MaxRoutePoints"), maxRoutePoints);
    distributeTrackPoints = element.readBool(QStringLiteral("DistributeTrackPoints"), distributeTrackPoints);
    distributeRoutePoints = element.readBool(QStringLiteral("DistributeRoutePoints"), distributeRoutePoints);
    const int type = element.readInt(QStringLiteral("Connectiontype"), connectionType);
    // A stored 5, for example, leaves connectionType unchanged.
    if (type >= 0 && type <= 2) connectionType = type;
    return true;
}

bool GPSModels::reportProgress(qint64 done, qint64 total) {
    // The test for an unset `progress` has to come first, since calling an empty std::function
    // throws.
    if (!progress || progress(done, total)) return true;
    lastError = QCoreApplication::translate("GPSModels", "Die Übertragung wurde abgebrochen.");
    return false;
}

QString GPSModels::takeErrorText() {
    // The text is copied before the member is cleared, so a second call returns an empty string.
    QString t = lastError;
    lastError.clear();
    return t;
}
