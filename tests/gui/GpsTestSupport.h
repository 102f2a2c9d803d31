/*
 * Lets the GPS windows run without a device. A test fills the public fields of FakeGPSModel, hands
 * the model to a window and afterwards reads the sent lists. addLine and addPoint put objects into
 * the one manager that gom() returns, which ProjectTest empties before and after each test. For
 * live reception Pty publishes a port through GLIDORA_SERIAL_PORTS, so it must exist before the
 * port is opened. A test then sends sentences built by withSum and waits in eventually, which
 * keeps the event loop turning meanwhile.
 */
#pragma once
// Shared by the GPS window tests: a device model whose answers the test
// scripts and which records what it was sent, and a fixture over an empty
// project in the demo area with a recording prompt.

#include "GPSModels/GPSModels.h"
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "UtilsLib/QtUndoStack.h"
#include "app/Prompt.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace gpstest {

class FakeGPSModel : public GPSModels {
public:
    explicit FakeGPSModel(QString name = QStringLiteral("Garmin GPS")) : name_(std::move(name)) {}

    QString deviceName() override { return name_; }

    // Capabilities.
    bool counts = true, names = true, single = true, sends = true, split = true, usb = true, serial = true,
         search = true, wholeNames = false;
    // The switches are read at each call, and one switch can serve several kinds: counts = false
    // turns off counting for tracks, routes and waypoints alike.
    bool keepsWholeNames() override { return wholeNames; }
    bool canSearchPorts() override { return search; }
    bool supportsTracks() override { return true; }
    bool canCountTracks() override { return counts; }
    bool canNameTracks() override { return names; }
    bool canLoadSingleTrack() override { return single; }
    bool canSendTracks() override { return sends; }
    bool supportsRoutes() override { return true; }
    bool canCountRoutes() override { return counts; }
    bool canNameRoutes() override { return names; }
    bool canLoadSingleRoute() override { return single; }
    bool canSendRoutes() override { return sends; }
    bool supportsWaypoints() override { return true; }
    bool canCountWaypoints() override { return counts; }
    bool canSendWaypoints() override { return sends; }
    bool supportsUSBConnection() override { return usb; }
    bool supportsSerialConnection() override { return serial; }
    bool canSplitTracks() override { return split; }

    // Scripted answers; a failure leaves `error` as the last error.
    bool fail = false;
    QString error;
    std::vector<GPSTrack> tracks;
    std::vector<GPSRoute> routes;
    std::vector<GPSWaypoint> waypoints;

    // -1 marks a failed count, which keeps 0 free for a device that holds no tracks; routes and
    // waypoints do the same.
    int trackCount() override { return failed() ? -1 : static_cast<int>(tracks.size()); }
    // Names ignore `fail`; an index outside the list makes at() throw std::out_of_range.
    QString trackName(int i) override { return tracks.at(static_cast<size_t>(i)).name; }
    bool loadTrack(int i, GPSTrack& t) override {
        if (failed()) return false;
        t = tracks.at(static_cast<size_t>(i));
        return true;
    }
    // A download of `steps` steps telling its progress; `onStep` sees each.
    int steps = 0;
    std::function<void(int)> onStep;
    std::vector<GPSTrack>* loadAllTracks() override {
        for (int i = 0; i < steps; ++i) {
            // The hook runs before the step is reported, so what it changes is already in effect
            // for that report. With steps = 3 the reports are 0, 1 and 2 of 3.
            if (onStep) onStep(i);
            // A false answer ends the download with a null result but without going through
            // failed(), so lastError stays as it was, unlike after a scripted failure.
            if (!reportProgress(i, steps)) return nullptr;
        }
        // The list is a fresh heap copy to which the model keeps no pointer, so releasing it is up
        // to the caller. An empty device gives an empty list, not null.
        return failed() ? nullptr : new std::vector<GPSTrack>(tracks);
    }
    int routeCount() override { return failed() ? -1 : static_cast<int>(routes.size()); }
    QString routeName(int i) override { return routes.at(static_cast<size_t>(i)).name; }
    bool loadRoute(int i, GPSRoute& r) override {
        if (failed()) return false;
        r = routes.at(static_cast<size_t>(i));
        return true;
    }
    std::vector<GPSRoute>* loadAllRoutes() override {
        return failed() ? nullptr : new std::vector<GPSRoute>(routes);
    }
    int waypointCount() override { return failed() ? -1 : static_cast<int>(waypoints.size()); }
    std::vector<GPSWaypoint>* loadAllWaypoints() override {
        return failed() ? nullptr : new std::vector<GPSWaypoint>(waypoints);
    }

