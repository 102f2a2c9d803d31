/*
 * Sends selected lines and points to a GPS device as tracks, routes or waypoints. The three send
 * methods share one path: check the selection, convert the objects, settle names the device may
 * refuse, then pass the whole batch to deviceCall(). Questions to the user come before the
 * transfer, so stopping at one returns NotSent with nothing sent. deviceCall() adds the wait
 * cursor, the progress dialog and the error message, so a Failed outcome has already been
 * reported.
 */
#include "gui/GPS/GpsTransfers.h"

#include "GPSModels/GPSModels.h"
#include "LCGeoObj/LCGeoObject.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "app/Prompt.h"
#include "gui/Widgets/GuiHelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

#include <vector>

namespace {

const QString kNavibe = QStringLiteral("Navibe GPS");
const QString kMagellan = QStringLiteral("Magellan GPS");

// The pattern is anchored, so the whole name has to fit: "Tour-7+" passes, "Zürich 1" fails on the
// umlaut and the blank. An empty name passes too.
const QRegularExpression& nameRule() {
    static const QRegularExpression rule(
        QRegularExpression::anchoredPattern(QStringLiteral("([a-z]|[A-Z]|[0-9]|[-+])*")));
    return rule;
}

// These tests guard the static_casts to Path and POI in the send methods; no cast may be made
// without them.
bool isLine(const LCGeoObject* o) { return o->geoObjectType() == 1; }
bool isPoint(const LCGeoObject* o) { return o->geoObjectType() == 0; }

}  // namespace

bool GpsTransfers::hasInvalidChars(const QString& deviceName, const QString& name) {
    if (deviceName == kNavibe) return false;
    return !nameRule().match(name).hasMatch();
}

// Must accept the same characters as nameRule(), or a replaced name would still count as invalid.
// Each character is replaced by one hyphen, so a name already cut to length stays within it: "Köln
// Süd" becomes "K-ln-S-d".
QString GpsTransfers::replaceInvalidChars(const QString& name) {
    QString out = name;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                        u == '-' || u == '+';
        if (!ok) c = QLatin1Char('-');
    }
    return out;
}

int GpsTransfers::maxWaypointNameLength(const QString& deviceName) {
    return deviceName == kMagellan ? 8 : 10;
}

// Ten characters plus three give at most 13, the length to which sendTracks() cuts names:
// "Donauradweg-1" with letter A becomes "Donauradwe-A0".
QString GpsTransfers::distinctTrackName(const QString& name, QChar letter) {
    return name.left(10) + QLatin1Char('-') + letter + QLatin1Char('0');
}

// Puts a suffix of three characters on the name without passing length. For length 8, "Hof" has
// room and becomes "Hof-AA", while "Gasthaus" has its last three characters overwritten and
// becomes "Gasth-AA".
QString GpsTransfers::distinctWaypointName(const QString& name, int length, QChar first, QChar second) {
    const QString suffix = QStringLiteral("-") + first + second;
    if (name.size() < length - 3) return name + suffix;
    QString padded = name + QStringLiteral("     ");
    padded.replace(length - 3, 3, suffix);
    return padded.left(length);
}

QString GpsTransfers::tr(const char* text) const { return QCoreApplication::translate(context_, text); }

QString GpsTransfers::shortenedNote(int length) const {
    return tr("Längere Namen wurden auf %1 Zeichen gekürzt, mehr nimmt das Gerät nicht an.").arg(length);
}

void GpsTransfers::cancelled() {
    Prompt::information(parent_, tr("Übertragung abgebrochen"),
                        tr("Die Übertragung der ausgewählten Linien zum GPS wurde abgebrochen."));
}

// Returns 0 to send the name as it is, 2 to replace its characters and -1 to stop. "Nein" also
// shows the cancel message; any other answer stops without one.
int GpsTransfers::askCharacters(const QString& format, const QString& name) {
    const int chosen =
        Prompt::current().chooseButton(Prompt::Question, parent_, tr("Achtung"), format.arg(name),
                                       {tr("Ja"), tr("Nein"), tr("Zeichen ersetzen")}, 0, -1);
    if (chosen == 0 || chosen == 2) return chosen;
    if (chosen == 1) cancelled();
    return -1;
}

