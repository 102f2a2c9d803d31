/*
 * Keeps a tree of texture pyramids in step with a moving camera. Reading a description builds one
 * top pyramid as the sole segment and a table that maps each global level to a hierarchy level and
 * a local level, where 0 is the finest. Once per frame updateView turns the camera into a box and
 * level per layer and writes a wantedLevel into the nodes. The loader, on its own thread or inside
 * updateView, then moves each node's loadedLevel towards that wish, dropping pictures before it
 * loads new ones. Binding picks the deepest ready node for a segment and uploads its pictures
 * under the node's lock when nodeState says they changed.
 */
#include "terrain/texture/HierTexData.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <sstream>

#include "render/Camera.h"
#include "render/DispOpenGL.h"
#include "terrain/pictures/TileFiles.h"

// Column 2 and row 0 give "ca". The loader mirrors its row index before calling, so with 4 rows
// its row 0 arrives here as 3 and becomes 'd'.
std::string subPyramidLetters(int column, int rowFromBottom) {
    return std::string{char('a' + column), char('a' + rowFromBottom)};
}

bool hasMpfExtension(const std::string& name) {
    if (name.size() < 4) return false;
    const std::string end = name.substr(name.size() - 4);
    return end == ".mpf" || end == ".Mpf" || end == ".MPF";
}

namespace {

// Both ends are inclusive and are cut to the images present; a range with from above to counts 0
// bytes. The loader's memory count relies on using the same ranges here when it adds and when it
// subtracts.
int64_t pictureBytes(const OGTexData& t, int from, int to) {
    int64_t bytes = 0;
    for (int l = std::max(from, 0); l <= to && l < int(t.images.size()); ++l)
        bytes += int64_t(t.images[l].size());
    return bytes;
}

}  // namespace

// ============================================================ OGCHTexData

OGCHTexData::OGCHTexData() = default;

OGCHTexData::~OGCHTexData() {
    stopLoader();
    releaseChildLocks();
}

// The flag is set under the lock, so a signal sent while the loader is busy is kept for its next
// wait. Several signals before that wait merge into one.
void OGCHTexData::signalWork() {
    std::lock_guard<std::mutex> guard(lock_);
    workPending_ = true;
    wakeUp_.notify_all();
}

// The predicate covers spurious wake-ups and signals that came before the wait. Clearing the flag
// makes the next call block until new work is signalled.
void OGCHTexData::waitForWork() {
    std::unique_lock<std::mutex> guard(lock_);
    wakeUp_.wait(guard, [this] { return workPending_; });
    workPending_ = false;
}

// Both flags are raised before the thread starts, since svc may test runFlag at once; a failed
// start takes them back.
int OGCHTexData::open(void*) {
    runFlag = true;
    running_ = true;
    if (activate(THR_NEW_LWP | THR_JOINABLE, 1) != 0) {
        running_ = false;
        runFlag = false;
        return -1;
    }
    return 0;
}

// The base class has nothing to load, so its thread ends immediately; OGCHMap2DTexData supplies
// the real loop.
int OGCHTexData::svc() {
    running_ = false;
    return 0;
}

void OGCHTexData::startLoader() {
    if (!running_) open();
}

// runFlag must fall before the signal: a loader woken by it then finds its loop condition false.
// With the order reversed it could use up the signal, go back to sleep and leave wait() blocked.
void OGCHTexData::stopLoader() {
    runFlag = false;
    signalWork();
    wait();
    running_ = false;
}

