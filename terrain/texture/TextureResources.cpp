#define GL_GLEXT_PROTOTYPES 1
#include "terrain/texture/TextureResources.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <QOpenGLContext>

#include <ace/Time_Value.h>

#include <algorithm>
#include <cstring>

#include "render/DispOpenGL.h"
#include "terrain/core/FutureHandOver.h"
#include "terrain/core/MemoryStatus.h"
#include "terrain/files/FileKind.h"
#include "terrain/files/FileManager.h"
#include "terrain/formats/ImageFormats.h"
#include "terrain/texture/TextureManager.h"

namespace {

unsigned glFormatOf(uint32_t pixelFormat) {
    switch (pixelFormat) {
        case 0:
            return GL_RGBA;
        case 2:
            return GL_LUMINANCE_ALPHA;
        case 3:
            return GL_LUMINANCE;
        default:
            return GL_RGB;
    }
}

bool futureReady(CImageFileResource::Future& f) { return terrain::futureReady(f); }

ImageRegion takeFuture(CImageFileResource::Future& f) { return terrain::waitForAnswer(f); }

}  // namespace

// ================================================================= base

void CTextureResource::reset() {
    CBaseResource::reset();
    flags &= kTrilinear;
    key.clear();
    sourceName.clear();
    for (auto& t : requestTexts) t.clear();
    kind = textureType = pixelFormat = 0;
    initialLevel = 0;
    alpha = 255;
    asynchronous = 0;
    lastBindTime = 0;
    requestOption = 0;
}

bool CTextureResource::create(const void* descriptor) {
    return descriptor && createFromDesc(*static_cast<const terrain::TextureDesc*>(descriptor));
}

bool CTextureResource::createFromDesc(const terrain::TextureDesc&) { return false; }
bool CTextureResource::bind(int) { return false; }
bool CTextureResource::setBorderPixels(const uint8_t*, int) { return false; }
bool CTextureResource::open(const std::string&) { return false; }
bool CTextureResource::openLevelFiles(const std::string&) { return false; }
bool CTextureResource::bindSegment(int, int, int) { return false; }

void CTextureResource::copyCommon(const terrain::TextureDesc& d) {
    setFlag(kMipmapped, d.mipmapping());
    setFlag(kBordered, d.border());
    setFlag(kSeparateUpload, d.separateLevels());
    kind = d.kind;
    pixelFormat = d.pixelFormat;
    initialLevel = d.initialLevel;
    alpha = d.alpha;
    key = d.key;
    asynchronous = d.asynchronous;
    textureType = d.textureType ? d.textureType : detectTextureType(d);
    requestTexts[0] = d.requestText1;
    requestTexts[1] = d.requestText2;
}

// ============================================================= standard

CStandardTextureResource::CStandardTextureResource() { CStandardTextureResource::reset(); }
CStandardTextureResource::~CStandardTextureResource() = default;

void CStandardTextureResource::reset() {
    CTextureResource::reset();
    levelData.clear();
    widths.clear();
    heights.clear();
    std::fill(std::begin(sourceArea), std::end(sourceArea), 0);
    std::fill(std::begin(targetArea), std::end(targetArea), 0);
    keySuffix.clear();
    levelFiles.clear();
    pending = CImageFileResource::Future();
    pendingFlag = false;
    pendingLevel = -1;
    loadable = true;
    dataLayout = 0;
    maxWidth = maxHeight = 0;
}

void CStandardTextureResource::release() {
    unload();
    reset();
}

bool CStandardTextureResource::load() {
    if (kind != 0) return false;
    return loadLevel(sourceName, initialLevel, maxWidth, maxHeight);
}

void CStandardTextureResource::dropPendingRequest() {
    if (pendingFlag) {
        if (futureReady(pending)) {
            takeFuture(pending);  // its pixels go with the answer
        } else if (CTextureManager* m = CTextureManager::instance()) {
            m->addPendingRequest(pending);
        }
    }
    pending = CImageFileResource::Future();
    pendingFlag = false;
    pendingLevel = -1;
}

