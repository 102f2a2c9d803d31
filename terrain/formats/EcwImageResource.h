#pragma once
// ECW-style rasters (kinds "ecw", "jpc", "jp2") read through the raster-view
// layer: one view of its own per region.

#include "terrain/files/ImageFileResource.h"

class CImageFileResourceECW : public CImageFileResource {
public:
    ~CImageFileResourceECW() override { release(); }
    std::string toString() const override;
    int typeId() const override { return kImageFileECW; }
    bool readHeader() override;
    bool readRegionInto(int format, uint8_t* buffer, const RegionRequest& r) override;
};
