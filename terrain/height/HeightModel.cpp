/*
 * Answers height queries from a regular grid of samples that is split into equally sized part
 * files. readDescriptor() has to succeed first, since it sets the box, resolution and part size
 * that the rest computes with. A query turns its point into grid coordinates, takes the part from
 * a small cache or loads it, and decodes the samples. getHeight() and hasHeight() pass points
 * outside the box to the optional height source. The public queries hold lock_; the sampling and
 * loading helpers take no lock themselves and rely on it being held, as they change the cache and
 * the current part.
 */
#include "terrain/height/HeightModel.h"

#include <cryptopp/seal.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "coords/CoordManager.h"
#include "terrain/core/BuiltinKeys.h"
#include "terrain/core/DataPath.h"
#include "terrain/pictures/TileFiles.h"
#include "terrain/pyramid/KeyFileLexer.h"
#include "terrain/pyramid/MpfDescription.h"
#include "app/mapservices/HeightMap.h"

HeightModel* HeightModel::instance() {
    // Created on first use and never deleted, so it stays usable while other static objects are
    // destroyed at exit. It caches up to 12 parts.
    static HeightModel* model = new HeightModel(12);
    return model;
}

// A capacity of 0 becomes 1, because getPart() would otherwise call pop_back() on an empty list.
HeightModel::HeightModel(size_t capacity) : capacity_(capacity ? capacity : 1) {}
HeightModel::~HeightModel() = default;

void HeightModel::setBasePath(const std::string& directory) {
    std::lock_guard guard(lock_);
    // Later put in front of names as it stands, with no separator added, so the directory has to
    // end with one. It takes effect at the next readDescriptor().
    baseDirectory_ = directory;
}

bool HeightModel::readDescriptor(const std::string& name) {
    std::lock_guard guard(lock_);
    encrypted_ = false;
    fileFormat_ = 0;
    const std::string file = baseDirectory_.empty() ? name : baseDirectory_ + name;
    std::string text;
    if (!KeyFileLexer::readFile(file, text)) {
        std::cerr << "Couldn't open mpf file: " << name << std::endl;
        return false;
    }
    // -1 marks a value as not read yet; the checks after the loop rely on it.
    resolution_[0] = resolution_[1] = parts_[0] = parts_[1] = -1;
    partWidth_ = partHeight_ = 0;  // no grid until the descriptor is checked
    version_ = 1;
    baseName_.clear();
    std::string password;
    bool sawBox = false;
    KeyFileLexer in(std::move(text), 254);
    std::string line, word;
    while (in.nextLine(line)) {
        if (line.empty() || line[0] == '#' || line[0] == '[') {
            bool ok = true;
            if (line == "[BASENAME]") {
                if ((ok = in.word(word))) baseName_ = baseDirectory_ + normalizeSeparators(word);
            } else if (line == "[RESOLUTION]") {
                ok = in.integer(resolution_[0]) && in.integer(resolution_[1]);
            } else if (line == "[PARTS]") {
                ok = in.integer(parts_[0]) && in.integer(parts_[1]);
            } else if (line == "[GK_KOORDINATEN]") {
                P2D a, b, c;
                if ((ok = in.point(a) && in.point(b) && in.point(c))) {
                    box_ = BBox2D(a, b);
                    thirdPoint_ = c;
                    sawBox = true;
                }
            } else if (line == "[PASSWORD]") {
                if ((ok = in.word(word))) password = word;
            } else if (line == "[FILE ENCRYPTED]") {
                encrypted_ = true;
                // Replaces a password read earlier; a [PASSWORD] section further down would
                // replace this one in turn, as the last one wins.
                password = terrain_keys::pyramidPassword();
            } else if (line == "[FILEFORMAT]") {
                ok = in.integer(fileFormat_);
            } else if (line == "[VERSION]") {
                ok = in.integer(version_);
            } else if (line == "[COORDSYSTEM]") {
                // Without this section the system set before, for example by setCoordSystem(),
                // stays in force. The same goes for the zone.
                if ((ok = in.word(word))) coordSystem_ = coordSystemFromString(QString::fromStdString(word));
            } else if (line == "[ZONE]") {
                ok = in.integer(zone_);
            } else {
                // Comments and unknown sections are skipped silently; the warning below is for
                // lines that start with neither '#' nor '['.
                continue;
            }
            // A bad value ends the parsing but not the call: the checks below decide whether
            // enough was read before it.
            if (!ok) break;
            in.endOfValues();
            continue;
        }
        std::cout << "WARNING: Cannot parse >>" << line << "<< !!" << std::endl;
    }
    // A password of fewer than three characters counts as none, and loadPart() then passes a null
    // pointer.
    password_ = password.size() >= 3 ? password : std::string();

    if (parts_[0] == -1 || parts_[1] == -1) {
        std::cerr << "Error: Couldn't read # of Parts." << std::endl;
        return false;
    }
    if (resolution_[0] == -1 || resolution_[1] == -1) {
        std::cerr << "Error: Couldn't read Resolution." << std::endl;
        return false;
    }
    if (!sawBox) {
        std::cerr << "Error: Couldn't read GK_KOORDINATEN." << std::endl;
        return false;
    }
    // Values from the file size the grid: checked before use.
    if (parts_[0] < 1 || parts_[1] < 1 || parts_[0] > kMaxParts || parts_[1] > kMaxParts ||
        resolution_[0] < 2 || resolution_[1] < 2 || resolution_[0] % parts_[0] != 0 ||
        resolution_[1] % parts_[1] != 0) {
        std::cerr << "Error: Resolution and # of Parts do not form a grid." << std::endl;
        return false;
    }
    // Written as a negated comparison so that NaN corners are refused too. toGrid() divides by
    // these spans.
    if (!(box_.max.x > box_.min.x) || !(box_.max.y > box_.min.y)) {
        std::cerr << "Error: GK_KOORDINATEN span no area." << std::endl;
        return false;
    }
    partWidth_ = resolution_[0] / parts_[0];
    partHeight_ = resolution_[1] / parts_[1];
    // Cached parts are keyed by column and row alone, so those of the previous data set would
    // otherwise be taken for parts of this one.
    cache_.clear();
    current_.reset();
    currentColumn_ = currentRow_ = -1;
    return true;
}