// A name with an .mpf ending is one plain pyramid, treated as a single hierarchy level. Other
// names are read as a description that lists the hierarchy levels, and the top pyramid is then
// d.mpf below its base name.
bool OGCHTexData::readMpf(const std::string& name) {
    auto top = std::make_unique<OGCTexData>();
    top->isChild = true;
    top->minFilter = minFilter;
    top->magFilter = magFilter;
    top->border = border;
    top->wrap = getOpenGLVersion() > 1.1 ? 0x812F : 0x2900;
    if (hasBaseDirectory) top->setBaseDirectory(&baseDirectory);
    if (hasMpfExtension(name)) {
        if (!top->readMpf(name)) return false;
        hLevelCount = 1;
        hLevels.assign(1, HLevel{top->columns, top->rows, 1, 1, kMaxLevels});
        header = top->header;
    } else {
        // The reader's own messages are replaced by this order of checks.
        MpfHeader h;
        std::ostringstream captured;
        // The stream buffer of std::cerr is shared by the whole program, so it is put back right
        // after the call and before one of the messages below is printed.
        std::streambuf* old = std::cerr.rdbuf(captured.rdbuf());
        const bool ok = readMpfHeader(name, hasBaseDirectory ? baseDirectory : std::string(), true, h);
        std::cerr.rdbuf(old);
        // A file that opened but gave no level count gets this one message. A file that could not
        // be opened falls through to the next check, which repeats the reader's own text.
        if (h.maxHLevels < 0 && captured.str().find("Couldn't open") == std::string::npos) {
            std::cerr << "Error: Couldn't read # of HLevels." << std::endl;
            return false;
        }
        if (!ok) {
            std::cerr << captured.str();
            return false;
        }
        header = h;
        hLevelCount = int(h.hLevels.size());
        hLevels.clear();
        // The description stores the level count third, while HLevel keeps it last, hence the
        // order 0, 1, 3, 4, 2.
        for (const auto& r : h.hLevels) hLevels.push_back(HLevel{r[0], r[1], r[3], r[4], r[2]});
        if (hLevels.empty()) return false;
        if (!top->readMpf(h.baseName + "/d.mpf")) return false;
    }
    // Without this mark assignNode and nodeFor would stop at the top node and no segment would be
    // given a level or be found.
    top->opened = true;
    // This object is itself a 1 x 1 grid whose only segment is the top pyramid; the real grid is
    // in topNode().
    columns = rows = 1;
    segments.clear();
    baseName = top->baseName;
    password = top->password;
    hasPassword = top->hasPassword;
    sizeWidth = top->sizeWidth;
    sizeHeight = top->sizeHeight;
    maxLevel = top->maxLevel;
    area = top->area;
    rowsScrambled = top->rowsScrambled;
    pictureWidth[0] = header.resolution[0];
    pictureHeight[0] = header.resolution[1];
    // Each level halves the one before, rounding down but never below 1: 1000 x 600, 500 x 300,
    // 250 x 150 and so on.
    for (int l = 1; l < kMaxLevels; ++l) {
        pictureWidth[l] = std::max(1, pictureWidth[l - 1] / 2);
        pictureHeight[l] = std::max(1, pictureHeight[l - 1] / 2);
    }
    levelWidth.assign(pictureWidth, pictureWidth + kMaxLevels);
    levelHeight.assign(pictureHeight, pictureHeight + kMaxLevels);
    fileName = name.substr(0, 199);
    // Needs a current OpenGL context, so reading belongs on the drawing thread. A second read
    // keeps the existing name.
    if (!glName) glGenTextures(1, &glName);
    wrap = getOpenGLVersion() > 1.1 ? 0x812F : 0x2900;
    boxes.assign(1, BBox3D());
    segments.push_back(std::move(top));
    // Global level k: the finest hierarchy level first, each for its level count.
    int h = hLevelCount - 1, local = 0;
    // With two hierarchy levels of which the finest has 3 levels, k = 0, 1, 2 map to hierarchy
    // level 1, local 0 to 2, and k = 3 maps to hierarchy level 0, local 0. At hierarchy level 0
    // the local number simply runs on to the end of the table.
    for (int k = 0; k < kMaxLevels; ++k) {
        levelToH[k] = std::max(h, 0);
        levelInH[k] = local++;
        if (h > 0 && local >= hLevels[size_t(h)].levelCount) {
            --h;
            local = 0;
        }
    }
    return true;
}

// ======================================================= OGCHMap2DTexData

OGCHMap2DTexData::OGCHMap2DTexData() = default;

// The loader thread runs this class's svc and uses its counters, so it has to be joined here,
// before these members go; the base destructor would be too late.
OGCHMap2DTexData::~OGCHMap2DTexData() {
    stopLoader();
    layers.clear();
}

