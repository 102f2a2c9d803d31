#pragma once
// Scene configuration files (".cfg"): the multi-resolution model to load, the
// camera list, reference vectors, overview and sphere settings, and a list of
// materials. Read completely when the resource is created, in two passes
// (scene settings, then materials).

#include <string>
#include <vector>

#include "geometry/core/Points.h"
#include "terrain/files/FileResource.h"

struct CfgColor {
    float v[4] = {0, 0, 0, 1};
};

struct CfgDetailPicture {
    std::string fileName;
    float weight = 1.0f;
};

struct CfgMaterial {
    CfgColor ambient{{0.2f, 0.2f, 0.2f, 1.0f}};
    CfgColor diffuse{{0.8f, 0.8f, 0.8f, 1.0f}};
    CfgColor specular{{0.0f, 0.0f, 0.0f, 1.0f}};
    CfgColor emissive{{0.0f, 0.0f, 0.0f, 1.0f}};
    float shininess = 0.0f;
    std::string texturePicture;
    std::string textureMode = "decal";
    std::vector<CfgDetailPicture> detailPictures;
    int meshDisplayMode = 0;
    std::string name;
    // Bit 3 mip-mapping for this texture, bit 4 low-resolution mip-mapping.
    int flags = 0;
};

class CCfgFileResource : public CFileResource {
public:
    CCfgFileResource();
    ~CCfgFileResource() override;

    void reset() override;
    void release() override;
    bool load() override { return openByName(fileName()); }
    void unload() override {}
    int64_t memorySize() const override { return 0; }
    bool needsLoad() const override { return false; }
    std::string toString() const override;
    int typeId() const override { return kCfgFileResource; }

    bool open(const FileOpenRequest& request) override;
    bool openByName(const std::string& name) override;
    bool readConfigFile();
    bool parseSceneSettings(const std::string& fileName);
    bool parseMaterials(const std::string& fileName);

    // Bit 0 background, bit 1 horizon.
    int flags = 0;
    std::string modelFileName;
    float north[4] = {1, 1, 1, 1};
    float south[4] = {1, 1, 1, 1};
    std::string cameraFileName;
    float animationTime = 0, cameraScale = 0, fixedEpsilon = 0;
    int overviewMode = 0, normalMode = 0, sizeX = 0, sizeY = 0;
    float scaleZ = 0;
    int cameraNumber = 0, frontSphere = 0, frontSphereStart = 0, sphere = 0, sphereStart = 0;
    int directionMode = 0;  // 0 vertical, 1 arbitrary direction
    std::vector<P2D> spherePositions;
    std::vector<CfgMaterial> materials;
};
