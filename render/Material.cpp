/*
 * Keeps material records in a pool, hands out checked handles to them, and sorts the vertices of a
 * textured mesh into a grid of texture tiles. findOrCreate() maps a name to a handle and
 * allocate() makes or recycles the slot behind it. The handle-based methods go through get(),
 * which turns a stale handle into a null record and so into a failure value or no effect. Grid
 * work has an order: the texture handle must be set before buildGrid(), and a tiled grid must be
 * built before addGridPoint() can place a point in it.
 */
#include "render/Material.h"

#include <GL/gl.h>
#include <strings.h>

#include <cmath>
#include <cstring>

#include "geometry/meshes/GrVertexArray.h"
#include "render/HandleCheck.h"
#include "render/ProjectiveCamera.h"

namespace {
void setColour(float out[4], float r, float g, float b, float a) {
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = a;
}
}  // namespace

unsigned int materialTextureEnvMode(int textureMode) {
    static const unsigned int modes[3] = {GL_DECAL, GL_MODULATE, GL_BLEND};
    // The range test comes before the table access, so a mode of -1 or 3 yields GL_DECAL instead
    // of reading outside the three entries.
    return textureMode >= 0 && textureMode < 3 ? modes[textureMode] : GL_DECAL;
}

// Runs from the constructor and again whenever allocate() hands out a slot, so a recycled record
// keeps nothing of its former material. The old descriptor and grid are destroyed here, which
// leaves pointers obtained earlier from getTextureDesc() or meshGrid() dangling.
void Material::reset() {
    shininess = 0.0f;
    setColour(ambient, 0, 0, 0, 1);
    setColour(diffuse, 1, 1, 1, 1);
    setColour(specular, 0, 0, 0, 1);
    setColour(emissive, 0, 0, 0, 1);
    setColour(extraColour1, 0, 0, 0, 1);
    setColour(extraColour2, 0, 0, 0, 1);
    textureMode = 0;
    textureFileName.clear();
    detailTextures.clear();
    name.clear();
    textureDesc = std::make_unique<TextureDesc>();
    texture = 0;
    hasTexture = false;
    meshGrid = std::make_unique<CMeshGrid>();
}

void Material::setTextureFileName(const char* fileName) {
    // A null name counts as an empty one: hasTexture becomes false and the descriptor is left
    // alone. For a real name textureDesc must not be null.
    textureFileName = fileName ? fileName : "";
    hasTexture = !textureFileName.empty();
    if (hasTexture) textureDesc->set(textureFileName.c_str(), 0, 255, 0, textureDesc->mipmapping, 0);
}

int Material::buildGrid(const GrVertexArray& vertices) {
    TextureAccess* access = textureAccess();
    if (texture == 0) return 0;
    const int n = vertices.getNumVertices();
    const bool tiled = access && (access->isMpfTexture(texture) || access->isEcwTexture(texture));
    if (!tiled) {
        // An untiled texture counts as a single tile, so all points go into cell (0, 0), the cell
        // whose level MeshDraw::draw() reads when it binds such a texture.
        meshGrid->resize(1, 1);
        for (int i = 0; i < n; ++i) meshGrid->addPoint(0, 0, vertices.getP3D(i));
        return n;
    }
    const int columns = static_cast<int>(static_cast<unsigned int>(access->getImageWidth(texture)));
    const int rows = static_cast<int>(static_cast<unsigned int>(access->getImageHeight(texture)));
    meshGrid->resize(columns, rows);
    if (meshGrid->columns() == 0) return n;
    for (int i = 0; i < n; ++i) {
        const P2D t = vertices.getTexCoord(i);
        // With 4 columns, t.x = 0.6 gives 2.4 and so column 2. A coordinate of exactly 1.0 would
        // give column 4, one past the end, and is therefore put in column 3.
        const int x = t.x >= 1.0 ? columns - 1 : static_cast<int>(std::floor(t.x * columns));
        const int y = t.y >= 1.0 ? rows - 1 : static_cast<int>(std::floor(t.y * rows));
        meshGrid->addPoint(x, y, vertices.getP3D(i));
    }
    // The box is copied, so the tile size worked out from it cannot shift while the loop below
    // adds more points to the grid.
    const BBox3D b = meshGrid->bounds();
    if (b.isEmpty()) return n;
    const double dx = (b.max.x - b.min.x) / columns, dy = (b.max.y - b.min.y) / rows;
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            meshGrid->addPoint(x, y, P3D(x * dx, y * dy, 0));
            meshGrid->addPoint(x, y, P3D((x + 1) * dx, y * dy, 0));
            meshGrid->addPoint(x, y, P3D(x * dx, (y + 1) * dy, 0));
            meshGrid->addPoint(x, y, P3D((x + 1) * dx, (y + 1) * dy, 0));
        }
    }
    return n;
}