bool OGCHMap2DTexData::readMpf(const std::string& name) {
    if (!OGCHTexData::readMpf(name)) return false;
    OGCTexData* top = topNode();
    const int segW = top->columns ? header.resolution[0] / top->columns : 0;
    const int segH = top->rows ? header.resolution[1] / top->rows : 0;
    // In 64 bits: a description may give sizes at the limits of int.
    const auto fraction = [](int segment, int resolution, int size) {
        // The share of the last segment that holds picture: a resolution of 1024 in 4 columns
        // gives segments of 256, and a real size of 1000 leaves (256 - 24) / 256 = 0.90625. A
        // segment size of 0 gives 1.
        return segment ? float(int64_t(segment) - (int64_t(resolution) - size)) / float(segment) : 1.0f;
    };
    lastFractionX = fraction(segW, header.resolution[0], header.size[0]);
    lastFractionY = fraction(segH, header.resolution[1], header.size[1]);
    return true;
}

// Passes repeat as long as they change something, because one pass brings a node at most one level
// closer. The thread sleeps when a pass had nothing to do, and clearing running_ at the end lets
// startLoader start it again.
int OGCHMap2DTexData::svc() {
    while (runFlag) {
        if (!loaderPass() && threaded && runFlag) waitForWork();
    }
    running_ = false;
    return 0;
}

// The order counts: assignNode takes the first layer that touches a node, so earlier layers win
// where boxes overlap. Null arrays mean factor 1 and offset 0, and a negative count leaves no
// layers.
void OGCHMap2DTexData::setLayers(int count, const double* extentFactors, const int* levelOffsets) {
    layers.assign(size_t(std::max(count, 0)), Layer());
    for (int i = 0; i < count; ++i) {
        layers[size_t(i)].extentFactor = extentFactors ? extentFactors[i] : 1.0;
        layers[size_t(i)].levelOffset = levelOffsets ? levelOffsets[i] : 0;
    }
}

int OGCHMap2DTexData::levelCountOfH(int h) const {
    return h >= 0 && h < int(hLevels.size()) ? hLevels[size_t(h)].levelCount : kMaxLevels;
}

// A top segment covers columnSpan finest-level segments, so 4 top columns with a span of 8 give
// 32. Without a top node the result is 0, which makes bindNode reject every index.
int OGCHMap2DTexData::finestColumns() const {
    const OGCTexData* top = topNode();
    return top ? top->columns * (hLevels.empty() ? 1 : hLevels[0].columnSpan) : 0;
}

int OGCHMap2DTexData::finestRows() const {
    const OGCTexData* top = topNode();
    return top ? top->rows * (hLevels.empty() ? 1 : hLevels[0].rowSpan) : 0;
}

int OGCHMap2DTexData::updateView(const Camera& camera) {
    const P3D eye = camera.EyePos;
    const double pi = 3.14159265358979323846;
    // The angle is used as the half angle of view, and the eye's height as the distance to the
    // ground plane: 45 degrees at height 1000 gives a half width of 1000.
    double halfX = std::tan(camera.fovX * pi / 180.0) * eye.z;
    double halfY = std::tan(camera.fovY * pi / 180.0) * eye.z;
    // Counts calls in a row with exactly the same eye position; a change of the view angle alone
    // does not reset it.
    if (eye.x != lastEye.x || eye.y != lastEye.y || eye.z != lastEye.z)
        stillFrames = 0;
    else
        ++stillFrames;
    lastEye = eye;
    // Screen pixels per ground unit times the view scale: 800 pixels over a half width of 1000
    // give 0.4 at scale 1. It is taken before the halves are fitted to the window's aspect below.
    const double dX = halfX > 0 ? viewScaleX * 0.5 * camera.xRes / halfX : 0.0;
    const double dY = halfY > 0 ? viewScaleY * 0.5 * camera.yRes / halfY : 0.0;
    const double aspect = camera.yRes > 0 ? camera.xRes / camera.yRes : 1.0;
    if (halfX > halfY)
        halfX = halfY * aspect;
    else
        halfY = halfX / aspect;

    int base = 0;
    // Counts the bits of the larger side, so 1024 gives 11, one past the level where that side is
    // 1 pixel. This very coarse start stays when the map covers hardly a pixel, and is limited
    // further down.
    for (int side = std::max(header.resolution[0], header.resolution[1]); side > 0; side >>= 1) ++base;
    if (0.6 * dX > 1.0) {
        // Walks from coarse to fine and stops at the first level where one side reaches 60 percent
        // of the need. For a square of 4096 and dX = dY = 1000, level 3 with 512 is below 600 and
        // level 2 with 1024 is taken. If none is enough, level 0 remains.
        for (int l = std::min(base, kMaxLevels - 1); l >= 0; --l) {
            base = l;
            if (pictureHeight[l] >= 0.6 * dY || pictureWidth[l] >= 0.6 * dX) break;
        }
    }
    // While the eye moves, levels finer than forcedLevel are held back. With moveFrames at 1 the
    // first frame without movement lifts this; a forcedLevel of 0 or less switches it off.
    if (forcedLevel > 0 && stillFrames < moveFrames && base < forcedLevel) base = forcedLevel;
    int globalMax = kMaxLevels - 1;
    // Finds the global number of the top pyramid's coarsest level, beyond which there is no
    // picture to ask for. If the finer hierarchy level has 3 levels and maxLevel is 5, it is 3 + 5
    // = 8.
    for (int k = 0; k < kMaxLevels; ++k)
        if (levelToH[k] == 0 && levelInH[k] == maxLevel) {
            globalMax = k;
            break;
        }
    for (Layer& layer : layers) {
        const double ex = halfX * layer.extentFactor, ey = halfY * layer.extentFactor;
        layer.box = BBox3D(P3D(eye.x - ex, eye.y - ey, 0), P3D(eye.x + ex, eye.y + ey, 1));
        const int global = std::clamp(std::min(globalMax, base + layer.levelOffset), 0, kMaxLevels - 1);
        layer.hLevel = levelToH[global];
        layer.localLevel = levelInH[global];
    }
    assignWantedLevels();
    // The wanted levels are written before the loader is woken, so its pass works towards the new
    // view. Without a thread the passes run here until nothing changes, and the frame waits for
    // the files.
    if (threaded) {
        signalWork();
        startLoader();
    } else {
        while (loaderPass()) {
        }
    }
    uploadsThisFrame = 0;
    // Each load sets the counter to 3, so the calls after the last load return 3, 2, 1 and then 0,
    // and the caller knows when it can stop redrawing.
    const int frames = redrawFrames.load();
    if (frames > 0) --redrawFrames;
    return frames;
}

