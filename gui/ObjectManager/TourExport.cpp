/*
 * Turns one line object into the tour files, sampling it every 10 m. exportCommand checks the
 * selection and asks for the name, then exportTour does the work: it renders the picture, fetches
 * the ground under the samples, projects them onto the picture and writes the text files. The
 * render has to come before the projection, because it fills the camera that maps the samples.
 * Heights and picture positions are built in one loop, so line k of ".OHP" and line k of ".PM"
 * describe the same sample.
 */
#include "gui/ObjectManager/TourExport.h"

#include "LCGeoObj/LCGeoObject.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/ViewHooks.h"
#include "UtilsLib/FileNameSanitiser.h"
#include "UtilsLib/LocalSettings.h"
#include "app/Prompt.h"
#include "geometry/core/NumberText.h"
#include "geometry/meshes/Mesh2D.h"
#include "render/Camera.h"
#include "render/ProjectiveCamera.h"
#include "services/TrainingProfile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("WinObject", text); }

// Translates the text itself, so callers pass the plain literal, not the result of tr().
void warn(QWidget* parent, const char* text) { Prompt::warning(parent, tr("Fehler"), tr(text)); }

// Lines ending in "\r\n", written in one piece.
bool writeLines(const QString& path, const QStringList& lines)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves an older file as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    QByteArray bytes;
    for (const QString& l : lines) bytes += l.toLatin1() + "\r\n";
    return out.write(bytes) == bytes.size() && out.commit();
}

// The casts cut toward zero: 12.9 becomes 12 and -0.5 becomes 0. NaN has no defined int value, so
// callers replace it beforehand.
QString ints(double a, double b)
{
    return QString::number(static_cast<int>(a)) + QLatin1Char(' ') + QString::number(static_cast<int>(b));
}

// RAII wait cursor.
struct WaitCursor {
    WaitCursor() { setWaitCursor(); }
    ~WaitCursor() { unsetWaitCursor(); }
};

}  // namespace

namespace tourexport {

QString registryKey() { return QStringLiteral("SOFTWARE\\VELMAR\\PULSOR2_INSTALL\\"); }

QString installationFolder()
{
    // The key's default value is the one with an empty name.
    for (const RegistryValue& v : LocalSettings::machineValues(registryKey()))
        if (v.name.isEmpty()) return v.data.toString().replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QString();
}

// A length of 95 gives 10 samples (0 to 90), 100 gives 11. A negative length still gives one
// sample.
int sampleCount(double length) { return length < 0 ? 1 : static_cast<int>(std::floor(length / 10.0)) + 1; }

// Walks the segments with a and b as the distances at the start and end of the current one. With
// segments of 30 and 20 and d = 40, the second has a = 30, b = 50, so t = 0.5 and the result is
// its middle.
P2D pointAtDistance(const std::vector<P2D>& points, double d)
{
    if (points.empty()) return P2D(0.0, 0.0);
    double a = 0.0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const double len = distance(points[i], points[i + 1]);
        const double b = a + len;
        // The last segment takes every remaining d; the clamp below then holds the result at its
        // end point.
        if (d <= b || i + 2 == points.size()) {
            // Two equal neighbouring points give a segment of length 0, which must not be divided
            // by.
            const double t = len > 0.0 ? std::clamp((d - a) / len, 0.0, 1.0) : 0.0;
            return P2D(points[i].x + t * (points[i + 1].x - points[i].x),
                       points[i].y + t * (points[i + 1].y - points[i].y));
        }
        a = b;
    }
    // Reached only with a single point, where there is no segment to walk.
    return points.front();
}

void repairPositions(std::vector<P2D>& positions)
{
    // The exact comparison works because exportTour assigns -1 as a literal marker and doesn't
    // calculate it.
    const auto invalid = [](const P2D& p) { return p.x == -1.0 && p.y == -1.0; };
    size_t first = 0;
    while (first < positions.size() && invalid(positions[first])) ++first;
    if (first == positions.size()) {
        for (P2D& p : positions) p = P2D(0.0, 0.0);
        return;
    }
    for (size_t i = 0; i < first; ++i) positions[i] = positions[first];
    // Runs forward, so a run of invalid entries is filled from the last valid one: (-, A, -, -, B)
    // ends as (A, A, A, A, B).
    for (size_t i = first + 1; i < positions.size(); ++i)
        if (invalid(positions[i])) positions[i] = positions[i - 1];
}