void Material::addGridPoint(const float* record, int /*texCoordOffset*/) {
    TextureAccess* access = textureAccess();
    if (texture == 0 || !record) return;
    const P3D p(record[0], record[1], record[2]);
    int x = 0, y = 0;
    if (access && (access->isMpfTexture(texture) || access->isEcwTexture(texture))) {
        const BBox3D& b = meshGrid->bounds();
        const int columns = meshGrid->columns(), rows = meshGrid->rows();
        // A tiled grid needs its size and extent before a point can be placed, so a point that
        // arrives before buildGrid() has filled the grid is dropped.
        if (columns == 0 || b.isEmpty()) return;
        const double w = b.max.x - b.min.x, h = b.max.y - b.min.y;
        const double fx = w > 0 ? (p.x - b.min.x) / w * columns : 0.0;
        const double fy = h > 0 ? (p.y - b.min.y) / h * rows : 0.0;
        // The cell follows from the position within the box, clamped at both ends. For a box from
        // 0 to 100 and 4 columns, x = 60 gives 2.4 and column 2, while x = 100 gives 4 and is
        // clamped to column 3.
        x = fx < 0 ? 0 : fx >= columns ? columns - 1 : static_cast<int>(std::floor(fx));
        y = fy < 0 ? 0 : fy >= rows ? rows - 1 : static_cast<int>(std::floor(fy));
    }
    meshGrid->addPoint(x, y, p);
}

void Material::updateTileLevels(const ProjectiveCamera& camera) {
    TextureAccess* access = textureAccess();
    const int tw = access && texture ? access->textureWidth(texture) : 0;
    const int th = access && texture ? access->textureHeight(texture) : 0;
    meshGrid->updateLevels(camera, tw, th, texture, access);
}

// ---------------------------------------------------------------- registry

MaterialManager& MaterialManager::instance() {
    // The registry is created on first use and not deleted, so handles can still be looked up
    // while other static objects are destroyed at exit.
    static MaterialManager* manager = new MaterialManager();
    return *manager;
}

bool MaterialManager::CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
    // Names that differ only in case compare as equal keys, so "Steel" and "STEEL" share one
    // record, which keeps the spelling it was created with.
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

std::uint32_t MaterialManager::allocate() {
    const std::uint32_t check = nextHandleCheck();
    std::uint32_t index;
    if (freeList_.empty()) {
        // The index must fit the low 16 bits of the handle, so 65535 is the last one that can be
        // given out. Freed slots are used up before the pool grows.
        if (pool_.size() >= 65536) return 0;  // every slot index is taken
        index = static_cast<std::uint32_t>(pool_.size());
        pool_.push_back(std::make_unique<Material>());
        checkValues_.push_back(check);
    } else {
        index = freeList_.back();
        freeList_.pop_back();
        checkValues_[index] = check;
    }
    pool_[index]->reset();
    return index | (check << 16);
}

void MaterialManager::free(std::uint32_t index) {
    // A check value of 0 makes get() reject the slot until allocate() gives it a new one.
    checkValues_[index] = 0;
    freeList_.push_back(index);
}