void CStandardTextureResource::unload() {
    dropPendingRequest();
    freeLevels(0, levelCount() - 1);
}

int64_t CStandardTextureResource::memorySize() const {
    const int finest = finestLoadedLevel();
    if (finest == kNone) return 0;
    return int64_t(levelData[finest].size());
}

bool CStandardTextureResource::needsLoad() const { return finestLoadedLevel() == kNone; }

bool CStandardTextureResource::hasAllLevels() const {
    return levelCount() > 0 && levelHasPixels(levelCount() - 1);
}

int CStandardTextureResource::finestLoadedLevel() const {
    for (int i = 0; i < levelCount(); ++i)
        if (!levelData[i].empty()) return i;
    return kNone;
}

int CStandardTextureResource::coarsestLoadedLevel() const {
    for (int i = levelCount() - 1; i >= 0; --i)
        if (!levelData[i].empty()) return i;
    return kNone;
}

void CStandardTextureResource::freeLevels(int from, int to) {
    from = std::max(from, 0);
    to = std::min(to, levelCount() - 1);
    for (int i = from; i <= to; ++i) levelData[i] = std::vector<uint8_t>();
}

void CStandardTextureResource::generateLevels(int from, int to) {
    const int bpp = bytesPerPixel();
    if (bpp == 0 || from < 1) return;
    to = std::min(to, levelCount() - 1);
    const bool border = flag(kBordered);
    const int b = border ? 1 : 0;
    for (int l = from; l <= to; ++l) {
        const std::vector<uint8_t>& src = levelData[l - 1];
        if (src.empty()) return;
        const uint32_t sw = widths[l - 1], dw = widths[l], dh = heights[l];
        // The previous level must hold two input pixels per output pixel.
        if ((dw - 2 * b) * 2 > sw - 2 * b || (dh - 2 * b) * 2 > heights[l - 1] - 2 * b) {
            if (!(dw - 2 * b == 1 && sw - 2 * b == 1) && !(dh - 2 * b == 1 && heights[l - 1] - 2 * b == 1))
                return;
        }
        std::vector<uint8_t> out(size_t(dw) * dh * bpp, 0);
        for (uint32_t y = b; y < dh - b; ++y) {
            const uint32_t sy0 = std::min<uint32_t>((y - b) * 2 + b, heights[l - 1] - 1 - b);
            const uint32_t sy1 = std::min<uint32_t>(sy0 + 1, heights[l - 1] - 1 - b);
            for (uint32_t x = b; x < dw - b; ++x) {
                const uint32_t sx0 = std::min<uint32_t>((x - b) * 2 + b, sw - 1 - b);
                const uint32_t sx1 = std::min<uint32_t>(sx0 + 1, sw - 1 - b);
                for (int c = 0; c < bpp; ++c) {
                    const unsigned sum =
                        src[(size_t(sy0) * sw + sx0) * bpp + c] + src[(size_t(sy0) * sw + sx1) * bpp + c] +
                        src[(size_t(sy1) * sw + sx0) * bpp + c] + src[(size_t(sy1) * sw + sx1) * bpp + c];
                    out[(size_t(y) * dw + x) * bpp + c] = uint8_t(sum >> 2);
                }
            }
        }
        levelData[l] = std::move(out);
    }
}