// Interpolates linearly between the vertices, whose x is the distance and must not decrease. A
// profile of 2350 m gives 24 points, at 0 to 2300.
std::vector<P2D> resampleProfile(const Mesh2D& profile)
{
    std::vector<P2D> out;
    const int m = profile.vertexCount();
    if (m < 2) return out;
    const double length = profile.getVertex(m - 1).x;
    int n = static_cast<int>(std::floor(length / 100.0)) + 1;
    double step = 100.0;
    // Applies from 25000 m on. At 30000 m the step becomes 120, and the 250 points run from 0 to
    // 29880.
    if (n > 250) {
        n = 250;
        step = length / 250.0;
    }
    // Index of the segment's end vertex. It starts at 1 so that seg - 1 exists, and it never moves
    // back because e only grows.
    int seg = 1;
    for (int j = 0; j < n; ++j) {
        const double e = std::min(j * step, length);
        while (seg < m - 1 && profile.getVertex(seg).x < e) ++seg;
        const P2D a = profile.getVertex(seg - 1), b = profile.getVertex(seg);
        // Vertices with the same x would divide by zero; the first one's height is used.
        const double t = b.x > a.x ? (e - a.x) / (b.x - a.x) : 0.0;
        out.emplace_back(e, a.y + t * (b.y - a.y));
    }
    return out;
}

// Repeats passes over the samples, letting terrain load between them. Each pass asks only for
// samples still unknown, so a height once found is kept.
std::vector<P3D> groundUnderLine(const std::vector<P2D>& points, double length, int samples, const View& view,
                                 int* loadSteps)
{
    std::vector<P3D> ground(static_cast<size_t>(std::max(samples, 0)));
    std::vector<bool> known(ground.size(), false);
    // A terrain that keeps loading (a remote one on a slow line) does not
    // hold the export for ever.
    QDeadlineTimer patience(std::chrono::minutes(2));
    for (int step = 0;; ++step) {
        bool all = true;
        for (size_t k = 0; k < ground.size(); ++k) {
            if (known[k]) continue;
            const P2D at = pointAtDistance(points, std::min(10.0 * double(k), length));
            P3D p(at.x, at.y, 0.0);
            known[k] = view.terrainPoint && view.terrainPoint(at, p);
            // Stored even when the height is unknown, so x and y are valid for every sample.
            ground[k] = p;
            all = all && known[k];
        }
        if (loadSteps) *loadSteps = step;
        // loadTerrain is called only while samples are missing and time remains, so a line on
        // loaded ground ends after the first pass with a step count of 0.
        if (all || patience.hasExpired() || !view.loadTerrain || !view.loadTerrain()) break;
    }
    // NaN keeps a missing height distinct from a real height of 0, so the caller can count the
    // gaps.
    for (size_t k = 0; k < ground.size(); ++k)
        if (!known[k]) ground[k].z = std::numeric_limits<double>::quiet_NaN();
    return ground;
}