void OGCHMap2DTexData::assignWantedLevels() {
    if (OGCTexData* top = topNode()) assignNode(top, 0);
}

// Here d is the hierarchy level of the parent's segments, 0 for those of the top node. Parents
// that are not opened have no children to visit, so the walk ends there.
void OGCHMap2DTexData::assignNode(OGCTexData* parent, int d) {
    if (!parent->opened) return;
    for (size_t i = 0; i < parent->segments.size(); ++i) {
        auto* node = static_cast<OGCTexData*>(parent->segments[i].get());
        const BBox3D box = i < parent->boxes.size() ? parent->boxes[i] : BBox3D();
        // The first touching layer decides. A node on the layer's hierarchy level gets its local
        // level; a node above it gets 0, since its sub-pyramid is opened only once its finest
        // picture is loaded; a node below it gets a level past its last one, which empties it.
        int wanted = -1;
        for (const Layer& layer : layers) {
            if (box.isDisjoint(layer.box)) continue;
            if (layer.hLevel == d)
                wanted = layer.localLevel;
            else if (layer.hLevel > d)
                wanted = 0;
            else
                wanted = node->levelCount + 1;
            break;
        }
        // Outside the layers a top segment still keeps its coarsest picture, so there is something
        // to draw when the view jumps there, while deeper nodes are emptied.
        if (wanted < 0) wanted = d == 0 ? parent->maxLevel : node->levelCount + 1;
        if (d == 0) wanted = std::min(wanted, parent->maxLevel);
        node->wantedLevel = wanted;
        assignNode(node, d + 1);
    }
}

bool OGCHMap2DTexData::loaderPass() {
    OGCTexData* top = topNode();
    if (!top) return false;
    // Dropping comes first so that memory is released before new pictures are read. The load call
    // stands left of the || so that it runs even when something was dropped.
    bool did = dropFinerLevels(top, 0);
    depth = 0;
    did = loadWantedLevels(top, 0) || did;
    return did;
}