bool CStandardTextureResource::setBorderPixels(const uint8_t* pixels, int edge) {
    if (pixelFormat != 0 || !pixels || levelData.empty() || levelData[0].empty()) return false;
    const uint32_t w = widths[0], h = heights[0];
    uint8_t* d = levelData[0].data();
    auto put = [&](uint32_t x, uint32_t y, const uint8_t* p) {
        std::memcpy(d + (size_t(y) * w + x) * 4, p, 4);
    };
    switch (edge) {
        case 0:
            for (uint32_t x = 1; x < w; ++x) put(x, 0, pixels + (x - 1) * 4);
            break;
        case 1:
            for (uint32_t x = 1; x < w; ++x) put(x, h - 1, pixels + (x - 1) * 4);
            break;
        case 2:
            for (uint32_t y = 1; y < h; ++y) put(w - 1, y, pixels + (y - 1) * 4);
            break;
        case 3:
            for (uint32_t y = 1; y < h; ++y) put(0, y, pixels + (y - 1) * 4);
            break;
        case 4:
            put(0, 0, pixels);
            break;
        case 5:
            put(0, h - 1, pixels);
            break;
        case 6:
            put(w - 1, 0, pixels);
            break;
        case 7:
            put(w - 1, h - 1, pixels);
            break;
        default:
            break;
    }
    return false;
}

bool CStandardTextureResource::createFromDesc(const terrain::TextureDesc& d) {
    copyCommon(d);
    if (kind != 0) return false;
    return createFromSource(d);
}

bool CStandardTextureResource::createFromSource(const terrain::TextureDesc& d) {
    maxWidth = d.maxWidth;
    maxHeight = d.maxHeight;
    if (textureType == terrain::TextureDesc::kImage) {
        setFlag(kAreaTexture, true);
        setFlag(kLevelFileTexture, false);
        std::copy(std::begin(d.sourceArea), std::end(d.sourceArea), sourceArea);
        std::copy(std::begin(d.targetArea), std::end(d.targetArea), targetArea);
        keySuffix = d.keySuffix;
        return loadLevel(d.source, initialLevel, maxWidth, maxHeight);
    }
    if (textureType == terrain::TextureDesc::kLevelFiles) {
        std::fill(std::begin(sourceArea), std::end(sourceArea), 0);
        setFlag(kAreaTexture, false);
        setFlag(kLevelFileTexture, true);
        if (levelFiles.empty())
            for (int i = 0; i <= d.sourceArea[0]; ++i)
                levelFiles.push_back(levelFileName(d.source, i, d.areaText));
        maxWidth = maxHeight = 0;
        return loadLevel(levelFiles.front(), initialLevel, 0, 0);
    }
    setError("invalid texture type");
    return false;
}

FileHandle CStandardTextureResource::openSource(const std::string& fileName, std::string& error) {
    CFileManager* files = CFileManager::instance();
    FileOpenRequest request;
    request.fileName = fileName;
    request.asynchronousHeader = asynchronous;
    FileHandle handle;
    files->openRequest(handle, request);
    if (!handle) error = files->getLastError();
    return handle;
}

bool CStandardTextureResource::ensureTables(const std::string& fileName) {
    if (!levelData.empty()) return true;
    sourceName = fileName;
    if (key.empty()) key = fileName;
    std::string error;
    FileHandle file = openSource(fileName, error);
    if (!file) {
        setError("%s", error.c_str());
        return false;
    }
    CFileManager* files = CFileManager::instance();
    uint32_t w = 0, h = 0;
    const bool border = flag(kBordered);
    if (maxWidth == 0 || maxHeight == 0)
        levelZeroSize(0, 0, files->getImageWidth(file), files->getImageHeight(file), border, w, h);
    else
        levelZeroSize(maxWidth, maxHeight, 0, 0, border, w, h);
    const int count = levelCountFor(w, h, border);
    levelData.assign(count, {});
    widths.assign(count, 0);
    heights.assign(count, 0);
    computeLevelSizes(w, h, border, count, widths.data(), heights.data());
    if (pixelFormat == 4) {
        if (files->isGray8(file))
            pixelFormat = 3;
        else if (files->isRGB8(file))
            pixelFormat = 1;
    }
    return true;
}

