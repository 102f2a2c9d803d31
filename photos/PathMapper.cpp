/*
 * Gives images a position on a recorded line by comparing capture times with the times of the
 * line's points. mapImages shifts the image times by an offset, counts those outside the line's
 * time span, asks once how to treat them, and then walks images and points together, interpolating
 * between neighbouring points. mapImagesRelative derives the offset from one image known to belong
 * to one point and leaves the rest to mapImages. Both expect images_ to be sorted by capture time.
 */
#include "photos/PathMapper.h"

#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathQuadtree.h"
#include "app/Prompt.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

int64_t pointSeconds(const Path& line, int i)
{
    const QDateTime t = line.point(i)->getDateTime();
    // A point without a valid time counts as second 0.
    return t.isValid() ? t.toSecsSinceEpoch() : 0;
}

// How images outside the line's time span are treated.
enum OutsideChoice { PutOnEnd = 0, LeaveOut = 1, AskEach = 2 };

}  // namespace

bool PathMapper::askYesNo(const QString& text)
{
    // Any answer other than No counts as agreement.
    return Prompt::question(parent_, tr("Frage"), text, QMessageBox::Yes | QMessageBox::No) != QMessageBox::No;
}

void PathMapper::mapImages(const Path& line, int64_t offsetSeconds, bool subtract)
{
    const int n = line.pointCount();
    if (n == 0) return;
    std::vector<int64_t> times(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) times[static_cast<size_t>(i)] = pointSeconds(line, i);
    const int64_t first = times.front();
    const int64_t last = times.back();
    // A line whose last time is not later than its first offers no span to interpolate in. The
    // images are left untouched, including earlier assignments.
    if (last <= first) return;

    const auto shifted = [&](const GeoImage& image) {
        const int64_t t = image.captureTime.toSecsSinceEpoch();
        // Subtracting stops at 0: a time of 100 with an offset of 150 gives 0, not -50.
        return subtract ? std::max<int64_t>(t - offsetSeconds, 0) : t + offsetSeconds;
    };

    int before = 0, after = 0, on = 0;
    for (int i = 0; i < images_.size(); ++i) {
        const int64_t t = shifted(images_.at(i));
        if (t < first)
            ++before;
        else if (t > last)
            ++after;
        else
            ++on;
    }

    int choice = PutOnEnd;
    if (before + after > 0) {
        // With no image inside the span the method ends before the loop below, so earlier
        // assignments survive.
        if (on == 0) {
            Prompt::warning(parent_, tr("Keine Zuordnung möglich!"), tr("Kein Punkt konnte zugeordnet werden!"),
                            QMessageBox::Ok);
            return;
        }
        const QString question = tr("Wie sollen diese behandelt werden?");
        const QString beforeText = tr("%n Bild(er) liegen vor der Linie.", nullptr, before);
        const QString afterText = tr("%n Bild(er) liegen hinter der Linie.", nullptr, after);
        QString text;
        QString firstButton;
        if (after == 0) {
            text = beforeText + QLatin1Char('\n') + question;
            firstButton = tr("Auf ersten Linienpunkt setzen");
        } else if (before == 0) {
            text = afterText + QLatin1Char('\n') + question;
            firstButton = tr("Auf letzten Linienpunkt setzen");
        } else {
            text = beforeText + QLatin1Char('\n') + afterText + QLatin1Char('\n') + question;
            firstButton = tr("Auf ersten bzw. letzten Linienpunkt setzen");
        }
        // The buttons stand in the order of OutsideChoice, because the answer is compared with its
        // values. Both must be changed together.
        choice = Prompt::choose(Prompt::Question, parent_, tr("Zuordnung nur teilweise möglich!"), text,
                                {firstButton, tr("Nicht zuweisen"), tr("Einzeln abfragen")}, PutOnEnd, AskEach);
    }

    int k = 0;
    for (int i = 0; i < images_.size(); ++i) {
        GeoImage& image = images_.at(i);
        // An image that is skipped below keeps -1 as the mark of no assignment. Its coordinates
        // are not reset here.
        image.pointIndex = -1;
        image.segmentSeconds = 0.0f;
        int64_t t = shifted(image);
        if (t < first || t > last) {
            if (choice == LeaveOut) continue;
            if (choice == AskEach) {
                const QString text =
                    t < first ? tr("Die Datei %1 besitzt ein Datum vor dem Pfad. Möchten Sie der Datei die "
                                   "Geo-Koordinaten des ersten Punktes auf dem Pfad zuweisen?")
                              : tr("Die Datei %1 besitzt ein Datum nach dem Pfad. Möchten Sie der Datei die "
                                   "Geo-Koordinaten des letzten Punktes auf dem Pfad zuweisen?");
                if (!askYesNo(text.arg(image.name))) continue;
            }
        }
        // Images outside the span that were not skipped move to the nearer end. As t is then at
        // most the last time, the search below stops at the last point at the latest.
        t = std::clamp(t, first, last);
        // The list is in ascending time: the search only moves forward.
        while (k < n && t > times[static_cast<size_t>(k)]) ++k;
        k = std::min(k, n - 1);
        const int prev = std::max(k - 1, 0);
        const int64_t tk = times[static_cast<size_t>(k)];
        const int64_t tp = times[static_cast<size_t>(prev)];
        const PathPoint* a = line.point(prev);
        const PathPoint* b = line.point(k);
        double lon = b->longitude();
        double lat = b->latitude();
        // A height only where the line has one at both ends of the segment.
        std::optional<double> height;
        if (b->hasHeight()) height = b->height();
        // With points at 100 and 200 and t = 125 the weights are 75 and 25 over a span of 100, so
        // longitudes 8.0 and 8.4 give 8.1. The nearer point weighs more. At the very first point
        // prev equals k, and this test avoids a division by zero; the point's own values stay.
        if (tk > tp) {
            const double span = static_cast<double>(tk - tp);
            const double wa = static_cast<double>(tk - t);
            const double wb = static_cast<double>(t - tp);
            lon = (a->longitude() * wa + b->longitude() * wb) / span;
            lat = (a->latitude() * wa + b->latitude() * wb) / span;
            // The end point's height was only meant for the case without a segment.
            height.reset();
            if (a->hasHeight() && b->hasHeight()) height = (a->height() * wa + b->height() * wb) / span;
        }
        image.longitude = toLongitude(lon);
        image.latitude = toLatitude(lat);
        image.altitude = height;
        // The index names the start of the segment, so an image exactly on the last point gets the
        // index of the point before it.
        image.pointIndex = prev;
        image.segmentSeconds = static_cast<float>(tk - tp);
    }
}

void PathMapper::mapImagesRelative(const Path& line, int pointIndex, int imageIndex)
{
    if (pointIndex < 0 || pointIndex >= line.pointCount() || imageIndex < 0 || imageIndex >= images_.size()) return;
    const int64_t d = images_.at(imageIndex).captureTime.toSecsSinceEpoch();
    const int64_t e = pointSeconds(line, pointIndex);
    // mapImages takes the offset as a magnitude and a direction. An image at 5000 and a point at
    // 4700 give 300 to subtract; an image at 4000 gives 700 to add. Either way the chosen image
    // lands exactly on the point's time.
    mapImages(line, d >= e ? d - e : e - d, d >= e);
}
