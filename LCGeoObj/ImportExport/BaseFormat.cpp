/*
 * Gives the format base its destructor and a refusing exportObject.
 */
#include "LCGeoObj/ImportExport/BaseFormat.h"

BaseFormat::~BaseFormat() = default;

bool BaseFormat::exportObject(LCGeoObject*, const QString&) { return false; }