bool CStandardTextureResource::loadLevel(const std::string& fileName, int level, uint32_t, uint32_t) {
    if (!loadable) return false;
    if (pendingLevel >= 0 && levelHasPixels(pendingLevel) && !pendingFlag) return true;
    if (!ensureTables(fileName)) return false;
    if (level < 0 || level >= levelCount()) return true;
    const int finest = finestLoadedLevel();
    if (finest != kNone && level >= finest) return true;
    if (pixelFormat == 4) {
        setError("no pixel format for %s", sourceName.c_str());
        return false;
    }

    std::string file = sourceName;
    int sizeLevel = level;
    if (flag(kLevelFileTexture) && !levelFiles.empty()) {
        const int index = std::min<int>(level, int(levelFiles.size()) - 1);
        file = levelFiles[index];
        if (fileKindOf(file) != kKindEcw) sizeLevel = index;
    }
    std::string error;
    FileHandle handle = openSource(file, error);
    if (!handle) {
        setError("%s", error.c_str());
        return false;
    }
    if (!pendingFlag) {
        RegionRequest r;
        r.width = int(widths[sizeLevel]);
        r.height = int(heights[sizeLevel]);
        r.borderX = r.borderY = flag(kBordered) ? 1 : 0;
        r.x0 = sourceArea[0];
        r.y0 = sourceArea[1];
        r.x1 = sourceArea[2];
        r.y1 = sourceArea[3];
        r.left = targetArea[0];
        r.top = targetArea[1];
        r.right = targetArea[2];
        r.bottom = targetArea[3];
        r.key = keySuffix;
        r.fill = alpha;
        r.tag = requestOption;
        r.code = asynchronous ? 0 : 1001;
        CFileManager* files = CFileManager::instance();
        switch (pixelFormat) {
            case 0:
                pending = files->requestRegionRGBA(handle, r);
                break;
            case 2:
                pending = files->requestRegionGrayAlpha(handle, r);
                break;
            case 3:
                pending = files->requestRegionGray(handle, r);
                break;
            default:
                pending = files->requestRegionRGB(handle, r);
                break;
        }
        pendingLevel = level;
        if (asynchronous) {
            pendingFlag = true;
            return true;
        }
    }
    if (asynchronous && !futureReady(pending)) return true;
    ImageRegion region = takeFuture(pending);
    pendingFlag = false;
    const int loadedFor = pendingLevel;
    pending = CImageFileResource::Future();
    if (!region.ok) loadable = false;
    if (loadedFor < 0 || !region.pixels || region.pixels->empty()) {
        pendingLevel = -1;
        setError("cannot read %s", file.c_str());
        return false;
    }
    const int previousCoarsest = coarsestLoadedLevel();
    levelData[loadedFor] = *region.pixels;
    dataLayout = region.compressed ? 1 : 0;
    if (flag(kMipmapped)) {
        const int end = previousCoarsest == kNone ? levelCount() : previousCoarsest;
        size_t offset = 0;
        const bool carried = region.mipData && !region.mipData->empty();
        for (int l = loadedFor + 1; l < end; ++l) {
            if (carried) {
                const size_t bytes = dataLayout ? size_t((widths[l] + 3) / 4) * ((heights[l] + 3) / 4) * 8
                                                : size_t(widths[l]) * heights[l] * bytesPerPixel();
                if (offset + bytes > region.mipData->size()) break;
                levelData[l].assign(region.mipData->begin() + offset,
                                    region.mipData->begin() + offset + bytes);
                offset += bytes;
            } else {
                levelData[l] = std::vector<uint8_t>();
            }
        }
        if (!carried) generateLevels(loadedFor + 1, end - 1);
    }
    return true;
}

// ====================================================== OpenGL standard

COGLTextureResource::COGLTextureResource() { COGLTextureResource::reset(); }
COGLTextureResource::~COGLTextureResource() {
    if (textureName && QOpenGLContext::currentContext()) glDeleteTextures(1, &textureName);
}

void COGLTextureResource::reset() {
    CStandardTextureResource::reset();
    textureName = 0;
    internalFormat = GL_RGB;
    glPixelFormat = GL_RGB;
    pixelType = GL_UNSIGNED_BYTE;
    target = GL_TEXTURE_2D;
    minFilter = magFilter = GL_LINEAR;
    envMode = GL_MODULATE;
    discardAfterUpload = true;
    uploadedBytes = 0;
    uploadedLevel = kNone;
}

