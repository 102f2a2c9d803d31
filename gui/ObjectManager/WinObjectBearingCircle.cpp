// The object manager's point at a bearing and circle area: a text point at a
// true bearing and distance from the current point, and an area round it.
// Each new object is one undo step ("Objekt erstellt").

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "app/Prompt.h"
#include "coords/CoordManager.h"
#include "gui/ObjectManager/BearingCircle.h"
#include "gui/ObjectManager/WinObject.h"
#include "gui/ObjectManager/WinBearingCircle.h"

namespace {

// The first selected object when it is a point.
POI* currentPoint()
{
    const QList<LCGeoObject*> selected = GeoObjectManager::instance()->selectedObjects();
    if (selected.isEmpty() || !selected.front() || selected.front()->geoObjectType() != 0) return nullptr;
    return static_cast<POI*>(selected.front());
}

constexpr Qt::WindowFlags kDialogFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;

}  // namespace

void WinObject::slotAddBearing()
{
    WinBearing dialog(this, kDialogFlags);
    if (Prompt::exec(dialog) == 0) return;
    int bearing = 0, distance = 0;
    dialog.values(bearing, distance);
    POI* current = currentPoint();
    if (!current) return;
    CoordManager* cm = CoordManager::instance();
    const P2D p = current->position2D();
    const P2D geo = cm->convert2DToGeo(p.x, p.y, true);
    const P2D north = cm->convertGeoTo2D(geo.x, geo.y + 1.0, true);
    auto* point = new POI(1, 1);
    point->setPosition2D(bearingcircle::pointAtBearing(p, north, bearing, distance));
    point->setName(tr("Peilung"));
    const QString text = tr("%1°,%2m").arg(bearing).arg(distance);
    point->setText(0, text);
    point->setText(1, text);
    setActivatePage(true);
    addObjectUndoable(point);
}

void WinObject::slotCircle()
{
    WinCircle dialog(this, kDialogFlags);
    if (Prompt::exec(dialog) == 0) return;
    const float r = dialog.radius(), f = dialog.detail();
    POI* current = currentPoint();
    if (!current) return;
    auto* area = new Path(Path::kArea);
    for (const P2D& q : bearingcircle::circleOutline(current->position2D(), r, f)) {
        PathPoint p;
        p.set2DPosition(q.x, q.y);
        area->addPoint(p, true);
    }
    area->pointsChanged();
    area->setAlpha(0, 0.4f);
    area->setAlpha(1, 0.4f);
    area->setName(tr("Umkreisfläche"));
    setActivatePage(true);
    addObjectUndoable(area);
}
