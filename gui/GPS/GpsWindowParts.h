#pragma once
// What the GPS windows (the transfer assistant and the tabbed GPS manager)
// do alike with their device model, their live receiver and the controls
// both forms have under the same names: showing a model's settings, device
// lists and counts, the imports into the project, the live position on the
// 2D map and the choice of the line that takes it.
//
//   gpswin::showModelSettings(*model, {combo_SerialPort, combo_SerialBaud,
//                             radio_AutoConnect, radio_USBConnect, radio_SerialConnect});
//   if (gpswin::importAllTracks(device, *model)) ...
//
// Imported lines and points are locked. GUI thread only.

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class GpsTransfers;
class GPSModels;
class GPSRoute;
class NMEAGPS;
class Path;
class QComboBox;
class QLabel;
class QLineEdit;
class QObject;
class QRadioButton;
class QWidget;

namespace gpswin {

// The connection controls of a form.
struct ConnectionControls {
    QComboBox* port;
    QComboBox* baud;
    QRadioButton* automatic;
    QRadioButton* usb;
    QRadioButton* serial;
    // The frame of the serial port and speed, which follows the serial
    // radio button.
    QWidget* serialFields;
};

// Port row `port` - 1, the last baud row of the model's speed (row 0 when
// none), the connection radio of 0, 1 or 2 (another value leaves them).
void showModelSettings(const GPSModels& model, const ConnectionControls& controls);
// The radio buttons enabled from the model's connection answers, the serial
// fields with the serial button.
void enableConnection(GPSModels& model, const ConnectionControls& controls);
// The model's limit in the field, shown in the user's locale.
void showLimit(QLineEdit* field, int value);
// The field's number into `target` when it is 1 or more; otherwise the field
// shows the kept value again.
void takeLimit(QLineEdit* field, int& target);
// The port and speed of the model with 8 data bits, stop-bit setting 0 and
// parity 0; a tracking receiver is stopped and started again around it.
void applyReceiverPort(NMEAGPS& receiver, const GPSModels& model);
// The poll interval of a row of the tracking interval combo (1000 ms for a
// row outside the list).
int pollInterval(int row);

enum class Kind { Tracks, Routes };
// The device's count of tracks or routes into `count` ("0" after a failure,
// which is reported) and their names into `list` ("* Track %1 *" and
// "* Route %1 *" for unnamed ones). The window's texts come from `context`.
void refreshList(GpsTransfers& device, GPSModels& model, Kind kind, QComboBox* list, QLabel* count,
                 const char* context);
void refreshWaypointCount(GpsTransfers& device, GPSModels& model, QLabel* count);

// The imports; false when the device call failed (reported) or the device
// held nothing to import (a warning says so; nothing is added).
// Tracks with points become lines under their own names.
bool importAllTracks(GpsTransfers& device, GPSModels& model, QWidget* parent, const char* context);
// Routes become lines ("Route" when unnamed); `each` sees every added line
// with its route before the list is announced.
bool importAllRoutes(GpsTransfers& device, GPSModels& model, QWidget* parent, const char* context,
                     const std::function<void(Path*, const GPSRoute&)>& each = {});
// One track or route of the list row `index` (a warning when it is below 0).
bool importOne(GpsTransfers& device, GPSModels& model, Kind kind, int index, QWidget* parent,
               const char* context);
// Every waypoint one undo step; unnamed ones are named "WP".
bool importAllWaypoints(GpsTransfers& device, GPSModels& model, QObject* undoOwner, const char* context);

// Live tracking on and off with the 2D view's marker.
void startTracking(NMEAGPS& receiver);
void endTracking(NMEAGPS& receiver);
// A reported position: the marker moves there (and the view is centred on it
// when `centre`), and when `add` every line named `target` gets it as its
// last point.
void followPosition(double longitude, double latitude, bool centre, bool add, const QString& target);
// The names of the project's lines into `combo` when they differ from its
// entries ("-" without lines), with `row` current; a project without objects
// leaves it.
void refreshLineChoice(QComboBox* combo, int row);

}  // namespace gpswin
