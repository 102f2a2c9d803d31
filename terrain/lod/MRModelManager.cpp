/*
 * Keeps terrain tiles in numbered slots and hands out 32-bit handles to them, with a name table
 * that ignores case so that one name leads to one tile. Calls taking a handle look the tile up
 * first and give a neutral answer, or do nothing, when there is none. Beside the tiles it runs
 * queued method objects on a thread of its own, limits tile updates by a budget and holds futures
 * nobody waits for until their data can be freed.
 */
#include "terrain/lod/MRModelManager.h"

#include <ace/Log_Msg.h>
#include <ace/Method_Request.h>
#include <strings.h>

#include <cmath>

#include "render/HandleCheck.h"
#include "terrain/core/FutureHandOver.h"

// ----------------------------------------------------------------- Manager

Manager::Manager() : queue_(msg_queue()) {}

Manager::~Manager() = default;

// Starts a single thread running svc(), so queued requests are executed one after another. It is
// joinable, so someone has to wait for it.
int Manager::open(void*) { return activate(THR_NEW_LWP | THR_JOINABLE, 1); }

// ------------------------------------------------------------ MRModelManager

size_t MRModelManager::NoCaseHash::operator()(const std::string& name) const {
    size_t h = 1469598103934665603ull;  // FNV-1a over the lower-case bytes
    for (unsigned char c : name) {
        h ^= size_t(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
        h *= 1099511628211ull;
    }
    return h;
}

// Has to agree with NoCaseHash: names equal here must hash alike, or the table would store "Ab"
// and "AB" as two tiles.
bool MRModelManager::NoCaseEqual::operator()(const std::string& a, const std::string& b) const {
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

MRModelManager::MRModelManager() = default;

MRModelManager::~MRModelManager() {
    // Slots given back by removeTile hold null until they are reused.
    for (auto& t : tiles_)
        if (t) t->unload();
    tiles_.clear();
    names_.clear();
    // Whatever the workers still deliver belongs to the futures' other
    // holders; the data of completed ones is dropped with the list.
    pending_.clear();
}

int MRModelManager::svc() {
    for (;;) {
        ACE_Method_Request* request = queue_.dequeue();
        if (!request) return -1;
        ACE_DEBUG((LM_DEBUG, "(%t) calling method object\n"));
        const int result = request->call();
        // The loop owns each dequeued request and deletes it before looking at the result, so the
        // one that ends the thread by returning -1 is freed too.
        delete request;
        if (result == -1) return 0;
    }
}

uint32_t MRModelManager::findOrCreateTile(const std::string& name) {
    auto it = names_.find(name);
    if (it != names_.end()) return it->second;
    std::unique_ptr<MRTile> made = createMRTile(model_ && model_->typeId() == 1 ? 4 : 0);
    // The tile is made before a slot is taken, so a failure leaves the slot lists untouched.
    // Handle 0 reports it.
    if (!made) return 0;
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        if (tiles_.size() >= 65536) return 0;  // every slot index is taken
        index = uint32_t(tiles_.size());
        tiles_.emplace_back();
        checks_.push_back(0);
    }
    const uint32_t check = nextHandleCheck();
    made->name = name;
    tiles_[index] = std::move(made);
    checks_[index] = check;
    // Slot in the low 16 bits, check number above: slot 5 with check 3 gives 3 * 65536 + 5 =
    // 196613. This is why there can be no more than 65536 slots. A reused slot gets a new check
    // number, which tells its old handles from the new one.
    const uint32_t handle = index | (check << 16);
    names_[name] = handle;
    return handle;
}

uint32_t MRModelManager::openTile(int kind, const std::string& name, HeightfieldDataPtr parentData) {
    const uint32_t handle = findOrCreateTile(name);
    if (MRTile* t = tile(handle)) {
        t->manager = this;
        t->open(kind, name, std::move(parentData));
    }
    return handle;
}

void MRModelManager::removeTile(uint32_t handle) {
    MRTile* t = tile(handle);
    if (!t) return;
    auto it = names_.find(t->name);
    // The name is dropped only if it still leads to this very tile.
    if (it != names_.end() && it->second == handle) names_.erase(it);
    const uint32_t index = handle & 0xffff;
    checks_[index] = 0;
    free_.push_back(index);
    // The tile leaves its slot before it is unloaded, so during unload() neither its name nor its
    // slot leads to it any more.
    std::unique_ptr<MRTile> gone = std::move(tiles_[index]);
    gone->unload();
}

bool MRModelManager::updateTile(uint32_t handle) {
    MRTile* t = tile(handle);
    if (!t) return false;
    // A budget of 2 allows two updates that return true; the third call returns false without
    // touching the tile. Updates returning false cost nothing, and a negative budget is never
    // counted down, so it sets no limit.
    if (budget_ == 0) return false;
    const bool result = t->update();
    if (result && budget_ > 0) --budget_;
    return result;
}

void MRModelManager::drawTile(uint32_t handle) {
    if (MRTile* t = tile(handle)) t->draw();
}

void MRModelManager::invalidateTile(uint32_t handle) {
    if (MRTile* t = tile(handle)) t->invalidate();
}

void MRModelManager::releaseTile(uint32_t handle) {
    // Unlike removeTile, this keeps the slot, the name and the handle, so the tile can be opened
    // again under the same handle.
    if (MRTile* t = tile(handle)) t->unload();
}

bool MRModelManager::isTileDirty(uint32_t handle) const {
    const MRTile* t = tile(handle);
    // A missing tile counts as dirty and available, but not as ready, empty or loading.
    return t ? t->dirty : true;
}

bool MRModelManager::isTileReady(uint32_t handle) const {
    const MRTile* t = tile(handle);
    return t && t->ready;
}

MRTile* MRModelManager::markTileReady(uint32_t handle) {
    MRTile* t = tile(handle);
    // A dirty tile comes back with ready false, so a non-null result alone does not mean the tile
    // is ready.
    if (t) t->ready = !t->dirty;
    return t;
}

bool MRModelManager::isTileEmpty(uint32_t handle) const {
    const MRTile* t = tile(handle);
    return t && t->empty;
}

void MRModelManager::setTileEmpty(uint32_t handle, bool empty) {
    if (MRTile* t = tile(handle)) t->empty = empty;
}

bool MRModelManager::isTileAvailable(uint32_t handle) const {
    const MRTile* t = tile(handle);
    return t ? t->available : true;
}

bool MRModelManager::isTileLoading(uint32_t handle) const {
    const MRTile* t = tile(handle);
    return t && t->loading();
}

void MRModelManager::setNeighbourLevels(uint32_t handle, int west, int east, int north, int south) {
    if (MRTile* t = tile(handle)) {
        t->wantedLevels[0] = west;
        t->wantedLevels[1] = east;
        t->wantedLevels[2] = north;
        t->wantedLevels[3] = south;
    }
}

void MRModelManager::getNeighbourLevels(uint32_t handle, int& west, int& east, int& north, int& south) const {
    west = east = north = south = -1;
    if (const MRTile* t = tile(handle)) {
        // These are the levels the tile was built with, not those set by setNeighbourLevels, so
        // the two may differ. -1 stands for no tile.
        west = t->builtLevels[0];
        east = t->builtLevels[1];
        north = t->builtLevels[2];
        south = t->builtLevels[3];
    }
}

BBox3D MRModelManager::tileBBox(uint32_t handle) const {
    const MRTile* t = tile(handle);
    return t ? t->box : BBox3D();
}

double MRModelManager::tileScreenError(uint32_t handle, Camera camera) const {
    return tileScreenErrorSeenBy(handle, camera);
}

double MRModelManager::tileScreenErrorSeenBy(uint32_t handle, const Camera& camera) const {
    const MRTile* t = tile(handle);
    return t ? tileScreenErrorSeenBy(*t, camera) : 0.0;
}

double MRModelManager::tileScreenErrorSeenBy(const MRTile& tile, const Camera& camera) {
    const MRTile* t = &tile;
    if (t->box.isEmpty()) return 0.0;
    const P3D& eye = camera.EyePos;
    const double p = camera.pixelWidth;
    const double d = camera.distance;
    if (!(p > 0.0)) return 0.0;
    if (t->box.contains(eye)) return t->geometricError / p;
    // The nearest point of the box's faces: with the eye outside, that is
    // the nearest point of the solid box.
    const BBox3D& b = t->box;
    // Distance from v to the interval, 0 inside it: for 0 to 10, v = 12 gives 2 and v = -3 gives
    // 3.
    auto gap = [](double v, double lo, double hi) { return v < lo ? lo - v : (v > hi ? v - hi : 0.0); };
    const double gx = gap(eye.x, b.min.x, b.max.x), gy = gap(eye.y, b.min.y, b.max.y),
                 gz = gap(eye.z, b.min.z, b.max.z);
    const double r = std::min(1e20, std::sqrt(gx * gx + gy * gy + gz * gz));
    if (!(r > 0.0)) return t->geometricError / p;
    // The error shrinks with distance: error 2 at r = 100 with d = 1 and p = 0.001 gives 20, at r
    // = 200 only 10.
    return t->geometricError / r * d / p;
}

double MRModelManager::tileHeightAt(uint32_t handle, double x, double y) const {
    const MRTile* t = tile(handle);
    // The 0.0 for a missing tile cannot be told from a real height of 0.
    return t ? t->heightAt(x, y, false) : 0.0;
}

void MRModelManager::addPathSegment(uint32_t handle, const std::vector<DrapePoint>& piece,
                                    std::vector<P3D>& vertices) const {
    if (const MRTile* t = tile(handle)) t->addPathSegment(piece, vertices);
}

HeightfieldDataPtr MRModelManager::tileData(uint32_t handle) const {
    const MRTile* t = tile(handle);
    return t ? t->data() : nullptr;
}

bool MRModelManager::hasTile(const std::string& name) const { return names_.count(name) != 0; }

void MRModelManager::addPendingFuture(const CTileFileResource::Future& future) { pending_.push_back(future); }

void MRModelManager::collectPendingFutures() {
    for (auto it = pending_.begin(); it != pending_.end();) {
        CTileFileResource::Data data;
        if (terrain::takeIfReady(*it, data)) {
            // A completed future may carry no data; it leaves the list all the same, while
            // unfinished ones stay for the next call.
            if (data) data->freePayload();
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
}

void MRModelManager::setHeightScale(double scale) {
    // Differences up to 1e-10 count as no change, and a NaN fails the comparison, so the old scale
    // stays.
    if (std::fabs(scale - heightScale_) > 1e-10) heightScale_ = scale;
}
