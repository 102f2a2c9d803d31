// The editing demo: projects for the 2D editing tools and the project
// commands, and the recent-project list of the demo product. Fixed ids and
// stored-exact positions, so every run writes the same bytes.

#include "tools/demodata/DemoData.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/ProjectManager.h"
#include "app/Product.h"
#include "app/UserDatabase.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace demo {

namespace {

// Ids count up from 4001 to 4011, so a new entry anywhere but at the end changes the ids after it
// and the bytes of the written files. The three stack ids must stay consecutive, because
// addEditObjects reaches them as kIdStack1 + i.
enum : LCGUID {
    kIdStack1 = 4001,
    kIdStack2,
    kIdStack3,
    kIdLocked,
    kIdWest,
    kIdEast,
    kIdFeeder,
    kIdSpring,
    kIdTrail,
    kIdOldLine,
    kIdOldPoint,
};

// Builds a path from offsets in metres east and north of the area's south-west corner. The caller
// receives a new object and hands it to the manager.
Path* line(int kind, LCGUID id, const char* name, std::initializer_list<std::pair<double, double>> points) {
    auto* path = new Path(kind);
    path->setId(id);
    path->setName(QString::fromUtf8(name));
    // pointAt rounds each coordinate through its file text, so equal offsets give equal positions:
    // {3000, 4200} in both meeting lines is the same point to the last digit.
    for (const auto& [east, north] : points) path->addPoint(pointAt(east, north), true);
    return path;
}

void addEditObjects(GeoObjectManager* gom) {
    // Three marker points a few metres apart: their signs overlap at every
    // zoom the map offers.
    for (int i = 0; i < 3; ++i)
        gom->addObject(makePoint(2, 2, kIdStack1 + i, QString::fromUtf8(kOverlapPoints[i]), 6000.0 + 3.0 * i,
                                 3000.0 + 2.0 * i));

    Path* locked =
        line(Path::kLine, kIdLocked, kLockedLine, {{1000, 8500}, {2500, 8700}, {4000, 8600}, {5500, 8900}});
    locked->setLocked(true);
    gom->addObject(locked);

    // The east line starts exactly where the west line ends.
    gom->addObject(line(Path::kLine, kIdWest, kMeetingLines[0], {{1500, 4000}, {2200, 4300}, {3000, 4200}}));
    gom->addObject(line(Path::kLine, kIdEast, kMeetingLines[1], {{3000, 4200}, {3700, 4500}, {4400, 4400}}));

    // Point kLinkedPointIndex of the feeder follows the spring.
    POI* spring = makePoint(1, 1, kIdSpring, QString::fromUtf8(kLinkedPoint), 0.0, 0.0);
    spring->setText(2, QString::fromUtf8(kLinkedPoint));
    auto* feeder = new Path(Path::kLine);
    feeder->setId(kIdFeeder);
    feeder->setName(QString::fromUtf8(kLinkedLine));
    const double feederPoints[][2] = {{7000, 5000}, {7300, 5400}, {7600, 5700}, {8000, 5900}};
    for (int i = 0; i < 4; ++i) {
        PathPoint p = pointAt(feederPoints[i][0], feederPoints[i][1]);
        // kLinkedPointIndex must be 0 to 3, an index into feederPoints; the position copied to the
        // spring below is read at the same index.
        if (i == kLinkedPointIndex) p.setLinkId(kIdSpring);
        feeder->addPoint(p, true);
    }
    // The spring was created at offset 0, 0 as a placeholder. Copying the point's position, rather
    // than computing it again, keeps the two identical.
    spring->setGeoPosition(feeder->point(kLinkedPointIndex)->geoPosition());
    gom->addObject(feeder);
    gom->addObject(spring);
    // Called once line and spring are both in the manager, since the link names the spring only by
    // its id.
    feeder->updateLinkedPOIs();

    // A routed line whose stored options read as route type 4 (mountain
    // bike: surface class 30 on type-0 ways).
    Path* trail = line(Path::kRouting, kIdTrail, kMtbRoute,
                       {{2000, 1000}, {2300, 1400}, {2700, 1700}, {3200, 1900}, {3600, 2400}});
    // Indices 0 and 4 are the first and last of the trail's five points.
    for (int index : {0, 4}) {
        RoutingPathPoint r;
        r.setName(index == 0 ? "Start Trail" : "Kamm");
        r.pathIndex = index;
        const PathPoint* p = trail->point(index);
        r.geoPosition = P2D(p->longitude(), p->latitude());
        r.geoUserPosition = r.geoPosition;
        trail->addRoutingPoint(r);
    }
    trail->setRoutingParameter("Typ", 0);
    trail->setRoutingParameter("Streckenbeschaffenheit", 30);
    gom->addObject(trail);
}

void addOldFormatObjects(GeoObjectManager* gom) {
    gom->addObject(line(Path::kLine, kIdOldLine, "Alter Weg", {{4000, 6000}, {4500, 6300}, {5000, 6100}}));
    gom->addObject(makePoint(2, 2, kIdOldPoint, QStringLiteral("Alter Treffpunkt"), 4500, 6400));
}

}  // namespace