void HeightModel::clearParts() {
    std::lock_guard guard(lock_);
    cache_.clear();
    current_.reset();
    // Must go along with current_: if the old position stayed, makeCurrent() would return early
    // and the null part would read as height 0.
    currentColumn_ = currentRow_ = -1;
}

void HeightModel::setHeightSource(std::shared_ptr<HeightMap> source) {
    std::lock_guard guard(lock_);
    source_ = std::move(source);
}

void HeightModel::setCoordSystem(int system, int zone) {
    std::lock_guard guard(lock_);
    coordSystem_ = system;
    zone_ = zone;
}

BBox2D HeightModel::getBBox() {
    std::lock_guard guard(lock_);
    return box_;
}
int HeightModel::coordSystem() {
    std::lock_guard guard(lock_);
    return coordSystem_;
}
int HeightModel::zone() {
    std::lock_guard guard(lock_);
    return zone_;
}

// ------------------------------------------------------------------ parts

bool HeightModel::readFloatGrid(const std::string& path, HeightPart& part) {
    FILE* f = std::fopen(resolveExistingPath(path).c_str(), "rb");
    if (!f) return false;
    std::vector<uint8_t> bytes(size_t(4) * kFloatGridSize * kFloatGridSize);
    const size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    const std::vector<uint8_t> key = terrain_keys::floatGridKey();
    const std::vector<uint8_t> iv = terrain_keys::floatGridIv();
    if (key.size() != 20 || iv.size() != 4) return false;
    CryptoPP::SEAL<>::Decryption cipher;
    cipher.SetKeyWithIV(key.data(), key.size(), iv.data(), iv.size());
    // Decrypts in place, and just the n bytes that were read. The file is encrypted after
    // compression, so this has to come before uncompress().
    cipher.ProcessData(bytes.data(), bytes.data(), n);
    // Zero-filled beforehand, so samples that a shorter stream doesn't reach read as height 0.
    part.floats.assign(size_t(kFloatGridSize) * kFloatGridSize, 0.0f);
    uLongf outLength = uLongf(part.floats.size() * sizeof(float));
    if (uncompress(reinterpret_cast<Bytef*>(part.floats.data()), &outLength, bytes.data(), uLong(n)) != Z_OK)
        return false;
    part.width = part.height = kFloatGridSize;
    return true;
}

