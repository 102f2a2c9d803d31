#include "gui/Properties/WinObjectProperties.h"

#include "gui/Properties/WinPicPoiProperties.h"

WinObjectProperties::WinObjectProperties(QWidget* parent, Qt::WindowFlags f) : QWidget(parent, f) {
    setupUi(this);
    // The panel keeps its class name as object name: the main window's
    // settings and look-ups know it by that name.
    setObjectName(QStringLiteral("WinObjectProperties"));
    // A picture dropped onto the picture field would only give its text.
    winPicPoiProperties->picLineEdit->setAcceptDrops(false);
}

QWidget* propertyPageWidget(const WinObjectProperties* panel, int index) {
    if (!panel) return nullptr;
    switch (index) {
        case WinObjectProperties::PagePicturePoint:
            return panel->winPicPoiProperties;
        case WinObjectProperties::PageTextPoint:
            return panel->winTextPoiProperties;
        case WinObjectProperties::PageMarker:
            return panel->winMarkerProperties;
        case WinObjectProperties::PageAnnotation:
            return panel->winAnnotationsProperties;
        case WinObjectProperties::PageLine:
            return panel->winPathProperties;
        case WinObjectProperties::PageArea:
            return panel->winPolygonProperties;
        case WinObjectProperties::PageLineList:
            return panel->widgetPathList;
        case WinObjectProperties::PagePointList:
            return panel->widgetPOIList;
        case WinObjectProperties::PageRoutingPath:
            return panel->winRoutingPathProperties;
        default:
            return nullptr;
    }
}

ObjectPropertyPage* propertyPage(const WinObjectProperties* panel, int index) {
    return dynamic_cast<ObjectPropertyPage*>(propertyPageWidget(panel, index));
}
