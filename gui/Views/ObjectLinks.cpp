/*
 * Finds the link text of a geo object, its own link first and a picture file second, and opens it
 * relative to the folder of the current project.
 */
#include "gui/Views/ObjectLinks.h"

#include <QFileInfo>

#include "LCGeoObj/POI.h"
#include "LCGeoObj/ProjectManager.h"
#include "app/ShellOpen.h"

QString geoObjectLinkText(const LCGeoObject* object) {
    if (!object) return QString();
    QString text = object->link().trimmed();
    if (text.isEmpty()) {
        if (auto* poi = dynamic_cast<const POI*>(object); poi && poi->drawType2D() == 0) {
            bool ok = false;
            text = poi->picFileName(0, &ok).trimmed();
            // The picture name counts only when picFileName reports success through ok.
            if (!ok) text.clear();
        }
    }
    return text;
}

QString projectFolder() {
    const QString file = ProjectManager::instance()->fileName();
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

int openGeoObjectLink(const LCGeoObject* object, QWidget* parent) {
    const QString text = geoObjectLinkText(object);
    // Without a link the opener is not called, so the user sees no question.
    if (text.isEmpty()) return 0;
    return openLinkSafely(text, true, parent, projectFolder());
}
