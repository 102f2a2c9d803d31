#pragma once
// The serial command protocol of Navibe units: lines in the style of NMEA
// sentences, all named "$BG728".
//
// A command is its text up to and including '*', two lower-case hexadecimal
// digits of the XOR of the bytes between '$' and '*', and CR LF. A reply runs
// from '$' to CR; when it carries "*hh" the digits (either case) must match,
// and it is split at every comma into fields, field 0 being the name.
//
// Coordinates go out with six significant digits (48.1235, 120.123, 99).
// A write is verified against the position the unit reads back, compared
// with the position the text sent stands for, not the unrounded one.
//
// Every reply window and the port's read time-out are settings, so tests can
// drive the protocol against an emulator without waiting the real times.
// Each exchange prints the command after " >> " on standard output.

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>
#include <vector>

#include "GPSModels/GPSRecords.h"
#include "GPSModels/SerialPort.h"

struct NavibeTiming {
    int readTimeoutMs = 1000;  // one read of the port
    int shortReplyMs = 100;    // everything but track points
    int trackPointReplyMs = 300;
};

// Opens the link to the unit at a port number; null when it cannot. The
// default opens SerialPortMap::device(port) read-write, 8N1.
using NavibeOpener = std::function<std::unique_ptr<SerialLink>(int port, int baud, int readTimeoutMs)>;

class NavibeLink {
public:
    // The positions of the four waypoints A to D.
    struct Waypoints {
        double longitude[4] = {0, 0, 0, 0};
        double latitude[4] = {0, 0, 0, 0};
    };

    explicit NavibeLink(NavibeTiming timing = {}, NavibeOpener opener = {});
    ~NavibeLink();
    NavibeLink(const NavibeLink&) = delete;
    NavibeLink& operator=(const NavibeLink&) = delete;

    // Closes an open link first. False when the port cannot be opened.
    bool open(int port, int baud, int dataBits, int stopBits, int parity);
    bool close();
    bool isOpen() const { return link_ != nullptr; }

    // One line from the port, dropping the bytes before its '$'; false when
    // a read timed out or failed. A line holds at most kMaxLine bytes; after
    // kMaxLine bytes outside any line it returns true without one.
    bool readLine();
    QByteArray takeLine();
    // Appends checksum and line end to the command (which ends with '*').
    void send(const QByteArray& command);
    // The first line within the given time, or empty.
    QByteArray receive(int milliseconds);

    void setTransferMode(bool on);

    // The number of stored track points as the unit states it; -1 when no
    // usable reply came.
    qint64 trackPointCount();
    // False when no usable reply came (no reply, too few fields, a checksum
    // that does not match, an unreadable position).
    bool readTrackPoint(int index, GPSTrackPoint& point, bool& startsTrack);
    // False when no usable reply came; *present says whether the slot holds
    // a point.
    bool readRoutePoint(int slot, double& longitude, double& latitude, bool& present);
    // Up to 10 attempts; true once the unit reported the position back.
    bool writeRoutePoint(int slot, double longitude, double latitude);
    bool readWaypoints(Waypoints& out);
    // Up to 3 attempts; true once the unit reported all four back.
    bool writeWaypoints(const Waypoints& in);

    // Commands the transfers do not use; no reply is read.
    void sendSimpleCommand(int number);  // 1 to 13
    void sendPair(int a, int b);
    void sendList(const std::vector<int>& values);

    static constexpr int kMaxLine = 65535;
    // The line with checksum and CR LF.
    static QByteArray framed(const QByteArray& command);
    // The fields of a reply; empty when its checksum does not match.
    static QList<QByteArray> replyFields(const QByteArray& reply);
    // A coordinate as it goes out.
    static QByteArray coordinateText(double value);

private:
    QByteArray exchange(const QByteArray& command, int milliseconds);

    NavibeTiming timing_;
    NavibeOpener opener_;
    std::unique_ptr<SerialLink> link_;
    QByteArray line_;     // the last complete line
    QByteArray partial_;  // a line being read
    bool inLine_ = false;
};