std::shared_ptr<HeightPart> HeightModel::loadPart(int column, int row) {
    // Counts attempts, including those that fail.
    ++partLoads_;
    std::string letters = segmentName(column, row, 0);
    auto part = std::make_shared<HeightPart>();
    part->version = version_;
    if (version_ < 3) {
        // Encryption takes precedence over the file format when the extension is chosen.
        const std::string ext = encrypted_ ? ".epf" : fileFormat_ == 1 ? ".jpc" : ".tiff";
        const std::string* pw = password_.empty() ? nullptr : &password_;
        auto picture = readTilePicture(baseName_ + "." + letters + ext, pw);
        // A part must be exactly one part of the grid in RGB.
        if (!picture || picture->width != partWidth_ || picture->height != partHeight_ || picture->channels != 3)
            return nullptr;
        part->raster = std::move(picture->pixels);
        return part;
    }
    if (version_ == 3) {
        if (partWidth_ != kFloatGridSize || partHeight_ != kFloatGridSize) return nullptr;
        if (!readFloatGrid(baseName_ + "." + letters + ".dat", *part)) return nullptr;
        return part;
    }
    return nullptr;
}

std::shared_ptr<HeightPart> HeightModel::getPart(int column, int row) {
    // The list is kept with the most recently used part in front. A hit is moved there by
    // relinking its node, without copying, and a miss drops the last entry when the list is full.
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        if (it->column == column && it->row == row) {
            if (it != cache_.begin()) cache_.splice(cache_.begin(), cache_, it);
            return cache_.front().part;
        }
    }
    if (cache_.size() >= capacity_) cache_.pop_back();
    auto part = loadPart(column, row);
    if (!part) return nullptr;
    cache_.push_front({column, row, part});
    return part;
}

void HeightModel::makeCurrent(int column, int row) {
    if (column == currentColumn_ && row == currentRow_) return;
    // The current part is shared with the cache and stays alive even after its entry is dropped. A
    // failed load is remembered as null, so further samples from the same part don't try the file
    // again.
    current_ = getPart(column, row);
    currentColumn_ = column;
    currentRow_ = row;
}

int HeightModel::decodePictureSample(uint8_t r, uint8_t g, uint8_t b, int version) {
    // Packs 16 bits from the low bits of the three channels. With r=5, g=1, b=6 this gives 1024 +
    // 512 + 80 + 1 = 1617. Other versions yield 12 bits, at most 4095.
    if (version == 2) return (int(g & 63) << 10) | (int(b & 3) << 8) | (int(r & 15) << 4) | int((b >> 2) & 15);
    return ((((g >> 2) | (b & 3)) & 15) << 8) | (int(r & 15) << 4) | int((b >> 2) & 15);
}

double HeightModel::decodeSample(const HeightPart* part, int64_t k) const {
    if (!part) return 0;
    if (part->version == 3) {
        if (k < 0 || size_t(k) >= part->floats.size()) return 0;
        const float v = part->floats[size_t(k)];
        // Values below -5000 count as no data and read as 0.
        return v < -5000.0f ? 0.0 : double(v);
    }
    if (part->version > 3 || k < 0 || size_t(3 * k + 2) >= part->raster.size()) return 0;
    const uint8_t* p = &part->raster[size_t(3 * k)];
    return decodePictureSample(p[0], p[1], p[2], part->version);
}

double HeightModel::sampleAt(int ix, int iy) {
    ix = std::clamp(ix, 0, resolution_[0] - 1);
    iy = std::clamp(iy, 0, resolution_[1] - 1);
    // Part rows are numbered from the high-y end while iy grows with y, so the row is flipped; the
    // row inside the part is not. With 4 part rows of 100 samples, iy=250 falls in part row
    // 4-1-2=1, at inner row 50.
    const int column = ix / partWidth_, row = parts_[1] - 1 - iy / partHeight_;
    makeCurrent(column, row);
    return decodeSample(current_.get(), int64_t(ix % partWidth_) + int64_t(partWidth_) * (iy % partHeight_));
}

void HeightModel::cellSamples(int ix, int iy, double h[4]) {
    ix = std::clamp(ix, 0, resolution_[0] - 1);
    iy = std::clamp(iy, 0, resolution_[1] - 1);
    // The fast path needs all four corners in one part. With parts 100 wide, ix=99 has its right
    // neighbour in the next part, so the corners are then fetched one by one.
    if (ix % partWidth_ != partWidth_ - 1 && iy % partHeight_ != partHeight_ - 1 && ix != resolution_[0] - 1 &&
        iy != resolution_[1] - 1) {
        makeCurrent(ix / partWidth_, parts_[1] - 1 - iy / partHeight_);
        if (!current_) {
            std::cout << "mapbild is NULL \r\n";
            h[0] = h[1] = h[2] = h[3] = 0;
            return;
        }
        const int64_t k = int64_t(ix % partWidth_) + int64_t(partWidth_) * (iy % partHeight_);
        // Order of the corners: the sample itself, its neighbour in x, its neighbour in y, the
        // diagonal one. getHeight() depends on it.
        h[0] = decodeSample(current_.get(), k);
        h[1] = decodeSample(current_.get(), k + 1);
        h[2] = decodeSample(current_.get(), k + partWidth_);
        h[3] = decodeSample(current_.get(), k + partWidth_ + 1);
        return;
    }
    h[0] = sampleAt(ix, iy);
    // At the outer edge sampleAt() clamps the index, so the last sample is repeated instead of
    // being read past the grid.
    h[1] = sampleAt(ix + 1, iy);
    h[2] = sampleAt(ix, iy + 1);
    h[3] = sampleAt(ix + 1, iy + 1);
}