void COGLTextureResource::disposeTextureObject() {
    if (textureName) {
        if (QOpenGLContext::currentContext()) COGLTextureObjectManager::instance()->release(textureName);
        textureName = 0;
    }
    uploadedLevel = kNone;
    uploadedBytes = 0;
}

void COGLTextureResource::release() {
    unload();
    CStandardTextureResource::release();
    reset();
}

bool COGLTextureResource::load() {
    if (kind != 0) return false;
    if (!loadLevel(sourceName, initialLevel, maxWidth, maxHeight)) return false;
    if (pendingFlag) return true;
    const unsigned error = upload();
    if (discardAfterUpload) freeLevels(0, levelCount() - 1);
    return error == 0;
}

void COGLTextureResource::unload() {
    CStandardTextureResource::unload();
    disposeTextureObject();
}

bool COGLTextureResource::needsLoad() const {
    return textureName == 0 || (QOpenGLContext::currentContext() && !glIsTexture(textureName));
}

std::string COGLTextureResource::toString() const {
    char text[64];
    std::snprintf(text, sizeof text, "COGLTextureResource %p %d", static_cast<const void*>(this),
                  int(memorySize()));
    return text;
}

bool COGLTextureResource::createFromDesc(const terrain::TextureDesc& d) {
    copyCommon(d);
    minFilter = flag(kMipmapped) ? (flag(kTrilinear) ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                 : GL_LINEAR;
    magFilter = GL_LINEAR;
    if (pixelFormat < 4) glPixelFormat = glFormatOf(pixelFormat);
    if (flag(kMipmapped) && flag(kBordered)) setFlag(kSeparateUpload, true);
    if (kind == 1) {
        setError("ArcIMS not supported");
        return false;
    }
    if (kind != 0) return false;
    if (!createFromSource(d)) {
        uploadedBytes = 0;
        return false;
    }
    if (pendingFlag) return true;
    const unsigned error = upload();
    if (discardAfterUpload) freeLevels(0, levelCount() - 1);
    if (error) uploadedBytes = 0;
    return error == 0;
}

bool COGLTextureResource::bind(int level) {
    if (textureName) {
        const bool usable = asynchronous ? level == uploadedLevel : level >= uploadedLevel;
        if (usable) {
            glBindTexture(GL_TEXTURE_2D, textureName);
            return true;
        }
    }
    if (kind != 0) return true;
    lastBindTime = currentTimeSeconds();
    const bool loaded = loadLevel(sourceName, level, widths.empty() ? maxWidth : widths[0],
                                  heights.empty() ? maxHeight : heights[0]);
    if (!loaded || pendingFlag || finestLoadedLevel() == kNone) {
        if (textureName) {
            glBindTexture(GL_TEXTURE_2D, textureName);
            return true;
        }
        return false;
    }
    CTextureManager* manager = CTextureManager::instance();
    if (manager->isUploadLimiting()) {
        if (manager->getUploadCount() <= 0) return true;
        manager->countUpload();
    }
    const unsigned error = upload();
    if (discardAfterUpload) freeLevels(0, levelCount() - 1);
    return error == 0;
}

unsigned COGLTextureResource::upload() {
    const int finest = finestLoadedLevel();
    if (finest == kNone) return 0;
    const int coarsest = coarsestLoadedLevel();
    if (dataLayout == 1)
        internalFormat = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    else
        internalFormat = glPixelFormat;
    while (glGetError() != GL_NO_ERROR) {
    }
    bool reused = false;
    COGLTextureObjectManager* pool = COGLTextureObjectManager::instance();
    if (asynchronous && pool->poolOn()) {
        if (textureName) pool->release(textureName);
        textureName = 0;
        reused = pool->acquire(GL_TEXTURE_2D, internalFormat, int(widths[finest]), int(heights[finest]),
                               flag(kMipmapped), textureName);
    } else if (!textureName) {
        pool->acquire(GL_TEXTURE_2D, internalFormat, int(widths[finest]), int(heights[finest]),
                      flag(kMipmapped), textureName);
    }
    glBindTexture(GL_TEXTURE_2D, textureName);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(magFilter));
    const GLint wrap = getOpenGLVersion() < 1.2 ? GL_CLAMP : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    uploadedLevel = finest;
    const GLint border = flag(kBordered) ? 1 : 0;
    auto put = [&](int l, int glLevel) {
        const GLsizei w = GLsizei(widths[l]), h = GLsizei(heights[l]);
        if (dataLayout == 1)
            glCompressedTexImage2D(GL_TEXTURE_2D, glLevel, internalFormat, w, h, 0,
                                   GLsizei(levelData[l].size()), levelData[l].data());
        else if (reused)
            glTexSubImage2D(GL_TEXTURE_2D, glLevel, 0, 0, w, h, glPixelFormat, pixelType,
                            levelData[l].data());
        else
            glTexImage2D(GL_TEXTURE_2D, glLevel, GLint(internalFormat), w, h, border, glPixelFormat,
                         pixelType, levelData[l].data());
    };
    if (flag(kMipmapped)) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
        if (flag(kSeparateUpload) || dataLayout == 1) {
            for (int l = finest; l <= coarsest; ++l)
                if (!levelData[l].empty()) put(l, l - finest);
        } else {
            gluBuild2DMipmaps(GL_TEXTURE_2D, GLint(internalFormat), GLint(widths[finest]),
                              GLint(heights[finest]), glPixelFormat, pixelType, levelData[finest].data());
        }
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        put(finest, 0);
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLint(envMode));
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        setError("OpenGL error code 0x%x", unsigned(error));
        return error;
    }
    int64_t bytes = int64_t(widths[finest]) * heights[finest] * bytesPerPixel();
    if (flag(kMipmapped)) bytes = bytes * 4 / 3;
    uploadedBytes = bytes;
    return 0;
}