bool OGCHMap2DTexData::dropFinerLevels(OGCTexData* parent, int d) {
    bool did = false;
    for (auto& s : parent->segments) {
        auto* node = static_cast<OGCTexData*>(s.get());
        const int wanted = node->wantedLevel;
        // A smaller number is a finer level. With loaded 1 and wanted 3, the pictures of levels 1
        // and 2 go and level 3 becomes the finest one held.
        if (node->loadedLevel < wanted) {
            int from;
            {
                // bindNode holds the same lock while it uploads, so no picture is cleared while
                // OpenGL reads it. The bytes must be counted before the clearing.
                std::lock_guard<std::mutex> guard(node->nodeLock());
                from = node->loadedLevel;
                node->loadedLevel = wanted;
                node->nodeState = 2;
                const int64_t bytes = pictureBytes(*node, from, std::min(wanted, kMaxLevels) - 1);
                for (int l = from; l < wanted && l < kMaxLevels; ++l) node->images[size_t(l)].clear();
                loadedBytes -= bytes;
            }
            did = true;
        }
        did = dropFinerLevels(node, d + 1) || did;
    }
    return did;
}

// Takes each node one level finer per pass, so coarse pictures appear everywhere before fine ones:
// from 5 to a wanted 2 takes three passes. A failed load leaves loadedLevel alone and does not
// count as progress, so the loader can sleep instead of retrying endlessly.
bool OGCHMap2DTexData::loadWantedLevels(OGCTexData* parent, int d) {
    bool did = false;
    for (int r = 0; r < parent->rows; ++r) {
        for (int c = 0; c < parent->columns; ++c) {
            auto* node = static_cast<OGCTexData*>(parent->segment(c, r));
            if (!node) continue;
            const int wanted = node->wantedLevel;
            if (wanted < node->loadedLevel && wanted < loadLimit) {
                // A node with nothing loaded starts at the parent's coarsest level, whatever its
                // loadedLevel was. A level whose picture is already in memory is taken over
                // without reading a file.
                const int level = std::min(parent->maxLevel, node->loadedLevel - 1);
                bool ok = level >= 0 && level < kMaxLevels && !node->images[size_t(level)].empty();
                if (!ok && level >= 0 && level < kMaxLevels) {
                    ok = node->loadTileLevel(parent->baseName, c, parent->rows - 1 - r, level,
                                             parent->maxLevel, true);
                    if (ok) {
                        // Loading the coarsest level also counts the still smaller pictures after
                        // it, up to the end of the table.
                        const int to = level == parent->maxLevel ? kMaxLevels - 1 : level;
                        loadedBytes += pictureBytes(*node, level, to);
                    }
                }
                if (ok) {
                    // loadedLevel moves only after the picture is there, because bindNode starts
                    // its upload at that level. State 1 asks for the upload.
                    std::lock_guard<std::mutex> guard(node->nodeLock());
                    node->loadedLevel = level;
                    node->nodeState = 1;
                    redrawFrames = 3;
                    ++loads;
                    did = true;
                }
            }
            // A sub-pyramid is opened once the node's picture is at openLimit or finer and a
            // deeper hierarchy level exists. If reading fails, opened stays false and a later pass
            // tries again.
            if (node->loadedLevel <= openLimit && !node->opened && d + 1 < hLevelCount) {
                const std::string sub =
                    parent->baseName + subPyramidLetters(c, parent->rows - 1 - r) + "/d.mpf";
                node->rowsScrambled = parent->rowsScrambled;
                if (node->readMpf(sub)) {
                    node->opened = true;
                    const size_t i = size_t(c) + size_t(r) * parent->columns;
                    // The children need boxes before assignNode can match them with the layers.
                    computeChildBoxes(node, i < parent->boxes.size() ? parent->boxes[i] : BBox3D());
                }
            }
            if (node->loadedLevel <= descendLimit && node->opened && !node->segments.empty())
                did = loadWantedLevels(node, d + 1) || did;
        }
    }
    return did;
}

void OGCHMap2DTexData::computeBoxes() {
    OGCTexData* top = topNode();
    if (!top || header.segmentBoxes.empty()) return;
    const BBox3D& first = header.segmentBoxes[0];
    const double x0 = first.min.x, y0 = first.min.y;
    const double w = first.max.x - first.min.x, h = first.max.y - first.min.y;
    boxes.assign(1, BBox3D(P3D(x0, y0, 0), P3D(x0 + w, y0 + h, 0)));
    computeChildBoxes(top, boxes[0]);
}

