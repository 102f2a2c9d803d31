#pragma once
// Opening the link of a geo object from the map views (a double click in 2D,
// a click on a selected object in 3D). The link comes from a project, an
// import or a drop, so it goes through the one safe opener and the user is
// asked first; a relative link is taken relative to the project's folder.

#include <QString>

class LCGeoObject;
class QWidget;

// The object's link without surrounding white space; for a picture point
// without a link its picture file. Empty for no object.
QString geoObjectLinkText(const LCGeoObject* object);
// The folder of the open project's file; empty while the project has none.
QString projectFolder();
// Opens the object's link text (see above); 1 when the desktop took it.
int openGeoObjectLink(const LCGeoObject* object, QWidget* parent);
