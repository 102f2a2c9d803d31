/*
 * Moves tracks, routes and waypoints between the program and a GarminTransport, and turns failures
 * into a message in lastError. Track reads first ask the transport for records and fall back to
 * its text block. Routes and waypoints go through reach, whose block is parsed by GarminBlocks and
 * handed back by BlockGuard. Sending runs the other way: GarminBlocks builds one block and deliver
 * offers it to one address after another. Progress travels through a callback on the shared
 * transport that is set only during a read or count, so two of these on one object must not
 * overlap.
 */
#include "GPSModels/GarminGPS.h"

#include <QCoreApplication>

#include "GPSModels/GarminBlocks.h"
#include "GPSModels/GarminDrive.h"
#include "UtilsLib/XML_File.h"

namespace {

QString text(const char* source) { return QCoreApplication::translate("GarminGPS", source); }

// Hands the block back to the transport however the caller leaves.
class BlockGuard {
public:
    // The transport must outlive the guard, and the block is valid only within the guard's scope,
    // so parsed records have to be complete before it ends.
    BlockGuard(GarminTransport& t, const char* block) : t_(t), block_(block) {}
    ~BlockGuard() {
        if (block_) t_.grm_free(block_);
    }
    // A copy would hand the same block back twice.
    BlockGuard(const BlockGuard&) = delete;
    BlockGuard& operator=(const BlockGuard&) = delete;

private:
    GarminTransport& t_;
    const char* block_;
};

// The window's progress and its cancel reach the transport's reads while
// this lives.
class ProgressScope {
public:
    ProgressScope(GarminTransport& t, std::function<bool(qint64, qint64)> progress) : t_(t) {
        t_.progress = std::move(progress);
    }
    // The callback captures the GarminGPS object; clearing it keeps later transport calls from
    // reporting into a read that has ended.
    ~ProgressScope() { t_.progress = nullptr; }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    GarminTransport& t_;
};

}  // namespace

GarminTransport::~GarminTransport() = default;

// transport_ is never null after this, so the other methods use it unchecked. It is initialised
// before the body runs, which lets the body ask it for the connection type: 2 is serial, 1 is USB.
GarminGPS::GarminGPS(std::unique_ptr<GarminTransport> transport)
    : transport_(transport ? std::move(transport) : std::make_unique<GarminDriveTransport>()) {
    // Units on a drive are reached over USB; the serial port is the GPS
    // mouse's, not the unit's.
    connectionType = transport_->reachesSerialUnits() ? 2 : 1;
}

// A limit of 0 means names are not shortened; sendTracks passes the same number on when it builds
// its block.
bool GarminGPS::keepsWholeNames() { return transport_->nameLimit() == 0; }

bool GarminGPS::supportsSerialConnection() { return transport_->reachesSerialUnits(); }

bool GarminGPS::readSettings(XML_File element) {
    const bool ok = GPSModels::readSettings(element);
    // This has to follow the base class's read, which would otherwise overwrite the correction. A
    // stored 2 becomes 1 on a transport without serial units, while the result of the read is
    // returned as it was.
    if (connectionType == 2 && !transport_->reachesSerialUnits()) connectionType = 1;
    return ok;
}

GarminGPS::~GarminGPS() = default;

QString GarminGPS::deviceName() { return text("Garmin GPS"); }

bool GarminGPS::supportsTracks() { return true; }
bool GarminGPS::canSendTracks() { return true; }
bool GarminGPS::supportsRoutes() { return true; }
bool GarminGPS::canSendRoutes() { return true; }
bool GarminGPS::supportsWaypoints() { return true; }
bool GarminGPS::canSendWaypoints() { return true; }
bool GarminGPS::canSplitTracks() { return true; }

// The caller must give a returned block back through grm_free, which the load methods leave to
// BlockGuard. On failure the result is null and lastError is set.
const char* GarminGPS::reach(ReadFunction read, qsizetype* length) {
    GarminTransport& t = *transport_;
    *length = 0;
    const ProgressScope scope(t, [this](qint64 done, qint64 total) { return reportProgress(done, total); });
    if (const char* b = (t.*read)(port, length)) return b;
    if (const char* b = (t.*read)(-1, length)) return b;
    // The drive is looked for only after both other addresses gave no block. A code of 0 means
    // none was found, and then no third read is tried.
    const signed char drive = t.grm_find_drive();
    if (drive != 0)
        if (const char* b = (t.*read)(drive, length)) return b;
    // A unit that was found but could not be read says why.
    lastError = t.problem().isEmpty() ? text("Es wurde kein Garmin-GPS gefunden.") : t.problem();
    return nullptr;
}