    // What was sent, one entry per send call.
    std::vector<std::vector<GPSTrack>> sentTracks;
    std::vector<std::vector<GPSRoute>> sentRoutes;
    std::vector<std::vector<GPSWaypoint>> sentWaypoints;
    bool distributeAtSend = false;
    bool sendTracks(const std::vector<GPSTrack>& t) override {
        // Recorded before the outcome is decided, so a send that fails still leaves its entry.
        sentTracks.push_back(t);
        // Keeps the option's value at the moment of the call, since it may change before the test
        // looks.
        distributeAtSend = distributeTrackPoints;
        return !failed();
    }
    bool sendRoutes(const std::vector<GPSRoute>& r) override {
        sentRoutes.push_back(r);
        return !failed();
    }
    bool sendWaypoints(const std::vector<GPSWaypoint>& w) override {
        sentWaypoints.push_back(w);
        return !failed();
    }

private:
    // Every scripted failure passes through here, so lastError is set just when an operation
    // reports failing. While `fail` is off, an earlier lastError is left alone.
    bool failed() {
        if (fail) lastError = error;
        return fail;
    }
    QString name_;
};

// Points run diagonally in steps of 1e-4 degrees: three points from longitude 9.5 lie at 9.5,
// 9.5001 and 9.5002. Zero points give an empty track.
inline GPSTrack track(const QString& name, int points, double lon = 9.5, double lat = 48.5) {
    GPSTrack t(name);
    for (int i = 0; i < points; ++i) t.addPoint(GPSTrackPoint(lon + i * 1e-4, lat + i * 1e-4));
    return t;
}

inline GeoObjectManager* gom() { return GeoObjectManager::instance(); }

// A selected line of `points` points (or point object) in the project.
inline Path* addLine(const QString& name, int points = 3, bool selected = true) {
    auto* line = new Path(track(name, points));
    gom()->addObjectNamed(line, name);
    line->setName(name);  // duplicates keep their name, as a user may give it
    line->setSelected(selected);
    return line;
}

inline POI* addPoint(const QString& name, bool selected = true) {
    auto* point = new POI(GPSWaypoint(name, 9.5, 48.5));
    gom()->addObjectNamed(point, name);
    point->setName(name);
    point->setSelected(selected);
    return point;
}

class ProjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come first, because qApp is null until the application exists and the undo stack is
        // fetched with it.
        test::ensureApplication();
        geotest::useDemoArea();
        undo = QtUndoStack::instance(qApp);
        gom()->clear();
        undo->clear();
    }
    void TearDown() override {
        undo->clear();
        gom()->clear();
    }
    QStringList boxTexts() const {
        QStringList out;
        for (const auto& b : prompt.boxes()) out << b.text;
        return out;
    }

    // Built with the fixture, before SetUp runs; each test has its own, so boxes of an earlier
    // test don't show up.
    RecordingPrompt prompt;
    QtUndoStack* undo = nullptr;
};

}  // namespace gpstest

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <functional>

namespace gpstest {

// A pseudo terminal whose slave side is serial port 1 (or `target` when
// given, for a port that cannot be opened).
class Pty {
public:
    Pty() {
        char name[256] = {};
        // On failure both descriptors stay -1 and the variable is not set; tests check ok() before
        // going on.
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
        termios tio{};
        tcgetattr(slave_, &tio);
        // Raw mode stops the terminal from echoing, buffering by line or translating the CR LF
        // that send() appends.
        cfmakeraw(&tio);
        tcsetattr(slave_, TCSANOW, &tio);
        qputenv("GLIDORA_SERIAL_PORTS", QByteArray("1=") + name);
    }
    ~Pty() {
        qunsetenv("GLIDORA_SERIAL_PORTS");
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
    }
    bool ok() const { return master_ >= 0; }
    // Settings belong to the terminal, not to a descriptor, so the slave kept open here shows what
    // the window set through its own.
    termios settings() const {
        termios tio{};
        tcgetattr(slave_, &tio);
        return tio;
    }
    void send(const QByteArray& line) const {
        const QByteArray bytes = line + "\r\n";
        if (::write(master_, bytes.constData(), size_t(bytes.size())) != bytes.size()) return;
    }

private:
    int master_ = -1;
    int slave_ = -1;
};

// "$" + body + "*" + the XOR of the body as two upper-case digits.
inline QByteArray withSum(const QByteArray& body) {
    unsigned char sum = 0;
    // For the body "AB" the sum is 0x41 ^ 0x42 = 0x03, giving "$AB*03"; without the padding the
    // leading zero would be lost.
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    return "$" + body + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper();
}

// Processes events until the condition holds; false after 20 s.
inline bool eventually(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(20000);
    // The condition is tested before any waiting and again on each pass, so it may do work such as
    // resending a sentence. The time limit is looked at only between passes; a condition that
    // blocks is not interrupted.
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

}  // namespace gpstest
