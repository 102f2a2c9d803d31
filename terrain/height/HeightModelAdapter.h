#pragma once
// The height model as the product layer reaches it: start-up installs one
// adapter on the program's height model (SystemPorts::setHeightModel), and
// product switches then hand it the product's height data and online height
// source.

#include "app/SystemPorts.h"

class HeightModel;

class HeightModelAdapter : public HeightModelPort {
public:
    // Forwards to `model`, by default the program's height model.
    explicit HeightModelAdapter(HeightModel* model = nullptr);

    void clearParts() override;
    void setBasePath(const std::string& folder) override;
    bool readDescriptor(const std::string& name) override;
    void setSourceOrigin(int system, int zone) override;
    void setHeightSource(std::shared_ptr<HeightMap> source) override;

private:
    HeightModel* model_;
};
