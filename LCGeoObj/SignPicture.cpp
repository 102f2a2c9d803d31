/*
 * Turns a picture name into a locked image file and a texture, and gives both back.
 * loadSignPicture first drops what the record holds, then tries the named file and after it the
 * default one. The record carries raw handle values between calls, 0 meaning nothing held. The
 * file lock is taken during opening, the texture lock only at the end of loading, and
 * releaseSignPicture undoes both.
 */
#include "LCGeoObj/SignPicture.h"

#include "app/Paths.h"
#include "app/Product.h"
#include "terrain/files/FileManager.h"
#include "terrain/texture/TextureDesc.h"
#include "terrain/texture/TextureManager.h"

#include <QCoreApplication>
#include <QDir>

#include <atomic>

namespace {

std::atomic<int> textureSize{64};

QString installationFolder() {
    if (const Product* product = Product::current())
        if (!product->getInstallDir().isEmpty()) return product->getInstallDir();
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

// Opens one picture as a texture; false (and nothing held) when it fails.
bool openPicture(SignPicture& p, const std::string& path, const std::string& keySuffix) {
    CFileManager* files = CFileManager::instance();
    FileHandle file;
    files->openFile(file, path, false, 1);
    if (!file) return false;
    p.fileHandle = file.value();
    // Handle and lock are in place before the size check, so a false returned from here on leaves
    // the file in p; loadSignPicture gives it back through releaseSignPicture.
    files->lockFile(file);
    const int w = files->getImageWidth(file), h = files->getImageHeight(file);
    if (w <= 0 || h <= 0) return false;
    p.width = w;
    p.height = h;
    p.aspect = double(h) / double(w);
    terrain::TextureDesc desc;
    desc.set(path, files->hasAlpha(file) ? 0 : 1, 255, 0, true, false, false, detectTextureType(path));
    // The suffix keeps textures of one file apart when they are asked for under different
    // suffixes.
    desc.key = path + keySuffix;
    desc.maxWidth = desc.maxHeight = static_cast<uint32_t>(signTextureSize());
    const TextureHandle texture = CTextureManager::instance()->createTexture(desc);
    p.textureHandle = texture.value();
    return bool(texture);
}

}  // namespace

int signTextureSize() { return textureSize.load(); }

void setSignTextureSize(int pixels) {
    if (pixels > 0) textureSize.store(pixels);
}

std::string signPicturePath(const std::string& name) {
    return resolvePath(QString::fromLocal8Bit(name.c_str()), installationFolder()).toLocal8Bit().toStdString();
}

void releaseSignPicture(SignPicture& p) {
    if (p.textureHandle) {
        CTextureManager* textures = CTextureManager::instance();
        const TextureHandle texture(p.textureHandle);
        // Only the holder that removes the last lock releases the texture; other signs may still
        // show it.
        if (textures->unlockTexture(texture) == 0) textures->releaseTexture(texture);
    }
    if (p.fileHandle) {
        CFileManager* files = CFileManager::instance();
        const FileHandle file(p.fileHandle);
        if (files->unlockFile(file) == 0) files->closeFile(file);
    }
    // With the handles back at 0, a second release does nothing.
    p = SignPicture();
}

bool loadSignPicture(SignPicture& p, const std::string& name, const std::string& keySuffix) {
    releaseSignPicture(p);
    bool ok = !name.empty() && openPicture(p, signPicturePath(name), keySuffix);
    if (!ok) {
        releaseSignPicture(p);
        // Set after the release, which resets the whole record.
        p.showsDefault = true;
        ok = openPicture(p, signPicturePath(kDefaultSignPicture), keySuffix);
        if (!ok) {
            releaseSignPicture(p);
            p.showsDefault = true;
        }
    }
    if (p.textureHandle) CTextureManager::instance()->lockTexture(TextureHandle(p.textureHandle));
    return ok;
}

bool bindSignPicture(const SignPicture& p) {
    return p.textureHandle && CTextureManager::instance()->bindTexture(TextureHandle(p.textureHandle), 0);
}
