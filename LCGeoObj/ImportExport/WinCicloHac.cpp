/*
 * Copies the values of a recorded training onto the points of a line. Loading a file creates the
 * reader and fills the list, accepting the dialog applies the selected training, and then the
 * reader is deleted. The line must be set before run(), or nothing is applied.
 */
#include "LCGeoObj/ImportExport/WinCicloHac.h"

#include "LCGeoObj/ImportExport/CicloHac.h"
#include "LCGeoObj/Path.h"
#include "app/Prompt.h"

#include <QCoreApplication>
#include <QListWidgetItem>

#include <cmath>
#include <limits>

namespace {

// The series numbers passed to the reader.
enum Channel { kAltitude = 0, kPulse = 2, kCadence = 6 };

// Seconds as a look-up position: positions beyond int are outside any training.
int clampedSeconds(qint64 s) {
    // Any time before the start becomes -1, whatever its size.
    if (s < 0) return -1;
    return s > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(s);
}

}  // namespace

WinCicloHac::WinCicloHac() : QDialog(nullptr) {
    setupUi(this);
    connect(pushButtonCicloLoad, &QPushButton::clicked, this, &WinCicloHac::slotCicloLoad);
}

WinCicloHac::~WinCicloHac() { delete reader; }

// The selection is applied before the reader is deleted, because the slot reads from it. Without a
// loaded file the slot returns early and the line stays as it is.
int WinCicloHac::run() {
    const int result = Prompt::exec(*this);
    if (result == QDialog::Accepted && listWidgetCicloSelect->currentItem())
        slotCicloSelect(listWidgetCicloSelect->currentItem());
    delete reader;
    reader = nullptr;
    return result;
}

void WinCicloHac::slotCicloLoad() {
    const QStringList files = Prompt::current().openFileNames(
        nullptr, tr("Ciclosport-Dateiimport"), QString(),
        QStringLiteral("%1 (*.dat)").arg(QCoreApplication::translate("Filter", "Ciclosport-Rohdatendatei")));
    // Cancelling or choosing several files keeps the reader and list of an earlier load.
    if (files.size() != 1) return;
    delete reader;
    reader = new CicloHac(files.front());
    listWidgetCicloSelect->clear();
    for (int i = 0; i < reader->trainingCount(); ++i)
        listWidgetCicloSelect->addItem(reader->startTimeText(i));
    if (reader->trainingCount() > 0) listWidgetCicloSelect->setCurrentRow(0);
}

// Trainings are matched by their start time text, not by row. If several share it, all are applied
// in turn and later values overwrite earlier ones; a single undo snapshot, taken before the first,
// covers them all.
void WinCicloHac::slotCicloSelect(QListWidgetItem* item) {
    if (!line || !reader || !item) return;
    bool changed = false;
    for (int i = 0; i < reader->trainingCount(); ++i) {
        if (reader->startTimeText(i) != item->text()) continue;
        if (!changed) line->pushUndoSnapshot(tr(": Trainingsdaten übernommen"));
        changed = true;
        applyTraining(*reader, i, *line);
    }
    if (changed) line->setModified(true);
}

// Picks one of three ways: by distance when the training has one, by the points' own times when
// all have them, and otherwise by spreading the duration over the line's length, which also stamps
// the points.
void WinCicloHac::applyTraining(const CicloHac& reader, int i, Path& line) {
    const TrainingData training = reader.training(i);
    if (!training.valid) return;

    // The running distance along the line's 2D positions at every point.
    std::vector<double> along(static_cast<std::size_t>(line.pointCount()), 0.0);
    double d = 0.0;
    bool havePrevious = false;
    P2D previous;
    for (int k = 0; k < line.pointCount(); ++k) {
        LinkedPathPoint* p = line.point(k);
        // A null point keeps 0 in the table, and the next distance is measured from the last point
        // present.
        if (!p) continue;
        const P2D here = p->get2DPosition();
        if (havePrevious) d += distance(previous, here);
        previous = here;
        havePrevious = true;
        along[static_cast<std::size_t>(k)] = d;
    }

    if (reader.hasDistance(i)) {
        const auto pulse = reader.series(i, kPulse);
        const auto cadence = reader.series(i, kCadence);
        const auto altitude = reader.series(i, kAltitude);
        const int total = training.distance;
        for (int k = 0; k < line.pointCount(); ++k) {
            LinkedPathPoint* p = line.point(k);
            if (!p) continue;
            const double walked = along[static_cast<std::size_t>(k)];
            // Points past the end must not be truncated onto it: with a total of 5000, a walked
            // distance of 5000.7 becomes 5001, while 4999.8 becomes 4999.
            const int position = walked > total ? total + 1 : static_cast<int>(walked);
            const int v = CicloHac::lookUp(pulse, true, position, total);
            if (v != -1) p->setPulse(v);
            const int c = CicloHac::lookUp(cadence, true, position, total);
            if (c != -1) p->setRPM(c);
            const int h = CicloHac::lookUp(altitude, true, position, total);
            // Unlike pulse and cadence, a height of 0 or below is not written.
            if (h > 0) p->setHeight(h);
        }
        return;
    }

    const auto pulse = reader.series(i, kPulse);
    const int total = training.duration;
    if (line.allPointsHaveTime()) {
        LinkedPathPoint* first = nullptr;
        for (int k = 0; k < line.pointCount() && !first; ++k) first = line.point(k);
        if (!first) return;
        const QDateTime t0 = first->getDateTime();
        for (int k = 0; k < line.pointCount(); ++k) {
            LinkedPathPoint* p = line.point(k);
            if (!p) continue;
            // Seconds count from the line's first point, not from the training's start, so the two
            // clocks need not agree. The points' times are left unchanged.
            const int v = CicloHac::lookUp(pulse, false, clampedSeconds(t0.secsTo(p->getDateTime())), total);
            if (v != -1) p->setPulse(v);
        }
        return;
    }

    // The stamps count from the training's start in its clock. Within one
    // UTC offset (no change of summer time during the training) they are
    // counted in that offset, which spares a look-up of the system's time
    // zone per point; date and time of day are the local ones either way.
    QDateTime base = training.start;
    if (base.isValid() && base.timeSpec() == Qt::LocalTime &&
        base.offsetFromUtc() == base.addSecs(total).offsetFromUtc())
        base = base.toOffsetFromUtc(base.offsetFromUtc());
    const double length = line.length();
    for (int k = 0; k < line.pointCount(); ++k) {
        LinkedPathPoint* p = line.point(k);
        if (!p) continue;
        // With a length of 10000 and a duration of 3600, a point at 2500 has share 0.25 and gets
        // second 900. A line of length 0 puts all points at the start, and the cap at 1.0 keeps
        // stamps within the duration.
        const double share = length > 0.0 ? along[static_cast<std::size_t>(k)] / length : 0.0;
        const int t = static_cast<int>(std::trunc(std::min(share, 1.0) * total));
        p->setDateTime(base.addSecs(t));
        const int v = CicloHac::lookUp(pulse, false, t, total);
        if (v != -1) p->setPulse(v);
    }
}