void GpsTransfers::reportFailure(GPSModels& model) {
    QString text = model.takeErrorText();
    if (text.isEmpty()) text = tr("Kein GPS gefunden.");
    Prompt::warning(parent_, tr("Fehler"), text);
}

// Milliseconds that a transfer must have been running before its dialog may appear.
int GpsTransfers::progressDelayMs = 500;

// Runs one blocking device call with progress display. The model calls progress during the
// transfer, and a false return from it asks for the transfer to stop.
bool GpsTransfers::deviceCall(GPSModels& model, const std::function<bool()>& call) {
    // Drops a text left from an earlier call, so that it is not reported as the cause of this one.
    model.takeErrorText();
    // A transfer that takes longer than a moment shows how far it is and
    // can be cancelled there.
    std::unique_ptr<QProgressDialog> dialog;
    QElapsedTimer clock;
    clock.start();
    // The function refers to local variables of this call, so it must be taken out of the model
    // again before the method returns.
    model.progress = [&](qint64 done, qint64 total) {
        // The dialog opens for an unfinished transfer with a known total, once the delay has
        // passed; short transfers go without one.
        if (!dialog && total > 0 && done < total && clock.elapsed() >= progressDelayMs) {
            dialog = std::make_unique<QProgressDialog>(tr("Übertragung vom und zum GPS ..."), tr("Abbrechen"), 0,
                                                       1000, parent_);
            dialog->setWindowTitle(tr("GPS"));
            dialog->setWindowModality(Qt::WindowModal);
            dialog->setMinimumDuration(0);
            dialog->setAutoClose(false);
            dialog->setAutoReset(false);
            dialog->show();
        }
        // Before the dialog exists there is nothing to cancel, so the transfer goes on.
        if (!dialog) return true;
        // Without a total the bar stays; the window still answers.
        if (total > 0) dialog->setValue(int(std::min<qint64>(done, total) * 1000 / total));
        // The device call blocks the GUI thread, so events are handled here; without this a click
        // on cancel would not arrive.
        QCoreApplication::processEvents();
        return !dialog->wasCanceled();
    };
    setWaitCursor();
    const bool ok = call();
    unsetWaitCursor();
    model.progress = nullptr;
    // The dialog goes before a failure is reported, so the message does not open behind it or
    // beside it.
    dialog.reset();
    if (!ok) reportFailure(model);
    return ok;
}

