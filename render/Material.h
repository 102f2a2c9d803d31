#pragma once
// Materials of the display engine: one process-wide registry of named
// material records reached through 32-bit handles. The low 16 bits of a
// handle are the slot index, the high 16 bits the slot's check value (1 to
// 65535) at allocation, so handle 0 never names a material and handles of a
// freed slot are rejected. A record carries the lighting colours, the
// shininess, the texture picture and its mode, detail pictures, the texture
// request and handle, and the grid that splits a textured mesh over the tiles
// of its texture. GUI thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "render/MeshGrid.h"
#include "render/TextureAccess.h"

class GrVertexArray;
class ProjectiveCamera;

class Material {
public:
    Material() { reset(); }

    // Back to the defaults: black ambient, white diffuse, no texture, a fresh
    // descriptor and an empty grid.
    void reset();
    void setName(const std::string& newName) { name = newName; }
    // Takes the descriptor; the previous one is deleted.
    void setTextureDesc(std::unique_ptr<TextureDesc> desc) { textureDesc = std::move(desc); }
    // Sets the texture file name; the material then has a texture.
    void setTextureFileName(const char* fileName);

    // Fills the grid from the vertex array (positions and texture
    // coordinates); the number of vertices processed, 0 without a texture.
    int buildGrid(const GrVertexArray& vertices);
    // Adds the position of one vertex record to its cell; nothing without a
    // texture yet.
    void addGridPoint(const float* vertexRecord, int texCoordOffset);
    // Chooses the tile levels for the camera.
    void updateTileLevels(const ProjectiveCamera& camera);

    float shininess = 0.0f;
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float emissive[4];
    float extraColour1[4];
    float extraColour2[4];
    int textureMode = 0;  // 0 GL_DECAL, 1 GL_MODULATE, 2 GL_BLEND
    std::string textureFileName;
    std::vector<std::pair<std::string, float>> detailTextures;
    std::string name;
    std::unique_ptr<TextureDesc> textureDesc;
    unsigned int texture = 0;
    bool hasTexture = false;
    std::unique_ptr<CMeshGrid> meshGrid;
};

// GL texture environment mode of a material texture mode (decal for any
// other value).
unsigned int materialTextureEnvMode(int textureMode);

class MaterialManager {
public:
    static MaterialManager& instance();

    MaterialManager() = default;
    MaterialManager(const MaterialManager&) = delete;
    MaterialManager& operator=(const MaterialManager&) = delete;

    // The handle of the name (letter case ignored); a new name gets a fresh
    // record in default state.
    std::uint32_t findOrCreate(const std::string& name);
    // Frees the slot of a valid handle; the record stays for reuse.
    void remove(std::uint32_t handle);
    Material* get(std::uint32_t handle) const;

    void setAmbient(std::uint32_t handle, float r, float g, float b, float a);
    void setDiffuse(std::uint32_t handle, float r, float g, float b, float a);
    void setSpecular(std::uint32_t handle, float r, float g, float b, float a);
    void setEmissive(std::uint32_t handle, float r, float g, float b, float a);
    bool getAmbient(std::uint32_t handle, float rgba[4]) const;
    bool getDiffuse(std::uint32_t handle, float rgba[4]) const;
    bool getSpecular(std::uint32_t handle, float rgba[4]) const;
    bool getEmissive(std::uint32_t handle, float rgba[4]) const;
    float getShininess(std::uint32_t handle) const;
    bool getTexture(std::uint32_t handle, unsigned int& texture) const;
    const char* getTextureName(std::uint32_t handle) const;
    TextureDesc* getTextureDesc(std::uint32_t handle) const;
    bool hasTexture(std::uint32_t handle) const;
    int detailCount(std::uint32_t handle) const;
    CMeshGrid* meshGrid(std::uint32_t handle) const;
    int buildMeshGrid(std::uint32_t handle, const GrVertexArray& vertices);
    void addGridPoint(std::uint32_t handle, const float* vertexRecord, int texCoordOffset);

    // Number of slots ever made (the pool size).
    std::size_t poolSize() const { return pool_.size(); }

private:
    struct CaseInsensitiveLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    std::uint32_t allocate();
    void free(std::uint32_t index);

    std::vector<std::unique_ptr<Material>> pool_;
    std::vector<std::uint32_t> checkValues_;
    std::vector<std::uint32_t> freeList_;
    std::map<std::string, std::uint32_t, CaseInsensitiveLess> names_;
};

// The material handle kept in a drawable's material field.
inline std::uint32_t materialHandle(const void* field) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(field));
}
inline void* materialField(std::uint32_t handle) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(handle));
}