std::uint32_t MaterialManager::findOrCreate(const std::string& name) {
    auto it = names_.find(name);
    if (it != names_.end()) return it->second;
    const std::uint32_t handle = allocate();
    if (handle == 0) return 0;
    names_.emplace(name, handle);
    pool_[handle & 0xFFFF]->setName(name);
    return handle;
}

// Handle 0x00070002 means slot 2 with check value 7; once that slot is reused with check value 8,
// the old handle yields null. The pool stores pointers, so a record keeps its address when the
// pool grows.
Material* MaterialManager::get(std::uint32_t handle) const {
    const std::uint32_t index = handle & 0xFFFF, check = handle >> 16;
    if (check == 0 || index >= pool_.size() || checkValues_[index] != check) return nullptr;
    return pool_[index].get();
}

void MaterialManager::remove(std::uint32_t handle) {
    Material* m = get(handle);
    if (!m) return;
    auto it = names_.find(m->name);
    // The map entry goes only if it still points to this handle, so a record whose name belongs to
    // another handle cannot remove that one's entry.
    if (it != names_.end() && it->second == handle) names_.erase(it);
    free(handle & 0xFFFF);
}

// sizeof gives all four floats because the field is an array, not a pointer. With a stale handle
// the setter does nothing and the getter returns false, leaving rgba untouched.
#define MATERIAL_COLOUR_ACCESS(Setter, Getter, field)                                        \
    void MaterialManager::Setter(std::uint32_t handle, float r, float g, float b, float a) { \
        if (Material* m = get(handle)) setColour(m->field, r, g, b, a);                      \
    }                                                                                        \
    bool MaterialManager::Getter(std::uint32_t handle, float rgba[4]) const {                \
        const Material* m = get(handle);                                                     \
        if (!m) return false;                                                                \
        std::memcpy(rgba, m->field, sizeof(m->field));                                       \
        return true;                                                                         \
    }

MATERIAL_COLOUR_ACCESS(setAmbient, getAmbient, ambient)
MATERIAL_COLOUR_ACCESS(setDiffuse, getDiffuse, diffuse)
MATERIAL_COLOUR_ACCESS(setSpecular, getSpecular, specular)
MATERIAL_COLOUR_ACCESS(setEmissive, getEmissive, emissive)
#undef MATERIAL_COLOUR_ACCESS

float MaterialManager::getShininess(std::uint32_t handle) const {
    const Material* m = get(handle);
    return m ? m->shininess : -1.0f;
}

bool MaterialManager::getTexture(std::uint32_t handle, unsigned int& texture) const {
    const Material* m = get(handle);
    if (!m) return false;
    texture = m->texture;
    return true;
}

const char* MaterialManager::getTextureName(std::uint32_t handle) const {
    const Material* m = get(handle);
    return m && !m->textureFileName.empty() ? m->textureFileName.c_str() : nullptr;
}

TextureDesc* MaterialManager::getTextureDesc(std::uint32_t handle) const {
    const Material* m = get(handle);
    return m ? m->textureDesc.get() : nullptr;
}

bool MaterialManager::hasTexture(std::uint32_t handle) const {
    const Material* m = get(handle);
    return m && m->hasTexture;
}

int MaterialManager::detailCount(std::uint32_t handle) const {
    const Material* m = get(handle);
    // -1 tells a stale handle apart from a material without detail pictures, which gives 0.
    return m ? static_cast<int>(m->detailTextures.size()) : -1;
}

CMeshGrid* MaterialManager::meshGrid(std::uint32_t handle) const {
    const Material* m = get(handle);
    return m ? m->meshGrid.get() : nullptr;
}

int MaterialManager::buildMeshGrid(std::uint32_t handle, const GrVertexArray& vertices) {
    Material* m = get(handle);
    return m ? m->buildGrid(vertices) : -1;
}

void MaterialManager::addGridPoint(std::uint32_t handle, const float* record, int texCoordOffset) {
    if (Material* m = get(handle)) m->addGridPoint(record, texCoordOffset);
}