// Prepares all tracks before the first byte is sent. tooLong must not be null; it is written only
// once the selection holds a line, so the earlier returns leave the caller's value as it was.
GpsTransfers::Outcome GpsTransfers::sendTracks(GPSModels& model, const QList<LCGeoObject*>& selection,
                                               bool* tooLong, const std::function<void()>& takeLimit) {
    if (selection.isEmpty()) {
        Prompt::warning(parent_, tr("Fehler"),
                        tr("Sie müssen zunächst Linien auswählen, die exportiert werden sollen."));
        return NotSent;
    }
    QList<const Path*> lines;
    for (const LCGeoObject* o : selection)
        if (isLine(o)) lines.append(static_cast<const Path*>(o));
    if (lines.isEmpty()) {
        Prompt::warning(parent_, tr("Fehler"),
                        tr("Es müssen Linien selektiert sein, die als Wegpunkte exportiert werden können!"));
        return NotSent;
    }
    if (model.deviceName() == kMagellan && lines.size() > 1) {
        Prompt::warning(
            parent_, tr("Fehler"),
            tr("Es wird nur die erste Linie exportiert, da das Gerät nur einen Track speichern kann."));
        // The unit keeps one track: the warning holds, only the first is sent.
        lines = lines.mid(0, 1);
    }
    *tooLong = false;
    // Has to run before maxTrackPoints is read, or a limit that it puts into the model would be
    // missed.
    if (takeLimit) takeLimit();
    const int limit = model.maxTrackPoints;
    char16_t letter = 'A';
    std::vector<GPSTrack> tracks;
    QStringList used;
    const QString question =
        tr("Der Track \"%1\" enthält Zeichen die einige GPS Geräte nicht akzeptieren.\nWollen Sie trotzdem "
           "fortfahren?");
    const bool whole = model.keepsWholeNames();
    bool cut = false;
    for (const Path* line : lines) {
        GPSTrack track = line->toGPSTrack();
        QString name = whole ? track.name : track.name.left(13);
        cut = cut || name.size() < track.name.size();
        if (hasInvalidChars(model.deviceName(), name)) {
            const int answer = askCharacters(question, name);
            if (answer < 0) return NotSent;
            // Replaced before the comparison with the used names, because replacing can make two
            // names equal: "Tour 1" and "Tour_1" both become "Tour-1".
            if (answer == 2) name = replaceInvalidChars(name);
        }
        // A name already used gets a suffix with the next letter. Three lines named "Tour" are
        // sent as "Tour", "Tour-A0" and "Tour-B0"; the letter runs on across different names.
        for (const QString& other : used)
            if (name == other)
                name = whole ? name + QLatin1Char('-') + QChar(letter++) + QLatin1Char('0')
                             : distinctTrackName(name, QChar(letter++));
        used.append(name);
        track.name = name;
        // A limit below 1 is no limit in the device layer.
        if (limit > 0 && static_cast<int>(track.points.size()) > limit) *tooLong = true;
        tracks.push_back(std::move(track));
    }
    if (*tooLong) {
        const QString title = tr("Maximale Anzahl Trackpunkte wird überschritten");
        // A device that can split tracks gets three answers: split, send unsplit or cancel. For
        // the others splitting is switched off, and the user can only send or cancel.
        if (model.canSplitTracks()) {
            const auto answer =
                Prompt::question(parent_, title,
                                 tr("Die zu übertragenden Linien sind teilweise länger als die eingestellte "
                                    "Maximallänge.\nSollen "
                                    "diese Linien aufgeteilt werden?"),
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
            if (answer == QMessageBox::Yes) {
                model.distributeTrackPoints = true;
            } else if (answer == QMessageBox::No) {
                model.distributeTrackPoints = false;
            } else {
                cancelled();
                return NotSent;
            }
        } else {
            const auto answer = Prompt::question(parent_, title,
                                                 tr("Die zu übertragenden Linien sind teilweise länger als "
                                                    "die eingestellte Maximallänge.\n Soll "
                                                    "die Linie trotzdem übertragen werden?"),
                                                 QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes);
            if (answer != QMessageBox::Yes) {
                cancelled();
                return NotSent;
            }
            model.distributeTrackPoints = false;
        }
    }
    if (!deviceCall(model, [&] { return model.sendTracks(tracks); })) return Failed;
    Prompt::information(parent_, tr("Übertragung erfolgreich"),
                        tr("Die von Ihnen ausgewählten Tracks wurden erfolgreich zum GPS übertragen.") +
                            (cut ? QLatin1Char('\n') + shortenedNote(13) : QString()));
    return Sent;
}

// Like sendTracks(), but one line may yield several routes, and naming and the point limit are
// left to toGPSRoutesForDevice().
GpsTransfers::Outcome GpsTransfers::sendRoutes(GPSModels& model, const QList<LCGeoObject*>& selection,
                                               bool thin) {
    if (selection.isEmpty()) {
        Prompt::warning(parent_, tr("Fehler"),
                        tr("Sie müssen zunächst Linien auswählen, die exportiert werden sollen."));
        return NotSent;
    }
    const QString noLines =
        tr("Es müssen Linien selektiert sein, die als Wegpunkte exportiert werden können!");
    bool anyLine = false;
    for (const LCGeoObject* o : selection) anyLine = anyLine || isLine(o);
    if (!anyLine) {
        Prompt::warning(parent_, tr("Fehler"), noLines);
        return NotSent;
    }
    // A single selected object needs no letter; otherwise the lines get a, b, c in turn. The whole
    // selection counts, so one line chosen together with one point still gets an a.
    char letter = selection.size() < 2 ? 0 : 'a';
    std::vector<GPSRoute> routes;
    const QString question =
        tr("Die Route \"%1\" enthält Zeichen die einige GPS Geräte nicht akzeptieren.\nWollen Sie trotzdem "
           "fortfahren?");
    for (const LCGeoObject* o : selection) {
        if (!isLine(o)) continue;
        const auto* line = static_cast<const Path*>(o);
        // Marks where the routes of this line begin, so that a wish to replace characters reaches
        // each of them and leaves those of earlier lines alone.
        const size_t before = routes.size();
        line->toGPSRoutesForDevice(routes, letter, model.maxRoutePoints, thin);
        if (hasInvalidChars(model.deviceName(), line->name())) {
            const int answer = askCharacters(question, line->name());
            if (answer < 0) return NotSent;
            if (answer == 2)
                for (size_t i = before; i < routes.size(); ++i)
                    routes[i].name = replaceInvalidChars(routes[i].name);
        }
        if (letter) ++letter;
    }
    // Lines were selected, but their conversion may still have added no route.
    if (routes.empty()) {
        Prompt::warning(parent_, tr("Fehler"), noLines);
        return NotSent;
    }
    if (!deviceCall(model, [&] { return model.sendRoutes(routes); })) return Failed;
    Prompt::information(parent_, tr("Übertragung erfolgreich"),
                        tr("Die von Ihnen ausgewählten Routen wurden erfolgreich zum GPS übertragen."));
    return Sent;
}

GpsTransfers::Outcome GpsTransfers::sendWaypoints(GPSModels& model, const QList<LCGeoObject*>& selection) {
    if (selection.isEmpty()) {
        Prompt::warning(parent_, tr("Fehler"),
                        tr("Sie müssen zunächst Punkte auswählen, die exportiert werden sollen."));
        return NotSent;
    }
    bool anyPoint = false;
    for (const LCGeoObject* o : selection) anyPoint = anyPoint || isPoint(o);
    if (!anyPoint) {
        Prompt::warning(
            parent_, tr("Fehler"),
            tr("Es müssen Punktobjekte selektiert sein, die als Wegpunkte exportiert werden können!"));
        return NotSent;
    }
    const bool whole = model.keepsWholeNames();
    // The 0 is a placeholder: with whole names nothing is cut, and length is not used for a name
    // or the note.
    const int length = whole ? 0 : maxWaypointNameLength(model.deviceName());
    bool cut = false;
    char16_t first = 'A', second = 'A';
    std::vector<GPSWaypoint> waypoints;
    const QString question =
        tr("Der Wegpunkt \"%1\" enthält Zeichen die einige GPS Geräte nicht akzeptieren.\nWollen Sie "
           "trotzdem fortfahren?");
    for (const LCGeoObject* o : selection) {
        if (!isPoint(o)) continue;
        GPSWaypoint waypoint = static_cast<const POI*>(o)->toGPSWaypoint();
        QString name = whole ? waypoint.name() : waypoint.name().left(length);
        cut = cut || name.size() < waypoint.name().size();
        if (hasInvalidChars(model.deviceName(), name)) {
            const int answer = askCharacters(question, name);
            if (answer < 0) return NotSent;
            if (answer == 2) name = replaceInvalidChars(name);
        }
        // Goes on through the list with the new name after a change, so later entries are compared
        // with that one. Three points named "Hof" become "Hof", "Hof-AA" and "Hof-AB".
        for (const GPSWaypoint& other : waypoints) {
            if (name != other.name()) continue;
            name = whole ? name + QLatin1Char('-') + QChar(first) + QChar(second)
                         : distinctWaypointName(name, length, QChar(first), QChar(second));
            // Counts the two letters like digits: after AZ comes BA.
            if (++second > 'Z') {
                second = 'A';
                ++first;
            }
        }
        waypoint.setName(name);
        waypoints.push_back(std::move(waypoint));
    }
    if (!deviceCall(model, [&] { return model.sendWaypoints(waypoints); })) return Failed;
    Prompt::information(parent_, tr("Übertragung erfolgreich"),
                        tr("Die von Ihnen ausgewählten Wegpunkte wurden erfolgreich zum GPS übertragen.") +
                            (cut ? QLatin1Char('\n') + shortenedNote(length) : QString()));
    return Sent;
}