// Works on the shared project manager, so whatever project it holds is dropped. An empty fill
// gives a project without objects. If the folder can't be created, saving is not tried, and both
// failures report the same message.
bool writeProject(const QString& file, double version, const QString& name,
                  const std::function<void(GeoObjectManager*)>& fill, QString* error) {
    ProjectManager* pm = ProjectManager::instance();
    pm->reset();
    pm->newProject(name);
    if (fill) fill(GeoObjectManager::instance());
    const bool ok = QDir().mkpath(QFileInfo(file).absolutePath()) && pm->saveProjectAs(file, version);
    if (!ok && error) *error = featuredb::messages::cannotWrite(file);
    // Runs after a failure too, so no objects stay behind in the shared managers.
    pm->reset();
    return ok;
}

// Ordered from oldest to newest, as writeEditProjects adds them one by one.
QStringList editDemoRecentProjects(const QString& folder) {
    QStringList files;
    for (const char* name : {kDemoProject, kEmptyProject, kMissingProject, kOldFormatProject, kEditProject})
        files << QDir(folder).absolutePath() + QLatin1Char('/') + QString::fromUtf8(name);
    return files;
}

// Stops at the first project that fails; the ones written before it stay on disk, and the recent
// list is left alone.
bool writeEditProjects(const QString& folder, const Options&, QString* error) {
    const DemoAreaScope scope(folder);
    if (!scope.hasProduct(error)) return false;
    const QString dir = QDir(folder).absolutePath() + QLatin1Char('/');
    if (!writeProject(dir + QLatin1String(kEditProject), 2.0, QStringLiteral("Bearbeiten"), addEditObjects,
                      error) ||
        !writeProject(dir + QString::fromUtf8(kOldFormatProject), 1.9, QStringLiteral("Altes Format"),
                      addOldFormatObjects, error) ||
        !writeProject(dir + QLatin1String(kEmptyProject), 2.0, QStringLiteral("Leer"), nullptr, error))
        return false;

    // The recent projects, unless a former run left them newest already.
    UserDatabase db(Product::getVendorDataDir());
    if (!db.isOpen()) {
        if (error)
            *error = QString::fromUtf8("Die Benutzerdatenbank in „%1“ lässt sich nicht öffnen.").arg(Product::getVendorDataDir());
        return false;
    }
    db.setProduct(Product::current()->getProduct());
    const QStringList files = editDemoRecentProjects(folder);
    QStringList newest;
    // The entries belong to the caller, so each is deleted once its name is copied.
    for (LastProjectEntry* e : db.getLastProjects()) {
        newest << e->getFileName();
        delete e;
    }
    // Drops the oldest name and reverses the rest: edit, old format, missing, empty. Only a list
    // of exactly these four, in this order, skips the adding below.
    QStringList expected = files.mid(1);
    std::reverse(expected.begin(), expected.end());
    if (newest != expected)
        for (const QString& f : files) {
            LastProjectEntry entry(f);
            db.addLastProject(&entry);
        }
    return true;
}

}  // namespace demo