// ============================================================== pyramid

CMpfTextureResource::CMpfTextureResource() { CMpfTextureResource::reset(); }
CMpfTextureResource::~CMpfTextureResource() = default;

void CMpfTextureResource::reset() {
    CTextureResource::reset();
    grid.clear();
    pitch = paddedRows = 0;
    gridBuilt = false;
    descriptionFile = FileHandle();
    std::fill(std::begin(resolution), std::end(resolution), 0);
    std::fill(std::begin(size), std::end(size), 0);
    std::fill(std::begin(parts), std::end(parts), 0);
    std::fill(std::begin(offset), std::end(offset), 0);
    activeArea.area = TexMapArea();
    baseDirectory.clear();
}

void CMpfTextureResource::releaseSegments() {
    CTextureManager* m = CTextureManager::instance();
    for (TextureHandle h : grid)
        if (h) m->releaseTexture(h);
    grid.clear();
}

void CMpfTextureResource::release() {
    releaseSegments();
    reset();
}

bool CMpfTextureResource::load() {
    if (kind != 0) return false;
    return open(sourceName);
}

int64_t CMpfTextureResource::memorySize() const {
    if (!gridBuilt) return 0;
    return int64_t(log2Floor(uint32_t(pitch))) * int64_t(log2Floor(uint32_t(paddedRows)));
}

TextureHandle CMpfTextureResource::segment(int column, int row) const {
    if (!gridBuilt || column < 0 || row < 0 || column >= parts[0] || row >= parts[1]) return TextureHandle();
    return grid[size_t(column) + size_t(row) * pitch];
}

bool CMpfTextureResource::createFromDesc(const terrain::TextureDesc& d) {
    copyCommon(d);
    baseDirectory = d.areaText;
    if (kind != 0) return false;
    return openLevelFiles(d.source);
}

bool CMpfTextureResource::openLevelFiles(const std::string& name) {
    setFlag(kLevelFileTexture, true);
    setFlag(kAreaTexture, false);
    return open(name);
}

