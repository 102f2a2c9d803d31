// Project files (".vxt"): read into the object manager as when a project is
// opened, in both list styles, then every object written again and the list
// emptied.
#include "fuzz/support/Fuzz.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ObjectContainer.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/ProjectManager.h"
#include "UtilsLib/XML_File.h"

#include <stdexcept>

namespace {

// A project of every kind of object: a line with a bridge and a point tied
// to a text point, an area, a routed line, a folder inside a folder and the
// four kinds of point objects.
void fillProject() {
    GeoObjectManager* gom = GeoObjectManager::instance();
    gom->clear();
    auto* text = new POI(1, 1);
    text->setText(2, QString::fromUtf8("Hütte ]]>"));
    gom->addObject(text);
    auto* line = new Path(Path::kLine);
    for (int i = 0; i < 8; ++i) {
        PathPoint p;
        p.setGeoPosition(9.0 + 0.001 * i, 48.0 + 0.0005 * i);
        p.setHeight(400.0 + i);
        p.setDateTime(QDateTime(QDate(2026, 6, 1), QTime(8, i), Qt::UTC));
        if (i == 3) p.setLinkId(text->id());
        line->addPoint(p, true);
    }
    line->markRange(2, 5);
    line->setBridge();
    gom->addObject(line);
    auto* route = new Path(Path::kRouting);
    for (int i = 0; i < 3; ++i) {
        PathPoint p;
        p.setGeoPosition(9.1, 48.1 + 0.001 * i);
        route->addPoint(p, true);
    }
    RoutingPathPoint r;
    r.setName("Start");
    r.geoPosition = P2D(9.1, 48.1);
    route->addRoutingPoint(r);
    route->setRoutingParameter("Profil", 2);
    gom->addObject(route);
    auto* area = new Path(Path::kArea);
    for (int i = 0; i < 4; ++i) {
        PathPoint p;
        p.setGeoPosition(9.2 + 0.001 * (i % 2), 48.2 + 0.001 * (i / 2));
        area->addPoint(p, true);
    }
    gom->addObject(area);
    auto* outer = new ObjectContainer(1);
    gom->addObject(outer);
    auto* inner = new ObjectContainer(1);
    gom->addObject(inner, outer);
    gom->addObject(new POI(0, 0), inner);
    gom->addObject(new POI(2, 2), outer);
    gom->addObject(new POI(3, 2));
}

std::string projectText(bool indexed) {
    XML_File root;
    root.openForSaveToString(QStringLiteral("VX3D-Project-File"));
    root.setIndexedLists(indexed);
    XML_File version = root.addElement(QStringLiteral("Info")).addElement(QStringLiteral("ProductVersion"));
    version.writeDouble(QStringLiteral("FileFormatVersion"), indexed ? 2.0 : 1.5);
    root.addElement(QStringLiteral("Header"))
        .writeCData(QStringLiteral("description"), QStringLiteral("a]]>b"));
    XML_File content = root.addElement(QStringLiteral("Content"));
    GeoObjectManager::instance()->save(content);
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n" + root.closeToString().toLatin1().toStdString();
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    fillProject();
    seeds.add("indexed.vxt", projectText(true));
    seeds.add("numbered.vxt", projectText(false));
    GeoObjectManager::instance()->clear();
}

GLIDORA_FUZZ_TARGET(data, size) {
    const std::string path = fuzz::writeInput("input.vxt", data, size);
    ProjectManager* pm = ProjectManager::instance();
    pm->reset();
    pm->readProject(QString::fromStdString(path), false);
    GeoObjectManager* gom = GeoObjectManager::instance();
    XML_File root;
    if (root.openForSaveToString(QStringLiteral("VX3D-Project-File"))) {
        XML_File content = root.addElement(QStringLiteral("Content"));
        gom->save(content);
        root.closeToString();
    }
    gom->clear();
}
