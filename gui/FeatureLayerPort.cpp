/*
 * Holds one pointer without owning it, so an installed port must outlive its use.
 */
#include "gui/FeatureLayerPort.h"

namespace {
FeatureLayerPort* gPort = nullptr;
}

FeatureLayerPort* featureLayerPort() { return gPort; }

void setFeatureLayerPort(FeatureLayerPort* port) { gPort = port; }