bool CMpfTextureResource::open(const std::string& name) {
    sourceName = name;
    CFileManager* files = CFileManager::instance();
    files->openFile(descriptionFile, name, false, 1, INT_MAX);
    if (!descriptionFile) {
        std::string error = files->getLastError();
        setError("%s", error.c_str());
        return false;
    }
    if (!baseDirectory.empty()) files->setPyramidBaseDirectory(descriptionFile, baseDirectory);
    MpfDescriptionRecord record;
    if (!files->getPyramidDescription(descriptionFile, record)) {
        setError("cannot read %s", name.c_str());
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        resolution[i] = record.resolution[i];
        size[i] = record.size[i];
        parts[i] = std::max(record.parts[i], 0);
        offset[i] = record.offset[i];
    }
    activeArea.area = files->getPyramidActiveArea(descriptionFile);

    terrain::TextureDesc segment;
    std::string extension =
        files->getPyramidFlag(descriptionFile, 3) ? std::string("epf") : tileExtensionName(record.fileFormat);
    if (extension.empty()) extension = "tiff";
    const bool async = asynchronous;
    segment.setLevelFiles("", extension, record.maxLevel, 4, alpha, async ? record.maxLevel : initialLevel,
                          flag(kSeparateUpload), flag(kMipmapped), false, terrain::TextureDesc::kLevelFiles);
    releaseSegments();
    pitch = int(nextPowerOfTwo(uint32_t(std::max(parts[0], 1))));
    paddedRows = int(nextPowerOfTwo(uint32_t(std::max(parts[1], 1))));
    grid.assign(size_t(pitch) * paddedRows, TextureHandle());
    gridBuilt = true;
    CTextureManager* manager = CTextureManager::instance();
    for (int i = 0; i < parts[1]; ++i) {
        for (int j = 0; j < parts[0]; ++j) {
            terrain::TextureDesc d = segment;
            d.source = pyramidSegmentName(record.baseName, offset[0] + j, offset[1] + i);
            d.key.clear();
            TextureHandle h = manager->createTexture(d);
            grid[size_t(j) + size_t(i) * pitch] = h;
            if (!h) continue;
            CTextureResource* r = manager->peekTexture(h);
            if (pixelFormat == 4 && r) pixelFormat = r->pixelFormat;
            if (async) manager->setAsynchronous(h, true);
        }
    }
    return true;
}

std::string COGLCTextureResource::toString() const {
    char text[64];
    std::snprintf(text, sizeof text, "COGLCTextureResource %p %d", static_cast<const void*>(this),
                  int(memorySize()));
    return text;
}

bool COGLCTextureResource::bindSegment(int column, int row, int level) {
    if (!gridBuilt) return false;
    TextureHandle h = segment(column, row);
    CTextureManager* m = CTextureManager::instance();
    const bool bound = m->bindTexture(h, level);
    latestSegmentBindTime = std::max(latestSegmentBindTime, m->getLastBindTime(h));
    return bound;
}

// ================================================================== ECW

CEcwTextureResource::CEcwTextureResource() { CEcwTextureResource::reset(); }
CEcwTextureResource::~CEcwTextureResource() = default;

void CEcwTextureResource::reset() {
    CTextureResource::reset();
    ecwFile = FileHandle();
    segmentWidth = segmentHeight = 1024;
    columns = rows = 0;
    grid.clear();
}

void CEcwTextureResource::releaseSegments() {
    CTextureManager* m = CTextureManager::instance();
    for (TextureHandle h : grid) {
        if (!h) continue;
        while (m->unlockTexture(h) > 0) {
        }
        m->releaseTexture(h);
    }
    grid.clear();
}

void CEcwTextureResource::release() {
    releaseSegments();
    reset();
}

bool CEcwTextureResource::load() {
    if (kind != 0) return false;
    return open(sourceName);
}

