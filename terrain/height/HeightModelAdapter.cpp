/*
 * Passes each port call straight on to one height model chosen at construction; setSourceOrigin
 * arrives there as setCoordSystem.
 */
#include "terrain/height/HeightModelAdapter.h"

#include "app/mapservices/HeightMap.h"
#include "terrain/height/HeightModel.h"

// The model is borrowed, not owned, so it has to outlive the adapter.
HeightModelAdapter::HeightModelAdapter(HeightModel* model)
    : model_(model ? model : HeightModel::instance()) {}

void HeightModelAdapter::clearParts() { model_->clearParts(); }

void HeightModelAdapter::setBasePath(const std::string& folder) { model_->setBasePath(folder); }

bool HeightModelAdapter::readDescriptor(const std::string& name) { return model_->readDescriptor(name); }

void HeightModelAdapter::setSourceOrigin(int system, int zone) { model_->setCoordSystem(system, zone); }

void HeightModelAdapter::setHeightSource(std::shared_ptr<HeightMap> source) {
    model_->setHeightSource(std::move(source));
}