// A return of -1 leaves lastError alone, because the caller then goes on with another way of
// reading.
int GarminGPS::reachTracks(const GPSTrackSink& take) {
    GarminTransport& t = *transport_;
    const ProgressScope scope(t, [this](qint64 done, qint64 total) { return reportProgress(done, total); });
    bool any = false;
    // The wrapper notes whether a track was handed over at all, as the transport's result of 1
    // does not tell an empty unit from a full one. The sink's own answer is passed through, so it
    // can still stop the read.
    const GPSTrackSink counted = [&](GPSTrack& track, const std::function<bool(qint64, qint64)>& step) {
        any = true;
        return take(track, step);
    };
    int r = t.readTracks(port, counted);
    if (r < 0) return -1;
    // The next address is tried only while the transport names no problem. Once it has one, the
    // unit was reached and its reason must not be replaced by a further attempt.
    if (r == 0 && t.problem().isEmpty()) r = t.readTracks(-1, counted);
    if (r == 0 && t.problem().isEmpty()) {
        const signed char drive = t.grm_find_drive();
        if (drive != 0) r = t.readTracks(drive, counted);
    }
    // A read that worked but gave no track counts as failed, with its own message: r == 1 and any
    // == false returns 0.
    if (r == 1 && any) return 1;
    if (r == 1)
        lastError = text("Es wurden keine Tracks auf dem Gerät gefunden.");
    else
        lastError = t.problem().isEmpty() ? text("Es wurde kein Garmin-GPS gefunden.") : t.problem();
    return 0;
}

int GarminGPS::reachCount(int kind) {
    GarminTransport& t = *transport_;
    const ProgressScope scope(t, [this](qint64 done, qint64 total) { return reportProgress(done, total); });
    // Only a negative count moves on to the next address. A count of 0 is a valid answer and ends
    // the search, so an empty unit is not reported as missing.
    int n = t.countRecords(port, kind);
    if (n < 0 && t.problem().isEmpty()) n = t.countRecords(-1, kind);
    if (n < 0 && t.problem().isEmpty()) {
        const signed char drive = t.grm_find_drive();
        if (drive != 0) n = t.countRecords(drive, kind);
    }
    if (n >= 0) return n;
    lastError = t.problem().isEmpty() ? text("Es wurde kein Garmin-GPS gefunden.") : t.problem();
    return -1;
}

bool GarminGPS::canCountTracks() { return transport_->countsRecords(); }
bool GarminGPS::canCountRoutes() { return transport_->countsRecords(); }
bool GarminGPS::canCountWaypoints() { return transport_->countsRecords(); }
// The kind passed on (0 here, 1 for routes, 2 for waypoints) must match the transport's numbering.
// Transports that cannot count are left to the base class.
int GarminGPS::trackCount() { return transport_->countsRecords() ? reachCount(0) : GPSModels::trackCount(); }
int GarminGPS::routeCount() { return transport_->countsRecords() ? reachCount(1) : GPSModels::routeCount(); }
int GarminGPS::waypointCount() {
    return transport_->countsRecords() ? reachCount(2) : GPSModels::waypointCount();
}

// The same finished block is offered to each address in turn, and the first nonzero result ends
// the loop, so nothing is written twice after a success.
bool GarminGPS::deliver(WriteFunction write, const QByteArray& block) {
    GarminTransport& t = *transport_;
    const signed char drive = t.grm_find_drive();
    // Noted before the first write and for each call anew, since withProblem uses it afterwards to
    // tell a missing unit from a failed write.
    foundUnit_ = drive != 0;
    for (const int address : {port, -1, int(drive)})
        if ((t.*write)(address, block.constData(), block.size()) != 0) return true;
    return false;
}

namespace {

// The texts of a failed read; true when the block was read.
bool accept(GarminBlocks::ReadResult r, const char* emptyText, QString& error) {
    switch (r) {
        case GarminBlocks::ReadResult::Ok:
            return true;
        case GarminBlocks::ReadResult::Empty:
            error = text(emptyText);
            return false;
        case GarminBlocks::ReadResult::WrongVersion:
            error = text("Diese Version des Garmin-Protokolls kann nicht gelesen werden.");
            return false;
        case GarminBlocks::ReadResult::Incomplete:
            error = text("Die Daten des Garmin-GPS sind unvollständig.");
            return false;
    }
    return false;
}

}  // namespace