TextureHandle CEcwTextureResource::segment(int column, int row) const {
    if (column < 0 || row < 0 || column >= columns || row >= rows) return TextureHandle();
    return grid[size_t(column) + size_t(row) * columns];
}

bool CEcwTextureResource::createFromDesc(const terrain::TextureDesc& d) {
    copyCommon(d);
    if (kind != 0) return false;
    return openLevelFiles(d.source);
}

bool CEcwTextureResource::openLevelFiles(const std::string& name) {
    setFlag(kAreaTexture, true);
    setFlag(kLevelFileTexture, false);
    return open(name);
}

bool CEcwTextureResource::open(const std::string& name) {
    sourceName = name;
    CFileManager* files = CFileManager::instance();
    files->openFile(ecwFile, name, false, 1, INT_MAX);
    if (!ecwFile) {
        std::string error = files->getLastError();
        setError("%s", error.c_str());
        return false;
    }
    const int width = files->getImageWidth(ecwFile), height = files->getImageHeight(ecwFile);
    ecwSegmentGrid(width, height, segmentWidth, segmentHeight, columns, rows);
    releaseSegments();
    grid.assign(size_t(columns) * rows, TextureHandle());
    CTextureManager* manager = CTextureManager::instance();
    for (int i = 0; i < rows; ++i) {
        for (int u = 0; u < columns; ++u) {
            terrain::TextureDesc d;
            d.set(name, pixelFormat, alpha, asynchronous ? 5 : initialLevel, flag(kSeparateUpload),
                  flag(kMipmapped), flag(kBordered), terrain::TextureDesc::kImage);
            d.sourceArea[0] = u * segmentWidth;
            d.sourceArea[1] = i * segmentHeight;
            d.sourceArea[2] = (u + 1) * segmentWidth - 1;
            d.sourceArea[3] = (i + 1) * segmentHeight - 1;
            TextureHandle h = manager->createTexture(d);
            grid[size_t(u) + size_t(i) * columns] = h;
            if (!h) continue;
            if (pixelFormat == 4)
                if (CTextureResource* r = manager->peekTexture(h)) pixelFormat = r->pixelFormat;
            manager->lockTexture(h);
            if (asynchronous) manager->setAsynchronous(h, true);
        }
    }
    return true;
}

bool COGLEcwTextureResource::bindSegment(int column, int row, int level) {
    TextureHandle h = segment(column, row);
    CTextureManager* m = CTextureManager::instance();
    const bool bound = m->bindTexture(h, level);
    latestSegmentBindTime = std::max(latestSegmentBindTime, m->getLastBindTime(h));
    return bound;
}

// ============================================================ factories

std::unique_ptr<CTextureResource> CTextureResourceFactory::make(uint32_t type) {
    switch (type) {
        case 1:
        case 2:
            return std::make_unique<CStandardTextureResource>();
        case 3:
            return std::make_unique<CMpfTextureResource>();
        case 4:
            return std::make_unique<CEcwTextureResource>();
        default:
            return nullptr;
    }
}

std::unique_ptr<CTextureResource> COGLTextureResourceFactory::make(uint32_t type) {
    switch (type) {
        case 1:
        case 2:
            return std::make_unique<COGLTextureResource>();
        case 3:
            return std::make_unique<COGLCTextureResource>();
        default:
            return nullptr;
    }
}

// ======================================================== object pool

COGLTextureObjectManager* COGLTextureObjectManager::instance() {
    static COGLTextureObjectManager pool;
    return &pool;
}

bool COGLTextureObjectManager::acquire(unsigned, unsigned, int, int, bool, unsigned& name) {
    glGenTextures(1, &name);
    return false;
}

void COGLTextureObjectManager::release(unsigned name) {
    if (name) glDeleteTextures(1, &name);
}

void COGLTextureObjectManager::deleteTextures(int) {}

void COGLTextureObjectManager::reset() {
    pool_ = false;
    numbering_ = false;
}

void COGLTextureObjectManager::releaseAll() { free_.clear(); }
