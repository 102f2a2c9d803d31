// The object manager's "Objekt umwandeln": the current object becomes an
// object of another kind (a point another point kind, a line an area and
// back, a routed line a plain line) as one undo step ("Objekt konvertiert").
// The object keeps its id and its place in its folder or the top-level list.

#include "gui/ObjectManager/WinObject.h"

#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "app/Prompt.h"
#include "gui/ObjectManager/UndoSteps.h"
#include "gui/ObjectManager/WinConvertDialog.h"

#include <QCoreApplication>

void WinObject::slotConvertPOI() {
    LCGeoObject* object = currentObject_;
    if (!object) {
        Prompt::information(this, tr("Fehler"), tr("Kein Objekt ausgewählt!"));
        return;
    }
    if (object->geoObjectType() == 2) return;  // a folder
    deactivatePageEditing();
    const int code = WinConvertDialog::chooseDestination(object, this, "ConvertDialog", true);
    if (code < 0) return;

    pushObjectListStep(QCoreApplication::translate("Objektfenster", "Objekt konvertiert"));
    if (object->geoObjectType() == 0) {
        auto* point = static_cast<POI*>(object);
        // A new sign type writes the kind's name into the sign: the text goes
        // back afterwards, into a 3D sign made for the new kind too.
        const QString text = point->text(0, nullptr);
        const bool without3D = code == 2 || code == 3;  // markers and annotations
        point->changeKind(code, without3D ? 2 : code);
        point->setText(2, text);
    } else {
        static_cast<Path*>(object)->changePathDrawType(code);
    }

    clearPropertyPages();
    objectTree->refreshObjectItem(object);
    object->setSelected(true);
    showObjectInPanel(object);
    selectionHandling_ = false;
    objectTree->syncSelectionFromObjects();
    selectionHandling_ = true;
    objectTree->refreshAllItems();
    emit sigUpdate2D();
    emit sigUpdate3D();
}