std::vector<GPSTrack>* GarminGPS::loadAllTracks() {
    // A transport with records hands them over without the text block.
    std::vector<GPSTrack> taken;
    // The sink always returns true, so it never ends the read itself. Tracks collected before a
    // failure are dropped with the local vector.
    const int direct = reachTracks([&](GPSTrack& track, const std::function<bool(qint64, qint64)>&) {
        taken.push_back(std::move(track));
        return true;
    });
    // The caller owns the returned vector. Only -1 gets past these two checks to the text block; a
    // failed direct read (0) keeps the message reachTracks has set.
    if (direct == 1) return new std::vector<GPSTrack>(std::move(taken));
    if (direct == 0) return nullptr;
    qsizetype length = 0;
    const char* block = reach(&GarminTransport::grm_read_tr3, &length);
    if (!block) return nullptr;
    // From here each return hands the block back, also when accept refuses it.
    BlockGuard guard(*transport_, block);
    std::vector<GPSTrack> tracks;
    if (!accept(GarminBlocks::readTracks(block, length, tracks),
                "Es wurden keine Tracks auf dem Gerät gefunden.", lastError))
        return nullptr;
    return new std::vector<GPSTrack>(std::move(tracks));
}

bool GarminGPS::loadAllTracks(const GPSTrackSink& take) {
    // 1 and 0 are final answers. Only -1 goes to the base class, so a failed direct read is not
    // started a second time.
    const int direct = reachTracks(take);
    if (direct >= 0) return direct == 1;
    return GPSModels::loadAllTracks(take);
}

std::vector<GPSRoute>* GarminGPS::loadAllRoutes() {
    qsizetype length = 0;
    const char* block = reach(&GarminTransport::grm_read_rte, &length);
    if (!block) return nullptr;
    BlockGuard guard(*transport_, block);
    std::vector<GPSRoute> routes;
    if (!accept(GarminBlocks::readRoutes(block, length, routes),
                "Es wurden keine Routen auf dem Gerät gefunden.", lastError))
        return nullptr;
    return new std::vector<GPSRoute>(std::move(routes));
}

std::vector<GPSWaypoint>* GarminGPS::loadAllWaypoints() {
    qsizetype length = 0;
    const char* block = reach(&GarminTransport::grm_read_wp, &length);
    if (!block) return nullptr;
    BlockGuard guard(*transport_, block);
    std::vector<GPSWaypoint> waypoints;
    if (!accept(GarminBlocks::readWaypoints(block, length, waypoints), "", lastError)) return nullptr;
    return new std::vector<GPSWaypoint>(std::move(waypoints));
}

// The single forms wrap their record in a list of one, so limits and error texts are handled in
// one place.
bool GarminGPS::sendTrack(GPSTrack track) { return sendTracks({std::move(track)}); }
bool GarminGPS::sendRoute(GPSRoute route) { return sendRoutes({std::move(route)}); }
bool GarminGPS::sendWaypoint(GPSWaypoint waypoint) { return sendWaypoints({std::move(waypoint)}); }

bool GarminGPS::sendTracks(const std::vector<GPSTrack>& tracks) {
    // An empty selection is refused before a block is built or the transport is touched.
    if (tracks.empty()) {
        lastError = text("Keine Tracks zum Übertragen ausgewählt.");
        return false;
    }
    if (deliver(&GarminTransport::grm_write_tr,
                GarminBlocks::tracksBlock(tracks, maxTrackPoints, distributeTrackPoints, transport_->nameLimit())))
        return true;
    lastError = withProblem(text("Die Tracks konnten nicht übertragen werden."));
    return false;
}

bool GarminGPS::sendRoutes(const std::vector<GPSRoute>& routes) {
    if (deliver(&GarminTransport::grm_write_rte,
                GarminBlocks::routesBlock(routes, maxRoutePoints, distributeRoutePoints)))
        return true;
    lastError = withProblem(text("Die Routen konnten nicht übertragen werden."));
    return false;
}

bool GarminGPS::sendWaypoints(const std::vector<GPSWaypoint>& waypoints) {
    if (deliver(&GarminTransport::grm_write_wp, GarminBlocks::waypointsBlock(waypoints))) return true;
    // Without a reason from the transport the message is that no unit was found; with one, it is
    // the failure text and the reason on the next line.
    lastError = transport_->problem().isEmpty()
                    ? text("Es wurde kein Garmin-GPS gefunden.")
                    : withProblem(text("Die Wegpunkte konnten nicht übertragen werden."));
    return false;
}

// Must run after deliver, whose foundUnit_ it reads. If the transport gives no reason, a drive was
// found or serial units are reachable, the failure text stands alone.
QString GarminGPS::withProblem(const QString& failure) const {
    QString why = transport_->problem();
    // Where only a found drive reaches a unit, none found is the reason.
    if (why.isEmpty() && !foundUnit_ && !transport_->reachesSerialUnits())
        why = text("Es wurde kein Garmin-GPS gefunden.");
    return why.isEmpty() ? failure : failure + QLatin1Char('\n') + why;
}