bool exportTour(QWidget* parent, Path* line, const QString& tourName, const View& view)
{
    const QString install = installationFolder();
    if (install.isEmpty()) {
        warn(parent, "Es konnte keine VANTA PULSOR II Installation gefunden werden.");
        return false;
    }
    const QString folder = install + QStringLiteral("/ActionMap");
    // The name was typed: it becomes a bare file name in the tour folder.
    const QString name = sanitiseFileName(tourName);
    const QString base = folder + QLatin1Char('/') + name;
    {
        QStringList existing;
        for (const char* suffix : {".OHP", ".PM", ".jpg", ".FHP"})
            if (QFileInfo::exists(base + QLatin1String(suffix))) existing << name + QLatin1String(suffix);
        if (!existing.isEmpty() &&
            Prompt::question(parent, tr("Rückfrage"),
                             tr("Die Tour %1 gibt es bereits. Wollen Sie sie ersetzen?").arg(name),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return false;
    }
    // Set only after the question has been answered; the destructor restores the cursor on every
    // return below.
    WaitCursor wait;
    if (!QFileInfo(folder).isDir()) {
        if (!QFileInfo(install).isDir()) {
            warn(parent, "Verzeichnis der VANTA PULSOR II Installation konnte nicht gefunden werden.");
            return false;
        }
        // Creates just this one folder level. Success is judged by the folder being there
        // afterwards.
        QDir(install).mkdir(QStringLiteral("ActionMap"));
        if (!QFileInfo(folder).isDir()) {
            warn(parent, "Das Tourenverzeichnis für VANTA PULSOR II konnte nicht angelegt werden.");
            return false;
        }
    }

    // The picture and the camera that made it.
    COGLCamera rendered;
    if (view.render) {
        const QImage picture = view.render(PictureWidth, PictureHeight, rendered);
        if (!picture.isNull()) picture.save(base + QStringLiteral(".jpg"), "JPEG", 100);
    }
    // This camera supplies the eye and viewing direction for the test below, while "rendered" does
    // the projecting.
    Camera camera;
    const bool haveCamera = view.camera && view.camera(camera);
    camera.setResolution(PictureWidth, PictureHeight);
    const P3D eye = camera.EyePos, poi = camera.Poi;
    const V3D direction = poi - eye;

    std::vector<P2D> points;
    for (int i = 0; i < line->pointCount(); ++i) points.push_back(line->pointPosition(i));
    const double length = line->length();
    // Takes the exaggeration back out of the terrain heights: with scaleZ 200 the factor is 0.5,
    // so 600 becomes 300 m.
    const double scale = 100.0 / (view.scaleZ > 0 ? view.scaleZ : 100);
    const int samples = sampleCount(length);
    const std::vector<P3D> ground = groundUnderLine(points, length, samples, view, nullptr);
    int missing = 0;
    for (const P3D& g : ground) missing += std::isnan(g.z);
    QStringList profileLines;
    std::vector<P2D> positions;
    Polygon2D raw(samples, 1);
    const BBox2D frame(P2D(0.0, 0.0), P2D(PictureWidth, PictureHeight));
    for (int k = 0; k < samples; ++k) {
        const double d = std::min(10.0 * k, length);
        const P3D p(ground[k].x, ground[k].y, std::isnan(ground[k].z) ? 0.0 : ground[k].z);
        const double h = p.z * scale;
        profileLines << ints(d, h);
        raw.setVertex(k, P2D(d, h));
        P2D position(-1.0, -1.0);
        // Only points in front of the eye are projected; a perspective projection can also map
        // points behind it into the picture.
        if (haveCamera && dot(p - eye, direction) > 0.001) {
            const P3D w = rendered.project(p.x, p.y, p.z);
            // Flips y, since picture rows count from the top: a projected y of 300 becomes row 50.
            const P2D onPicture(w.x, PictureHeight - w.y);
            if (frame.contains(onPicture)) position = onPicture;
        }
        positions.push_back(position);
    }
    // Samples outside the picture borrow a neighbour's position, so the file keeps one line per
    // sample.
    repairPositions(positions);
    QStringList positionLines;
    for (const P2D& p : positions) positionLines << ints(p.x, p.y);
    if (!writeLines(base + QStringLiteral(".OHP"), profileLines)) {
        warn(parent, "Die Höhenprofildatei konnte nicht geschrieben werden.");
        return false;
    }
    if (!writeLines(base + QStringLiteral(".PM"), positionLines)) {
        warn(parent, "Die Positionsdatei konnte nicht geschrieben werden.");
        return false;
    }

    // The user hears of heights the terrain could not give; the files are
    // written all the same, with 0 m there.
    if (missing > 0)
        Prompt::warning(parent, tr("Tourexport für VANTA PULSOR II"),
                        tr("Für %1 von %2 Punkten der Tour war kein Gelände geladen; sie haben die Höhe 0 m.")
                            .arg(missing)
                            .arg(samples));
    float slope = 0.0f;
    std::unique_ptr<Mesh2D> course(
        profileSimplifyForTraining(&raw, slope, 1, 250, 0.0f, static_cast<int>(length / 300.0)));
    // With two vertices or fewer no ".FHP" is written, and the export still counts as successful.
    if (!course || course->vertexCount() <= 2) return true;
    QStringList smoothLines;
    for (const P2D& p : resampleProfile(*course))
        smoothLines << QString::fromStdString(kex::num::fixed(p.x, 2) + " " + kex::num::fixed(p.y, 2));
    if (!writeLines(base + QStringLiteral(".FHP"), smoothLines)) {
        warn(parent, "Die Höhenprofildatei konnte nicht geschrieben werden.");
        return false;
    }
    return true;
}

void exportCommand(QWidget* parent, const QList<LCGeoObject*>& selection, const View& view)
{
    // The type check must precede the static_cast to Path below, which checks nothing itself.
    if (selection.size() != 1 || !selection.front() || selection.front()->geoObjectType() != 1) {
        warn(parent, "Es muß ein Linienobjekt ausgewählt sein.");
        return;
    }
    auto* line = static_cast<Path*>(selection.front());
    if (line->pointCount() < 2) return;
    bool ok = false;
    const QString name = Prompt::current().inputText(
        nullptr, tr("Tourexport für VANTA PULSOR II"),
        tr("Bitte geben Sie einen Namen für die Tour in VANTA PULSOR II ein:"), QString(), &ok);
    // Cancelling or entering only blanks ends the command without a message.
    if (!ok || name.trimmed().isEmpty()) return;
    exportTour(parent, line, name, view);
}

}  // namespace tourexport