bool HeightModel::toGrid(const P2D& p, double& gx, double& gy) const {
    if (!valid()) return false;
    // The samples lie on the box edges, so n samples span n-1 cells. With 101 samples over 0 to
    // 1000, x=255 gives 25.5, halfway between samples 25 and 26.
    gx = (p.x - box_.min.x) / (box_.max.x - box_.min.x) * (resolution_[0] - 1);
    gy = (p.y - box_.min.y) / (box_.max.y - box_.min.y) * (resolution_[1] - 1);
    return std::isfinite(gx) && std::isfinite(gy);
}

P2D HeightModel::fromGrid(double gx, double gy) const {
    return P2D(box_.min.x + gx / (resolution_[0] - 1) * (box_.max.x - box_.min.x),
               box_.min.y + gy / (resolution_[1] - 1) * (box_.max.y - box_.min.y));
}

double HeightModel::getHeight(const P2D& p) {
    std::lock_guard guard(lock_);
    double gx, gy;
    if (box_.contains(p) && toGrid(p, gx, gy)) {
        const int ix = int(gx), iy = int(gy);
        const double fx = gx - ix, fy = gy - iy;
        double h[4];
        cellSamples(ix, iy, h);
        // Bilinear blend, first along y and then along x. Corners 10, 20, 30, 40 with fx=0.5 and
        // fy=0.25 give 0.5*15 + 0.5*25 = 20.
        return (1 - fx) * ((1 - fy) * h[0] + fy * h[2]) + fx * ((1 - fy) * h[1] + fy * h[3]);
    }
    if (!source_) return 0;
    const P2D geo = CoordManager::instance()->convertSystemToGeo(p.x, p.y, coordSystem_, zone_);
    return source_->getHeightAt(geo.x, geo.y);
}

bool HeightModel::hasHeight(const P2D& p) {
    std::lock_guard guard(lock_);
    // Looks at the box alone and loads no part, so true doesn't promise that the part file can be
    // read.
    if (box_.contains(p)) return true;
    if (!source_) return false;
    const P2D geo = CoordManager::instance()->convertSystemToGeo(p.x, p.y, coordSystem_, zone_);
    return source_->hasHeightAt(geo.x, geo.y);
}

bool HeightModel::readBlock(const P2D& p, int w, int h, float* out) {
    if (!out) return false;
    std::lock_guard guard(lock_);
    double gx, gy;
    if (!toGrid(p, gx, gy) || w < 0 || h < 0) return false;
    const int ix = int(gx), iy = int(gy);
    // The block must fit in the grid entirely; it isn't clipped. The sums use 64 bits so that a
    // huge w or h can't overflow past the check.
    if (ix < 0 || iy < 0 || int64_t(ix) + w > resolution_[0] || int64_t(iy) + h > resolution_[1]) return false;
    // Rows are written in order of growing y. Samples of a part that can't be loaded come out as
    // 0, and the call still returns true.
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) out[size_t(row) * w + col] = float(sampleAt(ix + col, iy + row));
    return true;
}

P2D HeightModel::snapToSample(const P2D& p) {
    std::lock_guard guard(lock_);
    double gx, gy;
    if (!toGrid(p, gx, gy)) return p;
    return fromGrid(std::trunc(gx), std::trunc(gy));
}

P2D HeightModel::snapToNextSample(const P2D& p) {
    std::lock_guard guard(lock_);
    double gx, gy;
    if (!toGrid(p, gx, gy)) return p;
    // Steps on even when p already lies on a sample: grid position 7.0 gives 8, as does 7.4.
    return fromGrid(std::trunc(gx) + 1, std::trunc(gy) + 1);
}

P2D HeightModel::snapToCellCentre(const P2D& p) {
    std::lock_guard guard(lock_);
    double gx, gy;
    if (!toGrid(p, gx, gy)) return p;
    return fromGrid(std::trunc(gx) + 0.5, std::trunc(gy) + 0.5);
}