// Splits the box evenly, with row 0 at the smallest y: a width of 400 in 4 columns puts column 1
// at 100 to 200. The index order has to match the segments, since assignNode pairs them by
// position. The z range 0 to 1 equals that of the layer boxes, so x and y decide the overlap.
void OGCHMap2DTexData::computeChildBoxes(OGCTexData* node, const BBox3D& box) {
    if (node->columns <= 0 || node->rows <= 0 || box.min.x > box.max.x) return;
    const double dx = (box.max.x - box.min.x) / node->columns, dy = (box.max.y - box.min.y) / node->rows;
    node->boxes.assign(size_t(node->columns) * node->rows, BBox3D());
    for (int r = 0; r < node->rows; ++r)
        for (int c = 0; c < node->columns; ++c)
            node->boxes[size_t(c) + size_t(r) * node->columns] =
                BBox3D(P3D(box.min.x + c * dx, box.min.y + r * dy, 0),
                       P3D(box.min.x + (c + 1) * dx, box.min.y + (r + 1) * dy, 1));
}

// Divides by the span to pick a child and goes on with the remainder: with spans 8 and 1, column
// 13 leads to top segment 1 and then to its child 5. A top segment is accepted as it is; a deeper
// child counts only if its wanted and loaded levels lie within its hierarchy level, otherwise its
// parent serves.
OGCTexData* OGCHMap2DTexData::nodeFor(int column, int row, int* hIndex) const {
    OGCTexData* node = topNode();
    OGCTexData* reached = nullptr;
    int steps = 0;
    for (int h = 0; node && h < hLevelCount; ++h) {
        const int sx = std::max(hLevels[size_t(h)].columnSpan, 1),
                  sy = std::max(hLevels[size_t(h)].rowSpan, 1);
        auto* child = static_cast<OGCTexData*>(node->segment(column / sx, row / sy));
        if (!child || !node->opened || node->segments.empty()) break;
        if (steps > 0 && !(child->wantedLevel < levelCountOfH(h) && child->loadedLevel < levelCountOfH(h)))
            break;
        reached = child;
        ++steps;
        column %= sx;
        row %= sy;
        node = child;
    }
    if (hIndex) *hIndex = std::max(steps - 1, 0);
    return reached;
}

void OGCHMap2DTexData::bindSegment(int column, int row) { bindNode(column, row, false); }

// Uploads just those nodes whose finer levels were dropped (state 2), and does so outside the
// frame's upload budget.
void OGCHMap2DTexData::bindSegmentForced(int column, int row) {
    forceUpload = true;
    bindNode(column, row, true);
    forceUpload = false;
}

void OGCHMap2DTexData::bindNode(int column, int row, bool forced) {
    if (column < 0 || row < 0 || column >= finestColumns() || row >= finestRows()) {
        std::cerr << "Segment-index out of bounds!!" << std::endl;
        return;
    }
    // segmentTexRect reads currentHIndex, so the segment has to be bound before its texture
    // rectangle is asked for.
    currentNode = nodeFor(column, row, &currentHIndex);
    OGCTexData* node = currentNode;
    if (!node) return;
    if (node->loadedLevel > loadLimit) {
        node->releaseTexture();
        return;
    }
    if (forced && node->nodeState != 2) return;
    node->OGTexData::bind(-1);
    if (node->nodeState == 0) return;
    if (!forced) {
        // With the budget used up the node keeps its state and its old texture, and its upload
        // comes in a later frame; updateView resets the count.
        if (uploadsThisFrame >= uploadBudget) return;
        ++uploadsThisFrame;
    }
    std::lock_guard<std::mutex> guard(node->nodeLock());
    // Rows are packed without padding. A row of 2 RGB pixels has 6 bytes, and the default
    // alignment of 4 would make OpenGL step 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int k = 0;
    // The finest loaded level becomes mipmap 0: with loadedLevel 2, picture 2 goes to mipmap 0 and
    // picture 3 to mipmap 1. The 1 x 1 picture ends the chain and is left out when a border is
    // set.
    for (int l = node->loadedLevel; l >= 0 && l < kMaxLevels; ++l, ++k) {
        const int w = node->levelWidth[size_t(l)], h = node->levelHeight[size_t(l)];
        const bool last = w <= 1 && h <= 1;
        if (last && border != 0) break;
        glTexImage2D(GL_TEXTURE_2D, k, GLint(node->format), w, h, 0,
                     node->pixelFormat ? node->pixelFormat : GL_RGB, GL_UNSIGNED_BYTE,
                     node->images[size_t(l)].empty() ? nullptr : node->images[size_t(l)].data());
        ++nodeUploads;
        if (last) break;
    }
    node->nodeState = 0;
}

