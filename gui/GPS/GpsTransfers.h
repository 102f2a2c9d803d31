#pragma once
// Sending project objects to a GPS device model, shared by the GPS windows:
// the selected lines as tracks or routes, the selected point objects as
// waypoints. Before sending, names are cut to what the units keep, names with
// characters outside the units' set raise a question, duplicate names are
// made distinct and over-long tracks raise the question whether to split
// them.
//
//   GpsTransfers send(this, "WinGPS_Assistent");
//   send.sendTracks(*model, GeoObjectManager::instance()->selectedObjects(), &tooLong);
//
// The project's objects keep their names: the changed names exist only in the
// device records. Every box goes through the prompt interface; texts are
// translated in the window's context. GUI thread only.

#include <QList>
#include <QString>

#include <functional>

class GPSModels;
class LCGeoObject;
class QWidget;

class GpsTransfers {
public:
    // How a transfer ended: stopped before the device call (nothing sent),
    // or the device call returned with success or failure.
    enum Outcome { NotSent, Sent, Failed };

    GpsTransfers(QWidget* parent, const char* context) : parent_(parent), context_(context) {}

    // The name rules of a model, by its device name: "Navibe GPS" takes every
    // name; the others take ASCII letters, digits, "-" and "+" only.
    static bool hasInvalidChars(const QString& deviceName, const QString& name);
    // Every character outside the set becomes "-"; the length stays.
    static QString replaceInvalidChars(const QString& name);
    // 8 for "Magellan GPS", else 10.
    static int maxWaypointNameLength(const QString& deviceName);
    // The note under a success that names were cut to the device's length.
    QString shortenedNote(int length) const;

    // The n-th duplicate of a track name (letter 'A' first): its first ten
    // characters followed by "-", the letter and "0", so at most 13.
    static QString distinctTrackName(const QString& name, QChar letter);
    // A duplicate waypoint name with the two suffix letters within `length`
    // characters.
    static QString distinctWaypointName(const QString& name, int length, QChar first, QChar second);

    // The selected lines as tracks. `takeLimit` runs before the names are
    // made (the window stores its limit field in the model); `tooLong` is set
    // when a track has more points than the model's limit.
    Outcome sendTracks(GPSModels& model, const QList<LCGeoObject*>& selection, bool* tooLong,
                       const std::function<void()>& takeLimit = {});
    // The selected lines as routes, thinned when `thin` is set.
    Outcome sendRoutes(GPSModels& model, const QList<LCGeoObject*>& selection, bool thin);
    Outcome sendWaypoints(GPSModels& model, const QList<LCGeoObject*>& selection);

    // Runs one device operation: the old error is dropped, the wait cursor
    // shows during the call, and a failure (`call` false) is reported with the
    // model's text ("Kein GPS gefunden." when it is empty). A transfer still
    // running after progressDelayMs shows a progress dialog whose
    // "Abbrechen" cancels it (the model's progress).
    bool deviceCall(GPSModels& model, const std::function<bool()>& call);
    static int progressDelayMs;
    void reportFailure(GPSModels& model);

private:
    QString tr(const char* text) const;
    // The character question: 0 keep, 2 replace, -1 stop (after the message
    // for "Nein").
    int askCharacters(const QString& format, const QString& name);
    void cancelled();

    QWidget* parent_;
    const char* context_;
};