// Gives the part of the bound node's texture that belongs to one finest-level segment. With a span
// of 8, column 13 starts at 5/8 = 0.625 and ends at 0.75.
void OGCHMap2DTexData::segmentTexRect(int column, int row, double origin[2], double farCorner[2]) const {
    const HLevel span =
        hLevels.empty() ? HLevel{} : hLevels[size_t(std::clamp(currentHIndex, 0, int(hLevels.size()) - 1))];
    double fx = 1.0 / std::max(span.columnSpan, 1), fy = 1.0 / std::max(span.rowSpan, 1);
    const OGCTexData* top = topNode();
    // A single top segment may be larger than the map it holds, so the step is scaled by size over
    // resolution, for example 1000 / 1024.
    if (currentHIndex == 0 && top && top->columns == 1 && top->rows == 1 && header.resolution[0] > 0 &&
        header.resolution[1] > 0) {
        fx = double(header.size[0]) / header.resolution[0] / std::max(span.columnSpan, 1);
        fy = double(header.size[1]) / header.resolution[1] / std::max(span.rowSpan, 1);
    }
    origin[0] = (column % std::max(span.columnSpan, 1)) * fx;
    origin[1] = (row % std::max(span.rowSpan, 1)) * fy;
    double ex = fx, ey = fy;
    if (column == finestColumns() - 1) ex = fx * lastFractionX;
    if (row == finestRows() - 1) ey = fy * lastFractionY;
    farCorner[0] = origin[0] + ex;
    farCorner[1] = origin[1] + ey;
}

// Fills the top segments from one picture that shows them side by side at the coarsest level,
// which saves reading a file per segment. It returns false when that picture is absent or has
// fewer pixels than the grid has segments in a direction.
bool OGCHMap2DTexData::loadMinPictures() {
    OGCTexData* top = topNode();
    if (!top || maxLevel > loadLimit || top->columns <= 0 || top->rows <= 0) return false;
    static const char* const extensions[] = {".tiff", ".jpc", ".png", ".pne"};
    const int format = header.fileFormat;
    // The level is written as a letter, so maxLevel 5 gives ".minpic.f". Formats outside 1 to 3
    // use the first extension.
    const std::string name = baseName + ".minpic." + char('a' + maxLevel) +
                             (format >= 1 && format <= 3 ? extensions[format] : extensions[0]);
    std::optional<PicImage> picture = readTilePicture(name, nullptr);
    if (!picture) return false;
    const int sw = picture->width / top->columns, sh = picture->height / top->rows;
    if (sw <= 0 || sh <= 0) return false;
    for (int r = 0; r < top->rows; ++r) {
        for (int c = 0; c < top->columns; ++c) {
            auto* node = static_cast<OGCTexData*>(top->segment(c, r));
            std::optional<PicImage> piece = makePicture(sw, sh, picture->channels);
            if (!node || !piece) continue;
            // Rows bottom first: segment row 0 is the picture's top band.
            const int y0 = picture->height - (r + 1) * sh;
            for (int y = 0; y < sh; ++y)
                std::copy_n(picture->row(y0 + y) + size_t(c) * sw * picture->channels,
                            size_t(sw) * picture->channels, piece->row(y));
            node->takeLevelPicture(std::move(piece), maxLevel, maxLevel);
            node->wantedLevel = node->loadedLevel = maxLevel;
            node->nodeState = 1;
            // bindSegment expects finest-level indices, so the top index is multiplied by the span
            // and kept inside the grid. It uploads right here, which ties this method to the
            // drawing thread.
            bindSegment(std::min(c * std::max(hLevels[0].columnSpan, 1), finestColumns() - 1),
                        std::min(r * std::max(hLevels[0].rowSpan, 1), finestRows() - 1));
        }
    }
    return true;
}

// Without an overview picture, one loader pass runs in the caller, so the first frame can already
// have coarse pictures. The signal stays pending if the loader has not been started yet.
void OGCHMap2DTexData::loadStart() {
    if (loadMinPictures()) return;
    assignWantedLevels();
    signalWork();
    loaderPass();
}
